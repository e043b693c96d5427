/*
 * Exercises the sign-in form in its two modes, sign-in and registration: its texts, fields, key
 * list, file dialog, focus order and signals. The cases reach the fields through their visible
 * captions and drive the form through its setters, its slots or real key events, then read back
 * the state and the main button. Choosing the first entry of the key list opens a modal file
 * dialog, so an answer has to be prepared before that entry is activated. The application's style
 * sheet and the form's start folder are shared by all forms, and the cases that change them put
 * them back.
 */
#include "loginwidget.h"
#include "windowframe.h"

#include <support/eventwaits.h>
#include <support/filedialoganswer.h>

#include <forms/customcombobox.h>
#include <forms/fieldview.h>
#include <forms/lineeditfieldview.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Finds a line edit by the caption shown beside it, so a changed caption makes it return null.
// Null also comes back when the field's input widget is not a QLineEdit, as with the key list.
QLineEdit* editor(const LoginWidget& form, const QString& caption)
{
    // findChildren() walks the object tree whether or not a widget is shown, so the hidden point
    // number is found in sign-in mode too.
    for (FieldView* view : form.findChildren<FieldView*>()) {
        if (view->caption() == caption)
            return qobject_cast<QLineEdit*>(view->inputWidget());
    }
    return nullptr;
}

CustomComboBox* keyList(const LoginWidget& form)
{
    return form.findChild<CustomComboBox*>();
}

// Lists the entries in their order, with "Open..." at position 0, so a list holding n keys gives n
// + 1 texts.
QStringList entries(const LoginWidget& form)
{
    QStringList texts;
    CustomComboBox* keys = keyList(form);
    for (int i = 0; i < keys->count(); ++i)
        texts << keys->itemText(i);
    return texts;
}

// What the file dialog was opened with, and how it was answered.
struct DialogRun {
    QString title;
    QStringList filters;
    QString folder;
    bool readOnly = false;
    // Stays false when no dialog came up, which tells that apart from a dialog opened with empty
    // values.
    bool seen = false;
};

// Answers the next modal file dialog with path (cancels when it is empty)
// and records how it was opened.
void answerFileDialog(const QString& path, DialogRun* run)
{
    *run = DialogRun();
    // The callback runs later, when the dialog opens, and writes through the pointer, so the
    // DialogRun has to live until then.
    answerNextFileDialog(path, [run](const QFileDialog& dialog) {
        run->seen = true;
        run->title = dialog.windowTitle();
        run->filters = dialog.nameFilters();
        run->readOnly = dialog.testOption(QFileDialog::ReadOnly);
        run->folder = dialog.directory().absolutePath();
    });
}

// Creates the file or empties an old one. It reports success only if all three bytes of "key" were
// written; the file is closed when the QFile goes out of scope.
bool touch(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write("key") == 3;
}

} // namespace

class TestLoginWidget : public QObject
{
    Q_OBJECT

private slots:
    void freshForm();
    void registerModeBeforeShown();
    void shownInItsFrame_data();
    void shownInItsFrame();
    void modeSwitchKeepsLogin();
    void leftButtonSwitchesMode();
    void validity_data();
    void validity();
    void keyPathList();
    void fileDialog();
    void fileDialogCancelled();
    void fileDialogOpensWhereKeysAre();
    void focusAdvance();
    void opensOnTheFirstEmptyField_data();
    void opensOnTheFirstEmptyField();
    void enterPressesMainButton();
    void modeButtonsSignal();
    void languageChange();
};

void TestLoginWidget::freshForm()
{
    LoginWidget form;
    QCOMPARE(form.title(), QStringLiteral("Sign in"));
    QCOMPARE(form.buttonText(), QStringLiteral("Enter"));
    QCOMPARE(form.leftButtonText(), QStringLiteral("Register"));
    QVERIFY(!form.isRegisterMode());
    QVERIFY(form.leftButtonIsVisible());
    QVERIFY(form.closeButtonIsVisible());
    QVERIFY(!form.rightButtonIsVisible());
    QVERIFY(!form.isButtonEnable());

    QLineEdit* point = editor(form, QStringLiteral("Point number"));
    QLineEdit* login = editor(form, QStringLiteral("Login"));
    QLineEdit* password = editor(form, QStringLiteral("Password"));
    QVERIFY(point && login && password);
    // The form has not been shown, so isVisible() would be false for every field. isVisibleTo()
    // asks whether the field would appear if the form did.
    QVERIFY(!point->isVisibleTo(&form));
    QCOMPARE(point->maxLength(), 10);
    QCOMPARE(login->maxLength(), 30);
    QCOMPARE(password->maxLength(), 30);
    QCOMPARE(password->echoMode(), QLineEdit::Password);
    // Children are returned in the order in which they were added to their parent, so this list
    // also fixes the order of the fields.
    QStringList captions;
    for (FieldView* view : form.findChildren<FieldView*>())
        captions << view->caption();
    QCOMPARE(captions, (QStringList{QStringLiteral("Point number"), QStringLiteral("Login"),
                                    QStringLiteral("Password"), QStringLiteral("Path to key")}));

    CustomComboBox* keys = keyList(form);
    QVERIFY(keys);
    QCOMPARE(entries(form), QStringList{QStringLiteral("Open...")});
    // "Open..." is in the list but not selected. An index of -1 stands for no choice and gives the
    // placeholder and an empty key path.
    QCOMPARE(keys->currentIndex(), -1);
    QVERIFY(keys->isPlaceholderShown());
    QCOMPARE(keys->placeholder(), QStringLiteral("Select"));
    QCOMPARE(form.keyPath(), QString());

    QWidget* content = form.contentWidget();
    QVERIFY(content);
    QCOMPARE(content->objectName(), QStringLiteral("LoginWidgetContent"));
    // Equal minimum and maximum widths pin the form at 800 pixels.
    QCOMPARE(form.minimumWidth(), 800);
    QCOMPARE(form.maximumWidth(), 800);
}

void TestLoginWidget::registerModeBeforeShown()
{
    LoginWidget form;
    form.setRegisterMode();
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form, TestSupport::untilTheTestTimesOut));
    QVERIFY(form.isRegisterMode());
    QCOMPARE(form.title(), QStringLiteral("Register new user"));
    QCOMPARE(form.buttonText(), QStringLiteral("Register"));
    QCOMPARE(form.leftButtonText(), QStringLiteral("Enter"));
    // The form is exposed by now, so the plain isVisible() is meaningful here, unlike in
    // freshForm().
    QVERIFY(editor(form, QStringLiteral("Point number"))->isVisible());
}

void TestLoginWidget::shownInItsFrame_data()
{
    QTest::addColumn<QString>("skin");
    QTest::addColumn<bool>("registerMode");
    QTest::addColumn<QColor>("side");

    // Without a skin the style shades the buttons' colour.
    const struct {
        // A plain C string because addRow() formats its name in printf style with %s.
        const char* name;
        QString skin;
        QColor side;
    } looks[] = {{"no skin", QString(), QColor(98, 98, 98)},
                 {"light", QStringLiteral(":/skins/new.qs"), QColor(78, 78, 78)},
                 {"dark", QStringLiteral(":/skins/dark.qs"), QColor(78, 78, 78)},
                 {"flat", QStringLiteral(":/skins/win8.qs"), QColor(78, 78, 78)}};
    // Each look is tried in both modes, so four looks give eight rows.
    for (const auto& look : looks) {
        QTest::addRow("%s, sign-in", look.name) << look.skin << false << look.side;
        QTest::addRow("%s, registration", look.name) << look.skin << true << look.side;
    }
}

// As sign-in shows the form: made under the skin, then carried by its
// frame. Each field is whole under its caption, the side buttons dark grey.
void TestLoginWidget::shownInItsFrame()
{
    QFETCH(QString, skin);
    QFETCH(bool, registerMode);
    QFETCH(QColor, side);
    // Registers the resources compiled under the name startup. When they sit in a static library,
    // the ":/skins/" paths may not open without this call.
    Q_INIT_RESOURCE(startup);
    QString styleSheet;
    if (!skin.isEmpty()) {
        QFile file(skin);
        QVERIFY(file.open(QIODevice::ReadOnly));
        styleSheet = QString::fromUtf8(file.readAll());
    }

    // Applied before the form is built, as the colours and sizes under test come from it. An empty
    // sheet serves the rows without a skin.
    qApp->setStyleSheet(styleSheet);
    const auto unstyle = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    auto* form = new LoginWidget;
    if (registerMode)
        form->setRegisterMode();
    const QPointer<WindowFrame> frame = new WindowFrame(false);
    // Guards run in reverse order, so the frame is closed first and the style sheet is removed
    // after it. The QPointer turns null if the frame is already gone, and closeFrame() is then
    // skipped.
    const auto close = qScopeGuard([&frame] {
        if (frame)
            frame->closeFrame();
    });
    frame->attachWidget(form);
    QVERIFY(QTest::qWaitForWindowExposed(frame, TestSupport::untilTheTestTimesOut));

    int shownFields = 0;
    for (FieldView* view : form->findChildren<FieldView*>()) {
        if (!view->isVisible())
            continue;
        ++shownFields;
        // A field squeezed below its minimum size hint would have its caption or its editor cut
        // off. The caption is printed to show which field failed.
        QVERIFY2(view->height() >= view->minimumSizeHint().height(), qPrintable(view->caption()));
    }
    // Registration shows the point number as well, hence four fields instead of three. The count
    // also keeps the loop from passing with nothing shown.
    QCOMPARE(shownFields, registerMode ? 4 : 3);
    const QImage left = form->findChild<QPushButton*>(QStringLiteral("pushButtonLeft"))->grab().toImage();
    // Samples one pixel near the left edge at half height and compares it exactly with the row's
    // colour.
    QCOMPARE(left.pixelColor(8, left.height() / 2), side);
}

void TestLoginWidget::modeSwitchKeepsLogin()
{
    LoginWidget form;
    form.setLogin(QStringLiteral("anna"));
    form.setPassword(QStringLiteral("secret"));
    form.setPointNumber(QStringLiteral("12"));

    // Entering registration empties the point number and the password but leaves the login.
    form.setRegisterMode();
    QCOMPARE(form.login(), QStringLiteral("anna"));
    QCOMPARE(form.pointNumber(), QString());
    QCOMPARE(form.password(), QString());

    form.setPointNumber(QStringLiteral("12"));
    form.setPassword(QStringLiteral("secret"));
    // Going back empties the password again, while the point number keeps "12" although its field
    // is now hidden.
    form.setSignInMode();
    QVERIFY(!form.isRegisterMode());
    QCOMPARE(form.login(), QStringLiteral("anna"));
    QCOMPARE(form.pointNumber(), QStringLiteral("12"));
    QCOMPARE(form.password(), QString());
    QVERIFY(!editor(form, QStringLiteral("Point number"))->isVisibleTo(&form));
    QCOMPARE(form.title(), QStringLiteral("Sign in"));
}

void TestLoginWidget::leftButtonSwitchesMode()
{
    LoginWidget form;
    form.onLeftButtonClick();
    QVERIFY(form.isRegisterMode());
    QCOMPARE(form.buttonText(), QStringLiteral("Register"));
    form.onLeftButtonClick();
    QVERIFY(!form.isRegisterMode());
    QCOMPARE(form.buttonText(), QStringLiteral("Enter"));
}

// Most rows take a filled form and leave one thing out, so a failure points to the field that was
// not checked. The point number stays empty in the sign-in rows to show that it is not required
// there.
void TestLoginWidget::validity_data()
{
    QTest::addColumn<bool>("registerMode");
    QTest::addColumn<QString>("point");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("password");
    QTest::addColumn<bool>("keyChosen");
    QTest::addColumn<bool>("valid");

    QTest::newRow("sign-in filled") << false << "" << "anna" << "pw" << true << true;
    // Three spaces make a valid login, so the form does not trim the text before testing it.
    QTest::newRow("blank login counts as filled") << false << "" << "   " << "pw" << true << true;
    QTest::newRow("no login") << false << "" << "" << "pw" << true << false;
    QTest::newRow("no password") << false << "" << "anna" << "" << true << false;
    QTest::newRow("no key chosen") << false << "" << "anna" << "pw" << false << false;
    QTest::newRow("register filled") << true << "12" << "anna" << "pw" << true << true;
    QTest::newRow("register without point") << true << "" << "anna" << "pw" << true << false;
    QTest::newRow("register without key") << true << "12" << "anna" << "pw" << false << false;
}

void TestLoginWidget::validity()
{
    QFETCH(bool, registerMode);
    QFETCH(QString, point);
    QFETCH(QString, login);
    QFETCH(QString, password);
    QFETCH(bool, keyChosen);
    QFETCH(bool, valid);

    LoginWidget form;
    if (registerMode)
        form.setRegisterMode();
    // The path is listed in every row, even those that choose no key, because setKeyPath() selects
    // only a path that is already in the list.
    form.addKeyPaths({QStringLiteral("/keys/a_private.pem")});
    if (keyChosen)
        form.setKeyPath(QStringLiteral("/keys/a_private.pem"));
    // Typed in the editors, as the operator does.
    QTest::keyClicks(editor(form, QStringLiteral("Point number")), point);
    QTest::keyClicks(editor(form, QStringLiteral("Login")), login);
    QTest::keyClicks(editor(form, QStringLiteral("Password")), password);
    QCOMPARE(form.isValid(), valid);
    // The same answer has to show in three places: the form's own check, the state it reports for
    // the button and the button widget itself.
    QCOMPARE(form.isButtonEnable(), valid);
    QCOMPARE(form.findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->isEnabled(), valid);
}

void TestLoginWidget::keyPathList()
{
    const QString a = QStringLiteral("/keys/a_private.pem");
    const QString b = QStringLiteral("/keys/b_private.key");
    const QString cyrillic = QStringLiteral("/ключи/кассир_private.pem");
    LoginWidget form;

    // The second b is dropped and the rest keep the order given, so the list becomes "Open...", b,
    // a and is not sorted.
    form.addKeyPaths({b, a, b});
    QCOMPARE(entries(form), (QStringList{QStringLiteral("Open..."), b, a}));
    // Adding paths selects nothing, even when the list was empty before.
    QCOMPARE(keyList(form)->currentIndex(), -1);

    // Only a is dropped as a duplicate. The upper-case path counts as a different key because
    // paths are compared with case, which brings the list to five entries.
    form.addKeyPaths({a, cyrillic, QStringLiteral("/KEYS/A_PRIVATE.PEM")});
    QCOMPARE(entries(form), (QStringList{QStringLiteral("Open..."), b, a, cyrillic, QStringLiteral("/KEYS/A_PRIVATE.PEM")}));

    form.setKeyPath(a);
    // "Open..." is at 0 and b at 1, so a is found at 2.
    QCOMPARE(keyList(form)->currentIndex(), 2);
    QCOMPARE(form.keyPath(), a);
    form.setKeyPath(cyrillic);
    QCOMPARE(form.keyPath(), cyrillic);

    // An unlisted path clears the selection instead of leaving the Cyrillic one chosen, and it is
    // not added to the list.
    form.setKeyPath(QStringLiteral("/keys/unlisted_private.pem"));
    QCOMPARE(keyList(form)->currentIndex(), -1);
    QCOMPARE(form.keyPath(), QString());
    // The text matches entry 0, yet that entry is no key and must not become the selection.
    form.setKeyPath(QStringLiteral("Open..."));
    QCOMPARE(keyList(form)->currentIndex(), -1);
    QCOMPARE(entries(form).size(), 5);
}

void TestLoginWidget::fileDialog()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString listed = dir.filePath(QStringLiteral("listed_private.pem"));
    const QString first = dir.filePath(QStringLiteral("first_private.key"));
    QVERIFY(QDir(dir.path()).mkpath(QStringLiteral("ключи")));
    const QString second = dir.filePath(QStringLiteral("ключи/кассир_private.pem"));
    for (const QString& path : {listed, first, second})
        QVERIFY(touch(path));

    LoginWidget form;
    // With the login and password filled, the key alone decides whether the main button is enabled
    // further down.
    form.setLogin(QStringLiteral("anna"));
    form.setPassword(QStringLiteral("pw"));
    form.addKeyPaths({listed});
    CustomComboBox* keys = keyList(form);

    // A new file goes in at position 1 and becomes current.
    DialogRun run;
    // Prepared before the entry is activated, since the modal dialog holds up the code that opened
    // it until it is answered.
    answerFileDialog(first, &run);
    // Setting the index and emitting activated by hand takes the place of a user picking
    // "Open...".
    keys->setCurrentIndex(0);
    emit keys->activated(0);
    QVERIFY(run.seen);
    QCOMPARE(run.title, QStringLiteral("Select private key file"));
    QCOMPARE(run.filters, QStringList{QStringLiteral("Private key (*private.key *private.pem)")});
    QVERIFY(run.readOnly);
    QCOMPARE(entries(form), (QStringList{QStringLiteral("Open..."), first, listed}));
    // The dialog has already been answered when the emit returns, so the new path can be read
    // without waiting.
    QCOMPARE(form.keyPath(), first);
    QVERIFY(form.isButtonEnable());

    // A second new file replaces the first one's entry.
    answerFileDialog(second, &run);
    keys->setCurrentIndex(0);
    emit keys->activated(0);
    // Position 1 is reused for the file last picked in the dialog, so first disappears while
    // listed, which came from addKeyPaths(), stays.
    QCOMPARE(entries(form), (QStringList{QStringLiteral("Open..."), second, listed}));
    QCOMPARE(form.keyPath(), second);

    // A file already listed is selected, not added.
    answerFileDialog(listed, &run);
    keys->setCurrentIndex(0);
    emit keys->activated(0);
    QCOMPARE(entries(form), (QStringList{QStringLiteral("Open..."), second, listed}));
    QCOMPARE(form.keyPath(), listed);

    // A file chosen in the dialog is listed once, also when handed in later.
    form.addKeyPaths({second, listed});
    // Both paths are present already, one from the dialog and one from the start, so the size
    // remains 3 with "Open..." included.
    QCOMPARE(entries(form).size(), 3);

    // Only the browse entry opens the dialog.
    run.seen = false;
    // Position 2 holds an ordinary key. The slot is called directly, with no dialog answer
    // prepared.
    form.onPathToKeyFieldActivated(2);
    QVERIFY(!run.seen);
    QCOMPARE(form.keyPath(), listed);
}

void TestLoginWidget::fileDialogCancelled()
{
    LoginWidget form;
    form.setLogin(QStringLiteral("anna"));
    form.setPassword(QStringLiteral("pw"));
    form.addKeyPaths({QStringLiteral("/keys/a_private.pem")});
    form.setKeyPath(QStringLiteral("/keys/a_private.pem"));
    QVERIFY(form.isButtonEnable());

    DialogRun run;
    // An empty path makes the helper cancel the dialog.
    answerFileDialog(QString(), &run);
    keyList(form)->setCurrentIndex(0);
    emit keyList(form)->activated(0);
    QVERIFY(run.seen);
    // Cancelling does not bring back the key chosen earlier. The selection ends at -1, so the form
    // is no longer complete and its button goes off, though the key itself stays in the list.
    QCOMPARE(keyList(form)->currentIndex(), -1);
    QCOMPARE(entries(form).size(), 2);
    QVERIFY(!form.isButtonEnable());
}

void TestLoginWidget::fileDialogOpensWhereKeysAre()
{
    QTemporaryDir started;
    QTemporaryDir keys;
    QVERIFY(started.isValid() && keys.isValid());
    const QString known = keys.filePath(QStringLiteral("anna_private.pem"));
    QVERIFY(touch(known));
    // The start folder is static and applies to every form, so it is emptied again at the end of
    // the case.
    LoginWidget::setStartFolder(started.path());

    // No key known yet: the folder the program was started from.
    LoginWidget fresh;
    DialogRun run;
    answerFileDialog(QString(), &run);
    keyList(fresh)->setCurrentIndex(0);
    emit keyList(fresh)->activated(0);
    QVERIFY(run.seen);
    // Both sides go through QDir::absolutePath(), so the two folders are spelled in the same way
    // when compared.
    QCOMPARE(run.folder, QDir(started.path()).absolutePath());

    // Otherwise the folder of the key listed first.
    LoginWidget signIn;
    signIn.addKeyPaths({known});
    answerFileDialog(QString(), &run);
    keyList(signIn)->setCurrentIndex(0);
    emit keyList(signIn)->activated(0);
    QVERIFY(run.seen);
    QCOMPARE(run.folder, QDir(keys.path()).absolutePath());
    LoginWidget::setStartFolder(QString());
}

void TestLoginWidget::focusAdvance()
{
    LoginWidget form;
    // The key is chosen at the start, so in what follows only the text fields can hold the focus
    // back.
    form.addKeyPaths({QStringLiteral("/keys/a_private.pem")});
    form.setKeyPath(QStringLiteral("/keys/a_private.pem"));
    form.show();
    form.activateWindow();
    // hasFocus() is true only in the active window, so the focus checks have to wait for
    // activation.
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    QLineEdit* point = editor(form, QStringLiteral("Point number"));
    QLineEdit* login = editor(form, QStringLiteral("Login"));
    QLineEdit* password = editor(form, QStringLiteral("Password"));
    // Counts presses of the main button, which selectNext() may cause once no field is left to
    // fill.
    QSignalSpy pressed(&form, &BaseWidget::buttonClicked);

    // Sign-in mode skips the hidden point number.
    form.selectNext(true);
    // Polled because the focus may move only after the event loop has run.
    QTRY_VERIFY_WITH_TIMEOUT(login->hasFocus(), TestSupport::untilTheTestTimesOut);

    // The mode switch moves the focus to the point number.
    form.setRegisterMode();
    QTRY_VERIFY_WITH_TIMEOUT(point->hasFocus(), TestSupport::untilTheTestTimesOut);
    // The field is filled before moving on, since selectNext() stays on a field that is still
    // empty.
    point->setText(QStringLiteral("12"));
    form.selectNext(false);
    QTRY_VERIFY_WITH_TIMEOUT(login->hasFocus(), TestSupport::untilTheTestTimesOut);
    login->setText(QStringLiteral("anna"));
    form.selectNext(false);
    QTRY_VERIFY_WITH_TIMEOUT(password->hasFocus(), TestSupport::untilTheTestTimesOut);

    // The empty password holds the focus and the main button is disabled.
    form.selectNext(false);
    QVERIFY(password->hasFocus());
    QCOMPARE(pressed.count(), 0);

    password->setText(QStringLiteral("pw"));
    QVERIFY(form.isButtonEnable());
    // With every field filled, the argument makes the difference: true does not press the main
    // button, false does.
    form.selectNext(true);
    QCOMPARE(pressed.count(), 0);
    form.selectNext(false);
    QCOMPARE(pressed.count(), 1);

    // In the wait state the same call no longer presses the button, so the count stays at 1
    // although the form is complete.
    form.setWaitState(true, 0);
    form.selectNext(false);
    QCOMPARE(pressed.count(), 1);
}

// The focused column holds a caption, which editor() turns into the field expected to have the
// focus.
void TestLoginWidget::opensOnTheFirstEmptyField_data()
{
    QTest::addColumn<bool>("registration");
    QTest::addColumn<QString>("login");
    QTest::addColumn<QString>("focused");

    QTest::newRow("registration") << true << QString() << "Point number";
    QTest::newRow("sign-in, no login yet") << false << QString() << "Login";
    QTest::newRow("sign-in of the last operator") << false << "anna" << "Password";
}

void TestLoginWidget::opensOnTheFirstEmptyField()
{
    QFETCH(bool, registration);
    QFETCH(QString, login);
    QFETCH(QString, focused);
    // As the authorization process prepares it, before it is shown in a
    // window frame of its own.
    auto* form = new LoginWidget;
    if (registration)
        form->setRegisterMode();
    // Set after the mode because switching modes resets some of the fields. An empty login leaves
    // the field as it would be for a first sign-in.
    form->setLogin(login);
    form->addKeyPaths({QStringLiteral("/keys/a_private.pem")});
    // With a key selected, the first empty field can only be one of the text fields.
    form->setKeyPath(QStringLiteral("/keys/a_private.pem"));

    QScopedPointer<WindowFrame> frame(new WindowFrame(false));
    frame->attachWidget(form);
    // The frame is the window here, so it is the frame and not the form that has to become active.
    QVERIFY(QTest::qWaitForWindowActive(frame.data(), TestSupport::untilTheTestTimesOut));
    QTRY_VERIFY_WITH_TIMEOUT(editor(*form, focused)->hasFocus(), TestSupport::untilTheTestTimesOut);
}

void TestLoginWidget::enterPressesMainButton()
{
    LoginWidget form;
    form.addKeyPaths({QStringLiteral("/keys/a_private.pem")});
    form.setKeyPath(QStringLiteral("/keys/a_private.pem"));
    form.show();
    form.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    QSignalSpy pressed(&form, &BaseWidget::buttonClicked);
    QLineEdit* login = editor(form, QStringLiteral("Login"));
    QLineEdit* password = editor(form, QStringLiteral("Password"));

    login->setFocus();
    QTest::keyClicks(login, QStringLiteral("anna"));
    // Return in the login moves on to the empty password instead of pressing the button, as the
    // zero count below confirms.
    QTest::keyClick(login, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(password->hasFocus(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(pressed.count(), 0);
    QTest::keyClicks(password, QStringLiteral("pw"));
    // Nothing is left to fill now, so the same key presses the main button. The key event is
    // handled before keyClick() returns, so no wait is needed.
    QTest::keyClick(password, Qt::Key_Return);
    QCOMPARE(pressed.count(), 1);
}

void TestLoginWidget::modeButtonsSignal()
{
    LoginWidget form;
    QSignalSpy signIn(&form, &LoginWidget::singInButtonClicked);
    QSignalSpy registration(&form, &LoginWidget::registerButtonClicked);

    // Pressing the main button of an incomplete form emits neither signal, so the slot checks the
    // fields itself and does not rely on the button being disabled.
    form.onButtonClick();
    QCOMPARE(signIn.count() + registration.count(), 0);

    // Listed first and then selected, as setKeyPath() ignores paths it does not find in the list.
    form.addKeyPaths({QStringLiteral("/keys/a_private.pem")});
    form.setKeyPath(QStringLiteral("/keys/a_private.pem"));
    form.setLogin(QStringLiteral("anna"));
    form.setPassword(QStringLiteral("pw"));
    form.onButtonClick();
    QCOMPARE(signIn.count(), 1);

    // The switch empties the password, so it is set again below together with the point number;
    // the login and the key are still there.
    form.setRegisterMode();
    form.setPointNumber(QStringLiteral("12"));
    form.setPassword(QStringLiteral("pw"));
    form.onButtonClick();
    QCOMPARE(registration.count(), 1);
    // Still 1 from the sign-in above, which shows that registration emits its own signal and not
    // both.
    QCOMPARE(signIn.count(), 1);
}

void TestLoginWidget::languageChange()
{
    LoginWidget form;
    form.setRegisterMode();
    // The stale texts can go away only if the event handler sets them again, and it has to choose
    // those of the current mode.
    form.setTitle(QStringLiteral("stale"));
    form.setButtonText(QStringLiteral("stale"));
    QEvent change(QEvent::LanguageChange);
    // sendEvent() delivers at once and does not take ownership, so an event on the stack is fine
    // here; postEvent() would need one made with new.
    QApplication::sendEvent(&form, &change);
    QCOMPARE(form.title(), QStringLiteral("Register new user"));
    QCOMPARE(form.buttonText(), QStringLiteral("Register"));
}

// Makes a QApplication, which the widgets need. The moc output is included after it because the
// Q_OBJECT class is declared in a source file and not in a header.
QTEST_MAIN(TestLoginWidget)
#include "tst_loginwidget.moc"
