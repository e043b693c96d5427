#include "iviewmanager.h"
#include "operationflowmanager.h"

#include <support/eventwaits.h>
#include <support/fakesettings.h>

#include <common/abstractdb.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <dbmigrate/databaseupdater.h>
#include <operationflow/abstractpaymentprocess.h>
#include <plugincore/pluginsmanager.h>

#include <QDir>
#include <QPointer>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <QtTest>

using TestSupport::FakeSettings;

namespace {

// The receipt check further down spells this number out as "№ 5", so both must change together.
const int operatorId = 5;

// Logs call names in order and ignores the widgets, which lets the test compare the whole sequence
// and catch an extra or missing call.
class RecordingView : public IViewManager
{
public:
    void showView(QWidget*, Qt::Alignment) override { calls << QStringLiteral("show"); }
    void closeViews() override { calls << QStringLiteral("close"); }
    void pushView(QWidget*, Qt::Alignment) override { calls << QStringLiteral("push"); }
    void popView(QWidget*) override { calls << QStringLiteral("pop"); }

    QStringList calls;
};

// Stands for the gateway handler: it answers every check and payment it finds
// in the database, as the gateway would, and raises the balance error.
class GatewayHandler : public QObject
{
    Q_OBJECT

public:
    explicit GatewayHandler(AbstractDb* database)
        : m_database(database)
    {
        // Answers come from the event loop, so a press returns first and its outcome arrives
        // later, while the test waits on a spy.
        connect(&m_timer, &QTimer::timeout, this, &GatewayHandler::answer);
        m_timer.start(200);
    }

    // Holds only the changes the database accepted, in order. The test expects exactly PsChecked
    // then PsComplete, so a second answer to the same step would show up here.
    QList<PaymentStateCode::CodeId> moves;

signals:
    void paymentResultError(PaymentResultCode::CodeId code, QString message);

private:
    // A payment takes two steps, PsPrepared to PsChecked and PsChecked to PsComplete. The paid row
    // is picked up while still PsChecked, so the second press does not have to go through
    // PsPrepared again.
    void answer()
    {
        QList<PaymentStateCode::CodeId> prepared{PaymentStateCode::PsPrepared};
        for (const FindedPayment& payment : m_database->findPaymentByStatus(prepared, true, 0)) {
            // A prepared row that is not check-only is left as it is.
            if (payment.onlyCheck)
                move(payment, PaymentStateCode::PsChecked);
        }
        QList<PaymentStateCode::CodeId> checked{PaymentStateCode::PsChecked};
        for (const FindedPayment& payment : m_database->findPaymentByStatus(checked, false, 0))
            move(payment, PaymentStateCode::PsComplete);
    }

    void move(const FindedPayment& payment, PaymentStateCode::CodeId state)
    {
        if (m_database->changePaymentState(payment.ptId, state, PaymentResultCode::Success, QString(), payment.userId))
            moves << state;
    }

    // Borrowed, not owned; it must stay valid while the timer runs.
    AbstractDb* m_database;
    QTimer m_timer;
};

// A scheme with an online check: the operator's first press checks the
// payment, the second pays it; the receipt follows the completed payment.
class CheckThenPayScheme : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    // Clearing the payment and the flag makes the next press begin with a check, even if an
    // earlier run had passed one. An active process is refused before anything is reset.
    bool start() override
    {
        if (isActive())
            return false;
        m_payment.clear();
        checkPassed = false;
        showWidget(new QWidget);
        setActive(true);
        return true;
    }
    // Does not report the end of the process; fail() emits processFinished itself after calling
    // this.
    bool stop() override
    {
        emit abortChecking();
        setActive(false);
        return true;
    }
    bool repeatPayment(const Payment&) override { return false; }
    bool duplicatePayment(const Payment&) override { return false; }
    double minAmount() const override { return getProviderMinAmount(); }
    double maxAmount() const override { return getProviderMaxAmount(); }

    // The operator's press of the main button.
    bool press(double amount, double commission)
    {
        // Comes before both branches, so the second press is tested against the balance too. A
        // refusal leaves m_payment untouched, which is why the payment id is still 0 after the
        // press of 1000.01.
        if (!checkEnoughMoney(amount))
            return false;
        // On this path the amount serves only the balance test above and the commission is unused;
        // m_payment keeps the values filled in by the first press.
        if (checkPassed) {
            if (!sendCheckedPayment())
                return false;
            startPaying(10);
            return true;
        }
        // The fields are filled before addCheckPayment(), which takes no arguments; once it
        // succeeds, m_payment.ptId identifies the stored row.
        m_payment.userId = userId();
        m_payment.amount = convertDealerToGateAmount(amount);
        m_payment.commission = convertDealerToGateAmount(commission);
        if (!addCheckPayment())
            return false;
        // Waiting starts only after the row is stored, because the gateway side finds its work in
        // the database.
        startChecking(10);
        return true;
    }

    qint64 paymentId() const { return m_payment.ptId; }

    // Chooses the branch in press(): false checks, true pays.
    bool checkPassed = false;
    QStringList errors;

signals:
    void checked();

protected:
    void onCheckingComplete(AttributeList) override
    {
        // Set before the signal, so a slot that presses again at once already takes the paying
        // branch.
        checkPassed = true;
        emit checked();
    }
    void onCheckingError(QString text) override { fail(text); }
    void onCheckingTimeout() override { fail(QStringLiteral("timeout")); }
    void onPayingComplete(AttributeList) override
    {
        // The receipt is requested before the finish, so the test can count printReceipt as soon
        // as processFinished arrives.
        createPaymentReceipt(true);
        delayedFinish(1000);
    }
    void onPayingError(QString text) override { fail(text); }
    void onPayingTimeout() override { fail(QStringLiteral("timeout")); }

private:
    // Shared end of errors and timeouts. The text is stored and the process made inactive before
    // processFinished(false), so listeners see the final state.
    void fail(const QString& text)
    {
        errors << text;
        stop();
        emit processFinished(false);
    }
};

} // namespace

// A whole check-then-pay payment through the process manager, against the
// real database worker on temporary files.
class TestCheckThenPay : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void checkThenPay();

private:
    QTemporaryDir m_home;
    QString m_previousCurrent;
    // Stays null when the plug-in cannot be loaded, which cleanupTestCase() allows for.
    AbstractDb* m_db = nullptr;
};

void TestCheckThenPay::initTestCase()
{
    registerCommonMetaTypes();
    QVERIFY(m_home.isValid());
    // Set before the updater and the plug-in exist, so code that reads the variable from here on
    // gets the temporary folder.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    const QString databases = m_home.filePath(QStringLiteral("databases"));
    DatabaseTools::DatabaseUpdater updater;
    // Must precede connectDB(), which opens the same folder.
    QVERIFY2(updater.initialize(databases, QStringLiteral(":/xml"), m_home.filePath(QStringLiteral("backup/databases"))),
             qPrintable(updater.lastTextError()));

    // The program's own database plug-in, as the start-up loads it.
    const QString bin = qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin");
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    plugins->setPluginPath(bin + QStringLiteral("/plugins"));
    plugins->setSearchDeep(1);
    plugins->loadPlugins();
    const QSharedPointer<QObject> database = plugins->plugin(QStringLiteral("database"));
    // Gives null both for a missing plug-in and for one without this interface; the check below
    // then ends the set-up.
    m_db = qobject_cast<AbstractDb*>(database.data());
    QVERIFY(m_db);
    InstanceHolder::instance()->put(QStringLiteral("database"), database);
    QVERIFY(m_db->connectDB(databases));

    UserInfo user;
    user.userId = operatorId;
    user.pointId = 31;
    user.pointName = QStringLiteral("Kiosk 31");
    user.userName = QStringLiteral("Anna");
    user.login = QStringLiteral("anna");
    QVERIFY(m_db->addNewUser(user));
    QVERIFY(m_db->setActiveUser(operatorId));
    // The test relies on both numbers: 643 matches the currency given to the scheme, and 1000 is
    // just below the refused 1000.01.
    QVERIFY(m_db->updateBalance(643, 0, 1000, operatorId));

    QSharedPointer<FakeSettings> settings(new FakeSettings);
    settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("ru"));
    settings->values.insert(SettingKey::DealerName, QStringLiteral("Dealer Ltd"));
    InstanceHolder::instance()->put(QStringLiteral("settings"), settings);

    // The program runs from its folder and reads the templates it ships.
    m_previousCurrent = QDir::currentPath();
    QVERIFY(QDir::setCurrent(bin));
}

void TestCheckThenPay::cleanupTestCase()
{
    QDir::setCurrent(m_previousCurrent);
    // Qt Test calls this even when initTestCase() failed, possibly before the database was found.
    if (m_db)
        m_db->disconnectDB();
}

void TestCheckThenPay::checkThenPay()
{
    QSharedPointer<GatewayHandler> handler(new GatewayHandler(m_db));
    InstanceHolder::instance()->put(QStringLiteral("handler"), handler);
    QSharedPointer<CheckThenPayScheme> scheme(new CheckThenPayScheme);
    InstanceHolder::instance()->put(QStringLiteral("checkpay"), scheme);
    RecordingView view;
    OperationFlowManager manager(m_db);
    // The view is declared before the manager and so is destroyed after it, keeping this pointer
    // valid for the manager's whole life.
    manager.setViewManager(&view);

    Provider provider;
    provider.providerId = QStringLiteral("p100");
    provider.name = QStringLiteral("City water");
    Field account;
    account.name = QStringLiteral("account");
    account.caption = QStringLiteral("Account");
    account.type = QStringLiteral("number");
    account.value = QStringLiteral("123456");
    provider.fields.addField(account);
    provider.minAmount = 1;
    provider.maxAmount = 15000;

    // The name must equal the key the scheme was registered under. This call hands over the
    // operator but does not replace start(), which follows once provider and currency are set.
    manager.startProcess(QStringLiteral("checkpay"));
    QCOMPARE(scheme->userId(), operatorId);
    scheme->setProvider(provider);
    scheme->setUserCurrencyId(643);
    QVERIFY(scheme->start());
    QCOMPARE(view.calls, QStringList{QStringLiteral("show")});

    // The spies are attached before the first press, so no signal of the payment is missed and the
    // counts cover the whole run.
    QSignalSpy balanceError(handler.data(), &GatewayHandler::paymentResultError);
    QSignalSpy checked(scheme.data(), &CheckThenPayScheme::checked);
    QSignalSpy printed(scheme.data(), &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(scheme.data(), &OperationFlow::processFinished);

    // More than the balance: refused with code 4 on the handler, nothing stored.
    QVERIFY(!scheme->press(1000.01, 0));
    QCOMPARE(balanceError.count(), 1);
    QCOMPARE(balanceError.first().first().value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
    QCOMPARE(scheme->paymentId(), qint64(0));

    // First press: a check-only payment, checked by the gateway.
    QVERIFY(scheme->press(150.00, 5.00));
    const qint64 ptId = scheme->paymentId();
    QVERIFY(ptId > 0);
    QVERIFY(m_db->findPaymentById(ptId, operatorId).onlyCheck);
    QVERIFY(checked.wait(TestSupport::untilTheTestTimesOut));
    QVERIFY(scheme->errors.isEmpty());
    // The gateway side must leave a check-only row here; completing it already would mean paying
    // without the second press.
    QCOMPARE(m_db->getPaymentState(ptId, operatorId), PaymentStateCode::PsChecked);

    // Second press: the same row becomes the payment and is paid.
    QVERIFY(scheme->press(150.00, 5.00));
    QVERIFY(!m_db->findPaymentById(ptId, operatorId).onlyCheck);
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.first().first().toBool(), true);
    QVERIFY(scheme->errors.isEmpty());
    QCOMPARE(m_db->getPaymentState(ptId, operatorId), PaymentStateCode::PsComplete);
    QCOMPARE(handler->moves, (QList<PaymentStateCode::CodeId>{PaymentStateCode::PsChecked, PaymentStateCode::PsComplete}));

    // One fiscal receipt, built from the shipped template and the stored payment.
    QCOMPARE(printed.count(), 1);
    const auto receipt = printed.first().first().value<PrintablePaymentReceipt>();
    QCOMPARE(receipt.providerName, QStringLiteral("City water"));
    QCOMPARE(receipt.amount, QStringLiteral("150.00"));
    QCOMPARE(receipt.paymentId, ptId);
    QCOMPARE(receipt.userId, operatorId);
    QVERIFY(receipt.isFiscal);
    QVERIFY(receipt.toDevice);
    QVERIFY2(receipt.text.contains(QStringLiteral("Платёж № %1\n").arg(ptId)), qPrintable(receipt.text));
    QVERIFY(receipt.text.contains(QStringLiteral("Получатель: City water\nAccount: 123456\n")));
    QVERIFY(receipt.text.contains(QStringLiteral("Кассир: Anna (№ 5)\n")));
    QVERIFY(receipt.text.startsWith(QStringLiteral("Dealer Ltd\n")));
    QVERIFY(!receipt.text.contains(QStringLiteral("%%")));
    // Settings left empty take their lines with them.
    QVERIFY(!receipt.text.contains(QStringLiteral("ИНН")));

    // The finished process is released and its views are closed.
    QVERIFY(manager.currentProcess().isNull());
    QCOMPARE(view.calls, (QStringList{QStringLiteral("show"), QStringLiteral("close")}));
}

// Provides the application object that the scheme's QWidget and the event loop require.
QTEST_MAIN(TestCheckThenPay)

#include "tst_checkthenpay.moc"
