/*
 * Drives a settings form as a person would, through its editors, buttons and keyboard, and checks
 * what it shows, what it refuses and what it passes on to be stored. Before each test a fresh
 * FakeSettings filled with working values goes into InstanceHolder under "settings"; the tests
 * adjust or replace it first and construct the form afterwards. Most then compare the fake's list
 * of stores, order included, with the pairs they expect, while two tests put an IniSetting there
 * and look at what reached the settings file. The helpers at the top find widgets and type keys,
 * and those that move by Tab depend on the application's focus, so their callers show the form and
 * wait for an active window first.
 */
#include "fakesettings.h"
#include "signalrecorder.h"

#include <support/eventwaits.h>

#include <frontpanel/settingsfield.h>
#include <frontpanel/settingswidget.h>

#include <common/instanceholder.h>
#include <settings/inisetting.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMetaEnum>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

namespace {

// The shared prefix lets one substring search catch a leak of any secret, and the number tells
// them apart: an id of value 7 gives "TopSecret-7".
QString secretOf(SettingKey::Id id)
{
    return QStringLiteral("TopSecret-%1").arg(int(id));
}

// Walks the enum's meta-object instead of a hand-written list, so a key added to the enum enters
// the loops over secrets by itself.
QList<SettingKey::Id> allIds()
{
    QList<SettingKey::Id> ids;
    const QMetaEnum meta = QMetaEnum::fromType<SettingKey::Id>();
    for (int i = 0; i < meta.keyCount(); ++i)
        ids << SettingKey::Id(meta.value(i));
    return ids;
}

// Every text the form could show to a person.
QStringList visibleTexts(const QWidget *form)
{
    // findChildren searches the whole tree, hidden pages included, so a text on a tab that is not
    // open is collected too.
    QStringList texts;
    // For a password field displayText() holds only mask characters, while text() holds the real
    // content, so a secret loaded behind the mask is still found.
    for (const QLineEdit *edit : form->findChildren<QLineEdit *>())
        texts << edit->text() << edit->placeholderText() << edit->displayText() << edit->toolTip();
    for (const QLabel *label : form->findChildren<QLabel *>())
        texts << label->text() << label->toolTip();
    for (const QComboBox *combo : form->findChildren<QComboBox *>()) {
        // Asked for separately because an editable combo box can hold a text that is none of its
        // items. Item data is collected below as well, though it is not drawn on the screen.
        texts << combo->currentText();
        for (int i = 0; i < combo->count(); ++i)
            texts << combo->itemText(i) << combo->itemData(i).toString();
    }
    for (const QAbstractSpinBox *spin : form->findChildren<QAbstractSpinBox *>())
        texts << spin->text();
    for (const QAbstractButton *button : form->findChildren<QAbstractButton *>())
        texts << button->text() << button->toolTip();
    return texts;
}

// Searches by object name at any depth and gives null when no push button has that name.
QPushButton *formButton(const QWidget *form, const char *name)
{
    return form->findChild<QPushButton *>(QLatin1String(name));
}

// Pass only an id that the catalogue holds: for others the result is empty, and every text
// contains the empty string, so a contains() check on it would say nothing.
QString captionOf(SettingKey::Id id)
{
    for (const SettingsField &field : SettingsField::catalogue()) {
        if (field.id == id)
            return field.caption;
    }
    return QString();
}

// Tab from wherever the keyboard is until it reaches the widget.
bool tabTo(QWidget *target)
{
    // Focus is looked at before the key is sent, so a target that already has it costs no Tab. The
    // limit ends the walk when the target cannot be reached, for Tab goes round the window without
    // end.
    for (int step = 0; step < 200; ++step) {
        QWidget *focused = QApplication::focusWidget();
        if (focused == target)
            return true;
        // With no focus anywhere in the application the key goes to the target's window, which
        // lets the walk start from nothing.
        QTest::keyClick(focused ? focused : target->window(), Qt::Key_Tab);
    }
    return false;
}

// The editor's page chosen on the tab bar with the arrow keys, then Tab to
// the editor.
bool reachByKeys(const SettingsWidget &form, QWidget *editor)
{
    auto *pages = form.findChild<QTabWidget *>();
    if (!pages || !tabTo(pages->tabBar()))
        return false;
    // The page is the right one when it is an ancestor of the editor. At most one Right is sent
    // per page, so with 4 pages no more than 4; if the page is still not open, the editor stays
    // hidden and tabTo() reports the failure.
    for (int step = 0; step < pages->count() && !pages->currentWidget()->isAncestorOf(editor); ++step)
        QTest::keyClick(pages->tabBar(), Qt::Key_Right);
    return tabTo(editor);
}

// What was in the field selected and erased, then the text key by key; a
// letter of the Russian layout, which keyClicks cannot give, comes as the
// key that types it.
void retype(QWidget *editor, const QString &text)
{
    // The old text is removed by key events, not clear(), so the editor goes through the same
    // steps as under a person's hands. For an empty text this is all that happens, and the field
    // is left blank.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
    for (const QChar c : text) {
        // In "3.я48" the characters 3, ., 4 and 8 are below 0x80 and go through keyClicks, while
        // я, 0x44F, is sent as an event that carries its text.
        if (c.unicode() < 0x80)
            QTest::keyClicks(editor, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Tab to Save and Enter on it.
bool pressSave(const SettingsWidget &form)
{
    // True means only that Save had the focus and got the key. Whether the form accepted the
    // values is for the caller to check by the stores and by closeSettings.
    QPushButton *save = formButton(&form, "pushButtonMain");
    if (!tabTo(save))
        return false;
    QTest::keyClick(save, Qt::Key_Return);
    return true;
}

} // namespace

// Qt Test runs each private slot as a test, apart from the set-up slots and those ending in _data,
// which supply rows to the test of the same name. init() and cleanup() surround every row, so the
// fake's stores do not pass from one row to the next; m_home, in contrast, is shared by the whole
// run.
class TestSettingsWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void everyWayOutClosesTheForm_data();
    void everyWayOutClosesTheForm();
    void secretsAreNeverReadNorShown_data();
    void secretsAreNeverReadNorShown();
    void typedSecretReplacesTheStoredOne();
    void secretSaysHiddenOnlyWhenStored();
    void onlyChangedSettingsAreStored();
    void shortFormHoldsTheConnectionOnly();
    void failedStoreKeepsTheFormOpen();
    void withoutSettingsNothingCanBeSaved();
    void replacedSecretReachesTheSettingsFile();
    void skinsAreShownByName_data();
    void skinsAreShownByName();
    void tabFollowsThePage();
    void addressesAreCheckedAsTyped_data();
    void addressesAreCheckedAsTyped();
    void proxyHostAndPortNeededWhileTheProxyIsUsed();
    void refusedSaveLeavesTheSettingsFileAsItWas();

private:
    // Removed together with the test object, so it lasts through all the tests.
    QTemporaryDir m_home;
    // The same object that init() puts into the holder. Keeping a pointer here lets a test change
    // values or failures before building a form and read the recorded stores afterwards.
    QSharedPointer<FakeSettings> m_settings;
};

// If this fails, Qt Test runs none of the tests.
void TestSettingsWidget::initTestCase()
{
    QVERIFY(m_home.isValid());
    // The environment belongs to the whole process, so setting it once, before a form or an
    // IniSetting is made, serves every later test.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
}

void TestSettingsWidget::init()
{
    m_settings = QSharedPointer<FakeSettings>::create();
    // Every secret gets a stored value, so that a leak of any of them can be seen.
    for (SettingKey::Id id : allIds()) {
        if (SettingKey::isSecret(id))
            m_settings->values.insert(id, secretOf(id));
    }
    // These have to be values the form accepts: several tests save with most fields untouched and
    // expect success. Some tests also compare with them directly, such as the timeout of 60 and
    // the language "en".
    m_settings->values.insert(SettingKey::GatewayUrl, QStringLiteral("https://gate.example/pay"));
    m_settings->values.insert(SettingKey::ProxyEnabled, QStringLiteral("1"));
    m_settings->values.insert(SettingKey::ProxyHost, QStringLiteral("proxy.local"));
    m_settings->values.insert(SettingKey::ProxyPort, QStringLiteral("3128"));
    m_settings->values.insert(SettingKey::HttpTransferTimeout, QStringLiteral("60"));
    m_settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("en"));
    m_settings->values.insert(SettingKey::Skin, QStringLiteral(":/skins/dark.qs"));
    m_settings->values.insert(SettingKey::DealerName, QStringLiteral("Romashka"));
    m_settings->values.insert(SettingKey::MainTimerInterval, QStringLiteral("5000"));
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
}

void TestSettingsWidget::cleanup()
{
    // A null pointer takes the place of the fake, or of the IniSetting a test put there, so the
    // holder carries nothing over. m_settings itself keeps the last fake until the next init().
    InstanceHolder::instance()->put(QStringLiteral("settings"), QSharedPointer<QObject>());
}

void TestSettingsWidget::everyWayOutClosesTheForm_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("save") << "pushButtonMain";
    QTest::newRow("cancel") << "pushButtonSecond";
    QTest::newRow("close") << "pushButtonClose";
    // Escape has no button, and the empty name tells the test to send the key instead.
    QTest::newRow("escape") << QString();
}

void TestSettingsWidget::everyWayOutClosesTheForm()
{
    // Comparing with a list of one entry demands that closeSettings comes exactly once. The stores
    // must be empty for Save too, since nothing was edited.
    QFETCH(QString, button);
    SettingsWidget form(true, nullptr);
    SignalRecorder window;
    // The main window and the start-up connect by signature text.
    QVERIFY(SignalRecorder::link(&form, SIGNAL(closeSettings()), &window, SLOT(onVoid())));

    if (button.isEmpty())
        QTest::keyClick(&form, Qt::Key_Escape);
    else
        form.findChild<QPushButton *>(button)->click();

    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
    QVERIFY(m_settings->stores.isEmpty());
}

void TestSettingsWidget::secretsAreNeverReadNorShown_data()
{
    QTest::addColumn<bool>("full");
    QTest::newRow("main window form") << true;
    QTest::newRow("sign-in form") << false;
}

void TestSettingsWidget::secretsAreNeverReadNorShown()
{
    QFETCH(bool, full);
    SettingsWidget form(full, nullptr);
    form.show();

    // Checked after construction and show(), so a read of a secret at either moment is caught.
    for (SettingKey::Id id : qAsConst(m_settings->reads))
        QVERIFY2(!SettingKey::isSecret(id), qPrintable(SettingKey::name(id)));
    const QStringList texts = visibleTexts(&form);
    for (const QString &text : texts)
        QVERIFY2(!text.contains(QLatin1String("TopSecret")), qPrintable(text));

    // Each secret shown is an empty masked field.
    int secretEditors = 0;
    for (SettingKey::Id id : form.shownSettings()) {
        if (!SettingKey::isSecret(id))
            continue;
        auto *edit = qobject_cast<QLineEdit *>(form.editor(id));
        QVERIFY(edit);
        QVERIFY(edit->text().isEmpty());
        QCOMPARE(edit->echoMode(), QLineEdit::Password);
        ++secretEditors;
    }
    // Without this the loop would also pass on a form that has no secret fields at all.
    QVERIFY(secretEditors >= 1);
}

void TestSettingsWidget::typedSecretReplacesTheStoredOne()
{
    SettingsWidget form(true, nullptr);
    auto *proxyPassword = qobject_cast<QLineEdit *>(form.editor(SettingKey::ProxyPassword));
    QVERIFY(proxyPassword);
    QTest::keyClicks(proxyPassword, QStringLiteral("n3w-Pass"));

    QVERIFY(form.save());

    // A single entry shows that the fields nobody touched, among them the empty secret ones, were
    // not written.
    QCOMPARE(m_settings->stores.size(), 1);
    QCOMPARE(m_settings->stores.at(0).first, SettingKey::ProxyPassword);
    QCOMPARE(m_settings->stores.at(0).second, QStringLiteral("n3w-Pass"));
    // The other secrets, left empty, keep their stored values.
    QCOMPARE(m_settings->values.value(SettingKey::FiscalAccessPassword), secretOf(SettingKey::FiscalAccessPassword));
    // After a successful save the typed secret is gone from the field as well.
    QVERIFY(proxyPassword->text().isEmpty());
}

void TestSettingsWidget::secretSaysHiddenOnlyWhenStored()
{
    // Blanks the value from init() before the form is built, so one form has both a stored secret
    // and a missing one.
    m_settings->values.insert(SettingKey::ProxyPassword, QString());
    SettingsWidget form(true, nullptr);
    auto *stored = qobject_cast<QLineEdit *>(form.editor(SettingKey::FiscalAccessPassword));
    auto *none = qobject_cast<QLineEdit *>(form.editor(SettingKey::ProxyPassword));
    QVERIFY(stored && none);
    QCOMPARE(stored->placeholderText(), QStringLiteral("Stored value hidden; type a new one to replace it"));
    QVERIFY(stored->text().isEmpty());
    // Nothing stored: nothing to say is hidden.
    QVERIFY(none->placeholderText().isEmpty());
    QVERIFY(none->text().isEmpty());
}

void TestSettingsWidget::onlyChangedSettingsAreStored()
{
    SettingsWidget form(true, nullptr);
    auto *gateway = qobject_cast<QLineEdit *>(form.editor(SettingKey::GatewayUrl));
    auto *proxy = qobject_cast<QCheckBox *>(form.editor(SettingKey::ProxyEnabled));
    auto *timeout = qobject_cast<QSpinBox *>(form.editor(SettingKey::HttpTransferTimeout));
    auto *language = qobject_cast<QComboBox *>(form.editor(SettingKey::InterfaceLanguage));
    QVERIFY(gateway && proxy && timeout && language);
    // The starting values come from init(); the timeout is only read here and must therefore be
    // absent from the stores below.
    QCOMPARE(gateway->text(), QStringLiteral("https://gate.example/pay"));
    QVERIFY(proxy->isChecked());
    QCOMPARE(timeout->value(), 60);
    QCOMPARE(language->currentData().toString(), QStringLiteral("en"));

    gateway->setText(QStringLiteral("https://gate2.example/pay"));
    proxy->setChecked(false);
    // Found by the language code in the item data, so the test does not depend on how the language
    // is named in the list.
    language->setCurrentIndex(language->findData(QStringLiteral("ru")));
    QVERIFY(form.save());

    // List comparison is strict about order as well as content. The check box is stored as "0",
    // and the language as its code.
    const QList<QPair<SettingKey::Id, QString>> expected{
        {SettingKey::GatewayUrl, QStringLiteral("https://gate2.example/pay")},
        {SettingKey::ProxyEnabled, QStringLiteral("0")},
        {SettingKey::InterfaceLanguage, QStringLiteral("ru")},
    };
    QCOMPARE(m_settings->stores, expected);

    // Saving again without changes stores nothing more.
    m_settings->stores.clear();
    // Passes only if the first save made the new values the ones to compare with; otherwise the
    // same three would be stored again.
    QVERIFY(form.save());
    QVERIFY(m_settings->stores.isEmpty());
}

// The first list must be in the short form and the second must not, which pins both sides of the
// border between the two forms.
void TestSettingsWidget::shortFormHoldsTheConnectionOnly()
{
    SettingsWidget shortForm(false, nullptr);
    const QList<SettingKey::Id> shortIds = shortForm.shownSettings();
    for (SettingKey::Id id : {SettingKey::GatewayUrl, SettingKey::ProxyHost, SettingKey::ProxyPort,
                              SettingKey::ProxyPassword, SettingKey::InterfaceLanguage})
        QVERIFY2(shortIds.contains(id), qPrintable(SettingKey::name(id)));
    for (SettingKey::Id id : {SettingKey::DealerName, SettingKey::FiscalAccessPassword, SettingKey::SystemPrinter,
                              SettingKey::UpdateProvidersAtStart})
        QVERIFY2(!shortIds.contains(id), qPrintable(SettingKey::name(id)));

    // The full form offers every secret for replacement.
    SettingsWidget fullForm(true, nullptr);
    const QList<SettingKey::Id> fullIds = fullForm.shownSettings();
    for (SettingKey::Id id : allIds()) {
        if (SettingKey::isSecret(id))
            QVERIFY2(fullIds.contains(id), qPrintable(SettingKey::name(id)));
    }
    QVERIFY(fullForm.findChild<QTabWidget *>()->count() > shortForm.findChild<QTabWidget *>()->count());
}

void TestSettingsWidget::failedStoreKeepsTheFormOpen()
{
    // Arranged before the click, so that the attempt to store the new address fails.
    m_settings->failingStores << SettingKey::GatewayUrl;
    SettingsWidget form(true, nullptr);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&form, SIGNAL(closeSettings()), &window, SLOT(onVoid())));
    qobject_cast<QLineEdit *>(form.editor(SettingKey::GatewayUrl))->setText(QStringLiteral("https://other"));

    formButton(&form, "pushButtonMain")->click();

    QVERIFY(window.calls.isEmpty());
    auto *message = form.findChild<QLabel *>(QStringLiteral("settingsMessage"));
    // isHidden() reports the label's own state. The form is not shown in this test, so isVisible()
    // would be false whether or not the message was raised.
    QVERIFY(!message->isHidden());
    QVERIFY(message->text().contains(QStringLiteral("Gateway address")));
}

void TestSettingsWidget::withoutSettingsNothingCanBeSaved()
{
    // Undoes what init() put there, so the form is built with no settings object to read from or
    // store to.
    InstanceHolder::instance()->put(QStringLiteral("settings"), QSharedPointer<QObject>());
    SettingsWidget form(true, nullptr);
    QVERIFY(form.shownSettings().isEmpty());
    QVERIFY(!form.isButtonEnable());
    QVERIFY(!form.save());
}

void TestSettingsWidget::replacedSecretReachesTheSettingsFile()
{
    auto ini = QSharedPointer<IniSetting>::create();
    QVERIFY(ini->storeValue(SettingKey::GatewayUrl, QStringLiteral("https://gate.example.ru/pay")));
    QVERIFY(ini->storeValue(SettingKey::ProxyPassword, QStringLiteral("old-secret")));
    // The real settings object takes the fake's place in the holder, so the stores recorded by
    // m_settings play no part in this test.
    InstanceHolder::instance()->put(QStringLiteral("settings"), ini);

    {
        SettingsWidget form(true, nullptr);
        // One search over all texts at once; the separator keeps the end of one and the start of
        // the next from running together into a match.
        QVERIFY(!visibleTexts(&form).join(QLatin1Char('|')).contains(QStringLiteral("old-secret")));
        // Nothing typed: the stored secret stays.
        QVERIFY(form.save());
        QCOMPARE(ini->getValue(SettingKey::ProxyPassword), QStringLiteral("old-secret"));
        qobject_cast<QLineEdit *>(form.editor(SettingKey::ProxyPassword))->setText(QStringLiteral("new-secret"));
        QVERIFY(form.save());
    }
    // A separate object is asked, so that a value held only in the memory of ini would not be
    // enough.
    QCOMPARE(IniSetting().getValue(SettingKey::ProxyPassword), QStringLiteral("new-secret"));
    SettingsWidget again(true, nullptr);
    QVERIFY(qobject_cast<QLineEdit *>(again.editor(SettingKey::ProxyPassword))->text().isEmpty());
}

void TestSettingsWidget::skinsAreShownByName_data()
{
    QTest::addColumn<QString>("chosen");
    // The stored value; empty when nothing is stored.
    QTest::addColumn<QString>("stored");

    // An empty second column means no store is expected, as "Dark" is what init() already set.
    // "Light" stands for new.qs, so a skin's name cannot be worked out from its file name.
    QTest::newRow("unchanged") << "Dark" << QString();
    QTest::newRow("another skin") << "Light" << ":/skins/new.qs";
    QTest::newRow("a file of its own") << "/home/point/skin.qs" << "/home/point/skin.qs";
}

void TestSettingsWidget::skinsAreShownByName()
{
    QFETCH(QString, chosen);
    QFETCH(QString, stored);
    SettingsWidget form(true, nullptr);
    auto *skin = qobject_cast<QComboBox *>(form.editor(SettingKey::Skin));
    QVERIFY(skin);
    QCOMPARE(skin->currentText(), QStringLiteral("Dark"));
    // Resource paths such as ":/skins/dark.qs" contain a colon, so finding one in an item means a
    // path is shown where a name belongs.
    for (int i = 0; i < skin->count(); ++i)
        QVERIFY2(!skin->itemText(i).contains(QLatin1Char(':')), qPrintable(skin->itemText(i)));

    // On an editable combo box this writes the text, and on others it selects the item with that
    // text. The value to store has to follow from either.
    skin->setCurrentText(chosen);
    QVERIFY(form.save());
    QList<QPair<SettingKey::Id, QString>> expected;
    if (!stored.isEmpty())
        expected << qMakePair(SettingKey::Skin, stored);
    QCOMPARE(m_settings->stores, expected);
}

void TestSettingsWidget::tabFollowsThePage()
{
    SettingsWidget form(true, nullptr);
    form.show();
    // A widget has keyboard focus only while its window is active, so the focus checks further
    // down need this wait.
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    auto *pages = form.findChild<QTabWidget *>();
    QVERIFY(pages);
    const QList<QWidget *> order = form.focusOrder();
    // The tabs, the fields of the page shown, Cancel, Save, then the close button.
    const QList<QWidget *> shown = [&order] {
        // Fields on the other pages are in the focus order but not visible, and dropping them
        // leaves the path Tab takes now. This works only after show(), before which no widget is
        // visible.
        QList<QWidget *> widgets;
        for (QWidget *widget : order) {
            if (widget->isVisible())
                widgets << widget;
        }
        return widgets;
    }();
    QCOMPARE(shown.first(), static_cast<QWidget *>(pages->tabBar()));
    QCOMPARE(shown.at(1), form.editor(SettingKey::GatewayUrl));
    // Counted from the end, so the number of fields on the page does not matter: with 9 widgets
    // shown, Cancel is at 6, Save at 7 and the close button at 8, which leaves the last field at
    // 5.
    QCOMPARE(shown.at(shown.size() - 3), static_cast<QWidget *>(formButton(&form, "pushButtonSecond")));
    QCOMPARE(shown.at(shown.size() - 2), static_cast<QWidget *>(formButton(&form, "pushButtonMain")));
    QCOMPARE(shown.last(), static_cast<QWidget *>(formButton(&form, "pushButtonClose")));

    // Tab walks it so: from the last field of the page to Cancel.
    QWidget *lastField = shown.at(shown.size() - 4);
    lastField->setFocus();
    // Runs the event loop until the focus has arrived, so that Tab is not sent too early.
    QTRY_VERIFY_WITH_TIMEOUT(lastField->hasFocus(), TestSupport::untilTheTestTimesOut);
    QTest::keyClick(lastField, Qt::Key_Tab);
    QVERIFY(formButton(&form, "pushButtonSecond")->hasFocus());
}

// Wrong rows sit close to the limits: port 65535 fits and 65536 does not, 1 fits and 0 does not.
// Others differ from a good value in one detail, such as a leading space, a doubled dot or a
// missing final slash.
void TestSettingsWidget::addressesAreCheckedAsTyped_data()
{
    QTest::addColumn<SettingKey::Id>("id");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("fits");

    // Puts the kind and the text into the row's name, as in "proxy port wrong: 65536", so a
    // failure names the value that caused it.
    const auto rows = [](SettingKey::Id id, const char *kind, const QStringList &good, const QStringList &bad) {
        for (const QString &typed : good)
            QTest::addRow("%s fits: %s", kind, qPrintable(typed)) << id << typed << true;
        for (const QString &typed : bad)
            QTest::addRow("%s wrong: %s", kind, qPrintable(typed)) << id << typed << false;
    };
    // A web address: http or https, a host, nothing else around it.
    rows(SettingKey::GatewayUrl, "gateway",
         {"https://gate2.example.ru/pay", "http://127.0.0.1:8080/gate", "http://[::1]:8080/gate",
          QStringLiteral("https://шлюз.рф/pay")},
         {"", QStringLiteral("3.я48"), "gate.example.ru/pay", "https:gate.example.ru", "ftp://gate.example.ru/",
          "https://", "https://gate example.ru/", " https://gate.example.ru/", "https://gate.example.ru:0/",
          "https://gate.example.ru:70000/", QStringLiteral("https://,с/"), "https://10.0.1/"});
    // The empty text is good here though it is wrong for the gateway: this address may be left
    // out.
    rows(SettingKey::CounterpartyServiceUrl, "check service", {"https://check.example.ru/api/", ""},
         {"check.example.ru", "https://check..example.ru/"});
    // File names are appended to the update address: it ends with "/".
    rows(SettingKey::UpdateUrl, "update", {"https://update.example.ru/tellary/", "http://10.0.0.5/"},
         {QStringLiteral("3.я48"), "https://update.example.ru/tellary", "https://update.example.ru/?v=/"});
    // A host: a name, an IPv4 or an IPv6 address.
    rows(SettingKey::ProxyHost, "proxy host",
         {"proxy.example.ru", "proxy", "192.168.0.10", "fd00::10", QStringLiteral("прокси.рф")},
         {"", QStringLiteral(",с"), "256.1.1.1", "10.0.1", "proxy..local", "-proxy.local", "proxy_local",
          " proxy.local", "[fd00::10]", "http://proxy.local"});
    // A proxy may listen on any TCP port, the low ones too.
    rows(SettingKey::ProxyPort, "proxy port", {"1", "80", "8080", "65535"},
         {"", "0", "65536", "80a", "-1", "3 128", "99999999"});
}

void TestSettingsWidget::addressesAreCheckedAsTyped()
{
    QFETCH(SettingKey::Id, id);
    QFETCH(QString, typed);
    QFETCH(bool, fits);
    SettingsWidget form(true, nullptr);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&form, SIGNAL(closeSettings()), &window, SLOT(onVoid())));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    // Taken before typing, because a successful save changes the stored value.
    const QString before = m_settings->values.value(id);
    QWidget *editor = form.editor(id);
    QLabel *problem = form.problemLine(id);
    auto *message = form.findChild<QLabel *>(QStringLiteral("settingsMessage"));
    QVERIFY(editor && problem && message);
    // What is stored fits.
    QVERIFY(problem->isHidden());
    QVERIFY(message->isHidden());

    QVERIFY(reachByKeys(form, editor));
    retype(editor, typed);
    // Every key is kept, and the field says at once whether the text fits.
    QCOMPARE(qobject_cast<QLineEdit *>(editor)->text(), typed);
    // The line beside the field and the message for the whole form must agree, and both are
    // checked before Save is pressed.
    QCOMPARE(problem->isHidden(), fits);
    QCOMPARE(message->isHidden(), fits);
    QVERIFY(pressSave(form));

    if (fits) {
        QList<QPair<SettingKey::Id, QString>> stored;
        // A good text equal to the stored one is no change. That is the case for the empty check
        // service address, which init() leaves unset, so the form closes with nothing stored.
        if (typed != before)
            stored << qMakePair(id, typed);
        QCOMPARE(m_settings->stores, stored);
        QCOMPARE(window.calls.size(), 1);
        return;
    }
    // It says what a good value looks like, which field keeps the form from
    // saving, and hands the keyboard back to that field; nothing is stored.
    QVERIFY2(problem->text().contains(QStringLiteral(", like ")), qPrintable(problem->text()));
    QVERIFY2(message->text().contains(captionOf(id)), qPrintable(message->text()));
    QVERIFY(m_settings->stores.isEmpty());
    QVERIFY(window.calls.isEmpty());
    // Focus was on Save when Enter was pressed, so the refused save itself must have moved it
    // back.
    QCOMPARE(QApplication::focusWidget(), editor);
}

void TestSettingsWidget::proxyHostAndPortNeededWhileTheProxyIsUsed()
{
    // Set before the form is built. An empty host and port 0 would both be refused with the proxy
    // on, which is what makes ticking the box matter.
    m_settings->values.insert(SettingKey::ProxyEnabled, QStringLiteral("0"));
    m_settings->values.insert(SettingKey::ProxyHost, QString());
    m_settings->values.insert(SettingKey::ProxyPort, QStringLiteral("0"));
    SettingsWidget form(false, nullptr);
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    auto *message = form.findChild<QLabel *>(QStringLiteral("settingsMessage"));
    QLabel *hostProblem = form.problemLine(SettingKey::ProxyHost);
    QLabel *portProblem = form.problemLine(SettingKey::ProxyPort);
    QVERIFY(message && hostProblem && portProblem);
    // No proxy: neither is needed.
    QVERIFY(hostProblem->isHidden() && portProblem->isHidden() && message->isHidden());

    QWidget *proxy = form.editor(SettingKey::ProxyEnabled);
    // Reached by Tab alone, without choosing a page, so the check box has to be on the page the
    // form opens with.
    QVERIFY(tabTo(proxy));
    QTest::keyClick(proxy, Qt::Key_Space);
    QVERIFY(qobject_cast<QCheckBox *>(proxy)->isChecked());
    QVERIFY(!hostProblem->isHidden() && !portProblem->isHidden());
    // Captions of all the wrong fields stand in one message, separated by a comma.
    QVERIFY(message->text().contains(QStringLiteral("Proxy host, Proxy port")));
    QVERIFY(pressSave(form));
    // Not even the ticked box is stored, though its own value is good: one wrong field holds back
    // the whole save. Focus then goes to the first wrong field, the host.
    QVERIFY(m_settings->stores.isEmpty());
    QCOMPARE(QApplication::focusWidget(), form.editor(SettingKey::ProxyHost));

    retype(form.editor(SettingKey::ProxyHost), QStringLiteral("proxy.example.ru"));
    // Mending the host clears only its own line; the port still stands as wrong until it is typed
    // too.
    QVERIFY(hostProblem->isHidden() && !portProblem->isHidden());
    QVERIFY(tabTo(form.editor(SettingKey::ProxyPort)));
    retype(form.editor(SettingKey::ProxyPort), QStringLiteral("3128"));
    QVERIFY(portProblem->isHidden() && message->isHidden());
    QVERIFY(pressSave(form));
    // All three held-back changes arrive in one save, the check box first.
    const QList<QPair<SettingKey::Id, QString>> stored{{SettingKey::ProxyEnabled, QStringLiteral("1")},
                                                       {SettingKey::ProxyHost, QStringLiteral("proxy.example.ru")},
                                                       {SettingKey::ProxyPort, QStringLiteral("3128")}};
    QCOMPARE(m_settings->stores, stored);
}

// What an operator once stored at sign-in by keyboard alone, after which the
// point could not reach the gateway: the form now keeps the settings file as
// it was until good values replace the wrong ones.
void TestSettingsWidget::refusedSaveLeavesTheSettingsFileAsItWas()
{
    auto ini = QSharedPointer<IniSetting>::create();
    const QList<QPair<SettingKey::Id, QString>> working{
        {SettingKey::GatewayUrl, QStringLiteral("https://gate.example.ru/pay")},
        {SettingKey::ProxyEnabled, QStringLiteral("1")},
        {SettingKey::ProxyHost, QStringLiteral("proxy.example.ru")},
        {SettingKey::ProxyPort, QStringLiteral("3128")},
        {SettingKey::UpdateUrl, QStringLiteral("https://update.example.ru/tellary/")}};
    for (const auto &[id, value] : working)
        QVERIFY(ini->storeValue(id, value));
    InstanceHolder::instance()->put(QStringLiteral("settings"), ini);
    QFile file(IniSetting::fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    // The raw bytes are kept, so a rewrite that changed only the layout or the order of the file
    // would be noticed as well.
    const QByteArray before = file.readAll();
    file.close();

    SettingsWidget form(false, nullptr);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&form, SIGNAL(closeSettings()), &window, SLOT(onVoid())));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form, TestSupport::untilTheTestTimesOut));
    // Two wrong values and one good: port 1 is allowed, so the message must not name it, yet it
    // must not reach the file while the others are wrong.
    const QList<QPair<SettingKey::Id, QString>> typed{{SettingKey::UpdateUrl, QStringLiteral("3.я48")},
                                                      {SettingKey::ProxyHost, QStringLiteral(",с")},
                                                      {SettingKey::ProxyPort, QStringLiteral("1")}};
    for (const auto &[id, text] : typed) {
        QVERIFY(reachByKeys(form, form.editor(id)));
        retype(form.editor(id), text);
    }
    QVERIFY(pressSave(form));

    QVERIFY(window.calls.isEmpty());
    const QString message = form.findChild<QLabel *>(QStringLiteral("settingsMessage"))->text();
    // The update address was typed first but is named second, so the message does not follow the
    // order of typing.
    QVERIFY2(message.contains(QStringLiteral("Proxy host, Update address")), qPrintable(message));
    QVERIFY(!message.contains(QStringLiteral("Proxy port")));
    // Opened again so that reading starts at the beginning and sees the file as it is now.
    QVERIFY(file.open(QIODevice::ReadOnly));
    QCOMPARE(file.readAll(), before);
    file.close();
    // The same check through the settings object, with a new IniSetting for each key so that no
    // earlier reading is reused.
    for (const auto &[id, value] : working)
        QCOMPARE(IniSetting().getValue(id), value);

    retype(form.editor(SettingKey::ProxyHost), QStringLiteral("proxy2.example.ru"));
    QVERIFY(reachByKeys(form, form.editor(SettingKey::UpdateUrl)));
    retype(form.editor(SettingKey::UpdateUrl), QStringLiteral("https://update2.example.ru/tellary/"));
    QVERIFY(pressSave(form));
    QCOMPARE(window.calls.size(), 1);
    const IniSetting stored;
    QCOMPARE(stored.getValue(SettingKey::ProxyHost), QStringLiteral("proxy2.example.ru"));
    // The port typed before the refusal stayed in the form, so this save stores it with the two
    // mended values, and 1 replaces 3128 though it was not typed again.
    QCOMPARE(stored.getValue(SettingKey::ProxyPort), QStringLiteral("1"));
    QCOMPARE(stored.getValue(SettingKey::UpdateUrl), QStringLiteral("https://update2.example.ru/tellary/"));
    QCOMPARE(stored.getValue(SettingKey::GatewayUrl), QStringLiteral("https://gate.example.ru/pay"));
}

// Makes the QApplication that widgets need and runs the tests. The include after it brings in the
// moc output, needed because a class with Q_OBJECT is defined in this source file and not in a
// header.
QTEST_MAIN(TestSettingsWidget)
#include "tst_settingswidget.moc"
