/*
 * Holds the line settings of a serial port and converts them to and from a hash of texts. Opening
 * the port and moving bytes are left to derived classes. The setters and settingsFromHash() only
 * change fields, and nothing here applies them to a line that is already open.
 */
#include "abstractserialport.h"

#include <logging/logger.h>

namespace PortSystem {

namespace {

// These names are the stored form of the settings. Renaming one of the first five makes settings
// saved before be refused; renaming the timeout key makes their timeout be ignored.
const QString baudRateKey = QStringLiteral("BaudRate");
const QString dataBitsKey = QStringLiteral("DataBits");
const QString parityKey = QStringLiteral("Parity");
const QString stopBitsKey = QStringLiteral("StopBits");
const QString flowKey = QStringLiteral("Flow");
const QString timeoutKey = QStringLiteral("Timeout");

// Stored values are read without a range check: whatever is out of range
// meets open()'s mapping. Empty or non-numeric text reads as 0.
int toNumber(const QString& text)
{
    return text.toInt(nullptr, 10);
}

} // namespace

AbstractSerialPort::AbstractSerialPort(const QString& name)
    : AbstractPort(name)
{
}

bool AbstractSerialPort::settingsFromHash(QHash<QString, QString> settings)
{
    // The timeout is not among the required keys, since a hash without it is accepted.
    const QStringList lineKeys = {baudRateKey, stopBitsKey, dataBitsKey, parityKey, flowKey};
    bool allPresent = true;
    bool allEmpty = true;
    for (const QString& key : lineKeys) {
        if (!settings.contains(key))
            allPresent = false;
        else if (!settings.value(key).isEmpty())
            allEmpty = false;
    }
    // All five keys must be there, and at least one must have text: "9600" for the baud rate and
    // four empty texts pass, and those four then read as 0. The check comes before the first
    // assignment, so a refused hash leaves the current settings untouched.
    if (!allPresent || allEmpty) {
        m_logger->error(QStringLiteral(
            "SerialPortSettings: Fail load serial port settigns from hash.Incorrect hash data"));
        return false;
    }

    m_baudRate = static_cast<BaudRate>(toNumber(settings.value(baudRateKey)));
    m_stopBits = static_cast<StopBits>(toNumber(settings.value(stopBitsKey)));
    m_dataBits = static_cast<DataBits>(toNumber(settings.value(dataBitsKey)));
    m_parity = static_cast<Parity>(toNumber(settings.value(parityKey)));
    m_flowControl = static_cast<Flow>(toNumber(settings.value(flowKey)));
    const QString timeout = settings.value(timeoutKey);
    // A missing or empty timeout keeps the current one, unlike the line settings, which are
    // overwritten even by empty text.
    if (!timeout.isEmpty())
        m_timeout = toNumber(timeout);
    return true;
}

QHash<QString, QString> AbstractSerialPort::settingsToHash() const
{
    // The enums are written as their integer values in decimal, the form toNumber() reads, so the
    // result can be passed to settingsFromHash().
    return {
        {baudRateKey, QString::number(m_baudRate)},
        {stopBitsKey, QString::number(m_stopBits)},
        {dataBitsKey, QString::number(m_dataBits)},
        {parityKey, QString::number(m_parity)},
        {flowKey, QString::number(m_flowControl)},
        {timeoutKey, QString::number(m_timeout)},
    };
}

bool AbstractSerialPort::isValidSettings() const
{
    // One setting that differs from its NotSet value is enough for true; the timeout is not looked
    // at.
    return m_baudRate != BaudRateNotSet || m_dataBits != DataBitsNotSet
        || m_parity != ParityNotSet || m_stopBits != StopBitsNotSet
        || m_flowControl != FlowNotSet;
}

void AbstractSerialPort::setBaudRate(BaudRate baudRate)
{
    m_baudRate = baudRate;
}

BaudRate AbstractSerialPort::baudRate() const
{
    return m_baudRate;
}

void AbstractSerialPort::setDataBits(DataBits dataBits)
{
    m_dataBits = dataBits;
}

DataBits AbstractSerialPort::dataBits() const
{
    return m_dataBits;
}

void AbstractSerialPort::setParity(Parity parity)
{
    m_parity = parity;
}

Parity AbstractSerialPort::parity() const
{
    return m_parity;
}

void AbstractSerialPort::setStopBits(StopBits stopBits)
{
    m_stopBits = stopBits;
}

StopBits AbstractSerialPort::stopBits() const
{
    return m_stopBits;
}

void AbstractSerialPort::setFlowControl(Flow flow)
{
    m_flowControl = flow;
}

Flow AbstractSerialPort::flowControl() const
{
    return m_flowControl;
}

void AbstractSerialPort::setTimeout(int timeout)
{
    // Stored as given, without a range check. readCommand() waits by its own argument, not by this
    // value.
    m_timeout = timeout;
}

int AbstractSerialPort::timeout() const
{
    return m_timeout;
}

} // namespace PortSystem
