// A long random day at the cash box: cash-ins, payments in two currencies,
// money transfers created and paid out, refunds and encashments, many of
// them beyond what the box holds. The box must always hold the sum of its
// movements, never less than nothing, and every report must add up.
#include "cashbook.h"
#include "cashworker.h"
#include "dbfixture.h"

#include <common/utillity.h>

#include <QRandomGenerator>
#include <QSqlQuery>
#include <QtTest>

namespace {

// One accepted incoming payment, kept so that a later refund can address the same row. Pay-outs
// are not stored here, so the refund branch can't draw one.
struct StoredPayment
{
    qlonglong ptId = 0;
    qint32 userId = 0;
    QString providerId;
    double amount = 0;     // gateway currency
    // Converted with the provider's rate and rounded to two places before it becomes cents. A
    // refund has to take exactly this sum out again.
    qint64 cents = 0;      // what came into the box
    // A refunded payment stays in the list on purpose: when it is drawn again, the second refund
    // must be refused.
    bool refunded = false;
};

// Totals in cents of a statistic, all operators: into the box (kinds 0, 2
// and 4) minus out of it (1 and 3), and the number of movements.
void totals(const Statistic &statistic, qint64 &netCents, int &count)
{
    netCents = 0;
    count = 0;
    for (int userId : statistic.userIds()) {
        for (const StatisticItem &item : statistic.items(userId)) {
            // Each item becomes whole cents before it is added, so no floating point error builds
            // up over a long report. An item of 10.00 of type 0 and one of 4.00 of type 1 give
            // 1000 - 400 = 600.
            const qint64 cents = Utillity::toCents(item.amount);
            netCents += (item.type == 1 || item.type == 3) ? -cents : cents;
            count += item.count;
        }
    }
}

} // namespace

class TestSqliteWrkCashFlow : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void randomDayKeepsEveryCent();

private:
    // The upper bound of bounded() is exclusive, hence the + 1. The result is never zero:
    // randomAmount(500) gives 0.01 to 5.00.
    double randomAmount(int maxCents) { return m_random.bounded(1, maxCents + 1) / 100.0; }
    // Gives operator 5, 6 or 7, while init() makes only 5 the active user, so most operations are
    // booked for another operator than the active one.
    qint32 randomOperator() { return 5 + int(m_random.bounded(3)); }
    // Names the seed and the step in a failure message, which is what is needed to replay the same
    // day.
    QString where(int step, const QString &operation) const
    {
        return QStringLiteral("seed %1, step %2 (%3)").arg(m_seed).arg(step).arg(operation);
    }
    // Read on the worker's own connection at every step; the sqlite3 tool
    // checks the book now and then and at the end.
    QString count(const QString &sql) const
    {
        QSqlQuery query(m_wrk->base());
        return query.exec(sql) && query.next() ? query.value(0).toString() : QStringLiteral("failed");
    }
    int paymentRows() const { return count("SELECT count(*) FROM payTransaction").toInt(); }
    int movementRows() const { return count("SELECT count(*) FROM cashbox").toInt(); }
    void verifyBook(const QString &at) const
    {
        QVERIFY2(CashBook::mismatches(*m_db).isEmpty(), qPrintable(at));
        QVERIFY2(CashBook::lowestCents(*m_db) >= 0, qPrintable(at));
        QVERIFY2(CashBook::cents(*m_db) == m_boxCents, qPrintable(at));
    }

    // Declared before the worker, so that it is destroyed after it; cleanup() keeps the same
    // order.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<CashWorker> m_wrk;
    // The only source of chance in the test. Adding, removing or reordering a draw changes all
    // that follows for the same seed.
    QRandomGenerator m_random;
    quint32 m_seed = 0;
    // The expected content of the box, worked out by the test from the operations that should
    // succeed. It is never read back from the worker, otherwise the comparisons would prove
    // nothing.
    qint64 m_boxCents = 0;
    QList<StoredPayment> m_payments;
};

void TestSqliteWrkCashFlow::init()
{
    m_db.reset(new DbFixture);
    QVERIFY2(m_db->isValid(), qPrintable(m_db->error()));
    m_wrk.reset(new CashWorker);
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    QVERIFY(m_wrk->setActiveUser(5));

    Rate foreign;
    // A rate other than 1 makes the cents in the box differ from the gateway amount for this
    // provider, so mixing up the two currencies shows.
    foreign.dealerRate = 1.37;
    m_wrk->setSchemes("prv", {"default"});
    m_wrk->setSchemes("fx", {"default"});
    m_wrk->setRate("fx", foreign);
    m_wrk->setSchemes("create", {"CreateMoneyTransfer"});
    m_wrk->setSchemes("grant", {"GrantMoneyTransfer"});

    // Another seed replays another day: TELLARY_CASH_SEED=<n>.
    m_seed = qEnvironmentVariableIsSet("TELLARY_CASH_SEED") ? quint32(qEnvironmentVariableIntValue("TELLARY_CASH_SEED"))
                                                             : 20260305u;
    m_random.seed(m_seed);
    m_boxCents = 0;
    m_payments.clear();
}

void TestSqliteWrkCashFlow::cleanup()
{
    // The worker lets go of the databases before the fixture that provides them is destroyed.
    m_wrk->disconnectDB();
    m_wrk.reset();
    m_db.reset();
}

void TestSqliteWrkCashFlow::randomDayKeepsEveryCent()
{
    const int steps = 700;
    int refusals = 0;
    int encashments = 0;
    for (int step = 0; step < steps; ++step) {
        // One draw shares out the day in percent: 18 cash-ins, 30 payments, 18 pay-outs, 16
        // refunds, 10 encashments and 8 cash-outs beyond the box.
        const int pick = int(m_random.bounded(100));
        const qint32 userId = randomOperator();
        QString operation;

        if (pick < 18) {
            operation = "cash-in";
            // Now and then nothing or less than nothing is brought.
            double amount = randomAmount(50000);
            // About one cash-in in ten is replaced, half of them by zero and half by -0.01 to
            // -5.00. These must return 0 and leave the box as it was.
            if (m_random.bounded(10) == 0)
                amount = m_random.bounded(2) == 0 ? 0.0 : -randomAmount(500);
            const int id = m_wrk->registerCashIn(amount, "Ivanov", 0, userId);
            if (amount > 0) {
                QVERIFY2(id > 0, qPrintable(where(step, operation)));
                m_boxCents += Utillity::toCents(amount);
            } else {
                QVERIFY2(id == 0, qPrintable(where(step, operation)));
            }
        } else if (pick < 48) {
            static const QStringList providers{"prv", "fx", "create"};
            StoredPayment payment;
            payment.providerId = providers.at(int(m_random.bounded(providers.size())));
            payment.userId = userId;
            payment.amount = randomAmount(20000);
            operation = "payment " + payment.providerId;
            // Zero to four percent, for example 1.50 on 50.00 at three percent. It goes to pay()
            // but not into the expected cents, which come from the amount alone.
            const double commission = Utillity::roundOur(payment.amount * m_random.bounded(5) / 100.0, 2);
            payment.ptId = m_wrk->pay(payment.providerId, payment.amount, userId, commission);
            QVERIFY2(payment.ptId > 0, qPrintable(where(step, operation)));
            payment.cents = Utillity::toCents(
                Utillity::roundOur(m_wrk->getRate(payment.providerId, userId).convertGateToDealer(payment.amount), 2));
            m_boxCents += payment.cents;
            m_payments.append(payment);
        } else if (pick < 66) {
            operation = "pay-out";
            // Often more than the box holds.
            const qint64 cents = m_random.bounded(1, int(qMax<qint64>(m_boxCents * 3 / 2, 100)) + 1);
            // The sum to hand out travels as text in this field; the amount argument of pay() is
            // just 1 in both calls below.
            const FieldShortInfoList fields{{"amount", QString::number(cents / 100.0, 'f', 2), "text", "Amount"}};
            const bool checkFirst = m_random.bounded(3) == 0;
            const int rowsBefore = paymentRows();
            const int movementsBefore = movementRows();
            // A pay-out of exactly what the box holds is still covered and empties it.
            const bool covered = cents <= m_boxCents;
            if (checkFirst) {
                // Sent to be paid when the box covers it, and taken out of the
                // box once the gateway has paid it; else it stays a check.
                operation += " after a check";
                const qlonglong ptId = m_wrk->pay("grant", 1, userId, 0, fields, 0, 0, true);
                QVERIFY2(ptId > 0, qPrintable(where(step, operation)));
                // While the payment is only a check, no cash may leave, even if the box could
                // cover it.
                QVERIFY2(!m_wrk->registerPayOutCash(ptId, userId), qPrintable(where(step, operation)));
                if (covered) {
                    QVERIFY2(m_wrk->resetOnlyCheck(ptId, userId, false), qPrintable(where(step, operation)));
                    // Dropping the check flag alone must not move cash; the movement comes only
                    // after the payment is complete.
                    QCOMPARE(movementRows(), movementsBefore);
                    QVERIFY2(m_wrk->changePaymentState(ptId, PaymentStateCode::PsComplete,
                                                       PaymentResultCode::Success, QString(), userId),
                             qPrintable(where(step, operation)));
                    QVERIFY2(m_wrk->registerPayOutCash(ptId, userId), qPrintable(where(step, operation)));
                }
            } else {
                const qlonglong ptId = m_wrk->pay("grant", 1, userId, 0, fields);
                // Without a check first, an uncovered pay-out gives no id and leaves no payment
                // row, whereas an uncovered check above is stored.
                QVERIFY2((ptId > 0) == covered, qPrintable(where(step, operation)));
                QCOMPARE(paymentRows(), rowsBefore + (covered ? 1 : 0));
            }
            QCOMPARE(movementRows(), movementsBefore + (covered ? 1 : 0));
            if (covered)
                m_boxCents -= cents;
            else
                ++refusals;
        } else if (pick < 82) {
            operation = "refund";
            // Skips the balance check after the branches too, which is harmless as nothing has
            // moved in this step.
            if (m_payments.isEmpty())
                continue;
            StoredPayment &payment = m_payments[int(m_random.bounded(m_payments.size()))];
            // A payment must be in an error state before its refund. One already refunded is left
            // in its state, so that the repeated refund is tried against that.
            if (!payment.refunded) {
                QVERIFY(m_wrk->changePaymentState(payment.ptId, PaymentStateCode::PsPayError,
                                                  PaymentResultCode::WrongAccount, "Wrong account", payment.userId));
            }
            Payment refund;
            refund.ptId = payment.ptId;
            refund.userId = payment.userId;
            refund.amount = payment.amount;
            refund.provider.providerId = payment.providerId;
            refund.provider.rate = m_wrk->getRate(payment.providerId, payment.userId);
            refund.comment = "Refund time";
            // A payment of 5000 cents with 3000 in the box is refused but stays unrefunded, so a
            // later draw can still succeed.
            const bool allowed = !payment.refunded && payment.cents <= m_boxCents;
            QVERIFY2(m_wrk->registerPaymentCash(refund) == allowed, qPrintable(where(step, operation)));
            if (allowed) {
                m_boxCents -= payment.cents;
                payment.refunded = true;
            } else {
                ++refusals;
            }
        } else if (pick < 92) {
            operation = "encashment";
            const qint64 before = m_boxCents;
            const int ecId = m_wrk->registerEncashment("Sidorov", 0, userId);
            // An empty box can be encashed as well: the id is valid and the stored amount is 0.
            QVERIFY2(ecId > 0, qPrintable(where(step, operation)));
            QCOMPARE(Utillity::toCents(count(QStringLiteral("SELECT amount FROM encashment WHERE ecId=%1").arg(ecId))
                                           .toDouble()),
                     before);
            m_boxCents = 0;
            ++encashments;

            // The stored report adds up to what was taken: every period
            // starts from an empty box.
            const Encashment report = m_wrk->getEncashmentInfo(ecId, true);
            qint64 net = 0;
            int count = 0;
            totals(report.statistic, net, count);
            QVERIFY2(net == before, qPrintable(where(step, operation)));
            // In a stored report the difference of the bounds is the number of movements; the open
            // period at the end counts one more.
            QCOMPARE(qint64(count), report.endCBop - report.startCBop);
        } else {
            operation = "cash-out beyond the box";
            // Exceeds the box by 1 to 4999 cents, so the refusal, here -1, is certain.
            const double amount = (m_boxCents + m_random.bounded(1, 5000)) / 100.0;
            QVERIFY2(m_wrk->registerCashOperation(amount, false, 0, 0, 0, userId) == -1,
                     qPrintable(where(step, operation)));
            ++refusals;
        }

        // Compared after each operation, so a lost cent is reported at the step that lost it.
        QVERIFY2(Utillity::toCents(m_wrk->getAmountInCashBox()) == m_boxCents, qPrintable(where(step, operation)));
        if (step % 100 == 0)
            verifyBook(where(step, operation));
    }

    verifyBook(QStringLiteral("seed %1, the end").arg(m_seed));
    // The day really went through refusals and several periods.
    QVERIFY(refusals > 20);
    QVERIFY(encashments > 10);

    // Every real payment moved its cash exactly once, pay-outs out of the
    // box, and refunds went out for refunded payments only.
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payTransaction pt WHERE pt.onlyCheck=0 AND (SELECT count(*) "
                                 "FROM cashbox cb WHERE cb.ptId=pt.ptId AND cb.userId=pt.userId AND "
                                 "cb.toBox=(pt.providerId<>'grant')) <> 1"),
             QStringLiteral("0"));
    // Checks the box could not cover keep their flag and must have no movement.
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM payTransaction pt WHERE pt.onlyCheck=1 AND EXISTS (SELECT 1 "
                                 "FROM cashbox cb WHERE cb.ptId=pt.ptId AND cb.userId=pt.userId)"),
             QStringLiteral("0"));
    // Cash going out on a payment that is not a pay-out can only be a refund, so these movements
    // must match the returned payments in number.
    QCOMPARE(m_db->value("base", "SELECT count(*) FROM cashbox cb, payTransaction pt WHERE cb.ptId=pt.ptId AND "
                                 "cb.userId=pt.userId AND cb.toBox=0 AND pt.providerId<>'grant'"),
             m_db->value("base", "SELECT count(*) FROM payTransaction WHERE stateId='PsReturned'"));
    // After each encashment the box is empty.
    QCOMPARE(m_db->value("base", QStringLiteral("SELECT count(*) FROM (%1) c, cashbox cb WHERE cb.id=c.id AND "
                                                "cb.encId>0 AND abs(c.chain) >= 0.005")
                                     .arg(CashBook::chain())),
             QStringLiteral("0"));

    // The open period's report adds up to the box.
    const Encashment current = m_wrk->getEncashmentInfoForCurrentState(true);
    qint64 net = 0;
    int count = 0;
    totals(current.statistic, net, count);
    // Holds without an opening balance because the last encashment left the box empty.
    QCOMPARE(net, m_boxCents);
    QCOMPARE(Utillity::toCents(current.amount), m_boxCents);
    QCOMPARE(qint64(count), current.endCBop - current.startCBop + 1);
}

QTEST_GUILESS_MAIN(TestSqliteWrkCashFlow)
#include "tst_sqlitewrkcashflow.moc"
