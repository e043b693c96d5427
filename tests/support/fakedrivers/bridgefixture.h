#pragma once

#include <com/comruntime.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <portcore/abstractserialport.h>
#include <portcore/activexport.h>
#include <portcore/portsfactory.h>

#include <QList>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtGlobal>

namespace TestSupport {

// What a fiscal bridge test stands on: a writable folder of its own (the
// settings file and "devices.conf" go there), the device log kept in memory,
// and the bridges' waits recorded instead of slept. Make one per test.
class BridgeFixture
{
public:
    BridgeFixture()
        : m_log(new Log4Qt::MemoryAppender)
    {
        qputenv("TELLARY_HOME", m_home.path().toLocal8Bit());
        Log4Qt::Logger* logger = Log4Qt::Logger::logger(QStringLiteral("DeviceCore"));
        logger->setLevel(Log4Qt::Level::ALL_INT);
        logger->addAppender(m_log);
        m_previousHook = Com::setSleepHook([this](int msecs) { m_waits << msecs; });
    }

    ~BridgeFixture()
    {
        Com::setSleepHook(m_previousHook);
        Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
    }

    bool isValid() const { return m_home.isValid(); }
    QString home() const { return m_home.path(); }
    QString filePath(const QString& name) const { return m_home.filePath(name); }

    // Milliseconds of every wait a bridge made, in order.
    QList<int> waits() const { return m_waits; }
    // The device log's messages of exactly that level, and all of its lines.
    QStringList logged(Log4Qt::Level level) const { return m_log->messages(level); }
    QStringList logLines() const { return m_log->lines(); }
    void clear()
    {
        m_log->clear();
        m_waits.clear();
    }

private:
    QTemporaryDir m_home;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    Com::SleepHook m_previousHook;
    QList<int> m_waits;
};

// The COM-driver port: the bridge connects with the driver's own settings.
inline QSharedPointer<PortSystem::AbstractPort> comDriverPort()
{
    return QSharedPointer<PortSystem::AbstractPort>(new PortSystem::ActiveXPort);
}

// A serial port of that name, at that speed unless it is -1.
inline QSharedPointer<PortSystem::AbstractPort> serialPort(const QString& name, int baudRate)
{
    const QSharedPointer<PortSystem::AbstractPort> port = PortSystem::PortsFactory::createSerialPort(name);
    if (baudRate != -1)
        dynamic_cast<PortSystem::AbstractSerialPort*>(port.data())->setBaudRate(PortSystem::BaudRate(baudRate));
    return port;
}

// Each message as a bridge's log line with that prefix.
inline QStringList prefixed(const QString& prefix, const QStringList& messages)
{
    QStringList lines;
    for (const QString& message : messages)
        lines << prefix + message;
    return lines;
}

} // namespace TestSupport
