/*
 * Drives the payment service through starting new payments and acting on stored ones, with scheme
 * plug-ins that note the calls made on them. A test starts a payment or repeats, returns or copies
 * a stored one, then reads the scheme's "calls" property to see which scheme was picked and what
 * was asked of it. Many tests then invoke "finish" on a scheme by hand: a paymentRegistered signal
 * shows that the service still listens to that process, and silence shows that it has let go. The
 * database and the plug-ins are set up once and shared by all tests. The service, its manager and
 * the plug-ins' properties are renewed before each test row, while stored payments stay in the
 * database.
 */
#include "iviewmanager.h"
#include "operationflowmanager.h"
#include "paymentservice.h"
#include "paymentserviceexception.h"
#include "printservice.h"
#include "providerrepository.h"
#include "recordingdevices.h"
#include "servicesetup.h"
#include "stopprocessexception.h"

#include <support/keptfiscalcheck.h>

#include <operationflow/abstractpaymentprocess.h>

#include <QSignalSpy>
#include <QtTest>

#include <functional>

namespace {

// The service is expected to work for this operator; otherOperatorId only owns payments that the
// service must refuse to find.
const int operatorId = 5;
const int otherOperatorId = 6;
const int operatorCurrency = 933;
// Has to stay above any id the database gives out during a run, because the "missing" rows rely on
// no payment being stored under it.
const qlonglong missingPaymentId = 99999;

// init() clears the properties of the schemes named here, and the tests loop over the list to
// prove that no other scheme was called. A scheme left out would carry its recorded calls and
// forced results from one test into the next. Each name must load as a payment process, or init()
// fails.
const QStringList schemeNames = {QStringLiteral("default"), QStringLiteral("mts"), QStringLiteral("refund"),
                                 QStringLiteral("kvant"), QStringLiteral("banktransfer"),
                                 QStringLiteral("identification")};

using ServiceSetup::provider;

// Notes the name of each call and ignores the widget, so nothing is shown on screen and no widget
// is kept.
class RecordingView : public IViewManager
{
public:
    void showView(QWidget*, Qt::Alignment) override { calls << QStringLiteral("show"); }
    void closeViews() override { calls << QStringLiteral("close"); }
    void pushView(QWidget*, Qt::Alignment) override { calls << QStringLiteral("push"); }
    void popView(QWidget*) override { calls << QStringLiteral("pop"); }

    // Holds the calls in the order they came. The view outlives the single test, so init() empties
    // the list.
    QStringList calls;
};

// The stored payments refer to these providers. "closed" is passed to storeCatalogue() a second
// time as the inactive one, and "beeline" lists two schemes, so that a copy of its payment shows
// which of them is preferred.
ProviderList catalogue()
{
    return {provider(QStringLiteral("water"), {QStringLiteral("default")}),
            provider(QStringLiteral("closed"), {QStringLiteral("default")}),
            provider(QStringLiteral("beeline"), {QStringLiteral("default"), QStringLiteral("mts")})};
}

// What an operator's action threw: the exception's class and its text.
QString refusal(const std::function<void()>& action)
{
    // Handlers are tried in order, so the general DefaultException stands last and the two
    // specific classes keep their own prefix. An exception of another type is not caught here and
    // leaves the function.
    try {
        action();
    } catch (const PaymentServiceException& e) {
        return QStringLiteral("PaymentServiceException: ") + e.message();
    } catch (const StopProcessException& e) {
        return QStringLiteral("StopProcessException: ") + e.message();
    } catch (const DefaultException& e) {
        return QStringLiteral("DefaultException: ") + e.message();
    }
    // An empty string means that the action threw nothing, so comparing it with an expected text
    // also fails when no refusal came.
    return QString();
}

} // namespace

// The payment service with the real process manager, the program's database
// worker, the test payment schemes and a recording receipt printer.
class TestPaymentService : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, and init() and cleanup() around every test row. A slot
    // ending in _data fills the table for the test of the same name.
    void initTestCase();
    void init();
    void cleanup();

    void providerNamedSchemeWins();
    void schemeChoice_data();
    void schemeChoice();
    void noSchemeLeavesNoProcess_data();
    void noSchemeLeavesNoProcess();
    void inactiveProviderRefusedFirst();
    void refusedStartReleasesProcess();
    void stopRefusalPassesThrough();
    void customerPhoneAskedForOnlineRegister_data();
    void customerPhoneAskedForOnlineRegister();
    void receiptsPrintedUntilFinished();
    void storedPaymentActions_data();
    void storedPaymentActions();
    void storedPaymentRefusals_data();
    void storedPaymentRefusals();
    void fiscalCopyOffered_data();
    void fiscalCopyOffered();

private:
    QSharedPointer<AbstractPaymentProcess> scheme(const QString& name) const;
    QStringList calls(const QString& name) const;
    qlonglong storePayment(const QString& providerId, PaymentStateCode::CodeId state, qint32 userId = operatorId,
                           qlonglong parentPtId = 0);
    void run(const QString& operation, qlonglong paymentId, qint32 userId);

    // Members are destroyed in reverse order. The files therefore outlast the database opened on
    // them, and the database and the view outlast the manager, which is given plain pointers to
    // both. Keep this order when adding members.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    RecordingView m_view;
    QSharedPointer<OperationFlowManager> m_manager;
    QSharedPointer<ProviderRepository> m_repository;
    QSharedPointer<PrintService> m_printService;
    QSharedPointer<PaymentService> m_service;
};

// A QVERIFY that fails here makes Qt Test skip the test functions. The order matters: the balance
// and the catalogue need the open database, and init() needs the schemes loaded.
void TestPaymentService::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId, {otherOperatorId});
    QVERIFY(m_db);
    // The started process is later expected to report this currency as the operator's, see
    // providerNamedSchemeWins().
    QVERIFY(m_db->updateBalance(operatorCurrency, 0, 1000, operatorId));
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), catalogue(), {QStringLiteral("closed")}));
    // APP_SCHEMES must expand to a string literal at build time, since QStringLiteral accepts
    // nothing else.
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
}

void TestPaymentService::init()
{
    // The plug-in objects live in a manager shared by the whole program, so calls and forced
    // results from the previous row would still be there. Setting a dynamic property to an invalid
    // QVariant removes it, which puts the scheme back to its default answers.
    for (const QString& name : schemeNames) {
        const QSharedPointer<AbstractPaymentProcess> process = scheme(name);
        QVERIFY2(process, qPrintable(name));
        for (const char* property : {"calls", "startResult", "stopResult", "repeatResult", "duplicateResult",
                                     "copyResult", "handOutResult"})
            process->setProperty(property, QVariant());
    }
    m_view.calls.clear();
    m_manager.reset(new OperationFlowManager(m_db.data()));
    m_manager->setViewManager(&m_view);
    m_repository.reset(new ProviderRepository(m_db.data()));
    m_printService.reset(new PrintService);
    // Built last because it takes the other objects. A new service for each row starts with no
    // process of its own, whatever the previous row left running.
    m_service.reset(new PaymentService(m_db.data(), m_printService, m_repository, m_manager));
}

void TestPaymentService::cleanup()
{
    m_service.reset();
    m_manager.reset();
    // The default printer is held by a singleton and would outlive the row that installed it. The
    // "none" rows install nothing and count on it being cleared here.
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
}

// Gives null when no plug-in has this name or when it is not a payment process. The callers use
// the result unchecked, which holds for names in schemeNames because init() has verified them.
// This is the same object the service runs, so the tests can compare it with the manager's current
// process.
QSharedPointer<AbstractPaymentProcess> TestPaymentService::scheme(const QString& name) const
{
    return PluginsSystem::PluginsManager::instance()->plugin(name).objectCast<AbstractPaymentProcess>();
}

QStringList TestPaymentService::calls(const QString& name) const
{
    return scheme(name)->property("calls").toStringList();
}

// Stores a successful payment in the given state and returns its id, which callers check to be
// above zero. The provider is read as operatorId even when the payment is stored for another user.
// A parentPtId other than zero marks the payment as a follow-up: with parent 7, the call passes 7
// and operator 5 as the parent's owner, and with 0 it passes 0 for both.
qlonglong TestPaymentService::storePayment(const QString& providerId, PaymentStateCode::CodeId state, qint32 userId,
                                           qlonglong parentPtId)
{
    const Provider stored = m_db->getProvider(providerId, operatorId);
    return m_db->addPayment(stored, FieldShortInfoList(), 100, 1, userId, false, state, PaymentResultCode::Success,
                            false, QString(), parentPtId, parentPtId ? operatorId : 0);
}

// Turns the operation word of a table row into the service call. "fiscal copy" and "copy" differ
// only in the last argument. QFAIL leaves this method alone, so the calling test runs on, though
// it is already marked as failed.
void TestPaymentService::run(const QString& operation, qlonglong paymentId, qint32 userId)
{
    if (operation == QLatin1String("retry"))
        m_service->retryPayment(paymentId, userId);
    else if (operation == QLatin1String("duplicate"))
        m_service->duplicatePayment(paymentId, userId);
    else if (operation == QLatin1String("return"))
        m_service->returnPayment(paymentId, userId);
    else if (operation == QLatin1String("fiscal copy"))
        m_service->makeCheckCopy(paymentId, userId, true);
    else if (operation == QLatin1String("copy"))
        m_service->makeCheckCopy(paymentId, userId, false);
    else if (operation == QLatin1String("hand out"))
        m_service->handOutPayOut(paymentId, userId);
    else
        QFAIL("unknown operation");
}

// The provider lists only "default", yet "kvant" must start: an installed scheme named like the
// provider id, compared in lower case, goes before the provider's own list.
void TestPaymentService::providerNamedSchemeWins()
{
    m_service->startPayment(provider(QStringLiteral("KVANT"), {QStringLiteral("default")}));

    QCOMPARE(calls(QStringLiteral("kvant")), QStringList{QStringLiteral("start")});
    QVERIFY(calls(QStringLiteral("default")).isEmpty());
    // Beyond the choice itself, the process must have become the manager's current one and must
    // have been given the provider, the currency and the operator.
    const QSharedPointer<AbstractPaymentProcess> kvant = scheme(QStringLiteral("kvant"));
    QCOMPARE(m_manager->currentProcess(), kvant.objectCast<OperationFlow>());
    QCOMPARE(kvant->provider().providerId, QStringLiteral("KVANT"));
    QCOMPARE(kvant->userCurrencyId(), operatorCurrency);
    QCOMPARE(kvant->userId(), operatorId);
}

void TestPaymentService::schemeChoice_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<QString>("started");

    // The id rule has exceptions. A plug-in that is no payment process is passed over, and
    // "refund" and "identification" are installed but must not be chosen by provider id. In all
    // three rows the choice falls back to the provider's list.
    QTest::newRow("provider-named plug-in that is no process") << "notaprocess" << QStringList{"default"} << "default";
    QTest::newRow("refund never by provider id") << "Refund" << QStringList{"default"} << "default";
    QTest::newRow("identification never by provider id") << "identification" << QStringList{"default"} << "default";
    // "mts" wins over "default" from either place in the list and in either case. Without it the
    // first installed name counts: for "p3", "absent" is skipped, "Default" matches as "default",
    // and "banktransfer" is not reached.
    QTest::newRow("mts preferred wherever it stands") << "p1" << QStringList{"default", "mts"} << "mts";
    QTest::newRow("mts in capitals") << "p2" << QStringList{"MTS", "default"} << "mts";
    QTest::newRow("first installed, in lower case") << "p3" << QStringList{"absent", "Default", "banktransfer"}
                                                     << "default";
}

void TestPaymentService::schemeChoice()
{
    QFETCH(QString, providerId);
    QFETCH(QStringList, schemes);
    QFETCH(QString, started);

    m_service->startPayment(provider(providerId, schemes));

    QCOMPARE(calls(started), QStringList{QStringLiteral("start")});
    QCOMPARE(m_manager->currentProcess(), scheme(started).objectCast<OperationFlow>());
    QCOMPARE(scheme(started)->provider().providerId, providerId);
    // Starting the right scheme is not enough; no other scheme may have been called on the way.
    for (const QString& other : schemeNames) {
        if (other != started)
            QVERIFY2(calls(other).isEmpty(), qPrintable(other));
    }
}

void TestPaymentService::noSchemeLeavesNoProcess_data()
{
    QTest::addColumn<QStringList>("schemes");

    QTest::newRow("no schemes") << QStringList();
    QTest::newRow("none installed") << QStringList{"absent", "velmont"};
}

// The id "p4" matches no scheme in the list, so the choice rests on the provider's schemes alone.
// An empty list and a list of names that are not installed must end in the same error.
void TestPaymentService::noSchemeLeavesNoProcess()
{
    QFETCH(QStringList, schemes);

    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    // Created after the first start, so it counts only what the refused start and the later finish
    // bring about.
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);

    QCOMPARE(refusal([&] { m_service->startPayment(provider(QStringLiteral("p4"), schemes)); }),
             QStringLiteral("PaymentServiceException: Payment process creation error"));

    // The service let go of the earlier process before it chose.
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, true));
    // A service still connected to the first process would give 1 here, as it does in
    // inactiveProviderRefusedFirst().
    QCOMPARE(registered.count(), 0);
}

// The active flag is checked before the service lets go of the running process. This is the
// opposite of a missing scheme, where the earlier process is already lost when the error comes.
void TestPaymentService::inactiveProviderRefusedFirst()
{
    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);

    // "mts" is installed and would start, so the refusal can come only from the cleared flag.
    Provider closed = provider(QStringLiteral("beeline"), {QStringLiteral("mts")});
    closed.active = false;
    QCOMPARE(refusal([&] { m_service->startPayment(closed); }),
             QStringLiteral("PaymentServiceException: Provider not active for current user"));
    QVERIFY(calls(QStringLiteral("mts")).isEmpty());
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("start")});

    // The earlier process is still this service's.
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, true));
    QCOMPARE(registered.count(), 1);
    // The signal carries the provider of the finished process, not of the refused one, and then
    // the flag that was passed to finish.
    QCOMPARE(registered.first().at(0).value<Provider>().providerId, QStringLiteral("water"));
    QCOMPARE(registered.first().at(1).toBool(), true);
}

void TestPaymentService::refusedStartReleasesProcess()
{
    // Makes the scheme decline its own start. The service must turn that into an error and also
    // drop the process, so that a late finish registers nothing.
    scheme(QStringLiteral("default"))->setProperty("startResult", false);
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);

    QCOMPARE(refusal([&] { m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")})); }),
             QStringLiteral("PaymentServiceException: Error on start of payment process"));
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, false));
    QCOMPARE(registered.count(), 0);
}

// When the running process will not stop, the exception must reach the caller as a
// StopProcessException and not be wrapped in the service's own class; the prefix added by
// refusal() tells them apart. The new scheme is not started.
void TestPaymentService::stopRefusalPassesThrough()
{
    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    scheme(QStringLiteral("default"))->setProperty("stopResult", false);
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);

    QCOMPARE(refusal([&] { m_service->startPayment(provider(QStringLiteral("beeline"), {QStringLiteral("mts")})); }),
             QStringLiteral("StopProcessException: Current payment process can not be stopped"));
    QVERIFY(calls(QStringLiteral("mts")).isEmpty());
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, true));
    // The service has let go of the earlier process by the time the stop is refused, so its finish
    // is no longer reported.
    QCOMPARE(registered.count(), 0);
}

void TestPaymentService::customerPhoneAskedForOnlineRegister_data()
{
    QTest::addColumn<QString>("printer");
    QTest::addColumn<bool>("asked");

    QTest::newRow("no printer") << "none" << false;
    QTest::newRow("plain printer") << "plain" << false;
    QTest::newRow("fiscal register") << "fiscal" << false;
    QTest::newRow("online fiscal register") << "online" << true;
}

void TestPaymentService::customerPhoneAskedForOnlineRegister()
{
    QFETCH(QString, printer);
    QFETCH(bool, asked);

    // The printer has to be in place before startPayment(), as the phone request is read from the
    // process right after the start. Comparison binds tighter than assignment, so "online" becomes
    // true for the "online" row and false for "fiscal".
    if (printer == QLatin1String("plain"))
        installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    else if (printer != QLatin1String("none"))
        installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"))->online = printer == QLatin1String("online");

    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    QCOMPARE(scheme(QStringLiteral("default"))->property("needEnterCustomerPhone").toBool(), asked);
}

void TestPaymentService::receiptsPrintedUntilFinished()
{
    auto printer = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);
    const QSharedPointer<AbstractPaymentProcess> process = scheme(QStringLiteral("default"));
    PrintablePaymentReceipt receipt;
    receipt.text = QStringLiteral("Receipt 1");
    receipt.toDevice = true;

    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    QMetaObject::invokeMethod(process.data(), "sendReceipt", Q_ARG(PrintablePaymentReceipt, receipt));
    // The filter leaves out whatever else the printer recorded and compares only the printed text.
    QCOMPARE(printer->calls.filter(QStringLiteral("printString")), QStringList{QStringLiteral("printString Receipt 1")});

    QMetaObject::invokeMethod(process.data(), "finish", Q_ARG(bool, true));
    QCOMPARE(registered.count(), 1);
    QCOMPARE(registered.first().at(0).value<Provider>().providerId, QStringLiteral("water"));
    QVERIFY(m_view.calls.contains(QStringLiteral("close")));

    // The finished process no longer reaches the service.
    QMetaObject::invokeMethod(process.data(), "sendReceipt", Q_ARG(PrintablePaymentReceipt, receipt));
    QMetaObject::invokeMethod(process.data(), "finish", Q_ARG(bool, false));
    QCOMPARE(printer->calls.filter(QStringLiteral("printString")).size(), 1);
    QCOMPARE(registered.count(), 1);

    // The same scheme object serves the next payment, connected once.
    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    receipt.text = QStringLiteral("Receipt 2");
    QMetaObject::invokeMethod(process.data(), "sendReceipt", Q_ARG(PrintablePaymentReceipt, receipt));
    QMetaObject::invokeMethod(process.data(), "finish", Q_ARG(bool, false));
    // A connection left over from the first payment would print this receipt twice and would bring
    // the signal count below to 3 instead of 2.
    QCOMPARE(printer->calls.filter(QStringLiteral("printString Receipt 2")).size(), 1);
    QCOMPARE(registered.count(), 2);
    QCOMPARE(registered.last().at(1).toBool(), false);
}

void TestPaymentService::storedPaymentActions_data()
{
    // "started" is the scheme expected to do the work, and "call" is the one entry it should
    // record, with %1 standing for the id of the payment stored by the test.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("started");
    QTest::addColumn<QString>("call");

    // Qt Test wants each value in the type of its column, here int, so the enum values are
    // converted before they are streamed in.
    const int paid = PaymentStateCode::PsComplete;
    QTest::newRow("repeat") << "retry" << "water" << paid << "default" << "repeatPayment %1";
    QTest::newRow("repeat of a failed payment") << "retry" << "water" << int(PaymentStateCode::PsPayError)
                                                << "default" << "repeatPayment %1";
    QTest::newRow("duplicate") << "duplicate" << "water" << paid << "default" << "duplicatePayment %1";
    // Returns go to the "refund" scheme whatever the provider lists, and they run as its
    // repeatPayment. A payment already returned is not returned twice: the same operation then
    // only copies its documents.
    QTest::newRow("return") << "return" << "water" << paid << "refund" << "repeatPayment %1";
    QTest::newRow("return of an inactive provider's payment") << "return" << "closed" << paid << "refund"
                                                              << "repeatPayment %1";
    QTest::newRow("returned payment's documents again") << "return" << "water" << int(PaymentStateCode::PsReturned)
                                                        << "refund" << "copyRecipe %1 nonfiscal";
    QTest::newRow("fiscal copy") << "fiscal copy" << "water" << paid << "default" << "copyRecipe %1 fiscal";
    // The scheme comes from the stored provider by the usual preference, so "beeline" with
    // "default" and "mts" is copied by "mts". An inactive provider does not stop a copy or a
    // return, unlike a retry or a duplicate.
    QTest::newRow("copy") << "copy" << "beeline" << paid << "mts" << "copyRecipe %1 nonfiscal";
    QTest::newRow("copy of an inactive provider's payment") << "copy" << "closed" << paid << "default"
                                                            << "copyRecipe %1 nonfiscal";
    // The scheme of a pay-out hands its cash out.
    QTest::newRow("hand out") << "hand out" << "water" << paid << "default" << "handOutCash %1";
}

void TestPaymentService::storedPaymentActions()
{
    QFETCH(QString, operation);
    QFETCH(QString, providerId);
    QFETCH(int, state);
    QFETCH(QString, started);
    QFETCH(QString, call);

    // Each row stores a payment of its own, so states left by earlier rows have no effect.
    const qlonglong paymentId = storePayment(providerId, PaymentStateCode::CodeId(state));
    QVERIFY(paymentId > 0);
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);

    run(operation, paymentId, operatorId);

    // The scheme's own flow begins with the call: the service starts nothing.
    QCOMPARE(calls(started), QStringList{call.arg(paymentId)});
    const QSharedPointer<AbstractPaymentProcess> process = scheme(started);
    QCOMPARE(m_manager->currentProcess(), process.objectCast<OperationFlow>());
    // A return is handed a provider with an empty id that lists only "refund". The registered
    // signal therefore carries an empty id as well, while the other operations keep the payment's
    // real provider.
    const Provider handed = process->provider();
    if (started == QLatin1String("refund")) {
        QVERIFY(handed.providerId.isEmpty());
        QCOMPARE(handed.paySchemas, QStringList{QStringLiteral("refund")});
    } else {
        QCOMPARE(handed.providerId, providerId);
    }

    QMetaObject::invokeMethod(process.data(), "finish", Q_ARG(bool, true));
    QCOMPARE(registered.count(), 1);
    QCOMPARE(registered.first().at(0).value<Provider>().providerId, handed.providerId);
}

void TestPaymentService::storedPaymentRefusals_data()
{
    // "payment" names the kind of payment the test prepares, and "declining" the scheme told to
    // refuse. Where it is empty, the service refuses before it touches a process and the earlier
    // one stays connected. Where a scheme declines, the earlier process has already been given up.
    QTest::addColumn<QString>("operation");
    QTest::addColumn<QString>("payment");
    QTest::addColumn<QString>("declining");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("keepsEarlierProcess");

    const QString notFound = QStringLiteral("Payment with id %1 not found");
    const QString notActive = QStringLiteral("Provider not active for current user");
    const QString notSupported = QStringLiteral("Operation not supported for this payment");
    // Both lookup failures hold for each of the five operations, which gives ten rows with
    // formatted names.
    for (const char* operation : {"retry", "duplicate", "return", "copy", "hand out"}) {
        QTest::addRow("%s of a missing payment", operation) << operation << "missing" << QString() << notFound << true;
        QTest::addRow("%s of another operator's payment", operation)
            << operation << "other operator" << QString() << notFound << true;
    }
    QTest::newRow("retry of an inactive provider's payment") << "retry" << "inactive" << QString() << notActive << true;
    QTest::newRow("duplicate of an inactive provider's payment") << "duplicate" << "inactive" << QString()
                                                                 << notActive << true;
    QTest::newRow("retry of a repeated payment") << "retry" << "repeated" << QString() << notSupported << true;
    QTest::newRow("retry declined") << "retry" << "paid" << "default" << notSupported << false;
    QTest::newRow("duplicate declined") << "duplicate" << "paid" << "default" << notSupported << false;
    QTest::newRow("return declined") << "return" << "paid" << "refund" << notSupported << false;
    QTest::newRow("copy declined") << "copy" << "paid" << "default" << notSupported << false;
    // A scheme that pays nothing out.
    QTest::newRow("hand out declined") << "hand out" << "paid" << "default" << notSupported << false;
}

void TestPaymentService::storedPaymentRefusals()
{
    QFETCH(QString, operation);
    QFETCH(QString, payment);
    QFETCH(QString, declining);
    QFETCH(QString, message);
    QFETCH(bool, keepsEarlierProcess);

    qlonglong paymentId = missingPaymentId;
    qint32 userId = operatorId;
    // The payment exists and is asked for with its true owner, yet it must be reported as not
    // found, because the service works for operatorId.
    if (payment == QLatin1String("other operator")) {
        paymentId = storePayment(QStringLiteral("water"), PaymentStateCode::PsComplete, otherOperatorId);
        userId = otherOperatorId;
    } else if (payment == QLatin1String("inactive")) {
        paymentId = storePayment(QStringLiteral("closed"), PaymentStateCode::PsComplete);
    } else if (payment == QLatin1String("repeated")) {
        // The second payment names the first as its parent, which makes the first one already
        // repeated; a retry of it must be refused.
        paymentId = storePayment(QStringLiteral("water"), PaymentStateCode::PsComplete);
        QVERIFY(storePayment(QStringLiteral("water"), PaymentStateCode::PsPrepared, operatorId, paymentId) > 0);
    } else if (payment == QLatin1String("paid")) {
        paymentId = storePayment(QStringLiteral("water"), PaymentStateCode::PsComplete);
    }
    QVERIFY(paymentId > 0);
    // The four results are switched off together, so the row need not say which call its operation
    // ends in; a return, for example, ends in repeatPayment. "mts" is not a declining scheme in
    // the table, so the earlier payment below still starts.
    if (!declining.isEmpty()) {
        for (const char* property : {"repeatResult", "duplicateResult", "copyResult", "handOutResult"})
            scheme(declining)->setProperty(property, false);
    }

    // An earlier payment of another scheme is running.
    m_service->startPayment(provider(QStringLiteral("beeline"), {QStringLiteral("mts")}));
    QSignalSpy registered(m_service.data(), &PaymentService::paymentRegistered);

    // Only the "not found" text has a %1 to fill. Calling arg() on a text without a placeholder
    // would make Qt print a warning.
    QCOMPARE(refusal([&] { run(operation, paymentId, userId); }),
             QStringLiteral("PaymentServiceException: ")
                 + (message.contains(QLatin1String("%1")) ? message.arg(paymentId) : message));

    // "mts" is left out because it holds the start of the earlier payment, and the declining
    // scheme because it has recorded the one call it refused.
    for (const QString& name : schemeNames) {
        if (name != declining && name != QLatin1String("mts"))
            QVERIFY2(calls(name).isEmpty(), qPrintable(name));
    }
    if (!declining.isEmpty())
        QCOMPARE(calls(declining).size(), 1);
    QMetaObject::invokeMethod(scheme(QStringLiteral("mts")).data(), "finish", Q_ARG(bool, true));
    QCOMPARE(registered.count(), keepsEarlierProcess ? 1 : 0);
    if (!declining.isEmpty()) {
        // The declining scheme is let go of as well.
        QMetaObject::invokeMethod(scheme(declining).data(), "finish", Q_ARG(bool, true));
        // Still 0 from the check above, as the rows with a declining scheme expect nothing from
        // the earlier process either.
        QCOMPARE(registered.count(), 0);
    }
}

void TestPaymentService::fiscalCopyOffered_data()
{
    QTest::addColumn<QString>("printer");
    // What is known of the payment's fiscal check: nothing, its record, or
    // how the register settled a close it had not confirmed.
    QTest::addColumn<QString>("check");
    QTest::addColumn<bool>("offered");

    // A fiscal copy is offered only with a fiscal register and only when no fiscal check can exist
    // for the payment. Doubt counts against it: an unknown or unsettled check blocks the copy just
    // like a recorded one, and only a check settled as not issued frees it again.
    QTest::newRow("no printer") << "none" << "none" << false;
    QTest::newRow("plain printer") << "plain" << "none" << false;
    QTest::newRow("fiscal register") << "fiscal" << "none" << true;
    QTest::newRow("online fiscal register") << "online" << "none" << true;
    QTest::newRow("fiscal receipt made already") << "fiscal" << "recorded" << false;
    QTest::newRow("fiscal check may have been issued") << "fiscal" << "unknown" << false;
    QTest::newRow("fiscal check left to the operator") << "fiscal" << "unsettled" << false;
    QTest::newRow("fiscal check settled as issued") << "fiscal" << "issued" << false;
    QTest::newRow("fiscal check settled as not issued") << "fiscal" << "not issued" << true;
}

void TestPaymentService::fiscalCopyOffered()
{
    QFETCH(QString, printer);
    QFETCH(QString, check);
    QFETCH(bool, offered);

    if (printer == QLatin1String("plain"))
        installDefaultPrinter<RecordingPrinter>(QStringLiteral("Slip printer"));
    else if (printer != QLatin1String("none"))
        installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"))->online = printer == QLatin1String("online");
    const qlonglong paymentId = storePayment(QStringLiteral("water"), PaymentStateCode::PsComplete);
    if (check == QLatin1String("recorded"))
        QVERIFY(m_db->addFiscalPayment(paymentId, operatorId, 3, 55));
    // The check is kept with the numbers 3 and 54, and the row decides what was seen afterwards.
    // 54 is unchanged and goes with NotIssued, 55 is one further and goes with Issued, and 57 is
    // too far on to tell and goes with Unsettled.
    if (check != QLatin1String("none") && check != QLatin1String("recorded")) {
        QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(paymentId, operatorId, 3, 54)));
        // Read back from the database so that the fields not set below keep their stored values.
        FiscalCheckOutcome settled = m_db->fiscalCheckOutcome(paymentId, operatorId);
        settled.seenSession = 3;
        settled.seenReceipt = check == QLatin1String("not issued") ? 54 : check == QLatin1String("issued") ? 55 : 57;
        settled.state = check == QLatin1String("not issued") ? FiscalCheckOutcome::NotIssued
                        : check == QLatin1String("issued")   ? FiscalCheckOutcome::Issued
                                                             : FiscalCheckOutcome::Unsettled;
        // For "unknown" the prepared outcome is dropped, which leaves the kept check without an
        // answer.
        if (check != QLatin1String("unknown"))
            QVERIFY(m_db->settleFiscalCheck(settled));
    }

    QCOMPARE(m_service->canMakeFiscalCopy(paymentId, operatorId), offered);

    // A fiscal copy asked for all the same, as an answer given before the
    // check went unknown would.
    if (printer != QLatin1String("fiscal"))
        return;
    // The service must decide again on the call itself: the copy goes through exactly when it was
    // offered. Otherwise the exception names the payment and the scheme is not called at all.
    try {
        m_service->makeCheckCopy(paymentId, operatorId, true);
        QVERIFY(offered);
        QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("copyRecipe %1 fiscal").arg(paymentId)});
    } catch (const PaymentServiceException& e) {
        QVERIFY(!offered);
        QCOMPARE(e.message(), QStringLiteral("Payment No. %1 has a fiscal check, or one the fiscal register may have "
                                             "issued: no second fiscal check is printed for it.")
                                  .arg(paymentId));
        QVERIFY(calls(QStringLiteral("default")).isEmpty());
    }
}

// The class with Q_OBJECT is defined in a .cpp file, so the moc output has to be included below,
// after the full class definition, or the program will not link.
QTEST_MAIN(TestPaymentService)

#include "tst_paymentservice.moc"
