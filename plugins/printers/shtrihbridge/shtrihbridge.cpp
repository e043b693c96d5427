/*
 * Works a fiscal register by setting driver properties, calling a driver method and reading
 * properties back. enable() narrows the port to a serial one, and connectDevice() binds the
 * driver, connects and reads the model code. moneyScale() derives from that code the factor by
 * which amounts are multiplied on the way out and divided on the way back, so a connection has to
 * come before any money is written or read.
 */
#include "shtrihbridge.h"

#include <portcore/abstractserialport.h>

namespace {

constexpr int tenThousandthsModel = 250;
constexpr double tenThousandths = 10000.0;

// The values are positional: their order has to follow the members of DriverProfile, and the
// labels are comments that the compiler does not check.
const ShtrihBridgeBase::DriverProfile oldDriver = {
    /*successClearsError*/ false,
    /*readsByCall*/ true,
    /*choosesPaper*/ false,
    /*logsSessionFoundOpen*/ true,
};

} // namespace

ShtrihBridge::ShtrihBridge()
    : ShtrihBridgeBase(oldDriver)
{
    m_accessPassword = QStringLiteral("");
}

ShtrihBridge::~ShtrihBridge() = default;

QString ShtrihBridge::pluginName() const
{
    return QStringLiteral("ShtrihBridge");
}

int ShtrihBridge::typeCode() const
{
    return 12;
}

QHash<int, QString> ShtrihBridge::supportedModels()
{
    return {{1, QStringLiteral("Shtrikh-M")}};
}

bool ShtrihBridge::setCustomerEmailOrPhone(QString)
{
    return false;
}

bool ShtrihBridge::supportCreateONLineReceipt()
{
    return false;
}

bool ShtrihBridge::needPrepareDeviceBeforeSearch()
{
    return false;
}

bool ShtrihBridge::prepareDeviceBeforeSearch()
{
    return false;
}

int ShtrihBridge::countUnsynchronizedWithOFDPayments()
{
    return 0;
}

double ShtrihBridge::moneyScale() const
{
    // The model code is 0 until a connection reads it, which gives the factor 1. For model 250 a
    // price of 12.5 goes out as 125000, and a cash figure of 1234500 comes back as "123.45".
    return m_modelCode == tenThousandthsModel ? tenThousandths : 1.0;
}

void ShtrihBridge::writeItem(const QString& itemName, double price, int quantity)
{
    setDriverProperty("StringForPrinting", itemName);
    setDriverProperty("Price", price * moneyScale());
    setDriverProperty("Quantity", quantity);
}

void ShtrihBridge::writeCheckTotal(double amount)
{
    setDriverProperty("Summ1", amount * moneyScale());
}

bool ShtrihBridge::enable()
{
    if (m_isEnable)
        return true;
    // A null port and a port of another kind both give a null pointer here and end in the "Fail
    // enable" branch.
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data());
    if (!serial || !connectDevice(serial)) {
        logError(QStringLiteral("Fail enable"));
        return false;
    }
    logInfo(QStringLiteral("Enabled"));
    return true;
}

bool ShtrihBridge::connectDevice(PortSystem::AbstractSerialPort* port)
{
    if (!bindDriver())
        return false;
    if (!port->isValidSettings()) {
        setError(UnknowError, QStringLiteral("Port settings is empty"));
        return false;
    }
    int com = 0;
    if (!comNumber(port->name(), &com)) {
        setError(UnknowError, QStringLiteral("Don't get port number for port %1").arg(port->name()));
        return false;
    }
    setDriverProperty("ComNumber", com);
    setDriverProperty("BaudRate", baudRateCode(port->baudRate()));
    setDriverProperty("Password", m_accessPassword);
    if (!callDriverMethod("Connect()"))
        return false;
    m_deviceName = readProperty("UDescription").toString();
    m_firmwareText = readProperty("ECRSoftVersion").toString();
    // Read before m_isEnable is set: from then on enable() returns early and would not fetch the
    // code that moneyScale() depends on.
    m_modelCode = readProperty("UModel").toInt();
    m_isEnable = true;
    return true;
}

bool ShtrihBridge::xReport()
{
    logInfo(QStringLiteral("Xreporting"));
    if (!waitPrinterReady() || !callDriverMethod("PrintReportWithoutCleaning()")) {
        logError(QStringLiteral("Fail XReport"));
        return false;
    }
    logInfo(QStringLiteral("Xreport"));
    return true;
}

bool ShtrihBridge::zReport()
{
    logInfo(QStringLiteral("ZReporting"));
    if (!waitPrinterReady() || !callDriverMethod("PrintReportWithCleaning()")) {
        logError(QStringLiteral("Fail ZReport"));
        return false;
    }
    logInfo(QStringLiteral("ZReport"));
    return true;
}

QString ShtrihBridge::cashAmount()
{
    if (!callDriverMethod("GetEKLZCode2Report")) {
        logError(QStringLiteral("Fail invoke EKLZ method"));
        return QStringLiteral("-1");
    }
    const double cash = readProperty("Summ1").toDouble() - readProperty("Summ3").toDouble();
    return QString::number(cash / moneyScale(), 'f', 2);
}
