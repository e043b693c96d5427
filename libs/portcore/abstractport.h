#pragma once

#include <portcore/portcore_global.h>

#include <QByteArray>
#include <QHash>
#include <QString>

namespace Log4Qt {
class Logger;
}

namespace PortSystem {

// One channel to a device's hardware: a command exchange, plain byte input
// and output, and the port's settings as a hash of texts.
class PORTCORE_EXPORT AbstractPort
{
public:
    explicit AbstractPort(const QString& name);
    virtual ~AbstractPort();

    // Writes the command and flushes; true whatever the write did.
    virtual bool sendCommand(const QByteArray& command);
    // Waits up to msecs for input and returns what is there (empty on time-out).
    virtual QByteArray readCommand(int msecs);
    // Takes every byte received and not read yet, so that what is read next
    // came after this call, and returns them. The base drains what
    // readByte() gives.
    virtual QByteArray takeWaitingInput();
    // Whether the device the port was opened on went away since (unplugged,
    // or its end of the line closed): the port then closed itself, and opens
    // anew under its name once the device is back. The port looks at the
    // line first. The base has no device of its own to lose.
    virtual bool deviceGone();

    virtual void flush() = 0;
    virtual bool open() = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    virtual int write(const QByteArray& data) = 0;
    virtual QByteArray read(qint64 maxSize) = 0;
    virtual bool waitForReadyRead(int msecs) = 0;
    virtual QByteArray readByte() = 0;
    virtual bool settingsFromHash(QHash<QString, QString> settings) = 0;
    virtual QHash<QString, QString> settingsToHash() const = 0;
    virtual bool isValidSettings() const = 0;

    QString name() const;
    // "Key: value " for every setting, in the hash's order.
    QString settingsToString() const;

protected:
    Log4Qt::Logger* m_logger;

private:
    Q_DISABLE_COPY(AbstractPort)

    const QString m_name;
};

} // namespace PortSystem
