/*
 * Pays one deal as a series of payments cut by a limit, if wanted after a test payment of the
 * smallest amount. The handlers for dealAmount and maxPaymentAmount rebuild the payments list
 * through updatePayments(), and onCheckDataComplete() stores that list. A test payment goes
 * through m_payment alone; when it completes, times out or is aborted, its sum is taken off
 * dealAmount and the rest is split anew. m_testPaymentRunning and m_payPressed keep the two ways
 * of paying apart. Receipts read m_payment, so it must hold the right payment before each print.
 */
#include "dealscheme.h"

#include "multipaymentstable.h"
#include "splitpaymentwidget.h"

#include <common/abstractdb.h>
#include <common/clock.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/flowlog.h>
#include <schemeparts/splitstore.h>

#include <QDateTime>

namespace {

// A deal never has more payments than this before the last takes the rest.
const int paymentsBeforeRest = 100;

} // namespace

DealScheme::DealScheme()
    : PaymentSchemeBase(nullptr)
{
}

DealScheme::~DealScheme() = default;

bool DealScheme::start()
{
    flowLog.info(Q_FUNC_INFO);
    beginRun();
    setCommission();
    dealAmount = 0;
    maxPaymentAmount = 0;
    payments.clear();
    m_payment.clear();
    m_imageFields.clear();
    m_testPaymentRunning = false;
    m_payPressed = false;

    // A parent process may hand the fields over filled.
    if (!inputData().isNull()) {
        // The keys are field names. The values are written before showFieldsForm(), so the fields
        // are filled when the form opens.
        const QVariantMap values = inputData().toMap();
        for (auto it = values.cbegin(); it != values.cend(); ++it)
            setFieldValue(it.key(), fieldText(it.value()));
    }
    showFieldsForm();
    return true;
}

bool DealScheme::stop()
{
    flowLog.info(Q_FUNC_INFO);
    setInputData(QVariant());
    return PaymentSchemeBase::stop();
}

void DealScheme::startSubProcess()
{
    flowLog.info(Q_FUNC_INFO);
    if (!subProcess())
        return;
    // The sub-process gets its input before it starts, so that it knows from the first which image
    // field it is asked for.
    subProcess()->setInputData(subProcessInput);
    if (!subProcess()->start())
        flowLog.error(Q_FUNC_INFO, QStringLiteral("Sub-process did not start"));
}

void DealScheme::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    // A failed sub-process does not end the deal: the image fields keep what they had and the
    // operator goes on.
    if (!isSuccess || !subProcess())
        return;
    m_imageFields.receive(subProcess()->getOutputData().toMap(), m_fieldList);
}

bool DealScheme::duplicatePayment(const Payment& payment)
{
    Q_UNUSED(payment)
    const bool started = start();
    if (!started) {
        endWithoutSuccess();
    }
    return started;
}

double DealScheme::minAmount() const
{
    const double minimum = getProviderMinAmount();
    return minimum + upperCalculator().commissionFor(minimum);
}

double DealScheme::maxAmount() const
{
    return getProviderMaxAmount();
}

double DealScheme::minToPay() const
{
    // minAmount() puts the commission on top; this takes it out of that total again, which leaves
    // what reaches the provider. splitPaymentsByLimit() uses the result as the smallest rest it
    // may leave.
    return lowerCalculator().toPayFor(minAmount());
}

bool DealScheme::offersTestPayment() const
{
    return Utillity::toCents(minToPay()) > 0;
}

QList<Payment> DealScheme::splitPaymentsByLimit(double total, double limit) const
{
    flowLog.info(Q_FUNC_INFO, QStringLiteral("%1 split by %2").arg(QString::number(total), QString::number(limit)));
    QList<Payment> result;
    // In cents: a piece below a cent would carry its commission alone.
    const qint64 limitCents = Utillity::toCents(limit);
    // A limit of 0 could give pieces of 0 that bring the loop no nearer to its end. The list stays
    // empty instead, and onCheckDataComplete() refuses an empty list.
    if (limitCents <= 0)
        return result;
    const qint64 minimum = Utillity::toCents(minToPay());
    qint64 left = Utillity::toCents(total);
    // In cents, with a total of 21000, a limit of 10000 and a minimum of 3000: the first piece is
    // 10000 and leaves 11000; a second of 10000 would leave only 1000, so it is cut by the missing
    // 2000 to 8000, and the last piece is 3000.
    while (left > 0) {
        qint64 piece = qMin(limitCents, left);
        if (result.size() < paymentsBeforeRest) {
            left -= piece;
            if (minimum > left && left > 0) {
                // The rest would be too small to pay: the piece gives it
                // what it lacks, or takes it in.
                const qint64 shortened = piece - (minimum - left);
                if (shortened >= minimum) {
                    piece = shortened;
                    left = minimum;
                } else {
                    // With a total of 5000, a limit of 4000 and a minimum of 3000, the cut piece
                    // would be 2000, itself too small. One payment of 5000 goes out instead, so
                    // the last payment may exceed the limit.
                    piece += left;
                    left = 0;
                }
            }
        } else {
            // This ends the loop however small the limit is: 10000 cents with a limit and a
            // minimum of 10 give 100 payments of 10 and one of 9000.
            piece = left;
            left = 0;
        }

        // A piece is what the provider gets, and the commission comes on top: 80 with a commission
        // of 2 becomes a payment of 82. The deal amount is therefore counted without commission.
        const double toPay = Utillity::fromCents(piece);
        const double commission = upperCalculator().commissionFor(toPay);
        Payment payment;
        fillPreparedPayment(payment, toPay + commission, commission);
        payment.onlyCheck = false;
        result << payment;
    }
    return result;
}

void DealScheme::updatePayments()
{
    payments = splitPaymentsByLimit(dealAmount, maxPaymentAmount);
    if (enterSumForm)
        enterSumForm->setPayments(payments);
    updateEnterSumButton();
}

void DealScheme::onTotalAmountChanged(double amount)
{
    // A negative amount is ignored and the last one stands, while 0 is taken and empties the list.
    if (amount < 0)
        return;
    dealAmount = amount;
    updatePayments();
}

void DealScheme::onSplitAmountChanged(double amount)
{
    if (amount < 0)
        return;
    maxPaymentAmount = amount;
    updatePayments();
}

bool DealScheme::amountsAcceptable() const
{
    // Without the form there is no typed text that could differ from the amounts held.
    return !enterSumForm || enterSumForm->hasAcceptableAmounts();
}

QString DealScheme::getReceiptText()
{
    const QString templateText = loadReceiptTempate();
    if (templateText.isEmpty())
        return QString();
    ReceiptTemplate receipt = fillReceiptTemplate(templateText);

    // In cents like every amount: the to-pay figure is what the other two
    // leave, as printed.
    const qint64 amount = Utillity::toCents(convertGateToDealerAmount(m_payment.amount));
    // An amount of 102.00 with a commission of 2.00 prints 100.00 to pay; subtracting whole cents
    // makes the three printed figures agree.
    const qint64 commission = Utillity::toCents(convertGateToDealerAmount(m_payment.commission));

    // The current time and an empty code serve a payment that has no record in the database; a
    // stored one prints the time and attributes of its record.
    QDateTime time = Clock::now();
    QString code;
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (db && m_payment.ptId > 0) {
        const FindedPayment stored = db->findPaymentById(m_payment.ptId, m_payment.userId);
        if (stored.ptId > 0) {
            time = stored.postDate;
            code = attributesToString(stored.attributes);
        }
    }

    const FieldList& fields = provider().fields;
    QList<QPair<QString, QString>> values{
        {QStringLiteral("%%amountNum%%"), Utillity::toAmountText(Utillity::fromCents(amount))},
        {QStringLiteral("%%commissionNum%%"), Utillity::toAmountText(Utillity::fromCents(commission))},
        {QStringLiteral("%%toPayNum%%"), Utillity::toAmountText(Utillity::fromCents(amount - commission))},
        {QStringLiteral("%%date%%"), time.toString(QStringLiteral("dd MMMM yyyy"))},
        {QStringLiteral("%%time%%"), time.toString(QStringLiteral("hh:mm:ss"))},
        {QStringLiteral("%%account%%"), Utillity::getMaskedCardNumber(fields.fieldValue(QStringLiteral("account")))},
        {QStringLiteral("%%code%%"), code},
        {QStringLiteral("%%agreement%%"), fields.fieldValue(QStringLiteral("agreement"))}};
    // When this is false, the date's placeholder is not replaced here. "%%agreement%%" does not
    // match inside it, because the closing signs are part of the search text.
    if (fillsAgreementDate())
        values.append({QStringLiteral("%%agreement_date%%"), fields.fieldValue(QStringLiteral("agreement_date"))});
    for (const auto& value : qAsConst(values))
        receipt.replaceAll(value.first, value.second, Qt::CaseInsensitive);
    return receipt.text();
}

void DealScheme::onMakeTestPayment()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_testPaymentRunning || m_payPressed || !checkDataForm || !checkDataForm->isRightButtonEnable()
        || !amountsAcceptable())
        return;
    // A test payment that pays the provider nothing would be commission alone.
    if (!offersTestPayment())
        return;
    // If 100 of a total of 102 reaches the provider, the deal must be at least 200, so that a
    // payment of the minimum is still left after the test.
    const double amount = minAmount();
    if (!checkEnoughMoney(amount))
        return;
    // The deal must hold at least two payments of the minimum.
    if (2 * lowerCalculator().toPayFor(amount) > dealAmount)
        return;

    // Raised before the payment is stored, so a second press is refused; the handlers of its
    // outcome act only while it is set.
    m_testPaymentRunning = true;
    checkDataForm->setWaitState(true, 0);
    m_payment.clear();
    // The amount already includes the commission, so lowerCalculator() finds the part within it,
    // whereas splitPaymentsByLimit() adds it on top with upperCalculator().
    fillPreparedPayment(m_payment, amount, lowerCalculator().commissionFor(amount));
    m_payment.onlyCheck = false;
    if (!storePayment(Q_FUNC_INFO,
                      QStringLiteral("Test payment for provider %1 was not stored").arg(provider().providerId)))
        return;
    // The deal's end now tells a test receipt that was not printed.
    moneyMoved(createPaymentReceipt(true));
    showWaitForm();
    startPaying(180);
}

void DealScheme::onPayingComplete(AttributeList paymentAttributes)
{
    Q_UNUSED(paymentAttributes)
    flowLog.info(Q_FUNC_INFO);
    testPaymentComplete();
}

void DealScheme::onPayingTimeout()
{
    flowLog.info(Q_FUNC_INFO);
    // The test payment is already stored, so a timeout takes its sum off the deal just as a
    // completed payment does.
    testPaymentComplete();
}

void DealScheme::onAbortTestPayment()
{
    flowLog.info(Q_FUNC_INFO);
    // Should a receiver of this signal report an outcome at once, testPaymentComplete() finds the
    // flag lowered and does not take the sum off twice.
    emit abortChecking();
    testPaymentComplete();
}

void DealScheme::onPayingError(QString errorMessage)
{
    flowLog.info(Q_FUNC_INFO, errorMessage);
    if (!m_testPaymentRunning)
        return;
    // On an error dealAmount stays whole, so the sum of the test payment remains part of the deal
    // to be paid.
    m_testPaymentRunning = false;
    showErrorForm(errorMessage, &DealScheme::showCheckDataForm);
}

void DealScheme::testPaymentComplete()
{
    // Only the first outcome of a test payment counts.
    if (!m_testPaymentRunning)
        return;
    m_testPaymentRunning = false;
    // A deal of 1000 with 100 paid to the provider by the test leaves 900. The test's commission
    // is not taken off, as dealAmount does not include it.
    dealAmount -= minToPay();
    updatePayments();
    showCheckDataForm();
}

void DealScheme::onCheckDataComplete()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_payPressed || m_testPaymentRunning || !checkDataForm || !checkDataForm->isButtonEnable()
        || !amountsAcceptable() || payments.isEmpty())
        return;
    // Each amount includes its commission, so the balance must cover more than the deal amount.
    double total = 0;
    for (const Payment& payment : qAsConst(payments))
        total += payment.amount;
    // The payments carry gateway amounts; the balance is the dealer's.
    if (!checkEnoughMoney(convertGateToDealerAmount(total)))
        return;

    // Set once all tests have passed and cleared only by start(), so the same list is not stored
    // twice in one run.
    m_payPressed = true;
    checkDataForm->setWaitState(true, 0);
    SplitStore store;
    const bool stored = store.store(payments, Q_FUNC_INFO, [this](const Payment& payment) {
        // The payment goes into m_payment first, because getReceiptText() takes its figures from
        // there.
        m_payment = payment;
        moneyMoved(createPaymentReceipt(true));
    });
    // The payments that stand are paid however the deal ends.
    if (!stored) {
        showFatalError(store.failureText(*this));
        return;
    }
    // True is passed whatever the printer did: the result of each receipt has already gone to
    // moneyMoved().
    finishAfterReceipt(true);
}

void DealScheme::onPrintPrecheck()
{
    flowLog.info(Q_FUNC_INFO);
    // While a payment is under way m_payment belongs to it, and the loop below would overwrite it.
    if (m_payPressed || m_testPaymentRunning)
        return;
    for (const Payment& payment : qAsConst(payments)) {
        m_payment = payment;
        createPaymentReceipt(false);
    }
}

void DealScheme::onNeedEditImageField(const QString& fieldName, const QString& fieldCaption)
{
    // The request is noted before the sub-process is asked for, because startSubProcess() reads it
    // from this member.
    subProcessInput = ImageFieldInput::request(fieldName, fieldCaption);
    addProcess(QStringLiteral("input_image"));
}

void DealScheme::onNeedRemoveImageField(const QString& fieldName, const QString& filePath)
{
    m_imageFields.remove(m_fieldList, fieldName, filePath);
}
