#pragma once

#include <devicecore/devicecore_global.h>

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>

#include <atomic>

namespace Log4Qt {
class Logger;
}

namespace PortSystem {
class AbstractPort;
}

namespace DeviceCore {

// The base of every device driven over a port. A driver (the root object of a
// device plug-in) implements the pure operations and keeps the protected state.
class DEVICECORE_EXPORT AbstractDevice : public QObject
{
    Q_OBJECT

public:
    enum DeviceType {
        Printer = 0,
        BillValidator = 1,
        Modem = 2,
        Watchdog = 3,
        BarScanner = 4
    };
    Q_ENUM(DeviceType)

    explicit AbstractDevice(QObject* parent = nullptr);
    ~AbstractDevice() override;

    // Model codes the driver knows, with their names.
    virtual QHash<int, QString> supportedModels() = 0;
    virtual void setModel(int model) = 0;
    virtual DeviceType deviceType() const = 0;
    virtual QString firmwareVersion() = 0;
    // "<device name> - <port name>(<port settings>)".
    virtual QString toString();

public slots:
    // Opens the device over its port; the driver sets the enabled flag on success.
    virtual bool enable() = 0;
    // Releases the device and clears the enabled flag.
    virtual void disable() = 0;
    // True when the device answers on the current port with some setting,
    // which the port then keeps. Must clear the stop-scan flag first and give
    // up once stopScanOnCurrentPort() sets it.
    virtual bool scanOnCurrentPort() = 0;
    // A probe: enable(), log the outcome, disable(); the result of enable().
    virtual bool tryConnect();

    bool isEnable() const;
    // May be called from another thread while a scan runs; the scan stops
    // before its next attempt.
    void stopScanOnCurrentPort();

public:
    QSharedPointer<PortSystem::AbstractPort> port() const;
    void setPort(const QSharedPointer<PortSystem::AbstractPort>& port);
    // The DeviceType key of deviceType(), e.g. "Printer".
    QString deviceTypeText() const;
    QString deviceName() const;

signals:
    void logMessage(QString msg);

protected:
    Log4Qt::Logger* m_logger;
    QSharedPointer<PortSystem::AbstractPort> m_port;
    QString m_deviceName;
    bool m_isEnable;
    std::atomic<bool> m_stopScan;
};

} // namespace DeviceCore
