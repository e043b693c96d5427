/*
 * Carries out receipts, reports and queries on a register that may or may not have a fiscal
 * storage. The flag m_onlineReceiptSupported, set when a connection is made, picks the path: with
 * a storage the FN methods of the driver are used, without one the older report methods or the
 * base class. The flag is false before the first connection, so the methods that test it then
 * behave as for a register without a storage. printCalculationStateReport() is the shared last
 * step of both reports.
 */
#include "shtrihbridgefz54.h"

#include <com/comruntime.h>

namespace {

// Cash registers of a register with a fiscal storage: cash in and cash out.
constexpr int cashInRegister = 193;
constexpr int cashOutRegister = 195;
constexpr double cashRegisterScale = 10000.0;

// Each of the four flags is the opposite of the one in ShtrihBridge's profile. The values are
// positional and must keep the order of the DriverProfile members.
const ShtrihBridgeBase::DriverProfile fz54Driver = {
    /*successClearsError*/ true,
    /*readsByCall*/ false,
    /*choosesPaper*/ true,
    /*logsSessionFoundOpen*/ false,
};

} // namespace

ShtrihBridgeFZ54::ShtrihBridgeFZ54()
    : ShtrihBridgeBase(fz54Driver)
{
    // COM has to be initialised on a thread before objects are created there, so this comes ahead
    // of any binding of the driver by this class.
    Com::CoInitialize(nullptr);
    setAccessPassword(QString());
}

ShtrihBridgeFZ54::~ShtrihBridgeFZ54() = default;

QString ShtrihBridgeFZ54::pluginName() const
{
    return QStringLiteral("ShtrihBridgeFZ54");
}

int ShtrihBridgeFZ54::typeCode() const
{
    return 12;
}

QHash<int, QString> ShtrihBridgeFZ54::supportedModels()
{
    return {{1, QStringLiteral("Shtrikh-M_FZ54")}};
}

bool ShtrihBridgeFZ54::supportCreateONLineReceipt()
{
    return m_onlineReceiptSupported;
}

bool ShtrihBridgeFZ54::needPrepareDeviceBeforeSearch()
{
    return true;
}

void ShtrihBridgeFZ54::writeItem(const QString& itemName, double price, int quantity)
{
    setDriverProperty("StringForPrinting", itemName);
    // The price goes out unscaled, unlike in ShtrihBridge::writeItem(); only the cash registers
    // read in cashAmount() need a scale here.
    callSetter("SetPrice(double)", price);
    setDriverProperty("Quantity", quantity);
    setDriverProperty("Department", 0);
    for (const char* tax : {"Tax1", "Tax2", "Tax3", "Tax4"})
        setDriverProperty(tax, 0);
}

void ShtrihBridgeFZ54::writeCheckTotal(double amount)
{
    // The whole amount goes to the first sum; the other three are zeroed so that none keeps a
    // value from before.
    callSetter("SetSumm1(double)", amount);
    for (const char* setter : {"SetSumm2(double)", "SetSumm3(double)", "SetSumm4(double)"})
        callSetter(setter, 0.0);
    setDriverProperty("DiscountOnCheck", 0);
    for (const char* tax : {"Tax1", "Tax2", "Tax3", "Tax4"})
        setDriverProperty(tax, 0);
    // Replaces the item name that the last writeItem() left in this property.
    setDriverProperty("StringForPrinting", QStringLiteral(""));
}

bool ShtrihBridgeFZ54::startSession()
{
    if (!m_onlineReceiptSupported)
        return ShtrihBridgeBase::startSession();
    bool opened = callDriverMethod("FNBeginOpenSession()");
    logInfo(QStringLiteral("FNBeginOpenSession()"));
    // The storage opens a session in two steps, and the second is called only if the first
    // succeeded. The log line below is written either way, so it does not prove the call.
    if (opened)
        opened = callDriverMethod("FNOpenSession()");
    logInfo(QStringLiteral("FNOpenSession()"));
    return opened;
}

bool ShtrihBridgeFZ54::setCustomerEmailOrPhone(QString emailOrPhone)
{
    logInfo(QStringLiteral("Set customer Email or Phone"));
    if (!m_onlineReceiptSupported) {
        logError(QStringLiteral("KKM not support this method"));
        return false;
    }
    setDriverProperty("CustomerEmail", emailOrPhone);
    if (!waitPrinterReady() || !callDriverMethod("FNSendCustomerEmail()")) {
        logError(QStringLiteral("Fail set customer address: %1").arg(emailOrPhone));
        return false;
    }
    logInfo(QStringLiteral("Customer address setted: %1 ").arg(emailOrPhone));
    return true;
}

bool ShtrihBridgeFZ54::printCalculationStateReport()
{
    if (!m_onlineReceiptSupported)
        return false;
    bool printed = false;
    if (waitPrinterReady()) {
        printed = callDriverMethod("FNBeginCalculationStateReport()");
        logInfo(QStringLiteral("FNBeginCalculationStateReport"));
    }
    if (waitPrinterReady()) {
        // The report is built only if its beginning succeeded.
        if (printed)
            printed = callDriverMethod("FNBuildCalculationStateReport()");
        logInfo(QStringLiteral("FNBuildCalculationStateReport"));
    }
    return printed;
}

bool ShtrihBridgeFZ54::xReport()
{
    logInfo(QStringLiteral("Xreporting"));
    bool done = waitPrinterReady();
    if (done) {
        done = callDriverMethod("PrintReportWithoutCleaning()");
        logInfo(QStringLiteral("Xreport"));
    }
    // The flag is tested here as well because printCalculationStateReport() returns false without
    // a storage, which would turn a good X report into a failure.
    if (done && m_onlineReceiptSupported)
        done = printCalculationStateReport();
    if (!done) {
        logError(QStringLiteral("Fail XReport"));
        return false;
    }
    logInfo(QStringLiteral("X report complite"));
    return true;
}

bool ShtrihBridgeFZ54::zReport()
{
    logInfo(QStringLiteral("ZReporting"));
    bool done = waitPrinterReady();
    if (done && !m_onlineReceiptSupported) {
        done = callDriverMethod("PrintReportWithCleaning()");
        logInfo(QStringLiteral("ZReport"));
    } else if (done) {
        done = callDriverMethod("FNCloseSession()");
        logInfo(QStringLiteral("FNCloseSession"));
        // The session is already closed at this point. If the added report fails, zReport()
        // returns false all the same, so false does not prove that the session is still open.
        if (done)
            done = printCalculationStateReport();
    }
    if (!done) {
        logError(QStringLiteral("Fail ZReport"));
        return false;
    }
    logInfo(QStringLiteral("Session closed"));
    return true;
}

QString ShtrihBridgeFZ54::cashAmount()
{
    const QString failed = QStringLiteral("-1");
    if (!m_onlineReceiptSupported) {
        if (!callDriverMethod("GetEKLZCode2Report()")) {
            logError(QStringLiteral("Fail invoke EKLZ method"));
            return failed;
        }
        // Without a storage the two sums are used unscaled: 500 and 120.5 give "379.50".
        return QString::number(readProperty("Summ1").toDouble() - readProperty("Summ3").toDouble(), 'f', 2);
    }

    double contents[2] = {0, 0};
    const int registers[2] = {cashInRegister, cashOutRegister};
    for (int i = 0; i < 2; ++i) {
        // The driver has one property for the register number and one for the contents, so each
        // value is fetched before the next register is selected.
        setDriverProperty("RegisterNumber", registers[i]);
        if (!callDriverMethod("GetCashReg()")) {
            logError(QStringLiteral("Fail get cash amount for %1 register").arg(registers[i]));
            return failed;
        }
        contents[i] = readProperty("ContentsOfCashRegister").toDouble();
    }
    // Contents of 15000000 and 2500000 become 1500 and 250 and give "1250.00". Two decimals are
    // always written, so even a balance of minus one, "-1.00", differs from the failure text "-1".
    return QString::number(contents[0] / cashRegisterScale - contents[1] / cashRegisterScale, 'f', 2);
}

int ShtrihBridgeFZ54::countUnsynchronizedWithOFDPayments()
{
    logInfo(QStringLiteral("Get count unsynchronized payments with OFD"));
    if (!callDriverMethod("FNGetInfoExchangeStatus()")) {
        logError(QStringLiteral("Fail get count unsynchronized payments with OFD"));
        // Tells a failed query from a real count of 0.
        return -1;
    }
    return readProperty("MessageCount").toInt();
}
