#pragma once

#include <devicecore/abstractdevice.h>

#include <QElapsedTimer>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>

class QTimer;

namespace Log4Qt {
class Logger;
}

namespace PortSystem {
class AbstractPort;
}

namespace DeviceCore {

class ScannerGroup;

// Searches ports for candidate devices, each device on a thread of its own;
// at most one device per device type is found, and a port where a device was
// found is left alone by the others.
class DEVICECORE_EXPORT DeviceDetector : public QObject
{
    Q_OBJECT

public:
    explicit DeviceDetector(QObject* parent = nullptr);
    // Stops a search under way and waits for its threads.
    ~DeviceDetector() override;

    // Starts a search; the number of progress steps it will report (devices
    // times ports), or 0 when it did not start: no ports, no devices, or a
    // search still running.
    int scan(QList<QSharedPointer<PortSystem::AbstractPort>>& ports,
             QList<QSharedPointer<AbstractDevice>>& devices);

public slots:
    void stopScan();
    // The check timer's tick: once every thread ended, logs the summary and
    // emits finished() a second later.
    void isRunning();

signals:
    void finished();
    void progress(int steps);
    void deviceDetected(QSharedPointer<DeviceCore::AbstractDevice> device);

private slots:
    void onDetected(QSharedPointer<DeviceCore::AbstractDevice> device);

private:
    bool searchRunning() const;

    Log4Qt::Logger* m_logger;
    QList<QSharedPointer<AbstractDevice>> m_found;
    QHash<AbstractDevice::DeviceType, ScannerGroup*> m_groups;
    QElapsedTimer m_startTime;
    QTimer* m_checkTimer;
};

} // namespace DeviceCore
