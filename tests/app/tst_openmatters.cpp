// What the workstation still owes, in the default main window with the
// program's services and database worker on files and the real pay-out and
// refund schemes: cash owed to a pay-out the gateway has paid, a cash-out
// order not printed, a paid payment's receipt not printed, a refund's return
// check not printed, a refused payment's money not returned and a fiscal
// check not settled are read from the database as such and named by their payment numbers above today's list,
// whatever their day, however many payments followed and after a restart,
// until they are done.
// The cash box tells what it owes and names it before an encashment takes
// it; a hand-out it cannot cover says what it lacks.
#include "defaultapplication.h"
#include "defaultmainform.h"
#include "mainformfixture.h"
#include "payoutwindowfixture.h"
#include "recordingdevices.h"

#include <grantmoneytransfer/grantmoneytransfer.h>
#include <refund/refundscheme.h>

#include <common/utillity.h>
#include <forms/dialogwidget.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/cashboxoperations.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>
#include <support/eventwaits.h>
#include <support/keptfiscalcheck.h>
#include <support/testclock/testclock.h>
#include <support/typedkeys.h>

#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QTextDocumentFragment>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;
using namespace PayOutWindowFixture;

namespace {

const int operatorId = 5;
const int otherOperator = 6;
const QString dateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

} // namespace

class TestOpenMatters : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // A pay-out of yesterday owed its cash, one handed out without its
    // order, two fiscal checks not settled, then a busy day: each stays
    // named until it is done, also after a restart.
    void mattersStayInViewWhateverFollows();
    // The cash box names what it owes and the encashment asks before it
    // takes it; the hand-out the box can then not cover says what it
    // lacks; cashed in, the pay-out is handed out from its details.
    void owedCashIsKeptUntilHandedOut();
    // The database refuses the cash-out, or cannot tell what is open.
    void databaseThatRefuses();
    // A refund's return check not settled: the name in the notice opens the
    // payment, whose details say what to look for.
    void returnCheckToldInItsDetails();
    // A due receipt's check is being printed from its first step, no open
    // matter: during the close the notice, the row and the details opened
    // before tell it so, unasked, and offer no print of it; once the close
    // went unconfirmed, it is named as not settled.
    void checkBeingPrintedIsNoOpenMatter();
    // A refund whose return the register refused: the cash went back, the
    // return check is named above the list and in the details, which print
    // it again; once printed it is named no more, also after a restart.
    void returnTheRegisterRefusedStaysDue();
    // Another operator's pay-out is named and opened, and left to him: its
    // details offer nothing the signed-in operator would be refused.
    void anotherOperatorsMatterIsLeftToHim();
    // Payments the gateway refused after their cash was taken, of yesterday
    // and of another operator, beside a check and a pay-out it refused: each
    // that took cash stays named, also after a restart, until its money is
    // returned or it is repeated.
    void refusedPaymentsStayNamedUntilTheMoneyIsBack();
    // A pay-out sent whose outcome was not known when the program ended:
    // after the restart its row says when it goes again, and the cash box
    // and the encashment name it as maybe owed, apart from what is owed;
    // once the gateway has paid it, it is owed and named so.
    void payOutNotFinalMayBeOwed();

private:
    // A pay-out of that amount, checked, sent and paid by the gateway; its
    // number.
    qlonglong storePaidPayOut(const QString& amount);
    // A payment of water paid after the wait for its final state, its
    // receipt due; its number.
    qlonglong storePaidReceiptDue(double amount);
    // Moves the payment's post date a day back, its hash with it.
    bool postYesterday(qlonglong ptId);
    // The worker on the fixture's files, operatorId signed in.
    bool openDatabase();
    void makeWindow();
    void dropWindow();
    // What the notice says, empty when it is hidden (not merely covered by
    // a form).
    QString notice(const char* name) const;
    // Opens the payment the notice names at that place from the keyboard.
    PaymentTooltip* openFromNotice(const char* name, int place = 1);
    CashBoxOperations* openCashBox();
    // Types the inspector's name key by key and asks for the encashment:
    // its question, empty when it was not asked.
    QString askEncashment(CashBoxOperations* cashBox);
    // The window's periodic refresh.
    void refresh();
    // The scheme finds the order's template from the program's folder.
    void inProgramFolder();

    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    UserInfo m_user;
    QSharedPointer<GrantMoneyTransfer> m_scheme;
    Services m_services;
    QSharedPointer<BaseApplication> m_application;
    std::unique_ptr<MainFormBase> m_window;
};

void TestOpenMatters::initTestCase()
{
    // Before the first database connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId, {otherOperator});
    QVERIFY(m_db);
    QVERIFY(m_db->getUserInfo(operatorId, m_user));
    m_settings = registerSettings();
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
    // The other operator has the catalogue too.
    for (const int userId : {otherOperator, operatorId}) {
        QVERIFY(m_db->setActiveUser(userId));
        QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), catalogue()));
    }
    QVERIFY(installOrderTemplate(m_files.home()));
    QVERIFY(QFile::copy(QStringLiteral(TELLARY_TEMPLATES "/ru/refund_payment.tmp"),
                        QDir(m_files.home()).filePath(QStringLiteral("templates/ru/refund_payment.tmp"))));
}

void TestOpenMatters::init()
{
    // The real pay-out scheme, as the plug-in manager would give it.
    m_scheme.reset(new GrantMoneyTransfer);
    InstanceHolder::instance()->put(QStringLiteral("grantmoneytransfer"), m_scheme);
    InstanceHolder::instance()->put(QStringLiteral("refund"), QSharedPointer<QObject>(new RefundScheme));
    // Each test starts on its own payments, a box of 1500.05 and nothing open.
    for (const char* table :
         {"payTransaction", "cashbox", "payOutOrder", "fiscalOutcome", "fiscalPayment", "refundReturn"})
        QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM %1").arg(QLatin1String(table))));
    QVERIFY(m_db->registerCashIn(1500.05, QStringLiteral("Ivanov"), 0, operatorId) > 0);
}

void TestOpenMatters::cleanup()
{
    TestClock::release();
    DeviceCore::DevicesManager::instance()->setDefaultPrinter({});
    dropWindow();
    InstanceHolder::instance()->put(QStringLiteral("grantmoneytransfer"), QSharedPointer<QObject>());
    InstanceHolder::instance()->put(QStringLiteral("refund"), QSharedPointer<QObject>());
    m_scheme.reset();
}

qlonglong TestOpenMatters::storePaidPayOut(const QString& amount)
{
    return storePayOut(m_db.data(), operatorId, amount, PaymentStateCode::PsComplete);
}

qlonglong TestOpenMatters::storePaidReceiptDue(double amount)
{
    Payment payment;
    payment.userId = operatorId;
    payment.provider = m_db->getProvider(QStringLiteral("water"), operatorId);
    payment.amount = amount;
    payment.commission = 1;
    payment.stateId = PaymentStateCode::PsComplete;
    payment.receiptDue = true;
    return m_db->addPayment(payment);
}

bool TestOpenMatters::postYesterday(qlonglong ptId)
{
    FindedPayment payment = m_db->findPaymentById(ptId, operatorId);
    const QString yesterday = payment.postDate.addDays(-1).toString(dateTimeFormat);
    payment.postDate = QDateTime::fromString(yesterday, dateTimeFormat);
    return payment.ptId == ptId
           && m_files.exec(QStringLiteral("base"),
                           QStringLiteral("UPDATE payTransaction SET postDate='%1', hash='%2' "
                                          "WHERE ptId=%3 AND userId=%4")
                               .arg(yesterday, Utillity::getPaymentHash(payment))
                               .arg(ptId)
                               .arg(operatorId));
}

bool TestOpenMatters::openDatabase()
{
    m_db.reset(new SQLiteWrk);
    if (!m_db->connectDB(m_files.databases()) || !m_db->setActiveUser(operatorId))
        return false;
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    return true;
}

void TestOpenMatters::makeWindow()
{
    m_services.make(m_db.data());
    m_window.reset(createWindow(QStringLiteral("default"), &m_user, m_services, m_application));
    m_window->show();
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestSupport::untilTheTestTimesOut));
}

void TestOpenMatters::dropWindow()
{
    m_window.reset();
    m_application.reset();
    m_services = Services();
}

QString TestOpenMatters::notice(const char* name) const
{
    const QLabel* label =
        m_window->findChild<PaymentStatusesWidget*>()->findChild<QLabel*>(QLatin1String(name));
    if (!label || label->isHidden())
        return QString();
    return label->textFormat() == Qt::RichText ? QTextDocumentFragment::fromHtml(label->text()).toPlainText()
                                               : label->text();
}

PaymentTooltip* TestOpenMatters::openFromNotice(const char* name, int place)
{
    auto* label = m_window->findChild<PaymentStatusesWidget*>()->findChild<QLabel*>(QLatin1String(name));
    label->setFocus(Qt::TabFocusReason);
    for (int i = 0; i < place; ++i)
        QTest::keyClick(label, Qt::Key_Tab);
    QTest::keyClick(label, Qt::Key_Return);
    return top<PaymentTooltip>(*m_window);
}

CashBoxOperations* TestOpenMatters::openCashBox()
{
    QTest::mouseClick(m_window->findChild<BalanceWidget*>()->findChild<QFrame*>(QStringLiteral("balanceAmounts")),
                      Qt::LeftButton);
    return top<CashBoxOperations>(*m_window);
}

QString TestOpenMatters::askEncashment(CashBoxOperations* cashBox)
{
    auto* inspector = cashBox->findChild<QLineEdit*>(QStringLiteral("encashmentInspector"));
    inspector->setFocus(Qt::OtherFocusReason);
    TestSupport::typeKeys(inspector, QStringLiteral("Sidorov"));
    if (!press(cashBox, QStringLiteral("encashmentButton")))
        return QString();
    return cashBox->findChild<QLabel*>(QStringLiteral("encashmentQuestion"))->text();
}

void TestOpenMatters::refresh()
{
    emit m_services.paymentService->paymentRegistered(Provider(), true);
}

void TestOpenMatters::inProgramFolder()
{
    QDir::setCurrent(QDir(m_files.home()).filePath(QStringLiteral("app")));
}

void TestOpenMatters::mattersStayInViewWhateverFollows()
{
    // The busy day is one day, however long its payments take to store.
    TestClock::set(QDateTime(QDate::currentDate(), QTime(12, 0)));
    // Yesterday's pay-out, paid by the gateway after its window closed.
    const qlonglong owed = storePaidPayOut(QStringLiteral("1000"));
    QVERIFY(owed > 0);
    QVERIFY(postYesterday(owed));
    // Today's, handed out; its order never came out.
    const qlonglong unprinted = storePaidPayOut(QStringLiteral("700"));
    QVERIFY(m_db->registerPayOutCash(unprinted, operatorId));
    // Yesterday's payment, paid after the wait for its final state, whose
    // receipt never came out.
    const QString water = QStringLiteral("water");
    const qlonglong receiptDue = storePaidReceiptDue(100);
    QVERIFY(receiptDue > 0);
    QVERIFY(postYesterday(receiptDue));
    // Two fiscal checks the register has not settled: not yet asked, and
    // left to the operator.
    const qlonglong unknown = storePayment(m_db.data(), water, PaymentStateCode::PsComplete, operatorId);
    const qlonglong unsettled = storePayment(m_db.data(), water, PaymentStateCode::PsComplete, operatorId);
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(unknown, operatorId, 3, 120)));
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(unsettled, operatorId, 3, 121)));
    FiscalCheckOutcome leftOpen = m_db->fiscalCheckOutcome(unsettled, operatorId);
    leftOpen.state = FiscalCheckOutcome::Unsettled;
    leftOpen.seenSession = 3;
    leftOpen.seenReceipt = 125;
    QVERIFY(m_db->settleFiscalCheck(leftOpen));
    // A busy day follows.
    for (int i = 0; i < 31; ++i)
        QVERIFY(storePayment(m_db.data(), water, PaymentStateCode::PsComplete, operatorId) > 0);

    const QString handOut = QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. %1. Open a "
                                           "pay-out and hand out its cash.")
                                .arg(owed);
    const QString order = QStringLiteral("Cash-out order not printed: No. %1. It stays due: open the pay-out and "
                                         "press \"Print the cash-out order\".")
                              .arg(unprinted);
    const QString receipt = QStringLiteral("Receipt not printed: No. %1. It stays due: open the payment and press "
                                           "\"Print the receipt\".")
                                .arg(receiptDue);
    const QString checks = QStringLiteral("Fiscal check not settled: No. %1, No. %2. Open the payment: its details say "
                                          "what to look for on the fiscal register.")
                               .arg(unknown)
                               .arg(unsettled);
    for (const bool restarted : {false, true}) {
        if (restarted) {
            dropWindow();
            m_db->disconnectDB();
            QVERIFY(openDatabase());
        }
        makeWindow();
        // None of them is among today's thirty newest.
        const QList<PaymentStatusRow*> rows = m_window->findChild<PaymentStatusesWidget*>()->rows();
        QCOMPARE(rows.size(), 30);
        for (const PaymentStatusRow* row : rows)
            QVERIFY(row->paymentId() > unsettled);
        QCOMPARE(notice("handOutNotice"), handOut);
        QCOMPARE(notice("orderNotice"), order);
        QCOMPARE(notice("receiptNotice"), receipt);
        QCOMPARE(notice("fiscalCheckNotice"), checks);
        QCOMPARE(notice("openMattersUnread"), QString());

        // Each name opens its payment's details.
        PaymentTooltip* details = openFromNotice("handOutNotice");
        QVERIFY(details);
        QVERIFY(labelTexts(details).contains(QStringLiteral("To hand out in cash")));
        QCOMPARE(details->availableActions(), QStringList{QStringLiteral("handOutButton")});
        QVERIFY(press(details, QStringLiteral("pushButtonClose")));
        details = openFromNotice("fiscalCheckNotice", 2);
        QVERIFY(details);
        QVERIFY(labelTexts(details).join(QLatin1Char('|')).contains(QStringLiteral("receipt counter stood at 121")));
        QVERIFY(press(details, QStringLiteral("pushButtonClose")));
    }

    // Done, a matter leaves the notice; the others stay.
    QVERIFY(m_db->setPayOutOrderPrinted(unprinted, operatorId));
    QVERIFY(m_db->setReceiptPrinted(receiptDue, operatorId));
    FiscalCheckOutcome issued = m_db->fiscalCheckOutcome(unknown, operatorId);
    issued.state = FiscalCheckOutcome::Issued;
    issued.seenSession = 3;
    issued.seenReceipt = 121;
    QVERIFY(m_db->settleFiscalCheck(issued));
    refresh();
    QCOMPARE(notice("handOutNotice"), handOut);
    QCOMPARE(notice("orderNotice"), QString());
    QCOMPARE(notice("receiptNotice"), QString());
    QCOMPARE(notice("fiscalCheckNotice"),
             QStringLiteral("Fiscal check not settled: No. %1. Open the payment: its details say what to look for on "
                            "the fiscal register.")
                 .arg(unsettled));
}

void TestOpenMatters::owedCashIsKeptUntilHandedOut()
{
    const qlonglong owed = storePaidPayOut(QStringLiteral("1500.05"));
    QVERIFY(owed > 0);
    makeWindow();

    // The box tells what of it is owed, and whose it is.
    CashBoxOperations* cashBox = openCashBox();
    QVERIFY(cashBox);
    const QString owedLine = QStringLiteral("Owed to pay-outs paid by the gateway and not handed out yet: "
                                            "1\u00a0500.05 ₽ (No. %1).")
                                 .arg(owed);
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->text(), owedLine);

    // The encashment names the pay-out whose cash it takes and asks first.
    QCOMPARE(askEncashment(cashBox),
             QStringLiteral("Take all the cash, 1\u00a0500.05 ₽, out of the box? Pay-outs paid by the gateway and not "
                            "handed out yet are owed 1\u00a0500.05 ₽: No. %1. After the encashment they can be handed "
                            "out only once that cash has been brought in again.")
                 .arg(owed));
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
    QVERIFY(press(cashBox, QStringLiteral("confirmEncashmentButton")));
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->text(),
             owedLine + QStringLiteral(" The box lacks 1\u00a0500.05 ₽ for them: cash in before handing them out."));
    // Its report goes to no printer: that is said over the box.
    auto* notPrinted = top<DialogWidget>(*m_window);
    QVERIFY(notPrinted && notPrinted->objectName() == QLatin1String("printNotice"));
    QVERIFY(press(notPrinted, QStringLiteral("pushButtonMain")));
    QVERIFY(press(cashBox, QStringLiteral("pushButtonClose")));
    QVERIFY(m_window->views().isEmpty());

    // The hand-out the box cannot cover says what it lacks and what to do.
    QVERIFY(press(openFromNotice("handOutNotice"), QStringLiteral("handOutButton")));
    auto* error = top<DialogWidget>(*m_window);
    QVERIFY(error);
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("The gateway has paid the transfer out, but the cash box holds 0.00 ₽ and "
                                           "the pay-out needs 1\u00a0500.05 ₽: 1\u00a0500.05 ₽ short. Hand out no cash "
                                           "yet: cash in at least 1\u00a0500.05 ₽, then hand the cash out from the "
                                           "pay-out's details."));
    QVERIFY(press(error, QStringLiteral("pushButtonMain")));
    QTRY_VERIFY_WITH_TIMEOUT(m_window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
    QCOMPARE(notice("handOutNotice"),
             QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. %1. Open a pay-out and hand out "
                            "its cash.")
                 .arg(owed));

    // Cashed in, it is handed out from its details and leaves the notice;
    // its order, with no printer set up, is owed in its turn.
    QVERIFY(m_db->registerCashIn(1500.05, QStringLiteral("Sidorov"), 0, operatorId) > 0);
    inProgramFolder();
    QVERIFY(press(openFromNotice("handOutNotice"), QStringLiteral("handOutButton")));
    QTRY_COMPARE_WITH_TIMEOUT(top<DialogWidget>(*m_window) ? top<DialogWidget>(*m_window)->objectName() : QString(),
                              QStringLiteral("printNotice"), TestSupport::untilTheTestTimesOut);
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    QCOMPARE(m_db->getAmountInCashBox(), 0.0);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->views().isEmpty(), TestSupport::untilTheTestTimesOut);
    QCOMPARE(notice("handOutNotice"), QString());
    QCOMPARE(notice("orderNotice"),
             QStringLiteral("Cash-out order not printed: No. %1. It stays due: open the pay-out and press \"Print "
                            "the cash-out order\".")
                 .arg(owed));
    cashBox = openCashBox();
    QVERIFY(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->isHidden());
}

void TestOpenMatters::databaseThatRefuses()
{
    const qlonglong owed = storePaidPayOut(QStringLiteral("1500.05"));
    QVERIFY(owed > 0);
    makeWindow();
    const QString handOut = QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. %1. Open a "
                                           "pay-out and hand out its cash.")
                                .arg(owed);

    // The cash-out is refused: the operator is told, nothing leaves the box
    // and the pay-out stays owed.
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("CREATE TRIGGER refuse_cash BEFORE INSERT ON cashbox "
                                                                "BEGIN SELECT RAISE(ABORT, 'disk full'); END;")));
    QVERIFY(press(openFromNotice("handOutNotice"), QStringLiteral("handOutButton")));
    auto* error = top<DialogWidget>(*m_window);
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("The gateway has paid the transfer out, but the cash box did not register "
                                           "the cash-out. Hand out no cash: the pay-out stays owed and no cash-out "
                                           "order was printed. Hand the cash out again from the pay-out's details "
                                           "(\"Hand out the cash\"); if the cash box refuses again, call support."));
    QVERIFY(press(error, QStringLiteral("pushButtonMain")));
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
    refresh();
    QCOMPARE(notice("handOutNotice"), handOut);
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DROP TRIGGER refuse_cash")));

    // What is open cannot be read: that is said, and nothing is said done.
    const auto rename = [this](const char* database, const char* from, const char* to) {
        return m_files.exec(QLatin1String(database), QStringLiteral("ALTER TABLE %1 RENAME TO %2")
                                                         .arg(QLatin1String(from), QLatin1String(to)));
    };
    const QString unread = QStringLiteral("Whether cash is owed to pay-outs, a cash-out order or a receipt is not "
                                          "printed, a fiscal check is not settled or money is owed to the customer of "
                                          "a refused payment could not be read from the database.");
    QVERIFY(rename("base", "fiscalOutcome", "unreadable"));
    refresh();
    QCOMPARE(notice("openMattersUnread"), unread);
    QCOMPARE(notice("handOutNotice"), QString());

    // The cash box reads only what it owes.
    const QString owedLine = QStringLiteral("Owed to pay-outs paid by the gateway and not handed out yet: "
                                            "1\u00a0500.05 ₽ (No. %1).")
                                 .arg(owed);
    CashBoxOperations* cashBox = openCashBox();
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->text(), owedLine);
    QVERIFY(press(cashBox, QStringLiteral("pushButtonClose")));
    QVERIFY(rename("static", "providerPaySchemas", "unreadable"));
    cashBox = openCashBox();
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->text(),
             QStringLiteral("Whether cash in the box is owed to pay-outs paid by the gateway could not be read from "
                            "the database."));
    QVERIFY(press(cashBox, QStringLiteral("pushButtonClose")));

    QVERIFY(rename("static", "unreadable", "providerPaySchemas"));
    QVERIFY(rename("base", "unreadable", "fiscalOutcome"));
    refresh();
    QCOMPARE(notice("openMattersUnread"), QString());
    QCOMPARE(notice("handOutNotice"), handOut);

    // So when only the refused payments cannot be read: no refusal is said
    // to be owed or done.
    const qlonglong refused = storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsPayError,
                                           operatorId);
    const auto renameRepeats = [this](const char* from, const char* to) {
        return m_files.exec(QStringLiteral("base"), QStringLiteral("ALTER TABLE payTransaction RENAME COLUMN %1 TO %2")
                                                        .arg(QLatin1String(from), QLatin1String(to)));
    };
    QVERIFY(renameRepeats("repeated", "unreadable"));
    refresh();
    QCOMPARE(notice("openMattersUnread"), unread);
    QCOMPARE(notice("refusedNotice"), QString());
    QCOMPARE(notice("handOutNotice"), QString());
    QVERIFY(renameRepeats("unreadable", "repeated"));
    refresh();
    QCOMPARE(notice("openMattersUnread"), QString());
    QCOMPARE(notice("refusedNotice"),
             QStringLiteral("Refused by the gateway: No. %1 (Provider water, 99.00). Open a payment to return its "
                            "money to the customer or to repeat it.")
                 .arg(refused));
}

void TestOpenMatters::returnCheckToldInItsDetails()
{
    // Refunded, its sale check issued long ago; the return check's close
    // went unconfirmed and the register could not tell.
    const qlonglong refunded =
        storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsReturned, operatorId);
    QVERIFY(m_db->addFiscalPayment(refunded, operatorId, 3, 97));
    FiscalCheckOutcome leftOpen = TestSupport::keptCheck(refunded, operatorId, 3, 120, false);
    QVERIFY(m_db->keepFiscalCheck(leftOpen));
    leftOpen.state = FiscalCheckOutcome::Unsettled;
    leftOpen.seenSession = 3;
    leftOpen.seenReceipt = 125;
    QVERIFY(m_db->settleFiscalCheck(leftOpen));
    makeWindow();
    QCOMPARE(notice("fiscalCheckNotice"),
             QStringLiteral("Fiscal check not settled: No. %1 (return). Open the payment: its details say what to "
                            "look for on the fiscal register.")
                 .arg(refunded));

    PaymentTooltip* details = openFromNotice("fiscalCheckNotice");
    QVERIFY(details);
    const QStringList texts = labelTexts(details);
    const int caption = texts.indexOf(QStringLiteral("Return check"));
    QVERIFY2(caption >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(texts.value(caption + 1),
             QStringLiteral("Not known: the register's receipt counter stood at 120 in session 3 before the close "
                            "and at 125 in session 3 when the register answered again. Look at the register's "
                            "receipts after No. 120 of session 3 for this payment's return."));
    // The sale's own check is not in question.
    QVERIFY(!texts.contains(QStringLiteral("Fiscal check")));
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));
}

void TestOpenMatters::checkBeingPrintedIsNoOpenMatter()
{
    // Paid after the wait for its final state: its receipt is the one due.
    const qlonglong paid = storePaidReceiptDue(150);
    QVERIFY(paid > 0);
    auto fiscal = installDefaultPrinter<LateClosingFiscal>(QStringLiteral("Register"));
    fiscal->failing = {QStringLiteral("closeCheck")};
    fiscal->closeUnproved = true;
    makeWindow();
    const auto rowText = [this, paid] {
        for (const PaymentStatusRow* row : m_window->findChild<PaymentStatusesWidget*>()->rows()) {
            if (row->paymentId() == paid)
                return row->fiscalCheckText();
        }
        return QStringLiteral("<no row>");
    };
    // Opened before the print, as the operator reads the receipt not printed.
    const QPointer<PaymentTooltip> details = openFromNotice("receiptNotice");
    QVERIFY(details);
    // What the details show of the check: the rows they were given last.
    const auto shownCheck = [&details] {
        QStringList texts;
        for (const QLabel* label : details->findChildren<QLabel*>()) {
            if (label->isVisibleTo(details))
                texts << label->text();
        }
        return texts.value(texts.indexOf(QStringLiteral("Fiscal check")) + 1);
    };
    QCOMPARE(details->availableActions(), (QStringList{"printReceiptButton", "duplicateButton"}));
    QString printingMeanwhile;
    QString receiptMeanwhile = QStringLiteral("<not told>");
    QString checkMeanwhile = QStringLiteral("<not told>");
    QString rowMeanwhile;
    QString detailsMeanwhile;
    QStringList offeredMeanwhile{QStringLiteral("<not told>")};
    fiscal->whileClosing = [&] {
        printingMeanwhile = notice("printingNotice");
        receiptMeanwhile = notice("receiptNotice");
        checkMeanwhile = notice("fiscalCheckNotice");
        rowMeanwhile = rowText();
        detailsMeanwhile = shownCheck();
        offeredMeanwhile = details->availableActions();
    };
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("Water");
    receipt.amount = QStringLiteral("150.00");
    receipt.text = QStringLiteral("Water\nTotal: 150.00");
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.paymentId = paid;
    receipt.userId = operatorId;
    receipt.isDueReceipt = true;

    m_services.printService->printReceipt(receipt);

    // Printing, it is neither a receipt not printed nor a check not
    // settled, and nothing offers to print it.
    QCOMPARE(printingMeanwhile, QStringLiteral("Being printed on the fiscal register: No. %1.").arg(paid));
    QCOMPARE(receiptMeanwhile, QString());
    QCOMPARE(checkMeanwhile, QString());
    QCOMPARE(rowMeanwhile, QStringLiteral("Fiscal check being printed"));
    QCOMPARE(detailsMeanwhile, QStringLiteral("Being printed now: the fiscal register has not finished it yet."));
    QCOMPARE(offeredMeanwhile, QStringList{QStringLiteral("duplicateButton")});
    // Unproved, it is a check not settled, and no receipt is offered.
    QCOMPARE(notice("printingNotice"), QString());
    QCOMPARE(notice("fiscalCheckNotice"),
             QStringLiteral("Fiscal check not settled: No. %1. Open the payment: its details say what to look for on "
                            "the fiscal register.")
                 .arg(paid));
    QCOMPARE(notice("receiptNotice"), QString());
    QCOMPARE(rowText(), QStringLiteral("Fiscal check may have been issued: see the details"));
    // The details, under the notice that tells it, follow too.
    QVERIFY(m_window->views().contains(details));
    QVERIFY2(shownCheck().startsWith(QStringLiteral("May have been issued")), qPrintable(shownCheck()));
}

void TestOpenMatters::returnTheRegisterRefusedStaysDue()
{
    // Paid in, registered on the register, and failed at the gateway.
    const qlonglong failed = storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsPayError,
                                          operatorId);
    QVERIFY(failed > 0);
    QVERIFY(m_db->addFiscalPayment(failed, operatorId, 3, 97));
    QCOMPARE(m_db->getAmountInCashBox(), 1600.05);
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    fiscal->failing = {QStringLiteral("returnAmount")};
    makeWindow();
    inProgramFolder();
    const auto openFromList = [this, failed] {
        for (PaymentStatusRow* row : m_window->findChild<PaymentStatusesWidget*>()->rows()) {
            if (row->paymentId() == failed)
                QTest::mouseClick(row, Qt::LeftButton);
        }
        return top<PaymentTooltip>(*m_window);
    };
    QSignalSpy ended(m_services.paymentService.data(), &PaymentService::paymentRegistered);

    // The cash goes back; the register refuses the return.
    QVERIFY(press(openFromList(), QStringLiteral("returnButton")));
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
    auto* told = top<DialogWidget>(*m_window);
    QVERIFY(told);
    QCOMPARE(told->text(), QStringLiteral("The return check was not printed: the fiscal register could not register "
                                          "the return. The return check stays due: open payment No. %1 in today's "
                                          "payments or in the notice above them and press \"Print the return "
                                          "check\".")
                               .arg(failed));
    QVERIFY(press(told, QStringLiteral("pushButtonMain")));
    const QString notPrinted = QStringLiteral("Return check not printed: No. %1. It stays due: open the payment and "
                                              "press \"Print the return check\".")
                                   .arg(failed);
    QCOMPARE(notice("returnNotice"), notPrinted);

    // Its details say so and print it again.
    PaymentTooltip* details = openFromNotice("returnNotice");
    QVERIFY(details);
    const QStringList texts = labelTexts(details);
    QCOMPARE(texts.value(texts.indexOf(QStringLiteral("Return check")) + 1),
             QStringLiteral("Never printed: the cash was handed back without it. Press \"Print the return check\" "
                            "and give it to the customer."));
    QCOMPARE(details->availableActions(), (QStringList{"printReturnButton", "returnButton"}));
    fiscal->failing.clear();
    QVERIFY(press(details, QStringLiteral("printReturnButton")));
    QVERIFY(ended.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(fiscal->calls.filter(QStringLiteral("returnAmount")).size(), 2);
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
    QCOMPARE(notice("returnNotice"), QString());

    // Printed, it stays so.
    dropWindow();
    QVERIFY(openDatabase());
    makeWindow();
    QCOMPARE(notice("returnNotice"), QString());
    details = openFromList();
    QVERIFY(details);
    QCOMPARE(details->availableActions(), QStringList{QStringLiteral("returnButton")});
}

void TestOpenMatters::anotherOperatorsMatterIsLeftToHim()
{
    const qlonglong owed = storePayOut(m_db.data(), otherOperator, QStringLiteral("300"), PaymentStateCode::PsComplete);
    QVERIFY(owed > 0);
    makeWindow();
    QCOMPARE(notice("handOutNotice"),
             QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. %1 of operator operator6. "
                            "Open a pay-out and hand out its cash.")
                 .arg(owed));

    PaymentTooltip* details = openFromNotice("handOutNotice");
    QVERIFY(details);
    QCOMPARE(details->availableActions(), QStringList());
    const QStringList texts = labelTexts(details);
    QVERIFY(texts.contains(QStringLiteral("To hand out in cash")));
    const int caption = texts.indexOf(QStringLiteral("Operator"));
    QVERIFY2(caption >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(texts.value(caption + 1), QStringLiteral("operator6. What is left to do with this payment is done by "
                                                      "that operator, once signed in."));
    QVERIFY(!texts.join(QLatin1Char('|')).contains(QStringLiteral("Hand out the cash")));
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
}

void TestOpenMatters::refusedPaymentsStayNamedUntilTheMoneyIsBack()
{
    const QString water = QStringLiteral("water");
    const qlonglong yesterdays = storePayment(m_db.data(), water, PaymentStateCode::PsPrepared, operatorId);
    QVERIFY(m_db->changePaymentState(yesterdays, PaymentStateCode::PsPayError, PaymentResultCode::WrongAccount,
                                     QStringLiteral("Account closed"), operatorId));
    QVERIFY(postYesterday(yesterdays));
    const qlonglong others = storePayment(m_db.data(), water, PaymentStateCode::PsCheckError, otherOperator);
    // Neither took cash: a check refused, and a pay-out refused.
    QVERIFY(m_db->addPayment(m_db->getProvider(water, operatorId), FieldShortInfoList(), 100, 1, operatorId, false,
                             PaymentStateCode::PsCheckError, PaymentResultCode::WrongAccount, true, QString(), 0, 0)
            > 0);
    QVERIFY(storePayOut(m_db.data(), operatorId, QStringLiteral("300"), PaymentStateCode::PsPayError,
                        QStringLiteral("Transfer locked"))
            > 0);

    const QString both = QStringLiteral("Refused by the gateway: No. %1 (Provider water, 99.00), the gateway's answer: "
                                        "Account closed; No. %2 of operator operator6 (Provider water, 99.00). Open a "
                                        "payment to return its money to the customer or to repeat it.")
                             .arg(yesterdays)
                             .arg(others);
    for (const bool restarted : {false, true}) {
        if (restarted) {
            dropWindow();
            m_db->disconnectDB();
            QVERIFY(openDatabase());
        }
        makeWindow();
        QCOMPARE(notice("refusedNotice"), both);
    }
    // Each name opens its payment; the other operator's is left to him.
    PaymentTooltip* details = openFromNotice("refusedNotice");
    QVERIFY(details);
    QVERIFY(details->availableActions().contains(QStringLiteral("returnButton")));
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));
    details = openFromNotice("refusedNotice", 2);
    QVERIFY(details);
    QCOMPARE(details->availableActions(), QStringList());
    QVERIFY(press(details, QStringLiteral("pushButtonClose")));

    // Repeated, yesterday's is named no more; its money went into the repeat.
    QVERIFY(m_db->addPayment(m_db->getProvider(water, operatorId), FieldShortInfoList(), 100, 1, operatorId, false,
                             PaymentStateCode::PsPrepared, PaymentResultCode::Success, false, QString(), yesterdays,
                             operatorId)
            > 0);
    refresh();
    QCOMPARE(notice("refusedNotice"),
             QStringLiteral("Refused by the gateway: No. %1 of operator operator6 (Provider water, 99.00). Open a "
                            "payment to return its money to the customer or to repeat it.")
                 .arg(others));
    // Its money returned to the customer, the other operator's goes too.
    QVERIFY(m_db->registerPaymentCash(m_db->getPaymentById(others, otherOperator)));
    refresh();
    QCOMPARE(notice("refusedNotice"), QString());
    QCOMPARE(notice("openMattersUnread"), QString());
}

void TestOpenMatters::payOutNotFinalMayBeOwed()
{
    // Sent at noon by a run that ended before the answer came; the program
    // starts again a minute later.
    const QDateTime sentAt(QDate::currentDate(), QTime(12, 0));
    TestClock::set(sentAt);
    const qlonglong owed = storePaidPayOut(QStringLiteral("200"));
    const qlonglong sent = storePayOut(m_db.data(), operatorId, QStringLiteral("1000"), PaymentStateCode::PsPaying);
    QVERIFY(owed > 0 && sent > 0);
    m_db->disconnectDB();
    TestClock::set(sentAt.addSecs(60));
    QVERIFY(openDatabase());
    makeWindow();

    PaymentStatusRow* row = nullptr;
    for (PaymentStatusRow* each : m_window->findChild<PaymentStatusesWidget*>()->rows()) {
        if (each->paymentId() == sent)
            row = each;
    }
    QVERIFY(row);
    QCOMPARE(row->findChild<QLabel*>(QStringLiteral("statusState"))->text(),
             QStringLiteral("No answer to a request of an earlier run: sent again at 12:10:00"));
    // Nothing is to be done about it yet: the notice names only the owed one.
    const QString handOut = QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. %1. Open a "
                                           "pay-out and hand out its cash.");
    QCOMPARE(notice("handOutNotice"), handOut.arg(owed));

    CashBoxOperations* cashBox = openCashBox();
    QVERIFY(cashBox);
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->text(),
             QStringLiteral("Owed to pay-outs paid by the gateway and not handed out yet: 200.00 ₽ (No. %1). May be "
                            "owed to pay-outs sent and not confirmed by the gateway yet: 1\u00a0000.00 ₽ (No. %2).")
                 .arg(owed)
                 .arg(sent));
    QCOMPARE(askEncashment(cashBox),
             QStringLiteral("Take all the cash, 1\u00a0500.05 ₽, out of the box? Pay-outs paid by the gateway and not "
                            "handed out yet are owed 200.00 ₽: No. %1. Pay-outs sent and not confirmed by the gateway "
                            "yet may be owed 1\u00a0000.00 ₽: No. %2. After the encashment they can be handed out only "
                            "once that cash has been brought in again.")
                 .arg(owed)
                 .arg(sent));
    QVERIFY(press(cashBox, QStringLiteral("cancelEncashmentButton")));
    QVERIFY(press(cashBox, QStringLiteral("pushButtonClose")));

    // The gateway's answer comes: paid, so owed.
    QVERIFY(m_db->changePaymentState(sent, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(),
                                     operatorId));
    refresh();
    QCOMPARE(notice("handOutNotice"),
             QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. %1, No. %2. Open a pay-out and "
                            "hand out its cash.")
                 .arg(owed)
                 .arg(sent));
    cashBox = openCashBox();
    QCOMPARE(cashBox->findChild<QLabel*>(QStringLiteral("cashBoxOwed"))->text(),
             QStringLiteral("Owed to pay-outs paid by the gateway and not handed out yet: 1\u00a0200.00 ₽ (No. %1, No. "
                            "%2).")
                 .arg(owed)
                 .arg(sent));
    QCOMPARE(m_db->getAmountInCashBox(), 1500.05);
}

QTEST_MAIN(TestOpenMatters)
#include "tst_openmatters.moc"
