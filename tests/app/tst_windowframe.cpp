/*
 * Attaches plain widgets, an oversized form and a BaseWidget to a WindowFrame and checks the
 * geometry, the signals and the lifetime of both. A frame is deleted when it closes, so tests that
 * watch its end hold it in a QPointer. While a form is attached, close() is refused, and the tests
 * end the frame with closeFrame() instead. Dropped widgets and closed frames go away later through
 * the event loop, so their end is waited for.
 */
#include "windowframe.h"

#include <support/eventwaits.h>

#include <forms/basewidget.h>

#include <QApplication>
#include <QCloseEvent>
#include <QLayout>
#include <QMouseEvent>
#include <QPointer>
#include <QScreen>
#include <QSignalSpy>
#include <QtTest>

namespace {

// A form that would like more room than the screen has.
class LargeForm : public QWidget
{
public:
    explicit LargeForm(const QSize& wanted)
        : m_wanted(wanted)
    {
    }
    // The wish is given as a hint and not as a minimum size, so the frame's limit can still cut it
    // down.
    QSize sizeHint() const override { return m_wanted; }

private:
    QSize m_wanted;
};

} // namespace

// The pop-up frame that carries one form: size limit, centring, dragging and
// the close rules.
class TestWindowFrame : public QObject
{
    Q_OBJECT

private slots:
    void construction();
    void attachCentresAndLimits();
    void attachSecondDropsFirst();
    void attachNullOnlyDrops();
    void drag_data();
    void drag();
    void closeRequestWithForm();
    void closeRequestWithPlainWidget();
    void closeRequestWhenEmpty();
    void widgetCloseRaisesCloseRequired();
    void closeFrame();
    void droppedFormStopsWaiting_data();
    void droppedFormStopsWaiting();

private:
    // The screen without panels and docks, the area the frame is limited to and centred on.
    static QRect area() { return QGuiApplication::primaryScreen()->availableGeometry(); }
    static void sendMouse(QWidget* widget, QEvent::Type type, const QPoint& global,
                          Qt::MouseButton button, Qt::MouseButtons buttons);
};

// Takes the position in screen coordinates and maps it to the widget as it lies at that moment.
// The event is delivered at once, without a real pointer. For a move the button is NoButton, and
// only the set of held buttons tells what is pressed.
void TestWindowFrame::sendMouse(QWidget* widget, QEvent::Type type, const QPoint& global,
                                Qt::MouseButton button, Qt::MouseButtons buttons)
{
    QMouseEvent event(type, widget->mapFromGlobal(global), global, button, buttons, Qt::NoModifier);
    QApplication::sendEvent(widget, &event);
}

void TestWindowFrame::construction()
{
    auto* frame = new WindowFrame(true);
    QVERIFY(frame->testAttribute(Qt::WA_TranslucentBackground));
    QVERIFY(frame->testAttribute(Qt::WA_DeleteOnClose));
    QVERIFY(frame->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(frame->windowModality(), Qt::ApplicationModal);
    QVERIFY(!frame->isVisible());
    QVERIFY(!frame->attachedWidget());
    // With no spacing and no margins the form fills the whole frame, so a limit on the form is a
    // limit on the frame too.
    QCOMPARE(frame->layout()->spacing(), 0);
    QCOMPARE(frame->layout()->contentsMargins(), QMargins());
    delete frame;

    // May live on the stack although it carries WA_DeleteOnClose, because it is never closed. A
    // close would have Qt delete it.
    WindowFrame plain(false);
    QCOMPARE(plain.windowModality(), Qt::NonModal);
}

void TestWindowFrame::attachCentresAndLimits()
{
    QPointer<WindowFrame> frame = new WindowFrame(false);
    auto* form = new QWidget;
    form->setMinimumSize(200, 100);
    frame->attachWidget(form);

    // Nothing called show(): attaching a widget brings the frame up by itself.
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->attachedWidget(), form);
    QCOMPARE(form->parentWidget(), frame.data());
    QCOMPARE(form->maximumSize(), area().size());
    QCOMPARE(frame->geometry().center(), area().center());

    // Taller and wider than the screen: limited to it and centred on it.
    auto* huge = new LargeForm(area().size() * 2);
    // Replaces the first form without detaching it beforehand.
    frame->attachWidget(huge);
    QCOMPARE(huge->maximumSize(), area().size());
    // The hint is twice the area both ways. With an area of 1920 x 1040 the form asks for 3840 x
    // 2080 and the frame ends up at exactly 1920 x 1040.
    QCOMPARE(frame->geometry(), area());
    frame->closeFrame();
}

void TestWindowFrame::attachSecondDropsFirst()
{
    auto* frame = new WindowFrame(false);
    QPointer<QWidget> first = new QWidget;
    first->setMinimumSize(300, 300);
    frame->attachWidget(first);
    QPointer<QWidget> second = new QWidget;
    second->setMinimumSize(120, 80);
    frame->attachWidget(second);

    QCOMPARE(frame->attachedWidget(), second.data());
    // The dropped widget is deleted later, not inside attachWidget(), so the event loop has to run
    // first.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), TestSupport::untilTheTestTimesOut);
    // The second widget is smaller, 120 x 80 after 300 x 300. The frame has to be centred anew and
    // not just shrunk at its old corner.
    QCOMPARE(frame->geometry().center(), area().center());
    // The dropped widget is no longer watched: its close says nothing.
    QSignalSpy required(frame, &WindowFrame::closeRequired);
    second->close();
    QCOMPARE(required.count(), 1);
    frame->closeFrame();
}

// Attaching null removes and deletes the form but leaves the frame open and empty.
void TestWindowFrame::attachNullOnlyDrops()
{
    auto* frame = new WindowFrame(false);
    QPointer<QWidget> form = new QWidget;
    frame->attachWidget(form);
    frame->attachWidget(nullptr);
    QVERIFY(!frame->attachedWidget());
    QVERIFY(frame->isVisible());
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), TestSupport::untilTheTestTimesOut);
    // An empty frame does not refuse close(), so closeFrame() is not needed here.
    frame->close();
}

void TestWindowFrame::drag_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<bool>("moves");
    // The button travels as an int, which test columns take without registration; drag() casts it
    // back.
    QTest::newRow("left button drags") << int(Qt::LeftButton) << true;
    QTest::newRow("right button does nothing") << int(Qt::RightButton) << false;
}

void TestWindowFrame::drag()
{
    QFETCH(int, buttons);
    QFETCH(bool, moves);

    QPointer<WindowFrame> frame = new WindowFrame(false);
    auto* form = new QWidget;
    form->setMinimumSize(200, 100);
    frame->attachWidget(form);
    const QPoint start = frame->pos();
    // A point inside the form, which is at least 200 x 100, so the press hits the form and not the
    // space around it.
    const QPoint grip = start + QPoint(20, 10);
    const auto button = Qt::MouseButton(buttons);

    sendMouse(form, QEvent::MouseButtonPress, grip, button, button);
    sendMouse(form, QEvent::MouseMove, grip + QPoint(35, -15), Qt::NoButton, Qt::MouseButtons(buttons));

    // The frame moves by the way the pointer went, 35 to the right and 15 up, and does not jump to
    // the pointer. The point gripped stays under it.
    QCOMPARE(frame->pos(), moves ? start + QPoint(35, -15) : start);
    frame->closeFrame();
}

void TestWindowFrame::closeRequestWithForm()
{
    QPointer<WindowFrame> frame = new WindowFrame(false);
    auto* form = new BaseWidget;
    frame->attachWidget(form);
    QSignalSpy closeClicked(form, &BaseWidget::closeButtonClicked);

    // As the window system asks: refused now, the form's close button later.
    QVERIFY(!frame->close());
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    // Still zero here: the close button must not be pressed from within close(), only afterwards
    // from the event loop.
    QCOMPARE(closeClicked.count(), 0);
    QVERIFY(closeClicked.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(closeClicked.count(), 1);
    frame->closeFrame();
}

// A plain widget has no close button to press, so the request is refused and nothing follows it.
void TestWindowFrame::closeRequestWithPlainWidget()
{
    QPointer<WindowFrame> frame = new WindowFrame(false);
    frame->attachWidget(new QWidget);
    QVERIFY(!frame->close());
    // A form's close button would be pressed on a timer due well within this.
    QVERIFY(TestSupport::fireTimersDueWithin(200));
    QVERIFY(frame);
    QVERIFY(frame->isVisible());
    frame->closeFrame();
}

void TestWindowFrame::closeRequestWhenEmpty()
{
    QPointer<WindowFrame> frame = new WindowFrame(false);
    // No widget was attached, so the frame has to be shown by hand.
    frame->show();
    QVERIFY(frame->close());
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull(), TestSupport::untilTheTestTimesOut);
}

// The form closing itself is told to the owner through closeRequired, while the frame neither
// hides nor lets go of the form.
void TestWindowFrame::widgetCloseRaisesCloseRequired()
{
    QPointer<WindowFrame> frame = new WindowFrame(false);
    auto* form = new QWidget;
    frame->attachWidget(form);
    QSignalSpy required(frame, &WindowFrame::closeRequired);

    form->close();
    QCOMPARE(required.count(), 1);
    // The owner decides: the frame stays.
    QVERIFY(frame->isVisible());
    QCOMPARE(frame->attachedWidget(), form);

    // A close event sent straight to the form, without close(), has to raise the signal as well:
    // every request counts, not just the first.
    QCloseEvent again;
    QApplication::sendEvent(form, &again);
    QCOMPARE(required.count(), 2);
    frame->closeFrame();
}

void TestWindowFrame::closeFrame()
{
    QPointer<WindowFrame> frame = new WindowFrame(false);
    QPointer<QWidget> form = new QWidget;
    frame->attachWidget(form);
    QSignalSpy required(frame, &WindowFrame::closeRequired);

    frame->closeFrame();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull(), TestSupport::untilTheTestTimesOut);
    // The form is a child of the frame and goes with it, so no further waiting is needed.
    QVERIFY(form.isNull());
    // closeFrame() is the owner's own decision and must not come back to it as a request.
    QCOMPARE(required.count(), 0);
}

void TestWindowFrame::droppedFormStopsWaiting_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("replaced") << "replaced";
    QTest::newRow("removed") << "removed";
    QTest::newRow("frame closed") << "closed";
}

void TestWindowFrame::droppedFormStopsWaiting()
{
    QFETCH(QString, how);
    auto* frame = new WindowFrame(false);
    QPointer<BaseWidget> form = new BaseWidget;
    frame->attachWidget(form);
    form->setWaitState(true, 300);
    // Makes sure that a timeout is really running. Otherwise the later check that none is pending
    // would prove nothing.
    QVERIFY(form->isWaitTimeoutPending());

    if (how == QLatin1String("replaced"))
        frame->attachWidget(new QWidget);
    else if (how == QLatin1String("removed"))
        frame->attachWidget(nullptr);
    else
        frame->closeFrame();

    // Still there until deleted later, but no longer waiting.
    QVERIFY(form);
    QVERIFY(!form->isWaitTimeoutPending());
    QTRY_VERIFY_WITH_TIMEOUT(form.isNull(), TestSupport::untilTheTestTimesOut);
    // In the "closed" case the frame is already gone or going after the wait above, and this plain
    // pointer must not be used again.
    if (how != QLatin1String("closed"))
        frame->closeFrame();
}

QTEST_MAIN(TestWindowFrame)

#include "tst_windowframe.moc"
