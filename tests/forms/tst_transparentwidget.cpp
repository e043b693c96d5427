/*
 * Checks a layer that lies over a window and holds a stack of widgets of which only the top one
 * shows. init() makes a new window for each test, makeOverlay() puts the layer on it, and
 * cleanup() deletes the window together with the layer and what is stacked there. Widgets taken
 * off the stack are watched through QPointer and waited for, since they may be deleted only when
 * events run. The last tests join the stack to the waiting state of BaseWidget, whose length of a
 * second is shared by all its objects.
 */
#include <support/eventwaits.h>
#include <support/layoutprobes.h>

#include <forms/basewidget.h>
#include <forms/transparentwidget.h>

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QSignalSpy>
#include <QTableWidget>
#include <QTest>
#include <QVBoxLayout>

class TestTransparentWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void addCoversAndRemoveUncovers();
    void replaceTopDeletesOnlyTheTop();
    void replaceOnEmptyStackAdds();
    void removeUnknownChangesNothing();
    void clearDeletesAllAndHides();
    void widgetDeletedElsewhereLeavesTheStack();
    void placesTopByAlignment();
    void formThatGrowsKeepsItsTopEdge();
    void formSizedByItsOwnWidthSettles();
    void waitEndsWhenFormLeavesTheStack_data();
    void waitEndsWhenFormLeavesTheStack();
    void coveredFormKeepsWaiting();

private:
    TransparentWidget* makeOverlay();

    // Lives from init() to cleanup() and owns the overlay made by makeOverlay().
    QWidget* m_window = nullptr;
};

void TestTransparentWidget::init()
{
    // The setting is static and would outlast the test, so cleanup() puts 1000 back. A wait of 3
    // such seconds lasts 60 instead of 3000.
    BaseWidget::setWaitSecondLength(20);
    m_window = new QWidget;
    m_window->resize(1000, 800);
    m_window->show();
}

// Qt Test calls this after a failed test too, and after each data row, so the window and the
// shortened second never reach the next run.
void TestTransparentWidget::cleanup()
{
    delete m_window;
    BaseWidget::setWaitSecondLength(1000);
}

// The window owns the returned overlay, so callers do not delete it. It has the window's full 1000
// by 800, on which the placement tests rely.
TransparentWidget* TestTransparentWidget::makeOverlay()
{
    auto* overlay = new TransparentWidget(m_window);
    overlay->setFixedSize(m_window->size());
    // Grabbed before the overlay is shown, so the picture holds the window without the layer
    // itself.
    overlay->setBg(m_window->grab());
    overlay->show();
    return overlay;
}

void TestTransparentWidget::addCoversAndRemoveUncovers()
{
    TransparentWidget* overlay = makeOverlay();
    auto* first = new QLabel(QStringLiteral("first"));
    auto* second = new QLabel(QStringLiteral("second"));
    overlay->addToStack(first, Qt::AlignCenter);
    overlay->addToStack(second, Qt::AlignCenter);
    QCOMPARE(overlay->stackSize(), 2);
    QCOMPARE(overlay->topWidget(), second);
    QCOMPARE(first->parentWidget(), overlay);
    QVERIFY(!first->isVisible());
    QVERIFY(second->isVisible());

    // The pointer turns null when the label is deleted; the plain pointer could not tell.
    QPointer<QLabel> gone = second;
    overlay->removeFromStack(second);
    QCOMPARE(overlay->stackSize(), 1);
    QCOMPARE(overlay->topWidget(), first);
    QVERIFY(first->isVisible());
    QVERIFY(overlay->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(gone.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestTransparentWidget::replaceTopDeletesOnlyTheTop()
{
    TransparentWidget* overlay = makeOverlay();
    QPointer<QLabel> bottom = new QLabel(QStringLiteral("bottom"));
    QPointer<QLabel> top = new QLabel(QStringLiteral("top"));
    auto* next = new QLabel(QStringLiteral("next"));
    overlay->addToStack(bottom, Qt::AlignCenter);
    overlay->addToStack(top, Qt::AlignCenter);
    overlay->replaceTopInStack(next, Qt::AlignCenter);
    QCOMPARE(overlay->stackSize(), 2);
    // The stack is listed from the bottom up, so the new widget has to come last, in the place of
    // the one it replaced.
    QCOMPARE(overlay->stackWidgets(), (QList<QWidget*>{bottom.data(), next}));
    QVERIFY(next->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(top.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(!bottom.isNull());

    // Replacing the top by itself keeps it.
    overlay->replaceTopInStack(next, Qt::AlignTop | Qt::AlignHCenter);
    QCOMPARE(overlay->topWidget(), next);
    QCOMPARE(overlay->stackSize(), 2);
}

// With no top to drop, replaceTopInStack() has to work as addToStack() does.
void TestTransparentWidget::replaceOnEmptyStackAdds()
{
    TransparentWidget* overlay = makeOverlay();
    auto* widget = new QLabel(QStringLiteral("only"));
    overlay->replaceTopInStack(widget, Qt::AlignCenter);
    QCOMPARE(overlay->stackSize(), 1);
    QCOMPARE(overlay->topWidget(), widget);
}

void TestTransparentWidget::removeUnknownChangesNothing()
{
    TransparentWidget* overlay = makeOverlay();
    auto* stacked = new QLabel(QStringLiteral("stacked"));
    // A local object that was never stacked: were the overlay to delete it, it would be destroyed
    // a second time at the end of the test.
    QLabel stranger(QStringLiteral("stranger"));
    overlay->addToStack(stacked, Qt::AlignCenter);
    overlay->removeFromStack(&stranger);
    overlay->removeFromStack(nullptr);
    QCOMPARE(overlay->stackSize(), 1);
    QVERIFY(overlay->isVisible());
}

void TestTransparentWidget::clearDeletesAllAndHides()
{
    TransparentWidget* overlay = makeOverlay();
    QPointer<QLabel> a = new QLabel(QStringLiteral("a"));
    QPointer<QLabel> b = new QLabel(QStringLiteral("b"));
    overlay->addToStack(a, Qt::AlignCenter);
    overlay->addToStack(b, Qt::AlignCenter);
    overlay->clearStack();
    QCOMPARE(overlay->stackSize(), 0);
    QVERIFY(!overlay->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(a.isNull() && b.isNull(), TestSupport::untilTheTestTimesOut);

    // Removing the last widget hides the layer too.
    overlay->show();
    // The layer is shown again by hand first, so that its being hidden at the end comes from
    // removing the last widget and is not left over from clearStack().
    auto* c = new QLabel(QStringLiteral("c"));
    overlay->addToStack(c, Qt::AlignCenter);
    overlay->removeFromStack(c);
    QVERIFY(!overlay->isVisible());
}

void TestTransparentWidget::widgetDeletedElsewhereLeavesTheStack()
{
    TransparentWidget* overlay = makeOverlay();
    auto* bottom = new QLabel(QStringLiteral("bottom"));
    auto* top = new QLabel(QStringLiteral("top"));
    overlay->addToStack(bottom, Qt::AlignCenter);
    overlay->addToStack(top, Qt::AlignCenter);
    // Nothing tells the overlay to remove the label, and no events run before the checks, so the
    // stack has to notice the deletion at once, uncover the widget below and, after the second
    // delete, hide.
    delete top;
    QCOMPARE(overlay->stackSize(), 1);
    QCOMPARE(overlay->topWidget(), bottom);
    QVERIFY(bottom->isVisible());
    delete bottom;
    QCOMPARE(overlay->stackSize(), 0);
    QVERIFY(!overlay->isVisible());
}

void TestTransparentWidget::placesTopByAlignment()
{
    TransparentWidget* overlay = makeOverlay();
    auto* widget = new QLabel(QStringLiteral("placed"));
    widget->setFixedSize(300, 200);
    overlay->addToStack(widget, Qt::AlignCenter);
    // In an overlay of 1000 by 800 the centre is (499, 399); a widget of 300 by 200 reaches it
    // when its corner is at (350, 300).
    QCOMPARE(widget->geometry().center(), overlay->rect().center());
    overlay->replaceTopInStack(widget, Qt::AlignTop | Qt::AlignHCenter);
    QCOMPARE(widget->geometry().top(), 20);
    QCOMPARE(widget->geometry().center().x(), overlay->rect().center().x());
}

void TestTransparentWidget::formThatGrowsKeepsItsTopEdge()
{
    TransparentWidget* overlay = makeOverlay();
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    auto* field = new QLineEdit;
    auto* hint = new QLabel(QStringLiteral("Fill in the field"));
    hint->setFixedHeight(40);
    // Hidden explicitly, so that showing the form does not show the hint with it.
    hint->hide();
    rows->addWidget(field);
    rows->addWidget(hint);
    overlay->addToStack(form, Qt::AlignCenter);
    // A form of odd height cannot be centred exactly in an even one, hence the pixel of slack.
    QVERIFY(qAbs(form->geometry().center().y() - overlay->rect().center().y()) <= 1);
    // Measured in the overlay's coordinates, so a move of the form counts as much as a move of the
    // field inside it.
    const QPoint place = field->mapTo(overlay, QPoint());

    // The hint comes and goes: the field stays under the pointer.
    hint->show();
    QTRY_VERIFY_WITH_TIMEOUT(form->height() >= field->height() + 40, TestSupport::untilTheTestTimesOut);
    // The form has grown by at least 40; centred anew, it would have lifted the field by at least
    // 20.
    QCOMPARE(field->mapTo(overlay, QPoint()), place);
    hint->hide();
    QTRY_VERIFY_WITH_TIMEOUT(form->height() < field->height() + 40, TestSupport::untilTheTestTimesOut);
    QCOMPARE(field->mapTo(overlay, QPoint()), place);

    // A form newly on top is placed by its alignment again.
    overlay->replaceTopInStack(form, Qt::AlignCenter);
    QVERIFY(qAbs(form->geometry().center().y() - overlay->rect().center().y()) <= 1);
}

void TestTransparentWidget::formSizedByItsOwnWidthSettles()
{
    // A list of payments as the deal pages show it: columns stretched to
    // the table's width, the table as long as its rows and as wide as its
    // columns; over it a note whose words wrap. Each answers its own width.
    TransparentWidget* overlay = makeOverlay();
    auto* form = new QWidget;
    auto* rows = new QVBoxLayout(form);
    auto* note = new QLabel(QStringLiteral("The deal is paid in the payments below; each is printed on a receipt of its own."));
    note->setWordWrap(true);
    auto* table = new QTableWidget(0, 3);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    table->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    table->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The table's size hint now follows its columns, while the stretched columns follow the
    // table's width. Each depends on the other, and the test requires that this comes to rest.
    table->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContents);
    table->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    rows->addWidget(note);
    rows->addWidget(table);
    overlay->addToStack(form, Qt::AlignCenter);
    // The overlay less 20 on each side: 960 by 760, starting at (20, 20).
    const QRect room = overlay->rect().adjusted(20, 20, -20, -20);

    // Three payments, then more than the window holds, then three again:
    // each time the overlay settles with the form inside the window, and
    // the form that had to rise to fit keeps its top edge as it shrinks.
    int top = -1;
    for (int count : {3, 150, 3}) {
        table->setRowCount(count);
        for (int row = 0; row < count; ++row)
            table->setItem(row, 1, new QTableWidgetItem(QString::number(100 * (row + 1))));
        // The geometry is read only after the form has come to rest; on failure the message names
        // the row count.
        QVERIFY2(settles(form), qPrintable(QString::number(count)));
        QVERIFY(room.contains(form->geometry()));
        if (count > 100)
            QCOMPARE(form->height(), room.height());
        else if (top >= 0)
            QCOMPARE(form->y(), top);
        // With 150 rows the form fills the room's height, so its top is 20, and the last round
        // with three rows must still start at 20 and not at the centre.
        top = form->y();
    }
}

void TestTransparentWidget::waitEndsWhenFormLeavesTheStack_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("replaced") << "replace";
    QTest::newRow("removed") << "remove";
    QTest::newRow("stack cleared") << "clear";
}

void TestTransparentWidget::waitEndsWhenFormLeavesTheStack()
{
    QFETCH(QString, how);
    TransparentWidget* overlay = makeOverlay();
    auto* form = new BaseWidget;
    QSignalSpy timeout(form, SIGNAL(waitTimeout()));
    overlay->addToStack(form, Qt::AlignCenter);
    // Two short seconds make 40, and the form leaves the stack before any events run, so the wait
    // is still pending at that point.
    form->setWaitState(true, 2);

    if (how == QLatin1String("replace"))
        overlay->replaceTopInStack(new QLabel(QStringLiteral("done")), Qt::AlignCenter);
    else if (how == QLatin1String("remove"))
        overlay->removeFromStack(form);
    else
        overlay->clearStack();

    // The form is asked before events run again, as after that it may already be deleted.
    QVERIFY(!form->isWaitTimeoutPending());
    // 10 * 20 is 200, five times the wait of 40, so a timer left running would come due within it.
    QVERIFY(TestSupport::fireTimersDueWithin(10 * BaseWidget::waitSecondLength()));
    QCOMPARE(timeout.count(), 0);
}

// The counterpart of the test above: being covered hides the form but leaves it in the stack, so
// its wait runs on and ends with exactly one waitTimeout().
void TestTransparentWidget::coveredFormKeepsWaiting()
{
    TransparentWidget* overlay = makeOverlay();
    auto* form = new BaseWidget;
    QSignalSpy timeout(form, SIGNAL(waitTimeout()));
    overlay->addToStack(form, Qt::AlignCenter);
    form->setWaitState(true, 3);
    overlay->addToStack(new QLabel(QStringLiteral("Do you really want to quit?")), Qt::AlignCenter);
    QVERIFY(!form->isVisible());
    QVERIFY(timeout.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(timeout.count(), 1);
}

QTEST_MAIN(TestTransparentWidget)
#include "tst_transparentwidget.moc"
