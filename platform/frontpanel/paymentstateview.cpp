#include "paymentstateview.h"

#include "frontpanelstyle.h"

#include <common/clock.h>
#include <common/utillity.h>

#include <QCoreApplication>

PaymentStateView::Group PaymentStateView::group(PaymentStateCode::CodeId state)
{
    switch (state) {
    case PaymentStateCode::PsComplete:
        return Completed;
    case PaymentStateCode::PsPrepared:
    case PaymentStateCode::PsChecking:
    case PaymentStateCode::PsChecked:
    case PaymentStateCode::PsPaying:
    case PaymentStateCode::PsStatus:
    case PaymentStateCode::PsStatusChecking:
        return InProgress;
    case PaymentStateCode::PsCheckError:
    case PaymentStateCode::PsPayError:
    case PaymentStateCode::PsError:
        return Failed;
    case PaymentStateCode::PsReturned:
        return Returned;
    default:
        return Other;
    }
}

QString PaymentStateView::groupKey(PaymentStateCode::CodeId state)
{
    switch (group(state)) {
    case Completed:
        return QStringLiteral("completed");
    case InProgress:
        return QStringLiteral("progress");
    case Failed:
        return QStringLiteral("failed");
    case Returned:
        return QStringLiteral("returned");
    case Other:
        break;
    }
    return QStringLiteral("other");
}

QString PaymentStateView::text(PaymentStateCode::CodeId state)
{
    switch (state) {
    case PaymentStateCode::PsComplete:
        return QCoreApplication::translate("PaymentStateView", "Paid");
    case PaymentStateCode::PsPrepared:
    case PaymentStateCode::PsChecking:
        return QCoreApplication::translate("PaymentStateView", "Checking");
    case PaymentStateCode::PsChecked:
    case PaymentStateCode::PsPaying:
        return QCoreApplication::translate("PaymentStateView", "Paying");
    case PaymentStateCode::PsStatus:
    case PaymentStateCode::PsStatusChecking:
        return QCoreApplication::translate("PaymentStateView", "Awaiting result");
    case PaymentStateCode::PsCheckError:
        return QCoreApplication::translate("PaymentStateView", "Check failed");
    case PaymentStateCode::PsPayError:
        return QCoreApplication::translate("PaymentStateView", "Payment failed");
    case PaymentStateCode::PsError:
        return QCoreApplication::translate("PaymentStateView", "Error");
    case PaymentStateCode::PsDeleted:
        return QCoreApplication::translate("PaymentStateView", "Cancelled");
    case PaymentStateCode::PsReturned:
        return QCoreApplication::translate("PaymentStateView", "Returned");
    case PaymentStateCode::PsUndefined:
        break;
    }
    return QCoreApplication::translate("PaymentStateView", "Unknown");
}

namespace {

// The request at which a failed payment failed, as what is stored with it
// tells: a check-only payment failed its check; a request the gateway
// answered with success while the payment's state is a failure is the
// gateway's final word on a payment it had taken; otherwise the request
// refused: the pay request (state 6), or the cash-in, unless the gateway had
// given the payment its number, when a status request refused it.
QString failureText(const FindedPayment &payment)
{
    if (payment.stateId == PaymentStateCode::PsError)
        return QCoreApplication::translate("PaymentStateView", "Error");
    if (payment.onlyCheck)
        return QCoreApplication::translate("PaymentStateView", "Check failed");
    if (payment.payResultCode == PaymentResultCode::Success
        || (payment.stateId == PaymentStateCode::PsCheckError && payment.serverPtId != 0))
        return QCoreApplication::translate("PaymentStateView", "Accepted, then refused by the gateway");
    if (payment.stateId == PaymentStateCode::PsPayError)
        return QCoreApplication::translate("PaymentStateView", "Payment failed");
    return QCoreApplication::translate("PaymentStateView", "Not accepted by the gateway");
}

} // namespace

QString PaymentStateView::text(const FindedPayment &payment)
{
    if (group(payment.stateId) == Failed)
        return failureText(payment);
    if (!payment.payOut || payment.stateId != PaymentStateCode::PsComplete)
        return text(payment.stateId);
    if (payment.awaitsCashHandOut())
        return QCoreApplication::translate("PaymentStateView", "Paid by the gateway, cash not handed out");
    if (payment.cashOutOrderMissing())
        return QCoreApplication::translate("PaymentStateView", "Paid out, cash-out order not printed");
    return QCoreApplication::translate("PaymentStateView", "Paid out");
}

QString PaymentStateView::amountText(const FindedPayment &payment)
{
    if (!payment.amountRead)
        return FrontPanelStyle::unreadFigure();
    if (payment.payOut)
        return Utillity::toAmountText(-payment.payOutAmount);
    return Utillity::toAmountText(payment.dealerToPay);
}

QString PaymentStateView::commissionText(const FindedPayment &payment)
{
    return payment.commissionRead ? Utillity::toAmountText(payment.dealerCommission) : FrontPanelStyle::unreadFigure();
}

QString PaymentStateView::fiscalCheckText(const FiscalCheckOutcome &check)
{
    switch (check.state) {
    case FiscalCheckOutcome::UnderWay:
        return QCoreApplication::translate("PaymentStateView", "Fiscal check being printed");
    case FiscalCheckOutcome::Unknown:
        return QCoreApplication::translate("PaymentStateView", "Fiscal check may have been issued: see the details");
    case FiscalCheckOutcome::Unsettled:
        return QCoreApplication::translate("PaymentStateView", "Fiscal check not settled: see the details");
    case FiscalCheckOutcome::NotIssued:
        return QCoreApplication::translate("PaymentStateView", "Fiscal check not issued, can be printed again");
    case FiscalCheckOutcome::Issued:
        return QCoreApplication::translate("PaymentStateView", "Fiscal check issued");
    case FiscalCheckOutcome::NoRecord:
        break;
    }
    return QString();
}

QString PaymentStateView::fiscalCheckGroupKey(const FiscalCheckOutcome &check)
{
    switch (check.state) {
    case FiscalCheckOutcome::Issued:
        return QStringLiteral("completed");
    case FiscalCheckOutcome::NotIssued:
        return QStringLiteral("failed");
    default:
        return QStringLiteral("progress");
    }
}

QString PaymentStateView::printingText(const PrintingDocument &document)
{
    if (!document.isSet())
        return QString();
    if (!document.isSale)
        return QCoreApplication::translate("PaymentStateView", "Return check being printed");
    return document.onFiscalRegister ? QCoreApplication::translate("PaymentStateView", "Fiscal check being printed")
                                     : QCoreApplication::translate("PaymentStateView", "Receipt being printed");
}

QString PaymentStateView::requestText(const FindedPayment &payment)
{
    const PaymentInRequest &request = payment.request;
    if (request.stage == PaymentInRequest::Held)
        return QCoreApplication::translate("PaymentStateView", "Waiting for the one-time password: goes once it is "
                                                               "entered");
    if (request.stage == PaymentInRequest::Sent && request.byEndedRun)
        return QCoreApplication::translate("PaymentStateView", "No answer to a request of an earlier run: sent "
                                                               "again at %1")
            .arg(momentText(request.sentAgainAt));
    if (request.stage == PaymentInRequest::HeldByEndedRun)
        return QCoreApplication::translate("PaymentStateView", "Held for the one-time password by an earlier run: "
                                                               "goes with the next sending");
    return QString();
}

QString PaymentStateView::requestDetails(const FindedPayment &payment)
{
    const PaymentInRequest &request = payment.request;
    const QString since = momentText(payment.stateUpdate);
    switch (request.stage) {
    case PaymentInRequest::Held:
        return QCoreApplication::translate("PaymentStateView", "Held in the program until the one-time password is "
                                                               "entered: it goes then, and in no other request "
                                                               "meanwhile.");
    case PaymentInRequest::Sent:
        if (request.byEndedRun)
            return QCoreApplication::translate("PaymentStateView",
                                               "Sent at %1 by a run of the program that has ended, whose answer "
                                               "does not come: the program sends it again itself at %2.")
                .arg(since, momentText(request.sentAgainAt));
        return QCoreApplication::translate("PaymentStateView", "On its way to the gateway since %1, waiting for its "
                                                               "answer. If none has come by %2, the program sends "
                                                               "it again itself.")
            .arg(since, momentText(request.sentAgainAt));
    case PaymentInRequest::Hanging:
        return QCoreApplication::translate("PaymentStateView", "No answer since %1: the program sends it again with "
                                                               "its next cycle.")
            .arg(since);
    case PaymentInRequest::HeldByEndedRun:
        return QCoreApplication::translate("PaymentStateView", "Held in the program for the one-time password when "
                                                               "its run ended, and never sent: the program sends it "
                                                               "with its next cycle, after the password if the "
                                                               "gateway asks for it again.");
    case PaymentInRequest::NotInRequest:
        break;
    }
    return QString();
}

QString PaymentStateView::momentText(const QDateTime &moment)
{
    // To the second: the program acts at that moment, not at the minute's
    // start.
    if (moment.date() == Clock::today())
        return moment.toString(QStringLiteral("HH:mm:ss"));
    return moment.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

QString PaymentStateView::documentText(const FindedPayment &payment)
{
    if (payment.printing.isSet())
        return printingText(payment.printing);
    if (payment.receiptNotPrinted)
        return QCoreApplication::translate("PaymentStateView", "Receipt not printed");
    if (payment.returnNotPrinted)
        return QCoreApplication::translate("PaymentStateView", "Return check not printed");
    return fiscalCheckText(payment.fiscalCheck);
}

QString PaymentStateView::documentGroupKey(const FindedPayment &payment)
{
    if (payment.printing.isSet())
        return QStringLiteral("progress");
    if (payment.receiptNotPrinted || payment.returnNotPrinted)
        return QStringLiteral("failed");
    return fiscalCheckGroupKey(payment.fiscalCheck);
}

QList<PaymentStateCode::CodeId> PaymentStateView::reportStates()
{
    return {PaymentStateCode::PsComplete,       PaymentStateCode::PsPrepared, PaymentStateCode::PsChecking,
            PaymentStateCode::PsPaying,         PaymentStateCode::PsStatus,   PaymentStateCode::PsStatusChecking,
            PaymentStateCode::PsChecked,        PaymentStateCode::PsCheckError, PaymentStateCode::PsPayError,
            PaymentStateCode::PsError,          PaymentStateCode::PsReturned};
}
