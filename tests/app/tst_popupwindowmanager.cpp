#include "dialogdriver.h"
#include "popupwindowmanager.h"
#include "windowactivations.h"
#include "windowframe.h"

#include <support/eventwaits.h>

#include <forms/dialogwidget.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QInputMethodEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QWheelEvent>
#include <QWindow>
#include <QtTest>

namespace {

// Every pop-up frame open now, in no particular order.
QList<WindowFrame*> openFrames()
{
    QList<WindowFrame*> frames;
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* frame = qobject_cast<WindowFrame*>(widget);
        if (frame && frame->isVisible())
            frames << frame;
    }
    return frames;
}

WindowFrame* frameOf(QWidget* widget)
{
    return widget ? qobject_cast<WindowFrame*>(widget->window()) : nullptr;
}

// Shows the window with a field, active, the keyboard in the field; null
// when it did not become the active window.
QLineEdit* showTypingWindow(QWidget& window)
{
    auto* field = new QLineEdit(&window);
    window.show();
    window.activateWindow();
    if (!QTest::qWaitForWindowActive(&window, TestSupport::untilTheTestTimesOut))
        return nullptr;
    field->setFocus();
    return field;
}

} // namespace

// Process widgets in pop-up frames, and dialogs run in a frame of their own.
class TestPopupWindowManager : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();
    void eachViewGetsAFrame();
    void popView();
    void popUnknownWidget();
    void formClosingItselfTakesItsFrame();
    void frameCloseRequestGoesToTheForm();
    void execPopup_data();
    void execPopup();
    void execPopupWithoutResult();
    void dialogHasTheKeyboardUntilItEnds_data();
    void dialogHasTheKeyboardUntilItEnds();
    void dialogRaisedOnItsOwnWaitsToBeTaken_data();
    void dialogRaisedOnItsOwnWaitsToBeTaken();
    void dialogRaisedOnItsOwnStandsAsACardOverItsPlace();
    void aCardFollowsItsPlace_data();
    void aCardFollowsItsPlace();
    void keysGoWhereTheOperatorTypes_data();
    void keysGoWhereTheOperatorTypes();
    void keyboardGoesBackWhereTheOperatorTyped_data();
    void keyboardGoesBackWhereTheOperatorTyped();
};

void TestPopupWindowManager::cleanup()
{
    for (WindowFrame* frame : openFrames())
        frame->closeFrame();
    QTRY_VERIFY_WITH_TIMEOUT(openFrames().isEmpty(), TestSupport::untilTheTestTimesOut);
}

void TestPopupWindowManager::eachViewGetsAFrame()
{
    PopupWindowManager manager;
    QPointer<QWidget> first = new QWidget;
    QPointer<QWidget> second = new QWidget;

    manager.showView(first, Qt::AlignCenter);
    manager.pushView(second, Qt::AlignCenter);

    QCOMPARE(openFrames().size(), 2);
    QPointer<WindowFrame> firstFrame = frameOf(first);
    QPointer<WindowFrame> secondFrame = frameOf(second);
    QVERIFY(firstFrame && secondFrame && firstFrame != secondFrame);
    QCOMPARE(firstFrame->windowModality(), Qt::NonModal);

    manager.closeViews();
    QTRY_VERIFY_WITH_TIMEOUT(firstFrame.isNull() && secondFrame.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(first.isNull() && second.isNull());

    // Nothing left to close.
    manager.closeViews();
}

void TestPopupWindowManager::popView()
{
    PopupWindowManager manager;
    QPointer<QWidget> kept = new QWidget;
    QPointer<QWidget> popped = new QWidget;
    manager.showView(kept, Qt::AlignLeft);
    manager.pushView(popped, Qt::AlignLeft);
    QPointer<WindowFrame> poppedFrame = frameOf(popped);

    manager.popView(popped);
    QTRY_VERIFY_WITH_TIMEOUT(poppedFrame.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(popped.isNull());
    QVERIFY(kept);
    QCOMPARE(openFrames().size(), 1);
}

void TestPopupWindowManager::popUnknownWidget()
{
    PopupWindowManager manager;
    QPointer<QWidget> shown = new QWidget;
    manager.showView(shown, Qt::AlignCenter);
    QWidget stranger;

    manager.popView(&stranger);
    manager.popView(nullptr);
    QVERIFY(TestSupport::fireTimersDueWithin(50));
    QVERIFY(shown);
    QCOMPARE(openFrames().size(), 1);
}

void TestPopupWindowManager::formClosingItselfTakesItsFrame()
{
    PopupWindowManager manager;
    QPointer<QWidget> form = new QWidget;
    QPointer<QWidget> other = new QWidget;
    manager.showView(form, Qt::AlignCenter);
    manager.showView(other, Qt::AlignCenter);
    QPointer<WindowFrame> frame = frameOf(form);

    form->close();
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(form.isNull());

    // The frame is gone from the list: closing the views touches only the other.
    manager.closeViews();
    QTRY_VERIFY_WITH_TIMEOUT(other.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(openFrames().isEmpty());
}

void TestPopupWindowManager::frameCloseRequestGoesToTheForm()
{
    PopupWindowManager manager;
    QPointer<BaseWidget> form = new BaseWidget;
    manager.showView(form, Qt::AlignCenter);
    QPointer<WindowFrame> frame = frameOf(form);
    // The form decides to close when its close button is pressed.
    connect(form, &BaseWidget::closeButtonClicked, form, &QWidget::close);

    QVERIFY(!frame->close());
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(form.isNull());
}

void TestPopupWindowManager::execPopup_data()
{
    QTest::addColumn<bool>("modal");
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("expected");
    QTest::newRow("main button, modal") << true << 0 << 1;
    QTest::newRow("left button") << false << 1 << 0;
    QTest::newRow("close button") << true << 2 << 2;
}

void TestPopupWindowManager::execPopup()
{
    QFETCH(bool, modal);
    QFETCH(int, button);
    QFETCH(int, expected);

    QPointer<DialogWidget> dialog = new DialogWidget;
    QPointer<WindowFrame> frame;
    Qt::WindowModality modality = Qt::NonModal;
    QTimer::singleShot(0, dialog, [&] {
        frame = frameOf(dialog);
        modality = frame ? frame->windowModality() : Qt::NonModal;
        if (button == 0)
            emit dialog->buttonClicked();
        else if (button == 1)
            emit dialog->leftButtonClicked();
        else
            emit dialog->closeButtonClicked();
    });

    int result = -1;
    PopupWindowManager::execPopup(dialog, modal, &result);

    QCOMPARE(result, expected);
    QVERIFY(frame);
    QCOMPARE(modality, modal ? Qt::ApplicationModal : Qt::NonModal);
    QTRY_VERIFY_WITH_TIMEOUT(frame.isNull(), TestSupport::untilTheTestTimesOut);
    QVERIFY(dialog.isNull());
}

void TestPopupWindowManager::execPopupWithoutResult()
{
    QPointer<DialogWidget> dialog = new DialogWidget;
    QTimer::singleShot(0, dialog, [&] { emit dialog->buttonClicked(); });
    PopupWindowManager::execPopup(dialog, true, nullptr);
    QTRY_VERIFY_WITH_TIMEOUT(dialog.isNull(), TestSupport::untilTheTestTimesOut);
}

void TestPopupWindowManager::dialogHasTheKeyboardUntilItEnds_data()
{
    QTest::addColumn<bool>("modal");
    // A window of the program shown while the dialog is open, as the main
    // window is after a sign-in.
    QTest::addColumn<bool>("windowShownMeanwhile");
    QTest::newRow("error window") << false << false;
    QTest::newRow("error window, a window shown meanwhile") << false << true;
    QTest::newRow("question") << true << false;
}

void TestPopupWindowManager::dialogHasTheKeyboardUntilItEnds()
{
    QFETCH(bool, modal);
    QFETCH(bool, windowShownMeanwhile);
    // The window the dialog speaks of, the operator typing in its field.
    QWidget behind;
    QLineEdit* field = showTypingWindow(behind);
    QVERIFY(field);
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));

    // As the start-up's windows are: Escape presses the main button.
    QPointer<DialogWidget> dialog = new DialogWidget;
    dialog->setCloseButtonVisible(false);
    dialog->setCancelButton(BaseWidget::CancelButton::Main);
    QPointer<QWidget> frame;
    // The answer always comes, so that a failure cannot leave the dialog running.
    bool keyboardInTheDialog = false;
    bool keyboardBackAfterTheWindow = !windowShownMeanwhile;
    QTimer::singleShot(0, dialog, [&] {
        frame = frameOf(dialog);
        keyboardInTheDialog = frame && getsTheKeyboard(dialog);
        // A later window goes under the dialog, which takes the keyboard back.
        if (windowShownMeanwhile)
            keyboardBackAfterTheWindow = takesTheKeyboardBackFromALaterWindow(dialog);
        // What the operator types now goes to the dialog; Escape answers it.
        // Ended either way, so that a failure cannot leave it running.
        if (hasTheKeyboard(dialog)) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("cd"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            dialog->done(DialogWidget::CloseResult);
        }
    });

    int result = -1;
    PopupWindowManager::execPopup(dialog, modal, &result);

    QVERIFY(keyboardInTheDialog);
    QVERIFY(keyboardBackAfterTheWindow);
    QCOMPARE(result, int(DialogWidget::MainButtonResult));
    QCOMPARE(field->text(), QStringLiteral("ab"));
    // The keyboard goes back where it was.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &behind, TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), field);
}

void TestPopupWindowManager::dialogRaisedOnItsOwnWaitsToBeTaken_data()
{
    QTest::addColumn<bool>("byKey");
    // Its button clicked as soon as it is taken, before the window system
    // has said where the keyboard is.
    QTest::addColumn<bool>("answeredAtOnce");
    QTest::newRow("taken by its key") << true << false;
    QTest::newRow("taken by a click") << false << false;
    QTest::newRow("taken by a click, answered at once") << false << true;
}

void TestPopupWindowManager::dialogRaisedOnItsOwnWaitsToBeTaken()
{
    QFETCH(bool, byKey);
    QFETCH(bool, answeredAtOnce);
    // The window the operator types in.
    QWidget behind;
    QLineEdit* field = showTypingWindow(behind);
    QVERIFY(field);
    // More than the field in that window.
    (new QLabel(QStringLiteral("Account"), &behind))->show();

    QPointer<DialogWidget> dialog = new DialogWidget;
    dialog->setCloseButtonVisible(false);
    dialog->setCancelButton(BaseWidget::CancelButton::Main);
    auto* answer = new QLineEdit;
    dialog->setContentWidget(answer, false);
    bool keysStayed = false;
    bool nothingActed = false;
    QString note;
    bool noteOverTheButtons = false;
    int takenCalls = 0;
    bool keyboardInTheDialog = false;
    QTimer::singleShot(0, dialog, [&] {
        WindowFrame* frame = frameOf(dialog);
        note = DialogDriver::untakenNote(dialog);
        const auto* button = dialog->findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
        const QWidget* atTheButton = frame->childAt(frame->mapFromGlobal(button->mapToGlobal(button->rect().center())));
        noteOverTheButtons = atTheButton && atTheButton->objectName() == QStringLiteral("untakenNote");
        // What the operator types goes where he types, also what is sent
        // to the dialog while the window system makes it active, an input
        // method's text among it; Escape and Enter do nothing to it, nor a
        // wheel over it.
        TestSupport::fireTimersDueWithin(0);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ab"));
        frame->windowHandle()->requestActivate();
        QTest::keyClicks(answer, QStringLiteral("cd"));
        QTest::keyClick(answer, Qt::Key_Escape);
        QTest::keyClick(answer, Qt::Key_Return);
        QWheelEvent wheel(QPointF(5, 5), answer->mapToGlobal(QPoint(5, 5)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(answer, &wheel);
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("ж"));
        QApplication::sendEvent(answer, &composed);
        nothingActed = dialog && dialog->isRunning() && answer->text().isEmpty() && frame
                       && frame->awaitsTheOperator();
        keysStayed = getsTheKeyboard(field) && field->text() == QStringLiteral("abcdж");
        if (byKey)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F2);
        else
            DialogDriver::clickOn(dialog);
        if (answeredAtOnce) {
            keyboardInTheDialog = true;
            QTest::mouseClick(dialog->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
            return;
        }
        keyboardInTheDialog = getsTheKeyboard(answer);
        if (keyboardInTheDialog) {
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("ef"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        } else {
            dialog->done(DialogWidget::CloseResult);
        }
    });

    int result = -1;
    PopupWindowManager::execRaisedOnItsOwn(dialog, QStringLiteral("To answer"), &behind,
                                           [&takenCalls] { ++takenCalls; }, &result);

    QCOMPARE(note, QStringLiteral("To answer, press F2 or click the window."));
    QVERIFY(noteOverTheButtons);
    QVERIFY(nothingActed);
    QVERIFY(keysStayed);
    QVERIFY(keyboardInTheDialog);
    QCOMPARE(takenCalls, 1);
    QCOMPARE(result, int(DialogWidget::MainButtonResult));
    // The keyboard goes back where it was.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &behind, TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), field);
    QCOMPARE(field->text(), QStringLiteral("abcdж"));
}

void TestPopupWindowManager::dialogRaisedOnItsOwnStandsAsACardOverItsPlace()
{
    // The window of the work: a list at its right that the card may cover,
    // the rest what the operator works with.
    QWidget work;
    work.setGeometry(10, 10, 780, 560);
    auto* list = new QWidget(&work);
    list->setGeometry(540, 10, 230, 530);
    QVERIFY(showTypingWindow(work));

    // A question with its icon, its words and two buttons, one of them of
    // more words than the list is wide.
    auto* dialog = new DialogWidget;
    dialog->setFixedWidth(700);
    dialog->setIcon(QPixmap(QStringLiteral(":/error.png")));
    dialog->setTitle(QStringLiteral("Password"));
    dialog->setText(QStringLiteral("The gateway asks operator road for a one-time password before it takes these "
                                   "payments: No. 12 (Mobile One, 80.00)."));
    dialog->setLeftButtonText(QStringLiteral("(01:29) Send the password again"));
    dialog->setRightButtonVisible(false);
    dialog->setButtonText(QStringLiteral("Ok"));
    QRect card;
    QStringList cut;
    QStringList notUnderTheNote;
    QList<int> buttonTops;
    bool iconBeforeTheTitle = false;
    QRect toldMore;
    QTimer::singleShot(0, dialog, [&] {
        WindowFrame* frame = frameOf(dialog);
        card = frame->frameGeometry();
        for (auto* button : dialog->findChildren<QPushButton*>()) {
            if (!button->isVisible() || button->objectName() == QStringLiteral("pushButtonClose"))
                continue;
            // Whole in the card, its lines whole in it.
            const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
            if (!dialog->rect().contains(inDialog) || button->height() < button->heightForWidth(button->width())
                || button->width() < button->minimumSizeHint().width())
                cut << button->text();
            const QWidget* atIt = frame->childAt(frame->mapFromGlobal(button->mapToGlobal(button->rect().center())));
            if (!atIt || atIt->objectName() != QStringLiteral("untakenNote"))
                notUnderTheNote << button->text();
            buttonTops << inDialog.top();
        }
        const auto* icon = dialog->findChild<QLabel*>(QStringLiteral("iconLabel"));
        const auto* title = dialog->findChild<QLabel*>(QStringLiteral("titleLabel"));
        iconBeforeTheTitle = icon->isVisible() && icon->geometry().right() < title->geometry().left()
                             && icon->mapTo(dialog, QPoint(0, 0)).y() == title->mapTo(dialog, QPoint(0, 0)).y();
        // Told more, it grows upwards: its foot stays where it stands.
        dialog->setText(dialog->text() + QStringLiteral(" No. 13 (Mobile One, 90.00), No. 14 (Mobile One, 95.00)."));
        PopupWindowManager::refitPopup(dialog);
        if (QTest::qWaitFor([frame, &card] { return frame->height() > card.height(); },
                            TestSupport::untilTheTestTimesOut))
            toldMore = frame->frameGeometry();
        dialog->done(DialogWidget::CloseResult);
    });
    PopupWindowManager::execRaisedOnItsOwn(dialog, QStringLiteral("To answer"), list, [] {}, nullptr);

    // As wide as the list, at its foot.
    const QRect place(list->mapToGlobal(QPoint(0, 0)), list->size());
    QCOMPARE(card.width(), place.width());
    QCOMPARE(card.bottomRight(), place.bottomRight());
    QVERIFY(card.top() > place.top());
    // The buttons one under another, whole, all under the note.
    QCOMPARE(cut, QStringList());
    QCOMPARE(notUnderTheNote, QStringList());
    QCOMPARE(buttonTops.size(), 2);
    QVERIFY(buttonTops.first() != buttonTops.last());
    QVERIFY(iconBeforeTheTitle);
    QCOMPARE(toldMore.bottomRight(), place.bottomRight());
    QCOMPARE(toldMore.width(), place.width());
}

void TestPopupWindowManager::aCardFollowsItsPlace_data()
{
    // Whether the operator took the card and dragged it elsewhere first.
    QTest::addColumn<bool>("dragged");
    // How the window of the work changes then.
    QTest::addColumn<QPoint>("moveBy");
    QTest::addColumn<QSize>("growBy");
    QTest::newRow("the window made larger") << false << QPoint() << QSize(80, 100);
    QTest::newRow("the window made smaller") << false << QPoint() << QSize(-120, -40);
    QTest::newRow("the window moved") << false << QPoint(60, 40) << QSize();
    QTest::newRow("dragged by the operator, then the window made larger") << true << QPoint() << QSize(80, 100);
}

void TestPopupWindowManager::aCardFollowsItsPlace()
{
    QFETCH(bool, dragged);
    QFETCH(QPoint, moveBy);
    QFETCH(QSize, growBy);
    // The window of the work, the list at its right a third of its width;
    // whatever it becomes, it stays on the screen.
    QWidget work;
    work.setGeometry(10, 10, 700, 480);
    auto* layout = new QHBoxLayout(&work);
    layout->addStretch(2);
    auto* list = new QWidget;
    layout->addWidget(list, 1);
    QVERIFY(showTypingWindow(work));
    const auto onScreen = [](const QWidget* widget) { return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size()); };

    auto* dialog = new DialogWidget;
    dialog->setTitle(QStringLiteral("Payment refused"));
    dialog->setText(QStringLiteral("The gateway refused payment No. 12 (Mobile One, 80.00)."));
    dialog->setRightButtonVisible(false);
    dialog->setButtonText(QStringLiteral("Close"));
    QRect placed;
    QRect before;
    QRect after;
    QRect listAfter;
    bool listFollowed = false;
    QTimer::singleShot(0, dialog, [&] {
        const QPointer<WindowFrame> frame = frameOf(dialog);
        placed = frame->frameGeometry();
        if (dragged) {
            // Taken by a click, then dragged up and left by its surface.
            DialogDriver::clickOn(dialog);
            const QPoint grip(20, 20);
            QMouseEvent press(QEvent::MouseButtonPress, grip, dialog->mapToGlobal(grip), Qt::LeftButton,
                              Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(dialog, &press);
            const QPoint to = grip - QPoint(150, 40);
            QMouseEvent drag(QEvent::MouseMove, to, dialog->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
                             Qt::NoModifier);
            QApplication::sendEvent(dialog, &drag);
        }
        before = frame->frameGeometry();
        const QRect listBefore = onScreen(list);
        work.setGeometry(QRect(work.geometry().topLeft() + moveBy, work.size() + growBy));
        listFollowed =
            QTest::qWaitFor([&] { return onScreen(list) != listBefore; }, TestSupport::untilTheTestTimesOut);
        TestSupport::fireTimersDueWithin(0);
        after = frame->frameGeometry();
        listAfter = onScreen(list);
        dialog->done(DialogWidget::CloseResult);
    });
    PopupWindowManager::execRaisedOnItsOwn(dialog, QStringLiteral("To answer"), list, [] {}, nullptr);

    QVERIFY(!placed.isNull());
    QVERIFY(listFollowed);
    QVERIFY(QGuiApplication::primaryScreen()->availableGeometry().contains(listAfter));
    if (dragged) {
        QCOMPARE(before.topLeft(), placed.topLeft() - QPoint(150, 40));
        QCOMPARE(after, before);
    } else {
        // At the foot of the list where it stands now, as wide as it.
        QCOMPARE(after.width(), listAfter.width());
        QCOMPARE(after.bottomRight(), listAfter.bottomRight());
    }
}

void TestPopupWindowManager::keysGoWhereTheOperatorTypes_data()
{
    // Whether the operator was in another application when the window came.
    QTest::addColumn<bool>("inAnotherApplication");
    // He came back to another window of the program than the one of the work.
    QTest::addColumn<bool>("backInAnotherWindow");
    QTest::newRow("the program had the keyboard") << false << false;
    QTest::newRow("another application had the keyboard") << true << false;
    QTest::newRow("back in another window of the program") << true << true;
}

void TestPopupWindowManager::keysGoWhereTheOperatorTypes()
{
    QFETCH(bool, inAnotherApplication);
    QFETCH(bool, backInAnotherWindow);
    // The window of the work, the operator typing in its field.
    QWidget work;
    QLineEdit* field = showTypingWindow(work);
    QVERIFY(field);
    QTest::keyClicks(field, QStringLiteral("ab"));
    if (inAnotherApplication)
        QApplication::setActiveWindow(nullptr);

    QPointer<DialogWidget> dialog = new DialogWidget;
    auto* answer = new QLineEdit;
    dialog->setContentWidget(answer, false);
    QWidget other;
    QLineEdit* otherField = nullptr;
    bool keyboardWhereHeTypes = false;
    QTimer::singleShot(0, dialog, [&] {
        QLineEdit* typing = field;
        if (backInAnotherWindow) {
            otherField = showTypingWindow(other);
            typing = otherField;
        }
        // The window system gives the window the keyboard and sends it keys,
        // an input method's text among them, before the program has taken
        // the keyboard back.
        frameOf(dialog)->windowHandle()->requestActivate();
        QTest::keyClicks(answer, QStringLiteral("cd"));
        QInputMethodEvent composed;
        composed.setCommitString(QStringLiteral("ж"));
        QApplication::sendEvent(answer, &composed);
        keyboardWhereHeTypes = typing
                               && QTest::qWaitFor([typing] { return hasTheKeyboard(typing); },
                                                  TestSupport::untilTheTestTimesOut);
        dialog->done(DialogWidget::CloseResult);
    });
    PopupWindowManager::execRaisedOnItsOwn(dialog, QStringLiteral("To answer"), &work, [] {}, nullptr);

    QVERIFY(keyboardWhereHeTypes);
    if (backInAnotherWindow) {
        QCOMPARE(otherField->text(), QStringLiteral("cdж"));
        QCOMPARE(field->text(), QStringLiteral("ab"));
    } else {
        QCOMPARE(field->text(), QStringLiteral("abcdж"));
    }
}

void TestPopupWindowManager::keyboardGoesBackWhereTheOperatorTyped_data()
{
    // He takes the window by a click while he is in another application,
    // else by its key in the program.
    QTest::addColumn<bool>("takenFromAnotherApplication");
    // He goes to another application once he has taken the window, and the
    // program closes it.
    QTest::addColumn<bool>("goneWhenItCloses");
    QTest::newRow("taken by a click from another application") << true << false;
    QTest::newRow("closed while he is in another application") << false << true;
}

void TestPopupWindowManager::keyboardGoesBackWhereTheOperatorTyped()
{
    QFETCH(bool, takenFromAnotherApplication);
    QFETCH(bool, goneWhenItCloses);
    QWidget work;
    QLineEdit* field = showTypingWindow(work);
    QVERIFY(field);

    QPointer<DialogWidget> dialog = new DialogWidget;
    dialog->setCloseButtonVisible(false);
    dialog->setCancelButton(BaseWidget::CancelButton::Main);
    auto* answer = new QLineEdit;
    dialog->setContentWidget(answer, false);
    bool keyboardInTheDialog = false;
    QTimer::singleShot(0, dialog, [&] {
        // Once the program has settled where the keyboard is.
        if (!QTest::qWaitFor([field] { return hasTheKeyboard(field); }, TestSupport::untilTheTestTimesOut)) {
            dialog->done(DialogWidget::CloseResult);
            return;
        }
        if (takenFromAnotherApplication) {
            QApplication::setActiveWindow(nullptr);
            DialogDriver::clickOn(dialog);
        } else {
            QTest::keyClick(field, Qt::Key_F2);
        }
        keyboardInTheDialog
            = QTest::qWaitFor([answer] { return hasTheKeyboard(answer); }, TestSupport::untilTheTestTimesOut);
        if (keyboardInTheDialog && !goneWhenItCloses) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            return;
        }
        QApplication::setActiveWindow(nullptr);
        PopupWindowManager::closePopup(dialog);
    });
    PopupWindowManager::execRaisedOnItsOwn(dialog, QStringLiteral("To answer"), &work, [] {}, nullptr);

    QVERIFY(keyboardInTheDialog);
    if (goneWhenItCloses) {
        // The window system's answer to an activation asked for, if any.
        QCoreApplication::processEvents();
        QCOMPARE(QApplication::activeWindow(), nullptr);
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), &work, TestSupport::untilTheTestTimesOut);
        QCOMPARE(QApplication::focusWidget(), field);
    }
}

QTEST_MAIN(TestPopupWindowManager)

#include "tst_popupwindowmanager.moc"
