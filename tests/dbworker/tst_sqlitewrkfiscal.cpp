/*
 * Tests how CashWorker stores fiscal receipt numbers and follows checks whose close was not
 * confirmed, through the worker's own reads and through raw SQL on the "base" database. A check
 * enters by keepFiscalCheck() as UnderWay or Unknown and is then settled from register readings,
 * recorded as closed, or dropped; an issued sale also gets a row in fiscalPayment. A kept check is
 * told apart by payment, operator and whether it is a sale or a return. Every test starts with a
 * new fixture and a newly connected worker, so neither rows nor log lines pass from one to the
 * next. Refusals are checked from two sides: the call returns false, and the stored state is
 * unchanged.
 */
#include "cashworker.h"
#include "dbfixture.h"

#include <support/keptfiscalcheck.h>

#include <QtTest>

namespace {

// The log is compared with this text, both for a successful insert and at the end of a failed one,
// so it has to match the worker's SQL character for character.
const QString insertStatement =
    QStringLiteral("INSERT INTO fiscalPayment (ptId, userId, sessionNumber, documentNumber) VALUES (?, ?, ?, ?)");

using Outcome = FiscalCheckOutcome;
using TestSupport::keptCheck;

// Builds the argument of settleFiscalCheck(): the key, the new state and the register's readings
// at settlement. Other fields keep their defaults; the readings kept before the print stay in the
// stored row and need not be repeated here. isSale picks between the sale and the return of one
// payment.
Outcome settled(qlonglong ptId, qint32 userId, Outcome::State state, qint32 session, qint32 receipt,
                bool isSale = true)
{
    Outcome outcome;
    outcome.ptId = ptId;
    outcome.userId = userId;
    outcome.isSale = isSale;
    outcome.state = state;
    outcome.seenSession = session;
    outcome.seenReceipt = receipt;
    return outcome;
}

// The check as the print service keeps it before its close.
Outcome underWay(Outcome check)
{
    // keptCheck() gives a check in state Unknown; only the state differs here, and the change is
    // made on a by-value copy.
    check.state = Outcome::UnderWay;
    return check;
}

// A failed read is only a warning here and gives an empty list, so unreadableChecksSaySo() calls
// the worker directly to see the returned false.
QList<Outcome> unknownChecks(AbstractDb& db)
{
    QList<Outcome> checks;
    if (!db.unknownFiscalChecks(checks))
        qWarning("The unknown fiscal checks could not be read");
    return checks;
}

} // namespace


// Qt Test finds the private slots by name: init() and cleanup() run around each test function,
// once per data row, and a slot ending in _data supplies the rows for the test of the same name.
// Renaming one of such a pair means renaming the other.
class TestSqliteWrkFiscal : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fiscalNumbersPerPayment();
    void paymentPrintedWithoutRegister();
    void fiscalFailuresAreLogged();
    void repeats();
    void repeatCheckFailure();
    void unknownCheckSettled_data();
    void unknownCheckSettled();
    void unknownCheckSurvivesRestart();
    void onlyUnknownCheckIsSettled_data();
    void onlyUnknownCheckIsSettled();
    void issuedCheckWithoutItsRecordStaysUnknown();
    void closedCheckReplacesItsRowUnderWay_data();
    void closedCheckReplacesItsRowUnderWay();
    void checkUnderWayWaitsToBeSettled();
    void checkKeptOnlyUnderWayOrUnknown_data();
    void checkKeptOnlyUnderWayOrUnknown();
    void checkKeptWithItsRegisterAndCash();
    void returnCheckKeptBesideTheSale();
    void checkNotIssuedLeavesItsDocumentOwed();
    void unreadableChecksSaySo();

private:
    // Declared before the worker, so that on destruction, which goes in reverse order, the worker
    // goes first and the fixture it is connected to outlives it.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<CashWorker> m_wrk;
};

void TestSqliteWrkFiscal::init()
{
    m_db.reset(new DbFixture);
    // A failed check returns from init() at once, so no worker is connected to an unusable
    // fixture, and Qt Test does not run the test function.
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    // Drops whatever the set-up logged: the tests compare exact message lists and counts, which
    // must cover their own calls only.
    m_db->clearLog();
}

void TestSqliteWrkFiscal::cleanup()
{
    // The order matters: disconnect while the worker still exists, then delete the worker, then
    // the fixture whose databases it used.
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
}

void TestSqliteWrkFiscal::fiscalNumbersPerPayment()
{
    QVERIFY(m_wrk->addFiscalPayment(12, 3, 7, 154));
    // SQLite attaches the type to the value, and a number stored as text would read as 154 just
    // the same; typeof() tells the two apart.
    QCOMPARE(m_db->value("base", "SELECT ptId, userId, sessionNumber, documentNumber, typeof(documentNumber) "
                                 "FROM fiscalPayment"),
             QStringLiteral("12|3|7|154|integer"));
    // Comparing the whole list proves that a successful insert writes exactly one info line, made
    // of the method's signature and its statement.
    QCOMPARE(m_db->messages(Log4Qt::Level::INFO_INT),
             QStringList(DbFixture::message("virtual bool SQLiteWrk::addFiscalPayment(qlonglong, qint32, qint32, qint32)",
                                            insertStatement)));

    // Start from values the call cannot be expected to return, so that 7 and 154 must come from
    // the stored row.
    qint32 session = -1;
    qint32 document = -1;
    QVERIFY(m_wrk->getFiscalPayment(12, 3, session, document));
    QCOMPARE(session, 7);
    QCOMPARE(document, 154);
    // The operator is part of the key; -1 is no one in particular here.
    for (const qint32 userId : {4, -1}) {
        // On the first pass the variables still hold 7 and 154, so the zeros show that a miss
        // clears them instead of leaving another operator's numbers in place.
        QVERIFY(!m_wrk->getFiscalPayment(12, userId, session, document));
        QCOMPARE(session, 0);
        QCOMPARE(document, 0);
    }
}

// A payment with no fiscal numbers is an ordinary case: the lookup returns false and zeros, and
// logs nothing. The log is cleared after pay(), so that only the lookup is judged.
void TestSqliteWrkFiscal::paymentPrintedWithoutRegister()
{
    QVERIFY(m_wrk->pay("prv", 100, 3) > 0);
    qint32 session = 5;
    qint32 document = 5;
    m_db->clearLog();
    QVERIFY(!m_wrk->getFiscalPayment(1, 3, session, document));
    QCOMPARE(session, 0);
    QCOMPARE(document, 0);
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkFiscal::fiscalFailuresAreLogged()
{
    // With the table gone both the insert and the select fail, which covers the write and the read
    // path in one test.
    QVERIFY(m_db->exec("base", "DROP TABLE fiscalPayment"));
    QVERIFY(!m_wrk->addFiscalPayment(12, 3, 7, 154));
    qint32 session = 9;
    qint32 document = 9;
    QVERIFY(!m_wrk->getFiscalPayment(12, 3, session, document));
    QCOMPARE(session, 0);
    QCOMPARE(document, 0);

    // One error per failed call, in call order: the insert first, then the select. Each holds the
    // signature, the database's message in quotes and, on a new line, the statement. Only the
    // start and the end are compared, so the rest of the database's wording is left open.
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 2);
    QVERIFY2(errors.at(0).startsWith(DbFixture::message(
                 "virtual bool SQLiteWrk::addFiscalPayment(qlonglong, qint32, qint32, qint32)", "\"no such table")),
             qPrintable(errors.at(0)));
    QVERIFY(errors.at(0).endsWith("\"\n" + insertStatement));
    QVERIFY2(errors.at(1).startsWith(DbFixture::message(
                 "virtual bool SQLiteWrk::getFiscalPayment(qlonglong, qint32, qint32&, qint32&)", "\"no such table")),
             qPrintable(errors.at(1)));
    QVERIFY(errors.at(1).endsWith(
        "\"\nSELECT sessionNumber, documentNumber FROM fiscalPayment WHERE ptId=? AND userId=?"));
}

void TestSqliteWrkFiscal::repeats()
{
    // Payment numbers run separately for each operator: operator 3 gets 1 and 2, operator 4 starts
    // again at 1. A payment is therefore identified by its number and operator together.
    QCOMPARE(m_wrk->pay("prv", 100, 3), 1LL);
    QCOMPARE(m_wrk->pay("prv", 60, 3), 2LL);
    QCOMPARE(m_wrk->pay("prv", 70, 4), 1LL);
    QVERIFY(!m_wrk->isRepayed(1, 3));

    // A repeat of payment 1 of operator 3, stored by operator 4.
    QCOMPARE(m_wrk->pay("prv", 100, 4, 0, {}, 1, 3), 2LL);
    // The lookup goes by the parent's number and operator, so (1, 3) is found although the repeat
    // itself was stored as (2, 4).
    QVERIFY(m_wrk->isRepayed(1, 3));
    // Neither the repeat itself, nor the same number of another operator.
    QVERIFY(!m_wrk->isRepayed(2, 4));
    QVERIFY(!m_wrk->isRepayed(1, 4));
    QVERIFY(!m_wrk->isRepayed(2, 3));
    m_db->clearLog();
    // A payment that does not exist is simply not repeated: false, with no error logged.
    QVERIFY(!m_wrk->isRepayed(99, 3));
    QVERIFY(m_db->lines().isEmpty());
}

// A failed query returns the same false as a payment that was not repeated, so the logged error is
// all that tells the two apart.
void TestSqliteWrkFiscal::repeatCheckFailure()
{
    QVERIFY(m_db->exec("base", "DROP TABLE repay"));
    QVERIFY(!m_wrk->isRepayed(1, 3));
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
    QVERIFY2(m_db->messages(Log4Qt::Level::ERROR_INT)
                 .first()
                 .startsWith(DbFixture::message("virtual bool SQLiteWrk::isRepayed(qlonglong, qint32)",
                                                "Error checking repay: error in query 'SELECT ptId FROM repay WHERE "
                                                "parentPtId=? AND parentUserId=? LIMIT 1': no such table")),
             qPrintable(m_db->messages(Log4Qt::Level::ERROR_INT).first()));
}

// "records" lists the fiscalPayment rows expected afterwards. Only Issued leaves one, and it
// carries receipt 13, seen at settlement, not 12, the last receipt known before the print.
void TestSqliteWrkFiscal::unknownCheckSettled_data()
{
    QTest::addColumn<Outcome::State>("state");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QStringList>("records");
    QTest::newRow("issued") << Outcome::Issued << "Issued" << QStringList{"12|3|7|13"};
    QTest::newRow("not issued") << Outcome::NotIssued << "NotIssued" << QStringList();
    QTest::newRow("left to the operator") << Outcome::Unsettled << "Unsettled" << QStringList();
}

void TestSqliteWrkFiscal::unknownCheckSettled()
{
    QFETCH(Outcome::State, state);
    QFETCH(QString, stored);
    QFETCH(QStringList, records);
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, Outcome::NoRecord);
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12)));
    // A second check, of another operator, that nobody settles: it must still be listed as unknown
    // at the end.
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(5, 4, 7, 9)));
    QList<Outcome> unknown = unknownChecks(*m_wrk);
    // The indexes below expect 12, kept first, ahead of 5, so the list is not ordered by payment
    // number alone.
    QCOMPARE(unknown.size(), 2);
    QCOMPARE(unknown.at(0).ptId, 12);
    QCOMPARE(unknown.at(0).userId, 3);
    QCOMPARE(unknown.at(0).state, Outcome::Unknown);
    QCOMPARE(unknown.at(0).sessionNumber, 7);
    QCOMPARE(unknown.at(0).lastReceipt, 12);
    QCOMPARE(unknown.at(1).ptId, 5);
    // Nothing is known of it: no fiscal copy while it waits.
    QVERIFY(m_wrk->fiscalCheckOutcome(12, 3).mayBeIssued());

    QVERIFY(m_wrk->settleFiscalCheck(settled(12, 3, state, 7, 13)));
    // Settling adds to the row and does not overwrite it: the reading kept before the print (7,
    // 12) stands beside the one seen afterwards (7, 13), and the settle date is filled in. For the
    // issued row the whole value is "Issued|7|12|7|13|1".
    QCOMPARE(m_db->value("base", "SELECT state, sessionNumber, lastReceipt, seenSession, seenReceipt, "
                                 "settleDate IS NOT NULL FROM fiscalOutcome WHERE ptId=12"),
             stored + QStringLiteral("|7|12|7|13|1"));
    QCOMPARE(m_db->rows("base", "SELECT ptId, userId, sessionNumber, documentNumber FROM fiscalPayment"), records);
    const Outcome read = m_wrk->fiscalCheckOutcome(12, 3);
    QCOMPARE(read.state, state);
    QCOMPARE(read.lastReceipt, 12);
    QCOMPARE(read.seenReceipt, 13);
    // mayBeIssued() expresses doubt: true while the check is Unknown and still true when it is
    // Unsettled, false once it is known to be Issued or NotIssued.
    QCOMPARE(read.mayBeIssued(), state == Outcome::Unsettled);
    // The operator is part of the key.
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 4).state, Outcome::NoRecord);
    unknown = unknownChecks(*m_wrk);
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first().ptId, 5);
}

void TestSqliteWrkFiscal::unknownCheckSurvivesRestart()
{
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12)));
    // A new worker over the same databases has no memory of the old one, so what it lists must
    // come from the stored rows.
    m_wrk->disconnectDB();
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    const QList<Outcome> unknown = unknownChecks(*m_wrk);
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first().ptId, 12);
    QCOMPARE(unknown.first().lastReceipt, 12);

    // Not issued, printed again, and again not confirmed: the payment keeps
    // the latest, unknown again.
    QVERIFY(m_wrk->settleFiscalCheck(settled(12, 3, Outcome::NotIssued, 7, 12)));
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 15)));
    // A single row: the new check replaced the settled one. lastReceipt goes from 12 to 15, and
    // seenReceipt from 12 back to -1, so the reading that settled the first print is not taken for
    // one of the second.
    QCOMPARE(m_db->rows("base", "SELECT state, lastReceipt, seenReceipt FROM fiscalOutcome"),
             QStringList{"Unknown|15|-1"});
}

// The refusals come in two kinds: there is no kept check to settle, or the state asked for is not
// a settlement at all.
void TestSqliteWrkFiscal::onlyUnknownCheckIsSettled_data()
{
    QTest::addColumn<bool>("recorded");
    QTest::addColumn<Outcome::State>("state");
    QTest::newRow("no check recorded") << false << Outcome::Issued;
    QTest::newRow("settled as unknown") << true << Outcome::Unknown;
    QTest::newRow("settled as nothing") << true << Outcome::NoRecord;
}

void TestSqliteWrkFiscal::onlyUnknownCheckIsSettled()
{
    QFETCH(bool, recorded);
    QFETCH(Outcome::State, state);
    if (recorded)
        QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12)));
    // A refusal has to leave no trace but one logged error: no fiscal record, and the check
    // exactly as it was, Unknown or absent.
    QVERIFY(!m_wrk->settleFiscalCheck(settled(12, 3, state, 7, 13)));
    QVERIFY(m_db->rows("base", "SELECT * FROM fiscalPayment").isEmpty());
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, recorded ? Outcome::Unknown : Outcome::NoRecord);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);

    // Settled once, a check is not settled again.
    if (recorded) {
        QVERIFY(m_wrk->settleFiscalCheck(settled(12, 3, Outcome::NotIssued, 7, 12)));
        // The later claim of Issued must not win: the state stays NotIssued, and no fiscalPayment
        // row appears for it.
        QVERIFY(!m_wrk->settleFiscalCheck(settled(12, 3, Outcome::Issued, 7, 13)));
        QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, Outcome::NotIssued);
        QVERIFY(m_db->rows("base", "SELECT * FROM fiscalPayment").isEmpty());
    }
}

void TestSqliteWrkFiscal::issuedCheckWithoutItsRecordStaysUnknown()
{
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12)));
    // Settling as Issued writes both the outcome and the fiscal record. Removing the record's
    // table makes that second part fail, which shows whether the two are stored together or not at
    // all.
    QVERIFY(m_db->exec("base", "DROP TABLE fiscalPayment"));
    QVERIFY(!m_wrk->settleFiscalCheck(settled(12, 3, Outcome::Issued, 7, 13)));
    // Issued without its record, the payment would offer a second check.
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, Outcome::Unknown);
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY2(errors.first().contains(QStringLiteral("no such table")), qPrintable(errors.first()));
}

void TestSqliteWrkFiscal::closedCheckReplacesItsRowUnderWay_data()
{
    QTest::addColumn<bool>("recordStored");
    QTest::newRow("recorded") << true;
    QTest::newRow("record refused") << false;
}

// Recording a proved close moves the check: its numbers go into fiscalPayment and its row leaves
// fiscalOutcome, so it reads as NoRecord. If the numbers cannot be stored, the row must remain, or
// nothing would tell that a check may have been issued. Check 14 is there to show that only the
// named payment is touched.
void TestSqliteWrkFiscal::closedCheckReplacesItsRowUnderWay()
{
    QFETCH(bool, recordStored);
    QVERIFY(m_wrk->keepFiscalCheck(underWay(keptCheck(12, 3, 7, 12))));
    QVERIFY(m_wrk->keepFiscalCheck(underWay(keptCheck(14, 3, 7, 13))));
    if (!recordStored)
        QVERIFY(m_db->exec("base", "DROP TABLE fiscalPayment"));

    QCOMPARE(m_wrk->recordClosedFiscalCheck(12, 3, 7, 13), recordStored);

    // Refused, the check stays as it was kept: the register settles it later.
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, recordStored ? Outcome::NoRecord : Outcome::UnderWay);
    QCOMPARE(m_wrk->fiscalCheckOutcome(14, 3).state, Outcome::UnderWay);
    if (recordStored)
        QCOMPARE(m_db->rows("base", "SELECT ptId, sessionNumber, documentNumber FROM fiscalPayment"),
                 QStringList{"12|7|13"});

    // A check not issued goes; one already settled, or left unknown by an
    // earlier print, stays as it was.
    QVERIFY(m_wrk->dropFiscalCheck(14, 3, true));
    QCOMPARE(m_wrk->fiscalCheckOutcome(14, 3).state, Outcome::NoRecord);
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(15, 3, 7, 13)));
    // The call returns true although it removes nothing: only a row UnderWay is dropped, while
    // Unknown here and NotIssued below are kept. A true result is therefore no proof that the row
    // is gone.
    QVERIFY(m_wrk->dropFiscalCheck(15, 3, true));
    QCOMPARE(m_wrk->fiscalCheckOutcome(15, 3).state, Outcome::Unknown);
    QVERIFY(m_wrk->settleFiscalCheck(settled(15, 3, Outcome::NotIssued, 7, 13)));
    QVERIFY(m_wrk->dropFiscalCheck(15, 3, true));
    QCOMPARE(m_wrk->fiscalCheckOutcome(15, 3).state, Outcome::NotIssued);
}

// A check kept under way whose outcome nothing stored (a kill, a failed
// write) is read, listed as open and settled as an unknown one.
void TestSqliteWrkFiscal::checkUnderWayWaitsToBeSettled()
{
    // An Unknown check beside the one UnderWay: openFiscalChecks() and unknownFiscalChecks() must
    // both list the two of them.
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(11, 3, 7, 10)));
    QVERIFY(m_wrk->keepFiscalCheck(underWay(keptCheck(12, 3, 7, 12, true, 1999, 500000))));
    QCOMPARE(m_db->value("base", "SELECT state, amountCents, cashBeforeCents FROM fiscalOutcome WHERE ptId=12"),
             QStringLiteral("UnderWay|1999|500000"));
    QVERIFY(m_wrk->fiscalCheckOutcome(12, 3).mayBeIssued());
    QList<Outcome> open;
    QVERIFY(m_wrk->openFiscalChecks(open));
    QCOMPARE(open.size(), 2);
    // Being listed as open does not change the state; the entry still says UnderWay, so a reader
    // can tell it from an Unknown one.
    QCOMPARE(open.at(1).state, Outcome::UnderWay);
    const QList<Outcome> unknown = unknownChecks(*m_wrk);
    QCOMPARE(unknown.size(), 2);
    QCOMPARE(unknown.at(1).ptId, 12);

    QVERIFY(m_wrk->settleFiscalCheck(settled(12, 3, Outcome::Issued, 7, 13)));
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, Outcome::Issued);
    QCOMPARE(m_db->rows("base", "SELECT ptId, sessionNumber, documentNumber FROM fiscalPayment"),
             QStringList{"12|7|13"});
    // Its print left unknown: kept so, in its place.
    QVERIFY(m_wrk->keepFiscalCheck(underWay(keptCheck(14, 3, 7, 14))));
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(14, 3, 7, 14)));
    QCOMPARE(m_db->rows("base", "SELECT ptId, state FROM fiscalOutcome WHERE ptId=14"), QStringList{"14|Unknown"});
}

// The states keepFiscalCheck() must refuse. UnderWay and Unknown are missing from the rows because
// they are the two it accepts.
void TestSqliteWrkFiscal::checkKeptOnlyUnderWayOrUnknown_data()
{
    QTest::addColumn<Outcome::State>("state");
    QTest::newRow("nothing") << Outcome::NoRecord;
    QTest::newRow("issued") << Outcome::Issued;
    QTest::newRow("not issued") << Outcome::NotIssued;
    QTest::newRow("left to the operator") << Outcome::Unsettled;
}

// A settlement is stored as one (settleFiscalCheck), never kept over a check.
void TestSqliteWrkFiscal::checkKeptOnlyUnderWayOrUnknown()
{
    QFETCH(Outcome::State, state);
    QVERIFY(m_wrk->keepFiscalCheck(underWay(keptCheck(12, 3, 7, 12))));
    m_db->clearLog();
    Outcome check = keptCheck(12, 3, 7, 12);
    check.state = state;
    // The refused check has the same key as the kept one, so accepting it would overwrite a check
    // still waiting for its outcome.
    QVERIFY(!m_wrk->keepFiscalCheck(check));
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, Outcome::UnderWay);
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
}

void TestSqliteWrkFiscal::checkKeptWithItsRegisterAndCash()
{
    // The register number is text: its leading zeros must come back, and stored as a number it
    // would read 9876543.
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12, true, 1999, 500000, QStringLiteral("0009876543"))));
    const QList<Outcome> unknown = unknownChecks(*m_wrk);
    QCOMPARE(unknown.size(), 1);
    QCOMPARE(unknown.first().registerNumber, QStringLiteral("0009876543"));
    QCOMPARE(unknown.first().amountCents, 1999);
    QCOMPARE(unknown.first().cashBeforeCents, 500000);
    QVERIFY(unknown.first().isSale);

    Outcome outcome = settled(12, 3, Outcome::Unsettled, 7, 13);
    // settled() does not set the cash, so it is added here. The reading is 450 above the 500000
    // kept, not 1999; the worker stores both figures as given and takes the state from the caller.
    outcome.seenCashCents = 500450;
    QVERIFY(m_wrk->settleFiscalCheck(outcome));
    QCOMPARE(m_db->value("base", "SELECT state, registerNumber, amountCents, cashBeforeCents, seenReceipt, "
                                 "seenCashCents FROM fiscalOutcome WHERE ptId=12"),
             QStringLiteral("Unsettled|0009876543|1999|500000|13|500450"));
    const Outcome read = m_wrk->fiscalCheckOutcome(12, 3);
    QCOMPARE(read.seenCashCents, 500450);
    QCOMPARE(read.registerNumber, QStringLiteral("0009876543"));
}

void TestSqliteWrkFiscal::returnCheckKeptBesideTheSale()
{
    // The sale's check was issued after an unproved close; its refund's
    // return then went unconfirmed too.
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12)));
    QVERIFY(m_wrk->settleFiscalCheck(settled(12, 3, Outcome::Issued, 7, 13)));
    // Same payment and operator as the issued sale, but isSale is false, so this check gets a row
    // of its own and does not replace the sale's.
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 20, false, 1999, 300000)));

    QList<Outcome> unknown = unknownChecks(*m_wrk);
    QCOMPARE(unknown.size(), 1);
    QVERIFY(!unknown.first().isSale);
    QCOMPARE(unknown.first().lastReceipt, 20);
    // The payment's details speak of its sale.
    QCOMPARE(m_wrk->fiscalCheckOutcome(12, 3).state, Outcome::Issued);

    // An issued return stores no fiscal record; the sale's stays as it was.
    QVERIFY(!m_wrk->settleFiscalCheck(settled(12, 3, Outcome::Issued, 7, 21)));
    // The refused call above speaks of the sale, which is already Issued; only with isSale false
    // does the settlement reach the return's row.
    QVERIFY(m_wrk->settleFiscalCheck(settled(12, 3, Outcome::Issued, 7, 21, false)));
    QCOMPARE(m_db->rows("base", "SELECT ptId, sessionNumber, documentNumber FROM fiscalPayment"),
             QStringList{"12|7|13"});
    QCOMPARE(m_db->rows("base", "SELECT isSale, state, seenReceipt FROM fiscalOutcome ORDER BY isSale"),
             (QStringList{"0|Issued|21", "1|Issued|13"}));

    // A return closed as it should leaves no row of its own.
    QVERIFY(m_wrk->keepFiscalCheck(underWay(keptCheck(14, 3, 7, 22, false))));
    // Asks for the sale of payment 14, which has none: the call succeeds, but the return must stay
    // open, as the next line counts. Only the call with false removes it.
    QVERIFY(m_wrk->dropFiscalCheck(14, 3, true));
    QCOMPARE(unknownChecks(*m_wrk).size(), 1);
    QVERIFY(m_wrk->dropFiscalCheck(14, 3, false));
    QVERIFY(unknownChecks(*m_wrk).isEmpty());
}

void TestSqliteWrkFiscal::checkNotIssuedLeavesItsDocumentOwed()
{
    // Kept unknown with payments that owe nothing yet, as an earlier release
    // left them: one waiting, one refused, two returned (the return check of
    // one printed since), one paid.
    QVERIFY(m_db->exec("base", "INSERT INTO payTransaction (ptId, userId, stateId, onlyCheck, toPay, providerId, "
                               "receiptDue) VALUES (12, 3, 'PsStatus', 0, 100, 'water', 0), (13, 3, 'PsPayError', 0, "
                               "100, 'water', 0), (14, 3, 'PsReturned', 0, 100, 'water', 0), (15, 3, 'PsReturned', 0, "
                               "100, 'water', 0), (16, 3, 'PsComplete', 0, 100, 'water', 0)"));
    // Payment 15 has its return marked as printed and payment 14 has no row yet. Settling must add
    // 14 with printed 0 and leave the 1 of payment 15 alone.
    QVERIFY(m_db->exec("base", "INSERT INTO refundReturn (ptId, userId, printed) VALUES (15, 3, 1)"));
    for (const qlonglong ptId : {12, 13, 16})
        QVERIFY(m_wrk->keepFiscalCheck(keptCheck(ptId, 3, 7, 12)));
    for (const qlonglong ptId : {14, 15})
        QVERIFY(m_wrk->keepFiscalCheck(keptCheck(ptId, 3, 7, 12, false)));

    // What NotIssued leaves owed depends on the kind of check: a sale marks receiptDue on its
    // payment, a return is entered in refundReturn.
    for (const qlonglong ptId : {12, 13})
        QVERIFY(m_wrk->settleFiscalCheck(settled(ptId, 3, Outcome::NotIssued, 7, 12)));
    for (const qlonglong ptId : {14, 15})
        QVERIFY(m_wrk->settleFiscalCheck(settled(ptId, 3, Outcome::NotIssued, 7, 12, false)));
    QVERIFY(m_wrk->settleFiscalCheck(settled(16, 3, Outcome::Unsettled, 7, 14)));
    // Owed: the receipt of the one that may still be paid, the return not
    // printed. Not: the refused one, the return printed, and the receipt of
    // the one the register cannot tell of.
    QCOMPARE(m_db->rows("base", "SELECT ptId, receiptDue FROM payTransaction WHERE stateId <> 'PsReturned' ORDER BY "
                                "ptId"),
             (QStringList{"12|1", "13|0", "16|0"}));
    QCOMPARE(m_db->rows("base", "SELECT ptId, printed FROM refundReturn ORDER BY ptId"), (QStringList{"14|0", "15|1"}));
    QVERIFY(m_wrk->isReturnNotPrinted(14, 3));
    QVERIFY(!m_wrk->isReturnNotPrinted(15, 3));

    // Due to print once the gateway has paid it.
    QVERIFY(!m_wrk->isReceiptNotPrinted(12, 3));
    QVERIFY(m_wrk->changePaymentState(12, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(), 3));
    QVERIFY(m_wrk->isReceiptNotPrinted(12, 3));
    FindedPaymentList due;
    QVERIFY(m_wrk->unprintedReceipts(due));
    // Payment 16 is PsComplete too, but its receiptDue is 0, so the list holds payment 12 alone.
    QCOMPARE(due.size(), 1);
    QCOMPARE(due.first().ptId, 12);

    // A base that refuses the mark stores nothing of the settlement: the
    // check stays unknown, for the register to be asked again.
    QVERIFY(m_db->exec("base", "INSERT INTO payTransaction (ptId, userId, stateId, onlyCheck, toPay, providerId, "
                               "receiptDue) VALUES (17, 3, 'PsComplete', 0, 100, 'water', 0)"));
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(17, 3, 7, 20)));
    // Makes any update of receiptDue fail in the middle of a settlement. ABORT undoes only the
    // failing statement and leaves an open transaction standing, so an outcome already written
    // would remain unless the worker rolls it back.
    QVERIFY(m_db->exec("base", "CREATE TRIGGER refuse_owed BEFORE UPDATE OF receiptDue ON payTransaction BEGIN "
                               "SELECT RAISE(ABORT, 'disk full'); END"));
    QVERIFY(!m_wrk->settleFiscalCheck(settled(17, 3, Outcome::NotIssued, 7, 20)));
    QCOMPARE(m_wrk->fiscalCheckOutcome(17, 3).state, Outcome::Unknown);
    QCOMPARE(m_db->value("base", "SELECT receiptDue FROM payTransaction WHERE ptId=17"), QStringLiteral("0"));
}

void TestSqliteWrkFiscal::unreadableChecksSaySo()
{
    QVERIFY(m_wrk->keepFiscalCheck(keptCheck(12, 3, 7, 12)));
    QVERIFY(m_db->exec("base", "ALTER TABLE fiscalOutcome RENAME TO fiscalOutcomeGone"));
    // The list starts with an entry so that isEmpty() proves the failed read cleared it. The
    // returned false is what separates "could not be read" from "no checks are waiting".
    QList<Outcome> checks{keptCheck(1, 1, 1, 1)};
    QVERIFY(!m_wrk->unknownFiscalChecks(checks));
    QVERIFY(checks.isEmpty());
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
}

// Runs the tests under a QCoreApplication, without a GUI. The moc output is included below because
// the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSqliteWrkFiscal)
#include "tst_sqlitewrkfiscal.moc"
