/*
 * Drives TestScheme through the payment process base against a fake database, handler and settings
 * that are registered by name in InstanceHolder. A test sets the answers of the fakes, calls the
 * scheme, then reads what the database fake recorded, what the handler signalled or what reached
 * the scheme's outcomes list. Checking and paying report later through the event loop, so those
 * tests wait for the list to take the expected value. A payment gets its number only from
 * addCheckPayment(), so states and stored rows keyed by number are inserted after that call.
 */
#include "fakehandler.h"
#include "testscheme.h"

#include <support/eventwaits.h>
#include <support/fakedatabase.h>
#include <support/fakesettings.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/utillity.h>
#include <operationflow/paymentstatechecker.h>

#include <QSignalSpy>
#include <QtTest>

using TestSupport::FakeDatabase;
using TestSupport::FakeSettings;

namespace {

// The dealer side comes first in both pairs. Amounts pass through the gateway's unit: the dealer
// rate divides on the way in and the provider rate multiplies on the way out, so with rates 2 and
// 3 a dealer amount of 10 is 5 at the gateway and 15 at the provider.
Rate rate(int dealerCurrency, int providerCurrency, double dealerRate, double providerRate)
{
    Rate result;
    result.dealerCurr = dealerCurrency;
    result.provCurr = providerCurrency;
    result.dealerRate = dealerRate;
    result.provRate = providerRate;
    return result;
}

} // namespace

// The payment process base: amounts, balance, the check-only payment,
// following states and the receipt record. State polling takes real seconds.
class TestAbstractPaymentProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaults();
    void conversions();
    void needShowProviderAmount_data();
    void needShowProviderAmount();
    void checkEnoughMoney_data();
    void checkEnoughMoney();
    void checkEnoughMoneyWithoutHandler();
    // A balance the database could not read covers nothing and is said so,
    // never "not enough money".
    void unreadBalanceCoversNothing();
    void addCheckPayment();
    void addCheckPaymentRefused_data();
    void addCheckPaymentRefused();
    void sendCheckedPayment();
    void sendCheckedPaymentRefused();
    void cancelCheckedPayment();
    void nothingToSendOrCancel_data();
    void nothingToSendOrCancel();
    void checkingAndPaying_data();
    void checkingAndPaying();
    void payingWaitsPastChecked();
    void dispatchFollowsLastStart();
    void carriesThePaymentOnlyWhileFollowingIt();
    void abortStopsChecker();
    void failedSendEndsPaying();
    void abortDropsPendingFailure();
    void receiptRecord();
    void noReceiptWithoutText();
    void copyRecipe();
    void copyRecipeWithoutTemplate();
    void customerContact();

private:
    // Held here as well as in the registry, so that tests can reach the fakes by their own types
    // and read their recorded calls.
    QSharedPointer<FakeDatabase> m_db;
    QSharedPointer<FakeHandler> m_handler;
    QSharedPointer<FakeSettings> m_settings;
};

void TestAbstractPaymentProcess::initTestCase()
{
    // The signal spies keep arguments as QVariants and read them back by type, so the types
    // carried by the signals have to be known to Qt before the first test runs.
    registerCommonMetaTypes();
}

void TestAbstractPaymentProcess::init()
{
    // Qt Test calls this before each test function and each data row, so answers and recorded
    // calls of one row never reach the next. Putting the fakes under the same names also restores
    // the handler that checkEnoughMoneyWithoutHandler() replaces with null.
    m_db.reset(new FakeDatabase);
    m_handler.reset(new FakeHandler);
    m_settings.reset(new FakeSettings);
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    InstanceHolder::instance()->put(QStringLiteral("handler"), m_handler);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
}

void TestAbstractPaymentProcess::defaults()
{
    TestScheme scheme;
    QCOMPARE(scheme.userCurrencyId(), -1);
    QCOMPARE(scheme.provider().currencyId, 643);
    QCOMPARE(scheme.payment().stateId, PaymentStateCode::PsUndefined);
    QVERIFY(!scheme.customerPhoneNeeded());
    QVERIFY(scheme.customerContact().isEmpty());

    scheme.setUserCurrencyId(643);
    scheme.setNeedEnterCustomerPhone(true);
    QCOMPARE(scheme.userCurrencyId(), 643);
    QVERIFY(scheme.customerPhoneNeeded());
}

void TestAbstractPaymentProcess::conversions()
{
    TestScheme scheme;
    Provider provider;
    provider.rate = rate(643, 840, 2.0, 3.0);
    // The provider's limits are in the gateway's unit while the getters answer in the dealer's:
    // with dealer rate 2, 5 becomes 10 and 500 becomes 1000.
    provider.minAmount = 5;
    provider.maxAmount = 500;
    scheme.setProvider(provider);

    QCOMPARE(scheme.convertDealerToGateAmount(10.0), 5.0);
    QCOMPARE(scheme.convertGateToDealerAmount(5.0), 10.0);
    QCOMPARE(scheme.convertGateToProviderAmount(5.0), 15.0);
    QCOMPARE(scheme.getProviderMinAmount(), 10.0);
    QCOMPARE(scheme.getProviderMaxAmount(), 1000.0);
    // Dealer 10 is gateway 5 is provider 15, in the provider's currency.
    QCOMPARE(scheme.convertDealerToProviderAmountStr(10.0, true), Utillity::currencyToString(840, 15.0, false, true));
    // The flag arrives as the last argument of currencyToString(). Building the expected text with
    // the same helper ties the test to the amount and the currency, not to the details of the
    // format.
    QCOMPARE(scheme.convertDealerToProviderAmountStr(10.0, false), Utillity::currencyToString(840, 15.0, false, false));

    // No rounding here.
    provider.rate = rate(643, 643, 3.0, 1.0);
    scheme.setProvider(provider);
    // A result rounded to cents, 0.33, would be far outside the tolerance QCOMPARE allows for
    // doubles, so rounding inside the conversion fails here.
    QCOMPARE(scheme.convertDealerToGateAmount(1.0), 1.0 / 3.0);
}

void TestAbstractPaymentProcess::needShowProviderAmount_data()
{
    QTest::addColumn<int>("dealerCurrency");
    QTest::addColumn<int>("providerCurrency");
    QTest::addColumn<double>("dealerRate");
    QTest::addColumn<double>("providerRate");
    QTest::addColumn<bool>("shown");

    // A different currency shows the provider amount whatever the rates are, even zero ones.
    // Within one currency it is shown only when both rates are nonzero and differ: 1 and 2 show
    // it, while 1 and 1, 0 and 2, or 2 and 0 do not.
    QTest::newRow("same currency, same rates") << 643 << 643 << 1.0 << 1.0 << false;
    QTest::newRow("same currency, provider rate 2") << 643 << 643 << 1.0 << 2.0 << true;
    QTest::newRow("same currency, dealer rate 0") << 643 << 643 << 0.0 << 2.0 << false;
    QTest::newRow("same currency, provider rate 0") << 643 << 643 << 2.0 << 0.0 << false;
    QTest::newRow("other currency, same rates") << 643 << 840 << 1.0 << 1.0 << true;
    QTest::newRow("other currency, zero rates") << 643 << 840 << 0.0 << 0.0 << true;
}

void TestAbstractPaymentProcess::needShowProviderAmount()
{
    QFETCH(int, dealerCurrency);
    QFETCH(int, providerCurrency);
    QFETCH(double, dealerRate);
    QFETCH(double, providerRate);
    QFETCH(bool, shown);

    TestScheme scheme;
    Provider provider;
    provider.rate = rate(dealerCurrency, providerCurrency, dealerRate, providerRate);
    scheme.setProvider(provider);
    QCOMPARE(scheme.needShowProviderAmount(), shown);
}

void TestAbstractPaymentProcess::checkEnoughMoney_data()
{
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("overdraft");
    QTest::addColumn<double>("amount");
    QTest::addColumn<bool>("enough");

    // The limit is inclusive: 100 of balance and 50 of overdraft cover exactly 150, and 150.01 is
    // refused.
    QTest::newRow("equal to balance and overdraft") << 100.0 << 50.0 << 150.0 << true;
    QTest::newRow("one cent above") << 100.0 << 50.0 << 150.01 << false;
    // In doubles 0.7 + 0.1 comes out just under 0.8, so a plain comparison would refuse an amount
    // that is covered to the cent. In the next row 0.1 + 0.2 lands just above 0.3, the miss in the
    // other direction.
    QTest::newRow("sums that doubles miss") << 0.7 << 0.1 << 0.8 << true;
    QTest::newRow("cents of a long sum") << 0.1 << 0.2 << 0.3 << true;
    QTest::newRow("nothing read") << 0.0 << 0.0 << 0.01 << false;
    QTest::newRow("zero amount on nothing") << 0.0 << 0.0 << 0.0 << true;
}

void TestAbstractPaymentProcess::checkEnoughMoney()
{
    QFETCH(double, balance);
    QFETCH(double, overdraft);
    QFETCH(double, amount);
    QFETCH(bool, enough);

    m_db->balance = balance;
    m_db->overdraft = overdraft;
    TestScheme scheme;
    QSignalSpy raised(m_handler.data(), &FakeHandler::paymentResultError);

    QCOMPARE(scheme.checkEnoughMoney(amount), enough);
    // A refusal is signalled once and before the call returns, since no event loop runs between
    // the call and this count. An accepted amount signals nothing.
    QCOMPARE(raised.count(), enough ? 0 : 1);
    if (!enough) {
        QCOMPARE(raised.first().at(0).value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
        QCOMPARE(raised.first().at(1).toString(),
                 PaymentResultCode::getCodeDescription(PaymentResultCode::NotEnoughMoney));
    }
}

void TestAbstractPaymentProcess::checkEnoughMoneyWithoutHandler()
{
    // A null pointer under the handler's name leaves nobody to signal to. The check still has to
    // give the right answer both ways: 20 is refused against a balance of 10, and 10 is accepted.
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>());
    m_db->balance = 10;
    TestScheme scheme;
    QVERIFY(!scheme.checkEnoughMoney(20));
    QVERIFY(scheme.checkEnoughMoney(10));
}

void TestAbstractPaymentProcess::unreadBalanceCoversNothing()
{
    // The large balance is a trap: if the value were used although the read failed, an amount of
    // 10 would be accepted.
    m_db->balance = 1000;
    m_db->balanceRead = false;
    TestScheme scheme;
    QSignalSpy raised(m_handler.data(), &FakeHandler::paymentResultError);

    QVERIFY(!scheme.checkEnoughMoney(10));
    QCOMPARE(raised.count(), 1);
    // The code is the same as for a real shortage. Only the message tells the two apart, so a
    // receiver that looks at the code alone cannot distinguish them.
    QCOMPARE(raised.first().at(0).value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
    QCOMPARE(raised.first().at(1).toString(),
             QStringLiteral("The dealer's balance could not be read from the database: the payment is not taken."));
}

void TestAbstractPaymentProcess::addCheckPayment()
{
    // The fake numbers a new payment after this one, hence 41 at the end of the test.
    m_db->maxPaymentId = 40;
    TestScheme scheme;
    scheme.setUserId(5);
    Provider provider;
    provider.providerId = QStringLiteral("mts");
    Field account;
    account.name = QStringLiteral("account");
    account.value = QStringLiteral("9161234567");
    provider.fields.addField(account);
    scheme.setProvider(provider);
    // Number and state are set as an earlier, completed payment would leave them.
    // addCheckPayment() has to replace both, while amount, commission and comment go to the
    // database unchanged.
    scheme.payment().ptId = 99;
    scheme.payment().stateId = PaymentStateCode::PsComplete;
    scheme.payment().amount = 110;
    scheme.payment().commission = 10;
    scheme.payment().comment = QStringLiteral("note");

    QVERIFY(scheme.addCheckPayment());

    QCOMPARE(m_db->addedPayments.size(), 1);
    const Payment stored = m_db->addedPayments.first();
    // The record goes out with number 0 because the database assigns the number. The answer, 41,
    // is then written into the scheme's own payment.
    QCOMPARE(stored.ptId, qint64(0));
    QCOMPARE(stored.stateId, PaymentStateCode::PsPrepared);
    QVERIFY(stored.onlyCheck);
    QCOMPARE(stored.userId, 5);
    QCOMPARE(stored.provider.providerId, QStringLiteral("mts"));
    QCOMPARE(stored.provider.fields.fieldValue(QStringLiteral("account")), QStringLiteral("9161234567"));
    QCOMPARE(stored.amount, 110.0);
    QCOMPARE(stored.commission, 10.0);
    QCOMPARE(stored.comment, QStringLiteral("note"));
    QCOMPARE(scheme.payment().ptId, qint64(41));
}

void TestAbstractPaymentProcess::addCheckPaymentRefused_data()
{
    QTest::addColumn<qlonglong>("answer");
    // Both answers count as failure, so only a positive number means the payment was stored. The
    // answer is kept in ptId as it came, -1 or 0.
    QTest::newRow("refused") << qlonglong(-1);
    QTest::newRow("no number") << qlonglong(0);
}

void TestAbstractPaymentProcess::addCheckPaymentRefused()
{
    QFETCH(qlonglong, answer);
    m_db->addPaymentAnswer = answer;
    TestScheme scheme;
    scheme.setUserId(5);

    QVERIFY(!scheme.addCheckPayment());
    QCOMPARE(scheme.payment().ptId, qint64(answer));

    // Following it would wait for nothing: the scheme hears the failure at once.
    scheme.startChecking(120);
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes, QStringList{QStringLiteral("checking error: Payment was not stored")},
                              TestSupport::untilTheTestTimesOut);
    // No read took place, so the error was not the result of polling or of the limit of 120
    // running out.
    QVERIFY(m_db->stateReads.isEmpty());
}

void TestAbstractPaymentProcess::sendCheckedPayment()
{
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    const qint64 ptId = scheme.payment().ptId;

    QVERIFY(scheme.sendCheckedPayment());
    // The row is addressed by payment number and operator together.
    QCOMPARE(m_db->resetOnlyChecks, (QList<QPair<qlonglong, qint32>>{qMakePair(qlonglong(ptId), 5)}));
    // Sending clears the mark in the database only. The scheme's own copy stays check-only, so
    // this field does not tell whether the payment has been sent.
    QVERIFY(scheme.payment().onlyCheck);
}

void TestAbstractPaymentProcess::sendCheckedPaymentRefused()
{
    m_db->resetOnlyCheckAnswer = false;
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    QVERIFY(!scheme.sendCheckedPayment());
    // The request did reach the database, so the false above is the database's answer and not one
    // of the guards that nothingToSendOrCancel() covers.
    QCOMPARE(m_db->resetOnlyChecks.size(), 1);
}

void TestAbstractPaymentProcess::cancelCheckedPayment()
{
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    scheme.cancelCheckedPayment();

    // Cancelling is a single state change to deleted. It carries a success code next to the
    // rejection text, and user -1 although the scheme's operator is 5.
    QCOMPARE(m_db->stateChanges.size(), 1);
    const FakeDatabase::StateChange change = m_db->stateChanges.first();
    QCOMPARE(change.ptId, qlonglong(scheme.payment().ptId));
    QCOMPARE(change.state, PaymentStateCode::PsDeleted);
    QCOMPARE(change.resultCode, PaymentResultCode::Success);
    QCOMPARE(change.errorMessage, QStringLiteral("Payment rejected by operator after check"));
    QCOMPARE(change.userId, -1);
}

void TestAbstractPaymentProcess::nothingToSendOrCancel_data()
{
    QTest::addColumn<qlonglong>("ptId");
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("onlyCheck");
    // Each row spoils one condition and keeps the other two valid, so a failing row names the
    // guard that is gone: a stored number, an operator, the check-only mark.
    QTest::newRow("never stored") << qlonglong(-1) << 5 << true;
    QTest::newRow("no operator") << qlonglong(3) << 0 << true;
    QTest::newRow("not check-only") << qlonglong(3) << 5 << false;
}

void TestAbstractPaymentProcess::nothingToSendOrCancel()
{
    QFETCH(qlonglong, ptId);
    QFETCH(int, userId);
    QFETCH(bool, onlyCheck);
    TestScheme scheme;
    scheme.payment().ptId = ptId;
    scheme.payment().userId = userId;
    scheme.payment().onlyCheck = onlyCheck;

    QVERIFY(!scheme.sendCheckedPayment());
    scheme.cancelCheckedPayment();
    // cancelCheckedPayment() reports nothing to its caller here, so the empty lists are the only
    // proof that it left the database alone.
    QVERIFY(m_db->resetOnlyChecks.isEmpty());
    QVERIFY(m_db->stateChanges.isEmpty());
}

void TestAbstractPaymentProcess::checkingAndPaying_data()
{
    QTest::addColumn<bool>("paying");
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("outcome");

    // Rows with this code are decided by the state alone. The gateway rows keep the state at
    // prepared and vary the result code instead.
    const int none = PaymentResultCode::Undefined;
    // The same state can end one phase and not the other: a pay error ends paying, but a check
    // polls past it until its limit. The check error and the general error end both. The word
    // "refused" is the message the test stores for every row, so seeing it in an outcome shows
    // that the stored text reached the hook.
    QTest::newRow("check complete") << false << int(PaymentStateCode::PsChecked) << none << "checking complete";
    QTest::newRow("check error 3") << false << int(PaymentStateCode::PsCheckError) << none
                                   << "checking error: refused";
    QTest::newRow("check error 10") << false << int(PaymentStateCode::PsError) << none << "checking error: refused";
    QTest::newRow("check: 6 is not final") << false << int(PaymentStateCode::PsPayError) << none
                                           << "checking timeout";
    // Nothing answers a check the gateway never saw: it ends at once.
    QTest::newRow("check, gateway unreachable")
        << false << int(PaymentStateCode::PsPrepared) << int(PaymentResultCode::GatewayUnreachable)
        << "checking error: The gateway cannot be reached: the check was not made. Try again when the connection "
           "is back.";
    // A prepared payment with some other failure code keeps the check waiting; only the
    // unreachable gateway cuts it short.
    QTest::newRow("check, failed at the gateway")
        << false << int(PaymentStateCode::PsPrepared) << int(PaymentResultCode::RequestFailed) << "checking timeout";
    QTest::newRow("pay complete") << true << int(PaymentStateCode::PsComplete) << none << "paying complete";
    QTest::newRow("pay error 6") << true << int(PaymentStateCode::PsPayError) << none << "paying error: refused";
    QTest::newRow("pay error 3") << true << int(PaymentStateCode::PsCheckError) << none << "paying error: refused";
    QTest::newRow("pay error 10") << true << int(PaymentStateCode::PsError) << none << "paying error: refused";
    // A stored payment waits for the gateway.
    QTest::newRow("pay, gateway unreachable")
        << true << int(PaymentStateCode::PsPrepared) << int(PaymentResultCode::GatewayUnreachable)
        << "paying timeout";
}

void TestAbstractPaymentProcess::checkingAndPaying()
{
    QFETCH(bool, paying);
    QFETCH(int, state);
    QFETCH(int, result);
    QFETCH(QString, outcome);

    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    const qint64 ptId = scheme.payment().ptId;
    // The state is written to the polled states and to the stored payment, while the result code
    // exists only in the latter. The two have to agree, or the base would see two different
    // payments under one number.
    m_db->states.insert(ptId, PaymentStateCode::CodeId(state));
    FindedPayment stored;
    stored.ptId = ptId;
    stored.userId = 5;
    stored.stateId = PaymentStateCode::CodeId(state);
    stored.payResultCode = PaymentResultCode::CodeId(result);
    m_db->storedPayments.insert(ptId, stored);
    m_db->attributes.insert(ptId, AttributeList{Attribute(QStringLiteral("fio"), QStringLiteral("Ivanov"))});
    m_db->errorMessages.insert(ptId, QStringLiteral("refused"));

    // The smallest limit used in these tests keeps the rows that end in a timeout short.
    if (paying)
        scheme.startPaying(1);
    else
        scheme.startChecking(1);

    // The whole list is compared, so a wrong outcome, or an extra one ahead of the expected one,
    // makes the wait fail.
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes, QStringList{outcome}, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_db->stateReads.first(), qMakePair(qlonglong(ptId), 5));
    // Only completions store attributes. For the other rows the list is empty and first() must not
    // be called on it.
    if (outcome.endsWith(QLatin1String("complete")))
        QCOMPARE(scheme.outcomeAttributes.first().first().value, QStringLiteral("Ivanov"));
}

void TestAbstractPaymentProcess::payingWaitsPastChecked()
{
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    const qint64 ptId = scheme.payment().ptId;
    // The first read gets this state and the next one takes the queued state, which makes two
    // reads in all.
    m_db->states.insert(ptId, PaymentStateCode::PsChecked);
    // Paid between the first poll and the second.
    m_db->nextStates.insert(ptId, {PaymentStateCode::PsComplete});

    scheme.startPaying(3);
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes, QStringList{QStringLiteral("paying complete")},
                              TestSupport::untilTheTestTimesOut);
    // The first poll, of a checked payment, ended nothing.
    QCOMPARE(m_db->stateReads.size(), 2);
}

void TestAbstractPaymentProcess::dispatchFollowsLastStart()
{
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    // A checked state ends checking but not paying, as payingWaitsPastChecked() shows. The report
    // can therefore come only from the checker that startChecking() began, and the later
    // startPaying() decides which hook hears it.
    m_db->states.insert(scheme.payment().ptId, PaymentStateCode::PsChecked);

    // The checking checker reports after paying began: the paying handler hears it.
    scheme.startChecking(3);
    scheme.startPaying(3);
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes, QStringList{QStringLiteral("paying complete")},
                              TestSupport::untilTheTestTimesOut);
    // The paying checker is still polling a state that does not end it, so it is aborted before
    // the scheme goes out of scope.
    scheme.stop();
}

// A refusal of a payment the run only stored, or no longer follows, is not
// told by its form.
void TestAbstractPaymentProcess::carriesThePaymentOnlyWhileFollowingIt()
{
    TestScheme scheme;
    scheme.setUserId(5);
    // The run is made active first, so the refusal below comes from the payment not being followed
    // yet and not from an idle scheme.
    QVERIFY(scheme.start());
    QVERIFY(scheme.addCheckPayment());
    const qlonglong ptId = scheme.payment().ptId;
    QVERIFY(!scheme.carriesPayment(ptId, 5));

    // The first state is not final, which leaves the payment followed while the two questions
    // below are asked.
    m_db->states.insert(ptId, PaymentStateCode::PsPrepared);
    m_db->nextStates.insert(ptId, {PaymentStateCode::PsComplete});
    scheme.startPaying(3);
    QVERIFY(scheme.carriesPayment(ptId, 5));
    // The operator has to match as well as the number.
    QVERIFY(!scheme.carriesPayment(ptId, 6));
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes, QStringList{QStringLiteral("paying complete")},
                              TestSupport::untilTheTestTimesOut);
    // Still showing its outcome, the run follows the payment no more.
    QVERIFY(scheme.isActive());
    // This is waited for and not asserted at once, because the outcome may be recorded shortly
    // before the payment is let go.
    QTRY_VERIFY_WITH_TIMEOUT(!scheme.carriesPayment(ptId, 5), TestSupport::untilTheTestTimesOut);
}

void TestAbstractPaymentProcess::abortStopsChecker()
{
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    m_db->states.insert(scheme.payment().ptId, PaymentStateCode::PsChecked);

    scheme.startChecking(3);
    // No event loop runs between start and stop, so the checker is aborted before its first poll.
    scheme.stop();
    // Two poll intervals are enough for a live checker to read the state at least once, so the
    // empty lists below mean that it really ended.
    QVERIFY(TestSupport::fireTimersDueWithin(2 * PaymentStateChecker::pollInterval()));
    QVERIFY(scheme.outcomes.isEmpty());
    QVERIFY(m_db->stateReads.isEmpty());
}

void TestAbstractPaymentProcess::failedSendEndsPaying()
{
    m_db->resetOnlyCheckAnswer = false;
    TestScheme scheme;
    scheme.setUserId(5);
    QVERIFY(scheme.addCheckPayment());
    m_db->states.insert(scheme.payment().ptId, PaymentStateCode::PsChecked);
    QVERIFY(!scheme.sendCheckedPayment());

    // The row stays a checked check-only payment: paying would only time out.
    scheme.startPaying(120);
    // The failure is not reported from inside startPaying(): the caller finishes its own step
    // before the hook runs.
    QVERIFY(scheme.outcomes.isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes, QStringList{QStringLiteral("paying error: Payment was not stored")},
                              TestSupport::untilTheTestTimesOut);
    QVERIFY(m_db->stateReads.isEmpty());

    // A later send that goes through is followed as usual.
    m_db->resetOnlyCheckAnswer = true;
    // A successful send clears the failure remembered from the refused one; otherwise the next
    // startPaying() would end with the same error again.
    QVERIFY(scheme.sendCheckedPayment());
    m_db->states.insert(scheme.payment().ptId, PaymentStateCode::PsComplete);
    scheme.startPaying(3);
    // The first error is still in the list, so the new outcome is the second entry.
    QTRY_COMPARE_WITH_TIMEOUT(scheme.outcomes.size(), 2, TestSupport::untilTheTestTimesOut);
    QCOMPARE(scheme.outcomes.last(), QStringLiteral("paying complete"));
}

void TestAbstractPaymentProcess::abortDropsPendingFailure()
{
    m_db->addPaymentAnswer = -1;
    TestScheme scheme;
    QVERIFY(!scheme.addCheckPayment());
    scheme.startChecking(120);
    // Stopping before control returns to the event loop catches the failure while it is still
    // pending.
    scheme.stop();
    // The failure would come as a queued call: every one queued so far is delivered.
    QCoreApplication::sendPostedEvents();
    QVERIFY(scheme.outcomes.isEmpty());
}

void TestAbstractPaymentProcess::receiptRecord()
{
    TestScheme scheme;
    scheme.useOwnTemplate = true;
    scheme.ownTemplate = QStringLiteral("Receipt of %%providerName%%\n");
    Provider provider;
    provider.providerId = QStringLiteral("p42");
    // With both rates at 2, the gateway amount of 12.75 is printed as 25.50.
    provider.rate = rate(643, 643, 2.0, 2.0);
    scheme.setProvider(provider);
    scheme.payment().ptId = 17;
    scheme.payment().userId = 5;
    scheme.payment().amount = 12.75;
    scheme.setCustomerPhoneOrEmail(QStringLiteral("+79160000000"));
    QSignalSpy printed(&scheme, &AbstractPaymentProcess::printReceipt);

    scheme.createPaymentReceipt(true);

    QCOMPARE(printed.count(), 1);
    const auto receipt = printed.first().first().value<PrintablePaymentReceipt>();
    // A provider without a name is shown by its id.
    QCOMPARE(receipt.providerName, QStringLiteral("p42"));
    QCOMPARE(receipt.amount, QStringLiteral("25.50"));
    // The name placeholder is filled by the same rule as the providerName field, so it shows the
    // id here too.
    QCOMPARE(receipt.text, QStringLiteral("Receipt of p42\n"));
    // This follows the argument of createPaymentReceipt(): true in this call, false in the second
    // one below.
    QVERIFY(receipt.isFiscal);
    QVERIFY(receipt.toDevice);
    QVERIFY(!receipt.isDocument);
    QVERIFY(receipt.isSale);
    QCOMPARE(receipt.paymentId, qint64(17));
    QCOMPARE(receipt.userId, 5);
    QCOMPARE(receipt.customerPhoneOrEmail, QStringLiteral("+79160000000"));

    provider.name = QStringLiteral("Water");
    scheme.setProvider(provider);
    scheme.createPaymentReceipt(false);
    const auto second = printed.last().first().value<PrintablePaymentReceipt>();
    QCOMPARE(second.providerName, QStringLiteral("Water"));
    QVERIFY(!second.isFiscal);
}

void TestAbstractPaymentProcess::noReceiptWithoutText()
{
    TestScheme scheme;
    // The own template stays empty, and without text no receipt is signalled, even when a fiscal
    // one is asked for.
    scheme.useOwnTemplate = true;
    QSignalSpy printed(&scheme, &AbstractPaymentProcess::printReceipt);
    scheme.createPaymentReceipt(true);
    QCOMPARE(printed.count(), 0);
}

void TestAbstractPaymentProcess::copyRecipe()
{
    TestScheme scheme;
    scheme.useOwnTemplate = true;
    scheme.ownTemplate = QStringLiteral("Copy %%transactionID%%\n");
    Payment stored;
    stored.ptId = 31;
    stored.userId = 5;
    stored.amount = 40;
    stored.comment = QStringLiteral("stored");
    FindedPayment found;
    found.ptId = 31;
    found.postDate = QDateTime::currentDateTime();
    // The database row is found under the number of the payment handed in, 31, so both describe
    // one payment.
    m_db->storedPayments.insert(31, found);
    QSignalSpy printed(&scheme, &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(&scheme, &OperationFlow::processFinished);

    QVERIFY(scheme.copyRecipe(stored, true));

    // The payment handed in becomes the scheme's own, which is where the template gets its
    // transaction number.
    QCOMPARE(scheme.payment().comment, QStringLiteral("stored"));
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printed.first().first().value<PrintablePaymentReceipt>().text, QStringLiteral("Copy 31\n"));
    // The receipt is signalled within the call, but the finish comes later from the event loop,
    // together with one stop(). A caller therefore gets its true before the process ends.
    QCOMPARE(finished.count(), 0);
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(scheme.stops, 1);
}

void TestAbstractPaymentProcess::copyRecipeWithoutTemplate()
{
    TestScheme scheme;
    scheme.useOwnTemplate = true;
    QSignalSpy printed(&scheme, &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(&scheme, &OperationFlow::processFinished);

    // Having nothing to print is no failure: the call still answers true and the process still
    // finishes, so whoever waits for processFinished is not left waiting.
    QVERIFY(scheme.copyRecipe(Payment(), false));
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(printed.count(), 0);
}

void TestAbstractPaymentProcess::customerContact()
{
    TestScheme scheme;
    // A public slot: the contact field's change signal connects to it by signature.
    QVERIFY(QMetaObject::invokeMethod(&scheme, "setCustomerPhoneOrEmail",
                                      Q_ARG(QString, QStringLiteral("a@b.c"))));
    QCOMPARE(scheme.customerContact(), QStringLiteral("a@b.c"));
}

// The test class carries Q_OBJECT inside a .cpp file, so its moc output has to be included below;
// without it the class has no meta-object code and does not link.
QTEST_MAIN(TestAbstractPaymentProcess)

#include "tst_abstractpaymentprocess.moc"
