/*
 * Exercises the small form widgets one by one: a combo box with a placeholder, captioned editors,
 * a column layout, a click wrapper and a scroll area. The earlier tests set a property and read it
 * back at once. The scroll bar tests show a real window and wait, because bars and layouts change
 * only while events are handled. Each test builds its own widgets under an owner on the stack, so
 * nothing carries over from one to the next.
 */
#include <support/eventwaits.h>
#include <support/layoutprobes.h>

#include <forms/clickanimationwidget.h>
#include <forms/comboboxfieldview.h>
#include <forms/customcombobox.h>
#include <forms/customscrollarea.h>
#include <forms/doublespinboxfieldsview.h>
#include <forms/labelfieldview.h>
#include <forms/lineeditfieldview.h>
#include <forms/smartlayout.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

class TestSmallWidgets : public QObject
{
    Q_OBJECT

private slots:
    void comboBoxPlaceholder();
    void captionedEditors();
    void smartLayoutFillsRows();
    void clickAnimationReportsClicks();
    void scrollBarKeepsTheContentWidth();
    void scrollBarSettlesWhereTheWordsWrap();
    void scrollAreaAsksForItsContent();
};

// A real entry is current before showPlaceholder() is called, so index -1 and the empty text can
// only come from that call. The placeholder is read through placeholder(), as currentText() stays
// empty while it shows.
void TestSmallWidgets::comboBoxPlaceholder()
{
    ComboBoxFieldView view;
    CustomComboBox* combo = view.comboBox();
    view.setPlaceholder(QStringLiteral("Select"));
    combo->addItem(QStringLiteral("Open..."));
    combo->addItem(QStringLiteral("/keys/1_private.pem"));
    combo->setCurrentIndex(1);
    QCOMPARE(combo->currentText(), QStringLiteral("/keys/1_private.pem"));
    combo->showPlaceholder();
    QVERIFY(combo->isPlaceholderShown());
    QCOMPARE(combo->currentIndex(), -1);
    QVERIFY(combo->currentText().isEmpty());
    QCOMPARE(combo->placeholder(), QStringLiteral("Select"));
    QCOMPARE(combo->objectName(), QStringLiteral("input"));
}

void TestSmallWidgets::captionedEditors()
{
    LineEditFieldView line;
    line.setCaption(QStringLiteral("Login"));
    line.lineEdit()->setMaxLength(30);
    QCOMPARE(line.caption(), QStringLiteral("Login"));
    QCOMPARE(line.objectName(), QStringLiteral("FieldView"));
    QCOMPARE(line.lineEdit()->objectName(), QStringLiteral("input"));

    LabelFieldView label;
    label.setCaption(QStringLiteral("Deal amount"));
    label.textLabel()->setText(QStringLiteral("1 500.00"));
    QCOMPARE(label.text(), QStringLiteral("1 500.00"));

    DoubleSpinBoxFieldsView money;
    QCOMPARE(money.doubleSpinBox()->decimals(), 2);
    // The range goes before the value, because a spin box clamps a value to the range it has at
    // that moment, and a plain QDoubleSpinBox ends at 99.99. 100.456 lies inside 60 to 15000 and
    // is then rounded to two decimals, 100.46.
    money.doubleSpinBox()->setRange(60, 15000);
    money.doubleSpinBox()->setValue(100.456);
    QCOMPARE(money.doubleSpinBox()->value(), 100.46);
}

// With three columns, labels 0 to 2 fill row 0 and label 3 opens row 1. The wide label goes to row
// 2 although row 1 still has two free cells, and the widget after it starts row 3 at column 0.
void TestSmallWidgets::smartLayoutFillsRows()
{
    QWidget host;
    auto* layout = new SmartLayout(3, &host);
    QList<QLabel*> labels;
    for (int i = 0; i < 4; ++i) {
        labels << new QLabel(QString::number(i));
        layout->addWidget(labels.last());
    }
    auto* wide = new QLabel(QStringLiteral("wide"));
    layout->addFullRowWidget(wide);
    auto* after = new QLabel(QStringLiteral("after"));
    layout->addWidget(after);

    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    layout->getItemPosition(layout->indexOf(labels.at(2)), &row, &column, &rowSpan, &columnSpan);
    // The column is the x and the row is the y, the reverse of the order in which
    // getItemPosition() fills them.
    QCOMPARE(QPoint(column, row), QPoint(2, 0));
    layout->getItemPosition(layout->indexOf(labels.at(3)), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(0, 1));
    layout->getItemPosition(layout->indexOf(wide), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(0, 2));
    QCOMPARE(columnSpan, 3);
    layout->getItemPosition(layout->indexOf(after), &row, &column, &rowSpan, &columnSpan);
    QCOMPARE(QPoint(column, row), QPoint(0, 3));
    QCOMPARE(layout->columns(), 3);
}

void TestSmallWidgets::clickAnimationReportsClicks()
{
    auto* button = new QToolButton;
    button->setText(QStringLiteral("Payment"));
    // The wrapper becomes the button's parent, so the button is deleted with this local object and
    // must not be deleted here.
    ClickAnimationWidget wrapper(button, nullptr);
    QCOMPARE(button->parentWidget(), &wrapper);
    QCOMPARE(wrapper.wrappedWidget(), button);
    wrapper.show();
    QSignalSpy clicked(&wrapper, SIGNAL(clicked()));
    // The signal is named by a string, which is looked up only at run time; without this check a
    // missing signal would look like a click that was not reported.
    QVERIFY(clicked.isValid());
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(clicked.count(), 1);
    // click() sends no mouse events, so a second count shows that the wrapper follows the button's
    // own signal. The count of exactly 1 before it shows that a mouse click is not reported twice.
    button->click();
    QCOMPARE(clicked.count(), 2);

    // A QLabel has no clicked() signal, so here the wrapper has to make the click out of the mouse
    // events.
    auto* plain = new QLabel(QStringLiteral("card"));
    ClickAnimationWidget plainWrapper(plain, nullptr);
    plainWrapper.show();
    QSignalSpy plainClicked(&plainWrapper, SIGNAL(clicked()));
    QTest::mouseClick(plain, Qt::LeftButton);
    QCOMPARE(plainClicked.count(), 1);
}

void TestSmallWidgets::scrollAreaAsksForItsContent()
{
    CustomScrollArea area;
    auto* page = new QLabel;
    QPixmap picture(400, 300);
    picture.fill(Qt::gray);
    page->setPixmap(picture);
    page->resize(picture.size());
    area.setWidget(page);
    area.setAlignment(Qt::AlignHCenter);
    // The content and the room its scroll bar may need.
    QCOMPARE(area.sizeHint(), QSize(400 + area.verticalScrollBar()->sizeHint().width(), 300));
    QCOMPARE(area.frameShape(), QFrame::NoFrame);
}

void TestSmallWidgets::scrollBarKeepsTheContentWidth()
{
    CustomScrollArea area;
    area.setWidgetResizable(true);
    auto* page = new QWidget;
    auto* rows = new QVBoxLayout(page);
    rows->addWidget(new QLineEdit);
    area.setWidget(page);
    area.resize(300, 200);
    area.show();
    QVERIFY(QTest::qWaitForWindowExposed(&area, TestSupport::untilTheTestTimesOut));
    // One row fits into a height of 200. The width is taken only once the bar is known to be
    // hidden, as it is the reference for the comparison below.
    QTRY_VERIFY_WITH_TIMEOUT(!area.verticalScrollBar()->isVisible(), TestSupport::untilTheTestTimesOut);
    const int width = page->width();

    // Rows enough to scroll: the bar comes, the rows keep their width.
    for (int i = 0; i < 20; ++i)
        rows->addWidget(new QLineEdit);
    QTRY_VERIFY_WITH_TIMEOUT(area.verticalScrollBar()->isVisible(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(page->width(), width);
    // An unchanged width alone could also mean that the bar lies over the rows; the sum shows that
    // both fit side by side.
    QVERIFY(page->width() + area.verticalScrollBar()->width() <= area.width());
}

void TestSmallWidgets::scrollBarSettlesWhereTheWordsWrap()
{
    // A form: fields whose words wrap, and under them a hint that asks for
    // the empty field and goes once the operator types.
    QWidget form;
    auto* rows = new QVBoxLayout(&form);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto* area = new CustomScrollArea;
    area->setWidgetResizable(true);
    auto* page = new QWidget;
    auto* fields = new QVBoxLayout(page);
    auto* caption = new QLabel(QStringLiteral("Patronymic of the client as the passport writes it, "
                                              "where the passport has one; leave it empty where it has none"));
    caption->setWordWrap(true);
    auto* patronymic = new QLineEdit;
    fields->addWidget(caption);
    fields->addWidget(patronymic);
    area->setWidget(page);
    auto* hint = new QLabel(QStringLiteral("Fill in the field \"Patronymic of the client as the passport writes it\""));
    hint->setWordWrap(true);
    rows->addWidget(area);
    rows->addWidget(hint);
    // Hiding the hint gives its height back to the area in the same layout, which is what makes
    // the area grow in the middle of typing.
    connect(patronymic, &QLineEdit::textChanged, hint, [hint](const QString& text) { hint->setVisible(text.isEmpty()); });
    // Declared after the form, so it is destroyed first, while the area it looks at still exists.
    ScrollAreaProbe probe(area);

    // A width where the words take one more line when the content is a bar's
    // width narrower, and the form as tall as the content at the width the
    // area gives it: without the hint the content just fits, and a bar's
    // width narrower it would need the bar.
    const int bar = probe.barRoom();
    int width = 200;
    // With a bar of 15, the first step compares the heights at widths 170 and 185. The search
    // stops at the first width where they differ; reaching 800 means none was found, and the test
    // fails.
    while (width < 800 && page->heightForWidth(width - 2 * bar) == page->heightForWidth(width - bar))
        ++width;
    QVERIFY(width < 800);
    const int height = page->heightForWidth(width - bar);
    // While the hint shows, the area gets less than this height and needs its bar. Once the hint
    // is gone, the area has exactly the height its content takes at width - bar.
    form.setFixedSize(width, height);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, TestSupport::untilTheTestTimesOut));
    QTRY_VERIFY_WITH_TIMEOUT(area->verticalScrollBar()->isVisible(), TestSupport::untilTheTestTimesOut);

    // The hint goes with the first key: the area grows while its bar shows.
    QTest::keyClicks(patronymic, QStringLiteral("Ivanovna"));
    QTRY_VERIFY_WITH_TIMEOUT(!hint->isVisible() && area->height() == height, TestSupport::untilTheTestTimesOut);
    // Gives layout events still queued a chance to run, so that a bar that comes back late is
    // caught by the checks below.
    QApplication::processEvents();
    QVERIFY2(probe.strayWidths.isEmpty(), qPrintable(probe.strayWidths.mid(0, 6).join(QLatin1String(", "))));
    // The content stays a bar's width narrower even with the bar hidden, so showing or hiding it
    // does not wrap the words anew.
    QCOMPARE(page->width(), width - bar);
    QVERIFY(!area->verticalScrollBar()->isVisible());
    QVERIFY(probe.barFitsTheContent());
}

QTEST_MAIN(TestSmallWidgets)
#include "tst_smallwidgets.moc"
