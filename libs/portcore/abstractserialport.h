#pragma once

#include <portcore/abstractport.h>
#include <portcore/serialparameters.h>

namespace PortSystem {

// A serial port's line parameters. The setters only store: an open port is
// not reconfigured, the values take effect at the next open().
class PORTCORE_EXPORT AbstractSerialPort : public AbstractPort
{
public:
    explicit AbstractSerialPort(const QString& name);

    bool settingsFromHash(QHash<QString, QString> settings) override;
    QHash<QString, QString> settingsToHash() const override;
    // True when at least one line parameter is set (the time-out does not count).
    bool isValidSettings() const override;

    void setBaudRate(BaudRate baudRate);
    BaudRate baudRate() const;
    void setDataBits(DataBits dataBits);
    DataBits dataBits() const;
    void setParity(Parity parity);
    Parity parity() const;
    void setStopBits(StopBits stopBits);
    StopBits stopBits() const;
    void setFlowControl(Flow flow);
    Flow flowControl() const;
    void setTimeout(int timeout);
    int timeout() const;

private:
    BaudRate m_baudRate = BaudRateNotSet;
    DataBits m_dataBits = DataBitsNotSet;
    Parity m_parity = ParityNotSet;
    StopBits m_stopBits = StopBitsNotSet;
    Flow m_flowControl = FlowNotSet;
    int m_timeout = 100;
};

} // namespace PortSystem
