/*
 * Checks which providers, groups and transfer operations each edition offers, and when it
 * announces a new balance or catalogue. A test stores a catalogue in the database, builds new
 * services with makeServices, then creates applications on top of them as local objects. The test
 * schemes keep a record in their "calls" property and end a payment when their "finish" is
 * invoked. The database and the loaded schemes live through the whole run, so balances, cash and
 * plug-ins carry over from one test to the next.
 */
#include "catalogueids.h"
#include "defaultapplication.h"
#include "dravikapplication.h"
#include "operationflowmanager.h"
#include "paymentservice.h"
#include "printservice.h"
#include "providerrepository.h"
#include "servicesetup.h"
#include "velmontapplication.h"

#include <operationflow/abstractpaymentprocess.h>

#include <QSignalSpy>
#include <QTimer>
#include <QtTest>

#include <functional>

namespace {

// The operator signed in for the whole run; balances, cash-ins and catalogues are stored for this
// id.
const int operatorId = 5;

using CatalogueIds::ids;
using ServiceSetup::provider;

} // namespace

// The editions' application objects with the real provider repository,
// payment service and process manager over the program's database worker,
// and the test payment schemes.
class TestApplications : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs initTestCase once, init and cleanup around every test function and every data
    // row, and the tests in the order of their declaration.
    void initTestCase();
    void init();
    void cleanup();

    // First: it needs the identification check not yet installed.
    void transfersNeedBothIdentificationSchemes();
    void balanceFiguresFromDatabase();
    void successfulPaymentRefreshesAndRaisesPriority();
    void failedPaymentChangesNothing();
    void providerFilter_data();
    void providerFilter();
    void editionsExcludeTheirSchemes_data();
    void editionsExcludeTheirSchemes();
    void groupsOfListedProviders();
    void transferOperationsStartTheirProviders();
    void inactiveTransferProviderUnavailable();
    void cardTransferFallsBackToRsb();
    void grantNeedsCashInTheBox();
    void refreshRecomputesWhateverItsResult();
    void firmEditionsAnnounceEveryRefresh();

private:
    void makeServices();
    QSharedPointer<AbstractPaymentProcess> scheme(const QString& name) const;
    QStringList calls(const QString& name) const;
    void loadIdentificationCheck();

    // Declared before m_db: members are destroyed in reverse order, so m_db lets go of the worker
    // before the files object goes.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    // Read once in initTestCase. The applications are given its address and activeUser returns
    // that same pointer, so it has to outlive them.
    UserInfo m_user;
    QSharedPointer<OperationFlowManager> m_manager;
    QSharedPointer<ProviderRepository> m_repository;
    QSharedPointer<PaymentService> m_service;
    // The callback of the latest refresh request, empty until an application asks for one. A test
    // ends the refresh by calling it with true for success or false for failure.
    std::function<void(bool)> m_updateCallback;
};

void TestApplications::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    QVERIFY(m_db->getUserInfo(operatorId, m_user));
    // Only the main folder is loaded here. The identification check is in the extra folder, which
    // has to wait until the first test has seen the program without it.
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
}

void TestApplications::init()
{
    // The scheme objects belong to the process-wide plug-in manager and outlast each test, so
    // without this a "start" recorded earlier would still be there in the next comparison. An
    // invalid QVariant reads back as an empty list.
    for (const QString& name : PluginsSystem::PluginsManager::instance()->findWithType(QStringLiteral("payscheme"))) {
        if (const QSharedPointer<AbstractPaymentProcess> process = scheme(name))
            process->setProperty("calls", QVariant());
    }
    // A callback left from the test before would let the check for a refresh request pass without
    // any request, and could call into objects that are gone.
    m_updateCallback = nullptr;
}

void TestApplications::cleanup()
{
    // Released in the reverse order of their creation. The applications are locals of the test
    // functions, so they are already destroyed by now, even when a failed check returned early.
    m_service.reset();
    m_repository.reset();
    m_manager.reset();
}

// Call this after storing the catalogue and loading the schemes, and before creating an
// application. A catalogue stored later shows only after a refresh that succeeded, as
// refreshRecomputesWhateverItsResult proves. The service comes last because it takes the other
// two.
void TestApplications::makeServices()
{
    m_manager.reset(new OperationFlowManager(m_db.data()));
    m_repository.reset(new ProviderRepository(m_db.data()));
    // The start-up's listener: the callback is answered by the test.
    connect(m_repository.data(), &ProviderRepository::dateSourceUpdateRequested, m_repository.data(),
            [this](std::function<void(bool)> callback) { m_updateCallback = callback; }, Qt::DirectConnection);
    m_service.reset(
        new PaymentService(m_db.data(), QSharedPointer<PrintService>(new PrintService), m_repository, m_manager));
}

// Null when there is no plug-in of that name or it is not a payment process.
QSharedPointer<AbstractPaymentProcess> TestApplications::scheme(const QString& name) const
{
    return PluginsSystem::PluginsManager::instance()->plugin(name).objectCast<AbstractPaymentProcess>();
}

// What the scheme has recorded since init, for example {"start"} after one start, and an empty
// list when it was not called. The name must be that of an installed scheme, since the pointer is
// used without a test.
QStringList TestApplications::calls(const QString& name) const
{
    return scheme(name)->property("calls").toStringList();
}

// A folder loaded before adds nothing, so every test that needs the check calls this for itself
// and also works when run alone. The check then stays installed until the process ends.
void TestApplications::loadIdentificationCheck()
{
    ServiceSetup::loadSchemes(QStringLiteral(APP_EXTRA_SCHEMES));
}

void TestApplications::transfersNeedBothIdentificationSchemes()
{
    // Nothing here unloads a plug-in, so this test has to run before any that calls
    // loadIdentificationCheck; a changed order stops it at this line with the reason.
    QVERIFY2(!PluginsSystem::PluginsManager::instance()->plugins().contains(QStringLiteral("checkidentification")),
             "the identification check must not be installed yet");
    QVERIFY(ServiceSetup::storeCatalogue(
        m_db.data(), {provider(QStringLiteral("bank1"), {QStringLiteral("banktransfer")}),
                      provider(QStringLiteral("card1"), {QStringLiteral("cardtransfer")}),
                      provider(QStringLiteral("create1"), {QStringLiteral("createmoneytransfer")}),
                      provider(QStringLiteral("grant1"), {QStringLiteral("grantmoneytransfer")})}));
    // With 500 in the box, the pay-out of transfers can only be refused for the missing check and
    // not for lack of cash.
    QVERIFY(m_db->registerCashIn(500, QStringLiteral("Inspector"), 0, operatorId) > 0);
    makeServices();

    {
        // The block ends the application's life before makeServices replaces the services it was
        // built on.
        DefaultApplication application(&m_user, m_repository, m_service, m_manager);
        QVERIFY(!application.identificationEnable());
        QVERIFY(!application.bankTransferEnable());
        QVERIFY(!application.createMoneyTransferEnable());
        QVERIFY(!application.grantMoneyTransferEnable());
        QVERIFY(!application.cardTransferEnable());
        // The start methods are called although the operations are disabled: they have to refuse
        // by themselves and not rely on a caller asking first.
        application.startBankTransfer();
        application.startCreateMoneyTransfer();
        application.startGrantMoneyTransfer();
        application.startCardTransfer();
        application.startIdentification();
        // The "identification" scheme is already loaded, otherwise calls could not read it; what
        // is missing is its partner "checkidentification". One without the other is not enough.
        for (const char* name : {"banktransfer", "cardtransfer", "createmoneytransfer", "grantmoneytransfer",
                                 "identification"})
            QVERIFY2(calls(QString::fromLatin1(name)).isEmpty(), name);
        QVERIFY(m_manager->currentProcess().isNull());
    }

    // Once the check is installed, a new repository sees it.
    loadIdentificationCheck();
    // The catalogue is the same as above and only the set of plug-ins has grown, so the five
    // operations turn from unavailable to available because of the check alone.
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);
    QVERIFY(application.identificationEnable());
    QVERIFY(application.bankTransferEnable());
    QVERIFY(application.createMoneyTransferEnable());
    QVERIFY(application.grantMoneyTransferEnable());
    QVERIFY(application.cardTransferEnable());
}

void TestApplications::balanceFiguresFromDatabase()
{
    // The overdraft comes before the balance in this call: 50.5 is the overdraft and 1000.25 the
    // balance, as the figures below confirm.
    QVERIFY(m_db->updateBalance(643, 50.5, 1000.25, operatorId));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);
    QCOMPARE(application.activeUser(), &m_user);

    BalanceInfo figures = application.balance();
    QCOMPARE(figures.balance, 1000.25);
    QCOMPARE(figures.overdraft, 50.5);
    QCOMPARE(figures.currencyId, 643);
    // Compared with the database and not with a fixed sum, because the box still holds what
    // earlier tests put in, such as the first test's 500.
    QCOMPARE(figures.amountInCashBox, m_db->getAmountInCashBox());

    // Re-read every ten seconds.
    const QList<QTimer*> timers = application.findChildren<QTimer*>();
    // A second timer among the children would make the checks on the first one meaningless, so the
    // count is settled first.
    QCOMPARE(timers.size(), 1);
    QCOMPARE(timers.first()->interval(), 10000);
    QVERIFY(timers.first()->isActive());
    QVERIFY(!timers.first()->isSingleShot());

    QSignalSpy changed(&application, &BaseApplication::balanceChanged);
    QSignalSpy grantChanged(&application, &DefaultApplication::grantMoneyTransferEnableChanged);
    // The currency changes along with the sums, from 643 to 398, so a re-read that kept the old
    // currency would be noticed.
    QVERIFY(m_db->updateBalance(398, 0, 20, operatorId));
    QVERIFY(m_db->registerCashIn(120, QStringLiteral("Inspector"), 0, operatorId) > 0);
    // The slot is invoked by name to avoid a wait of ten seconds; invokeMethod answers false when
    // there is no such slot. The grant's signal is expected too, because paying out depends on the
    // cash in the box.
    QVERIFY(QMetaObject::invokeMethod(&application, "onUpdateBalanceTimerTimeout"));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(grantChanged.count(), 1);
    figures = application.balance();
    QCOMPARE(figures.balance, 20.0);
    QCOMPARE(figures.overdraft, 0.0);
    QCOMPARE(figures.currencyId, 398);
    QCOMPARE(figures.amountInCashBox, m_db->getAmountInCashBox());
    // The database is shared, so later tests get their balance in currency 643 back.
    QVERIFY(m_db->updateBalance(643, 0, 1000, operatorId));
}

void TestApplications::successfulPaymentRefreshesAndRaisesPriority()
{
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);
    const int priority = application.providerList().first().priority;
    QStringList order;
    connect(&application, &BaseApplication::balanceChanged, this, [&order] { order << QStringLiteral("balance"); });
    connect(&application, &DefaultApplication::providerListChanged, this,
            [&order] { order << QStringLiteral("providers"); });
    // Stored after the application was built, so the application has to pick up the 777 when the
    // payment ends.
    QVERIFY(m_db->updateBalance(643, 0, 777, operatorId));

    m_service->startPayment(application.providerList().first());
    // The scheme lives in this thread, so finish runs at once and the signals have arrived when
    // the call returns; no event loop is needed before comparing their order.
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, true));

    // The balance first, then the raised priority.
    QCOMPARE(order, (QStringList{QStringLiteral("balance"), QStringLiteral("providers")}));
    QCOMPARE(application.balance().balance, 777.0);
    QCOMPARE(application.providerList().first().priority, priority + 1);
    // The regular re-reading of the balance goes on after a payment.
    QVERIFY(application.findChild<QTimer*>()->isActive());

    // The provider is taken from the list again, now with the raised priority. The second payment
    // must build on that value: a start at 3 gives 4 and then 5, not 4 twice.
    m_service->startPayment(application.providerList().first());
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, true));
    QCOMPARE(application.providerList().first().priority, priority + 2);
    QVERIFY(m_db->updateBalance(643, 0, 1000, operatorId));
}

// Both editions share one service, so a single payment ending with false shows that neither of
// them announces anything and that the priority stays as it was.
void TestApplications::failedPaymentChangesNothing()
{
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);
    VelmontApplication velmont(&m_user, m_repository, m_service, m_manager);
    const int priority = application.providerList().first().priority;
    QSignalSpy changed(&application, &BaseApplication::balanceChanged);
    QSignalSpy listChanged(&application, &DefaultApplication::providerListChanged);
    QSignalSpy velmontChanged(&velmont, &BaseApplication::balanceChanged);

    m_service->startPayment(application.providerList().first());
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, false));

    QCOMPARE(changed.count(), 0);
    QCOMPARE(listChanged.count(), 0);
    QCOMPARE(velmontChanged.count(), 0);
    QCOMPARE(application.providerList().first().priority, priority);
}

// The rows fix how an active provider's schemes are read: in order and regardless of case, until
// one is either excluded or installed, and that one decides. {"absent", "default"} skips the
// unknown name and is listed through "default"; {"banktransfer", "default"} is hidden at its first
// name, while the reverse order is listed. When no name decides, as with an empty list, the
// provider is not listed.
void TestApplications::providerFilter_data()
{
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<bool>("active");
    QTest::addColumn<bool>("listed");

    QTest::newRow("installed") << QStringList{"default"} << true << true;
    QTest::newRow("inactive") << QStringList{"default"} << false << false;
    QTest::newRow("second scheme decides") << QStringList{"absent", "default"} << true << true;
    QTest::newRow("excluded first") << QStringList{"banktransfer", "default"} << true << false;
    QTest::newRow("installed first") << QStringList{"default", "banktransfer"} << true << true;
    QTest::newRow("excluded in other case") << QStringList{"BankTransfer", "default"} << true << false;
    QTest::newRow("installed in other case") << QStringList{"DEFAULT"} << true << true;
    QTest::newRow("nothing installed") << QStringList{"absent"} << true << false;
    QTest::newRow("no schemes") << QStringList() << true << false;
    // This scheme is installed, so it is its exclusion that hides the provider.
    QTest::newRow("identification excluded") << QStringList{"identification"} << true << false;
    // The grant is the one transfer scheme here that does not hide its provider.
    QTest::newRow("money-transfer grant listed") << QStringList{"grantmoneytransfer"} << true << true;
}

void TestApplications::providerFilter()
{
    QFETCH(QStringList, schemes);
    QFETCH(bool, active);
    QFETCH(bool, listed);

    // An inactive provider is one stored without a commission, which storeCatalogue then disables.
    // The provider "water" keeps one usable entry in the catalogue in every row.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("p1"), schemes),
                                                       provider(QStringLiteral("water"), {QStringLiteral("default")})},
                                         active ? QStringList() : QStringList{QStringLiteral("p1")}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);

    QCOMPARE(ids(application.providerList()).contains(QStringLiteral("p1")), listed);
    // Providers belong to group 10 unless told otherwise, so the list of a group must pass the
    // same filter as the full list.
    QCOMPARE(ids(application.providerList(10)).contains(QStringLiteral("p1")), listed);
}

// In the rows with "default" as second scheme an installed scheme is always at hand, so a false
// there means that the edition excludes the first one.
void TestApplications::editionsExcludeTheirSchemes_data()
{
    QTest::addColumn<QStringList>("schemes");
    QTest::addColumn<bool>("inDefault");
    QTest::addColumn<bool>("inVelmont");
    QTest::addColumn<bool>("inDravik");

    QTest::newRow("dravik scheme") << QStringList{"dravik", "default"} << true << false << true;
    QTest::newRow("velmont scheme") << QStringList{"velmont", "default"} << false << false << false;
    QTest::newRow("bank transfer") << QStringList{"banktransfer", "default"} << false << false << false;
    QTest::newRow("card transfer") << QStringList{"cardtransfer"} << false << false << false;
    QTest::newRow("plain") << QStringList{"mts"} << true << true << true;
}

void TestApplications::editionsExcludeTheirSchemes()
{
    QFETCH(QStringList, schemes);
    QFETCH(bool, inDefault);
    QFETCH(bool, inVelmont);
    QFETCH(bool, inDravik);

    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("p1"), schemes)}));
    makeServices();
    // All three work on the same repository, so any difference between their lists comes from the
    // editions themselves.
    DefaultApplication defaultEdition(&m_user, m_repository, m_service, m_manager);
    VelmontApplication velmont(&m_user, m_repository, m_service, m_manager);
    DravikApplication dravik(&m_user, m_repository, m_service, m_manager);

    QCOMPARE(ids(defaultEdition.providerList()), inDefault ? QStringList{QStringLiteral("p1")} : QStringList());
    QCOMPARE(ids(velmont.providerList()), inVelmont ? QStringList{QStringLiteral("p1")} : QStringList());
    QCOMPARE(ids(dravik.providerList()), inDravik ? QStringList{QStringLiteral("p1")} : QStringList());
}

// A group is listed only when one of its providers is. Group 20 has just the excluded "b" and
// group 40 just the inactive "d", so both drop out and 10 and 30 remain. Provider "c" is in both
// of these, yet stands once in the full list.
void TestApplications::groupsOfListedProviders()
{
    QVERIFY(ServiceSetup::storeCatalogue(
        m_db.data(),
        {provider(QStringLiteral("a"), {QStringLiteral("default")}, {10}),
         provider(QStringLiteral("b"), {QStringLiteral("banktransfer")}, {20}),
         provider(QStringLiteral("c"), {QStringLiteral("mts")}, {30, 10}),
         provider(QStringLiteral("d"), {QStringLiteral("default")}, {40})},
        {QStringLiteral("d")}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);

    QCOMPARE(ids(application.groupList()), (QList<int>{10, 30}));
    QCOMPARE(ids(application.providerList(10)), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(ids(application.providerList(30)), QStringList{QStringLiteral("c")});
    QVERIFY(application.providerList(20).isEmpty());
    QVERIFY(application.providerList(40).isEmpty());
    QCOMPARE(ids(application.providerList()), (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
}

void TestApplications::transferOperationsStartTheirProviders()
{
    loadIdentificationCheck();
    QVERIFY(ServiceSetup::storeCatalogue(
        m_db.data(), {provider(QStringLiteral("bank1"), {QStringLiteral("banktransfer")}),
                      provider(QStringLiteral("bank2"), {QStringLiteral("banktransfer")}),
                      provider(QStringLiteral("card1"), {QStringLiteral("cardtransfer")}),
                      provider(QStringLiteral("create1"), {QStringLiteral("createmoneytransfer")}),
                      provider(QStringLiteral("grant1"), {QStringLiteral("grantmoneytransfer")}),
                      provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    // The box may be empty when this test runs alone, and the grant would then not start.
    QVERIFY(m_db->registerCashIn(50, QStringLiteral("Inspector"), 0, operatorId) > 0);
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);

    // Each entry holds the call to make, then the scheme it must start and the provider that
    // scheme must be given. There are two bank transfer providers, and the first one, "bank1", is
    // expected.
    const QList<QPair<std::function<void()>, QPair<QString, QString>>> operations = {
        {[&] { application.startBankTransfer(); }, {QStringLiteral("banktransfer"), QStringLiteral("bank1")}},
        {[&] { application.startCreateMoneyTransfer(); },
         {QStringLiteral("createmoneytransfer"), QStringLiteral("create1")}},
        {[&] { application.startGrantMoneyTransfer(); },
         {QStringLiteral("grantmoneytransfer"), QStringLiteral("grant1")}},
        {[&] { application.startCardTransfer(); }, {QStringLiteral("cardtransfer"), QStringLiteral("card1")}},
    };
    // No finish is invoked in between, so each operation starts while the one before it has not
    // ended.
    for (const auto& operation : operations) {
        operation.first();
        const QString schemeName = operation.second.first;
        QCOMPARE(calls(schemeName), QStringList{QStringLiteral("start")});
        // The provider the scheme holds tells which catalogue entry was handed to it, which the
        // recorded "start" alone does not.
        QCOMPARE(scheme(schemeName)->provider().providerId, operation.second.second);
    }

    application.startIdentification();
    QCOMPARE(calls(QStringLiteral("identification")), QStringList{QStringLiteral("start")});
    // Identification is started without a provider from the catalogue, so the check is that the
    // manager's current process is the scheme object itself.
    QCOMPARE(m_manager->currentProcess(), scheme(QStringLiteral("identification")).objectCast<OperationFlow>());

    // The transfer providers stay out of the lists, except the grant's.
    QCOMPARE(ids(application.providerList()), (QStringList{QStringLiteral("grant1"), QStringLiteral("water")}));
}

void TestApplications::inactiveTransferProviderUnavailable()
{
    loadIdentificationCheck();
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(),
                                         {provider(QStringLiteral("bank1"), {QStringLiteral("banktransfer")}),
                                          provider(QStringLiteral("water"), {QStringLiteral("default")})},
                                         {QStringLiteral("bank1")}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);

    // Identification is available, so the transfer can only be refused because its provider is
    // inactive.
    QVERIFY(application.identificationEnable());
    QVERIFY(!application.bankTransferEnable());
    application.startBankTransfer();
    QVERIFY(calls(QStringLiteral("banktransfer")).isEmpty());
}

// No provider here has the "cardtransfer" scheme. The operation then takes the provider whose id
// is "RSB" and starts it through its own scheme, "default".
void TestApplications::cardTransferFallsBackToRsb()
{
    loadIdentificationCheck();
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("RSB"), {QStringLiteral("default")}),
                                                       provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);

    QVERIFY(application.cardTransferEnable());
    application.startCardTransfer();
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("start")});
    // "water" uses the same scheme, so only the provider id proves that the right one was started.
    QCOMPARE(scheme(QStringLiteral("default"))->provider().providerId, QStringLiteral("RSB"));
}

void TestApplications::grantNeedsCashInTheBox()
{
    loadIdentificationCheck();
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(),
                                         {provider(QStringLiteral("grant1"), {QStringLiteral("grantmoneytransfer")})}));
    // Empties the box of what earlier tests left in it. Zero is accepted as a result here, while a
    // cash-in must return a number above zero.
    QVERIFY(m_db->registerEncashment(QStringLiteral("Inspector"), 0, operatorId) >= 0);
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);

    QVERIFY(!application.grantMoneyTransferEnable());
    application.startGrantMoneyTransfer();
    QVERIFY(calls(QStringLiteral("grantmoneytransfer")).isEmpty());

    QSignalSpy grantChanged(&application, &DefaultApplication::grantMoneyTransferEnableChanged);
    // The smallest sum will do: any cash above zero makes the grant available.
    QVERIFY(m_db->registerCashIn(0.01, QStringLiteral("Inspector"), 0, operatorId) > 0);
    // The new cash is not noticed yet. The application works with the figure it read last, until
    // the timer's slot reads it again and announces the change.
    QVERIFY(!application.grantMoneyTransferEnable());
    QVERIFY(QMetaObject::invokeMethod(&application, "onUpdateBalanceTimerTimeout"));
    QCOMPARE(grantChanged.count(), 1);
    QVERIFY(application.grantMoneyTransferEnable());
    application.startGrantMoneyTransfer();
    QCOMPARE(calls(QStringLiteral("grantmoneytransfer")), QStringList{QStringLiteral("start")});
}

void TestApplications::refreshRecomputesWhateverItsResult()
{
    loadIdentificationCheck();
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    makeServices();
    DefaultApplication application(&m_user, m_repository, m_service, m_manager);
    QVERIFY(!application.bankTransferEnable());
    QStringList order;
    connect(&application, &DefaultApplication::groupListChanged, this, [&order] { order << QStringLiteral("groups"); });
    connect(&application, &DefaultApplication::providerListChanged, this,
            [&order] { order << QStringLiteral("providers"); });
    connect(&application, &DefaultApplication::identificationEnableChanged, this,
            [&order] { order << QStringLiteral("identification"); });
    connect(&application, &DefaultApplication::grantMoneyTransferEnableChanged, this,
            [&order] { order << QStringLiteral("grant"); });
    connect(&application, &DefaultApplication::bankTransferEnableChanged, this,
            [&order] { order << QStringLiteral("bank"); });
    connect(&application, &DefaultApplication::createMoneyTransferEnableChanged, this,
            [&order] { order << QStringLiteral("create"); });
    connect(&application, &DefaultApplication::cardTransferEnableChanged, this,
            [&order] { order << QStringLiteral("card"); });
    // The seven signals in the order they must come, the same after a failed refresh as after a
    // successful one.
    const QStringList seven = {QStringLiteral("groups"),   QStringLiteral("providers"), QStringLiteral("identification"),
                               QStringLiteral("grant"),    QStringLiteral("bank"),      QStringLiteral("create"),
                               QStringLiteral("card")};

    // The gateway now lists a bank transfer provider, but the refresh failed.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(),
                                         {provider(QStringLiteral("bank1"), {QStringLiteral("banktransfer")}),
                                          provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    // This only asks for a refresh: the repository emits its request, the listener from
    // makeServices keeps the callback, and nothing is recomputed until the test calls it.
    application.updateProviderList();
    QVERIFY(m_updateCallback);
    m_updateCallback(false);
    QCOMPARE(order, seven);
    // All seven signals came, but the stored "bank1" was not taken over because the refresh
    // reported failure.
    QVERIFY(!application.bankTransferEnable());

    order.clear();
    application.updateProviderList();
    // The second request has handed over a new callback. With true the catalogue is read again,
    // and "bank1" makes the bank transfer available.
    m_updateCallback(true);
    QCOMPARE(order, seven);
    QVERIFY(application.bankTransferEnable());
}

void TestApplications::firmEditionsAnnounceEveryRefresh()
{
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("water"), {QStringLiteral("default")})}));
    makeServices();
    VelmontApplication velmont(&m_user, m_repository, m_service, m_manager);
    DravikApplication dravik(&m_user, m_repository, m_service, m_manager);
    QSignalSpy velmontChanged(&velmont, &VelmontApplication::providerListChanged);
    QSignalSpy dravikChanged(&dravik, &DravikApplication::providerListChanged);

    // One edition asks, but both listen to the shared repository, so each announces its list once,
    // even though the refresh fails.
    velmont.updateProviderList();
    QVERIFY(m_updateCallback);
    m_updateCallback(false);
    QCOMPARE(velmontChanged.count(), 1);
    QCOMPARE(dravikChanged.count(), 1);

    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("water"), {QStringLiteral("default")}),
                                                       provider(QStringLiteral("gas"), {QStringLiteral("mts")})}));
    // Now the other edition asks, and the refresh succeeds, so the added "gas" has to appear in
    // both lists.
    dravik.updateProviderList();
    m_updateCallback(true);
    QCOMPARE(velmontChanged.count(), 2);
    QCOMPARE(dravikChanged.count(), 2);
    QCOMPARE(ids(velmont.providerList()), (QStringList{QStringLiteral("gas"), QStringLiteral("water")}));
    QCOMPARE(ids(dravik.providerList()), (QStringList{QStringLiteral("gas"), QStringLiteral("water")}));

    // A successful payment only refreshes the balance here.
    QSignalSpy balance(&velmont, &BaseApplication::balanceChanged);
    // The provider is built on the spot and not taken from a list; the service starts it all the
    // same.
    m_service->startPayment(provider(QStringLiteral("water"), {QStringLiteral("default")}));
    QMetaObject::invokeMethod(scheme(QStringLiteral("default")).data(), "finish", Q_ARG(bool, true));
    QCOMPARE(balance.count(), 1);
    // Still the two announcements of the refreshes, whereas DefaultApplication also announces its
    // providers after a successful payment because of the raised priority.
    QCOMPARE(velmontChanged.count(), 2);
}

// The class with Q_OBJECT is defined in this source file and not in a header, so the generated moc
// code has to be included below it.
QTEST_MAIN(TestApplications)

#include "tst_applications.moc"
