#include "fiscalcheckkeeper.h"
#include "paymentrepository.h"
#include "recordingdevices.h"
#include "servicesetup.h"

#include <support/keptfiscalcheck.h>

#include <common/enumkeys.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

using Outcome = FiscalCheckOutcome;
using RegisterOutcome = DeviceCore::FiscalPrinterDevice::CheckOutcome;

const int operatorId = 5;
const qint64 paymentId = 77;
// A check an earlier run left unknown.
const qint64 earlierPaymentId = 76;

PrintablePaymentReceipt receiptOf(qint64 payment, bool isSale = true)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("City water");
    receipt.amount = QStringLiteral("19.99");
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isSale = isSale;
    receipt.paymentId = payment;
    receipt.userId = operatorId;
    return receipt;
}

QStringList texts(const QSignalSpy& spy)
{
    QStringList told;
    for (const QList<QVariant>& signal : spy)
        told << signal.first().toString();
    return told;
}

} // namespace

// A payment's fiscal check through its moments, with the program's database
// worker on the test's files and a recording register: what is kept, what
// every reader is told, and how the register settles it.
class TestFiscalCheckKeeper : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkUnderWayIsToldAsPrinting();
    void endOfThePrint_data();
    void endOfThePrint();
    void checkLeftUnderWayIsUnknown_data();
    void checkLeftUnderWayIsUnknown();
    void closeNotSentUnlessKept_data();
    void closeNotSentUnlessKept();
    void oneCheckUnderWayAtATime();
    void settlementTakesTheRegistersWord_data();
    void settlementTakesTheRegistersWord();
    void settledOnlyByTheRegisterAnsweringNow();
    void settlementLogSaysWhatWasNotRead();

private:
    Outcome kept(qint64 payment, bool isSale = true) const;
    QList<Outcome> openChecks(const FiscalCheckKeeper& keeper) const;
    bool refuse(const QString& statement);

    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<RecordingFiscal> m_register;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestFiscalCheckKeeper::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
}

void TestFiscalCheckKeeper::init()
{
    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DELETE FROM fiscalOutcome; DELETE FROM fiscalPayment; "
                                                                "DROP TRIGGER IF EXISTS refused")));
    m_register.reset(new RecordingFiscal(QStringLiteral("Register")));
    m_register->registerNumber = QStringLiteral("0009876543");
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
}

void TestFiscalCheckKeeper::cleanup()
{
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

Outcome TestFiscalCheckKeeper::kept(qint64 payment, bool isSale) const
{
    return m_db->fiscalCheckOutcome(payment, operatorId, isSale);
}

// The open checks the notice above today's list names.
QList<Outcome> TestFiscalCheckKeeper::openChecks(const FiscalCheckKeeper& keeper) const
{
    QList<Outcome> open;
    if (!m_db->openFiscalChecks(open))
        qWarning("The open fiscal checks could not be read");
    return keeper.stillOpen(open);
}

// The database refuses the statement (an INSERT, UPDATE or DELETE on the kept
// checks, or on the fiscal records) until the next test.
bool TestFiscalCheckKeeper::refuse(const QString& statement)
{
    return m_files.exec(QStringLiteral("base"), QStringLiteral("CREATE TRIGGER refused BEFORE %1 "
                                                               "BEGIN SELECT RAISE(ABORT, 'refused by the test'); END")
                                                    .arg(statement));
}

// While its close is under way the check is printing: its details say so,
// the notice above today's list leaves it out, and a second fiscal check for
// the same money is not offered. It is no open matter.
void TestFiscalCheckKeeper::checkUnderWayIsToldAsPrinting()
{
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(earlierPaymentId, operatorId, 7, 11)));
    const QSharedPointer<FiscalCheckKeeper> keeper(new FiscalCheckKeeper);
    QString whyNot;

    QVERIFY(keeper->keep(*m_register, receiptOf(paymentId), whyNot));

    QVERIFY(keeper->isUnderWay());
    // Kept so before the close: a kill cannot forget it.
    const Outcome stored = kept(paymentId);
    QCOMPARE(stored.state, Outcome::UnderWay);
    QCOMPARE(stored.sessionNumber, 7);
    QCOMPARE(stored.lastReceipt, 12);
    QCOMPARE(stored.amountCents, 1999);
    QCOMPARE(stored.registerNumber, QStringLiteral("0009876543"));
    QCOMPARE(keeper->asItStands(stored).state, Outcome::UnderWay);
    QVERIFY(keeper->asItStands(stored).mayBeIssued());
    const QList<Outcome> open = openChecks(*keeper);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().ptId, earlierPaymentId);
    QCOMPARE(open.first().state, Outcome::Unknown);

    // The payment's details and the notice, as the main window reads them.
    const OpenMatters matters = PaymentRepository(m_db.data(), keeper).openMatters();
    QVERIFY(matters.isRead());
    QCOMPARE(matters.fiscalChecks.size(), 1);
    QCOMPARE(matters.fiscalChecks.first().ptId, earlierPaymentId);
}

void TestFiscalCheckKeeper::endOfThePrint_data()
{
    QTest::addColumn<bool>("sale");
    // issued, not issued or unknown.
    QTest::addColumn<QString>("end");
    QTest::addColumn<Outcome::State>("stored");
    // The fiscal record's receipt number; 0 for none.
    QTest::addColumn<int>("recorded");
    QTest::addColumn<QStringList>("told");

    const QString mayBeIssued = QStringLiteral(
        "%1 of payment No. 77 may have been issued: the fiscal register did not confirm it. If the register printed "
        "it, give it to the customer. Before its next document the register is asked again, and you are told "
        "whether the check was issued.");
    // Closed as it should, the check leaves its payment as any other.
    QTest::newRow("sale issued") << true << "issued" << Outcome::NoRecord << 13 << QStringList();
    QTest::newRow("return issued") << false << "issued" << Outcome::NoRecord << 0 << QStringList();
    QTest::newRow("sale not issued") << true << "not issued" << Outcome::NoRecord << 0 << QStringList();
    QTest::newRow("return not issued") << false << "not issued" << Outcome::NoRecord << 0 << QStringList();
    QTest::newRow("sale unknown") << true << "unknown" << Outcome::Unknown << 0
                                  << QStringList{mayBeIssued.arg(QStringLiteral("The fiscal check"))};
    QTest::newRow("return unknown") << false << "unknown" << Outcome::Unknown << 0
                                    << QStringList{mayBeIssued.arg(QStringLiteral("The return check"))};
}

void TestFiscalCheckKeeper::endOfThePrint()
{
    QFETCH(bool, sale);
    QFETCH(QString, end);
    QFETCH(Outcome::State, stored);
    QFETCH(int, recorded);
    QFETCH(QStringList, told);
    FiscalCheckKeeper keeper;
    QSignalSpy unconfirmed(&keeper, &FiscalCheckKeeper::unconfirmed);
    QString whyNot;
    QVERIFY(keeper.keep(*m_register, receiptOf(paymentId, sale), whyNot));

    if (end == QLatin1String("issued"))
        keeper.issued();
    else if (end == QLatin1String("not issued"))
        keeper.notIssued();
    else
        keeper.leftUnknown();

    QVERIFY(!keeper.isUnderWay());
    QCOMPARE(kept(paymentId, sale).state, stored);
    QCOMPARE(keeper.asItStands(kept(paymentId, sale)).state, stored);
    QCOMPARE(openChecks(keeper).size(), stored == Outcome::Unknown ? 1 : 0);
    QCOMPARE(m_files.value(QStringLiteral("base"), QStringLiteral("SELECT documentNumber FROM fiscalPayment")),
             recorded ? QString::number(recorded) : QString());
    QCOMPARE(texts(unconfirmed), told);
}

void TestFiscalCheckKeeper::checkLeftUnderWayIsUnknown_data()
{
    // How the print ended without its end stored: the run ended during it,
    // or the database refused the write that ends it.
    QTest::addColumn<QString>("road");
    QTest::addColumn<QString>("refused");
    QTest::addColumn<QStringList>("told");

    QTest::newRow("run ended") << "killed" << QString() << QStringList();
    QTest::newRow("issued, record refused")
        << "issued" << "INSERT ON fiscalPayment"
        << QStringList{QStringLiteral("The fiscal check of payment 77 was issued but could not be recorded with the "
                                      "payment: do not register the payment on the fiscal register again.")};
    QTest::newRow("not issued, drop refused") << "not issued" << "DELETE ON fiscalOutcome" << QStringList();
    QTest::newRow("unknown, its state refused")
        << "unknown" << "INSERT ON fiscalOutcome"
        << QStringList{QStringLiteral("The fiscal check of payment No. 77 may have been issued: the fiscal register "
                                      "did not confirm it. If the register printed it, give it to the customer. "
                                      "Before its next document the register is asked again, and you are told "
                                      "whether the check was issued.")};
}

// Only the print under way tells its check as printing: once it is over,
// however it ended, a check still kept under way is unknown to every reader,
// an open matter, and settled at the register's next answer.
void TestFiscalCheckKeeper::checkLeftUnderWayIsUnknown()
{
    QFETCH(QString, road);
    QFETCH(QString, refused);
    QFETCH(QStringList, told);
    QScopedPointer<FiscalCheckKeeper> run(new FiscalCheckKeeper);
    QSignalSpy unconfirmed(run.data(), &FiscalCheckKeeper::unconfirmed);
    QString whyNot;
    QVERIFY(run->keep(*m_register, receiptOf(paymentId), whyNot));
    if (!refused.isEmpty())
        QVERIFY(refuse(refused));

    if (road == QLatin1String("issued"))
        run->issued();
    else if (road == QLatin1String("not issued"))
        run->notIssued();
    else if (road == QLatin1String("unknown"))
        run->leftUnknown();
    QCOMPARE(texts(unconfirmed), told);
    QCOMPARE(kept(paymentId).state, Outcome::UnderWay);
    // The next run knows nothing of the print: it was killed with it.
    if (road == QLatin1String("killed"))
        run.reset(new FiscalCheckKeeper);

    QCOMPARE(run->asItStands(kept(paymentId)).state, Outcome::Unknown);
    const QList<Outcome> open = openChecks(*run);
    QCOMPARE(open.size(), 1);
    QCOMPARE(open.first().state, Outcome::Unknown);
    QCOMPARE(PaymentRepository(m_db.data()).openMatters().fiscalChecks.size(), 1);

    QVERIFY(m_files.exec(QStringLiteral("base"), QStringLiteral("DROP TRIGGER IF EXISTS refused")));
    m_register->settlement = RegisterOutcome::Issued;
    m_register->shown = {7, 13, -1};
    QSignalSpy settled(run.data(), &FiscalCheckKeeper::settled);
    QCOMPARE(run->settle(*m_register), QString());
    QCOMPARE(m_register->calls.filter(QStringLiteral("settleCheck")), QStringList{QStringLiteral("settleCheck 7 12")});
    QCOMPARE(texts(settled), QStringList{QStringLiteral("The fiscal check of payment No. 77 was issued.")});
    QCOMPARE(kept(paymentId).state, Outcome::Issued);
    QVERIFY(openChecks(*run).isEmpty());
}

void TestFiscalCheckKeeper::closeNotSentUnlessKept_data()
{
    QTest::addColumn<bool>("sale");
    // What fails: the counter, the register's number, or the store.
    QTest::addColumn<QString>("failing");
    QTest::addColumn<QString>("whyNot");

    QTest::newRow("counter untold") << true << "counter" << "the fiscal register could not close the check";
    QTest::newRow("return, counter untold") << false << "counter"
                                            << "the fiscal register could not register the return";
    QTest::newRow("number untold") << true << "number" << "the fiscal register could not close the check";
    QTest::newRow("store refused") << true << "store"
                                   << "the fiscal check could not be stored with the payment before its close";
}

// Without a kept check nothing could settle a close a kill left unknown.
void TestFiscalCheckKeeper::closeNotSentUnlessKept()
{
    QFETCH(bool, sale);
    QFETCH(QString, failing);
    QFETCH(QString, whyNot);
    if (failing == QLatin1String("counter"))
        m_register->failing = {QStringLiteral("getCheckInfo")};
    m_register->numberUntold = failing == QLatin1String("number");
    if (failing == QLatin1String("store"))
        QVERIFY(refuse(QStringLiteral("INSERT ON fiscalOutcome")));
    FiscalCheckKeeper keeper;
    QString reason;

    QVERIFY(!keeper.keep(*m_register, receiptOf(paymentId, sale), reason));

    QCOMPARE(reason, whyNot);
    QVERIFY(!keeper.isUnderWay());
    QCOMPARE(kept(paymentId, sale).state, Outcome::NoRecord);
    // The counter is asked twice before the close is given up.
    QCOMPARE(m_register->calls.count(QStringLiteral("getCheckInfo")), failing == QLatin1String("counter") ? 2 : 1);
}

// A second check is not kept while one is under way, and no settlement
// touches the one under way: its print ends it.
void TestFiscalCheckKeeper::oneCheckUnderWayAtATime()
{
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(earlierPaymentId, operatorId, 7, 11)));
    m_register->settlement = RegisterOutcome::NotIssued;
    m_register->shown = {7, 12, -1};
    FiscalCheckKeeper keeper;
    QString whyNot;
    QVERIFY(keeper.keep(*m_register, receiptOf(paymentId), whyNot));

    QVERIFY(!keeper.keep(*m_register, receiptOf(paymentId + 1), whyNot));
    QCOMPARE(whyNot, QStringLiteral("another fiscal check is being printed"));
    QCOMPARE(kept(paymentId + 1).state, Outcome::NoRecord);

    QCOMPARE(keeper.settle(*m_register), QString());
    QCOMPARE(m_register->calls.filter(QStringLiteral("settleCheck")), QStringList{QStringLiteral("settleCheck 7 11")});
    QCOMPARE(kept(earlierPaymentId).state, Outcome::NotIssued);
    QCOMPARE(kept(paymentId).state, Outcome::UnderWay);

    keeper.issued();
    QCOMPARE(kept(paymentId).state, Outcome::NoRecord);
    QCOMPARE(m_files.value(QStringLiteral("base"), QStringLiteral("SELECT documentNumber FROM fiscalPayment")),
             QStringLiteral("13"));
}

void TestFiscalCheckKeeper::settlementTakesTheRegistersWord_data()
{
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QList<qint64>>("shown");
    QTest::addColumn<Outcome::State>("stored");
    QTest::addColumn<QString>("recorded");

    // The register has the witnesses: the counter one above and the cash
    // grown by the check's amount tell it issued, whatever else happened.
    QTest::newRow("issued") << int(RegisterOutcome::Issued) << QList<qint64>{7, 13, 101999} << Outcome::Issued
                            << "7|13";
    QTest::newRow("not issued") << int(RegisterOutcome::NotIssued) << QList<qint64>{7, 12, 100000}
                                << Outcome::NotIssued << QString();
    QTest::newRow("left to the operator") << int(RegisterOutcome::Unsettled) << QList<qint64>{7, 13, 100435}
                                          << Outcome::Unsettled << QString();
    // Not told: it waits for the register's next answer.
    QTest::newRow("not told") << int(RegisterOutcome::NotTold) << QList<qint64>{-1, -1, -1} << Outcome::Unknown
                              << QString();
}

// What the register tells of a kept check is what is recorded: the keeper
// adds no guess of its own.
void TestFiscalCheckKeeper::settlementTakesTheRegistersWord()
{
    QFETCH(int, outcome);
    QFETCH(QList<qint64>, shown);
    QFETCH(Outcome::State, stored);
    QFETCH(QString, recorded);
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(paymentId, operatorId, 7, 12, true, 1999, 100000,
                                                         QStringLiteral("0009876543"))));
    m_register->settlement = RegisterOutcome(outcome);
    m_register->shown = {int(shown.at(0)), int(shown.at(1)), shown.at(2)};
    FiscalCheckKeeper keeper;

    const QString heldBack = keeper.settle(*m_register);

    QCOMPARE(heldBack, stored == Outcome::Unknown ? QStringLiteral("the fiscal register has not told whether the "
                                                                   "fiscal check of payment No. 77 was issued")
                                                  : QString());
    QCOMPARE(kept(paymentId).state, stored);
    QCOMPARE(m_files.value(QStringLiteral("base"),
                           QStringLiteral("SELECT sessionNumber || '|' || documentNumber FROM fiscalPayment")),
             recorded);
}

// A kept check is settled by the register it went to, as that register
// answers now: one exchanged within the run settles nothing of it.
void TestFiscalCheckKeeper::settledOnlyByTheRegisterAnsweringNow()
{
    FiscalCheckKeeper keeper;
    QSignalSpy settled(&keeper, &FiscalCheckKeeper::settled);
    QString whyNot;
    QVERIFY(keeper.keep(*m_register, receiptOf(paymentId), whyNot));
    keeper.leftUnknown();
    m_register->settlement = RegisterOutcome::NotIssued;
    m_register->shown = {2, 3, -1};

    m_register->registerNumber = QStringLiteral("0001111111");
    QCOMPARE(keeper.settle(*m_register), QString());
    QCOMPARE(keeper.settle(*m_register), QString());

    QVERIFY(m_register->calls.filter(QStringLiteral("settleCheck")).isEmpty());
    QCOMPARE(kept(paymentId).state, Outcome::Unknown);
    // Told once.
    QCOMPARE(texts(settled),
             QStringList{QStringLiteral("The fiscal check of payment No. 77 went to the fiscal register No. "
                                        "0009876543, and the register in use now is No. 0001111111: whether it was "
                                        "issued is told once register No. 0009876543 answers again. Until then look "
                                        "at that register's receipts after No. 12 of session 7.")});

    m_register->registerNumber = QStringLiteral("0009876543");
    m_register->shown = {7, 12, -1};
    QCOMPARE(keeper.settle(*m_register), QString());
    QCOMPARE(kept(paymentId).state, Outcome::NotIssued);
    QCOMPARE(texts(settled).last(),
             QStringLiteral("The fiscal check of payment No. 77 was not issued. The receipt stays due: open payment "
                            "No. 77 in today's payments or in the notice above them and press \"Print the "
                            "receipt\"; the button is there once the gateway has made the payment."));
}

// The log names what the register did not tell, not a -1 in its place.
void TestFiscalCheckKeeper::settlementLogSaysWhatWasNotRead()
{
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(paymentId, operatorId, 7, 12, true, 1999, -1)));
    m_register->settlement = RegisterOutcome::Unsettled;
    m_register->shown = {7, 13, 102000};
    FiscalCheckKeeper keeper;

    QCOMPARE(keeper.settle(*m_register), QString());

    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT),
             QStringList{QStringLiteral("[void PrintService::printReceipt(const PrintablePaymentReceipt&)]\nFiscal "
                                        "check of payment 77 (sale) settled: Unsettled; before the close session 7, "
                                        "receipt counter 12, cash not read; now session 7, receipt counter 13, cash "
                                        "1020.00")});
}

QTEST_MAIN(TestFiscalCheckKeeper)

#include "tst_fiscalcheckkeeper.moc"
