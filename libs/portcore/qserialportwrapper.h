#pragma once

#include <portcore/abstractserialport.h>

class QSerialPort;

namespace PortSystem {

// A serial port over Qt's QSerialPort. The port is known by its name (which
// never holds "/", so its settings group never nests) and opened by its
// system location; a port made without a location opens by its name. A
// device that goes away (a USB adapter unplugged, the line closed at its
// other end) closes the port at once: its handle is dead, and held open it
// would keep the system from giving the device its name back when it
// returns. No wait on the port outlasts it.
class PORTCORE_EXPORT QSerialPortWrapper : public AbstractSerialPort
{
public:
    explicit QSerialPortWrapper(const QString& name, const QString& systemLocation = QString());
    ~QSerialPortWrapper() override;

    // Writes the whole command and waits up to 1000 ms for it to leave.
    bool sendCommand(const QByteArray& command) override;
    // Waits for the first burst of input (or msecs) unless bytes are buffered
    // already, and returns all buffered bytes.
    QByteArray readCommand(int msecs) override;
    // Also takes what the system holds for the line and Qt has not taken yet.
    QByteArray takeWaitingInput() override;
    bool deviceGone() override;

    void flush() override;
    bool open() override;
    void close() override;
    bool isOpen() const override;
    int write(const QByteArray& data) override;
    QByteArray read(qint64 maxSize) override;
    bool waitForReadyRead(int msecs) override;
    QByteArray readByte() override;

    QString systemLocation() const;

private:
    void releaseDevice();
    // The device is gone: the port lets go of its dead handle.
    void loseDevice();

    const QString m_systemLocation;
    QSerialPort* m_device = nullptr;
    bool m_deviceGone = false;
};

} // namespace PortSystem
