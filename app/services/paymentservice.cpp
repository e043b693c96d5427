/*
 * Starts payment processes and runs single operations on stored payments, holding at most one
 * process at a time. An operation makes its checks, lets go of the process held before, has a new
 * one created for a provider, and keeps it until it reports its end or refuses the call. Refusals
 * come out as PaymentServiceException; the end of a process and a receipt that could not be
 * recorded come out as signals. What a process wants printed goes to the print service, whose
 * report of a due receipt is written back to the payment.
 */
#include "paymentservice.h"

#include "createprocessexception.h"
#include "defaultlog.h"
#include "operationflowmanager.h"
#include "paymentserviceexception.h"
#include "printservice.h"
#include "providerrepository.h"

#include <common/abstractdb.h>
#include <common/customervalues.h>
#include <common/findedpayment.h>
#include <operationflow/abstractpaymentprocess.h>


namespace {

const QString mtsScheme = QStringLiteral("mts");
const QString payOutScheme = QStringLiteral("grantmoneytransfer");

// The provider of the return scheme, which decides what can be returned.
Provider refundProvider()
{
    Provider provider;
    provider.paySchemas = QStringList{QStringLiteral("refund")};
    return provider;
}

// Flows started only by the processes that own them: a provider named like
// one of them does not start it.
const QStringList serviceFlows = {QStringLiteral("refund"), QStringLiteral("input_image"),
                                  QStringLiteral("identification"), QStringLiteral("checkidentification"),
                                  QStringLiteral("checkordalis")};

// Printer kind of a fiscal register that makes online receipts.
const int onlineFiscalRegister = 2;

} // namespace

PaymentService::PaymentService(AbstractDb* db, QSharedPointer<PrintService> printService,
                               QSharedPointer<ProviderRepository> providerRepository,
                               QSharedPointer<OperationFlowManager> processManager, QObject* parent)
    : QObject(parent)
    , m_db(db)
    , m_printService(printService)
    , m_providerRepository(providerRepository)
    , m_processManager(processManager)
{
    // This connection lasts as long as the service, unlike those of a process, which
    // releasePaymentProcess() cuts: a receipt may come out after its process is gone.
    if (m_printService)
        connect(m_printService.data(), &PrintService::receiptPrinted, this, &PaymentService::onReceiptPrinted);
}

PaymentService::~PaymentService() = default;

void PaymentService::startPayment(const Provider& provider)
{
    // The checks come before the release below, so a start refused by them leaves the process now
    // held untouched.
    if (!provider.active)
        throw PaymentServiceException(tr("Provider not active for current user"));
    // A pay-out hands cash out of the box: whatever tile it was started
    // from, it is not begun while nobody can tell what the box holds.
    double inBox = 0;
    // The amount is not compared with anything here; what counts is that it can be read, and
    // having no database counts as unreadable. The scheme is matched in any letter case.
    if (provider.paySchemas.contains(payOutScheme, Qt::CaseInsensitive)
        && (!m_db || !m_db->readAmountInCashBox(inBox)))
        throw PaymentServiceException(tr("How much cash the box holds could not be read from the database: the "
                                         "pay-out is not started."));

    releasePaymentProcess();
    const QSharedPointer<AbstractPaymentProcess> process = createPaymentProcess(provider);
    // Held as a member before start(), because onPaymentProcessFinished() does nothing without it.
    // The local pointer keeps the process alive if it ends within start() and the handler drops
    // the member.
    m_paymentProcess = process;
    if (!process->start()) {
        releasePaymentProcess();
        throw PaymentServiceException(tr("Error on start of payment process"));
    }
}

void PaymentService::retryPayment(qlonglong paymentId, qint32 userId)
{
    Payment payment;
    if (!getOwnPayment(paymentId, userId, payment))
        throw PaymentServiceException(tr("Payment with id %1 not found").arg(paymentId));
    if (!payment.provider.active)
        throw PaymentServiceException(tr("Provider not active for current user"));
    if (m_db->isRepayed(payment.ptId, payment.userId))
        throw PaymentServiceException(tr("Operation not supported for this payment"));

    // The payment is captured by reference, which holds because runOnPayment() makes the call
    // before it returns.
    runOnPayment(payment, payment.provider,
                 [&payment](AbstractPaymentProcess& process) { return process.repeatPayment(payment); });
}

void PaymentService::duplicatePayment(qlonglong paymentId, qint32 userId)
{
    Payment payment;
    if (!getOwnPayment(paymentId, userId, payment))
        throw PaymentServiceException(tr("Payment with id %1 not found").arg(paymentId));
    if (!payment.provider.active)
        throw PaymentServiceException(tr("Provider not active for current user"));

    runOnPayment(payment, payment.provider,
                 [&payment](AbstractPaymentProcess& process) { return process.duplicatePayment(payment); });
}

void PaymentService::returnPayment(qlonglong paymentId, qint32 userId)
{
    Payment payment;
    if (!getOwnPayment(paymentId, userId, payment))
        throw PaymentServiceException(tr("Payment with id %1 not found").arg(paymentId));

    // Run under the refund scheme, not the payment's provider, and so without asking whether that
    // provider is still active.
    runOnPayment(payment, refundProvider(), [&payment](AbstractPaymentProcess& process) {
        // Money already returned is not returned again: such a payment gets only a copy of its
        // document, asked for as not fiscal.
        if (payment.stateId == PaymentStateCode::PsReturned)
            return process.copyRecipe(payment, false);
        return process.repeatPayment(payment);
    });
}

void PaymentService::makeCheckCopy(qlonglong paymentId, qint32 userId, bool fiscal)
{
    Payment payment;
    if (!getOwnPayment(paymentId, userId, payment))
        throw PaymentServiceException(tr("Payment with id %1 not found").arg(paymentId));
    // The question may have been asked before the register left the check unknown.
    if (fiscal && hasFiscalCheck(paymentId, userId))
        throw PaymentServiceException(tr("Payment No. %1 has a fiscal check, or one the fiscal register may have "
                                         "issued: no second fiscal check is printed for it.")
                                          .arg(paymentId));

    runOnPayment(payment, payment.provider,
                 [&payment, fiscal](AbstractPaymentProcess& process) { return process.copyRecipe(payment, fiscal); });
}

void PaymentService::handOutPayOut(qlonglong paymentId, qint32 userId)
{
    Payment payment;
    if (!getOwnPayment(paymentId, userId, payment))
        throw PaymentServiceException(tr("Payment with id %1 not found").arg(paymentId));

    runOnPayment(payment, payment.provider,
                 [&payment](AbstractPaymentProcess& process) { return process.handOutCash(payment); });
}

void PaymentService::printDueReceipt(qlonglong paymentId, qint32 userId)
{
    Payment payment;
    if (!getOwnPayment(paymentId, userId, payment))
        throw PaymentServiceException(tr("Payment with id %1 not found").arg(paymentId));
    // The details may have been opened before it came out, or before the
    // register was left with its check, or before its print began.
    const bool refunded = payment.stateId == PaymentStateCode::PsReturned;
    // isPrinting() takes true for the receipt and false for the return check. For a payment in
    // PsReturned, refunded is true, so the return check is asked about.
    const bool printing = m_printService->printing()->isPrinting(paymentId, userId, !refunded);
    if (refunded && (printing || !m_db->isReturnNotPrinted(paymentId, userId)))
        throw PaymentServiceException(tr("Payment No. %1 has no return check left to print: its return check was "
                                         "printed, is being printed, or may have been issued.")
                                          .arg(paymentId));
    if (!refunded && (printing || !m_db->isReceiptNotPrinted(paymentId, userId)))
        throw PaymentServiceException(tr("Payment No. %1 has no receipt left to print: its receipt was printed, is "
                                         "being printed, or its fiscal check may have been issued.")
                                          .arg(paymentId));

    runOnPayment(payment, refunded ? refundProvider() : payment.provider,
                 [&payment](AbstractPaymentProcess& process) { return process.printDueReceipt(payment); });
}

bool PaymentService::canMakeFiscalCopy(qlonglong paymentId, qint32 userId)
{
    return !hasFiscalCheck(paymentId, userId) && m_printService->defaultPrinterKind() != 0;
}

bool PaymentService::hasFiscalCheck(qlonglong paymentId, qint32 userId)
{
    if (!m_db)
        return false;
    // The document number alone tells of a stored record: 45 means a check exists, while at 0 the
    // kept outcome decides. Starting at 0 makes a read that fills in nothing count as no record.
    qint32 sessionNumber = 0;
    qint32 documentNumber = 0;
    m_db->getFiscalPayment(paymentId, userId, sessionNumber, documentNumber);
    // Until the register tells, a second check could sell the same money twice.
    return documentNumber != 0 || m_db->fiscalCheckOutcome(paymentId, userId).mayBeIssued();
}

bool PaymentService::getPayment(qlonglong paymentId, qint32 userId, Payment& payment)
{
    // payment is overwritten even when nothing is found; its number of 0 then tells the caller so.
    payment = m_db ? m_db->getPaymentById(paymentId, userId) : Payment();
    return payment.ptId != 0;
}

void PaymentService::onPaymentProcessFinished(bool isSuccess)
{
    if (!m_paymentProcess)
        return;
    // Copied before the release, which may destroy the process. The signal goes out last, so a
    // slot that starts the next payment finds none held, and its new process is not released here.
    const Provider provider = m_paymentProcess->provider();
    releasePaymentProcess();
    emit paymentRegistered(provider, isSuccess);
}

void PaymentService::onPaymentProcessPrintReceipt(PrintablePaymentReceipt receipt)
{
    m_printService->printReceipt(receipt);
}

void PaymentService::onReceiptPrinted(PrintablePaymentReceipt receipt)
{
    if (!receipt.isDueReceipt || receipt.paymentId <= 0 || !m_db)
        return;
    if (receipt.isSale ? m_db->setReceiptPrinted(receipt.paymentId, receipt.userId)
                       : m_db->setReturnPrinted(receipt.paymentId, receipt.userId))
        return;
    // The paper is already out, so nothing is undone or tried again: the log keeps the payment and
    // operator, and the signal warns against a second print.
    defaultLog.error(Q_FUNC_INFO, QStringLiteral("%1 of payment %2 of operator %3 printed but not recorded")
                                      .arg(receipt.isSale ? QStringLiteral("Receipt") : QStringLiteral("Return check"))
                                      .arg(receipt.paymentId)
                                      .arg(receipt.userId));
    emit receiptNotRecorded(
        (receipt.isSale ? tr("The receipt of payment No. %1 was printed, but this could not be recorded with the "
                             "payment: the payment may still be named as one whose receipt is not printed. Give the "
                             "customer the receipt printed now; do not print it again.")
                        : tr("The return check of payment No. %1 was printed, but this could not be recorded with "
                             "the payment: the payment may still be named as one whose return check is not printed. "
                             "Give the customer the return check printed now; do not print it again."))
            .arg(receipt.paymentId));
}

QSharedPointer<AbstractPaymentProcess> PaymentService::createPaymentProcess(const Provider& provider)
{
    bool started = false;
    const QString ownScheme = provider.providerId.toLower();
    // A provider whose id, in lower case, names a known flow runs that flow. With id Water and a
    // known scheme water, water is started and paySchemas is not looked at, unless the start
    // throws CreateProcessException.
    if (!ownScheme.isEmpty() && !serviceFlows.contains(ownScheme) && m_providerRepository->hasPayScheme(ownScheme)) {
        try {
            m_processManager->startProcess(ownScheme);
            started = true;
        } catch (const CreateProcessException&) {
            // Not a process after all: the provider's schemes decide.
        }
    }
    // Here a CreateProcessException is not caught and goes on to the caller.
    if (!started)
        m_processManager->startProcess(chooseScheme(provider.paySchemas));

    // objectCast yields null when the manager's current flow is not a payment process, which is
    // refused before anything is set or connected.
    const QSharedPointer<AbstractPaymentProcess> process =
        m_processManager->currentProcess().objectCast<AbstractPaymentProcess>();
    if (!process)
        throw PaymentServiceException(tr("Payment process creation error"));

    process->setUserCurrencyId(m_db ? m_db->getActiveUserCurrencyId() : -1);
    process->setProvider(provider);
    process->setNeedEnterCustomerPhone(m_printService->defaultPrinterKind() == onlineFiscalRegister);

    // Connected before the caller starts the process, so an end or a print during start() is not
    // missed. The connections are kept for releasePaymentProcess() to cut.
    m_processConnections << connect(process.data(), &AbstractPaymentProcess::printReceipt, this,
                                    &PaymentService::onPaymentProcessPrintReceipt)
                         << connect(process.data(), &OperationFlow::processFinished, this,
                                    &PaymentService::onPaymentProcessFinished);
    return process;
}

QString PaymentService::chooseScheme(const QStringList& schemes) const
{
    // mts wins wherever it stands in the list; otherwise the first known scheme does. From Card
    // and MTS, both known, comes mts; with mts unknown, card. The answer is in lower case either
    // way.
    if (schemes.contains(mtsScheme, Qt::CaseInsensitive) && m_providerRepository->hasPayScheme(mtsScheme))
        return mtsScheme;
    for (const QString& scheme : schemes) {
        if (m_providerRepository->hasPayScheme(scheme))
            return scheme.toLower();
    }
    throw PaymentServiceException(tr("Payment process creation error"));
}

void PaymentService::releasePaymentProcess()
{
    // With nothing held the call does nothing. Cutting the connections first keeps a process that
    // lives on elsewhere from reporting to this service, as reset() drops only the service's own
    // reference.
    if (!m_paymentProcess)
        return;
    for (const QMetaObject::Connection& connection : qAsConst(m_processConnections))
        disconnect(connection);
    m_processConnections.clear();
    m_paymentProcess.reset();
}

bool PaymentService::getOwnPayment(qlonglong paymentId, qint32 userId, Payment& payment)
{
    // The history may offer another operator's payment: it stays untouched.
    const qint32 signedIn = m_db ? m_db->getActiveUserId() : -1;
    // Without a database signedIn is -1, and a userId of -1 would equal it: the second test turns
    // that away too.
    if (userId != signedIn || signedIn <= 0) {
        defaultLog.warn(Q_FUNC_INFO, QStringLiteral("Payment %1 of operator %2 refused to operator %3")
                                         .arg(paymentId)
                                         .arg(userId)
                                         .arg(signedIn));
        return false;
    }
    return getPayment(paymentId, signedIn, payment) && payment.userId == signedIn;
}

void PaymentService::runOnPayment(const Payment& payment, const Provider& provider,
                                  const std::function<bool(AbstractPaymentProcess&)>& call)
{
    // Callers have read the payment through getOwnPayment(), which succeeds only with a database,
    // so m_db is used below untested.
    releasePaymentProcess();
    const QSharedPointer<AbstractPaymentProcess> process = createPaymentProcess(provider);
    m_paymentProcess = process;
    // Whatever day it is of, what its receipt, return or order prints is
    // its customer's.
    CustomerValues::remember(m_db->findPaymentById(payment.ptId, payment.userId));
    // On true the process stays held, since it may go on after this call, until its end is
    // reported.
    if (!call(*process)) {
        releasePaymentProcess();
        throw PaymentServiceException(tr("Operation not supported for this payment"));
    }
}
