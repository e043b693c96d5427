#pragma once

#include <portcore/portcore_global.h>

#include <QHash>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

namespace Log4Qt {
class Logger;
}

namespace PortSystem {

class AbstractPort;
class AbstractManagerPortSettings;
class NullManagerPortSettings;

// The process-wide registry of the machine's ports, with their stored settings.
class PORTCORE_EXPORT PortsManager : public QObject
{
    Q_OBJECT

public:
    static PortsManager* instance();

    // Reconciles the (still empty) store. Listing the serial devices takes a
    // while and no port is asked for during start-up: the machine's ports
    // are listed and registered when a port is first looked at.
    explicit PortsManager(QObject* parent = nullptr);
    ~PortsManager() override;

    // The store stays owned by the caller; nothing is reloaded. A null store
    // puts the manager back on its own empty one.
    void setManagerSettings(AbstractManagerPortSettings* settings);
    AbstractManagerPortSettings* managerSettings() const;

    // Registers the serial ports the platform lists and the ActiveX port.
    void initialize();
    // Registers a serial port the platform does not list (a pseudo-terminal,
    // a device link): known by name, opened by systemLocation. False, and
    // nothing registered, for a name already registered or one that cannot
    // name a port.
    bool registerSerialPort(const QString& name, const QString& systemLocation);
    // Registers a port made by the caller under its name, in place of one of
    // that name. Refused for a null port and a name that cannot name a port.
    bool registerPort(const QSharedPointer<AbstractPort>& port);
    // Drops stored settings of ports that are not registered or refuse them.
    void updateSettings();

    QSharedPointer<AbstractPort> port(const QString& name) const;
    QStringList ports() const;
    // Names of the registered ports that are not open, in plain string order.
    QStringList avaiblePorts() const;
    // New, unregistered ports for the serial devices the platform lists.
    virtual QList<QSharedPointer<AbstractPort>> avaibleSerialPorts() const;
    QList<QSharedPointer<AbstractPort>> avaibleParallelPorts() const;

    bool loadPortSettings(const QString& name);
    bool savePortSettings(const QString& name) const;

private:
    // Runs initialize() once when nothing has yet.
    void ensurePortsRegistered() const;

    Log4Qt::Logger* m_logger;
    NullManagerPortSettings* m_nullSettings;
    AbstractManagerPortSettings* m_settings;
    QHash<QString, QSharedPointer<AbstractPort>> m_ports;
    bool m_portsRegistered = false;
};

} // namespace PortSystem
