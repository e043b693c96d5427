/*
 * Holds the payment details' list of actions against the refund scheme's own decision, for one
 * stored payment per row. The test stores a payment, moves it to the row's state, reads the
 * actions from PaymentTooltip and then hands the same payment to the scheme. The two sides have to
 * agree in both directions: the refund button is listed exactly when the scheme accepts the
 * payment and shows a form.
 */
#include <schemefixture/schemefixture.h>

#include <refund/refundscheme.h>

#include <common/abstractdb.h>
#include <frontpanel/paymenttooltip.h>

#include <QtTest>

using namespace SchemeTest;

// The actions the payment details offer for a payment of the history,
// against what the refund scheme takes when the payment service hands the
// payment over: "Refund" is offered exactly where the scheme refunds,
// "Refund documents" (the same button) where it prints them.
class TestRefundOffer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void offeredWhereTheSchemeTakesIt_data();
    void offeredWhereTheSchemeTakesIt();

private:
    // Holds the fixture with its database, the host and the scheme; built anew for each row, so a
    // form counted in host.shown belongs to that row.
    QScopedPointer<SchemeRun<RefundScheme>> m_run;
};

void TestRefundOffer::init()
{
    m_run.reset(new SchemeRun<RefundScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    Provider refundProvider;
    refundProvider.paySchemas = QStringList{QStringLiteral("refund")};
    m_run->scheme->setProvider(refundProvider);
}

void TestRefundOffer::cleanup()
{
    m_run.reset();
}

void TestRefundOffer::offeredWhereTheSchemeTakesIt_data()
{
    QTest::addColumn<PaymentStateCode::CodeId>("state");
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<QStringList>("actions");

    const QStringList refresh{"refreshStateButton"};
    const QStringList failed{"retryButton", "duplicateButton"};
    // The order matters, since the lists are compared element by element: the refund button comes
    // last.
    const QStringList refundable = failed + QStringList{"returnButton"};

    QTest::newRow("prepared") << PaymentStateCode::PsPrepared << false << refresh;
    QTest::newRow("checking") << PaymentStateCode::PsChecking << false << refresh;
    QTest::newRow("check failed, a payment") << PaymentStateCode::PsCheckError << false << refundable;
    // A failed check that was no more than a check took no money, so it differs from the row above
    // by the missing refund button.
    QTest::newRow("check failed, check only") << PaymentStateCode::PsCheckError << true << failed;
    QTest::newRow("checked") << PaymentStateCode::PsChecked << false << refresh;
    QTest::newRow("paying") << PaymentStateCode::PsPaying << false << refresh;
    QTest::newRow("payment failed") << PaymentStateCode::PsPayError << false << refundable;
    QTest::newRow("paid") << PaymentStateCode::PsComplete << false << QStringList{"copyButton", "duplicateButton"};
    QTest::newRow("awaiting result") << PaymentStateCode::PsStatus << false << refresh;
    QTest::newRow("asking the result") << PaymentStateCode::PsStatusChecking << false << refresh;
    QTest::newRow("failed otherwise") << PaymentStateCode::PsError << false << failed;
    QTest::newRow("cancelled") << PaymentStateCode::PsDeleted << false << QStringList{};
    // A refunded payment keeps the same button, which here leads to copyRecipe() and the documents
    // instead of repeatPayment().
    QTest::newRow("refunded") << PaymentStateCode::PsReturned << false << QStringList{"returnButton"};
}

void TestRefundOffer::offeredWhereTheSchemeTakesIt()
{
    QFETCH(PaymentStateCode::CodeId, state);
    QFETCH(bool, onlyCheck);
    QFETCH(QStringList, actions);

    AbstractDb* db = m_run->fixture.db();
    Payment stored;
    stored.userId = operatorId;
    stored.provider = plainProvider();
    stored.amount = 100;
    stored.commission = 5;
    stored.stateId = PaymentStateCode::PsPrepared;
    stored.onlyCheck = onlyCheck;
    const qlonglong ptId = db->addPayment(stored);
    QVERIFY(ptId > 0);
    // The payment is stored as prepared and then moved, so the database holds the state that both
    // sides judge.
    QVERIFY(db->changePaymentState(ptId, state, PaymentResultCode::RequestFailed, QStringLiteral("Wrong"), operatorId));
    QVERIFY(db->addFiscalPayment(ptId, operatorId, 3, 12));

    PaymentTooltip details(nullptr);
    details.setPayment(db->findPaymentById(ptId, operatorId));
    QCOMPARE(details.availableActions(), actions);

    // As the payment service calls the scheme for the payment.
    const Payment payment = db->getPaymentById(ptId, operatorId);
    QCOMPARE(payment.stateId, state);
    const bool taken = state == PaymentStateCode::PsReturned ? m_run->scheme->copyRecipe(payment, false)
                                                             : m_run->scheme->repeatPayment(payment);
    QCOMPARE(taken, actions.contains(QStringLiteral("returnButton")));
    // A refusal must leave the host without a form, and an accepted payment must show one.
    QCOMPARE(!m_run->host.shown.isEmpty(), taken);
}

QTEST_MAIN(TestRefundOffer)

#include "tst_refundoffer.moc"
