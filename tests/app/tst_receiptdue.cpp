// A payment whose receipt waits for its final state, as operators meet it:
// the default main window with the real default scheme over the real gateway
// handler, database worker and HTTP client against the fake gateway, and a
// receipt printer that records what it prints. A run ended during the wait
// leaves the receipt due: once the gateway has paid, it is named above
// today's list, after every restart, until it is printed from the payment's
// details, or by whichever road prints it. A payment refused at the end
// owes no receipt. A payment waiting as the database is brought up from the
// step before is due all the same. A database that refuses the mark is
// told, and nothing is said printed that was not.
#include "mainformfixture.h"
#include "paymentserviceexception.h"
#include "recordingdevices.h"

#include <default/defaultpaymentscheme.h>
#include <dbmigrate/databaseupdater.h>
#include <handlerfixture.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/eventwaits.h>
#include <support/sqlitecli.h>

#include <common/providertag.h>
#include <common/settingkey.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/providertile.h>

#include <QApplication>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;

namespace {

const int annaId = 11;
const QString account = QStringLiteral("4455667788");
const QString notPrintedNotice =
    QStringLiteral("Receipt not printed: No. 1. It stays due: open the payment and press \"Print the receipt\".");

// Its receipt waits for the gateway's final state.
Provider finalPower()
{
    Provider provider = ServiceSetup::provider(QStringLiteral("101"), {QStringLiteral("default")});
    provider.name = QStringLiteral("Final Power");
    ProviderTag waits;
    waits.paySchema = QStringLiteral("default");
    waits.flag = QStringLiteral("final");
    provider.tags << waits;
    return provider;
}

// Its receipt is printed as soon as the payment is stored.
Provider plainPower()
{
    Provider provider = ServiceSetup::provider(QStringLiteral("102"), {QStringLiteral("default")});
    provider.name = QStringLiteral("Plain Power");
    return provider;
}

QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// The text beside a caption of the details; empty when there is none.
QString detailsRow(const PaymentTooltip* details, const QString& caption)
{
    const QStringList texts = labelTexts(details);
    const int at = texts.indexOf(caption);
    return at < 0 ? QString() : texts.value(at + 1);
}

// One run of the program on the fixture's files, signed in as Anna: the real
// default scheme as the plug-in manager holds it, the services and the main
// window, and the fixture's handler under "handler". Its end leaves the
// files as they are, whatever the run was doing: a poll the scheme left
// behind can reach nothing of it.
class Workstation
{
public:
    explicit Workstation(HandlerFixture& fixture)
        : m_fixture(fixture)
    {
    }
    ~Workstation()
    {
        window.reset();
        m_application.reset();
        services = Services();
        InstanceHolder::instance()->put(QStringLiteral("default"), QSharedPointer<QObject>());
        InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>());
    }

    bool open()
    {
        m_user = m_fixture.operatorInfo(annaId);
        if (!m_fixture.db->setActiveUser(annaId))
            return false;
        // Receipts come from the templates of the interface language.
        m_fixture.settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("ru"));
        m_fixture.handler->bindUser(&m_user, true);
        InstanceHolder::instance()->put(QStringLiteral("handler"),
                                        QSharedPointer<QObject>(m_fixture.handler, [](QObject*) {}));
        InstanceHolder::instance()->put(QStringLiteral("default"),
                                        QSharedPointer<QObject>(new DefaultPaymentScheme));
        services.make(m_fixture.db);
        window.reset(createWindow(QStringLiteral("default"), &m_user, services, m_application));
        window->show();
        QApplication::setActiveWindow(window.get());
        return QTest::qWaitForWindowActive(window.get(), TestSupport::untilTheTestTimesOut);
    }

    // Starts a payment from the provider's tile, types the account and the
    // amount key by key and presses "Pay"; false when the form did not let
    // the operator.
    bool pay(const QString& amount, const QString& provider = QStringLiteral("Final Power"))
    {
        QTest::keyClick(window.get(), Qt::Key_2, Qt::ControlModifier);
        auto* providers = window->findChild<ProvidersWidget*>();
        providers->setFilterByName(provider);
        if (providers->tiles().size() != 1)
            return false;
        QTest::mouseClick(providers->tiles().first(), Qt::LeftButton);
        auto* form = top<PaymentWidget>(*window);
        if (!form)
            return false;
        auto* accountEditor = form->paymentFieldListView()
                                  ->getPaymentFieldViewByName(QStringLiteral("account"))
                                  ->findChild<QLineEdit*>();
        auto* amountEditor = qobject_cast<CommissionCalculatorView*>(form->commissionCalculatorView());
        QTest::keyClicks(accountEditor, account);
        amountEditor->amountSpinBox()->selectAll();
        QTest::keyClicks(amountEditor->amountSpinBox(), amount);
        QTest::keyClick(amountEditor->amountSpinBox(), Qt::Key_Tab);
        return press(form, QStringLiteral("pushButtonMain"));
    }

    // What the notice above today's list says, empty when it is hidden (not
    // merely covered by a form).
    QString notice(const char* name) const
    {
        const QLabel* label = window->findChild<PaymentStatusesWidget*>()->findChild<QLabel*>(QLatin1String(name));
        if (!label || label->isHidden())
            return QString();
        return QTextDocumentFragment::fromHtml(label->text()).toPlainText();
    }

    // Opens the first payment the notice names, from the keyboard.
    PaymentTooltip* openFromNotice(const char* name)
    {
        auto* label = window->findChild<PaymentStatusesWidget*>()->findChild<QLabel*>(QLatin1String(name));
        label->setFocus(Qt::TabFocusReason);
        QTest::keyClick(label, Qt::Key_Tab);
        QTest::keyClick(label, Qt::Key_Return);
        return top<PaymentTooltip>(*window);
    }

    // Opens the payment from its row in today's list.
    PaymentTooltip* openFromList(qlonglong ptId)
    {
        for (PaymentStatusRow* row : window->findChild<PaymentStatusesWidget*>()->rows()) {
            if (row->paymentId() == ptId)
                QTest::mouseClick(row, Qt::LeftButton);
        }
        return top<PaymentTooltip>(*window);
    }

    // The window's refresh, as after a payment or on its timer.
    void refresh() { emit services.paymentService->paymentRegistered(Provider(), true); }

    Services services;
    std::unique_ptr<MainFormBase> window;

private:
    HandlerFixture& m_fixture;
    UserInfo m_user;
    QSharedPointer<BaseApplication> m_application;
};

// Ends the run the hard way and starts the next one on the same files.
bool restart(HandlerFixture& f, std::unique_ptr<Workstation>& run)
{
    run.reset();
    f.stop();
    if (!f.start())
        return false;
    run = std::make_unique<Workstation>(f);
    return run->open();
}

// Takes the payments file back to what step 10 of its description left:
// no return checks kept, no repeats marked, no receipt marked owed, no
// request held for the one-time code.
bool asLeftByStepTen(const QString& base)
{
    return TestSupport::SqliteCli::exec(base, QStringLiteral("UPDATE payTransaction SET receiptDue = 0; DROP TABLE "
                                                             "refundReturn; DROP INDEX payTransaction_refused; ALTER "
                                                             "TABLE payTransaction DROP COLUMN repeated; DROP TRIGGER "
                                                             "payTransaction_codeHoldEnds; ALTER TABLE payTransaction "
                                                             "DROP COLUMN codeHeldBy; PRAGMA user_version = 10"));
}

// Brings the fixture's files up to this version's steps, as the start-up
// does.
bool upgrade(HandlerFixture& f)
{
    DatabaseTools::DatabaseUpdater updater;
    if (updater.initialize(f.databases(), QStringLiteral(":/xml"), f.home() + QStringLiteral("/backup")))
        return true;
    qWarning("%s", qPrintable(updater.lastTextError()));
    return false;
}

} // namespace

class TestReceiptDue : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void runEndedDuringTheWaitLeavesTheReceiptDue();
    // Printed by another road, here as the copy of a payment read back
    // after a restart, the receipt is due no more.
    void receiptPrintedAsACopyIsDueNoMore();
    void paymentRefusedAtTheEndOwesNoReceipt_data();
    void paymentRefusedAtTheEndOwesNoReceipt();
    // Printed as soon as it was stored, or meant to be: a receipt that did
    // not come out is due like one that waited.
    void receiptNotPrintedAtOnceIsDue();
    void paymentWaitingAtTheUpgradeIsDue();
    // Kept by an earlier version with a check of its sale that the register
    // did not issue, or had not settled: once paid, it is due like any other.
    void receiptsOfChecksNotIssuedAtTheUpgradeAreDue();
    void databaseThatRefusesTheMark();

private:
    // Anna signed in with a balance, the provider in her catalogue, the
    // receipt template beside the program's folder.
    bool prepare(HandlerFixture& f);

    QString m_current;
    QSharedPointer<RecordingPrinter> m_printer;
};

void TestReceiptDue::initTestCase()
{
    registerCommonMetaTypes();
    m_current = QDir::currentPath();
    // The payment schemes the catalogue names are installed.
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
}

void TestReceiptDue::init()
{
    m_printer = installDefaultPrinter<RecordingPrinter>(QStringLiteral("Receipt printer"));
}

void TestReceiptDue::cleanup()
{
    QDir::setCurrent(m_current);
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
    m_printer.reset();
}

bool TestReceiptDue::prepare(HandlerFixture& f)
{
    if (!f.isValid() || !f.signIn(annaId, QStringLiteral("anna"))
        || !f.exec(QStringLiteral("users"), QStringLiteral("UPDATE users SET balance=1000 WHERE userId=11"))
        || !ServiceSetup::storeCatalogue(f.db, {finalPower(), plainPower()}))
        return false;
    QDir home(f.home());
    QFile receipt(home.filePath(QStringLiteral("templates/ru/check_payment.tmp")));
    if (!home.mkpath(QStringLiteral("app")) || !home.mkpath(QStringLiteral("templates/ru"))
        || !receipt.open(QIODevice::WriteOnly)
        || receipt.write("%%providerName%%\n%%fieldList%%\nAmount: %%amount%%\n") < 0)
        return false;
    return QDir::setCurrent(home.filePath(QStringLiteral("app")));
}

void TestReceiptDue::runEndedDuringTheWaitLeavesTheReceiptDue()
{
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    // Taken at once, paid only at the first status query.
    f.gateway.setStatusQueriesBeforeCompletion(1);
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    QVERIFY(run->pay(QStringLiteral("150")));
    auto* wait = top<DialogWidget>(*run->window);
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsStatus"));
    QCOMPARE(f.db->getAmountInCashBox(), 150.0);

    // The run ends with its wait form up; the next one starts.
    QVERIFY(restart(f, run));
    // Not paid yet: nothing is owed to the customer yet.
    QCOMPARE(run->notice("receiptNotice"), QString());
    // The gateway makes it final.
    QVERIFY(f.ageStateChanges(60));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsComplete"));
    run->refresh();
    QCOMPARE(run->notice("receiptNotice"), notPrintedNotice);
    QCOMPARE(m_printer->calls.filter(QStringLiteral("printString")), QStringList());

    // Its details say so and offer the receipt itself.
    PaymentTooltip* details = run->openFromNotice("receiptNotice");
    QVERIFY(details);
    QCOMPARE(detailsRow(details, QStringLiteral("State")), QStringLiteral("Paid"));
    QCOMPARE(detailsRow(details, QStringLiteral("Receipt")),
             QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
    QCOMPARE(details->availableActions(),
             (QStringList{QStringLiteral("printReceiptButton"), QStringLiteral("duplicateButton")}));
    QSignalSpy ended(run->services.paymentService.data(), &PaymentService::paymentRegistered);
    QVERIFY(press(details, QStringLiteral("printReceiptButton")));
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(ended.first().at(1).toBool(), true);
    const QStringList printed = m_printer->calls.filter(QRegularExpression(QStringLiteral("^(printString|feed|cut)")));
    QCOMPARE(printed.size(), 3);
    QVERIFY2(printed.first().contains(QStringLiteral("Final Power\nAccount: %1\n").arg(account)),
             qPrintable(printed.first()));
    QCOMPARE(printed.mid(1), (QStringList{QStringLiteral("feed"), QStringLiteral("cut")}));
    QVERIFY(run->window->views().isEmpty());
    QCOMPARE(run->notice("receiptNotice"), QString());
    // Details opened before it came out cannot have it printed twice.
    try {
        run->services.paymentService->printDueReceipt(1, annaId);
        QFAIL("The receipt was printed again");
    } catch (const PaymentServiceException& refusal) {
        QCOMPARE(refusal.message(), QStringLiteral("Payment No. 1 has no receipt left to print: its receipt was "
                                                   "printed, is being printed, or its fiscal check may have been "
                                                   "issued."));
    }

    // Printed, it stays so after a restart.
    QVERIFY(restart(f, run));
    QCOMPARE(run->notice("receiptNotice"), QString());
    details = run->openFromList(1);
    QVERIFY(details);
    QCOMPARE(detailsRow(details, QStringLiteral("Receipt")), QString());
    QCOMPARE(details->availableActions(), (QStringList{QStringLiteral("copyButton"), QStringLiteral("duplicateButton")}));
}

void TestReceiptDue::receiptPrintedAsACopyIsDueNoMore()
{
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    f.gateway.setStatusQueriesBeforeCompletion(1);
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    QVERIFY(run->pay(QStringLiteral("150")));
    QVERIFY(f.tick(1));
    // The run ends during the wait; the gateway pays after the restart.
    QVERIFY(restart(f, run));
    QVERIFY(f.ageStateChanges(60));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsComplete"));
    run->refresh();
    QCOMPARE(run->notice("receiptNotice"), notPrintedNotice);

    // Read back from the database, the payment carries its mark: its copy
    // is the receipt the customer takes.
    QSignalSpy ended(run->services.paymentService.data(), &PaymentService::paymentRegistered);
    run->services.paymentService->makeCheckCopy(1, annaId, false);
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(m_printer->calls.filter(QStringLiteral("printString")).size(), 1);
    QCOMPARE(run->notice("receiptNotice"), QString());
    QCOMPARE(f.paymentValue(1, annaId, QStringLiteral("receiptDue")), QStringLiteral("0"));

    // So it stays; what is offered now is a copy.
    QVERIFY(restart(f, run));
    QCOMPARE(run->notice("receiptNotice"), QString());
    PaymentTooltip* details = run->openFromList(1);
    QVERIFY(details);
    QCOMPARE(detailsRow(details, QStringLiteral("Receipt")), QString());
    QCOMPARE(details->availableActions(), (QStringList{QStringLiteral("copyButton"), QStringLiteral("duplicateButton")}));
}

void TestReceiptDue::paymentRefusedAtTheEndOwesNoReceipt_data()
{
    QTest::addColumn<bool>("atItsFinalState");
    QTest::addColumn<QString>("told");
    // The step it failed at, as its row and its details read.
    QTest::addColumn<QString>("state");

    QTest::newRow("its cash-in refused") << false << "Account is closed" << "Not accepted by the gateway";
    QTest::newRow("refused at its final state")
        << true << "Отклонён Payment accepted" << "Accepted, then refused by the gateway";
}

void TestReceiptDue::paymentRefusedAtTheEndOwesNoReceipt()
{
    QFETCH(bool, atItsFinalState);
    QFETCH(QString, told);
    QFETCH(QString, state);
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    if (atItsFinalState) {
        // Taken with its cash-in; its status answer is the gateway's refusal.
        f.gateway.setStatusQueriesBeforeCompletion(1);
        f.gateway.setFinalState(PaymentStateCode::PsCheckError);
    } else {
        f.gateway.refuseNextPayments(1, PaymentResultCode::WrongAccount, true, QStringLiteral("Account is closed"));
    }
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    QVERIFY(run->pay(QStringLiteral("150")));
    // The gateway's answer to the wait is its refusal.
    QVERIFY(f.tick(1));
    if (atItsFinalState) {
        QCOMPARE(f.state(1, annaId), QStringLiteral("PsStatus"));
        QVERIFY(f.ageStateChanges(60));
        QVERIFY(f.tick(1));
    }
    // The run tells the refusal and ends without a receipt.
    QTRY_VERIFY_WITH_TIMEOUT(top<DialogWidget>(*run->window)
                                 && top<DialogWidget>(*run->window)->title() == QLatin1String("Error"),
                             TestSupport::untilTheTestTimesOut);
    auto* refusal = top<DialogWidget>(*run->window);
    QCOMPARE(refusal->text(), told);
    QVERIFY(press(refusal, QStringLiteral("pushButtonMain")));
    QVERIFY(run->window->views().isEmpty());
    QCOMPARE(run->notice("receiptNotice"), QString());
    run->refresh();
    const QList<PaymentStatusRow*> rows = run->window->findChild<PaymentStatusesWidget*>()->rows();
    QVERIFY(!rows.isEmpty());
    QCOMPARE(rows.first()->stateText(), state);

    // Its cash is handed back by its refund, not with a receipt.
    PaymentTooltip* details = run->openFromList(1);
    QVERIFY(details);
    QCOMPARE(detailsRow(details, QStringLiteral("State")), state);
    QCOMPARE(detailsRow(details, QStringLiteral("Receipt")), QString());
    QCOMPARE(details->availableActions(),
             (QStringList{QStringLiteral("retryButton"), QStringLiteral("duplicateButton"),
                          QStringLiteral("returnButton")}));
    QCOMPARE(m_printer->calls.filter(QStringLiteral("printString")), QStringList());
    // Its mark went with the refusal: no later reader has to leave it out.
    QCOMPARE(f.paymentValue(1, annaId, QStringLiteral("receiptDue")), QStringLiteral("0"));

    // Nor after a restart.
    QVERIFY(restart(f, run));
    QCOMPARE(run->notice("receiptNotice"), QString());
    QCOMPARE(run->notice("openMattersUnread"), QString());
}

void TestReceiptDue::receiptNotPrintedAtOnceIsDue()
{
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());

    // The printer fails the receipt the payment prints as it is stored.
    m_printer->failing << QStringLiteral("printString");
    QVERIFY(run->pay(QStringLiteral("150"), QStringLiteral("Plain Power")));
    QTRY_VERIFY_WITH_TIMEOUT(top<DialogWidget>(*run->window)
                                 && top<DialogWidget>(*run->window)->objectName() == QLatin1String("printNotice"),
                             TestSupport::untilTheTestTimesOut);
    QVERIFY(press(top<DialogWidget>(*run->window), QStringLiteral("pushButtonMain")));
    QTRY_VERIFY_WITH_TIMEOUT(run->window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(f.paymentValue(1, annaId, QStringLiteral("receiptDue")), QStringLiteral("1"));

    // Paid, it is named, after a restart too, and its details offer the
    // receipt itself, no copy of a receipt never made.
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsComplete"));
    QVERIFY(restart(f, run));
    QCOMPARE(run->notice("receiptNotice"), notPrintedNotice);
    PaymentTooltip* details = run->openFromNotice("receiptNotice");
    QVERIFY(details);
    QCOMPARE(detailsRow(details, QStringLiteral("Receipt")),
             QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
    QCOMPARE(details->availableActions(),
             (QStringList{QStringLiteral("printReceiptButton"), QStringLiteral("duplicateButton")}));

    // Printed from there, it is due no more.
    m_printer->failing.clear();
    QSignalSpy ended(run->services.paymentService.data(), &PaymentService::paymentRegistered);
    QVERIFY(press(details, QStringLiteral("printReceiptButton")));
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(run->notice("receiptNotice"), QString());
    QCOMPARE(f.paymentValue(1, annaId, QStringLiteral("receiptDue")), QStringLiteral("0"));
}

void TestReceiptDue::paymentWaitingAtTheUpgradeIsDue()
{
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    f.gateway.setStatusQueriesBeforeCompletion(1);
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    QVERIFY(run->pay(QStringLiteral("150")));
    QVERIFY(f.tick(1));
    run.reset();
    f.stop();

    // The file as step 10 of its description left it, its payment waiting
    // without a mark, as an earlier version stored it.
    const QString base = f.file(QStringLiteral("base"));
    QCOMPARE(TestSupport::SqliteCli::value(base, QStringLiteral("SELECT stateId FROM payTransaction")),
             QStringLiteral("PsStatus"));
    const int newest = TestSupport::SqliteCli::value(base, QStringLiteral("PRAGMA user_version")).toInt();
    QVERIFY(asLeftByStepTen(base));
    QVERIFY(upgrade(f));
    QCOMPARE(TestSupport::SqliteCli::value(base, QStringLiteral("PRAGMA user_version")).toInt(), newest);

    // The next run: once the gateway has paid it, its receipt is due.
    QVERIFY(f.start());
    run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    QVERIFY(f.ageStateChanges(60));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsComplete"));
    run->refresh();
    QCOMPARE(run->notice("receiptNotice"), notPrintedNotice);
    PaymentTooltip* details = run->openFromNotice("receiptNotice");
    QVERIFY(details);
    QCOMPARE(detailsRow(details, QStringLiteral("Receipt")),
             QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
}

void TestReceiptDue::receiptsOfChecksNotIssuedAtTheUpgradeAreDue()
{
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    f.gateway.setStatusQueriesBeforeCompletion(1);
    // Two payments waiting for the gateway's final state, each left so by a
    // run that ended during the wait.
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    QVERIFY(run->pay(QStringLiteral("150")));
    QVERIFY(f.tick(1));
    QVERIFY(restart(f, run));
    QVERIFY(run->pay(QStringLiteral("200")));
    QVERIFY(f.tick(1));
    run.reset();
    f.stop();
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsStatus"));
    QCOMPARE(f.state(2, annaId), QStringLiteral("PsStatus"));

    // As step 10 left the file: the register did not issue the first one's
    // check, and may have issued the second's.
    const QString base = f.file(QStringLiteral("base"));
    QVERIFY(asLeftByStepTen(base));
    QVERIFY(TestSupport::SqliteCli::exec(
        base, QStringLiteral("INSERT INTO fiscalOutcome (ptId, userId, isSale, state, registerNumber, sessionNumber, "
                             "lastReceipt, seenSession, seenReceipt) VALUES (1, 11, 1, 'NotIssued', '', 7, 12, 7, "
                             "12), (2, 11, 1, 'Unknown', '', 7, 12, -1, -1)")));
    QVERIFY(upgrade(f));

    // The next run on that register, which tells at the start that the
    // second check was not issued either.
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->settlement = DeviceCore::FiscalPrinterDevice::CheckOutcome::NotIssued;
    fiscal->shown = {7, 12};
    QVERIFY(f.start());
    run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());
    run->services.printService->settleFiscalChecks();
    QCOMPARE(fiscal->calls.filter(QStringLiteral("settleCheck")), QStringList{QStringLiteral("settleCheck 7 12")});
    QCOMPARE(f.paymentValue(2, annaId, QStringLiteral("(SELECT state FROM fiscalOutcome o WHERE o.ptId = ptId AND "
                                                      "o.userId = userId)")),
             QStringLiteral("NotIssued"));
    // Not paid yet: nothing is due to the customer yet.
    run->refresh();
    QCOMPARE(run->notice("receiptNotice"), QString());

    // Once the gateway has paid them, both receipts are due, named and
    // offered for printing, no copy of a receipt never made; after a
    // restart too.
    QVERIFY(f.ageStateChanges(60));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, annaId), QStringLiteral("PsComplete"));
    QCOMPARE(f.state(2, annaId), QStringLiteral("PsComplete"));
    const QString bothDue = QStringLiteral("Receipt not printed: No. 1, No. 2. It stays due: open the payment and "
                                           "press \"Print the receipt\".");
    for (int pass = 0; pass < 2; ++pass) {
        run->refresh();
        QCOMPARE(run->notice("receiptNotice"), bothDue);
        for (const qlonglong ptId : {1, 2}) {
            PaymentTooltip* details = run->openFromList(ptId);
            QVERIFY(details);
            QCOMPARE(detailsRow(details, QStringLiteral("Receipt")),
                     QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
            QCOMPARE(details->availableActions(),
                     (QStringList{QStringLiteral("printReceiptButton"), QStringLiteral("duplicateButton")}));
            run->window->closeViews();
        }
        if (pass == 0)
            QVERIFY(restart(f, run));
    }

    // Printed from its details, the first is a sale on the register, and
    // due no more.
    QSignalSpy ended(run->services.paymentService.data(), &PaymentService::paymentRegistered);
    QVERIFY(press(run->openFromList(1), QStringLiteral("printReceiptButton")));
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(fiscal->calls.filter(QStringLiteral("openCheck")), QStringList{QStringLiteral("openCheck sale")});
    QCOMPARE(fiscal->calls.filter(QStringLiteral("closeCheck")), QStringList{QStringLiteral("closeCheck")});
    QCOMPARE(run->notice("receiptNotice"),
             QStringLiteral("Receipt not printed: No. 2. It stays due: open the payment and press \"Print the "
                            "receipt\"."));
}

void TestReceiptDue::databaseThatRefusesTheMark()
{
    HandlerFixture f;
    QVERIFY2(prepare(f), qPrintable(f.error()));
    auto run = std::make_unique<Workstation>(f);
    QVERIFY(run->open());

    // A payment that cannot be stored with its receipt due is not stored:
    // no cash is taken and nothing goes to the gateway.
    QVERIFY(f.exec(QStringLiteral("base"), QStringLiteral("CREATE TRIGGER refuse_due BEFORE INSERT ON payTransaction "
                                                          "WHEN NEW.receiptDue <> 0 BEGIN SELECT RAISE(ABORT, "
                                                          "'disk full'); END;")));
    QVERIFY(run->pay(QStringLiteral("150")));
    auto* error = top<DialogWidget>(*run->window);
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("Payment was not stored"));
    QVERIFY(press(error, QStringLiteral("pushButtonMain")));
    QCOMPARE(f.state(1, annaId), QString());
    QCOMPARE(f.db->getAmountInCashBox(), 0.0);
    QVERIFY(f.exec(QStringLiteral("base"), QStringLiteral("DROP TRIGGER refuse_due")));

    // A receipt printed that cannot be recorded as such: the operator is
    // told, and the payment is still named as one whose receipt is not
    // printed rather than said done on nothing.
    QVERIFY(f.exec(QStringLiteral("base"), QStringLiteral("CREATE TRIGGER refuse_printed BEFORE UPDATE OF receiptDue "
                                                          "ON payTransaction WHEN NEW.receiptDue <> OLD.receiptDue "
                                                          "BEGIN SELECT RAISE(ABORT, 'disk full'); END;")));
    QVERIFY(run->pay(QStringLiteral("150")));
    QVERIFY(f.tick(1));
    QTRY_VERIFY_WITH_TIMEOUT(top<DialogWidget>(*run->window)
                                 && top<DialogWidget>(*run->window)->objectName() == QLatin1String("printNotice"),
                             TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_printer->calls.filter(QStringLiteral("printString")).size(), 1);
    auto* notice = top<DialogWidget>(*run->window);
    QCOMPARE(notice->text(), QStringLiteral("The receipt of payment No. 1 was printed, but this could not be recorded "
                                            "with the payment: the payment may still be named as one whose receipt "
                                            "is not printed. Give the customer the receipt printed now; do not "
                                            "print it again."));
    QVERIFY(press(notice, QStringLiteral("pushButtonMain")));
    QTRY_VERIFY_WITH_TIMEOUT(run->window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(run->notice("receiptNotice"), notPrintedNotice);

    // Once the database takes it, printing it from the details clears it.
    QVERIFY(f.exec(QStringLiteral("base"), QStringLiteral("DROP TRIGGER refuse_printed")));
    QSignalSpy ended(run->services.paymentService.data(), &PaymentService::paymentRegistered);
    QVERIFY(press(run->openFromNotice("receiptNotice"), QStringLiteral("printReceiptButton")));
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(m_printer->calls.filter(QStringLiteral("printString")).size(), 2);
    QCOMPARE(run->notice("receiptNotice"), QString());
}

QTEST_MAIN(TestReceiptDue)

#include "tst_receiptdue.moc"
