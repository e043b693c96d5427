/*
 * Checks how stored payments pass from state to state and when they fall due for another request,
 * against a SQLite base set up by DbFixture and driven through PaymentWorker. A test places
 * payments with place(), which sets their ages in seconds before m_now, then calls the worker and
 * compares its answer or the raw rows read past it. init() sets the test clock to m_now and signs
 * in operator 5; a test that needs time to pass sets the clock again. Payment numbers count up per
 * operator, so a number identifies a payment only together with its user id.
 */
#include "dbfixture.h"
#include "paymentworker.h"
#include "workerfixture.h"

#include <dbmigrate/databaseupdater.h>

#include <support/testclock/testclock.h>

#include <common/customervalues.h>
#include <common/enumkeys.h>
#include <gatewire/paymentstatus.h>
#include <logging/personaldata.h>

#include <QDomDocument>
#include <QtTest>

#include <algorithm>

using namespace PaymentSamples;

namespace {

// Goes into the log line that paymentFailingItsHashIsNotSent() expects. The comparison there is
// exact, so a change to the name or parameters of getPayments() has to be repeated in this text.
const char *getPaymentsSignature = "virtual qint32 SQLiteWrk::getPayments(QList<Payment>&, int, qint32)";

// A gateway answer as the gateway library parses it from a reply.
PaymentStatus parsedStatus(const QString &xml)
{
    QDomDocument document;
    // QVERIFY leaves a function with a bare return and so cannot be used in one that returns a
    // value. qFatal ends the whole run instead: a reply that cannot be parsed is a mistake in the
    // test's own text, not a result to report.
    if (!document.setContent(xml))
        qFatal("broken test reply: %s", qPrintable(xml));
    PaymentStatus status;
    if (!status.init(document.documentElement()))
        qFatal("incomplete test reply: %s", qPrintable(xml));
    return status;
}

// Builds the reply for one payment. The gateway's own number is derived from the payment's, 7000 +
// ptId, so payment 1 gets 7001 and gatewayAnswersChangeStates() can tell which answer reached
// which row. `parameters` is inserted as markup, not as text, and so must be well-formed XML
// itself.
QString answer(qlonglong ptId, const QString &state, const QString &result, bool fatal,
               const QString &parameters = QString(), const QString &stateText = QString())
{
    // The arg() overload with several strings fills the places in one pass, so a percent sign
    // inside an inserted text is not taken for another place. The arguments follow the place
    // numbers, which puts stateText, as %4, before result, as %5.
    return QStringLiteral("<payment id=\"%1\"><pt_id>%2</pt_id><post_date>2024-03-05T10:11:12</post_date>"
                          "<state code=\"%3\" type=\"Accepted\" date=\"2024-03-05T10:11:13\">%4</state>"
                          "<result code=\"%5\" fatal=\"%6\">Result text</result><parameters>%7</parameters>"
                          "</payment>")
        .arg(QString::number(ptId), QString::number(7000 + ptId), state, stateText, result,
             fatal ? QStringLiteral("true") : QStringLiteral("false"), parameters);
}

// Keeps the order of the list, since the tests compare the order in which payments are to be sent.
// A sweep over several operators may give the same number twice, as in {1, 1, 2}.
QList<qlonglong> numbers(const QList<Payment> &payments)
{
    QList<qlonglong> result;
    for (const Payment &payment : payments)
        result.append(payment.ptId);
    return result;
}

} // namespace

// QtTest runs init() and cleanup() around each test function, and around each row of a function
// that has data. A test can therefore count on its operator's first payment getting number 1, and
// may damage the base or replace the worker without disturbing the next.
class TestSqliteWrkPaymentStates : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    // QtTest joins this slot to pollingWindows() by the name with _data added. Renaming one of the
    // two without the other would leave the test without its rows.
    void pollingWindows_data();
    void pollingWindows();
    void orderAndLimit();
    void operatorsAndExclusions();
    void failedAttemptsCutOff();
    void unreachedGatewayIsTriedOnceAMinute_data();
    void unreachedGatewayIsTriedOnceAMinute();
    void unreachedAttemptsAreNotCounted();
    void waitingPaymentsAreDueOnceTheGatewayAnswers();
    void refusedPaymentsAreDueOnceTheOperatorIsAccepted();
    void paymentFailingItsHashIsNotSent();
    void transitionalStatesComeBackAfterTenMinutes();
    void heldPaymentsStayUntilTheirRequestGoes();
    void aHoldLastsUntilItsRequestGoesOrItsStateMoves();
    void heldByARunThatEndedGoWithTheFirstSweep();
    void requestsOfAnEarlierVersionReadAsBefore();
    void stateReadAndChange();
    void gatewayAnswersChangeStates();
    void statesReadAgainAtOnce();
    void deletedPaymentsKeepTheirState();
    void emptyAnswerListTouchesNothing();
    void resetsSendAgainOnlyWhatNoRequestCarries();
    void checkOnlyBecomesReal();
    void checkOnlyOfARepeatBringsNoCash();
    void payOutCashWaitsForTheGateway();
    void aPaymentsValuesStayMaskedUntilItIsFinal_data();
    void aPaymentsValuesStayMaskedUntilItIsFinal();

private:
    // Stores a payment for `userId` and places it in time and state.
    qlonglong place(qint32 userId, PaymentStateCode::CodeId state, int postedAgo, int changedAgo,
                    bool onlyCheck = false)
    {
        // The payment is stored as PsPrepared whatever state is asked for, and the wanted state is
        // written afterwards by plain SQL. That way a test can start from a state without going
        // through the calls that normally lead to it. moveInTime() gets the payment as it was
        // before addPayment() worked with the copy.
        const Payment stored = payment(userId, PaymentStateCode::PsPrepared, onlyCheck);
        Payment copy = stored;
        const qlonglong ptId = m_wrk->addPayment(copy);
        // The steps run in this order and stop at the first failure: a number is needed before the
        // row can be dated, and the state is written last. The update names the user as well,
        // since another operator may have the same number. A failure gives -1, which none of the
        // callers expects, so their comparison reports it.
        if (ptId <= 0 || !moveInTime(stored, ptId, m_now, postedAgo, changedAgo)
            || !PaymentWorker::run("UPDATE payTransaction SET stateId=? WHERE ptId=? AND userId=?",
                                   {EnumKeys::key(state), ptId, userId}))
            return -1;
        return ptId;
    }
    // With the defaults, 0 and 0, this asks for the payments of every operator without a limit. It
    // is more than a read: getPayments() also brings back payments whose request went unanswered
    // too long, so calling due() can change rows that a test looks at later.
    QList<qlonglong> due(qint32 userId = 0, int limit = 0)
    {
        QList<Payment> payments;
        // The returned count must agree with the list. If it does not, the result is {-1}, which
        // matches no expectation, so the disagreement shows up in the caller's comparison.
        const int count = m_wrk->getPayments(payments, limit, userId);
        if (count != payments.size())
            return {-1};
        return numbers(payments);
    }
    // Reads one field past the worker, as text, so numbers are compared as strings such as "3".
    // The name is put into the statement as it is, since a column cannot be a bound value. The
    // user defaults to 5, the operator init() signs in.
    QString column(const QString &name, qlonglong ptId, qint32 userId = 5) const
    {
        return m_db->value("base", QStringLiteral("SELECT %1 FROM payTransaction WHERE ptId=%2 AND userId=%3")
                                       .arg(name)
                                       .arg(ptId)
                                       .arg(userId));
    }
    // Gives the cash movements as id|amount|toBox|ptId|userId, joined by semicolons.
    // "1|200.00|1|1|5" is row 1 with 200.00 and toBox 1, for payment 1 of operator 5. The fixed
    // two decimals keep the comparison free of floating point noise, and an empty table gives an
    // empty string.
    QString cashRows() const
    {
        return m_db->rows("base", "SELECT printf('%d|%.2f|%d|%d|%d', id, amount, toBox, ptId, userId) "
                                  "FROM cashbox ORDER BY id")
            .join(QLatin1Char(';'));
    }

    // Members are destroyed in reverse order of declaration, so the worker, declared second, goes
    // before the fixture that holds its files.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<PaymentWorker> m_wrk;
    QDateTime m_now;
};

void TestSqliteWrkPaymentStates::initTestCase()
{
    // Has to come before init() first sets the clock. A failure here makes QtTest skip the test
    // functions, which would mean little under the real time.
    QVERIFY(TestClock::install());
    // The zone the run was registered for must be the one in force.
    const int offset = QDateTime::currentDateTime().offsetFromUtc();
    // Compares the offset in force with the one TZ asks for: 3 * 3600 = 10800 seconds for Moscow,
    // 0 for UTC. With another value of TZ nothing is checked here, and pollingWindows() decides by
    // the offset itself whether its rows apply.
    if (qgetenv("TZ") == "Europe/Moscow")
        QCOMPARE(offset, 3 * 3600);
    else if (qgetenv("TZ") == "UTC")
        QCOMPARE(offset, 0);
}

void TestSqliteWrkPaymentStates::init()
{
    // Going through whole seconds drops the milliseconds. Times read back from the base are later
    // compared with m_now plus or minus seconds, and a leftover fraction would make them differ.
    m_now = QDateTime::fromSecsSinceEpoch(QDateTime::currentSecsSinceEpoch());
    // Set before the worker is opened, so that it already starts under the test's time.
    TestClock::set(m_now);
    WorkerFixture::open(m_db, m_wrk, 5);
}

// QtTest calls this after a failed test too. Some tests disconnect the worker or put a new one in
// its place, so what is closed here need not be the worker init() opened.
void TestSqliteWrkPaymentStates::cleanup()
{
    WorkerFixture::close(m_db, m_wrk);
}

// Both ages are in seconds before m_now: postedAgo for the time the payment was stored, changedAgo
// for its last change of state. The two expectations differ for PsChecked rows alone, where the
// offset from UTC enters the window.
void TestSqliteWrkPaymentStates::pollingWindows_data()
{
    QTest::addColumn<PaymentStateCode::CodeId>("state");
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<int>("postedAgo");
    QTest::addColumn<int>("changedAgo");
    QTest::addColumn<bool>("dueAtUtc");
    QTest::addColumn<bool>("dueInMoscow");

    // The rows pin two rules. Stored up to 120 s ago, a prepared payment is due 2 s after its last
    // change: 40 and 2 is due, 40 and 1 is not. Stored longer ago, it has to wait 60 s: 121 and 2
    // is not due, 600 and 59 is not, 600 and 60 is. The rows on both sides of a limit hold the
    // comparison to the exact second.
    const auto prepared = PaymentStateCode::PsPrepared;
    QTest::newRow("prepared, unchanged since stored long ago") << prepared << false << 3600 << 3600 << true << true;
    QTest::newRow("prepared, stored 40 s, changed 1 s ago") << prepared << false << 40 << 1 << false << false;
    QTest::newRow("prepared, stored 40 s, changed 2 s ago") << prepared << false << 40 << 2 << true << true;
    QTest::newRow("prepared, stored 40 s, changed 3 s ago") << prepared << false << 40 << 3 << true << true;
    QTest::newRow("prepared, stored 120 s, changed 2 s ago") << prepared << false << 120 << 2 << true << true;
    QTest::newRow("prepared, stored 121 s, changed 2 s ago") << prepared << false << 121 << 2 << false << false;
    QTest::newRow("prepared, stored 10 min, changed 40 s ago") << prepared << false << 600 << 40 << false << false;
    QTest::newRow("prepared, stored 10 min, changed 59 s ago") << prepared << false << 600 << 59 << false << false;
    QTest::newRow("prepared, stored 10 min, changed 60 s ago") << prepared << false << 600 << 60 << true << true;
    QTest::newRow("prepared, stored 10 min, changed 61 s ago") << prepared << false << 600 << 61 << true << true;
    QTest::newRow("prepared check-only, changed 3 s ago") << prepared << true << 40 << 3 << true << true;

    // Checked: at UTC within 10 s of being stored, in Moscow within 3 h 10 s;
    // else 1 minute after the last change. Never a check-only payment.
    const auto checked = PaymentStateCode::PsChecked;
    // What counts is the time between storing and the change, postedAgo less changedAgo: 60 - 55 =
    // 5 s here, then 65 - 55 = 10 s and 66 - 55 = 11 s. The change is under 60 s old in these
    // rows, so the one-minute rule cannot make them due instead.
    QTest::newRow("checked 5 s after stored") << checked << false << 60 << 55 << true << true;
    QTest::newRow("checked 10 s after stored") << checked << false << 65 << 55 << true << true;
    QTest::newRow("checked 11 s after stored") << checked << false << 66 << 55 << false << true;
    QTest::newRow("checked, changed 59 s ago") << checked << false << 300 << 59 << false << true;
    QTest::newRow("checked, changed 60 s ago") << checked << false << 300 << 60 << true << true;
    // 10840 - 30 = 10810 s is 3 h and 10 s, the last second still inside the Moscow window; the
    // next row, with 10811 s, is just outside. The change is 30 s old, so the one-minute rule
    // plays no part in either.
    QTest::newRow("checked 3 h 10 s after stored") << checked << false << 10840 << 30 << false << true;
    QTest::newRow("checked 3 h 11 s after stored") << checked << false << 10841 << 30 << false << false;
    // An hour since the change would be enough for a real payment. That it is not enough here
    // shows that the check-only flag decides before the time does.
    QTest::newRow("checked check-only, changed 1 h ago") << checked << true << 7200 << 3600 << false << false;

    // A payment stored a minute ago is due 20 s after its change, so 20 passes and 19 does not.
    // Stored five minutes ago, 25 s is too little and 60 s enough. The rows leave open at which
    // age between one and five minutes the rule changes.
    const auto status = PaymentStateCode::PsStatus;
    QTest::newRow("status, stored 1 min, changed 25 s ago") << status << false << 60 << 25 << true << true;
    QTest::newRow("status, stored 1 min, changed 20 s ago") << status << false << 60 << 20 << true << true;
    QTest::newRow("status, stored 1 min, changed 19 s ago") << status << false << 60 << 19 << false << false;
    QTest::newRow("status, stored 5 min, changed 25 s ago") << status << false << 300 << 25 << false << false;
    QTest::newRow("status, stored 5 min, changed 60 s ago") << status << false << 300 << 60 << true << true;

    QTest::newRow("complete") << PaymentStateCode::PsComplete << false << 3600 << 3600 << false << false;
    // The three states of a request on its way are placed 300 s back, half of the 600 s after
    // which getPayments() brings such payments back. An age past 600 s would test that return and
    // not the polling window.
    QTest::newRow("checking for 5 min") << PaymentStateCode::PsChecking << false << 600 << 300 << false << false;
    QTest::newRow("paying for 5 min") << PaymentStateCode::PsPaying << false << 600 << 300 << false << false;
    QTest::newRow("status checking for 5 min")
        << PaymentStateCode::PsStatusChecking << false << 600 << 300 << false << false;
    QTest::newRow("check error") << PaymentStateCode::PsCheckError << false << 3600 << 3600 << false << false;
    QTest::newRow("deleted") << PaymentStateCode::PsDeleted << false << 3600 << 3600 << false << false;
}

void TestSqliteWrkPaymentStates::pollingWindows()
{
    QFETCH(PaymentStateCode::CodeId, state);
    QFETCH(bool, onlyCheck);
    QFETCH(int, postedAgo);
    QFETCH(int, changedAgo);
    QFETCH(bool, dueAtUtc);
    QFETCH(bool, dueInMoscow);

    // Taken from m_now and not from TZ, so the rows are judged by the offset really in force on
    // that date. In any other zone the PsChecked rows would have no right expectation, hence the
    // skip.
    const int offset = m_now.offsetFromUtc();
    if (offset != 0 && offset != 3 * 3600)
        QSKIP("expectations are given for UTC and Europe/Moscow");
    const bool expected = offset == 0 ? dueAtUtc : dueInMoscow;

    const qlonglong ptId = place(5, state, postedAgo, changedAgo, onlyCheck);
    // Number 1 in each row confirms that the row began with a base holding no payment of operator
    // 5.
    QCOMPARE(ptId, 1LL);
    QCOMPARE(due(), expected ? QList<qlonglong>{1} : QList<qlonglong>{});
    // The handler's other reading of the same windows.
    Payment next;
    // getNextPayment() returns the number of payments found, 1 or 0. When nothing is due, `next`
    // keeps the ptId 0 it was created with, which the last comparison relies on.
    QCOMPARE(m_wrk->getNextPayment(next, 5), expected ? 1 : 0);
    QCOMPARE(next.ptId, expected ? 1LL : 0LL);
}

void TestSqliteWrkPaymentStates::orderAndLimit()
{
    // Check-only first, then the oldest last change, then the number.
    QCOMPARE(place(5, PaymentStateCode::PsStatus, 600, 300), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 400), 2LL);
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 300), 3LL);
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 100, true), 4LL);
    // Payment 4 leads as the check-only one although its change, 100 s ago, is the newest. Payment
    // 2 follows with 400 s. Payments 1 and 3 both changed 300 s ago, so the lower number goes
    // first, whatever their states.
    QCOMPARE(due(), QList<qlonglong>({4, 2, 1, 3}));
    // The limit cuts the ordered list from the front, leaving 4 and 2. A negative limit gives an
    // empty list, unlike 0, which means no limit.
    QCOMPARE(due(0, 2), QList<qlonglong>({4, 2}));
    QCOMPARE(due(0, -1), QList<qlonglong>());

    // The due payment carries what the request needs.
    QList<Payment> payments;
    // With a limit of 1 this is payment 4 again, the head of the order above, so the fields below
    // are those of the check-only payment.
    QCOMPARE(m_wrk->getPayments(payments, 1, 5), 1);
    const Payment first = payments.first();
    QCOMPARE(first.ptId, 4LL);
    QCOMPARE(first.userId, 5);
    QCOMPARE(first.onlyCheck, true);
    QCOMPARE(first.stateId, PaymentStateCode::PsPrepared);
    QCOMPARE(first.amount, 100.0);
    QCOMPARE(first.commission, 2.0);
    QCOMPARE(first.provider.providerId, QString("mts"));
    QCOMPARE(first.provider.fields.size(), 1);
    QCOMPARE(first.provider.fields.first().value, QString("9161234567"));
    QCOMPARE(first.serverPtId, 0LL);
    QCOMPARE(first.parentPtId, 0LL);
    QVERIFY(!first.hash.isEmpty());

    // Nothing due: an empty list.
    Payment untouched;
    // 77 is a number no payment here has. Finding it unchanged after the call shows that
    // getNextPayment() leaves its argument alone when it finds nothing.
    untouched.ptId = 77;
    // Without a WHERE clause this finishes all four payments at once, so nothing is left to poll
    // for any operator.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET stateId='PsComplete'"));
    QCOMPARE(m_wrk->getNextPayment(untouched, 0), 0);
    QCOMPARE(untouched.ptId, 77LL);
}

void TestSqliteWrkPaymentStates::operatorsAndExclusions()
{
    // Each of the three operators gets number 1, because numbers are given out per operator. The
    // tests below therefore tell the payments apart by userId.
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 600), 1LL);
    QCOMPARE(place(7, PaymentStateCode::PsPrepared, 600, 600), 1LL);
    QCOMPARE(place(8, PaymentStateCode::PsPrepared, 600, 600), 1LL);
    QList<Payment> payments;
    QCOMPARE(m_wrk->getPayments(payments, 0, 0), 3);

    // An excluded operator is left out of the sweep of every operator, not
    // out of a look at his own payments.
    m_wrk->addCachedId(7, RequestResultCode::AccessDenied);
    // The two operators are excluded for different reasons, and both have to be missing from the
    // sweep that follows.
    m_wrk->addCachedId(8, RequestResultCode::AuthorizationError);
    QCOMPARE(m_wrk->getPayments(payments, 0, 0), 1);
    QCOMPARE(payments.first().userId, 5);
    // The same list is passed in again, and its first entry is now operator 7's: getPayments()
    // replaces the contents and does not append to them.
    QCOMPARE(m_wrk->getPayments(payments, 0, 7), 1);
    QCOMPARE(payments.first().userId, 7);
    // -1 stands for the operator signed in, who is 5 since init().
    QCOMPARE(m_wrk->getPayments(payments, 0, -1), 1);
    QCOMPARE(payments.first().userId, 5);

    // Accepted again, an operator's payments are swept again.
    m_wrk->removeCachedId(7);
    QCOMPARE(m_wrk->getPayments(payments, 0, 0), 2);
    QList<int> owners{payments.at(0).userId, payments.at(1).userId};
    // Both payments have the same age and the same number, so the order between the two operators
    // is not settled. Sorting keeps the test from depending on it.
    std::sort(owners.begin(), owners.end());
    QCOMPARE(owners, (QList<int>{5, 7}));
}

void TestSqliteWrkPaymentStates::failedAttemptsCutOff()
{
    QCOMPARE(place(5, PaymentStateCode::PsStatus, 600, 600), 1LL);
    // Three failures raise fatalError from 0 to 3. The success written after them leaves the count
    // at 3: getting through once does not clear earlier failures.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsStatus, PaymentResultCode::RequestFailed,
                                          "Network error", 5));
    QCOMPARE(column("fatalError", 1), QString("3"));
    QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsStatus, PaymentResultCode::Success, QString(), 5));
    QCOMPARE(column("fatalError", 1), QString("3"));

    // The calls above dated the last change to now, which would keep the payment back by its
    // window. Moving it 600 s back leaves the count as the one thing that decides: 49 is still
    // polled, 50 is not.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET fatalError=49, stateUpdate=?", {timeText(m_now.addSecs(-600))}));
    QCOMPARE(due(), QList<qlonglong>{1});
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET fatalError=50"));
    QCOMPARE(due(), QList<qlonglong>());

    // Sent again by the operator: the count starts anew.
    QVERIFY(m_wrk->resetPayments({1}, 5));
    QCOMPARE(column("fatalError", 1), QString("0"));
    // Due at once and without moving the clock, since a reset also dates the last change 120 s
    // back, past the 60 s a payment of this age has to wait.
    QCOMPARE(due(), QList<qlonglong>{1});
}

void TestSqliteWrkPaymentStates::unreachedGatewayIsTriedOnceAMinute_data()
{
    QTest::addColumn<PaymentStateCode::CodeId>("state");
    QTest::addColumn<int>("postedAgo");
    QTest::addColumn<int>("changedAgo");
    QTest::addColumn<bool>("due");

    // Each of the not-due rows is due by its window alone (pollingWindows).
    const auto prepared = PaymentStateCode::PsPrepared;
    // By its window alone this payment would be due 2 s after its change. After an unreachable
    // gateway the wait is a full minute whatever the age, so 3 s is too early.
    QTest::newRow("prepared, stored 40 s, changed 3 s ago") << prepared << 40 << 3 << false;
    // This row and the next lie one second on either side of the limit: 59 s is not due, 60 s is.
    // Stored 100 s ago, both are still within the two minutes of the quick window.
    QTest::newRow("prepared, stored 100 s, changed 59 s ago") << prepared << 100 << 59 << false;
    QTest::newRow("prepared, stored 100 s, changed 60 s ago") << prepared << 100 << 60 << true;
    QTest::newRow("prepared, stored 10 min, changed 61 s ago") << prepared << 600 << 61 << true;
    const auto checked = PaymentStateCode::PsChecked;
    QTest::newRow("checked 5 s after stored, changed 55 s ago") << checked << 60 << 55 << false;
    QTest::newRow("checked, changed 60 s ago") << checked << 300 << 60 << true;
    const auto status = PaymentStateCode::PsStatus;
    QTest::newRow("status, stored 1 min, changed 25 s ago") << status << 60 << 25 << false;
    QTest::newRow("status, stored 5 min, changed 60 s ago") << status << 300 << 60 << true;
}

// Two payments of the same age are compared in one sweep, differing in their last result alone.
// Payment 2 has to be due in each row, which proves that the wait of payment 1 comes from its
// result and not from its window.
void TestSqliteWrkPaymentStates::unreachedGatewayIsTriedOnceAMinute()
{
    QFETCH(PaymentStateCode::CodeId, state);
    QFETCH(int, postedAgo);
    QFETCH(int, changedAgo);
    QFETCH(bool, due);

    QCOMPARE(place(5, state, postedAgo, changedAgo), 1LL);
    QCOMPARE(place(5, state, postedAgo, changedAgo), 2LL);
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET payResultCode=? WHERE ptId=1",
                               {EnumKeys::key(PaymentResultCode::GatewayUnreachable)}));
    // The other one failed at the gateway: its window alone decides.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET payResultCode=? WHERE ptId=2",
                               {EnumKeys::key(PaymentResultCode::RequestFailed)}));
    // The local `due` made by QFETCH hides the method of that name, so the method has to be called
    // through `this`.
    QCOMPARE(this->due(), due ? QList<qlonglong>({1, 2}) : QList<qlonglong>{2});
}

void TestSqliteWrkPaymentStates::unreachedAttemptsAreNotCounted()
{
    QCOMPARE(place(5, PaymentStateCode::PsStatus, 600, 600), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 600), 2LL);
    // One below the cut-off of 50, so a single attempt wrongly counted would already drop a
    // payment from polling.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET fatalError=49"));
    for (int i = 0; i < 3; ++i) {
        // Goes both ways a result can be written: changePaymentState() for one payment and
        // changePaymentStates() for several. Payment 1 gets six such results and payment 2 three,
        // and both still have 49 at the end.
        QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsStatus, PaymentResultCode::GatewayUnreachable,
                                          "Network error", 5));
        QVERIFY(m_wrk->changePaymentStates({{1, PaymentStateCode::PsStatus}, {2, PaymentStateCode::PsPrepared}},
                                           PaymentResultCode::GatewayUnreachable, "Network error", 5));
    }
    QCOMPARE(column("fatalError", 1), QString("49"));
    QCOMPARE(column("fatalError", 2), QString("49"));
    QCOMPARE(column("payResultCode", 2), QString("GatewayUnreachable"));

    // Still polled, a minute on.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET stateUpdate=?", {timeText(m_now.addSecs(-60))}));
    QCOMPARE(due(), QList<qlonglong>({1, 2}));
}

void TestSqliteWrkPaymentStates::waitingPaymentsAreDueOnceTheGatewayAnswers()
{
    // A change 10 s ago is too recent for the payments here, which were stored 600 s ago. Payment
    // 2 of operator 5 is the exception in Moscow, where its own window would be open; there the
    // unreachable result set below holds it back.
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 10), 1LL);
    QCOMPARE(place(7, PaymentStateCode::PsStatus, 600, 10), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsChecked, 600, 10), 2LL);
    // Failed at the gateway, and on its way: not touched.
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 10), 3LL);
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 600, 10), 4LL);
    // Writes the result and a count of 7 to each row first; the next statement then singles out
    // payment 3 as one that failed at the gateway. The order matters, as the broad update would
    // overwrite the narrow one.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET payResultCode=?, fatalError=7",
                               {EnumKeys::key(PaymentResultCode::GatewayUnreachable)}));
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET payResultCode=? WHERE userId=5 AND ptId=3",
                               {EnumKeys::key(PaymentResultCode::RequestFailed)}));
    const QString changedOnTheWay = column("stateUpdate", 4);
    QCOMPARE(due(), QList<qlonglong>());

    QVERIFY(m_wrk->retryUnreachedPayments());
    QList<Payment> payments;
    QCOMPARE(m_wrk->getPayments(payments, 0, 0), 3);
    // The two entries with number 1 belong to operators 5 and 7, so the retry is not limited to
    // the operator signed in. Payment 3 is missing because its failure was of another kind,
    // payment 4 because it is in a request.
    QCOMPARE(numbers(payments), QList<qlonglong>({1, 1, 2}));
    QCOMPARE(column("stateId", 1, 7), QString("PsStatus"));
    // The retry changes when a payment is due, not what is known of it: its state stays, and the
    // count of 7 is neither cleared nor raised.
    QCOMPARE(column("fatalError", 1), QString("7"));
    QCOMPARE(column("stateUpdate", 4), changedOnTheWay);
}

void TestSqliteWrkPaymentStates::refusedPaymentsAreDueOnceTheOperatorIsAccepted()
{
    // Put back by a refusal of their operator a moment ago.
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 10), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsStatus, 600, 10), 2LL);
    QCOMPARE(place(7, PaymentStateCode::PsPrepared, 600, 10), 1LL);
    // Waiting for the gateway, and on its way: not his refusal's.
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 10), 3LL);
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 600, 10), 4LL);
    // Marks every row as failed at the gateway, then payment 3 as unreached. This is the reverse
    // of the test before, where RequestFailed was the result to be left alone.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET payResultCode=?, fatalError=3",
                               {EnumKeys::key(PaymentResultCode::RequestFailed)}));
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET payResultCode=? WHERE userId=5 AND ptId=3",
                               {EnumKeys::key(PaymentResultCode::GatewayUnreachable)}));
    // Kept from before the call, so the comparisons below show that neither operator 7's payment
    // nor the one on its way has been redated.
    const QString othersChange = column("stateUpdate", 1, 7);
    const QString changedOnTheWay = column("stateUpdate", 4);
    QCOMPARE(due(), QList<qlonglong>());

    // Operator 5 is accepted again: his go, their failed attempts counted.
    QVERIFY(m_wrk->retryRefusedPayments(5));
    QCOMPARE(due(), QList<qlonglong>({1, 2}));
    QCOMPARE(column("fatalError", 1), QString("3"));
    QCOMPARE(column("stateUpdate", 1, 7), othersChange);
    QCOMPARE(column("stateUpdate", 4), changedOnTheWay);
    // Elsewhere 0 stands for every operator. This call works for one operator who was accepted and
    // answers false to 0.
    QVERIFY(!m_wrk->retryRefusedPayments(0));
}

void TestSqliteWrkPaymentStates::paymentFailingItsHashIsNotSent()
{
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 600), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 600), 2LL);
    QCOMPARE(place(7, PaymentStateCode::PsPrepared, 600, 600), 1LL);
    // Changes a stored amount straight in the base without renewing the row's hash, so the row no
    // longer matches it.
    QVERIFY(m_db->exec("base", "UPDATE payTransaction SET toPay=toPay+1 WHERE ptId=1 AND userId=5"));
    m_db->clearLog();

    // The 1 in this list is operator 7's payment, not the altered one, and the 2 is operator 5's.
    // Comparing user ids as well would show the same; the log line below names the payment that
    // was left out.
    QCOMPARE(due(), QList<qlonglong>({1, 2}));
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT),
             QStringList(DbFixture::message(getPaymentsSignature, "Payment 1 of user 5 does not match its hash: not sent")));
    // It stays due, and is reported once.
    QCOMPARE(due(), QList<qlonglong>({1, 2}));
    QCOMPARE(m_db->messages(Log4Qt::Level::ERROR_INT).size(), 1);
    // A failing row counts towards the limit.
    QCOMPARE(due(5, 1), QList<qlonglong>());
    // Before this, a limit of 1 gave an empty list: payment 1 of operator 5 used up the single
    // place and was then left out, and payment 2 did not move up. Looking the payment up by number
    // gives an empty one too, recognisable by its missing provider.
    QVERIFY(m_wrk->findPaymentById(1, 5).providerId.isEmpty());
}

void TestSqliteWrkPaymentStates::transitionalStatesComeBackAfterTenMinutes()
{
    // 601 s is the first second past the ten minutes. Payment 4, at exactly 600 s, is still
    // waiting for its answer, so the limit itself does not count as passed.
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 601), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 1200, 601), 2LL);
    QCOMPARE(place(5, PaymentStateCode::PsStatusChecking, 1200, 601), 3LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 1200, 600), 4LL);
    QCOMPARE(place(7, PaymentStateCode::PsPaying, 1200, 660), 1LL);
    QCOMPARE(place(7, PaymentStateCode::PsChecking, 1200, 540), 2LL);
    QCOMPARE(place(8, PaymentStateCode::PsChecking, 1200, 900), 1LL);
    // A check brings no cash: no payment waits on it.
    QCOMPARE(place(8, PaymentStateCode::PsChecking, 1200, 300, true), 2LL);

    // Before: every operator's real payments in flight, each going again ten
    // minutes after his last request, and not before now.
    QList<PaymentsInFlight> inFlight;
    QVERIFY(m_wrk->paymentsInFlight(inFlight));
    QCOMPARE(inFlight.size(), 3);
    QCOMPARE(inFlight.at(0).userId, 5);
    QCOMPARE(inFlight.at(0).count, 4);
    // Operator 5's latest request went 600 s ago, and 600 s after it is now. His count of 4
    // includes the three payments already past the limit.
    QCOMPARE(inFlight.at(0).sentAgainAt, m_now);
    QCOMPARE(inFlight.at(1).userId, 7);
    QCOMPARE(inFlight.at(1).count, 2);
    // The latest of operator 7's two changes was 540 s ago, which leaves 600 - 540 = 60 s to wait;
    // his other one, at 660 s, does not shorten that.
    QCOMPARE(inFlight.at(1).sentAgainAt, m_now.addSecs(60));
    QCOMPARE(inFlight.at(2).userId, 8);
    QCOMPARE(inFlight.at(2).count, 1);
    // 900 s ago plus 600 s lies in the past, so the time is raised to now. The count is 1 because
    // operator 8's second payment is check-only.
    QCOMPARE(inFlight.at(2).sentAgainAt, m_now);

    // Whoever is signed in: another operator's come back too, due at once.
    QList<Payment> payments;
    QCOMPARE(m_wrk->getPayments(payments, 0, 7), 1);
    QCOMPARE(numbers(payments), QList<qlonglong>({1}));
    // A payment that comes back is dated 120 s ago and not now. That puts it past the one-minute
    // wait, so the same call that brings it back can already return it.
    const QString comeBack = timeText(m_now.addSecs(-120));
    // Each state goes back to the one its request started from: PsChecking to PsPrepared, PsPaying
    // to PsChecked, PsStatusChecking to PsStatus. The call asked for operator 7, yet rows of 5 and
    // 8 have moved as well. The three rows at 600, 540 and 300 s keep both state and time.
    QCOMPARE(m_db->rows("base", "SELECT userId, ptId, stateId, stateUpdate FROM payTransaction ORDER BY userId, ptId"),
             QStringList({"5|1|PsPrepared|" + comeBack, "5|2|PsChecked|" + comeBack, "5|3|PsStatus|" + comeBack,
                          "5|4|PsPaying|" + timeText(m_now.addSecs(-600)), "7|1|PsChecked|" + comeBack,
                          "7|2|PsChecking|" + timeText(m_now.addSecs(-540)), "8|1|PsPrepared|" + comeBack,
                          "8|2|PsChecking|" + timeText(m_now.addSecs(-300))}));
}

void TestSqliteWrkPaymentStates::heldPaymentsStayUntilTheirRequestGoes()
{
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 601), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 1200, 601), 2LL);
    QCOMPARE(place(7, PaymentStateCode::PsChecking, 1200, 601), 1LL);
    const auto rows = [this] {
        return m_db->rows("base", "SELECT userId, ptId, stateId, stateUpdate FROM payTransaction "
                                  "ORDER BY userId, ptId");
    };

    // Held back, a request is not unanswered: its payments stay on their
    // way however long it is held. Another operator's same numbers come back.
    m_wrk->holdPayments(5, {1, 2});
    // The one payment due is operator 7's number 1. The hold names operator 5, so equal numbers of
    // others are not covered by it.
    QCOMPARE(due(), QList<qlonglong>({1}));
    QCOMPARE(rows(), QStringList({"5|1|PsChecking|" + timeText(m_now.addSecs(-601)),
                                  "5|2|PsPaying|" + timeText(m_now.addSecs(-601)),
                                  "7|1|PsPrepared|" + timeText(m_now.addSecs(-120))}));
    // An hour on, the two held payments are 4201 s past their last change, seven times the limit
    // for an unanswered request, and still do not come back.
    TestClock::set(m_now.addSecs(3600));
    QCOMPARE(due(5), QList<qlonglong>());

    // Told as held, whatever their age: nothing says when they go.
    QList<PaymentsInFlight> inFlight;
    QVERIFY(m_wrk->paymentsInFlight(inFlight));
    QCOMPARE(inFlight.size(), 1);
    QCOMPARE(inFlight.first().userId, 5);
    QCOMPARE(inFlight.first().held, 2);
    QCOMPARE(inFlight.first().count, 0);
    // Reads the payment again at each call, because its stage follows from the stored row, which
    // the steps below keep changing.
    const auto requestOf = [this](qlonglong ptId) {
        return m_wrk->paymentInRequest(m_wrk->findPaymentById(ptId, 5));
    };
    QCOMPARE(requestOf(2).stage, PaymentInRequest::Held);

    // Payment 2's request goes an hour on: it counts from then, on its way
    // in this run and so in no notice.
    const QDateTime sent = m_now.addSecs(3600);
    // Releasing dates the payment to the moment its request goes, so the ten minutes start there
    // and not at the time it was taken up. Payment 1 was not named and keeps its old time and its
    // hold.
    m_wrk->releasePayments(5, {2});
    QCOMPARE(column("stateUpdate", 2), timeText(sent));
    QCOMPARE(column("stateUpdate", 1), timeText(m_now.addSecs(-601)));
    TestClock::set(sent.addSecs(600));
    QCOMPARE(requestOf(2).stage, PaymentInRequest::Sent);
    QVERIFY(!requestOf(2).byEndedRun);
    QCOMPARE(requestOf(2).sentAgainAt, sent.addSecs(600));
    QVERIFY(m_wrk->paymentsInFlight(inFlight));
    // The entry for operator 5 is there because of payment 1, which is still held. Payment 2 was
    // sent by this run and is not announced.
    QCOMPARE(inFlight.size(), 1);
    QCOMPARE(inFlight.first().held, 1);
    QCOMPARE(due(5), QList<qlonglong>());
    // One second past the limit the stage turns to Hanging, but the row is not moved until the
    // sweep in the next line but one. After that sweep payment 2 is PsChecked and in no request.
    TestClock::set(sent.addSecs(601));
    QCOMPARE(requestOf(2).stage, PaymentInRequest::Hanging);
    QCOMPARE(due(5), QList<qlonglong>({2}));
    QCOMPARE(column("stateId", 2), QStringLiteral("PsChecked"));
    QCOMPARE(column("stateId", 1), QStringLiteral("PsChecking"));
    QCOMPARE(requestOf(2).stage, PaymentInRequest::NotInRequest);
}

void TestSqliteWrkPaymentStates::aHoldLastsUntilItsRequestGoesOrItsStateMoves()
{
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 10), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 1200, 10), 2LL);
    QCOMPARE(place(5, PaymentStateCode::PsStatusChecking, 1200, 10), 3LL);
    // This one is not in a request, so holding it has to have no effect: its number is passed to
    // holdPayments() below and is missing from the list of held ones.
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 1200, 1200), 4LL);
    // Reads the marks from the base and not from the worker, since a hold has to outlast the run
    // that made it.
    const auto held = [this] {
        return m_db->rows("base", "SELECT ptId FROM payTransaction WHERE codeHeldBy != '' ORDER BY ptId");
    };

    // Stored at once, for the payments in a request.
    m_wrk->holdPayments(5, {1, 2, 3, 4});
    QCOMPARE(held(), QStringList({"1", "2", "3"}));

    // A state written again as it was keeps it; the request going, the
    // operator's cancellation and the gateway's answer end it.
    QVERIFY(m_wrk->changePaymentStates({{2, PaymentStateCode::PsPaying}}, PaymentResultCode::Success, QString(), 5));
    QCOMPARE(held(), QStringList({"1", "2", "3"}));
    // Three ways to end a hold follow, one for each payment: the request goes for 1, the operator
    // cancels 2, and the gateway's final answer arrives for 3. The list is read once after them,
    // so it has to be empty of all three.
    m_wrk->releasePayments(5, {1});
    QVERIFY(m_wrk->changePaymentState(2, PaymentStateCode::PsDeleted, PaymentResultCode::Success,
                                      "Payment rejected by operator", 5));
    QList<PaymentStatus> answers{parsedStatus(answer(3, "PsComplete", "Success", false))};
    QVERIFY(m_wrk->processPaymentStatuses(answers, 5));
    QCOMPARE(held(), QStringList());

    // A hold the database refuses is logged.
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 10), 5LL);
    // RAISE(ABORT) undoes the statement that set off the trigger, so the payment stays without a
    // hold. holdPayments() returns nothing the test could check; the log is where the failure
    // shows.
    QVERIFY(m_db->exec("base", "CREATE TRIGGER refuse BEFORE UPDATE OF codeHeldBy ON payTransaction "
                               "BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    m_db->clearLog();
    m_wrk->holdPayments(5, {5});
    QCOMPARE(held(), QStringList());
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains("\nError holding payments for the one-time code: \"refused"));
}

void TestSqliteWrkPaymentStates::heldByARunThatEndedGoWithTheFirstSweep()
{
    // A run holds payments of two operators for the one-time password, one
    // taken up a moment before. One sent before waits for its answer; one
    // simply waits to be sent.
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 1), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 1200, 601), 2LL);
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 30), 3LL);
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 1200, 1200), 4LL);
    QCOMPARE(place(5, PaymentStateCode::PsStatusChecking, 1200, 30), 5LL);
    QCOMPARE(place(7, PaymentStateCode::PsStatusChecking, 1200, 30), 1LL);
    // Payments 1, 2 and 5 of operator 5 and 1 of operator 7 are held. Payment 3 is in a request
    // but not held, and 4 is in none, which gives the three cases the next run has to tell apart.
    m_wrk->holdPayments(5, {1, 2, 5});
    m_wrk->holdPayments(7, {1});

    // It ends with no word more to the database, and the next run starts
    // within the same second; another operator signs in.
    m_wrk->disconnectDB();
    // The new worker is created before reset() destroys the old one, so the old one has to be
    // disconnected beforehand. The clock is not moved: the ended run and the new one share the
    // same second, and a hold cannot be told to be foreign by its time.
    m_wrk.reset(new PaymentWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    QVERIFY(m_wrk->setActiveUser(7));
    const auto requestOf = [this](qlonglong ptId, qint32 userId) {
        return m_wrk->paymentInRequest(m_wrk->findPaymentById(ptId, userId));
    };

    // Told as held by the run that ended and never sent, whatever their age,
    // with nothing to wait for.
    for (const auto &payment : {qMakePair(5, 1LL), qMakePair(5, 2LL), qMakePair(5, 5LL), qMakePair(7, 1LL)}) {
        // The ages range from 1 s to 601 s on purpose, since a hold of an ended run is recognised
        // by who made it. Such a payment does not count as being in a request, which is what
        // allows it to be sent again without a wait.
        const PaymentInRequest request = requestOf(payment.second, payment.first);
        QCOMPARE(request.stage, PaymentInRequest::HeldByEndedRun);
        QVERIFY(!request.isInRequest());
    }
    QCOMPARE(requestOf(3, 5).stage, PaymentInRequest::Sent);
    QVERIFY(requestOf(3, 5).byEndedRun);
    QList<PaymentsInFlight> inFlight;
    QVERIFY(m_wrk->paymentsInFlight(inFlight));
    QCOMPARE(inFlight.size(), 2);
    QCOMPARE(inFlight.at(0).userId, 5);
    // Payments 1, 2 and 5 make three; payment 3, sent by the ended run and perhaps still answered,
    // is the one in `count`. `held` is 0, as it covers holds of the running worker.
    QCOMPARE(inFlight.at(0).heldByEndedRun, 3);
    QCOMPARE(inFlight.at(0).held, 0);
    QCOMPARE(inFlight.at(0).count, 1);
    QCOMPARE(inFlight.at(1).userId, 7);
    QCOMPARE(inFlight.at(1).heldByEndedRun, 1);
    QCOMPARE(inFlight.at(1).count, 0);

    // The operator's "send again" takes one up at once: no request carries it.
    QVERIFY(m_wrk->resetPayments({5}, 5));
    QCOMPARE(column("stateId", 5), QStringLiteral("PsStatus"));
    QCOMPARE(requestOf(1, 5).stage, PaymentInRequest::HeldByEndedRun);

    // The first sweep sends the others, every operator's, with the one that
    // simply waited; the one sent before waits for its answer.
    const QString reset = timeText(m_now.addSecs(-120));
    // Payment 4 leads with its change 1200 s ago. The others are all dated 120 s back and follow
    // by number: 1 of both operators, then 2 and 5. Payment 3 is missing, since its answer may
    // still come.
    QCOMPARE(due(), QList<qlonglong>({4, 1, 1, 2, 5}));
    QCOMPARE(m_db->rows("base", "SELECT userId, ptId, stateId, stateUpdate, codeHeldBy FROM payTransaction "
                                "ORDER BY userId, ptId"),
             QStringList({"5|1|PsPrepared|" + reset + "|", "5|2|PsChecked|" + reset + "|",
                          "5|3|PsChecking|" + timeText(m_now.addSecs(-30)) + "|",
                          "5|4|PsPrepared|" + timeText(m_now.addSecs(-1200)) + "|", "5|5|PsStatus|" + reset + "|",
                          "7|1|PsStatus|" + reset + "|"}));
    QVERIFY(m_wrk->paymentsInFlight(inFlight));
    QCOMPARE(inFlight.size(), 1);
    QCOMPARE(inFlight.first().heldByEndedRun, 0);
    QCOMPARE(inFlight.first().count, 1);

    // Held again by this run, it is this run's to send.
    QVERIFY(m_wrk->changePaymentStates({{1, PaymentStateCode::PsChecking}}, PaymentResultCode::Success, QString(), 5));
    m_wrk->holdPayments(5, {1});
    QCOMPARE(requestOf(1, 5).stage, PaymentInRequest::Held);
    QCOMPARE(due(5), QList<qlonglong>({4, 2, 5}));
}

void TestSqliteWrkPaymentStates::requestsOfAnEarlierVersionReadAsBefore()
{
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 1200, 30), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 1200, 601), 2LL);

    // The files as the version before left them, which held requests in
    // memory alone; the program of this version starts on them.
    m_wrk->disconnectDB();
    // The older layout is made out of the current one: the version number is set one back, and
    // what the hold needs is taken out of the table. The trigger is dropped before the column, as
    // SQLite does not drop a column that a trigger still uses.
    const int before = m_db->value("base", "PRAGMA user_version").toInt() - 1;
    QVERIFY(m_db->exec("base", QStringLiteral("DROP TRIGGER payTransaction_codeHoldEnds; ALTER TABLE payTransaction "
                                              "DROP COLUMN codeHeldBy; PRAGMA user_version = %1")
                                   .arg(before)));
    DatabaseTools::DatabaseUpdater updater;
    // Brings the files up to the current version before a worker connects. On failure the
    // updater's own text goes into the test report.
    QVERIFY2(updater.initialize(m_db->databases(), QStringLiteral(":/xml"),
                                m_db->home() + QStringLiteral("/backup/databases")),
             qPrintable(updater.lastTextError()));
    m_wrk.reset(new PaymentWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    QVERIFY(m_wrk->setActiveUser(5));

    // Sent by the run that ended, and hanging, as that version read them.
    const PaymentInRequest left = m_wrk->paymentInRequest(m_wrk->findPaymentById(1, 5));
    QCOMPARE(left.stage, PaymentInRequest::Sent);
    QVERIFY(left.byEndedRun);
    // The payment changed 30 s ago, so 600 - 30 = 570 s of its ten minutes are left. Without a
    // stored hold it counts as sent, not as held, and has to wait them out.
    QCOMPARE(left.sentAgainAt, m_now.addSecs(570));
    QCOMPARE(m_wrk->paymentInRequest(m_wrk->findPaymentById(2, 5)).stage, PaymentInRequest::Hanging);
    QList<PaymentsInFlight> inFlight;
    QVERIFY(m_wrk->paymentsInFlight(inFlight));
    QCOMPARE(inFlight.size(), 1);
    QCOMPARE(inFlight.first().count, 2);
    QCOMPARE(inFlight.first().heldByEndedRun, 0);
    // Payment 2, at 601 s, comes back, and payment 1 does not. This also leaves payment 2 in
    // PsChecked, which is why it is put on its way again before it can be held below.
    QCOMPARE(due(), QList<qlonglong>({2}));

    // From now on a hold is stored, and ends with its payment's state.
    QVERIFY(m_wrk->changePaymentStates({{2, PaymentStateCode::PsPaying}}, PaymentResultCode::Success, QString(), 5));
    m_wrk->holdPayments(5, {2});
    QCOMPARE(m_wrk->paymentInRequest(m_wrk->findPaymentById(2, 5)).stage, PaymentInRequest::Held);
    // The change of state has to empty codeHeldBy without a call to releasePayments(), on a table
    // that got the column through the update.
    QVERIFY(m_wrk->changePaymentState(2, PaymentStateCode::PsChecked, PaymentResultCode::RequestFailed, QString(), 5));
    QCOMPARE(column("codeHeldBy", 2), QString());
}

void TestSqliteWrkPaymentStates::stateReadAndChange()
{
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 600), 1LL);
    QCOMPARE(m_wrk->getPaymentState(1, 5), PaymentStateCode::PsPrepared);
    QCOMPARE(m_wrk->getPaymentState(1, -1), PaymentStateCode::PsPrepared);
    // A payment the operator does not have reads as PsUndefined, whether the number belongs to
    // someone else, as here, or to nobody, as in the next line.
    QCOMPARE(m_wrk->getPaymentState(1, 7), PaymentStateCode::PsUndefined);
    QCOMPARE(m_wrk->getPaymentState(2, 5), PaymentStateCode::PsUndefined);

    m_db->clearLog();
    // Passing -1 changes the payment of the operator signed in, just as it reads it above.
    QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsChecking, PaymentResultCode::Success, QString(), -1));
    // The empty place between the bars is errorMsg, which a change without a text leaves blank.
    // stateUpdate takes the time of the test clock, and a success adds nothing to fatalError.
    QCOMPARE(m_db->rows("base", "SELECT stateId, payResultCode, errorMsg, stateUpdate, fatalError FROM payTransaction"),
             QStringList("PsChecking|Success||" + timeText(m_now) + "|0"));
    const QStringList info = m_db->messages(Log4Qt::Level::INFO_INT);
    QCOMPARE(info.size(), 1);
    QVERIFY(info.first().contains("\nSet state 'PsChecking' for payment 1.\nUPDATE payTransaction  SET stateId="));

    // The operator's cancellation; a missing payment is no failure.
    QVERIFY(m_wrk->changePaymentState(1, PaymentStateCode::PsDeleted, PaymentResultCode::Success,
                                      "Payment rejected by operator after check", 5));
    QCOMPARE(m_wrk->getPaymentState(1, 5), PaymentStateCode::PsDeleted);
    QCOMPARE(m_wrk->paymentErrorMessage(1, 5), QString("Payment rejected by operator after check"));
    // No payment has number 9. The update touches no row and the call still answers true, so a
    // caller cannot tell from the result whether the payment was there.
    QVERIFY(m_wrk->changePaymentState(9, PaymentStateCode::PsComplete, PaymentResultCode::Success, QString(), 5));

    // A key nobody knows reads as the neutral last state.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET stateId='PsSomething'"));
    QCOMPARE(m_wrk->getPaymentState(1, 5), PaymentStateCode::PsUndefined);
}

void TestSqliteWrkPaymentStates::gatewayAnswersChangeStates()
{
    QCOMPARE(place(5, PaymentStateCode::PsChecking, 600, 10), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsPaying, 600, 10), 2LL);
    // Gives payment 1 two stored parameters, of which the answer below repeats `code` and leaves
    // out `name`, so the merge has something to replace and something to keep. Payment 2 gets
    // none.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET attributes=? WHERE ptId=1",
                               {"<parameters><parameter name=\"code\">1</parameter>"
                                "<parameter name=\"name\">Иван</parameter></parameters>"}));
    // Five seconds on, so the time of the answers can be told from the times place() stored.
    TestClock::set(m_now.addSecs(5));

    QList<PaymentStatus> answers{
        parsedStatus(answer(1, "PsChecked", "Success", false,
                            "<parameter name=\"code\">2</parameter><parameter name=\"limit\">500</parameter>"
                            "<parameter name=\"limit\">600</parameter>",
                            "Checked")),
        parsedStatus(answer(2, "PsPayError", "WrongAccount", true)),
    };
    m_db->clearLog();
    QVERIFY(m_wrk->processPaymentStatuses(answers, 5));

    // The state text and the result text are joined by a space, and an empty state text adds none:
    // "Checked Result text" for payment 1, "Result text" for 2. An answer marked fatal raises
    // fatalError to 1. The time stored is that of the test clock, not the date inside the reply.
    QCOMPARE(m_db->rows("base", "SELECT ptId, stateId, serverPtId, payResultCode, errorMsg, fatalError, stateUpdate "
                                "FROM payTransaction ORDER BY ptId"),
             QStringList({"1|PsChecked|7001|Success|Checked Result text|0|" + timeText(m_now.addSecs(5)),
                          "2|PsPayError|7002|WrongAccount|Result text|1|" + timeText(m_now.addSecs(5))}));
    // Stored names keep their place and take the new value; new names are
    // appended, each as it came.
    const AttributeList merged = m_wrk->getAttributesById(1, 5);
    QStringList texts;
    for (const Attribute &attribute : merged)
        texts.append(attribute.name + "=" + attribute.value);
    QCOMPARE(texts, QStringList({"code=2", "name=Иван", "limit=500", "limit=600"}));
    QVERIFY(m_wrk->getAttributesById(2, 5).isEmpty());
    const QStringList info = m_db->messages(Log4Qt::Level::INFO_INT);
    // Both answers were handled in one call, and they are logged as one batch, not one message per
    // payment.
    QCOMPARE(info.size(), 1);
    QVERIFY(info.first().contains("\nBatch change payment state:\nUPDATE payTransaction SET stateId=?"));

    // Answers for another operator's numbers change nothing of operator 5.
    QList<PaymentStatus> foreign{parsedStatus(answer(1, "PsComplete", "Success", false))};
    // Operator 7 has no payment 1. The call succeeds without finding a row, and operator 5's
    // payment of that number keeps its state.
    QVERIFY(m_wrk->processPaymentStatuses(foreign, 7));
    QCOMPARE(m_wrk->getPaymentState(1, 5), PaymentStateCode::PsChecked);

    // A later answer without parameters leaves the stored ones as they are.
    const QString stored = column("attributes", 1);
    QList<PaymentStatus> later{parsedStatus(answer(1, "PsComplete", "Success", false))};
    QVERIFY(m_wrk->processPaymentStatuses(later, 5));
    QCOMPARE(m_wrk->getPaymentState(1, 5), PaymentStateCode::PsComplete);
    QCOMPARE(column("attributes", 1), stored);
}

void TestSqliteWrkPaymentStates::statesReadAgainAtOnce()
{
    QCOMPARE(place(5, PaymentStateCode::PsPrepared, 600, 10), 1LL);
    QCOMPARE(place(5, PaymentStateCode::PsDeleted, 300, 10), 2LL);
    QCOMPARE(place(7, PaymentStateCode::PsStatus, 60, 10), 1LL);
    // Numbers of which most are stored nowhere, more than one statement
    // takes: those found are read, whatever statement reads them.
    QList<qlonglong> named;
    // Counts down from 1200, so the two stored numbers, 1 and 2, stand at the very end of the list
    // and would be missed if the numbers past a first statement were dropped.
    for (qlonglong ptId = 1200; ptId > 0; --ptId)
        named.append(ptId);

    QHash<qlonglong, AbstractDb::StoredState> states;
    QVERIFY(m_wrk->readPaymentStates(5, named, states));
    // Unknown numbers get no entry, so a caller has to look whether a number is in the hash.
    // Operator 7's payment 1 has not taken the place of operator 5's.
    QCOMPARE(states.size(), 2);
    QCOMPARE(states.value(1).state, PaymentStateCode::PsPrepared);
    QCOMPARE(states.value(1).postDate, m_now.addSecs(-600));
    QCOMPARE(states.value(2).state, PaymentStateCode::PsDeleted);
    QCOMPARE(states.value(2).postDate, m_now.addSecs(-300));
    // The hash still holds operator 5's two entries. Number 2 being gone afterwards shows that the
    // call starts from an empty hash.
    QVERIFY(m_wrk->readPaymentStates(7, {1, 2}, states));
    QCOMPARE(states.keys(), QList<qlonglong>({1}));
    QCOMPARE(states.value(1).state, PaymentStateCode::PsStatus);

    // A base that cannot be read answers nothing.
    QVERIFY(m_db->exec("base", "ALTER TABLE payTransaction RENAME TO gone"));
    // A failed read has to empty the hash as well as return false, so that states of the earlier
    // call are not taken for the answer. The table then gets its name back, leaving the base whole
    // for cleanup().
    QVERIFY(!m_wrk->readPaymentStates(5, {1}, states));
    QVERIFY(states.isEmpty());
    QVERIFY(m_db->exec("base", "ALTER TABLE gone RENAME TO payTransaction"));
}

void TestSqliteWrkPaymentStates::deletedPaymentsKeepTheirState()
{
    QCOMPARE(place(5, PaymentStateCode::PsDeleted, 600, 600), 1LL);
    QList<PaymentStatus> answers{parsedStatus(answer(1, "PsComplete", "Success", false,
                                                     "<parameter name=\"code\">2</parameter>"))};
    // The call counts as a success although the answer is not applied. The row below shows that no
    // part of it was taken over: the gateway's number stays 0, the parameters stay empty and the
    // time is the old one.
    QVERIFY(m_wrk->processPaymentStatuses(answers, -1));
    QCOMPARE(m_db->rows("base", "SELECT stateId, serverPtId, attributes, stateUpdate FROM payTransaction"),
             QStringList("PsDeleted|0||" + timeText(m_now.addSecs(-600))));
}

void TestSqliteWrkPaymentStates::emptyAnswerListTouchesNothing()
{
    QList<PaymentStatus> none;
    m_wrk->disconnectDB();
    // Emptied after disconnecting, so that messages about the disconnection are not counted. An
    // empty list answers false, although nothing was attempted that could fail.
    m_db->clearLog();
    QVERIFY(!m_wrk->processPaymentStatuses(none, 5));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkPaymentStates::resetsSendAgainOnlyWhatNoRequestCarries()
{
    // Numbers are not part of a row: they follow from the order in the array, counted per
    // operator. Operator 5's entries become 1 to 8, the last one is number 1 of operator 7.
    // Inserting a row would shift the numbers used below.
    struct Row {
        qint32 userId;
        PaymentStateCode::CodeId state;
        int changedAgo;
        bool onlyCheck;
    };
    const Row rows[] = {
        // 1, 2: unanswered past the time-out; 3: a check-only one is never
        // paid; 4: on its way, its answer may still come; 5: held for the
        // one-time password however long; 6: dropped after its attempts.
        {5, PaymentStateCode::PsChecking, 601, false},   {5, PaymentStateCode::PsPaying, 601, false},
        {5, PaymentStateCode::PsPaying, 601, true},      {5, PaymentStateCode::PsStatusChecking, 300, false},
        {5, PaymentStateCode::PsChecking, 601, false},   {5, PaymentStateCode::PsStatus, 300, false},
        {5, PaymentStateCode::PsCheckError, 300, false}, {5, PaymentStateCode::PsComplete, 300, false},
        {7, PaymentStateCode::PsChecking, 601, false},
    };
    for (const Row &row : rows) {
        QVERIFY(place(row.userId, row.state, 900, row.changedAgo, row.onlyCheck) > 0);
        // Puts the count at the cut-off of 50, where polling has given up. A payment that was
        // reset can then be recognised by its 0. The statement covers the rows stored so far, so
        // after the loop it has reached each of them.
        QVERIFY(PaymentWorker::run("UPDATE payTransaction SET fatalError=50"));
    }
    m_wrk->holdPayments(5, {5});
    const QString reset = timeText(m_now.addSecs(-120));
    const QString late = timeText(m_now.addSecs(-601));
    const QString recent = timeText(m_now.addSecs(-300));
    const auto stored = [this] {
        return m_db->rows("base", "SELECT userId, ptId, stateId, stateUpdate, fatalError FROM payTransaction "
                                  "ORDER BY userId, ptId");
    };

    // Only the listed payments of the operator, and of them only those no
    // request carries.
    QVERIFY(m_wrk->resetPayments({1, 2, 4, 5, 8}, -1));
    // Of the five numbers named, 1 and 2 change. Payment 4 is 300 s into its ten minutes, 5 is
    // held and 8 is complete. The call answers true all the same, so the result does not say how
    // many were reset.
    QCOMPARE(stored(), QStringList({"5|1|PsPrepared|" + reset + "|0", "5|2|PsChecked|" + reset + "|0",
                                    "5|3|PsPaying|" + late + "|50", "5|4|PsStatusChecking|" + recent + "|50",
                                    "5|5|PsChecking|" + late + "|50", "5|6|PsStatus|" + recent + "|50",
                                    "5|7|PsCheckError|" + recent + "|50", "5|8|PsComplete|" + recent + "|50",
                                    "7|1|PsChecking|" + late + "|50"}));

    // All of every operator: the dropped one and the other operator's that
    // hangs; the error and final states are not touched.
    QVERIFY(m_wrk->resetPayments({}, 0));
    // An empty list means no restriction by number, and 0 none by operator. New against the state
    // above are payment 6 and operator 7's payment, both now with a count of 0. Payment 3 keeps
    // its 50 although it is past the time-out, being check-only.
    QCOMPARE(stored(), QStringList({"5|1|PsPrepared|" + reset + "|0", "5|2|PsChecked|" + reset + "|0",
                                    "5|3|PsPaying|" + late + "|50", "5|4|PsStatusChecking|" + recent + "|50",
                                    "5|5|PsChecking|" + late + "|50", "5|6|PsStatus|" + reset + "|0",
                                    "5|7|PsCheckError|" + recent + "|50", "5|8|PsComplete|" + recent + "|50",
                                    "7|1|PsPrepared|" + reset + "|0"}));
    QCOMPARE(due(5), QList<qlonglong>({1, 2, 6}));
    QCOMPARE(due(7), QList<qlonglong>({1}));

    // The held request goes: unanswered past the time-out from then, it
    // hangs like the one on its way, and both are sent again.
    m_wrk->releasePayments(5, {5});
    // Releasing dated payment 5 to now and payment 4 is 300 s old, so neither is past the time-out
    // and this reset has to change nothing. After 601 s more they are 601 s and 901 s old, and the
    // same call moves both.
    QVERIFY(m_wrk->resetPayments({4, 5}, 5));
    QCOMPARE(column("stateId", 5), QString("PsChecking"));
    TestClock::set(m_now.addSecs(601));
    QVERIFY(m_wrk->resetPayments({4, 5}, 5));
    QCOMPARE(column("stateId", 4), QString("PsStatus"));
    QCOMPARE(column("stateId", 5), QString("PsPrepared"));

    // A failed reset leaves nothing changed.
    QVERIFY(m_db->exec("base", "UPDATE payTransaction SET stateId='PsChecking' WHERE ptId=1 AND userId=5; "
                               "CREATE TRIGGER refuse BEFORE UPDATE OF stateId ON payTransaction "
                               "WHEN NEW.stateId='PsStatus' BEGIN SELECT RAISE(ABORT, 'refused'); END;"));
    m_db->clearLog();
    QVERIFY(!m_wrk->resetPayments({}, 5));
    QCOMPARE(column("stateId", 1), QString("PsChecking"));
    QCOMPARE(column("stateId", 6), QString("PsStatus"));
    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains("\nError reset status payments : \"refused"));
}

void TestSqliteWrkPaymentStates::checkOnlyBecomesReal()
{
    // The provider's dealer currency is worth 2 gateway units: the box keeps
    // dealer money, as the store of a real payment registers it.
    m_wrk->setDealerRate("mts", 2.0);
    QCOMPARE(place(5, PaymentStateCode::PsChecked, 300, 100, true), 1LL);
    // Checked 100 s ago, past the minute a real payment waits, so the check-only flag is what
    // keeps it from being due. It has brought no cash yet either.
    QCOMPARE(due(), QList<qlonglong>());
    QCOMPARE(cashRows(), QString());

    m_db->clearLog();
    QVERIFY(m_wrk->resetOnlyCheck(1, 5, true));
    QCOMPARE(column("onlyCheck", 1), QString("0"));
    QCOMPARE(column("stateId", 1), QString("PsChecked"));
    // Its receipt is due from now on.
    QCOMPARE(column("receiptDue", 1), QString("1"));
    // Clearing the flag is enough for the payment to be polled: its state and the age of its
    // change, 100 s, have already met the rule.
    QCOMPARE(due(), QList<qlonglong>{1});
    // The payment's amount of 100 at the rate of 2.0 gives 200.00, booked for payment 1 of
    // operator 5.
    QCOMPARE(cashRows(), QString("1|200.00|1|1|5"));
    QVERIFY(m_db->lines().contains(
        DbFixture::message("virtual bool SQLiteWrk::resetOnlyCheck(qlonglong, qint32, bool)",
                           "Reset onlyCheck to 0 for payment with id = 1 and userId = 5")));

    // Already real: no second cash movement.
    QVERIFY(m_wrk->resetOnlyCheck(1, 5, true));
    QCOMPARE(cashRows(), QString("1|200.00|1|1|5"));
    // The operator id is taken as given.
    QVERIFY(m_wrk->resetOnlyCheck(1, -1, true));
    QCOMPARE(cashRows(), QString("1|200.00|1|1|5"));
}

void TestSqliteWrkPaymentStates::checkOnlyOfARepeatBringsNoCash()
{
    QCOMPARE(place(5, PaymentStateCode::PsComplete, 900, 900), 1LL);
    Payment repeat = payment(5, PaymentStateCode::PsPrepared, true);
    repeat.parentPtId = 1;
    repeat.parentUserId = 5;
    QCOMPARE(m_wrk->addPayment(repeat), 2LL);
    // The original is a real payment and may have cash rows of its own, so the test compares with
    // what was there before and not with an empty table.
    const QString cashBefore = cashRows();

    // The last argument is false here and true in checkOnlyBecomesReal(), where a cash row is
    // added. With false the flag is cleared and the cash table left alone.
    QVERIFY(m_wrk->resetOnlyCheck(2, 5, false));
    QCOMPARE(column("onlyCheck", 2), QString("0"));
    QCOMPARE(cashRows(), cashBefore);
}

void TestSqliteWrkPaymentStates::payOutCashWaitsForTheGateway()
{
    // A money transfer pay-out whose amount the box cannot cover yet.
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});
    Payment payout = payment(5, PaymentStateCode::PsChecked, true, provider("grant"));
    // The pay-out needs 150, while the movement registered below puts 100 in the box, so it is 50
    // short at the moment the flag is cleared.
    payout.serviceFields.append(serviceField("amount", "150"));
    QCOMPARE(m_wrk->addPayment(payout), 1LL);
    QVERIFY(m_wrk->registerCashOperation(100, true, 0, 0, 0, 5) > 0);

    // Sent to the gateway to be paid: no cash moves before its answer.
    QVERIFY(m_wrk->resetOnlyCheck(1, 5, false));
    QCOMPARE(column("onlyCheck", 1), QString("0"));
    // The one row is the deposit itself, with 0 for the payment as it belongs to none. The missing
    // 50 does not make resetOnlyCheck() fail, since it books nothing here.
    QCOMPARE(cashRows(), QString("1|100.00|1|0|5"));
}

// How a stored payment's state changes.
enum class Change { Answer, Sent, Deleted };
// QtTest keeps the values of a data column in QVariant, which needs a type of one's own to be
// declared to the meta-type system. The declaration has to stand outside any function and before
// the first use in addColumn() and QFETCH.
Q_DECLARE_METATYPE(Change)

void TestSqliteWrkPaymentStates::aPaymentsValuesStayMaskedUntilItIsFinal_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<Change>("change");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("logged");

    // Each row uses a name of its own, so that what an earlier row left in the remembered values
    // cannot decide a later one. In the masked rows each letter becomes a star and the space
    // stays: a word of nine letters and one of four give nine and four stars.
    QTest::newRow("paid") << "Дорофеева Клара" << Change::Answer << "PsComplete" << "Success"
                          << "Получатель: Дорофеева Клара";
    QTest::newRow("refused") << "Ефремова Ия" << Change::Answer << "PsPayError" << "WrongAccount"
                             << "Получатель: Ефремова Ия";
    QTest::newRow("waiting for the provider") << "Игнатьева Роза" << Change::Answer << "PsStatus" << "InProcess"
                                              << "Получатель: ********* ****";
    QTest::newRow("sent") << "Кудинова Лада" << Change::Sent << "PsChecking" << QString()
                          << "Получатель: ******** ****";
    QTest::newRow("deleted by the operator") << "Лапина Ева" << Change::Deleted << "PsDeleted" << QString()
                                             << "Получатель: Лапина Ева";
}

// A payment's customer's values stay masked while it is not final, however
// many others are met; once final, they go as others do.
void TestSqliteWrkPaymentStates::aPaymentsValuesStayMaskedUntilItIsFinal()
{
    QFETCH(QString, name);
    QFETCH(Change, change);
    QFETCH(QString, state);
    QFETCH(QString, result);
    QFETCH(QString, logged);

    // Called before the payment is stored, so that its values are met under a new client and not
    // under that of the row before.
    CustomerValues::nextClient();
    Payment stored = payment(5);
    stored.provider.fields.append(field(QStringLiteral("fio"), name));
    QCOMPARE(m_wrk->addPayment(stored), 1LL);
    const auto code = EnumKeys::fromKey<PaymentStateCode::CodeId>(state);
    if (change == Change::Answer) {
        // Each answer is marked fatal, the successful and the waiting one included. What separates
        // the rows is therefore the state: PsComplete and PsPayError are final, PsStatus is not.
        QList<PaymentStatus> answers{parsedStatus(answer(1, state, result, true))};
        QVERIFY(m_wrk->processPaymentStatuses(answers, 5));
    } else if (change == Change::Sent) {
        // The three branches go through three different calls of the worker, since the masking has
        // to follow the state whichever call wrote it.
        QVERIFY(m_wrk->changePaymentStates({{1, code}}, PaymentResultCode::Success, QString(), 5));
    } else {
        QVERIFY(m_wrk->changePaymentState(1, code, PaymentResultCode::Success, QString(), -1));
    }
    // Makes sure the change really took place. Without it, a row that expects masking would also
    // pass if the payment had simply stayed as it was stored.
    QCOMPARE(column("stateId", 1), state);

    // Many clients later.
    for (int meeting = 0; meeting < 100; ++meeting) {
        // 100 rounds of 100 make 10000 different values. The number is padded to nine digits after
        // 55, so round 3 and value 7 give 307 and the text 55000000307. That many newcomers are
        // meant to push out a value that nothing holds on to.
        QStringList others;
        for (int i = 0; i < 100; ++i)
            others << QStringLiteral("55%1").arg(meeting * 100 + i, 9, 10, QLatin1Char('0'));
        CustomerValues::remember(others);
    }
    // A final payment's name comes out readable because it has been displaced, while that of an
    // open payment has to be still known and masked.
    QCOMPARE(Log4Qt::PersonalData::mask(QStringLiteral("Получатель: ") + name), logged);
}

// Starts the tests with a QCoreApplication, so they run without a display. The moc output is
// included below because the class with Q_OBJECT is declared in this source and not in a header.
QTEST_GUILESS_MAIN(TestSqliteWrkPaymentStates)
#include "tst_sqlitewrkpaymentstates.moc"
