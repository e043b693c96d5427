/*
 * Finds and opens the connection to the register. On the COM-driver port, enable() goes through
 * the logical devices stored in the driver; on a serial port, findOnSerialPort() connects directly
 * and then stores that connection. Both ways end in connectDevice(), which alone sets m_isEnable
 * and the storage flag. The steps talk to each other through the driver's properties, which later
 * calls overwrite, so values are copied into locals before the next driver call.
 */
#include "shtrihbridgefz54.h"

#include <common/settingkey.h>
#include <portcore/abstractserialport.h>
#include <portcore/activexport.h>
#include <settings/inisetting.h>

namespace {

// What a direct serial connection uses, and the name of the logical device
// stored for it.
constexpr int serialConnectionType = 0;
constexpr int serialTimeout = 300;
constexpr int defaultProtocolType = 0;
const QString serialComputerName = QStringLiteral("localhost");
const QString storedConnectionName = QStringLiteral("Default KKM connection to COM");

// Used only as text in the log messages of createLD() and setActiveLD().
const QString createLDSignature =
    QStringLiteral("bool ShtrihBridgeFZ54::createLD(int, int, int, int, int, QString, int)");
const QString setActiveLDSignature = QStringLiteral("bool ShtrihBridgeFZ54::setActiveLD(int)");

} // namespace

// A password that has been set wins over the stored one. Reading the setting at each call lets a
// changed value work at the next connection without a restart.
QString ShtrihBridgeFZ54::connectionPassword() const
{
    if (!m_accessPassword.isEmpty())
        return m_accessPassword;
    return IniSetting().getValue(SettingKey::ShtrihAccessPassword);
}

bool ShtrihBridgeFZ54::bindDriverOnce()
{
    if (!m_driver.isNull())
        return true;
    if (!bindDriver())
        return false;
    // Runs only on the call that binds the driver. Its result is ignored: a bound driver counts as
    // success even if the parameters did not load.
    callDriverMethod("LoadParams()");
    return true;
}

bool ShtrihBridgeFZ54::enable()
{
    if (m_isEnable)
        return true;
    if (!bindDriverOnce())
        return false;

    // Stays false for a port of neither kind, which then ends in "Fail enable".
    bool connected = false;
    // The scan runs only after the active device has failed, and the false argument keeps it from
    // trying that device a second time.
    if (dynamic_cast<PortSystem::ActiveXPort*>(m_port.data()))
        connected = connectActiveLogicalDevice() || scanLogicalDevices(false) != -1;
    else if (dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data()))
        connected = findOnSerialPort(m_port);
    if (!connected) {
        logError(QStringLiteral("Fail enable"));
        return false;
    }
    logInfo(QStringLiteral("Enabled"));
    return true;
}

bool ShtrihBridgeFZ54::scanOnCurrentPort()
{
    // A logical device brings its own speed, so there are no serial speeds to go through and one
    // attempt is enough.
    if (dynamic_cast<PortSystem::ActiveXPort*>(m_port.data()))
        return tryConnect();
    if (dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data()))
        return PrinterDevice::scanOnCurrentPort();
    return false;
}

bool ShtrihBridgeFZ54::prepareDeviceBeforeSearch()
{
    if (!bindDriverOnce())
        return false;
    logInfo(QStringLiteral("Load and show driver property form"));
    callDriverMethod("ReadParams()");
    callDriverMethod("LoadParams()");
    // Only the result of showing the form is returned; failures of the two parameter calls before
    // it are ignored.
    const bool shown = callDriverMethod("ShowProperties()");
    logInfo(QStringLiteral("Driver property form closed"));
    return shown;
}

// All the settings must be in the driver before Connect(), which takes no arguments. On failure
// m_isEnable is left as it was, so a later enable() can try again.
bool ShtrihBridgeFZ54::connectDevice(int comNumber, int baudRateCode, int connectionType, int timeout,
                                     const QString& computerName, int protocolType)
{
    setDriverProperty("ComNumber", comNumber);
    setDriverProperty("BaudRate", baudRateCode);
    setDriverProperty("Password", connectionPassword());
    setDriverProperty("ConnectionType", connectionType);
    setDriverProperty("Timeout", timeout);
    setDriverProperty("ComputerName", computerName);
    setDriverProperty("ProtocolType", protocolType);
    if (!callDriverMethod("Connect()")) {
        logError(QStringLiteral("Fail connect to KKM with settings: port=COM%1 baudRate=%2 connectionType=%3 "
                                "timeout=%4 computerName=%5 protocolType=%6")
                     .arg(QString::number(comNumber), QString::number(baudRateCode), QString::number(connectionType),
                          QString::number(timeout), computerName, QString::number(protocolType)));
        return false;
    }
    logInfo(QStringLiteral("Success connection"));
    m_deviceName = readProperty("UDescription").toString();
    m_firmwareText = readProperty("ECRSoftVersion").toString();

    // A register without a fiscal storage has no serial number to give; a
    // failed query does not fail the connection.
    m_onlineReceiptSupported = false;
    // The flag has been cleared first, so a failed query cannot leave the answer of a previously
    // connected register. A query that succeeds but gives an empty serial number also counts as no
    // storage.
    if (callDriverMethod("FNGetSerial()"))
        m_onlineReceiptSupported = !readProperty("SerialNumber").toString().isEmpty();
    logInfo(QStringLiteral("This KKM %1 support online receipt")
                .arg(m_onlineReceiptSupported ? QString() : QStringLiteral("NOT ")));
    m_isEnable = true;
    return true;
}

bool ShtrihBridgeFZ54::findOnSerialPort(const QSharedPointer<PortSystem::AbstractPort>& port)
{
    // A null port or one that is not serial gives a null pointer and is reported like missing
    // settings.
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
    if (!serial || !serial->isValidSettings()) {
        setError(UnknowError, QStringLiteral("Port settings is empty"));
        return false;
    }
    logInfo(QStringLiteral("Find KKM on port %1 with baudRate %2").arg(serial->name()).arg(serial->baudRate()));
    int com = 0;
    if (!comNumber(serial->name(), &com)) {
        setError(UnknowError, QStringLiteral("Don't get port number for port %1").arg(serial->name()));
        return false;
    }
    if (!connectDevice(com, baudRateCode(serial->baudRate()), serialConnectionType, serialTimeout,
                       serialComputerName, defaultProtocolType)) {
        return false;
    }
    // The connection is kept in the driver as its active logical device;
    // the register stays connected whether or not that works.
    const int count = countLogicalDevices();
    // Indices run from 0, so the present count is the index of the device to be added: with two
    // stored, at 0 and 1, the new one gets 2. A count of -1 means the driver did not answer, and
    // storing is skipped.
    if (count != -1
        && createLD(count, com, baudRateCode(serial->baudRate()), serialConnectionType, serialTimeout,
                    serialComputerName, defaultProtocolType)) {
        setActiveLD(count);
    }
    return true;
}

// A logical device has both a number, which the driver hands out, and an index, its place in the
// list. The free number is asked for first and then written together with the other values before
// AddLD().
bool ShtrihBridgeFZ54::createLD(int index, int comNumber, int baudRateCode, int connectionType, int timeout,
                                const QString& computerName, int protocolType)
{
    logInfo(QStringLiteral("Start %1 with index %2").arg(createLDSignature).arg(index));
    if (!callDriverMethod("GetFreeLDNumber()"))
        return false;
    const int number = readProperty("LDNumber").toInt();
    setDriverProperty("LDName", storedConnectionName);
    setDriverProperty("LDComNumber", comNumber);
    setDriverProperty("LDBaudrate", baudRateCode);
    setDriverProperty("LDComputerName", computerName);
    setDriverProperty("LDTimeout", timeout);
    setDriverProperty("LDNumber", number);
    setDriverProperty("LDIndex", index);
    setDriverProperty("LDConnectionType", connectionType);
    setDriverProperty("ProtocolType", protocolType);
    const bool added = callDriverMethod("AddLD()");
    logInfo(QStringLiteral("Complite %1 %2")
                .arg(createLDSignature, added ? QStringLiteral(" success") : QStringLiteral(" fail")));
    // Runs whether or not AddLD() succeeded; the return value speaks only of adding, not of
    // saving.
    callDriverMethod("SaveParams()");
    return added;
}

bool ShtrihBridgeFZ54::setActiveLD(int index)
{
    logInfo(QStringLiteral("Start %1 with index %2").arg(setActiveLDSignature).arg(index));
    // The escape settings are read before LDIndex and EnumLD() move the driver on to another
    // device.
    if (!callDriverMethod("GetParamLD()"))
        return false;
    const QString escapeIp = readProperty("LDEscapeIP").toString();
    const int escapePort = readProperty("LDEscapePort").toInt();
    const int escapeTimeout = readProperty("LDEscapeTimeout").toInt();
    setDriverProperty("LDIndex", index);
    if (!callDriverMethod("EnumLD()"))
        return false;
    // Callers know the index, so EnumLD() is used to find the number that belongs to it, and that
    // number is set before SetActiveLD().
    const int number = readProperty("LDNumber").toInt();
    setDriverProperty("EscapeIP", escapeIp);
    setDriverProperty("EscapePort", escapePort);
    setDriverProperty("LDEscapeTimeout", escapeTimeout);
    setDriverProperty("LDNumber", number);
    const bool activated = callDriverMethod("SetActiveLD()");
    callDriverMethod("SaveParams()");
    logInfo(QStringLiteral("Complite %1 %2")
                .arg(setActiveLDSignature, activated ? QStringLiteral(" success") : QStringLiteral(" fail")));
    return activated;
}

// Has EnumLD() load the stored values of the device at this index and passes them to
// connectDevice().
bool ShtrihBridgeFZ54::connectLogicalDevice(int index)
{
    logInfo(QStringLiteral("Connect to Logical device with index %1").arg(index));
    setDriverProperty("LDIndex", index);
    if (!callDriverMethod("EnumLD()")) {
        logError(QStringLiteral("Fail read info on active Logical device"));
        return false;
    }
    const int number = readProperty("LDNumber").toInt();
    const QString name = readProperty("LDName").toString();
    const int com = readProperty("LDComNumber").toInt();
    // Despite its name this is the driver's speed code, not a speed: createLD() stores the result
    // of baudRateCode() in it. It therefore goes to connectDevice() unconverted.
    const int baudRate = readProperty("LDBaudrate").toInt();
    const QString computerName = readProperty("LDComputerName").toString();
    const int timeout = readProperty("LDTimeout").toInt();
    const int connectionType = readProperty("LDConnectionType").toInt();
    // Passing all the strings to one arg() call replaces the placeholders in a single pass, so a
    // device name that contains "%4" is not itself expanded.
    logInfo(QStringLiteral("Logical device: number is %1 (index=%2): LDName=\"%3\" LDComNumber=%4 LDBounfrate=%5 "
                           "LDComputerName=\"%6\" LDTimeout=%7 LDConnectionType=%8")
                .arg(QString::number(number), QString::number(index), name, QString::number(com),
                     QString::number(baudRate), computerName, QString::number(timeout),
                     QString::number(connectionType)));
    // The protocol type is not read from the logical device; the default is used for every one.
    return connectDevice(com, baudRate, connectionType, timeout, computerName, defaultProtocolType);
}

bool ShtrihBridgeFZ54::connectActiveLogicalDevice()
{
    logInfo(QStringLiteral("Attepmt connect to Active Logical device"));
    setDriverProperty("Password", connectionPassword());
    if (!callDriverMethod("GetActiveLD()")) {
        logError(QStringLiteral("Fail find info on Logical device"));
        return false;
    }
    // GetActiveLD() leaves the index of the active device in LDIndex, from where it is read.
    return connectLogicalDevice(readProperty("LDIndex").toInt());
}

int ShtrihBridgeFZ54::countLogicalDevices()
{
    if (!callDriverMethod("GetCountLD()")) {
        logError(QStringLiteral("Fail read count Logical devices"));
        return -1;
    }
    // 0 is a valid answer, an empty list, and must be kept apart from the -1 of a failed call.
    return readProperty("LDCount").toInt();
}

int ShtrihBridgeFZ54::scanLogicalDevices(bool tryActiveFirst)
{
    logInfo(QStringLiteral("Start scan Logical devices"));
    setDriverProperty("Password", connectionPassword());
    if (!callDriverMethod("GetActiveLD()")) {
        logError(QStringLiteral("Fail find info on Logical device"));
        return -1;
    }
    const int activeNumber = readProperty("LDNumber").toInt();
    // Copied before any attempt, because connectLogicalDevice() writes LDIndex.
    const int activeIndex = readProperty("LDIndex").toInt();
    const int count = countLogicalDevices();
    if (count == -1)
        return -1;
    logInfo(QStringLiteral("Finded %1 Logical devices. Active device number=%2 (index is %3)")
                .arg(QString::number(count), QString::number(activeNumber), QString::number(activeIndex)));
    // If this attempt succeeds the device is already the active one, so setActiveLD() is not
    // needed.
    if (tryActiveFirst && connectLogicalDevice(activeIndex))
        return activeIndex;
    for (int index = 0; index < count; ++index) {
        // The active device is skipped even when it was not tried here. With three devices and
        // active index 1, the loop tries 0 and then 2.
        if (index == activeIndex || !connectLogicalDevice(index))
            continue;
        logInfo(QStringLiteral("Finded Logical device with index %1").arg(index));
        // Makes the device that answered the first choice of the next connection. The result is
        // ignored, since the register is connected either way.
        setActiveLD(index);
        return index;
    }
    logInfo(QStringLiteral("Fail find Logical device"));
    return -1;
}
