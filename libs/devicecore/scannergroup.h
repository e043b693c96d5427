#pragma once

#include <devicecore/abstractdevice.h>

#include <QList>
#include <QObject>
#include <QSharedPointer>

#include <atomic>

namespace Log4Qt {
class Logger;
}

namespace DeviceCore {

class Scanner;
struct Port;

// The scanners of one device type in one search: the first device found
// stops the others.
class DEVICECORE_EXPORT ScannerGroup : public QObject
{
    Q_OBJECT

public:
    ScannerGroup(QList<QSharedPointer<Port>> ports, AbstractDevice::DeviceType type, QObject* parent = nullptr);
    // Stops the scanners and waits for their threads.
    ~ScannerGroup() override;

    // Starts a scanner for the device over the group's ports.
    void addDevice(QSharedPointer<AbstractDevice> device);
    bool isRunning() const;
    // Readies an idle group for a new search over other ports: the finished
    // scanners go and the stop flag is cleared.
    void reset(QList<QSharedPointer<Port>> ports);

public slots:
    void stopScan();

signals:
    void deviceDetected(QSharedPointer<DeviceCore::AbstractDevice> device);
    void progress(int steps);

private:
    Log4Qt::Logger* m_logger;
    QList<Scanner*> m_scanners;
    QList<QSharedPointer<Port>> m_ports;
    std::atomic<bool> m_stop{false};
    AbstractDevice::DeviceType m_type;
};

} // namespace DeviceCore
