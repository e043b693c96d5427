/*
 * Drives BaseWidget with simulated clicks and keys and checks its signals, its busy state with the
 * time-out, where the keyboard goes and how help is asked for. Simple tests build a bare form; the
 * tests of a busy form use AskingForm, which puts the form on a Desk so that keys leaking out of
 * it can be counted. HelpCatcher listens on the application for posted help requests. The tests
 * share one setting, the length of a wait second, which is shortened before a test and set back
 * after it. Tests that look at the focus first wait until their window is active.
 */
#include <support/eventwaits.h>

#include <forms/basewidget.h>
#include <forms/helprequestevent.h>

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

namespace {

// A window that holds a form and counts the keys that reach it past the form.
class Desk : public QWidget
{
public:
    // Presses and releases count separately, so one key click that leaks through adds 2. The tests
    // only compare with 0.
    int keysPassedOn = 0;

protected:
    void keyPressEvent(QKeyEvent* event) override
    {
        ++keysPassedOn;
        event->accept();
    }
    void keyReleaseEvent(QKeyEvent* event) override
    {
        ++keysPassedOn;
        event->accept();
    }
};

// A form with one field, on a desk that has the keyboard, that turns busy
// when its main button is pressed, as a form that asks the gateway does.
struct AskingForm
{
    // The desk owns the form as its child, and the field sits in the content handed to the form,
    // so neither pointer is deleted here. The lambda keeps this, so the object has to stay where
    // it was built.
    AskingForm()
    {
        form = new BaseWidget(&desk);
        auto* content = new QWidget;
        auto* layout = new QVBoxLayout(content);
        field = new QLineEdit;
        layout->addWidget(field);
        form->setContentWidget(content, false);
        // With 0 seconds there is no time-out: the form stays busy until the test itself ends the
        // wait.
        QObject::connect(form, &BaseWidget::buttonClicked, form, [this] { form->setWaitState(true, 0); });
        desk.resize(800, 600);
        form->resize(800, 600);
    }

    // Shown, the keyboard in the field with a word typed in it.
    bool open()
    {
        desk.show();
        QApplication::setActiveWindow(&desk);
        // A widget has the focus only while its window is active, so the field can be given the
        // keyboard only after this wait.
        if (!QTest::qWaitForWindowActive(&desk, TestSupport::untilTheTestTimesOut))
            return false;
        form->focusFirstInput();
        QTest::keyClicks(field, QStringLiteral("4510"));
        // A field passes the releases of what was typed on.
        desk.keysPassedOn = 0;
        // False here or above means the keys of the test would go astray, so callers check the
        // result before they go on.
        return field->hasFocus();
    }

    // Asked anew for each key, so that a key goes where the focus is at that moment, as from a
    // real keyboard. Null when no widget of the program has the focus.
    QWidget* keyboard() const { return QApplication::focusWidget(); }
    QPushButton* button(const char* name) const { return form->findChild<QPushButton*>(QLatin1String(name)); }
    bool asks() const
    {
        // The question may not have been made yet; a null result counts as not asking.
        auto* question = form->findChild<QWidget*>(QStringLiteral("closeQuestion"));
        return question && question->isVisible();
    }

    Desk desk;
    BaseWidget* form = nullptr;
    QLineEdit* field = nullptr;
};

// Records the help page ids of help requests seen by the application.
class HelpCatcher : public QObject
{
public:
    QList<int> ids;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // QEvent::User is 1000, so this is type 1001, the number helpRequestCarriesId() checks.
        // The cast relies on no other event using that type while the filter is installed.
        if (event->type() == QEvent::User + 1)
            ids.append(static_cast<HelpRequestEvent*>(event)->helpId());
        // The base class returns false, so the events seen here still reach their receivers.
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

class TestBaseWidget : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void namesAndDefaults();
    void buttonsSignalAndReportState();
    void waitTimeoutFiresOnce();
    void waitTimeoutCancelled_data();
    void waitTimeoutCancelled();
    void waitWithoutSecondsNeverTimesOut();
    void busyStateLocksButtonsButClose();
    void refusedCloseKeepsWaiting();
    void helpRequestCarriesId();
    void helpIdBelowZeroPostsNothing();
    void selectNextFocusesEmptyFieldThenPresses();
    void messageGivesTheKeyboardToItsButton();
    void waitGivesTheKeyboardBack();
    void escapeAndTabReachTheWayOut_data();
    void escapeAndTabReachTheWayOut();
    void busyFormTakesNoKeyButEscape_data();
    void busyFormTakesNoKeyButEscape();
    void busyFormAsksBeforeGivingUpWhatWasTyped();
    void scrolledContentGrowsTheForm();
    void contentIsReplacedAndDeleted();
};

void TestBaseWidget::init()
{
    // The length is static and so holds for forms built later in the test. A wait of 2 seconds
    // becomes 2 * 20 = 40 instead of 2 * 1000 = 2000.
    BaseWidget::setWaitSecondLength(20);
}

void TestBaseWidget::cleanup()
{
    // Qt Test calls this after a failed test function too, so the short second does not outlive a
    // test.
    BaseWidget::setWaitSecondLength(1000);
}

void TestBaseWidget::namesAndDefaults()
{
    BaseWidget form;
    QCOMPARE(form.objectName(), QStringLiteral("BaseWidget"));
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("pushButtonLeft")));
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("pushButtonRight")));
    // The form is never shown here, and isVisible() of a child would be false. These getters
    // therefore have to tell whether a button is meant to be seen, not whether it is on the
    // screen.
    QVERIFY(form.buttonIsVisible());
    QVERIFY(form.isButtonEnable());
    QVERIFY(form.leftButtonIsVisible());
    QVERIFY(form.rightButtonIsVisible());
    QVERIFY(form.closeButtonIsVisible());
    QVERIFY(!form.secondButtonIsVisible());
    QVERIFY(form.isCloseEnabled());
    // The default is below zero, the range in which no help is offered; see
    // helpIdBelowZeroPostsNothing().
    QCOMPARE(form.helpId(), -1);
    QVERIFY(!form.isWaitState());
}

void TestBaseWidget::buttonsSignalAndReportState()
{
    BaseWidget form;
    form.setButtonText(QStringLiteral("Pay"));
    form.setSecondButtonVisible(true);
    form.setSecondButtonText(QStringLiteral("Print precheck"));
    form.setLeftButtonText(QStringLiteral("No"));
    form.setRightButtonVisible(false);
    form.show();
    QCOMPARE(form.buttonText(), QStringLiteral("Pay"));
    QCOMPARE(form.secondButtonText(), QStringLiteral("Print precheck"));
    QCOMPARE(form.leftButtonText(), QStringLiteral("No"));
    QVERIFY(form.secondButtonIsVisible());
    QVERIFY(!form.rightButtonIsVisible());

    QSignalSpy main(&form, SIGNAL(buttonClicked()));
    QSignalSpy second(&form, SIGNAL(secondButtonClicked()));
    QSignalSpy left(&form, SIGNAL(leftButtonClicked()));
    QSignalSpy right(&form, SIGNAL(rightButtonClicked()));
    QSignalSpy close(&form, SIGNAL(closeButtonClicked()));
    // SIGNAL() names are looked up at run time. A spy on a name that is not found would stay at 0,
    // and the check that the right button gave no signal would then prove nothing.
    QVERIFY(main.isValid() && second.isValid() && left.isValid() && right.isValid() && close.isValid());

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonSecond")), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonClose")), Qt::LeftButton);
    QCOMPARE(main.count(), 1);
    QCOMPARE(second.count(), 1);
    QCOMPARE(left.count(), 1);
    QCOMPARE(right.count(), 0);
    QCOMPARE(close.count(), 1);

    form.setButtonEnable(false);
    QVERIFY(!form.isButtonEnable());
    // The click goes to a disabled button, so the count must stay at the 1 of the first click.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    QCOMPARE(main.count(), 1);
}

void TestBaseWidget::waitTimeoutFiresOnce()
{
    BaseWidget form;
    QSignalSpy timeout(&form, SIGNAL(waitTimeout()));
    QVERIFY(timeout.isValid());
    form.setWaitState(true, 2);
    QVERIFY(form.isWaitState());
    QVERIFY(form.isWaitTimeoutPending());
    QVERIFY(timeout.wait(TestSupport::untilTheTestTimesOut));
    // The window is 10 * 20 = 200 and the wait was 2 * 20 = 40, so a timer that repeated would
    // come due again in it and raise the count above 1.
    QVERIFY(TestSupport::fireTimersDueWithin(10 * BaseWidget::waitSecondLength()));
    QCOMPARE(timeout.count(), 1);
    QVERIFY(!form.isWaitTimeoutPending());
}

void TestBaseWidget::waitTimeoutCancelled_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("wait state ended") << "end";
    QTest::newRow("busy again without time-out") << "zero";
    QTest::newRow("form closed") << "close";
}

void TestBaseWidget::waitTimeoutCancelled()
{
    QFETCH(QString, how);
    BaseWidget form;
    form.show();
    QSignalSpy timeout(&form, SIGNAL(waitTimeout()));
    form.setWaitState(true, 3);
    // The three rows end a running wait in different ways: by leaving the busy state, by entering
    // it again with 0 seconds, and by closing the form.
    if (how == QLatin1String("end"))
        form.setWaitState(false, 0);
    else if (how == QLatin1String("zero"))
        form.setWaitState(true, 0);
    else
        QVERIFY(form.close());
    QVERIFY(!form.isWaitTimeoutPending());
    // The cancelled wait was 3 * 20 = 60, well inside this window of 200, so a timer left running
    // would show up in the count.
    QVERIFY(TestSupport::fireTimersDueWithin(10 * BaseWidget::waitSecondLength()));
    QCOMPARE(timeout.count(), 0);
}

void TestBaseWidget::waitWithoutSecondsNeverTimesOut()
{
    BaseWidget form;
    QSignalSpy timeout(&form, SIGNAL(waitTimeout()));
    form.setWaitState(true, 0);
    QVERIFY(form.isWaitState());
    // Busy and waiting for a time-out are two separate states: 0 seconds gives the first without
    // the second.
    QVERIFY(!form.isWaitTimeoutPending());
    QVERIFY(TestSupport::fireTimersDueWithin(5 * BaseWidget::waitSecondLength()));
    QCOMPARE(timeout.count(), 0);
}

void TestBaseWidget::busyStateLocksButtonsButClose()
{
    BaseWidget form;
    form.setSecondButtonVisible(true);
    form.show();
    form.setWaitState(true, 0);
    QVERIFY(!form.isButtonEnable());
    QVERIFY(!form.isSecondButtonEnable());
    QVERIFY(!form.isLeftButtonEnable());
    QSignalSpy close(&form, SIGNAL(closeButtonClicked()));
    // The close button still works at once here. A form asks first only after
    // setCloseGivesUpInput(true), which this test does not call.
    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonClose")), Qt::LeftButton);
    QCOMPARE(close.count(), 1);

    // The wish made while busy holds once the busy state ends.
    form.setButtonEnable(false);
    form.setWaitState(false, 0);
    // The busy lock and the wish of the caller are kept apart for each button. The main button was
    // switched off during the wait and stays off; the second one had no such wish and comes back.
    QVERIFY(!form.isButtonEnable());
    QVERIFY(form.isSecondButtonEnable());
    form.setButtonEnable(true);
    QVERIFY(form.isButtonEnable());
}

void TestBaseWidget::refusedCloseKeepsWaiting()
{
    BaseWidget form;
    form.setEnableClose(false);
    form.show();
    QSignalSpy timeout(&form, SIGNAL(waitTimeout()));
    form.setWaitState(true, 2);
    // close() returns false when the form refuses. Unlike the accepted close in
    // waitTimeoutCancelled(), a refused one must leave the timer running, or a form still on the
    // screen would wait without end.
    QVERIFY(!form.close());
    QVERIFY(form.isVisible());
    QVERIFY(timeout.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(timeout.count(), 1);
}

void TestBaseWidget::helpRequestCarriesId()
{
    HelpCatcher catcher;
    qApp->installEventFilter(&catcher);
    BaseWidget form;
    form.setHelpId(90);
    form.show();
    QVERIFY(form.findChild<QPushButton*>(QStringLiteral("pushButtonHelp"))->isVisible());

    QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("pushButtonHelp")), Qt::LeftButton);
    // The request is posted, not sent, so it arrives only once the event loop runs.
    QTRY_COMPARE_WITH_TIMEOUT(catcher.ids, QList<int>{90}, TestSupport::untilTheTestTimesOut);

    QTest::keyClick(&form, Qt::Key_F1);
    // The list must hold both ids: 90 from the button and 90 again from F1, so that either way
    // alone is not enough.
    QTRY_COMPARE_WITH_TIMEOUT(catcher.ids, (QList<int>{90, 90}), TestSupport::untilTheTestTimesOut);
    qApp->removeEventFilter(&catcher);

    HelpRequestEvent event(240);
    // A fixed number is part of the contract: QEvent::User + 1 is 1000 + 1.
    QCOMPARE(int(event.type()), 1001);
    // The id is the first data member after the event base: a reader that
    // only knows that layout finds it.
    struct FirstMemberAfterBase : QEvent
    {
        int id;
    };
    // A member added to HelpRequestEvent that makes it larger stops the build here, before the
    // layout check below is even run.
    static_assert(sizeof(FirstMemberAfterBase) == sizeof(HelpRequestEvent), "same layout");
    QCOMPARE(static_cast<FirstMemberAfterBase*>(static_cast<QEvent*>(&event))->id, 240);
}

void TestBaseWidget::helpIdBelowZeroPostsNothing()
{
    HelpCatcher catcher;
    qApp->installEventFilter(&catcher);
    BaseWidget form;
    form.setHelpId(-1);
    form.show();
    QVERIFY(!form.findChild<QPushButton*>(QStringLiteral("pushButtonHelp"))->isVisible());
    // Asking by call and by F1 must both do nothing, not just hide the button.
    form.requestHelp();
    QTest::keyClick(&form, Qt::Key_F1);
    // Posted events are delivered here, while the filter is still installed. Without it the list
    // would be empty even if a request had been posted.
    QCoreApplication::processEvents();
    qApp->removeEventFilter(&catcher);
    QVERIFY(catcher.ids.isEmpty());
}

void TestBaseWidget::messageGivesTheKeyboardToItsButton()
{
    BaseWidget form;
    // A plain text label takes no keyboard, so the content offers no field and the focus has to go
    // to a button.
    form.setContentWidget(new QLabel(QStringLiteral("The cash box refused")), false);
    form.setCancelButton(BaseWidget::CancelButton::Main);
    form.setCloseButtonVisible(false);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    QSignalSpy main(&form, SIGNAL(buttonClicked()));

    // The focus is given to the form itself, which has to hand it on to its main button.
    form.setFocus(Qt::OtherFocusReason);
    auto* button = form.findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::focusWidget(), button, TestSupport::untilTheTestTimesOut);
    // Space, Return and Escape all reach the form.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    // One signal for each key: Space and Return press the focused button, and Escape reaches it
    // because it was named the cancel button while the close button is hidden.
    QCOMPARE(main.count(), 3);
}

void TestBaseWidget::waitGivesTheKeyboardBack()
{
    BaseWidget form;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* code = new QLineEdit;
    auto* other = new QLineEdit;
    layout->addWidget(code);
    layout->addWidget(other);
    form.setContentWidget(content, true);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));

    // Shown waiting: once the answer is in, the keyboard is in the first field.
    form.setWaitState(true, 0);
    // A busy form that is given the focus must not pass it to a field, but it has to put the
    // keyboard there once the wait is over.
    form.setFocus(Qt::OtherFocusReason);
    QVERIFY(!code->hasFocus());
    form.setWaitState(false, 0);
    QTRY_VERIFY_WITH_TIMEOUT(code->hasFocus(), TestSupport::untilTheTestTimesOut);

    // A wait in the middle gives the keyboard back where it was.
    other->setFocus(Qt::TabFocusReason);
    form.setWaitState(true, 0);
    // The wait must take the keyboard away from the field. Otherwise the check after it would pass
    // without anything having been given back.
    QVERIFY(!other->hasFocus());
    form.setWaitState(false, 0);
    QTRY_VERIFY_WITH_TIMEOUT(other->hasFocus(), TestSupport::untilTheTestTimesOut);
}

void TestBaseWidget::selectNextFocusesEmptyFieldThenPresses()
{
    BaseWidget form;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    auto* first = new QLineEdit;
    auto* second = new QLineEdit;
    layout->addWidget(first);
    layout->addWidget(second);
    form.setContentWidget(content, false);
    form.show();
    QApplication::setActiveWindow(&form);
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));

    QSignalSpy main(&form, SIGNAL(buttonClicked()));
    // No editor has been chosen yet, so this goes to the first empty one. Enter in it then moves
    // on to the second and leaves the main button alone.
    form.selectNext(false);
    QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), TestSupport::untilTheTestTimesOut);
    QTest::keyClick(first, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(second->hasFocus(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(main.count(), 0);
    // With true the call stays put at the last empty editor: it neither goes back to the first,
    // which is empty too, nor presses the main button, as Enter does below.
    form.selectNext(true);
    QVERIFY(second->hasFocus());
    QCOMPARE(main.count(), 0);
    // Past the last empty editor Enter presses the main button: it never
    // goes back and forth between empty fields the form can do without.
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(main.count(), 1);
    QVERIFY(second->hasFocus());

    // While the main button cannot be pressed, Enter goes back to the first
    // empty editor.
    form.setButtonEnable(false);
    // With text in the first field, the second is the only empty one, and Enter leaves the focus
    // there. Once the first is cleared, the same key goes back to it. The main count stays at 1
    // throughout.
    first->setText(QStringLiteral("1"));
    QTest::keyClick(second, Qt::Key_Return);
    QCOMPARE(main.count(), 1);
    QVERIFY(second->hasFocus());
    first->clear();
    QTest::keyClick(second, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(first->hasFocus(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(main.count(), 1);

    // Enter on a focused side button presses that button, not the main one.
    form.setButtonEnable(true);
    QSignalSpy left(&form, SIGNAL(leftButtonClicked()));
    auto* leftButton = form.findChild<QPushButton*>(QStringLiteral("pushButtonLeft"));
    leftButton->setFocus();
    QTRY_VERIFY_WITH_TIMEOUT(leftButton->hasFocus(), TestSupport::untilTheTestTimesOut);
    // The left count goes to 1 while the main count stays at 1, so the key was not handled twice.
    QTest::keyClick(leftButton, Qt::Key_Return);
    QCOMPARE(left.count(), 1);
    QCOMPARE(main.count(), 1);
}

void TestBaseWidget::escapeAndTabReachTheWayOut_data()
{
    QTest::addColumn<bool>("closeShown");
    QTest::addColumn<int>("cancel");
    // The signal Escape gives; empty: none.
    QTest::addColumn<QString>("pressed");

    // Both ways out exist in this row: a visible close button takes Escape ahead of the button
    // named with setCancelButton().
    QTest::newRow("close button") << true << int(BaseWidget::CancelButton::Second) << "close";
    QTest::newRow("question's No") << false << int(BaseWidget::CancelButton::Second) << "second";
    QTest::newRow("message's Close") << false << int(BaseWidget::CancelButton::Main) << "main";
    QTest::newRow("nothing to cancel") << false << int(BaseWidget::CancelButton::None) << QString();
}

void TestBaseWidget::escapeAndTabReachTheWayOut()
{
    QFETCH(bool, closeShown);
    QFETCH(int, cancel);
    QFETCH(QString, pressed);
    BaseWidget form;
    form.setCloseButtonVisible(closeShown);
    form.setSecondButtonVisible(true);
    form.setCancelButton(BaseWidget::CancelButton(cancel));
    QStringList signalled;
    connect(&form, &BaseWidget::closeButtonClicked, [&signalled] { signalled << QStringLiteral("close"); });
    connect(&form, &BaseWidget::secondButtonClicked, [&signalled] { signalled << QStringLiteral("second"); });
    connect(&form, &BaseWidget::buttonClicked, [&signalled] { signalled << QStringLiteral("main"); });
    form.show();

    QTest::keyClick(&form, Qt::Key_Escape);
    // The whole list is compared, so a second signal from the same key would fail as well as a
    // wrong one.
    QCOMPARE(signalled, pressed.isEmpty() ? QStringList() : QStringList{pressed});

    // The close button is reached by Tab, after the buttons.
    const QList<QWidget*> order = form.focusOrder();
    auto* close = form.findChild<QPushButton*>(QStringLiteral("pushButtonClose"));
    // This holds in all rows, also where the close button is hidden: it keeps its place at the end
    // of the order and its Tab policy.
    QCOMPARE(order.last(), static_cast<QWidget*>(close));
    QVERIFY(close->focusPolicy() & Qt::TabFocus);
    QCOMPARE(order.at(order.size() - 2),
             static_cast<QWidget*>(form.findChild<QPushButton*>(QStringLiteral("pushButtonMain"))));
}

void TestBaseWidget::busyFormTakesNoKeyButEscape_data()
{
    // The keys after the Enter that made the form busy.
    QTest::addColumn<QList<int>>("keys");
    // Held since before the form turned busy: its repeats and its release.
    QTest::addColumn<bool>("held");
    QTest::addColumn<bool>("closes");

    QTest::newRow("Enter again") << QList<int>{Qt::Key_Return} << false << false;
    QTest::newRow("keypad Enter") << QList<int>{Qt::Key_Enter} << false << false;
    QTest::newRow("Space") << QList<int>{Qt::Key_Space} << false << false;
    QTest::newRow("Tab, then Enter") << QList<int>{Qt::Key_Tab, Qt::Key_Return} << false << false;
    QTest::newRow("Tab, then Space") << QList<int>{Qt::Key_Tab, Qt::Key_Space} << false << false;
    QTest::newRow("a digit") << QList<int>{Qt::Key_5} << false << false;
    // The held rows send the same keys as other rows, but as repeats of an earlier press. Escape
    // shows the difference: a new press closes, a repeat does not.
    QTest::newRow("Enter held") << QList<int>{Qt::Key_Return} << true << false;
    QTest::newRow("Escape held") << QList<int>{Qt::Key_Escape} << true << false;
    QTest::newRow("Escape") << QList<int>{Qt::Key_Escape} << false << true;
}

void TestBaseWidget::busyFormTakesNoKeyButEscape()
{
    QFETCH(QList<int>, keys);
    QFETCH(bool, held);
    QFETCH(bool, closes);
    AskingForm asking;
    QVERIFY(asking.open());
    QSignalSpy close(asking.form, &BaseWidget::closeButtonClicked);

    // The only field already has text, so Enter finds no empty editor and presses the main button.
    // The connection made in AskingForm then turns the form busy.
    QTest::keyClick(asking.keyboard(), Qt::Key_Return);
    QVERIFY(asking.form->isWaitState());
    // The keyboard stays with the form itself: no button of it has it.
    QCOMPARE(asking.keyboard(), static_cast<QWidget*>(asking.form));
    for (const int key : keys) {
        if (held) {
            // The last argument marks the press as an auto-repeat, which keyClick() cannot do. The
            // release that follows is a real one, as when the operator lets go of the key.
            QTest::simulateEvent(asking.keyboard(), true, key, Qt::NoModifier, QString(), true);
            QTest::simulateEvent(asking.keyboard(), false, key, Qt::NoModifier, QString(), false);
        } else {
            QTest::keyClick(asking.keyboard(), Qt::Key(key));
        }
    }
    QCOMPARE(close.count(), closes ? 1 : 0);
    // The signal alone does not end the wait; in the Escape row the form is still busy although
    // the close was asked for.
    QVERIFY(asking.form->isWaitState());
    // Nor does any key go on to the window under the form.
    QCOMPARE(asking.desk.keysPassedOn, 0);

    // A click on the close button is the other way out.
    QTest::mouseClick(asking.button("pushButtonClose"), Qt::LeftButton);
    // The click adds one to the count from the keys: 1 + 1 = 2 after Escape, 0 + 1 = 1 in the
    // other rows.
    QCOMPARE(close.count(), closes ? 2 : 1);

    // The answer in, the keyboard is back in the field and Tab reaches the
    // close button again.
    asking.form->setWaitState(false, 0);
    QTRY_COMPARE_WITH_TIMEOUT(asking.keyboard(), static_cast<QWidget*>(asking.field), TestSupport::untilTheTestTimesOut);
    QVERIFY(asking.button("pushButtonClose")->focusPolicy() & Qt::TabFocus);
}

void TestBaseWidget::busyFormAsksBeforeGivingUpWhatWasTyped()
{
    AskingForm asking;
    asking.form->setCloseGivesUpInput(true);
    QVERIFY(asking.open());
    QSignalSpy close(asking.form, &BaseWidget::closeButtonClicked);
    // Made the first time it is asked.
    QVERIFY(!asking.button("pushButtonKeepWaiting"));
    // Looked up at every use, because the button does not exist until the question has been asked
    // once.
    const auto stay = [&asking] { return asking.button("pushButtonKeepWaiting"); };

    // Not busy, the form closes at once: what was typed is in front of the operator.
    asking.field->setFocus();
    QTest::keyClick(asking.keyboard(), Qt::Key_Escape);
    // Nothing is connected that would close the form on this signal, so the test can go on with
    // it. This 1 is the base for the counts below.
    QCOMPARE(close.count(), 1);

    QTest::keyClick(asking.keyboard(), Qt::Key_Return);
    QVERIFY(asking.form->isWaitState());
    // Only keys sent from here on, with the form busy, have to stay inside it.
    asking.desk.keysPassedOn = 0;
    // Every way to the question ends where the operator stays: Enter, Space
    // and Escape on it, and a click on its default.
    const QList<std::function<void()>> stayings{
        [&] { QTest::keyClick(asking.keyboard(), Qt::Key_Return); },
        [&] { QTest::keyClick(asking.keyboard(), Qt::Key_Space); },
        [&] { QTest::keyClick(asking.keyboard(), Qt::Key_Escape); },
        [&] { QTest::mouseClick(stay(), Qt::LeftButton); }};
    for (int i = 0; i < stayings.size(); ++i) {
        // Rounds 0 and 2 open the question with Escape, rounds 1 and 3 with the close button. The
        // answers are then Enter, Space, Escape and a click, in that order.
        if (i % 2 == 0)
            QTest::keyClick(asking.keyboard(), Qt::Key_Escape);
        else
            QTest::mouseClick(asking.button("pushButtonClose"), Qt::LeftButton);
        QVERIFY(asking.asks());
        QCOMPARE(asking.keyboard(), static_cast<QWidget*>(stay()));
        // A key held since before answers nothing.
        QTest::simulateEvent(asking.keyboard(), true, Qt::Key_Escape, Qt::NoModifier, QString(), true);
        QVERIFY(asking.asks());
        stayings.at(i)();
        QVERIFY2(!asking.asks(), qPrintable(QString::number(i)));
        // Still the 1 from before the wait: staying must not give the close signal.
        QCOMPARE(close.count(), 1);
        QVERIFY(asking.form->isWaitState());
        // The keyboard has to be back on the form, as the next round sends its Escape there.
        QCOMPARE(asking.keyboard(), static_cast<QWidget*>(asking.form));
    }
    QCOMPARE(asking.desk.keysPassedOn, 0);

    // The answer comes while the operator is asked: the question goes, the
    // keyboard back where it was typed.
    QTest::keyClick(asking.keyboard(), Qt::Key_Escape);
    QVERIFY(asking.asks());
    // Ending the wait makes the question pointless, so it must go without an answer and without a
    // close signal.
    asking.form->setWaitState(false, 0);
    QVERIFY(!asking.asks());
    QTRY_COMPARE_WITH_TIMEOUT(asking.keyboard(), static_cast<QWidget*>(asking.field), TestSupport::untilTheTestTimesOut);
    QCOMPARE(close.count(), 1);

    // Only the other answer closes.
    QTest::keyClick(asking.keyboard(), Qt::Key_Return);
    QTest::mouseClick(asking.button("pushButtonClose"), Qt::LeftButton);
    QTest::mouseClick(asking.button("pushButtonCloseWithoutWaiting"), Qt::LeftButton);
    // Now 1 + 1 = 2: the click on the close button only asked, and the answer gave the one signal.
    QCOMPARE(close.count(), 2);
    QVERIFY(!asking.asks());
}

void TestBaseWidget::scrolledContentGrowsTheForm()
{
    BaseWidget form;
    auto* content = new QWidget;
    auto* layout = new QVBoxLayout(content);
    layout->addWidget(new QLineEdit);
    form.setContentWidget(content, true);
    form.show();
    // Taken with one field in the content, to compare with four below.
    const int before = form.sizeHint().height();

    // A row shown later (a message under a field, say) asks for room.
    for (int i = 0; i < 3; ++i)
        layout->addWidget(new QLineEdit);
    // A layout shows added widgets and reports its new size through the event loop, so the hint
    // grows only after events have run.
    QTRY_VERIFY_WITH_TIMEOUT(form.sizeHint().height() > before, TestSupport::untilTheTestTimesOut);
}

void TestBaseWidget::contentIsReplacedAndDeleted()
{
    BaseWidget form;
    // The QPointer turns null when the label is deleted, which makes the deletion visible to the
    // test. The form takes over the content, so nothing is deleted here.
    QPointer<QWidget> first = new QLabel(QStringLiteral("first"));
    form.setContentWidget(first, false);
    QCOMPARE(form.contentWidget(), first.data());
    auto* second = new QLabel(QStringLiteral("second"));
    form.setContentWidget(second, true);
    QCOMPARE(form.contentWidget(), second);
    // Asks for an ancestor and not the direct parent, so the content may sit deeper inside the
    // form.
    QVERIFY(form.isAncestorOf(second));
    // The wait allows for a deletion that is put off to the event loop; the old content need not
    // be gone as soon as the new one is set.
    QTRY_VERIFY_WITH_TIMEOUT(first.isNull(), TestSupport::untilTheTestTimesOut);
}

// Creates a QApplication, which widgets, the focus and the event filters on qApp need.
QTEST_MAIN(TestBaseWidget)
#include "tst_basewidget.moc"
