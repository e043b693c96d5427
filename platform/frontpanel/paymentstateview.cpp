#include "paymentstateview.h"

#include "frontpanelstyle.h"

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

QString PaymentStateView::text(const FindedPayment &payment)
{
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

QList<PaymentStateCode::CodeId> PaymentStateView::reportStates()
{
    return {PaymentStateCode::PsComplete,       PaymentStateCode::PsPrepared, PaymentStateCode::PsChecking,
            PaymentStateCode::PsPaying,         PaymentStateCode::PsStatus,   PaymentStateCode::PsStatusChecking,
            PaymentStateCode::PsChecked,        PaymentStateCode::PsCheckError, PaymentStateCode::PsPayError,
            PaymentStateCode::PsError,          PaymentStateCode::PsReturned};
}
