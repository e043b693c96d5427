#include "fiscalprinterdevice.h"

namespace DeviceCore {

namespace {

constexpr int maxRepairPasses = 4;

} // namespace

FiscalPrinterDevice::FiscalPrinterDevice(QObject* parent)
    : PrinterDevice(parent)
{
}

bool FiscalPrinterDevice::tryOpenCheck(bool forSale)
{
    if (openCheck(forSale))
        return true;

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
