/*
 * Tests the reading side of the payment store: rows go in through the worker, some are then
 * altered by plain SQL, and the worker's finders must give back the right payments with the right
 * values. init() opens a database and a worker with operator 5 active before each test and
 * cleanup() closes both. Numbers count from 1 for each operator, so the order of the store calls
 * in a test fixes the numbers its expected lists name. The later tests cover receipts and return
 * checks still owed, and the last one the errors logged once tables are gone.
 */
#include "dbfixture.h"
#include "paymentworker.h"
#include "workerfixture.h"

#include <support/keptfiscalcheck.h>

#include <common/enumkeys.h>
#include <gatewire/paymentstatus.h>

#include <QtTest>

using namespace PaymentSamples;

namespace {

// Keeps the order of the list, so a comparison with the result checks the sorting of a finder as
// well as its choice of payments.
QList<qlonglong> numbers(const FindedPaymentList &payments)
{
    QList<qlonglong> result;
    for (const FindedPayment &payment : payments)
        result.append(payment.ptId);
    return result;
}

// Written as "operator/number", since a number alone does not name a payment: 5/1 and 7/1 are
// different rows.
QStringList owners(const FindedPaymentList &payments)
{
    QStringList result;
    for (const FindedPayment &payment : payments)
        result.append(QStringLiteral("%1/%2").arg(payment.userId).arg(payment.ptId));
    return result;
}

// Payments of several operators share numbers; their order among equal
// numbers is not given.
QStringList sortedOwners(const FindedPaymentList &payments)
{
    // The sort is by text, not by number: "5/11" would come before "5/2". Expected lists must be
    // written in that order.
    QStringList result = owners(payments);
    result.sort();
    return result;
}

// An answer of the gateway for one payment. The fixed post date lies far from the time the rows
// are stored, so a test can tell a date taken from the answer from one read out of the row.
PaymentStatus status(qlonglong ptId, qlonglong serverPtId, PaymentStateCode::CodeId state)
{
    PaymentStatus result;
    result.ptId = ptId;
    result.serverPtId = serverPtId;
    result.postDate = QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12));
    result.state.code = state;
    return result;
}

} // namespace

// The private slots below init() and cleanup() are the tests; QtTest finds them through the
// meta-object, so a new test must be declared there to be run. The helpers stay outside that
// section for the same reason.
class TestSqliteWrkPaymentLookup : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls these two around each test function. A failed check leaves its test at once,
    // but cleanup() still runs, so the tests need no closing code of their own.
    void init();
    void cleanup();

    void findByIdReadsEveryColumn();
    void findByIdHidesChangedPayments();
    void providerTitleComesOutOfTheServiceFields();
    void findByStatus();
    void findByStatusAndDate();
    void paymentForARepeat();
    void missingPaymentForARepeat();
    void singleColumns();
    void notRegisteredPayments();
    void unprintedReceiptsAreThePaidOnesStillDue();
    void receiptsDueOfEveryOperatorOldestFirst();
    void unsettledPaymentsOweADocument();
    void failuresAreLogged();

private:
    // Takes a copy because the record form of addPayment may write a number back into the record
    // it is given. The caller's sample stays as it was and can be stored again or passed on.
    qlonglong store(Payment payment) { return m_wrk->addPayment(payment); }
    // Stores a payment posted at `postDate` (its hash made for that time).
    qlonglong storeAt(qint32 userId, const QDateTime &postDate, PaymentStateCode::CodeId state,
                      bool onlyCheck = false)
    {
        // The same record must serve for both calls, as moveInTime makes the hash anew from it. A
        // plain UPDATE of postDate would not do: findByIdHidesChangedPayments shows that such a
        // row is no longer found.
        const Payment stored = payment(userId, state, onlyCheck);
        const qlonglong ptId = store(stored);
        if (ptId <= 0 || !moveInTime(stored, ptId, postDate, 0, 0))
            return -1;
        // A failure comes back as -1 because QVERIFY contains a bare return and cannot be used in
        // a function with a result. The caller's comparison with the expected number then fails
        // instead.
        return ptId;
    }

    // Members are destroyed in reverse order, so the worker goes before the fixture that holds its
    // databases. Keep this order of declaration.
    QScopedPointer<DbFixture> m_db;
    QScopedPointer<PaymentWorker> m_wrk;
};

void TestSqliteWrkPaymentLookup::init()
{
    // The 5 is the active operator, the one an operator argument of -1 stands for in the tests
    // below.
    WorkerFixture::open(m_db, m_wrk, 5);
}

void TestSqliteWrkPaymentLookup::cleanup()
{
    WorkerFixture::close(m_db, m_wrk);
}

void TestSqliteWrkPaymentLookup::findByIdReadsEveryColumn()
{
    // The rate doubles the dealer amounts: 98 to pay becomes 196 and a commission of 2 becomes 4,
    // so no dealer column can be mistaken for its plain counterpart.
    m_wrk->setDealerRate("mts", 2.0);
    Payment stored = payment(7, PaymentStateCode::PsPrepared, true);
    stored.comment = "note";
    stored.serviceFields.append(serviceField("phone", "+79160000000", "phone", "Phone"));
    QCOMPARE(store(stored), 1LL);
    // Fills the columns that a new payment leaves at their defaults. The payment is still found
    // afterwards, so changing these columns by SQL does not hide it, unlike those in
    // findByIdHidesChangedPayments.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET attributes='<parameters><parameter name=\"a\">1</parameter>"
                               "</parameters>', errorMsg='Checked', fatalError=50, serverPtId=900, "
                               "payResultCode='TemporaryError', stateId='PsChecked'"));
    // The post date is the clock time of the store, which the test cannot know beforehand, so it
    // is read from the row.
    const QString postDate = m_db->value("base", "SELECT postDate FROM payTransaction");

    const FindedPayment found = m_wrk->findPaymentById(1, 7);
    QCOMPARE(found.ptId, 1LL);
    QCOMPARE(found.userId, 7);
    QCOMPARE(found.providerId, QString("mts"));
    QCOMPARE(found.fields.size(), 1);
    QCOMPARE(found.fields.first().name, QString("account"));
    QCOMPARE(found.fields.first().type, QString("number"));
    QCOMPARE(found.fields.first().value, QString("9161234567"));
    QCOMPARE(found.serviceFields.size(), 1);
    QCOMPARE(found.serviceFields.first().caption, QString("Phone"));
    QCOMPARE(found.attributes.size(), 1);
    // The sample amount is 100 with a commission of 2, and what goes to the provider is the
    // difference, 98.
    QCOMPARE(found.toPay, 98.0);
    QCOMPARE(found.commission, 2.0);
    QCOMPARE(found.dealerToPay, 196.0);
    QCOMPARE(found.dealerCommission, 4.0);
    QCOMPARE(timeText(found.postDate), postDate);
    // The UPDATE above went round the worker and left stateUpdate alone, so both times are still
    // those of the store.
    QCOMPARE(found.stateUpdate, found.postDate);
    QCOMPARE(found.onlyCheck, true);
    // One column feeds three answers: fatalError=50 reads as the fatal flag, as 50 failed attempts
    // and as sending stopped.
    QCOMPARE(found.fatalError, true);
    QCOMPARE(found.failedAttempts, 50);
    QVERIFY(found.isSendingStopped());
    QCOMPARE(found.stateId, PaymentStateCode::PsChecked);
    QCOMPARE(found.errorMsg, QString("Checked"));
    QCOMPARE(found.serverPtId, 900LL);
    QCOMPARE(found.payResultCode, PaymentResultCode::TemporaryError);
    QCOMPARE(found.comment, QString("note"));
    // A payment that repeats no other has no row in repay, and its parent then reads as 0.
    QCOMPARE(found.parentPtId, 0LL);
    QVERIFY(found.providerTitle.isEmpty());

    // Operator 0 is any operator; -1 the active one (5), who has no such row.
    QCOMPARE(m_wrk->findPaymentById(1, 0).userId, 7);
    QCOMPARE(m_wrk->findPaymentById(1, -1).ptId, 0LL);
    QCOMPARE(m_wrk->findPaymentById(2, 7).ptId, 0LL);

    // Keys nobody knows read as the neutral last values.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET stateId='Strange', payResultCode=''"));
    QCOMPARE(m_wrk->findPaymentById(1, 7).stateId, PaymentStateCode::PsUndefined);
    QCOMPARE(m_wrk->findPaymentById(1, 7).payResultCode, PaymentResultCode::Undefined);
}

void TestSqliteWrkPaymentLookup::findByIdHidesChangedPayments()
{
    QCOMPARE(store(payment(5)), 1LL);
    QCOMPARE(store(payment(5)), 2LL);
    QCOMPARE(store(payment(5)), 3LL);
    // Three separate edits made behind the worker's back: the amount, the account inside the data
    // text and the post date. Each one alone must be enough to hide its payment, which is why
    // every row gets just one.
    QVERIFY(m_db->exec("base", "UPDATE payTransaction SET toPay='90.00' WHERE ptId=1; "
                               "UPDATE payTransaction SET data=replace(data, '9161234567', '9169999999') WHERE ptId=2; "
                               "UPDATE payTransaction SET postDate='2020-01-01 00:00:00' WHERE ptId=3"));
    for (const qlonglong ptId : {1LL, 2LL, 3LL}) {
        // A hidden payment looks just like a missing one: a record with number 0 and no provider.
        // Callers have to test ptId before using the rest.
        const FindedPayment found = m_wrk->findPaymentById(ptId, 5);
        QCOMPARE(found.ptId, 0LL);
        QVERIFY(found.providerId.isEmpty());
    }
}

void TestSqliteWrkPaymentLookup::providerTitleComesOutOfTheServiceFields()
{
    // The first service field called providerTitle becomes the title and leaves the list. A second
    // of the same name stays an ordinary field, so of the three stored here two remain, "before"
    // and "second".
    Payment stored = payment(5);
    stored.serviceFields.append(serviceField("before", "b"));
    stored.serviceFields.append(serviceField("providerTitle", "MTS Moscow"));
    stored.serviceFields.append(serviceField("providerTitle", "second"));
    QCOMPARE(store(stored), 1LL);

    const FindedPayment found = m_wrk->findPaymentById(1, 5);
    QCOMPARE(found.providerTitle, QString("MTS Moscow"));
    QCOMPARE(found.serviceFields.size(), 2);
    QCOMPARE(found.serviceFields.at(0).name, QString("before"));
    QCOMPARE(found.serviceFields.at(1).value, QString("second"));
}

void TestSqliteWrkPaymentLookup::findByStatus()
{
    QList<PaymentStateCode::CodeId> none;
    QVERIFY(m_wrk->findPaymentByStatus(none, true, 0).isEmpty());

    // Operator 5 gets a real payment 1, a check-only 2, a payment 3 that 4 then repeats, and
    // operator 7 a payment 1 of its own. Each row that should be missing from a list below is
    // missing for a reason of its own.
    QCOMPARE(store(payment(5, PaymentStateCode::PsComplete)), 1LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsComplete, true)), 2LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsStatus)), 3LL);
    QCOMPARE(store(payment(7, PaymentStateCode::PsComplete)), 1LL);
    Payment repeat = payment(5, PaymentStateCode::PsPrepared);
    repeat.parentPtId = 3;
    repeat.parentUserId = 5;
    QCOMPARE(store(repeat), 4LL);
    // Reserves the numbers up to 10 by writing a service row with number 10, so the next store
    // gives 11. That row is PsComplete too and must not turn up in the lists.
    QVERIFY(m_wrk->updateMaxId(10, 5));
    // A payment whose values were changed is not listed.
    QCOMPARE(store(payment(5, PaymentStateCode::PsComplete)), 11LL);
    QVERIFY(m_db->exec("base", "UPDATE payTransaction SET commission='0.00' WHERE ptId=11"));

    // PsPrepared is asked for as well, so the repeat 4 is listed while its parent 3, whose status
    // also matches, is not.
    QList<PaymentStateCode::CodeId> states{PaymentStateCode::PsComplete, PaymentStateCode::PsStatus,
                                           PaymentStateCode::PsPrepared};
    // Payment 3 has been repeated (by 4): never listed.
    QCOMPARE(owners(m_wrk->findPaymentByStatus(states, false, 5)), QStringList({"5/1", "5/4"}));
    // With true the check-only payment 2 joins the list, and -1 means the active operator 5, so
    // 7/1 stays out.
    QCOMPARE(owners(m_wrk->findPaymentByStatus(states, true, -1)), QStringList({"5/1", "5/2", "5/4"}));
    QCOMPARE(sortedOwners(m_wrk->findPaymentByStatus(states, false, 0)), QStringList({"5/1", "5/4", "7/1"}));
}

void TestSqliteWrkPaymentLookup::findByStatusAndDate()
{
    // The payments are placed around today's midnight: 1 a second before it, 2 exactly on it, 3, 4
    // and 6 within the next minutes. The test must therefore not run across midnight between
    // reading the date and using it.
    const QDate today = QDate::currentDate();
    const QDateTime startOfToday(today, QTime(0, 0));
    QCOMPARE(storeAt(5, startOfToday.addSecs(-1), PaymentStateCode::PsComplete), 1LL);
    QCOMPARE(storeAt(5, startOfToday, PaymentStateCode::PsComplete), 2LL);
    QCOMPARE(storeAt(5, startOfToday.addSecs(60), PaymentStateCode::PsStatus), 3LL);
    QCOMPARE(storeAt(5, startOfToday.addSecs(120), PaymentStateCode::PsComplete, true), 4LL);
    QCOMPARE(storeAt(7, startOfToday.addSecs(180), PaymentStateCode::PsComplete), 1LL);
    // Midnight of the next day is the first moment outside today, so payment 5 tests the upper
    // edge as payment 1 tests the lower one.
    QCOMPARE(storeAt(5, startOfToday.addDays(1), PaymentStateCode::PsComplete), 5LL);
    QCOMPARE(storeAt(5, startOfToday.addSecs(240), PaymentStateCode::PsError), 6LL);

    QList<PaymentStateCode::CodeId> states{PaymentStateCode::PsComplete, PaymentStateCode::PsStatus};
    const QDateTime noon(today, QTime(12, 0));
    // From the start of the first day to the end of the last, newest first,
    // whatever the times given.
    QCOMPARE(numbers(m_wrk->findPaymentsByStatusAndDate(states, noon, noon, false, 5, 0)), QList<qlonglong>({3, 2}));
    QCOMPARE(numbers(m_wrk->findPaymentsByStatusAndDate(states, noon, noon, true, -1, 0)),
             QList<qlonglong>({4, 3, 2}));
    // The last argument limits the length of the list: 2 keeps the first two of 4, 3 and 2. In the
    // other calls 0 sets no limit.
    QCOMPARE(numbers(m_wrk->findPaymentsByStatusAndDate(states, noon, noon, true, 5, 2)), QList<qlonglong>({4, 3}));
    // Payment 7/1 was posted at 00:03, later than the two others, and still comes last: over
    // several operators the list does not run by post time alone.
    QCOMPARE(owners(m_wrk->findPaymentsByStatusAndDate(states, noon, noon, false, 0, 0)),
             QStringList({"5/3", "5/2", "7/1"}));
    QCOMPARE(numbers(m_wrk->findPaymentsByStatusAndDate(states, noon.addDays(-1), noon.addDays(1), false, 5, 0)),
             QList<qlonglong>({5, 3, 2, 1}));

    QList<PaymentStateCode::CodeId> none;
    QVERIFY(m_wrk->findPaymentsByStatusAndDate(none, noon, noon, true, 0, 0).isEmpty());
}

void TestSqliteWrkPaymentLookup::paymentForARepeat()
{
    // The catalogue of the active operator: the provider now has a new field
    // and no longer the "old" one.
    Provider now = provider();
    now.name = "MTS today";
    now.fields.clear();
    now.fields.append(field("account", QString(), "number"));
    now.fields.append(field("email", QString()));
    m_wrk->setCatalogueProvider(now);

    Provider then = provider();
    then.fields.append(field("old", "x"));
    Payment stored = payment(7, PaymentStateCode::PsComplete, false, then);
    stored.comment = "first";
    stored.serviceFields.append(serviceField("s", "v"));
    QCOMPARE(store(stored), 1LL);
    // Amount and commission differ from those of the first payment, so a rebuilt 50.5 and 0.5 can
    // only come from the row of the repeat itself and not from its parent.
    Payment repeat = stored;
    repeat.parentPtId = 1;
    repeat.parentUserId = 7;
    repeat.amount = 50.5;
    repeat.commission = 0.5;
    QCOMPARE(store(repeat), 2LL);
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET serverPtId=77, onlyCheck=1"));

    const Payment rebuilt = m_wrk->getPaymentById(2, 7);
    QCOMPARE(rebuilt.ptId, 2LL);
    QCOMPARE(rebuilt.userId, 7);
    QCOMPARE(rebuilt.parentPtId, 1LL);
    QCOMPARE(rebuilt.parentUserId, 7);
    QCOMPARE(rebuilt.stateId, PaymentStateCode::PsComplete);
    QCOMPARE(rebuilt.amount, 50.5);
    QCOMPARE(rebuilt.commission, 0.5);
    QCOMPARE(rebuilt.comment, QString("first"));
    QCOMPARE(rebuilt.provider.name, QString("MTS today"));
    QCOMPARE(rebuilt.provider.fields.size(), 2);
    QCOMPARE(rebuilt.provider.fields.at(0).value, QString("9161234567"));
    QCOMPARE(rebuilt.provider.fields.at(1).value, QString());
    // These belong to the earlier sending and start afresh in a rebuilt payment, although the row
    // holds 77 as server number, is marked check-only and has a service field.
    QCOMPARE(rebuilt.serverPtId, 0LL);
    QVERIFY(rebuilt.serviceFields.isEmpty());
    QCOMPARE(rebuilt.onlyCheck, false);
    QVERIFY(rebuilt.hash.isEmpty());
}

void TestSqliteWrkPaymentLookup::missingPaymentForARepeat()
{
    // No payment 3 exists, but the catalogue is asked all the same and the provider comes back
    // filled. A caller can tell the missing payment by ptId 0, not by the provider.
    Provider unnamed;
    unnamed.name = "no provider";
    m_wrk->setCatalogueProvider(unnamed);
    const Payment rebuilt = m_wrk->getPaymentById(3, 5);
    QCOMPARE(rebuilt.ptId, 0LL);
    QCOMPARE(rebuilt.provider.name, QString("no provider"));
}

void TestSqliteWrkPaymentLookup::singleColumns()
{
    QCOMPARE(store(payment(5)), 1LL);
    // The post date is changed here without a new hash, and the readers of single columns still
    // answer: they do not hide a changed payment as findPaymentById does.
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET errorMsg='Declined', postDate='2024-03-05 10:11:12'"));
    QCOMPARE(m_wrk->paymentErrorMessage(1, 5), QString("Declined"));
    QCOMPARE(m_wrk->paymentErrorMessage(1, -1), QString("Declined"));
    // Here 0 does not mean any operator, as it does for findPaymentById; payment 1 of operator 5
    // is not found with it.
    QCOMPARE(m_wrk->paymentErrorMessage(1, 0), QString());
    QCOMPARE(m_wrk->paymentErrorMessage(2, 5), QString());
    QCOMPARE(m_wrk->paymentPostDate(1, -1), QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    QVERIFY(!m_wrk->paymentPostDate(2, 5).isValid());

    m_db->clearLog();
    // The quotes and the comment sign of SQL must arrive in the column as plain text, so the
    // comment has to be handed over as a value and never as part of the statement.
    QVERIFY(m_wrk->setPaymentComment(1, "refund 'x'; --", -1));
    QCOMPARE(m_db->value("base", "SELECT comment FROM payTransaction"), QString("refund 'x'; --"));
    // There is no payment 9, yet the answer is true and nothing is logged: true tells that the
    // statement ran, not that a row was changed.
    QVERIFY(m_wrk->setPaymentComment(9, "none", 5));
    QVERIFY(m_db->lines().isEmpty());
}

void TestSqliteWrkPaymentLookup::notRegisteredPayments()
{
    QVERIFY(m_wrk->getNotRegisteredPayments(nullptr, 0).isEmpty());
    QList<PaymentStatus> none;
    QVERIFY(m_wrk->getNotRegisteredPayments(&none, 0).isEmpty());

    // Payments 1 and 6 wait for a server number, 2 is check-only, 3 deleted, 4 complete and 5
    // paying. The UPDATE then gives 4 and 5 a server number, so that only their status tells them
    // apart.
    QCOMPARE(store(payment(5, PaymentStateCode::PsStatus)), 1LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsPrepared, true)), 2LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsDeleted)), 3LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsComplete)), 4LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsPaying)), 5LL);
    QCOMPARE(store(payment(5, PaymentStateCode::PsStatus)), 6LL);
    QCOMPARE(store(payment(7, PaymentStateCode::PsStatus)), 1LL);
    QVERIFY(PaymentWorker::run("UPDATE payTransaction SET serverPtId=500 WHERE ptId IN (4, 5)"));

    QList<PaymentStatus> answers{status(1, 101, PaymentStateCode::PsComplete),
                                 status(2, 102, PaymentStateCode::PsComplete),
                                 status(3, 103, PaymentStateCode::PsComplete),
                                 status(4, 104, PaymentStateCode::PsComplete),
                                 status(5, 105, PaymentStateCode::PsComplete),
                                 status(1, 111, PaymentStateCode::PsPayError)};
    // Payment 6 got no answer: not listed. Check-only (2), deleted (3) and
    // registered (4, not paying) are left out; a later answer wins.
    const FindedPaymentList found = m_wrk->getNotRegisteredPayments(&answers, 5);
    // Number, state and post date of the server come from the answer and not from the row. Payment
    // 1 has two answers, 101 and then 111, and shows the second; payment 5 is listed in spite of
    // its 500 because it is still paying.
    QCOMPARE(numbers(found), QList<qlonglong>({1, 5}));
    QCOMPARE(found.at(0).serverPtId, 111LL);
    QCOMPARE(found.at(0).stateId, PaymentStateCode::PsPayError);
    QCOMPARE(found.at(0).postDate, QDateTime(QDate(2024, 3, 5), QTime(10, 11, 12)));
    QCOMPARE(found.at(1).serverPtId, 105LL);
    QCOMPARE(found.at(1).providerId, QString("mts"));

    // Answers carry a number but no operator. With 0 the answer for 1 therefore matches 5/1 and
    // 7/1 alike.
    QCOMPARE(sortedOwners(m_wrk->getNotRegisteredPayments(&answers, 0)), QStringList({"5/1", "5/5", "7/1"}));
    // Nothing is changed in the database.
    QCOMPARE(m_db->value("base", "SELECT group_concat(serverPtId) FROM payTransaction"),
             QString("0,0,0,500,500,0,0"));
}

void TestSqliteWrkPaymentLookup::unprintedReceiptsAreThePaidOnesStillDue()
{
    // Sets the mark that the customer is still to get a receipt. A payment stored without it, such
    // as printedAtOnce, owes none.
    const auto storeDue = [this](bool onlyCheck) {
        Payment due = payment(5, PaymentStateCode::PsPrepared, onlyCheck);
        due.receiptDue = true;
        return store(due);
    };
    // A failed read gives {-1}, which no payment number equals, so it cannot pass for an empty
    // list.
    const auto unprinted = [this] {
        FindedPaymentList payments;
        if (!m_wrk->unprintedReceipts(payments))
            return QList<qlonglong>{-1};
        return numbers(payments);
    };
    // The stores give the numbers 1 to 8 in this order, and the lists below are expected in rising
    // numbers for that reason.
    const qlonglong due = storeDue(false);
    const qlonglong printedAtOnce = store(payment(5));
    const qlonglong checked = storeDue(true);
    const qlonglong refused = storeDue(false);
    const qlonglong fiscal = storeDue(false);
    const qlonglong keptUnknown = storeDue(false);
    const qlonglong keptUnderWay = storeDue(false);
    const qlonglong returnKept = storeDue(false);

    // Due from its store, it is told only once paid.
    QCOMPARE(unprinted(), QList<qlonglong>());
    QVERIFY(!m_wrk->isReceiptNotPrinted(due, 5));
    for (const qlonglong ptId : {due, printedAtOnce, checked, fiscal, keptUnknown, keptUnderWay, returnKept})
        QVERIFY(m_wrk->changePaymentState(ptId, PaymentStateCode::PsComplete, PaymentResultCode::Success, "", 5));
    QVERIFY(m_wrk->changePaymentState(refused, PaymentStateCode::PsPayError, PaymentResultCode::Success, "", 5));
    // A fiscal check recorded is a receipt that came out; one the register
    // may have issued, or is issuing, is told as such, not as a receipt not
    // printed; a return check does not speak for the sale.
    QVERIFY(m_wrk->addFiscalPayment(fiscal, 5, 7, 13));
    QVERIFY(m_wrk->keepFiscalCheck(TestSupport::keptCheck(keptUnknown, 5, 7, 14)));
    FiscalCheckOutcome underWay = TestSupport::keptCheck(keptUnderWay, 5, 7, 16);
    underWay.state = FiscalCheckOutcome::UnderWay;
    QVERIFY(m_wrk->keepFiscalCheck(underWay));
    // The false makes this the check of a return, so payment 8 goes on owing the receipt of its
    // sale.
    QVERIFY(m_wrk->keepFiscalCheck(TestSupport::keptCheck(returnKept, 5, 7, 15, false)));
    QCOMPARE(unprinted(), (QList<qlonglong>{due, returnKept}));
    QVERIFY(m_wrk->isReceiptNotPrinted(due, 5));
    for (const qlonglong ptId : {printedAtOnce, checked, refused, fiscal, keptUnknown, keptUnderWay})
        QVERIFY2(!m_wrk->isReceiptNotPrinted(ptId, 5), qPrintable(QString::number(ptId)));

    // The register did not issue the kept check: the receipt is due again.
    FiscalCheckOutcome notIssued = m_wrk->fiscalCheckOutcome(keptUnknown, 5);
    notIssued.state = FiscalCheckOutcome::NotIssued;
    QVERIFY(m_wrk->settleFiscalCheck(notIssued));
    QCOMPARE(unprinted(), (QList<qlonglong>{due, keptUnknown, returnKept}));

    // A check-only row carries no mark, and a payment that ended unpaid
    // loses it; a check-only payment owes its receipt once it is real.
    const auto mark = [this](qlonglong ptId) {
        return m_db->value("base", QStringLiteral("SELECT receiptDue FROM payTransaction WHERE ptId=%1").arg(ptId));
    };
    QCOMPARE(mark(checked), QString("0"));
    QCOMPARE(mark(refused), QString("0"));
    QCOMPARE(m_wrk->getPaymentById(due, 5).receiptDue, true);
    QCOMPARE(m_wrk->getPaymentById(refused, 5).receiptDue, false);
    QVERIFY(m_wrk->resetOnlyCheck(checked, 5, true));
    QCOMPARE(unprinted(), (QList<qlonglong>{due, checked, keptUnknown, returnKept}));

    // Printed, it is due no more, also after the files are opened again.
    for (const qlonglong ptId : {due, checked, returnKept})
        QVERIFY(m_wrk->setReceiptPrinted(ptId, 5));
    // Opening the same files again shows that the marks were written to the database. keptUnknown
    // is left unprinted on purpose, so that the list read afterwards is not empty for some other
    // reason.
    m_wrk->disconnectDB();
    QVERIFY(m_wrk->connectDB(m_db->databases()));
    QCOMPARE(unprinted(), QList<qlonglong>{keptUnknown});
    QVERIFY(!m_wrk->isReceiptNotPrinted(due, 5));
}

void TestSqliteWrkPaymentLookup::receiptsDueOfEveryOperatorOldestFirst()
{
    const QDateTime now = QDateTime::currentDateTime();
    // Seconds before now: 5/1 a minute, 7/1 ten minutes, 5/2 thirty hours. The store order is not
    // the order of age, so the expected 5/2, 7/1, 5/1 can only come from sorting by time across
    // operators.
    QList<QPair<qint32, int>> posted{{5, 60}, {7, 600}, {5, 3600 * 30}};
    for (const auto &[userId, secondsAgo] : posted) {
        Payment due = payment(userId, PaymentStateCode::PsComplete);
        due.receiptDue = true;
        const qlonglong ptId = store(due);
        QVERIFY(ptId > 0);
        QVERIFY(moveInTime(due, ptId, now, secondsAgo, secondsAgo));
    }
    FindedPaymentList payments;
    QVERIFY(m_wrk->unprintedReceipts(payments));
    QCOMPARE(owners(payments), (QStringList{"5/2", "7/1", "5/1"}));
    // A write the database refuses is answered as such, and nothing changes.
    QVERIFY(m_db->exec("base", "CREATE TRIGGER refuse_print BEFORE UPDATE OF receiptDue ON payTransaction "
                               "BEGIN SELECT RAISE(ABORT, 'disk full'); END;"));
    m_db->clearLog();
    QVERIFY(!m_wrk->setReceiptPrinted(1, 7));
    QVERIFY(m_wrk->unprintedReceipts(payments));
    QCOMPARE(payments.size(), 3);
    // value(0) gives an empty text when nothing was logged, and the check then fails instead of
    // reading past the end of the list.
    QVERIFY(m_db->messages(Log4Qt::Level::ERROR_INT)
                .value(0)
                .contains("\nError record the receipt of payment 1 of user 7 as printed: "));
    // What cannot be read is not said to be done.
    QVERIFY(m_db->exec("base", "DROP TABLE fiscalOutcome"));
    QVERIFY(!m_wrk->unprintedReceipts(payments));
    QVERIFY(payments.isEmpty());
    QVERIFY(!m_wrk->isReceiptNotPrinted(1, 7));
    // The payment itself is still found.
    QCOMPARE(m_wrk->findPaymentById(1, 7).ptId, 1LL);
}

// A payment a road may still write stays among the unsettled ones while it
// owes its receipt, whether due to print or waiting on a check the register
// may have issued, or its return check; once they came out, or the
// register recorded the receipt, it does not.
void TestSqliteWrkPaymentLookup::unsettledPaymentsOweADocument()
{
    const auto storeDue = [this] {
        Payment due = payment(5);
        due.receiptDue = true;
        return store(due);
    };
    // The order of the unsettled payments is not under test, so the numbers are sorted before they
    // are compared. As above, {-1} stands for a failed read.
    const auto unsettled = [this] {
        FindedPaymentList payments;
        if (!m_wrk->unsettledPayments(payments))
            return QList<qlonglong>{-1};
        QList<qlonglong> found = numbers(payments);
        std::sort(found.begin(), found.end());
        return found;
    };
    const qlonglong due = storeDue();
    const qlonglong keptUnknown = storeDue();
    const qlonglong fiscal = storeDue();
    const qlonglong printedAtOnce = store(payment(5));
    const qlonglong returned = store(payment(5));
    for (const qlonglong ptId : {due, keptUnknown, fiscal, printedAtOnce})
        QVERIFY(m_wrk->changePaymentState(ptId, PaymentStateCode::PsComplete, PaymentResultCode::Success, "", 5));
    QVERIFY(m_wrk->keepFiscalCheck(TestSupport::keptCheck(keptUnknown, 5, 7, 14)));
    QVERIFY(m_wrk->addFiscalPayment(fiscal, 5, 7, 13));
    QVERIFY(m_wrk->changePaymentState(returned, PaymentStateCode::PsPayError, PaymentResultCode::WrongAccount, "", 5));
    // Payment 5 was refused after its cash went in. Once registerPaymentCash has run for the
    // rebuilt record, it is listed as owing its return check.
    Payment refund = m_wrk->getPaymentById(returned, 5);
    QVERIFY(m_wrk->registerPaymentCash(refund));
    QCOMPARE(unsettled(), (QList<qlonglong>{due, keptUnknown, returned}));

    QVERIFY(m_wrk->setReceiptPrinted(due, 5));
    QVERIFY(m_wrk->setReturnPrinted(returned, 5));
    // Printing settles payments 1 and 5. Payment 2 stays, because nobody has settled yet whether
    // the register issued its check.
    QCOMPARE(unsettled(), QList<qlonglong>{keptUnknown});
}

void TestSqliteWrkPaymentLookup::failuresAreLogged()
{
    // The finders by number and by status read repay as well, so dropping it makes them fail while
    // the payments are still there. The table of payments goes later, for the three calls that do
    // not need repay to fail.
    QVERIFY(m_db->exec("base", "DROP TABLE repay"));
    m_db->clearLog();
    QCOMPARE(m_wrk->findPaymentById(1, 5).ptId, 0LL);
    QList<PaymentStateCode::CodeId> states{PaymentStateCode::PsComplete};
    QVERIFY(m_wrk->findPaymentByStatus(states, true, 5).isEmpty());
    QVERIFY(m_wrk->findPaymentsByStatusAndDate(states, QDateTime::currentDateTime(), QDateTime::currentDateTime(),
                                               true, 5, 0)
                .isEmpty());
    QList<PaymentStatus> answers{status(1, 1, PaymentStateCode::PsComplete)};
    QVERIFY(m_db->exec("base", "DROP TABLE payTransaction"));
    QVERIFY(m_wrk->getNotRegisteredPayments(&answers, 5).isEmpty());
    QVERIFY(!m_wrk->paymentPostDate(1, 5).isValid());
    QVERIFY(!m_wrk->setPaymentComment(1, "x", 5));

    const QStringList errors = m_db->messages(Log4Qt::Level::ERROR_INT);
    // Six failing calls leave exactly six errors, in the order of the calls. The count is checked
    // first, which also keeps the at() calls below within the list.
    QCOMPARE(errors.size(), 6);
    QVERIFY(errors.at(0).contains("\nError find payment by Id=1: \""));
    QVERIFY(errors.at(1).contains("\nError find payments by statuses ('PsComplete') : \""));
    QVERIFY(errors.at(2).contains("\nError find payments by condition=SELECT p.ptId"));
    QVERIFY(errors.at(3).contains("\nError find not registered payments : \""));
    QVERIFY(errors.at(4).contains("\nError get post date for payment 1: \""));
    QVERIFY(errors.at(5).contains("\nError set comment for payment 1: \""));
}

// Builds a main() with a core application and no GUI. The .moc include after it is needed because
// the Q_OBJECT class is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(TestSqliteWrkPaymentLookup)
#include "tst_sqlitewrkpaymentlookup.moc"
