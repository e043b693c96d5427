#pragma once

#include <devicecore/devicecore_global.h>

#include <QList>
#include <QSharedPointer>
#include <QThread>

#include <atomic>

namespace Log4Qt {
class Logger;
}

namespace DeviceCore {

class AbstractDevice;
struct Port;

// Searches the ports for one device on a thread of its own. Busy ports are
// passed over and tried again on a later pass, 200 ms later at the earliest.
class DEVICECORE_EXPORT Scanner : public QThread
{
    Q_OBJECT

public:
    // stopFlag is the group's, shared by every scanner of the device type.
    Scanner(std::atomic<bool>* stopFlag, QSharedPointer<AbstractDevice> device,
            QList<QSharedPointer<Port>> ports, QObject* parent = nullptr);
    ~Scanner() override;

    // Ends the search after the probe under way, which is asked to stop too.
    void stopScan();
    // Drops the record at index with one progress step; the index the caller's
    // loop goes on from (-1 for an index outside the list).
    int removePort(int index);

signals:
    void progress(int steps);
    void deviceDetected(QSharedPointer<DeviceCore::AbstractDevice> device);

protected:
    void run() override;

private:
    // One walk over the records; true when the device was found.
    bool searchPass();
    bool isStopped() const;

    std::atomic<bool> m_stop{false};
    std::atomic<bool>* m_sharedStop;
    QSharedPointer<AbstractDevice> m_device;
    QList<QSharedPointer<Port>> m_ports;
    Log4Qt::Logger* m_logger;
};

} // namespace DeviceCore
