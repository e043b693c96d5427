/*
 * Checks PaymentRepository against a real SQLite database: refreshing a payment's state, masking
 * its details, listing the day's payments and counting those that wait, are held back or are on
 * their way. One database serves all tests, so payments pile up. Tests therefore look at ids they
 * have just stored, use operators of their own or compare with counts taken beforehand. The usual
 * pattern is store(), age() where time matters, then a call to the repository. Whoever signs in
 * another operator has to sign operatorId in again.
 */
#include "paymentrepository.h"
#include "servicesetup.h"

#include <support/keptfiscalcheck.h>
#include <support/testclock/testclock.h>

#include <common/utillity.h>

#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

namespace {

// Today's list as the repository reads it; none when it could not.
FindedPaymentList statusList(PaymentRepository repository)
{
    // A failed read and an empty day look the same to the caller, so a test has to expect at least
    // one payment for its result to mean something.
    FindedPaymentList payments;
    return repository.paymentStatusList(payments) ? payments : FindedPaymentList();
}

// Signed in unless a test says otherwise, and the owner of payments stored without a user id.
const int operatorId = 5;
const int otherOperatorId = 6;
// Stored as the account of card payments, and of others too, to show that the provider and not the
// look of the number decides on masking.
const QString cardNumber = QStringLiteral("4276123456789014");

using ServiceSetup::provider;

// Works on a copy, so the caller's provider keeps its own account.
Provider withAccount(Provider p, const QString& account)
{
    p.setFieldValue(QStringLiteral("account"), account);
    return p;
}

// The payments waiting to be sent, by operator id.
QMap<qint32, int> byOperator(const QList<WaitingPayments>& waiting)
{
    // insert() replaces an earlier value, so the result is right only while the list holds one
    // entry for each operator.
    QMap<qint32, int> counts;
    for (const WaitingPayments& entry : waiting)
        counts.insert(entry.userId, entry.count);
    return counts;
}

} // namespace

// The payment look-up over the program's database worker.
class TestPaymentRepository : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void refreshActsOnPaymentsInProgress_data();
    void refreshActsOnPaymentsInProgress();
    void refreshLeavesCheckOnlyPaymentBeingPaid();
    void refreshTouchesOnlyThatOperatorsPayment();
    void refreshOfMissingPaymentChangesNothing();
    void detailsMaskCardNumbers();
    void detailsMaskThePayOutCode();
    void fiscalCheckGoesWithThePayment_data();
    void fiscalCheckGoesWithThePayment();
    void statusListNewestThirtyOfToday();
    void statusListLeavesOut();
    void paymentsWaitingOfEveryOperator();
    void heldOperatorsWithTheirWaitingPayments();
    void paymentsInFlightNobodyWaitsOn();

private:
    // Stores a payment and returns its id; callers check that it is above 0. A parentPtId other
    // than 0 makes it a repeat of that earlier payment.
    qlonglong store(const QString& providerId, PaymentStateCode::CodeId state, qint32 userId = operatorId,
                    bool onlyCheck = false, qlonglong parentPtId = 0, const QString& account = QStringLiteral("123456"));
    // The ids as text in the order of the list, so that a comparison checks the sorting along with
    // the content.
    QStringList listed(const FindedPaymentList& payments) const;
    // Makes userId the signed-in operator for one test.
    bool signIn(qint32 userId);
    // Moves the payment's last change that many seconds back.
    bool age(qlonglong ptId, qint32 userId, int seconds);

    // Declared before m_db and so destroyed after it: the files outlast the worker that has them
    // open.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
};

void TestPaymentRepository::initTestCase()
{
    // Before the first database connection: the databases' clock is the program's.
    QVERIFY(TestClock::install());
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    // Operators 7 and 8 are kept for the two status list tests, which need a day with no payments
    // but their own.
    m_db = ServiceSetup::openDatabase(m_files, operatorId, {otherOperatorId, 7, 8});
    QVERIFY(m_db);
    // Three providers for three cases: "water" is shown as it is, "card" has its account masked
    // and "grant" has its code masked.
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), {provider(QStringLiteral("water"), {QStringLiteral("default")}),
                                                       provider(QStringLiteral("card"),
                                                                {QStringLiteral("mts"), QStringLiteral("cardtransfer")}),
                                                       provider(QStringLiteral("grant"),
                                                                {QStringLiteral("grantmoneytransfer")})}));
}

void TestPaymentRepository::cleanup()
{
    // Runs after each test, failed ones included, so a clock set by one does not reach the next.
    TestClock::release();
}

qlonglong TestPaymentRepository::store(const QString& providerId, PaymentStateCode::CodeId state, qint32 userId,
                                       bool onlyCheck, qlonglong parentPtId, const QString& account)
{
    // The provider is read for operatorId even when the payment belongs to another operator; the
    // user id counts only when the payment is added.
    const Provider stored = withAccount(m_db->getProvider(providerId, operatorId), account);
    // A repeat is taken to belong to the same operator as the payment it repeats. Without a parent
    // both parent values are 0.
    return m_db->addPayment(stored, FieldShortInfoList(), 100, 1, userId, false, state, PaymentResultCode::Success,
                            onlyCheck, QString(), parentPtId, parentPtId ? userId : 0);
}

QStringList TestPaymentRepository::listed(const FindedPaymentList& payments) const
{
    QStringList result;
    for (const FindedPayment& payment : payments)
        result << QString::number(payment.ptId);
    return result;
}

// The sign-in is kept by the shared worker and does not end with the test by itself.
bool TestPaymentRepository::signIn(qint32 userId)
{
    return m_db->setActiveUser(userId);
}

bool TestPaymentRepository::age(qlonglong ptId, qint32 userId, int seconds)
{
    // Uses the connection the worker has already opened under this name. The false keeps Qt from
    // opening it here if it is closed.
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("base"), false));
    if (!query.prepare(QStringLiteral("UPDATE payTransaction SET stateUpdate = datetime(stateUpdate, ?) WHERE "
                                      "ptId = ? AND userId = ?")))
        return false;
    // SQLite's datetime() takes the shift as text: 601 becomes "-601 seconds", which turns
    // 12:10:01 into 12:00:00. With 0 the moment stays the same.
    query.addBindValue(QStringLiteral("-%1 seconds").arg(seconds));
    query.addBindValue(ptId);
    query.addBindValue(userId);
    // Exactly one row must change. A wrong id or operator matches none, which SQL does not count
    // as an error, so it has to be caught here.
    return query.exec() && query.numRowsAffected() == 1;
}

void TestPaymentRepository::refreshActsOnPaymentsInProgress_data()
{
    QTest::addColumn<int>("state");
    // How long its last change lies back: a request older than ten minutes
    // hangs.
    QTest::addColumn<int>("changedAgo");
    QTest::addColumn<int>("after");

    // -1: the payment is left as it was.
    QTest::newRow("prepared") << int(PaymentStateCode::PsPrepared) << 0 << int(PaymentStateCode::PsPrepared);
    // A fresh request may still be answered, so the payment is left alone.
    QTest::newRow("checking") << int(PaymentStateCode::PsChecking) << 0 << -1;
    // 601 seconds is one more than ten minutes, so the request counts as lost. The payment goes
    // back to the state before the request: checking to prepared, paying to checked, status
    // checking to status.
    QTest::newRow("checking unanswered") << int(PaymentStateCode::PsChecking) << 601
                                         << int(PaymentStateCode::PsPrepared);
    QTest::newRow("checked") << int(PaymentStateCode::PsChecked) << 0 << int(PaymentStateCode::PsChecked);
    QTest::newRow("paying") << int(PaymentStateCode::PsPaying) << 0 << -1;
    QTest::newRow("paying unanswered") << int(PaymentStateCode::PsPaying) << 601 << int(PaymentStateCode::PsChecked);
    QTest::newRow("status") << int(PaymentStateCode::PsStatus) << 0 << int(PaymentStateCode::PsStatus);
    QTest::newRow("status checking") << int(PaymentStateCode::PsStatusChecking) << 0 << -1;
    QTest::newRow("status checking unanswered") << int(PaymentStateCode::PsStatusChecking) << 601
                                                << int(PaymentStateCode::PsStatus);
    // The finished states are aged past the time-out as well. That they stay unchanged is then due
    // to the state and not to a recent date.
    QTest::newRow("complete") << int(PaymentStateCode::PsComplete) << 601 << -1;
    QTest::newRow("check error") << int(PaymentStateCode::PsCheckError) << 601 << -1;
    QTest::newRow("pay error") << int(PaymentStateCode::PsPayError) << 601 << -1;
    QTest::newRow("error") << int(PaymentStateCode::PsError) << 601 << -1;
    QTest::newRow("returned") << int(PaymentStateCode::PsReturned) << 601 << -1;
    QTest::newRow("deleted") << int(PaymentStateCode::PsDeleted) << 601 << -1;
}

void TestPaymentRepository::refreshActsOnPaymentsInProgress()
{
    QFETCH(int, state);
    QFETCH(int, changedAgo);
    QFETCH(int, after);
    // Where it stands: the payment is this run's.
    TestClock::set(QDateTime::currentDateTime());

    const qlonglong paymentId = store(QStringLiteral("water"), PaymentStateCode::CodeId(state));
    QVERIFY(paymentId > 0);
    // Done before the payment is read, so that "before" holds the shifted date and a later
    // difference comes from the refresh alone.
    QVERIFY(age(paymentId, operatorId, changedAgo));
    const FindedPayment before = m_db->findPaymentById(paymentId, operatorId);

    PaymentRepository(m_db.data()).refreshPaymentState(paymentId, operatorId);

    const FindedPayment refreshed = m_db->findPaymentById(paymentId, operatorId);
    // The date is compared along with the state, since writing the same state again would show
    // only in the date.
    if (after < 0) {
        QCOMPARE(int(refreshed.stateId), state);
        QCOMPARE(refreshed.stateUpdate, before.stateUpdate);
    } else {
        // With the clock at 12:00:00 the date becomes 11:58:00. It is worked out from the test
        // clock, so the comparison does not depend on how long the test runs.
        QCOMPARE(int(refreshed.stateId), after);
        // Dated two minutes back, so that the handler takes it up at once.
        QCOMPARE(refreshed.stateUpdate, TestClock::now().addSecs(-120));
    }
}

void TestPaymentRepository::refreshLeavesCheckOnlyPaymentBeingPaid()
{
    // The last argument marks the payment as a check only.
    const qlonglong paymentId = store(QStringLiteral("water"), PaymentStateCode::PsPaying, operatorId, true);
    const FindedPayment before = m_db->findPaymentById(paymentId, operatorId);

    PaymentRepository(m_db.data()).refreshPaymentState(paymentId, operatorId);

    const FindedPayment refreshed = m_db->findPaymentById(paymentId, operatorId);
    QCOMPARE(refreshed.stateId, PaymentStateCode::PsPaying);
    // An unchanged date shows that the payment was not even written again with the same state.
    QCOMPARE(refreshed.stateUpdate, before.stateUpdate);
}

void TestPaymentRepository::refreshTouchesOnlyThatOperatorsPayment()
{
    const qlonglong paymentId = store(QStringLiteral("water"), PaymentStateCode::PsStatusChecking);
    // The other operator's payment of the same number.
    QVERIFY(m_db->updateMaxId(paymentId - 1, otherOperatorId));
    // Ids are counted for each operator separately. With the highest one raised to paymentId - 1,
    // the next payment gets paymentId, so only the operator id tells the two apart.
    QCOMPARE(store(QStringLiteral("water"), PaymentStateCode::PsStatusChecking, otherOperatorId), paymentId);
    // Both unanswered past the time-out.
    QVERIFY(age(paymentId, operatorId, 601));
    // Aged alike, so the other payment would be reset too if the operator were left out of the
    // condition.
    QVERIFY(age(paymentId, otherOperatorId, 601));

    PaymentRepository(m_db.data()).refreshPaymentState(paymentId, operatorId);

    QCOMPARE(m_db->findPaymentById(paymentId, operatorId).stateId, PaymentStateCode::PsStatus);
    QCOMPARE(m_db->findPaymentById(paymentId, otherOperatorId).stateId, PaymentStateCode::PsStatusChecking);
}

void TestPaymentRepository::refreshOfMissingPaymentChangesNothing()
{
    const qlonglong paymentId = store(QStringLiteral("water"), PaymentStateCode::PsStatusChecking);

    // An id far above those handed out so far. The call has to return quietly and leave the
    // neighbouring payment as it is.
    PaymentRepository(m_db.data()).refreshPaymentState(paymentId + 1000, operatorId);

    QCOMPARE(m_db->findPaymentById(paymentId, operatorId).stateId, PaymentStateCode::PsStatusChecking);
}

void TestPaymentRepository::detailsMaskCardNumbers()
{
    PaymentRepository repository(m_db.data());
    const qlonglong cardPayment =
        store(QStringLiteral("card"), PaymentStateCode::PsComplete, operatorId, false, 0, cardNumber);
    // The same number under a provider that is no card transfer; it has to come back in full.
    const qlonglong waterPayment =
        store(QStringLiteral("water"), PaymentStateCode::PsComplete, operatorId, false, 0, cardNumber);

    const FindedPayment card = repository.paymentDetails(cardPayment, operatorId);
    QCOMPARE(card.ptId, cardPayment);
    QCOMPARE(card.getMainField().value, Utillity::getMaskedCardNumber(cardNumber));
    // The expected value above comes from the program's own masking function. This line makes sure
    // that the function did change something.
    QVERIFY(card.getMainField().value != cardNumber);
    // Only the card transfer's numbers are hidden.
    QCOMPARE(repository.paymentDetails(waterPayment, operatorId).getMainField().value, cardNumber);
    // A card typed wrong is hidden all the same.
    const qlonglong wrongCard = store(QStringLiteral("card"), PaymentStateCode::PsComplete, operatorId, false, 0,
                                      QStringLiteral("4111 1111 1111 1112"));
    // Here the mask is written out: the spaces go, the first six and last four digits stay, and
    // six stars stand between them.
    QCOMPARE(repository.paymentDetails(wrongCard, operatorId).getMainField().value, QStringLiteral("411111******1112"));

    // An unknown id gives an empty payment with id 0, and callers have to test for that.
    const FindedPayment missing = repository.paymentDetails(cardPayment + 1000, operatorId);
    QCOMPARE(missing.ptId, qint64(0));
    QCOMPARE(missing.stateId, PaymentStateCode::PsUndefined);
}

void TestPaymentRepository::detailsMaskThePayOutCode()
{
    Provider payOut = m_db->getProvider(QStringLiteral("grant"), operatorId);
    // The provider's own fields are replaced, so the details hold exactly the two built here, in
    // this order.
    payOut.fields = FieldList();
    for (const auto& [name, value] : {std::pair<const char*, const char*>{"number", "771240001"}, {"code", "482913"}}) {
        Field field;
        field.name = QLatin1String(name);
        // Both are plain text fields, so the type does not tell the code from the number.
        field.type = QStringLiteral("text");
        field.value = QLatin1String(value);
        payOut.fields.addField(field);
    }
    // Stored as its check: a pay-out without its amount moves no cash.
    const qlonglong ptId = m_db->addPayment(payOut, FieldShortInfoList(), 0, 0, operatorId, false,
                                            PaymentStateCode::PsComplete, PaymentResultCode::Success, true, QString(),
                                            0, 0);
    QVERIFY(ptId > 0);

    const FindedPayment details = PaymentRepository(m_db.data()).paymentDetails(ptId, operatorId);
    QStringList shown;
    for (const FieldShortInfo& field : details.fields)
        shown << field.name + QLatin1Char('=') + field.value;
    // The number stays readable and the code is hidden. The six digits of the code become five
    // stars, so the mask does not follow its length.
    QCOMPARE(shown, (QStringList{QStringLiteral("number=771240001"), QStringLiteral("code=*****")}));
}

void TestPaymentRepository::fiscalCheckGoesWithThePayment_data()
{
    // How the register settled the check, and whether a fiscal copy was
    // printed since.
    QTest::addColumn<FiscalCheckOutcome::State>("settled");
    QTest::addColumn<bool>("copyPrinted");
    QTest::addColumn<FiscalCheckOutcome::State>("shown");
    // The receipt number expected in the details, or -1 while nothing is known about the check.
    QTest::addColumn<int>("receipt");

    QTest::newRow("still unknown") << FiscalCheckOutcome::Unknown << false << FiscalCheckOutcome::Unknown << -1;
    QTest::newRow("issued") << FiscalCheckOutcome::Issued << false << FiscalCheckOutcome::Issued << 13;
    QTest::newRow("not issued") << FiscalCheckOutcome::NotIssued << false << FiscalCheckOutcome::NotIssued << 12;
    // A copy printed later outweighs the settlement: the check counts as issued, with the copy's
    // receipt 15 in place of the 12 seen when it was settled.
    QTest::newRow("not issued, printed again")
        << FiscalCheckOutcome::NotIssued << true << FiscalCheckOutcome::Issued << 15;
    QTest::newRow("left to the operator")
        << FiscalCheckOutcome::Unsettled << false << FiscalCheckOutcome::Unsettled << 14;
}

void TestPaymentRepository::fiscalCheckGoesWithThePayment()
{
    QFETCH(FiscalCheckOutcome::State, settled);
    QFETCH(bool, copyPrinted);
    QFETCH(FiscalCheckOutcome::State, shown);
    QFETCH(int, receipt);
    const qlonglong paymentId = store(QStringLiteral("water"), PaymentStateCode::PsComplete);
    // A second payment with no check kept for it, to show that the first one's outcome does not
    // spill over.
    const qlonglong plainId = store(QStringLiteral("water"), PaymentStateCode::PsComplete);
    QVERIFY(m_db->keepFiscalCheck(TestSupport::keptCheck(paymentId, operatorId, 7, 12)));
    // A check that has just been kept is already unknown, so that row has nothing to settle.
    if (settled != FiscalCheckOutcome::Unknown) {
        // Read first and then changed, so that the fields which tie the outcome to its check stay
        // as they were stored.
        FiscalCheckOutcome outcome = m_db->fiscalCheckOutcome(paymentId, operatorId);
        outcome.state = settled;
        outcome.seenSession = 7;
        // In the reprinted row 15 belongs to the copy added below, so the settlement gets 12. The
        // other rows settle with the number they expect.
        outcome.seenReceipt = receipt == 15 ? 12 : receipt;
        QVERIFY(m_db->settleFiscalCheck(outcome));
    }
    if (copyPrinted)
        QVERIFY(m_db->addFiscalPayment(paymentId, operatorId, 7, 15));

    PaymentRepository repository(m_db.data());
    const FindedPayment details = repository.paymentDetails(paymentId, operatorId);
    QCOMPARE(details.fiscalCheck.state, shown);
    QCOMPARE(details.fiscalCheck.seenReceipt, receipt);
    // Both start with a value that no row expects for them, so a payment missing from the list
    // fails the test instead of passing unnoticed.
    FiscalCheckOutcome::State listedState = FiscalCheckOutcome::NoRecord;
    FiscalCheckOutcome::State plainState = FiscalCheckOutcome::Unknown;
    for (const FindedPayment& payment : statusList(repository)) {
        if (payment.ptId == paymentId)
            listedState = payment.fiscalCheck.state;
        if (payment.ptId == plainId)
            plainState = payment.fiscalCheck.state;
    }
    // The list and the details have to tell the same outcome for one payment.
    QCOMPARE(listedState, shown);
    QCOMPARE(plainState, FiscalCheckOutcome::NoRecord);
}

void TestPaymentRepository::statusListNewestThirtyOfToday()
{
    // Today is one day, however long its payments take to store.
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    const int userId = 7;
    // The list is drawn up for whoever is signed in, so storing payments for operator 7 is not
    // enough.
    QVERIFY(signIn(userId));
    QStringList expected;
    // One payment more than the list holds. Prepending builds the expected order, newest first.
    for (int i = 0; i < 31; ++i) {
        // Even rounds use "water" and odd ones "card", all with the same number, so masking is
        // checked side by side within one list.
        const qlonglong paymentId = store(i % 2 ? QStringLiteral("card") : QStringLiteral("water"),
                                          PaymentStateCode::PsComplete, userId, false, 0, cardNumber);
        QVERIFY(paymentId > 0);
        expected.prepend(QString::number(paymentId));
    }
    // The first payment stored is the oldest and has to drop out, which leaves 30.
    expected.removeLast();

    const FindedPaymentList payments = statusList(PaymentRepository(m_db.data()));
    // Signed back in before the comparisons: a failing QCOMPARE returns at once and would leave
    // operator 7 signed in for the tests that follow.
    QVERIFY(signIn(operatorId));

    QCOMPARE(listed(payments), expected);
    for (const FindedPayment& payment : payments) {
        QCOMPARE(payment.userId, userId);
        const QString shown = payment.getMainField().value;
        // Masking is decided payment by payment, by provider, just as in the details.
        QCOMPARE(shown, payment.providerId == QLatin1String("card") ? Utillity::getMaskedCardNumber(cardNumber)
                                                                     : cardNumber);
    }
}

void TestPaymentRepository::statusListLeavesOut()
{
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(12, 0)));
    const int userId = 8;
    QVERIFY(signIn(userId));
    QStringList expected;
    // Stores one payment in each state that the list shows, failed and returned ones included.
    // Each is prepended because the newest comes first.
    for (PaymentStateCode::CodeId state :
         {PaymentStateCode::PsPrepared, PaymentStateCode::PsChecking, PaymentStateCode::PsChecked,
          PaymentStateCode::PsPaying, PaymentStateCode::PsComplete, PaymentStateCode::PsStatus,
          PaymentStateCode::PsStatusChecking, PaymentStateCode::PsCheckError, PaymentStateCode::PsPayError,
          PaymentStateCode::PsError, PaymentStateCode::PsReturned})
        expected.prepend(QString::number(store(QStringLiteral("water"), state, userId)));

    // Deleted, check-only, yesterday's, repeated by a later payment, another operator's.
    store(QStringLiteral("water"), PaymentStateCode::PsDeleted, userId);
    // A payment without a defined state is left out as well.
    store(QStringLiteral("water"), PaymentStateCode::PsUndefined, userId);
    store(QStringLiteral("water"), PaymentStateCode::PsChecked, userId, true);
    // Its state alone would put it on the list; only the date changed below keeps it off.
    const qlonglong yesterday = store(QStringLiteral("water"), PaymentStateCode::PsStatus, userId);
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("base"), false));
    QVERIFY(query.prepare(QStringLiteral("UPDATE payTransaction SET postDate=? WHERE ptId=? AND userId=?")));
    // Exactly one day before the time the clock was set to, so it falls on the previous date.
    query.addBindValue(QStringLiteral("2026-03-04 12:00:00"));
    query.addBindValue(yesterday);
    query.addBindValue(userId);
    QVERIFY(query.exec());
    // This payment is named as the parent of the next one. Only the repeat is expected, so the
    // operator does not see the same payment twice.
    const qlonglong repeated = store(QStringLiteral("water"), PaymentStateCode::PsPayError, userId);
    const qlonglong repeat = store(QStringLiteral("water"), PaymentStateCode::PsComplete, userId, false, repeated);
    expected.prepend(QString::number(repeat));
    // Newer than all the others, so it would come first if the list did not look at the operator.
    store(QStringLiteral("water"), PaymentStateCode::PsComplete, operatorId);

    const FindedPaymentList payments = statusList(PaymentRepository(m_db.data()));
    QVERIFY(signIn(operatorId));

    QCOMPARE(listed(payments), expected);
}

void TestPaymentRepository::paymentsWaitingOfEveryOperator()
{
    PaymentRepository repository(m_db.data());
    // Earlier tests have left payments waiting in the same database. Only the increase over this
    // count is checked.
    const QMap<qint32, int> before = byOperator(repository.paymentsWaitingToBeSent());
    QVERIFY(store(QStringLiteral("water"), PaymentStateCode::PsPrepared) > 0);
    QVERIFY(store(QStringLiteral("water"), PaymentStateCode::PsChecking) > 0);
    QVERIFY(store(QStringLiteral("water"), PaymentStateCode::PsStatus, otherOperatorId) > 0);
    // Not to be sent: done, failed, a check, one the handler gave up on.
    QVERIFY(store(QStringLiteral("water"), PaymentStateCode::PsComplete) > 0);
    QVERIFY(store(QStringLiteral("water"), PaymentStateCode::PsPayError) > 0);
    QVERIFY(store(QStringLiteral("water"), PaymentStateCode::PsPrepared, operatorId, true) > 0);
    const qlonglong stopped = store(QStringLiteral("water"), PaymentStateCode::PsPrepared);
    // Each failed answer adds to the payment's count of attempts. At the limit it is no longer
    // waiting, although its state is still prepared.
    for (int attempt = 0; attempt < FindedPayment::MaxFailedAttempts; ++attempt)
        QVERIFY(m_db->changePaymentState(stopped, PaymentStateCode::PsPrepared, PaymentResultCode::RequestFailed,
                                         QStringLiteral("Refused"), operatorId));

    const QList<WaitingPayments> waiting = repository.paymentsWaitingToBeSent();
    QMap<qint32, int> expected = before;
    // The prepared and the checking payment count; the five stored after them add nothing for this
    // operator. The other operator gets one for the status request.
    expected[operatorId] += 2;
    expected[otherOperatorId] += 1;
    QCOMPARE(byOperator(waiting), expected);
    for (const WaitingPayments& entry : waiting)
        QCOMPARE(entry.login, QStringLiteral("operator%1").arg(entry.userId));
}

void TestPaymentRepository::heldOperatorsWithTheirWaitingPayments()
{
    // Two operators of their own: 9 with two payments to send, besides one
    // done and a check; 10 with none.
    QVERIFY(ServiceSetup::addOperator(m_db.data(), 9));
    QVERIFY(ServiceSetup::addOperator(m_db.data(), 10));
    PaymentRepository repository(m_db.data());
    // No operator may be refused when the test starts, since the sizes checked below count every
    // held operator.
    QVERIFY(repository.heldOperators().isEmpty());
    const QString water = QStringLiteral("water");
    QVERIFY(store(water, PaymentStateCode::PsPrepared, 9) > 0);
    QVERIFY(store(water, PaymentStateCode::PsStatus, 9) > 0);
    QVERIFY(store(water, PaymentStateCode::PsComplete, 9) > 0);
    QVERIFY(store(water, PaymentStateCode::PsPrepared, 9, true) > 0);
    QVERIFY(store(water, PaymentStateCode::PsComplete, 10) > 0);
    // Taken before the refusals and compared again at the end, to show that lifting them restores
    // each count.
    const QMap<qint32, int> waiting = byOperator(repository.paymentsWaitingToBeSent());
    // Four payments were stored for operator 9, but the completed one and the check do not wait.
    QCOMPARE(waiting.value(9), 2);

    // Both refused: only one whose payments are held back is listed.
    m_db->addCachedId(9, RequestResultCode::AccessDenied);
    m_db->addCachedId(10, RequestResultCode::AuthorizationError);
    QList<HeldOperator> held = repository.heldOperators();
    // Operator 10 is refused too, but has nothing to send and is not signed in, so he is left out.
    QCOMPARE(held.size(), 1);
    QCOMPARE(held.first().userId, 9);
    QCOMPARE(held.first().login, QStringLiteral("operator9"));
    QCOMPARE(held.first().refusal, RequestResultCode::AccessDenied);
    QCOMPARE(held.first().waitingPayments, 2);
    QVERIFY(!held.first().signedIn);
    // They do not go when the gateway answers: not counted as waiting for it.
    QVERIFY(!byOperator(repository.paymentsWaitingToBeSent()).contains(9));

    // The signed-in operator is listed with nothing waiting as well: his
    // next payment would wait.
    QVERIFY(signIn(10));
    held = repository.heldOperators();
    QCOMPARE(held.size(), 2);
    // Operator 9 keeps the first place, so the signed-in operator is found at index 1.
    QCOMPARE(held.at(1).userId, 10);
    QCOMPARE(held.at(1).refusal, RequestResultCode::AuthorizationError);
    QCOMPARE(held.at(1).waitingPayments, 0);
    QVERIFY(held.at(1).signedIn);

    // His list tells the payments held back from those done.
    QVERIFY(signIn(9));
    QStringList heldBack;
    // The check-only payment is not on the status list, so three entries are expected and not
    // four. The flag is printed as 0 or 1 behind the state.
    for (const FindedPayment& payment : statusList(repository))
        heldBack << QStringLiteral("%1 %2").arg(PaymentStateCode::toKey(payment.stateId)).arg(payment.heldBack);
    // Sorted by text, because only the flags matter here and not the order of the list.
    heldBack.sort();
    QCOMPARE(heldBack, QStringList({"PsComplete 0", "PsPrepared 1", "PsStatus 1"}));

    // Accepted again: listed no more, and counted again.
    m_db->removeCachedId(9);
    m_db->removeCachedId(10);
    QVERIFY(repository.heldOperators().isEmpty());
    // The whole map is compared, so the refusals must not have changed the counts of other
    // operators either.
    QCOMPARE(byOperator(repository.paymentsWaitingToBeSent()), waiting);
    QVERIFY(!statusList(repository).first().heldBack);
    QVERIFY(signIn(operatorId));
}

void TestPaymentRepository::paymentsInFlightNobodyWaitsOn()
{
    // Operators of their own: 11 with two payments a run that ended left on
    // their way besides a check, a payment waiting to be sent and one this
    // run has on its way; 12 refused by the gateway, his payments told as
    // held back. The clock stopped where it stands: the two left on their
    // way are taken up in the same second, and this run's own payments are
    // not dated before it began.
    TestClock::set(QDateTime::currentDateTime());
    QVERIFY(ServiceSetup::addOperator(m_db.data(), 11));
    QVERIFY(ServiceSetup::addOperator(m_db.data(), 12));
    const QString water = QStringLiteral("water");
    // Five minutes: long enough to date the payments before this run, yet short of the ten minutes
    // after which a request counts as hanging.
    const int earlier = 300;
    // Its id is kept, because the date on which it is sent again is checked below.
    const qlonglong left = store(water, PaymentStateCode::PsChecking, 11);
    QVERIFY(age(left, 11, earlier));
    QVERIFY(age(store(water, PaymentStateCode::PsStatusChecking, 11), 11, earlier));
    // On its way and just as old, but a check only, so it must not be counted.
    QVERIFY(age(store(water, PaymentStateCode::PsChecking, 11, true), 11, earlier));
    QVERIFY(store(water, PaymentStateCode::PsPrepared, 11) > 0);
    // Not aged, so it belongs to this run, which is still waiting for its answer. It must not be
    // told among the abandoned ones.
    const qlonglong onItsWay = store(water, PaymentStateCode::PsPaying, 11);
    QVERIFY(onItsWay > 0);
    QVERIFY(age(store(water, PaymentStateCode::PsPaying, 12), 12, earlier));
    m_db->addCachedId(12, RequestResultCode::AccessDenied);
    // Those of these two operators, by id.
    auto told = [this] {
        // Payments that other tests left in flight are filtered out, so that only operators 11 and
        // 12 are compared.
        QMap<qint32, PaymentsInFlight> byOperator;
        for (const PaymentsInFlight& entry : PaymentRepository(m_db.data()).paymentsInFlight()) {
            if (entry.userId == 11 || entry.userId == 12)
                byOperator.insert(entry.userId, entry);
        }
        return byOperator;
    };

    QMap<qint32, PaymentsInFlight> inFlight = told();
    // Operator 12 has an abandoned payment too, but he is refused, so his payments are told as
    // held back and not here.
    QCOMPARE(inFlight.keys(), QList<qint32>({11}));
    QCOMPARE(inFlight.first().login, QStringLiteral("operator11"));
    // The checking and the status checking payment. Neither the check, the prepared one nor this
    // run's own is among them.
    QCOMPARE(inFlight.first().count, 2);
    QCOMPARE(inFlight.first().held, 0);
    // Read after the call, so it is the date stored when the payment was taken up and not the one
    // set by age().
    const QDateTime takenUp = m_db->findPaymentById(left, 11).stateUpdate;
    // A payment is sent again ten minutes after its last change: taken up at 12:00:00, it goes at
    // 12:10:00.
    QCOMPARE(inFlight.first().sentAgainAt, takenUp.addSecs(600));

    // The one on its way held for the one-time password is told too; so
    // are the signed-in operator's own.
    m_db->holdPayments(11, {onItsWay});
    QVERIFY(signIn(11));
    inFlight = told();
    // Signed back in before the comparisons, so that a failure does not leave operator 11 signed
    // in.
    QVERIFY(signIn(operatorId));
    QCOMPARE(inFlight.keys(), QList<qint32>({11}));
    // The held payment does not raise the count of abandoned ones; it is told separately in
    // "held".
    QCOMPARE(inFlight.first().count, 2);
    QCOMPARE(inFlight.first().held, 1);
    // The hold is kept by the shared worker, so it has to be lifted by hand.
    m_db->releasePayments(11, {onItsWay});

    // Accepted again, the refused operator's are told.
    m_db->removeCachedId(12);
    // The map sorts its keys, so the expected order does not depend on the order in which the
    // repository lists the operators.
    QCOMPARE(told().keys(), QList<qint32>({11, 12}));
}

QTEST_MAIN(TestPaymentRepository)

#include "tst_paymentrepository.moc"
