#include "defaultmainform.h"
#include "operationflowmanager.h"
#include "signin/authorizationprocess.h"
#include "signin/loginwidget.h"
#include "startup/disposablecodewindow.h"
#include "startup/starter.h"

#include <app/dialogdriver.h>
#include <app/recordingdevices.h>
#include <app/windowactivations.h>
#include <support/eventwaits.h>
#include <support/fakegateway/fakegateway.h>
#include <support/filedialoganswer.h>
#include <support/helpwindows.h>
#include <support/interfacetexts.h>
#include <support/operatorkey.h>
#include <support/printserver.h>

#include <common/abstractdb.h>
#include <common/abstractsetting.h>
#include <common/registry.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <frontpanel/favoriteproviderswidget.h>
#include <frontpanel/paymentstateview.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/providertile.h>
#include <frontpanel/settingswidget.h>
#include <settings/inisetting.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>
#include <QTextBrowser>
#include <QtTest>

using TestSupport::FakeGateway;
using TestSupport::FakePayment;

namespace {

const QString login = QStringLiteral("road");
const int pointNumber = 7;

// Payments go through the real handler's timer, the gateway's answers and
// the schemes' once-a-second polls, longer on a busy machine.
const int roadWaitMs = TestSupport::untilTheTestTimesOut;

// Words the road may show in Latin letters: the catalogue's and the
// operator's own, the program's name and the dealer's edition.
const QStringList latinData {QStringLiteral("Mobile"), QStringLiteral("One"), QStringLiteral("Final"),
                             QStringLiteral("Power"), QStringLiteral("Everyday"), QStringLiteral("Phone"),
                             QStringLiteral("number"), QStringLiteral("Account"), QStringLiteral("Brivane"),
                             QStringLiteral("road"), QStringLiteral("mail")};
const QString latinLetters = QStringLiteral("[A-Za-z]");
const QString cyrillicLetters = QStringLiteral("[А-Яа-яЁё]");

// Two providers of the default scheme in one group: one paid at once, one
// whose receipt waits for the gateway's final state.
const char catalogue[] = R"(<catalogue>
 <provlist>
  <group id="1" title="Everyday" group=""/>
  <provider id="101" title="Mobile One" group="1" currency="643" min="1" max="15000" schema="default">
   <number id="account" title="Phone number" min="10" max="10" regex="^9[0-9]{9}$"/>
  </provider>
  <provider id="401" title="Final Power" group="1" currency="643" min="10" max="15000" schema="default" tags="final">
   <text id="account" title="Account" min="6" max="12" regex="^[0-9]{6,12}$"/>
  </provider>
 </provlist>
 <comissions>
  <commission provider="101" percent="0" min="0" fix="0"/>
  <commission provider="401" percent="0" min="0" fix="10"/>
 </comissions>
 <rates>
  <provider id="101" currency_id="643"><provider_rate currency_id="643">1.0</provider_rate><dealer_rate currency_id="643">1.0</dealer_rate></provider>
  <provider id="401" currency_id="643"><provider_rate currency_id="643">1.0</provider_rate><dealer_rate currency_id="643">1.0</dealer_rate></provider>
 </rates>
</catalogue>)";

// Types into whatever has the keyboard, key by key, as the operator's keys
// arrive; false when nothing has it.
bool typeKeys(const QString& keys)
{
    for (const QChar key : keys) {
        QWidget* focused = QApplication::focusWidget();
        if (!focused)
            return false;
        QTest::keyClicks(focused, QString(key));
    }
    return true;
}

// The operator types on in bursts, reading the paper between them, each burst
// ended with Enter. Between them the event loop turns: nothing in the program
// waits for his pause. False when a key found nothing to go to.
bool typeInBursts(const QStringList& bursts)
{
    for (const QString& burst : bursts) {
        TestSupport::fireTimersDueWithin(0);
        if (!typeKeys(burst) || !QApplication::focusWidget())
            return false;
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    }
    return true;
}

// The key a window raised on its own names, pressed wherever the operator is
// in the program.
void pressTheTakeKey(QWidget* window)
{
    QWidget* focused = QApplication::focusWidget();
    QTest::keyClick(focused ? focused : window, Qt::Key_F2);
}

// Where the widget is on the screen.
QRect onScreen(const QWidget* widget)
{
    return QRect(widget->mapToGlobal(QPoint(0, 0)), widget->size());
}

// The widget the operator's click at the middle of the widget meets: the
// widget itself or one of its own, unless a window stands over it.
QWidget* metByAClickOn(const QWidget* widget)
{
    return QApplication::widgetAt(widget->mapToGlobal(widget->rect().center()));
}

// The payment form's account field and amount editor.
QLineEdit* accountEditorOf(PaymentWidget* form)
{
    return form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->findChild<QLineEdit*>();
}

QDoubleSpinBox* amountEditorOf(PaymentWidget* form)
{
    return qobject_cast<CommissionCalculatorView*>(form->commissionCalculatorView())->amountSpinBox();
}

// Clicks into the editor (all its text selected in an amount's) and types
// there key by key; false when it did not take the keyboard.
bool typeInto(QWidget* editor, const QString& keys)
{
    QTest::mouseClick(editor, Qt::LeftButton);
    if (!getsTheKeyboard(editor))
        return false;
    if (auto* amount = qobject_cast<QAbstractSpinBox*>(editor))
        amount->selectAll();
    return typeKeys(keys);
}

// The windows of the program's dialogs on screen.
QList<DialogWidget*> shownDialogs()
{
    QList<DialogWidget*> shown;
    for (QWidget* widget : QApplication::allWidgets()) {
        auto* dialog = qobject_cast<DialogWidget*>(widget);
        if (dialog && dialog->isVisible())
            shown << dialog;
    }
    return shown;
}

QString pdfText(const QString& path)
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    if (!pdftotext.waitForFinished(-1) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

// The words of a printed text in Latin letters that are not the payment's own.
QStringList englishWordsIn(const QString& printed)
{
    QStringList english;
    QRegularExpressionMatchIterator words = QRegularExpression(latinLetters + QStringLiteral("{2,}")).globalMatch(printed);
    while (words.hasNext()) {
        const QString word = words.next().captured();
        if (!latinData.contains(word) && word != login)
            english << word;
    }
    return english;
}

// A fiscal register that also notes the stored state of the payment it is
// told to watch at the moment its check is opened.
class WatchingFiscal : public RecordingFiscal
{
public:
    using RecordingFiscal::RecordingFiscal;

    bool openCheck(bool forSale) override
    {
        if (const QSharedPointer<AbstractDb> db = Registry::database())
            stateAtOpen = db->getPaymentState(watchedPayment, watchedUser);
        return RecordingFiscal::openCheck(forSale);
    }

    qlonglong watchedPayment = 0;
    qint32 watchedUser = 0;
    PaymentStateCode::CodeId stateAtOpen = PaymentStateCode::PsUndefined;
};

} // namespace

// The main road as an operator meets it, in the test's own process: the real
// start-up with the program's own plug-ins from bin/plugins and its settings
// file, the fake gateway on loopback, the real sign-in form, the provider
// list from the gateway, the real main window and the default scheme's form;
// the receipt on a fiscal register, then, with no device and printing
// without a receipt printer allowed, on the system printer of a CUPS
// scheduler of the test's own that prints to a PDF file.
class TestMainRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void signInBringsTheProviderList();
    void waitingPaymentCompletesThenPrintsOnTheFiscalRegister();
    void paymentWithoutDevicePrintsOnTheSystemPrinter();
    void helpOverThePaymentFormClosesBackToIt();
    void settingsFormSwitchesTheLanguageAtOnce();
    void aRefusalInTheBackgroundLeavesTheFormItsKeys();
    void aRefusalWaitsBesideTheSearchUntilTaken();
    void aRefusalOnTheFirstPageLeavesItsTilesInReach();
    void aOneTimeCodeAskedInTheBackgroundWaitsUntilTheFormIsDone();
    void aHeldOperatorsPaymentIsToldAtOnce();
    void theCodeWindowWaitsUntilTheOperatorTakesIt();
    void theCodeWindowNamesEveryPaymentHeldForIt();
    void aWrongCodeBringsTheWindowBackSayingSo();
    void eachWindowWaitingAtTheGateComes();

private:
    // The operator signs in on the form, registering the point: the main
    // window comes with the gateway's providers.
    void signIn();
    DefaultMainForm* mainWindow() const;
    // Clicks the provider's tile and answers the payment form with the
    // account and the amount; the form, or null.
    PaymentWidget* pay(const QString& providerName, const QString& account, int amount);
    // Clicks the provider's tile; its form, or null.
    PaymentWidget* openForm(const QString& providerName);
    // Opens the provider search on the window with no form over it and
    // types there key by key; the search's field, or null.
    QLineEdit* typeInTheSearch(const QString& keys);
    // A payment of the signed-in operator to Mobile One for that account and
    // amount, stored as an earlier run left it, due to be sent.
    qlonglong storeEarlierPayment(const QString& account, int amount);
    // The row of the payment in the window's list of today's payments.
    PaymentStatusRow* historyRow(qlonglong paymentId) const;
    // Every request that reached the gateway carried a valid signature.
    void verifyEverySignature() const;

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QString m_keyFile;
    QString m_printServerProblem;
    TestSupport::PrintServer m_printServer;
    FakeGateway m_gateway;
    QSharedPointer<WatchingFiscal> m_fiscal;
    Starter* m_starter = nullptr;
};

void TestMainRoad::initTestCase()
{
    const QString bin = qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin");
    for (const QString& library : {QStringLiteral("libdbworker.so"), QStringLiteral("libhttpclient.so"),
                                   QStringLiteral("libpelmorahandler.so"), QStringLiteral("libdefaultplugin.so")})
        QVERIFY2(QFileInfo::exists(bin + QStringLiteral("/plugins/") + library), qPrintable(library));

    // The scheduler comes before anything asks Qt for printers.
    if (!m_printServer.start(&m_printServerProblem))
        m_printServerProblem.prepend(QStringLiteral("No print server: "));
    else if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        m_printServerProblem = QStringLiteral("pdftotext is not installed");

    QVERIFY(m_home.isValid() && m_files.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    // As the program does: "../templates/" is the build's.
    QVERIFY(QDir::setCurrent(bin));

    TestSupport::makeOperatorKey(m_gateway, m_files, login, &m_keyFile);
    QVERIFY(!m_keyFile.isEmpty());
    QString error;
    QVERIFY2(m_gateway.setCatalogue(QString::fromUtf8(catalogue), &error), qPrintable(error));
    TestSupport::serveUpdateFiles(m_gateway);
    QVERIFY(m_gateway.start());

    {
        IniSetting settings;
        QVERIFY(settings.storeValue(SettingKey::GatewayUrl, m_gateway.url().toString()));
        QVERIFY(settings.storeValue(SettingKey::UpdateUrl, m_gateway.baseUrl().toString() + QLatin1Char('/')));
        QVERIFY(settings.storeValue(SettingKey::MainTimerInterval, QStringLiteral("200")));
        QVERIFY(settings.storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("1")));
        QVERIFY(settings.storeValue(SettingKey::PrintWithoutReceiptPrinter, QStringLiteral("0")));
        if (m_printServerProblem.isEmpty())
            QVERIFY(settings.storeValue(SettingKey::SystemPrinter, m_printServer.printerName()));
    }

    // The point's fiscal register, set up before this start: initialization
    // makes it the default printer.
    m_fiscal.reset(new WatchingFiscal(QStringLiteral("Road register")));
    m_fiscal->sessionNumber = 12;
    m_fiscal->documentNumber = 345;
    QVERIFY(DeviceCore::DevicesManager::instance()->registerDevice(m_fiscal));

    m_starter = new Starter(qApp);
    m_starter->setPluginFolder(bin + QStringLiteral("/plugins"));
    QVERIFY(m_starter->start());
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
}

void TestMainRoad::init()
{
    // Every step of the road after the sign-in starts signed in, also alone.
    if (QTest::currentTestFunction() != QLatin1String("signInBringsTheProviderList") && !mainWindow())
        signIn();
}

void TestMainRoad::cleanup()
{
    DialogDriver::cancelAll();
    // The program's folder, as the program runs from it: printing on the
    // system printer went to this test's own folder.
    QDir::setCurrent(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin"));
}

void TestMainRoad::cleanupTestCase()
{
    delete m_starter;
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
}

DefaultMainForm* TestMainRoad::mainWindow() const
{
    return qobject_cast<DefaultMainForm*>(m_starter->mainWindow());
}

PaymentWidget* TestMainRoad::openForm(const QString& providerName)
{
    DefaultMainForm* window = mainWindow();
    if (!window)
        return nullptr;
    auto* providers = window->findChild<ProvidersWidget*>();
    ProviderTile* tile = nullptr;
    for (ProviderTile* candidate : providers->tiles()) {
        if (candidate->provider().name == providerName)
            tile = candidate;
    }
    if (!tile || !tile->isVisible())
        return nullptr;
    QTest::mouseClick(tile, Qt::LeftButton);
    auto* form = window->views().isEmpty() ? nullptr : qobject_cast<PaymentWidget*>(window->views().constLast());
    return form && form->isVisible() ? form : nullptr;
}

QLineEdit* TestMainRoad::typeInTheSearch(const QString& keys)
{
    DefaultMainForm* window = mainWindow();
    if (!window || !window->views().isEmpty())
        return nullptr;
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("openSearchButton")), Qt::LeftButton);
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("searchEdit"));
    if (!getsTheKeyboard(search))
        return nullptr;
    return typeKeys(keys) ? search : nullptr;
}

qlonglong TestMainRoad::storeEarlierPayment(const QString& account, int amount)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    Provider mobile = db->getProvider(QStringLiteral("101"), -1);
    Field field;
    field.name = QStringLiteral("account");
    field.type = QStringLiteral("number");
    field.value = account;
    mobile.fields = FieldList();
    mobile.fields.addField(field);
    return db->addPayment(mobile, FieldShortInfoList(), amount, 0, m_starter->activeUser()->userId, false,
                          PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, false, QString(), 0, 0);
}

PaymentWidget* TestMainRoad::pay(const QString& providerName, const QString& account, int amount)
{
    PaymentWidget* form = openForm(providerName);
    if (!form)
        return nullptr;
    QLineEdit* accountEditor = accountEditorOf(form);
    QDoubleSpinBox* amountEditor = amountEditorOf(form);
    if (!accountEditor || !amountEditor)
        return nullptr;
    QTest::keyClicks(accountEditor, account);
    amountEditor->selectAll();
    QTest::keyClicks(amountEditor, QString::number(amount));
    QTest::keyClick(amountEditor, Qt::Key_Tab);
    return form;
}

PaymentStatusRow* TestMainRoad::historyRow(qlonglong paymentId) const
{
    DefaultMainForm* window = mainWindow();
    auto* history = window ? window->findChild<PaymentStatusesWidget*>() : nullptr;
    if (!history)
        return nullptr;
    for (PaymentStatusRow* row : history->rows()) {
        if (row->paymentId() == paymentId)
            return row;
    }
    return nullptr;
}

void TestMainRoad::verifyEverySignature() const
{
    const QList<TestSupport::GatewayExchange> exchanges = m_gateway.exchanges();
    QVERIFY(!exchanges.isEmpty());
    for (const TestSupport::GatewayExchange& exchange : exchanges) {
        QVERIFY2(exchange.signatureValid, qPrintable(exchange.command));
        QCOMPARE(exchange.login, login);
    }
}

void TestMainRoad::signInBringsTheProviderList()
{
    signIn();
}

void TestMainRoad::signIn()
{
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    QVERIFY(form && form->isVisible());
    QVERIFY(form->isRegisterMode());
    // Setting 21 is "ru" by default: the road reads in Russian from here on
    // (forms made before the language was loaded follow once it is).
    QTRY_VERIFY2_WITH_TIMEOUT(textsWithWordsOf(form, latinLetters, {}).isEmpty(),
                              qPrintable(textsWithWordsOf(form, latinLetters, {}).join(QLatin1Char('\n'))),
                              TestSupport::untilTheTestTimesOut);

    const QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
    QVERIFY(fields.size() >= 3);
    QTest::keyClicks(fields.at(0), QString::number(pointNumber));
    QTest::keyClicks(fields.at(1), login);
    QTest::keyClicks(fields.at(2), QStringLiteral("road-pass"));
    auto* keys = form->findChild<QComboBox*>();
    QVERIFY(keys);
    answerNextFileDialog(m_keyFile);
    emit keys->activated(0);
    QCOMPARE(form->keyPath(), m_keyFile);
    QVERIFY(form->isButtonEnable());
    form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();

    QTRY_VERIFY_WITH_TIMEOUT(m_starter->mainWindow(), roadWaitMs);
    DefaultMainForm* window = mainWindow();
    QVERIFY2(window, m_starter->mainWindow()->metaObject()->className());
    QVERIFY(window->isVisible());
    QCOMPARE(m_starter->activeUser()->login, login);
    QCOMPARE(m_starter->activeUser()->pointId, pointNumber);
    QCOMPARE(DeviceCore::DevicesManager::instance()->defaultPrinter(),
             m_fiscal.staticCast<DeviceCore::PrinterDevice>());

    // The identification is installed: the window opens on the service
    // buttons, the identification among them; Ctrl+2 goes to the providers.
    auto* identification = window->findChild<QToolButton*>(QStringLiteral("toolButtonIdentification"));
    QVERIFY(identification);
    QVERIFY(identification->isEnabled());
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);

    // The gateway's provider list, as tiles of the main window.
    auto* providers = window->findChild<ProvidersWidget*>();
    QVERIFY(providers);
    QTRY_VERIFY_WITH_TIMEOUT(providers->isVisible() && providers->tiles().size() == 2, roadWaitMs);
    QStringList names;
    for (ProviderTile* tile : providers->tiles())
        names << tile->provider().name;
    names.sort();
    QCOMPARE(names, (QStringList{QStringLiteral("Final Power"), QStringLiteral("Mobile One")}));
    verifyEverySignature();
}

void TestMainRoad::waitingPaymentCompletesThenPrintsOnTheFiscalRegister()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;
    const double cashBefore = db->getAmountInCashBox();
    const int registeredBefore = m_gateway.payments().size();
    const qlonglong paid = db->getMaxPaymentId(userId) + 1;
    m_fiscal->watchedPayment = paid;
    m_fiscal->watchedUser = userId;

    PaymentWidget* form = pay(QStringLiteral("Final Power"), QStringLiteral("4455667788"), 150);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);

    // Registered at the gateway once, under the operator's signature, and
    // completed there.
    FakePayment registered;
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.findPayment(pointNumber, login, paid, &registered)
                                 && registered.state == PaymentStateCode::PsComplete,
                             roadWaitMs);
    QCOMPARE(m_gateway.payments().size(), registeredBefore + 1);
    QCOMPARE(registered.provider, QStringLiteral("401"));
    QCOMPARE(registered.fields, (QList<QPair<QString, QString>>{{QStringLiteral("account"),
                                                                  QStringLiteral("4455667788")}}));
    QCOMPARE(registered.amount.toDouble(), 140.0);
    verifyEverySignature();

    // The state comes back; only then the receipt goes to the register.
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(paid, userId), PaymentStateCode::PsComplete, roadWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(m_fiscal->calls.contains(QStringLiteral("closeCheck")), roadWaitMs);
    QCOMPARE(m_fiscal->stateAtOpen, PaymentStateCode::PsComplete);
    const QStringList calls = m_fiscal->calls.filter(QRegularExpression(QStringLiteral("^(?!queryPrinterState|setTextWrap)")));
    QCOMPARE(calls.size(), 7);
    QCOMPARE(calls.at(0), QStringLiteral("openCheck sale"));
    QVERIFY(calls.at(1).startsWith(QStringLiteral("printString ")));
    QVERIFY2(calls.at(1).contains(QStringLiteral("Получатель: Final Power")), qPrintable(calls.at(1)));
    QVERIFY2(calls.at(1).contains(QStringLiteral("4455667788")), qPrintable(calls.at(1)));
    QVERIFY2(englishWordsIn(calls.at(1).mid(calls.at(1).indexOf(QLatin1Char(' ')))).isEmpty(), qPrintable(calls.at(1)));
    QCOMPARE(calls.mid(2), (QStringList{QStringLiteral("registration Final Power 150.00 1"),
                                        QStringLiteral("setCustomerEmailOrPhone "),
                                        QStringLiteral("payment 150.00"), QStringLiteral("getCheckInfo"),
                                        QStringLiteral("closeCheck")}));
    qint32 session = 0;
    qint32 document = 0;
    QVERIFY(db->getFiscalPayment(paid, userId, session, document));
    QCOMPARE(session, 12);
    QCOMPARE(document, 345);

    // The form goes, the payment is in today's list with its state, and
    // the cash box holds the customer's cash.
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->views().isEmpty(), roadWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(historyRow(paid), roadWaitMs);
    QCOMPARE(historyRow(paid)->stateText(), PaymentStateView::text(PaymentStateCode::PsComplete));
    QCOMPARE(db->findPaymentById(paid, userId).stateId, PaymentStateCode::PsComplete);
    QCOMPARE(db->getAmountInCashBox(), cashBefore + 150.0);
}

void TestMainRoad::paymentWithoutDevicePrintsOnTheSystemPrinter()
{
    if (!m_printServerProblem.isEmpty())
        QSKIP(qPrintable(m_printServerProblem));
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;
    const double cashBefore = db->getAmountInCashBox();
    const int fiscalCalls = m_fiscal->calls.size();
    const int registeredBefore = m_gateway.payments().size();
    const qlonglong paid = db->getMaxPaymentId(userId) + 1;

    // The register is taken away and the point may print on paper.
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
    const QSharedPointer<AbstractSetting> settings = Registry::settings();
    QVERIFY(settings->storeValue(SettingKey::PrintWithoutReceiptPrinter, QStringLiteral("1")));

    PaymentWidget* form = pay(QStringLiteral("Mobile One"), QStringLiteral("9161234567"), 200);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);

    // The receipt is printed at once: plain text on the PDF queue.
    QString printed;
    QTRY_VERIFY_WITH_TIMEOUT(!(printed = pdfText(m_printServer.outputFile())).isEmpty(), roadWaitMs);
    for (const QString& line : {QStringLiteral("Платёж № %1").arg(paid), QStringLiteral("Получатель: Mobile One"),
                                QStringLiteral("9161234567"), QStringLiteral("200.00")})
        QVERIFY2(printed.contains(line), qPrintable(line + QStringLiteral(" not in:\n") + printed));
    QVERIFY2(englishWordsIn(printed).isEmpty(), qPrintable(printed));
    QCOMPARE(m_fiscal->calls.size(), fiscalCalls);

    // The gateway registers it in the background and completes it.
    FakePayment registered;
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.findPayment(pointNumber, login, paid, &registered)
                                 && registered.state == PaymentStateCode::PsComplete,
                             roadWaitMs);
    QCOMPARE(m_gateway.payments().size(), registeredBefore + 1);
    QCOMPARE(registered.provider, QStringLiteral("101"));
    QCOMPARE(registered.amount.toDouble(), 200.0);
    verifyEverySignature();
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(paid, userId), PaymentStateCode::PsComplete, roadWaitMs);

    QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->views().isEmpty(), roadWaitMs);
    // The list is refreshed on the window's own timer.
    QTRY_VERIFY_WITH_TIMEOUT(historyRow(paid), roadWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(historyRow(paid)->stateText(), PaymentStateView::text(PaymentStateCode::PsComplete),
                              roadWaitMs);
    QCOMPARE(db->getAmountInCashBox(), cashBefore + 200.0);
}

void TestMainRoad::helpOverThePaymentFormClosesBackToIt()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    PaymentWidget* form = pay(QStringLiteral("Mobile One"), QStringLiteral("9161234567"), 300);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QStringList english = textsWithWordsOf(mainWindow(), latinLetters, latinData);
    QVERIFY2(english.isEmpty(), qPrintable(english.join(QLatin1Char('\n'))));

    QWidget* focused = QApplication::focusWidget();
    QVERIFY(focused && form->isAncestorOf(focused));
    QLineEdit* account = accountEditorOf(form);
    auto* amounts = qobject_cast<CommissionCalculatorView*>(form->commissionCalculatorView());
    const QString accountText = account->text();
    const double amount = amounts->amount();

    // "?" opens the page of the payment form from the build's help collection.
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonHelp")), Qt::LeftButton);
    QWidget* help = nullptr;
    QTRY_VERIFY_WITH_TIMEOUT((help = shownHelpWindow()), TestSupport::untilTheTestTimesOut);
    auto* page = help->findChild<QTextBrowser*>();
    QVERIFY2(page->toPlainText().contains(QStringLiteral("Оплата услуг")), qPrintable(page->toPlainText()));
    QVERIFY(form->isVisible());
    QPointer<QWidget> helpWindow = help->window();
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), helpWindow.data(), TestSupport::untilTheTestTimesOut);

    QTest::keyClick(page, Qt::Key_Escape);
    QTRY_VERIFY_WITH_TIMEOUT(helpWindow.isNull() || !helpWindow->isVisible(), TestSupport::untilTheTestTimesOut);
    // The form as it was, the operator back where the focus was.
    QVERIFY(form->isVisible());
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), mainWindow(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), focused);
    QCOMPARE(account->text(), accountText);
    QCOMPARE(amounts->amount(), amount);
    QVERIFY(form->isButtonEnable());

    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonClose")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(mainWindow()->views().isEmpty(), roadWaitMs);
}

void TestMainRoad::settingsFormSwitchesTheLanguageAtOnce()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    // The program's folder, as the program runs from it: printing on the
    // system printer went to this test's own folder.
    QVERIFY(QDir::setCurrent(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin")));
    DefaultMainForm* window = mainWindow();
    auto chooseLanguage = [window](const QString& shown) {
        QTest::mouseClick(window->findChild<QWidget*>(QStringLiteral("settingsButton")), Qt::LeftButton);
        auto* form = window->views().isEmpty() ? nullptr : qobject_cast<SettingsWidget*>(window->views().constLast());
        QVERIFY(form);
        auto* language = qobject_cast<QComboBox*>(form->editor(SettingKey::InterfaceLanguage));
        QVERIFY(language);
        language->setCurrentIndex(language->findText(shown));
        QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    };

    chooseLanguage(QStringLiteral("English"));
    QTRY_VERIFY2_WITH_TIMEOUT(window->windowTitle().contains(QStringLiteral("client version")),
                              qPrintable(window->windowTitle()), TestSupport::untilTheTestTimesOut);
    // The label the window has in Russian in every language, and what the
    // gateway answered in Russian to the payments, kept with them.
    const QStringList stored {QStringLiteral("Оплата"), QStringLiteral("Оплачен"), QStringLiteral("Платёж"),
                              QStringLiteral("принят")};
    QStringList russian;
    QTRY_VERIFY2_WITH_TIMEOUT((russian = textsWithWordsOf(window, cyrillicLetters, stored)).isEmpty(),
                              qPrintable(russian.join(QLatin1Char('\n'))), TestSupport::untilTheTestTimesOut);

    chooseLanguage(QStringLiteral("Русский"));
    QTRY_VERIFY2_WITH_TIMEOUT(window->windowTitle().contains(QStringLiteral("оператор")),
                              qPrintable(window->windowTitle()), TestSupport::untilTheTestTimesOut);
    QStringList english;
    QTRY_VERIFY2_WITH_TIMEOUT((english = textsWithWordsOf(window, latinLetters, latinData)).isEmpty(),
                              qPrintable(english.join(QLatin1Char('\n'))), TestSupport::untilTheTestTimesOut);
}

void TestMainRoad::aRefusalInTheBackgroundLeavesTheFormItsKeys()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;

    // A payment an earlier run took, which the gateway refuses at the end.
    const QString refusedAccount = QStringLiteral("9160000000");
    m_gateway.refuseFieldValue(QStringLiteral("account"), refusedAccount, PaymentResultCode::WrongAccount,
                               QStringLiteral("Account closed at the provider"));

    // A window that came up while the form takes keys would be ended here,
    // and said; the one that comes once the form only waits or is done is
    // read and closed.
    bool windowOverTheForm = false;
    QString title;
    QString text;
    DialogDriver::whenRunning([&, window](DialogWidget* shown) {
        const auto* top = window->views().isEmpty() ? nullptr : qobject_cast<BaseWidget*>(window->views().constLast());
        if (top && !top->isWaitState()) {
            windowOverTheForm = true;
            shown->done(DialogWidget::CloseResult);
            return;
        }
        title = shown->title();
        text = shown->text();
        DialogDriver::clickOn(shown);
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    });

    // The operator opens the form of another payment and types its account
    // and amount.
    PaymentWidget* form = openForm(QStringLiteral("Mobile One"));
    QVERIFY(form);
    QLineEdit* accountEditor = accountEditorOf(form);
    QDoubleSpinBox* amountEditor = amountEditorOf(form);
    QVERIFY(typeInto(accountEditor, QStringLiteral("9161112233")));
    QVERIFY(typeInto(amountEditor, QStringLiteral("10")));

    // Meanwhile the earlier payment goes, and the gateway refuses it.
    const qlonglong earlier = storeEarlierPayment(refusedAccount, 50);
    QVERIFY(earlier > 0);
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(earlier, userId), PaymentStateCode::PsCheckError, roadWaitMs);
    // Told above today's payments, under the form: the payment named in the
    // program's words, the gateway's text apart.
    const QLabel* notice = window->findChild<QLabel*>(QStringLiteral("refusedNotice"));
    QVERIFY(notice);
    QTRY_VERIFY_WITH_TIMEOUT(!notice->isHidden(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(QTextDocumentFragment::fromHtml(notice->text()).toPlainText(),
             QStringLiteral("Отклонены шлюзом: № %1 (Mobile One, 50.00), ответ шлюза: Account closed at the provider. "
                            "Откройте платёж, чтобы вернуть клиенту деньги или повторить платёж.")
                 .arg(earlier));
    // No window: the keyboard stays in the form, and the rest of the amount
    // goes where it is typed.
    QVERIFY(!windowOverTheForm);
    QVERIFY(shownDialogs().isEmpty());
    QCOMPARE(QApplication::focusWidget(), amountEditor);
    QVERIFY(typeKeys(QStringLiteral("3")));
    QCOMPARE(accountEditor->text(), QStringLiteral("9161112233"));
    QTest::keyClick(amountEditor, Qt::Key_Tab);
    QTRY_VERIFY_WITH_TIMEOUT(form->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);

    // The payment goes for the amount typed.
    FakePayment registered;
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.findPayment(pointNumber, login, earlier + 1, &registered), roadWaitMs);
    QCOMPARE(registered.amount.toDouble(), 103.0);
    QCOMPARE(registered.fields, (QList<QPair<QString, QString>>{{QStringLiteral("account"),
                                                                  QStringLiteral("9161112233")}}));

    QVERIFY(!windowOverTheForm);

    // The form waiting for its payment or done, the refusal's window comes,
    // in the program's words.
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), roadWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->views().isEmpty(), roadWaitMs);
    QVERIFY(!windowOverTheForm);
    QCOMPARE(title, QStringLiteral("Платёж отклонён"));
    QCOMPARE(text, QStringLiteral("Шлюз отказал в платеже № %1 (Mobile One, 50.00). Платёж назван над списком «Платежи "
                                  "за сегодня», пока клиенту не вернут деньги или платёж не повторят.\n"
                                  "Ответ шлюза: Account closed at the provider")
                       .arg(earlier));
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    // Its money is still the customer's: it stays named.
    QVERIFY(notice->isVisible());
    DialogDriver::cancelAll();
}

void TestMainRoad::aRefusalWaitsBesideTheSearchUntilTaken()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QString refusedAccount = QStringLiteral("9160000002");
    m_gateway.refuseFieldValue(QStringLiteral("account"), refusedAccount, PaymentResultCode::WrongAccount,
                               QStringLiteral("Account closed at the provider"));
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("windowsNotice"));
    QVERIFY(notice);

    // The operator types an account into the provider search, no form on
    // the window.
    QLineEdit* search = typeInTheSearch(QStringLiteral("23"));
    QVERIFY(search);

    // Meanwhile the gateway refuses an earlier payment: its window comes
    // beside the search and waits for the operator, who types on in bursts,
    // each ended with Enter: every key goes into the search. The key the
    // window names takes it, and Escape closes it.
    QString text;
    QString note;
    QString counted;
    bool besideTheSearch = false;
    bool keysInTheSearch = false;
    bool stillWaiting = false;
    bool taken = false;
    bool countedNoMore = false;
    DialogDriver::whenRunning([&](DialogWidget* refusal) {
        const QPointer<DialogWidget> shown(refusal);
        text = refusal->text();
        note = DialogDriver::untakenNote(refusal);
        counted = notice->isHidden() ? QString() : notice->text();
        besideTheSearch = !refusal->window()->frameGeometry().intersects(onScreen(search));
        // Whatever the keys set going is over by the event loop's next pass.
        keysInTheSearch = typeInBursts({QStringLiteral("57"), QStringLiteral("89"), QStringLiteral("2635"),
                                        QStringLiteral("7")})
                          && TestSupport::fireTimersDueWithin(0) && hasTheKeyboard(search);
        stillWaiting = shown && shown->isRunning() && !DialogDriver::untakenNote(shown).isEmpty();
        pressTheTakeKey(window);
        taken = getsTheKeyboard(shown);
        countedNoMore = notice->isHidden();
        if (taken)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (shown)
            shown->done(DialogWidget::CloseResult);
    });
    const qlonglong earlier = storeEarlierPayment(refusedAccount, 60);
    QVERIFY(earlier > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty() && !DialogDriver::runningDialog(), roadWaitMs);

    QVERIFY2(text.startsWith(QStringLiteral("Шлюз отказал в платеже №\u00a0%1 (Mobile One, 60.00).").arg(earlier)),
             qPrintable(text));
    QCOMPARE(note, QStringLiteral("Чтобы перейти к этому окну, нажмите F2 или щёлкните по окну."));
    QCOMPARE(counted, QStringLiteral("Окна, открытые программой, ждут оператора: 1. Чтобы перейти к окну, "
                                     "нажмите F2 или щёлкните по нему."));
    QVERIFY(besideTheSearch);
    QVERIFY(keysInTheSearch);
    QVERIFY(stillWaiting);
    QVERIFY(taken);
    QVERIFY(countedNoMore);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QVERIFY(getsTheKeyboard(search));
    QCOMPARE(search->text(), QStringLiteral("23578926357"));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("closeSearchButton")), Qt::LeftButton);
}

void TestMainRoad::aRefusalOnTheFirstPageLeavesItsTilesInReach()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    QCOMPARE(QGuiApplication::primaryScreen()->availableGeometry().size(), QSize(1024, 768));
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;

    // The operator has paid Mobile One: it stands among the tiles «Часто
    // используемые» of the first page, where he goes back to.
    const qlonglong paid = db->getMaxPaymentId(userId) + 1;
    PaymentWidget* payment = pay(QStringLiteral("Mobile One"), QStringLiteral("9161234567"), 10);
    QVERIFY(payment);
    QTRY_VERIFY_WITH_TIMEOUT(payment->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QTest::mouseClick(payment->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(paid, userId), PaymentStateCode::PsComplete, roadWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->views().isEmpty(), roadWaitMs);
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("bBack")), Qt::LeftButton);
    const auto* firstPage = window->findChild<QWidget*>(QStringLiteral("pageMainButtons"));
    QVERIFY(firstPage);
    QTRY_VERIFY_WITH_TIMEOUT(firstPage->isVisible(), TestSupport::untilTheTestTimesOut);
    ProviderTile* favourite = nullptr;
    for (ProviderTile* tile : window->findChild<FavoriteProvidersWidget*>()->tiles()) {
        if (tile->provider().name == QStringLiteral("Mobile One"))
            favourite = tile;
    }
    QVERIFY(favourite && favourite->isVisible());

    // The gateway refuses an earlier payment: its window waits as a card at
    // the foot of today's payments. Every tile and button of the first page
    // stays in view and takes the operator's click: a click on the tile
    // opens the payment form, the card going out of its sight; the form
    // closed, the card is back where it stood, waiting until he takes it.
    const QString refusedAccount = QStringLiteral("9160000008");
    m_gateway.refuseFieldValue(QStringLiteral("account"), refusedAccount, PaymentResultCode::WrongAccount,
                               QStringLiteral("Account closed at the provider"));
    QRect placed;
    QStringList covered;
    bool besideTheList = false;
    bool formOpened = false;
    bool outOfSight = false;
    bool formClosed = false;
    QRect back;
    bool stillWaiting = false;
    bool taken = false;
    DialogDriver::whenRunning([&](DialogWidget* refusal) {
        const QPointer<DialogWidget> shown(refusal);
        const QPointer<QWidget> card(refusal->window());
        TestSupport::fireTimersDueWithin(0);
        placed = card->frameGeometry();
        // As wide as the list, at its foot, on the screen.
        const QRect list = onScreen(window->todaysPayments());
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        besideTheList = placed.width() == list.width() && placed.bottom() == list.bottom()
                        && placed.right() == qMin(list.right(), screen.right());
        for (QAbstractButton* button : firstPage->findChildren<QAbstractButton*>()) {
            QWidget* met = button->isVisible() ? metByAClickOn(button) : button;
            if (met != button && !button->isAncestorOf(met))
                covered << button->objectName() + QLatin1Char(' ') + button->text();
        }
        if (QWidget* met = metByAClickOn(favourite))
            QTest::mouseClick(met, Qt::LeftButton, Qt::NoModifier, met->mapFromGlobal(onScreen(favourite).center()));
        const QPointer<PaymentWidget> form(
            window->views().isEmpty() ? nullptr : qobject_cast<PaymentWidget*>(window->views().constLast()));
        formOpened = form && form->isVisible();
        outOfSight = formOpened && turnsVisible(card, false);
        if (formOpened && getsTheKeyboard(form)) {
            typeKeys(QStringLiteral("916"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        }
        formClosed = QTest::qWaitFor([window] { return window->views().isEmpty(); }, TestSupport::untilTheTestTimesOut);
        if (turnsVisible(card, true))
            back = card->frameGeometry();
        stillWaiting = shown && shown->isRunning() && !DialogDriver::untakenNote(shown).isEmpty();
        pressTheTakeKey(window);
        taken = getsTheKeyboard(shown);
        if (taken)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        else if (shown)
            shown->done(DialogWidget::CloseResult);
    });
    QVERIFY(storeEarlierPayment(refusedAccount, 30) > 0);
    QTRY_VERIFY_WITH_TIMEOUT(!placed.isNull() && !DialogDriver::runningDialog(), roadWaitMs);

    QCOMPARE(covered, QStringList());
    QVERIFY(besideTheList);
    QVERIFY(formOpened);
    QVERIFY(outOfSight);
    QVERIFY(formClosed);
    QCOMPARE(back, placed);
    QVERIFY(stillWaiting);
    QVERIFY(taken);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(window),
                              TestSupport::untilTheTestTimesOut);
    // Back to the providers, where the road goes on.
    QTest::keyClick(window, Qt::Key_2, Qt::ControlModifier);
    QTRY_VERIFY_WITH_TIMEOUT(window->findChild<ProvidersWidget*>()->isVisible(), TestSupport::untilTheTestTimesOut);
}

void TestMainRoad::aOneTimeCodeAskedInTheBackgroundWaitsUntilTheFormIsDone()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;
    const int exchangesBefore = m_gateway.exchanges().size();
    const QString code = QStringLiteral("482913");
    m_gateway.setOneTimeCode(code);
    m_gateway.requireOneTimeCode(login);

    // A window that came up while a form takes the keys would be ended
    // here, and said.
    bool windowOverTheForm = false;
    QString codeWindowText;
    bool codeWindowHadTheKeyboard = false;
    DialogDriver::whenRunning([&, window](DialogWidget* shown) {
        const auto* top = window->views().isEmpty() ? nullptr : qobject_cast<BaseWidget*>(window->views().constLast());
        if (top && !top->isWaitState()) {
            windowOverTheForm = true;
            shown->done(DialogWidget::CloseResult);
            return;
        }
        // The operator takes it by the key it names, reads it once it names
        // both payments, then types the password key by key, and Enter. A
        // window gone meanwhile ends the wait, and one that does not take the
        // keyboard or name both is closed, so that a failure cannot leave it
        // running.
        const QPointer<DialogWidget> codeWindow(shown);
        pressTheTakeKey(window);
        codeWindowHadTheKeyboard = getsTheKeyboard(codeWindow);
        const bool namesBoth =
            QTest::qWaitFor([codeWindow] { return !codeWindow || codeWindow->text().count(QStringLiteral("№")) == 2; },
                            roadWaitMs)
            && !codeWindow.isNull();
        codeWindowText = codeWindow ? codeWindow->text() : QStringLiteral("no window");
        if (codeWindowHadTheKeyboard && namesBoth) {
            typeKeys(code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (codeWindow) {
            codeWindow->done(DialogWidget::CloseResult);
        }
    });

    // The operator types an account into the form of Final Power.
    PaymentWidget* form = openForm(QStringLiteral("Final Power"));
    QVERIFY(form);
    QLineEdit* accountEditor = accountEditorOf(form);
    QVERIFY(typeInto(accountEditor, QStringLiteral("12345")));

    // Meanwhile a payment an earlier run took goes, the gateway wants the
    // one-time password for it, and the window that asks for it waits.
    const qlonglong earlier = storeEarlierPayment(QStringLiteral("9160000003"), 50);
    QVERIFY(earlier > 0);
    QTRY_VERIFY_WITH_TIMEOUT(m_starter->windowGate()->holdsWindows(), roadWaitMs);
    QVERIFY(TestSupport::fireTimersDueWithin(0));
    QVERIFY(!DialogDriver::runningDialog());

    // Every key goes to the form. The operator pays it with Enter: the form
    // waits for the payment's final state, which needs the password.
    QCOMPARE(QApplication::focusWidget(), accountEditor);
    QVERIFY(typeKeys(QStringLiteral("6789012")));
    QCOMPARE(accountEditor->text(), QStringLiteral("123456789012"));
    QDoubleSpinBox* amountEditor = amountEditorOf(form);
    QVERIFY(typeInto(amountEditor, QStringLiteral("150")));
    QVERIFY(m_starter->windowGate()->holdsWindows());
    QTRY_VERIFY_WITH_TIMEOUT(form->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QVERIFY(!DialogDriver::runningDialog());
    const qlonglong paid = db->getMaxPaymentId(userId) + 1;
    QTest::keyClick(amountEditor, Qt::Key_Return);
    QTRY_VERIFY_WITH_TIMEOUT(db->getPaymentState(paid, userId) == PaymentStateCode::PsChecking, roadWaitMs);
    QVERIFY(!windowOverTheForm);

    // Its request held with the earlier one, the window comes over the form
    // that only waits, names the payments that wait for the password, and
    // takes it once the operator takes the window.
    QTRY_VERIFY_WITH_TIMEOUT(!codeWindowText.isEmpty(), roadWaitMs);
    QVERIFY(!windowOverTheForm);
    QVERIFY(codeWindowHadTheKeyboard);
    QCOMPARE(codeWindowText,
             QStringLiteral("Шлюз запрашивает у оператора road одноразовый пароль, прежде чем принять платежи: "
                            "№\u00a0%1 (Mobile One, 50.00), №\u00a0%2 (Final Power, 140.00).")
                 .arg(earlier)
                 .arg(paid));

    // Both go, each once, the held one with the password; the form ends
    // with its payment paid.
    FakePayment registered;
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.findPayment(pointNumber, login, paid, &registered)
                                 && registered.state == PaymentStateCode::PsComplete,
                             roadWaitMs);
    QCOMPARE(registered.fields, (QList<QPair<QString, QString>>{{QStringLiteral("account"),
                                                                  QStringLiteral("123456789012")}}));
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(earlier, userId), PaymentStateCode::PsComplete, roadWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(window->views().isEmpty(), roadWaitMs);
    // The cash-ins that named each payment, by its account: the earlier one
    // refused for want of the password and then sent once with it; the
    // form's once, after it.
    QStringList sent;
    for (const TestSupport::GatewayExchange& exchange : m_gateway.exchanges().mid(exchangesBefore)) {
        const bool ofEarlier = exchange.request.contains("9160000003");
        const bool ofPaid = exchange.request.contains("123456789012");
        if (exchange.command == QLatin1String("disposablecode"))
            sent << QStringLiteral("code request");
        else if (ofEarlier || ofPaid)
            sent << QStringLiteral("%1 %2 %3 %4")
                        .arg(exchange.command, ofEarlier ? QStringLiteral("earlier") : QStringLiteral("paid"),
                             exchange.hasDisposableCode ? exchange.disposableCode : QStringLiteral("-"))
                        .arg(int(exchange.result));
    }
    QCOMPARE(sent, (QStringList{QStringLiteral("cashin earlier - 7"), QStringLiteral("code request"),
                                QStringLiteral("cashin earlier 482913 0"), QStringLiteral("cashin paid - 0")}));
    QVERIFY(!m_starter->windowGate()->holdsWindows());
    QVERIFY(shownDialogs().isEmpty());
}

void TestMainRoad::aHeldOperatorsPaymentIsToldAtOnce()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;
    const QSharedPointer<AbstractHandler> handler = Registry::handler();

    // The gateway refuses the operator at a request of the day; the window
    // that says so is read.
    QString heldTitle;
    DialogDriver::whenRunning([&heldTitle](DialogWidget* shown) {
        heldTitle = shown->title();
        DialogDriver::clickOn(shown);
        QTest::mouseClick(shown->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    });
    m_gateway.answerNextWithResult(1, RequestResultCode::AuthorizationError, true,
                                   QStringLiteral("Оператор заблокирован"));
    handler->requestBalance();
    QTRY_VERIFY_WITH_TIMEOUT(db->hasCachedId(userId), roadWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(heldTitle, QStringLiteral("Шлюз отказал оператору"), TestSupport::untilTheTestTimesOut);
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);

    // A payment whose receipt waits for the final state: the form tells at
    // once that it is held back, and closes.
    const qlonglong paid = db->getMaxPaymentId(userId) + 1;
    PaymentWidget* form = pay(QStringLiteral("Final Power"), QStringLiteral("5566778899"), 150);
    QVERIFY(form);
    QTRY_VERIFY_WITH_TIMEOUT(form->isButtonEnable(), TestSupport::untilTheTestTimesOut);
    QTest::mouseClick(form->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    QPointer<DialogWidget> held;
    QTRY_VERIFY_WITH_TIMEOUT(!window->views().isEmpty()
                                 && (held = qobject_cast<DialogWidget*>(window->views().constLast()))
                                 && !held->isWaitState(),
                             roadWaitMs);
    QCOMPARE(held->title(), QStringLiteral("Платёж задержан"));
    QCOMPARE(held->text(),
             QStringLiteral("Платёж № %1 сохранён. Шлюз отказал оператору road (Отказ в авторизации: неверный логин, "
                            "пароль или пункт либо оператор заблокирован, код 2): платежи оператора "
                            "задержаны. Они уйдут, как только шлюз примет запрос этого оператора; баланс "
                            "запрашивается каждые пять минут. Если логин или пароль оператора изменился, "
                            "оператору нужно войти снова с верными данными: закройте программу, запустите её "
                            "снова и, если пароль новый, зарегистрируйтесь с ним («Регистрация» в окне входа). "
                            "Не принимайте этот платёж повторно.")
                 .arg(paid));
    QVERIFY(held->isButtonEnable());
    QTest::mouseClick(held->findChild<QPushButton*>(QStringLiteral("pushButtonMain")), Qt::LeftButton);
    QTRY_VERIFY_WITH_TIMEOUT(window->views().isEmpty(), roadWaitMs);
    QVERIFY(!m_gateway.findPayment(pointNumber, login, paid));

    // The gateway accepts the operator again: the payment goes, once.
    handler->requestBalance();
    FakePayment registered;
    QTRY_VERIFY_WITH_TIMEOUT(m_gateway.findPayment(pointNumber, login, paid, &registered)
                                 && registered.state == PaymentStateCode::PsComplete,
                             roadWaitMs);
    QCOMPARE(registered.registeredBy, QStringLiteral("cashin"));
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(paid, userId), PaymentStateCode::PsComplete, roadWaitMs);
}

void TestMainRoad::theCodeWindowWaitsUntilTheOperatorTakesIt()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;
    const int exchangesBefore = m_gateway.exchanges().size();
    const QString code = QStringLiteral("730215");
    m_gateway.setOneTimeCode(code);
    m_gateway.requireOneTimeCode(login);
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("windowsNotice"));
    QVERIFY(notice);
    const auto codesSent = [this, exchangesBefore] {
        QStringList codes;
        for (const TestSupport::GatewayExchange& exchange : m_gateway.exchanges().mid(exchangesBefore)) {
            if (exchange.hasDisposableCode)
                codes << exchange.disposableCode;
        }
        return codes;
    };

    // The operator types an account into the provider search.
    QLineEdit* search = typeInTheSearch(QStringLiteral("23"));
    QVERIFY(search);

    // Meanwhile a payment an earlier run took goes, and the gateway wants
    // the one-time password for it: the window comes beside the search and
    // waits for the operator, who types on in bursts, each ended with Enter,
    // and turns to another application and back between them.
    QString note;
    QString counted;
    bool besideTheSearch = false;
    bool keysInTheSearch = false;
    bool nothingSent = false;
    bool taken = false;
    bool noteGone = false;
    int digitsTaken = 0;
    QString questionTitle;
    QString questionText;
    QString quitButton;
    bool backToAnEmptyField = false;
    bool answered = false;
    DialogDriver::whenRunning<DisposableCodeWindow>([&](DisposableCodeWindow* shown) {
        const QPointer<DisposableCodeWindow> codeWindow(shown);
        const QPointer<QLineEdit> field(shown->findChild<QLineEdit*>());
        note = DialogDriver::untakenNote(shown);
        counted = notice->isHidden() ? QString() : notice->text();
        besideTheSearch = !shown->window()->frameGeometry().intersects(onScreen(search));
        keysInTheSearch = typeInBursts({QStringLiteral("57"), QStringLiteral("89")});
        QApplication::setActiveWindow(nullptr);
        TestSupport::fireTimersDueWithin(0);
        QApplication::setActiveWindow(window);
        // Whatever the keys set going is over by the event loop's next pass.
        keysInTheSearch = keysInTheSearch && typeInBursts({QStringLiteral("2635"), QStringLiteral("7")})
                          && TestSupport::fireTimersDueWithin(0) && hasTheKeyboard(search);
        nothingSent = codeWindow && codeWindow->isRunning() && field->text().isEmpty() && codesSent().isEmpty();

        // The key it names takes it: the keyboard in the password, which
        // takes no more digits than a password has. Closed when it does not
        // take it, so that a failure cannot leave it running.
        pressTheTakeKey(window);
        taken = getsTheKeyboard(field);
        if (!taken) {
            if (codeWindow)
                codeWindow->done(DialogWidget::CloseResult);
            answered = true;
            return;
        }
        noteGone = DialogDriver::untakenNote(shown).isEmpty() && notice->isHidden();
        typeKeys(QString(36, QLatin1Char('4')));
        digitsTaken = field ? field->text().size() : 0;

        // Escape asks before the program ends; in the question neither Tab
        // nor Enter reaches the way out: they lead back to the password, to
        // be typed anew.
        DialogDriver::whenAnotherRuns(shown, [&](DialogWidget* question) {
            const QPointer<DialogWidget> asked(question);
            questionTitle = question->title();
            questionText = question->text();
            quitButton = question->leftButtonText();
            if (getsTheKeyboard(asked)) {
                for (int i = 0; i < 3; ++i)
                    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            } else if (asked) {
                asked->done(DialogWidget::MainButtonResult);
            }
        });
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        // The program would end 100 ms after the window was closed.
        TestSupport::fireTimersDueWithin(200);
        backToAnEmptyField =
            codeWindow && codeWindow->isRunning() && getsTheKeyboard(field) && field->text().isEmpty();
        // The password, key by key, and Enter.
        if (backToAnEmptyField) {
            typeKeys(code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        }
        answered = true;
    });
    const qlonglong earlier = storeEarlierPayment(QStringLiteral("9160000004"), 70);
    QVERIFY(earlier > 0);
    QTRY_VERIFY_WITH_TIMEOUT(answered && !DialogDriver::runningDialog(), roadWaitMs);

    QCOMPARE(note, QStringLiteral("Чтобы ввести пароль, нажмите F2 или щёлкните по окну."));
    QCOMPARE(counted, QStringLiteral("Окна, открытые программой, ждут оператора: 1. Чтобы перейти к окну, "
                                     "нажмите F2 или щёлкните по нему."));
    QVERIFY(besideTheSearch);
    QVERIFY(keysInTheSearch);
    QVERIFY(nothingSent);
    QVERIFY(taken);
    QVERIFY(noteGone);
    QCOMPARE(digitsTaken, 30);
    QCOMPARE(questionTitle, QStringLiteral("Выйти из программы?"));
    QCOMPARE(questionText, QStringLiteral("Закрытие окна пароля завершает программу. Платежи, ждущие одноразового "
                                          "пароля, останутся неотправленными."));
    QCOMPARE(quitButton, QStringLiteral("Выйти из программы"));
    QVERIFY(backToAnEmptyField);

    // The program goes on: the payment goes with the password typed, which
    // is the only one the gateway got, once; the search keeps what was typed
    // for it, and the keyboard.
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(earlier, userId), PaymentStateCode::PsComplete, roadWaitMs);
    QCOMPARE(codesSent(), QStringList{code});
    QVERIFY(getsTheKeyboard(search));
    QCOMPARE(search->text(), QStringLiteral("23578926357"));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("closeSearchButton")), Qt::LeftButton);
}

void TestMainRoad::theCodeWindowNamesEveryPaymentHeldForIt()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const QSharedPointer<AbstractHandler> handler = Registry::handler();
    const int userId = m_starter->activeUser()->userId;
    const QString code = QStringLiteral("615370");
    m_gateway.setOneTimeCode(code);
    m_gateway.requireOneTimeCode(login);
    const auto* inFlight = window->findChild<QLabel*>(QStringLiteral("inFlightNotice"));
    QVERIFY(inFlight);
    const auto awaitsTheCode = [handler](qlonglong ptId) {
        for (const Payment& payment : handler->paymentsAwaitingCode()) {
            if (payment.ptId == ptId)
                return true;
        }
        return false;
    };
    const auto stateOf = [this](qlonglong ptId) {
        const PaymentStatusRow* row = historyRow(ptId);
        return row ? row->stateText() : QString();
    };
    const QString heldState = QStringLiteral("Ждёт одноразового пароля: уйдёт после его ввода");
    const auto heldNotice = [](int count) {
        return QStringLiteral("Платежи оператора road ждут одноразового пароля: %1. Они уйдут после его ввода.")
            .arg(count);
    };

    // A payment an earlier run took is held for the password, and the
    // window that asks for it comes.
    const qlonglong first = storeEarlierPayment(QStringLiteral("9160000005"), 80);
    QVERIFY(first > 0);
    qlonglong second = 0;
    QString firstState;
    QString firstNotice;
    QString firstText;
    QString secondState;
    QString secondNotice;
    QString secondText;
    // Every line of the window's text in sight.
    bool textWhole = false;
    DialogDriver::whenRunning<DisposableCodeWindow>([&](DisposableCodeWindow* shown) {
        const QPointer<DisposableCodeWindow> codeWindow(shown);
        // The row and the notice tell it already, without the list's refresh.
        TestSupport::fireTimersDueWithin(0);
        firstState = stateOf(first);
        firstNotice = inFlight->isVisible() ? inFlight->text() : QString();
        firstText = codeWindow ? codeWindow->text() : QString();

        // While the window is open, another payment of an earlier run goes
        // and is held for the password too: the window names it, the row and
        // the notice tell it, at once.
        second = storeEarlierPayment(QStringLiteral("9160000006"), 90);
        if (second <= 0 || !QTest::qWaitFor([&] { return awaitsTheCode(second); }, roadWaitMs))
            second = 0;
        TestSupport::fireTimersDueWithin(0);
        secondState = stateOf(second);
        secondNotice = inFlight->isVisible() ? inFlight->text() : QString();
        // Said also of a window gone meanwhile, so that the test goes on to
        // tell it.
        secondText = codeWindow ? codeWindow->text() : QStringLiteral("no window");
        const QPointer<const QLabel> label(codeWindow ? codeWindow->getTextLabel() : nullptr);
        textWhole = QTest::qWaitFor(
                        [label] { return !label || label->height() >= label->heightForWidth(label->width()); },
                        TestSupport::untilTheTestTimesOut)
                    && !label.isNull();

        pressTheTakeKey(window);
        if (getsTheKeyboard(codeWindow)) {
            typeKeys(code);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        } else if (codeWindow) {
            codeWindow->done(DialogWidget::CloseResult);
        }
    });
    QTRY_VERIFY_WITH_TIMEOUT(!secondText.isEmpty() && !DialogDriver::runningDialog(), roadWaitMs);

    QCOMPARE(firstState, heldState);
    QCOMPARE(firstNotice, heldNotice(1));
    QCOMPARE(firstText, QStringLiteral("Шлюз запрашивает у оператора road одноразовый пароль, прежде чем принять "
                                       "платежи: №\u00a0%1 (Mobile One, 80.00).")
                            .arg(first));
    QCOMPARE(secondState, heldState);
    QCOMPARE(secondNotice, heldNotice(2));
    QCOMPARE(secondText, QStringLiteral("Шлюз запрашивает у оператора road одноразовый пароль, прежде чем принять "
                                        "платежи: №\u00a0%1 (Mobile One, 80.00), №\u00a0%2 (Mobile One, 90.00).")
                             .arg(first)
                             .arg(second));
    QVERIFY(textWhole);

    // Both go with the password.
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(first, userId), PaymentStateCode::PsComplete, roadWaitMs);
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(second, userId), PaymentStateCode::PsComplete, roadWaitMs);
    QTRY_VERIFY_WITH_TIMEOUT(inFlight->isHidden(), TestSupport::untilTheTestTimesOut);
}

void TestMainRoad::aWrongCodeBringsTheWindowBackSayingSo()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const int userId = m_starter->activeUser()->userId;
    const int exchangesBefore = m_gateway.exchanges().size();
    const QString code = QStringLiteral("731904");
    m_gateway.setOneTimeCode(code);
    m_gateway.requireOneTimeCode(login);

    // The password window comes for a payment an earlier run took; the
    // operator takes it and types a wrong password. The window comes back
    // saying the gateway did not accept it; the operator types the right
    // one.
    QString toldFirst = QStringLiteral("no window");
    QString toldAgain = QStringLiteral("no window");
    const auto told = [](DisposableCodeWindow* shown) {
        const auto* refusal = shown->findChild<QLabel*>(QStringLiteral("codeRefused"));
        return refusal && refusal->isVisibleTo(shown) ? refusal->text() : QString();
    };
    // Takes the window by its key and types the password key by key, and
    // Enter; false when the window never took the keyboard.
    const auto answer = [window](DisposableCodeWindow* shown, const QString& password) {
        const QPointer<DisposableCodeWindow> asked(shown);
        pressTheTakeKey(window);
        if (!getsTheKeyboard(asked)) {
            if (asked)
                asked->done(DialogWidget::CloseResult);
            return false;
        }
        typeKeys(password);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        return true;
    };
    bool answeredBoth = false;
    DialogDriver::whenRunning<DisposableCodeWindow>([&](DisposableCodeWindow* first) {
        toldFirst = told(first);
        DialogDriver::whenAnotherRuns(first, [&](DialogWidget* again) {
            auto* shown = qobject_cast<DisposableCodeWindow*>(again);
            if (!shown) {
                again->done(DialogWidget::CloseResult);
                return;
            }
            toldAgain = told(shown);
            answeredBoth = answer(shown, code);
        });
        if (!answer(first, QStringLiteral("000000")))
            DialogDriver::cancelAll();
    });
    const qlonglong earlier = storeEarlierPayment(QStringLiteral("9160000011"), 20);
    QVERIFY(earlier > 0);
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(earlier, userId), PaymentStateCode::PsComplete, roadWaitMs);

    QCOMPARE(toldFirst, QString());
    QCOMPARE(toldAgain, QStringLiteral("Шлюз не принял набранный пароль. Наберите пароль из сообщения ещё раз."));
    QVERIFY(answeredBoth);
    // The gateway got the payment without a password, a code request, the
    // wrong password, then the right one: nothing else.
    QStringList sent;
    for (const TestSupport::GatewayExchange& exchange : m_gateway.exchanges().mid(exchangesBefore)) {
        if (exchange.command == QLatin1String("disposablecode"))
            sent << QStringLiteral("code request");
        else if (exchange.request.contains("9160000011"))
            sent << QStringLiteral("%1 %2 %3")
                        .arg(exchange.command, exchange.hasDisposableCode ? exchange.disposableCode : QStringLiteral("-"))
                        .arg(int(exchange.result));
    }
    QCOMPARE(sent, (QStringList{QStringLiteral("cashin - 7"), QStringLiteral("code request"),
                                QStringLiteral("cashin 000000 7"), QStringLiteral("cashin 731904 0")}));
    QTRY_VERIFY_WITH_TIMEOUT(shownDialogs().isEmpty(), TestSupport::untilTheTestTimesOut);
}

void TestMainRoad::eachWindowWaitingAtTheGateComes()
{
    QVERIFY2(mainWindow(), "no main window: the sign-in did not come through");
    DefaultMainForm* window = mainWindow();
    const QSharedPointer<AbstractHandler> handler = Registry::handler();
    const QString refusedAccount = QStringLiteral("9160000007");
    m_gateway.refuseFieldValue(QStringLiteral("account"), refusedAccount, PaymentResultCode::AmountOutOfLimits,
                               QStringLiteral("Amount out of the provider's limits"));
    const auto* notice = window->findChild<QLabel*>(QStringLiteral("windowsNotice"));
    QVERIFY(notice);
    QSignalSpy errors(handler.data(), SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QVERIFY(errors.isValid());
    // The gateway answers a balance request with an error in these words.
    const auto busy = [&](const QString& words) {
        const int told = errors.count();
        m_gateway.answerNextWithResult(1, RequestResultCode::TemporaryError, false, words);
        handler->requestBalance();
        return QTest::qWaitFor([&errors, told] { return errors.count() > told; }, roadWaitMs)
               && TestSupport::fireTimersDueWithin(0);
    };

    // The operator types into the provider search.
    QLineEdit* search = typeInTheSearch(QStringLiteral("Mob"));
    QVERIFY(search);

    // Meanwhile the gateway refuses an earlier payment for a catalogue that
    // is behind: the question whether to update the providers comes beside
    // the search. While it waits for the operator, the gateway answers two
    // balance requests with an error, the second in other words: one window
    // waits at the gate for that error, with its latest words, and the
    // notice counts both. The operator answers the question; then the error
    // comes, and is told again in other words while the operator types: the
    // words change, the search keeps every key and the keyboard. Each window
    // comes in turn, one at a time.
    QStringList seen;
    int mostAtOnce = 0;
    QString counted;
    bool searchKept = false;
    QString retold;
    bool retoldKeptTheSearch = false;
    DialogDriver::whenRunning([&](DialogWidget* question) {
        const QPointer<DialogWidget> asked(question);
        seen << question->title() + QStringLiteral(": ") + question->text();
        mostAtOnce = qMax(mostAtOnce, shownDialogs().size());
        busy(QStringLiteral("The gateway is busy"));
        busy(QStringLiteral("The gateway is still busy"));
        mostAtOnce = qMax(mostAtOnce, shownDialogs().size());
        counted = notice->isHidden() ? QString() : notice->text();
        searchKept = typeKeys(QStringLiteral("il")) && search->text() == QStringLiteral("Mobil");
        DialogDriver::whenAnotherRuns(question, [&](DialogWidget* error) {
            const QPointer<DialogWidget> errorWindow(error);
            seen << error->title() + QStringLiteral(": ") + error->text();
            mostAtOnce = qMax(mostAtOnce, shownDialogs().size());
            typeKeys(QStringLiteral("e"));
            busy(QStringLiteral("The gateway is busy again"));
            typeKeys(QStringLiteral(" O"));
            retold = errorWindow ? errorWindow->text() : QString();
            // Whatever the new words set going is over by the event loop's
            // next pass.
            retoldKeptTheSearch = TestSupport::fireTimersDueWithin(0) && hasTheKeyboard(search)
                                  && search->text() == QStringLiteral("Mobile O");
            pressTheTakeKey(window);
            if (getsTheKeyboard(errorWindow))
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            else if (errorWindow)
                errorWindow->done(DialogWidget::CloseResult);
        });
        if (!asked)
            return;
        DialogDriver::clickOn(asked);
        QTest::mouseClick(asked->findChild<QPushButton*>(QStringLiteral("pushButtonLeft")), Qt::LeftButton);
    });
    const qlonglong earlier = storeEarlierPayment(refusedAccount, 40);
    QVERIFY(earlier > 0);
    QTRY_VERIFY_WITH_TIMEOUT(seen.size() == 2 && !m_starter->windowGate()->holdsWindows()
                                 && !DialogDriver::runningDialog(),
                             roadWaitMs);
    QVERIFY(TestSupport::fireTimersDueWithin(200));
    QCOMPARE(seen, (QStringList{
                       QStringLiteral("Ошибка: Шлюз отказал в платеже №\u00a0%1 (Mobile One, 40.00). Платёж назван над "
                                      "списком «Платежи за сегодня», пока клиенту не вернут деньги или платёж не "
                                      "повторят.\nОтвет шлюза: Amount out of the provider's limits\nНужно обновить "
                                      "список поставщиков. Обновить сейчас?")
                           .arg(earlier),
                       QStringLiteral("Ошибка: The gateway is still busy")}));
    QCOMPARE(mostAtOnce, 1);
    QCOMPARE(counted, QStringLiteral("Окна, открытые программой, ждут оператора: 2. Чтобы перейти к окну, "
                                     "нажмите F2 или щёлкните по нему."));
    QVERIFY(searchKept);
    QCOMPARE(retold, QStringLiteral("The gateway is busy again"));
    QVERIFY(retoldKeptTheSearch);
    QTRY_VERIFY_WITH_TIMEOUT(notice->isHidden(), TestSupport::untilTheTestTimesOut);
    QVERIFY(!DialogDriver::runningDialog());
    QVERIFY(!m_starter->processManager()->currentProcess());
    QVERIFY(getsTheKeyboard(search));
    QCOMPARE(search->text(), QStringLiteral("Mobile O"));
    QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("closeSearchButton")), Qt::LeftButton);
}

QTEST_MAIN(TestMainRoad)
#include "tst_mainroad.moc"
