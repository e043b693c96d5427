/*
 * Connects the bridge to a register and searches for one. enable() chooses the way by the port's
 * type: the devices stored in the driver, or the number and speed of a serial port. Both ways bind
 * the driver control first and end in connectCurrentDevice(), which sets m_isEnable; disable()
 * clears it. The search puts each candidate model and speed in place before it tries to connect.
 */
#include "atolbridge.h"

#include "atolmodels.h"

#include <com/comruntime.h>
#include <logging/logger.h>
#include <portcore/abstractserialport.h>
#include <portcore/activexport.h>

// COM has to be initialised on the calling thread before a control can be created there, hence the
// order.
bool AtolBridge::bindDriver(const QString& failureText)
{
    Com::CoInitialize(nullptr);
    if (m_driver.setControl(driverProgId))
        return true;
    setError(UnknowError, failureText);
    return false;
}

// Switches the device on and asks its status; only an answer makes the bridge enabled. The model
// and the online receipt support are read after that answer, and supportCreateONLineReceipt()
// later returns the value kept here.
bool AtolBridge::connectCurrentDevice()
{
    if (!setDriverProperty("DeviceEnabled", true) || !setDriverProperty("AccessPassword", m_accessPassword))
        return false;
    setDriverProperty("ModelCheck", true);
    if (!callDriverMethod("GetStatus()"))
        return false;
    setDriverProperty("ModelCheck", false);
    const int model = readProperty("UModel").toInt();
    m_onlineReceiptSupported = readProperty("Is54FZ").toBool();
    m_deviceName = AtolModels::name(model);
    m_isEnable = true;
    return true;
}

bool AtolBridge::connectWithDriverSettings()
{
    if (!bindDriver(QStringLiteral("Don't set control AddIn.FPrnM45")))
        return false;
    const int count = readProperty("DeviceCount").toInt();
    if (count == 0)
        return false;
    // Read before the loop, which overwrites the property. With three devices and current index 1,
    // the order of tries is 1, 0, 2.
    const int current = readProperty("CurrentDeviceIndex").toInt();
    if (connectCurrentDevice())
        return true;
    for (int index = 0; index < count; ++index) {
        if (index != current && setDriverProperty("CurrentDeviceIndex", index) && connectCurrentDevice())
            return true;
    }
    return false;
}

bool AtolBridge::connectWithPortSettings(const QSharedPointer<PortSystem::AbstractPort>& port)
{
    if (!bindDriver(QStringLiteral("Don't set control AddIn.FprnM45")))
        return false;
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
    if (!serial || !serial->isValidSettings()) {
        setError(UnknowError, QStringLiteral("Port settings is empty"));
        return false;
    }
    bool isNumber = false;
    // remove() changes the string it works on, so it gets a copy of the name. "COM12" gives 12; a
    // name with other letters left over is refused below.
    const int number = QString(serial->name()).remove(QStringLiteral("COM")).toInt(&isNumber, 10);
    if (!isNumber) {
        setError(UnknowError, QStringLiteral("Don't get port number for port %1").arg(serial->name()));
        return false;
    }
    // Port number and speed must be written before connectCurrentDevice() enables the device; the
    // first refused write ends the chain.
    return setDriverProperty("PortNumber", number) && setDriverProperty("BaudRate", baudRateCode(serial->baudRate()))
        && connectCurrentDevice();
}

// The driver takes a code, not the speed itself: 9600 becomes 7 and 115200 becomes 18. A speed not
// listed is logged and treated as 115200.
int AtolBridge::baudRateCode(int baudRate)
{
    switch (baudRate) {
    case 1200:
        return 3;
    case 2400:
        return 4;
    case 4800:
        return 5;
    case 9600:
        return 7;
    case 14400:
        return 9;
    case 19200:
        return 10;
    case 38400:
        return 12;
    case 57600:
        return 14;
    case 115200:
        return 18;
    default:
        m_logger->warn(QStringLiteral("%1 - Fail convert baudRate=%2. Unsupported this baud rate. Baud rate=115200")
                           .arg(logPrefix(), QString::number(baudRate)));
        return 18;
    }
}

bool AtolBridge::enable()
{
    if (m_isEnable)
        return true;
    // Stays false for a port of neither type, so enabling then fails as well.
    bool connected = false;
    if (dynamic_cast<PortSystem::ActiveXPort*>(m_port.data()))
        connected = connectWithDriverSettings();
    else if (dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data()))
        connected = connectWithPortSettings(m_port);
    if (!connected) {
        logError(QStringLiteral("Fail enable"));
        return false;
    }
    logInfo(QStringLiteral("Enabled"));
    return true;
}

void AtolBridge::disable()
{
    if (!m_isEnable)
        return;
    if (setDriverProperty("DeviceEnabled", false))
        logInfo(QStringLiteral("Disabled"));
    else
        logError(QStringLiteral("Fail disable"));
    // Cleared even when the driver refuses, so that the next enable() connects anew instead of
    // returning at once.
    m_isEnable = false;
}

bool AtolBridge::scanStopped()
{
    setError(UnknowError, QStringLiteral("Scan was stopped"));
    return false;
}

bool AtolBridge::scanOnCurrentPort()
{
    // Forgets a stop asked for before this search began.
    m_stopScan = false;
    // Here the settings are the driver's own, so there are no models or speeds to go through.
    if (dynamic_cast<PortSystem::ActiveXPort*>(m_port.data()))
        return tryConnect();
    // The port is held for the whole search, whoever replaces it meanwhile.
    const QSharedPointer<PortSystem::AbstractPort> port = m_port;
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
    if (!serial)
        return false;
    serial->setDataBits(PortSystem::Data8);
    serial->setFlowControl(PortSystem::NoFlowControl);
    serial->setParity(PortSystem::NoParity);
    serial->setStopBits(PortSystem::OneStop);

    // With no model chosen and only the eight built-in ones, this makes at most 28 tries: four
    // models at one speed and four at six.
    const QList<int> candidates = m_selectedModel != -1 ? QList<int>{m_selectedModel} : m_modelCodes;
    for (int model : candidates) {
        if (m_stopScan)
            return scanStopped();
        setDriverProperty("Model", model);
        for (int baudRate : AtolModels::searchBaudRates(model)) {
            if (m_stopScan)
                return scanStopped();
            // connectWithPortSettings() reads this speed back from the port and turns it into the
            // driver's code. After a success the port keeps the speed that worked.
            serial->setBaudRate(PortSystem::BaudRate(baudRate));
            if (tryConnect())
                return true;
        }
    }
    return false;
}
