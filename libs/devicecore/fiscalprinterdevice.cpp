/*
 * Supplies the defaults that fiscal register drivers inherit: repairing the register's state until
 * a check opens, and judging a check whose close was not confirmed. The virtual calls made here
 * lead into the driver, whose lastPrinterError() steers the repair.
 */
#include "fiscalprinterdevice.h"

namespace DeviceCore {

namespace {

constexpr int maxRepairPasses = 4;

} // namespace

FiscalPrinterDevice::FiscalPrinterDevice(QObject* parent)
    : PrinterDevice(parent)
{
}

bool FiscalPrinterDevice::SentCheck::cashWitnesses(qint64 cashAfterCents) const
{
    // An unknown value proves nothing. With 100000 before and an amount of 2500, a sale needs
    // exactly 102500 afterwards, a return 97500.
    if (before.cashCents < 0 || amountCents < 0 || cashAfterCents < 0)
        return false;
    return cashAfterCents == before.cashCents + (isSale ? amountCents : -amountCents);
}

bool FiscalPrinterDevice::readRegisterNumber(QString& number)
{
    number.clear();
    return true;
}

FiscalPrinterDevice::ReceiptCounter FiscalPrinterDevice::counterBeforeClose()
{
    int session = 0;
    int document = 0;
    // The open check's own number: the one before it is the last receipt.
    if (!getCheckInfo(session, document) || session < 0 || document < 1)
        return {};
    // Open check 15 gives last receipt 14; check 1 gives 0, which still counts as known. Cash
    // stays -1.
    return {session, document - 1};
}

FiscalPrinterDevice::CheckOutcome FiscalPrinterDevice::settleCheck(const SentCheck& check, ReceiptCounter& now)
{
    Q_UNUSED(check)
    now = ReceiptCounter();
    const PrinterStates state = queryPrinterState();
    if (!state.testFlag(ConnectionYesState))
        return CheckOutcome::NotTold;
    // With no document open, the check may have been issued or not, and this default has no
    // counter to tell.
    if (!state.testFlag(CheckOpenedState))
        return CheckOutcome::Unsettled;
    // Still open, the check was never closed: it goes.
    if (!cancelCheck() || queryPrinterState().testFlag(CheckOpenedState))
        return CheckOutcome::NotTold;
    return CheckOutcome::NotIssued;
}

bool FiscalPrinterDevice::tryOpenCheck(bool forSale)
{
    if (openCheck(forSale))
        return true;

    // Errors may follow one another: a timed-out session gets a Z report, the next attempt reports
    // a closed session, and the second pass opens it.
    for (int pass = 0; pass < maxRepairPasses; ++pass) {
        const PrinterError error = lastPrinterError();
        bool repaired;
        switch (error) {
        case SessionTimeoutError:
            repaired = zReport();
            break;
        case SessionClosedError:
            repaired = openSession();
            break;
        case CheckOpenedError:
            repaired = cancelCheck();
            break;
        default:
            repaired = newDocument();
            break;
        }
        if (repaired && openCheck(forSale))
            return true;
        // The same error again: the same repair would not help.
        if (lastPrinterError() == error)
            break;
    }
    return false;
}

void FiscalPrinterDevice::setAccessPassword(const QString& password)
{
    m_accessPassword = password.isNull() ? QStringLiteral("") : password;
}

} // namespace DeviceCore
