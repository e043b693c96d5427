/*
 * Keeps a hash of shared port objects by name and moves their settings to and from a replaceable
 * store. The hash is filled on first need rather than at construction, from the listed serial
 * devices and the ActiveX port. Loading passes the store's hash to the port object, saving passes
 * the port's hash to the store, and updateSettings() walks the stored names to reconcile both
 * sides. After a change of store, updateSettings() has to be called to bring its values into the
 * ports.
 */
#include "portsmanager.h"

#include "activexport.h"
#include "nullmanagerportsettings.h"
#include "portsfactory.h"

#include <logging/logger.h>

#include <QSerialPortInfo>

#include <algorithm>

namespace PortSystem {

// Built on the first call and destroyed at program exit; the language makes that first
// construction happen once even with several threads calling.
PortsManager* PortsManager::instance()
{
    static PortsManager manager;
    return &manager;
}

PortsManager::PortsManager(QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
{
    m_logger->debug(QStringLiteral("PortsManager: I'am created"));
    // Owned through the QObject parent. It has to be in place before updateSettings(), which uses
    // m_settings unchecked.
    m_nullSettings = new NullManagerPortSettings(this);
    m_settings = m_nullSettings;
    // The empty store names no ports, so this does not reach avaibleSerialPorts(). That matters
    // here: a virtual call made during construction would not arrive at a subclass's override.
    updateSettings();
}

PortsManager::~PortsManager()
{
    // Callers may still hold shared pointers to these ports, so dropping the hash alone would not
    // be sure to close them.
    for (const QSharedPointer<AbstractPort>& port : qAsConst(m_ports)) {
        if (port->isOpen())
            port->close();
    }
    m_logger->debug(QStringLiteral("PortsManager: I'am deleted"));
}

void PortsManager::setManagerSettings(AbstractManagerPortSettings* settings)
{
    // Keeps m_settings non-null, which the other methods rely on. A caller's store must outlive
    // its use here, or be replaced by passing null first.
    m_settings = settings ? settings : m_nullSettings;
}

AbstractManagerPortSettings* PortsManager::managerSettings() const
{
    return m_settings;
}

void PortsManager::ensurePortsRegistered() const
{
    // Only the registry is filled in: to the caller the manager is unchanged.
    if (!m_portsRegistered)
        const_cast<PortsManager*>(this)->initialize();
}

void PortsManager::initialize()
{
    // Set before the listing starts, so that an override of avaibleSerialPorts() that looks up a
    // port does not enter initialize() again.
    m_portsRegistered = true;
    m_logger->info(QStringLiteral("PortsManager: Start load ports"));
    QList<QSharedPointer<AbstractPort>> found = avaibleSerialPorts();
    found += avaibleParallelPorts();
    found.append(QSharedPointer<AbstractPort>(new ActiveXPort));
    // Inserted directly rather than through registerPort(). Two ports of the same name leave the
    // later one in the hash, and null entries are skipped because the other methods dereference
    // the stored ports unchecked.
    for (const QSharedPointer<AbstractPort>& port : qAsConst(found)) {
        if (port)
            m_ports.insert(port->name(), port);
    }
    m_logger->info(QStringLiteral("PortsManager: Stop load ports"));
}

bool PortsManager::registerSerialPort(const QString& name, const QString& systemLocation)
{
    // The duplicate check below must also see the ports that the platform lists.
    ensurePortsRegistered();
    if (m_ports.contains(name)) {
        m_logger->error(QStringLiteral("PortsManager: Fail register port %1.Port already registred").arg(name));
        return false;
    }
    const QSharedPointer<AbstractPort> port = PortsFactory::createSerialPort(name, systemLocation);
    if (!port) {
        m_logger->error(QStringLiteral("PortsManager: Fail register port %1.Incorrect port name").arg(name));
        return false;
    }
    return registerPort(port);
}

void PortsManager::updateSettings()
{
    m_logger->info(QStringLiteral("PortsManager: Start update port settings"));
    const QStringList stored = m_settings->loadPorts();
    // With nothing stored there is nothing to match against, so the slow device listing is put
    // off.
    if (!stored.isEmpty())
        ensurePortsRegistered();
    // Runs over its own copy of the names, so removing entries from the store does not disturb the
    // loop.
    for (const QString& name : stored) {
        if (!m_ports.contains(name)) {
            m_logger->warn(QStringLiteral("PortsManager: Removed unused settings for port %1").arg(name));
            m_settings->removePortSettings(name);
        } else if (loadPortSettings(name)) {
            m_logger->info(QStringLiteral("PortsManager: Loaded settings %1 for port %2")
                               .arg(m_ports.value(name)->settingsToString(), name));
        } else {
            // The port exists but its settingsFromHash() returned false; only the stored entry
            // goes, the port stays registered.
            m_logger->warn(QStringLiteral("PortsManager: Removed incorrect settings for port %1").arg(name));
            m_settings->removePortSettings(name);
        }
    }
    m_logger->info(QStringLiteral("PortsManager: Stop update ports settings"));
}

bool PortsManager::registerPort(const QSharedPointer<AbstractPort>& port)
{
    // A name is a settings group: it must never nest.
    if (!port || !PortsFactory::isValidPortName(port->name()))
        return false;
    // The listing has to come first: run later, it would put its own port over the caller's one of
    // the same name.
    ensurePortsRegistered();
    m_ports.insert(port->name(), port);
    m_logger->info(QStringLiteral("PortsManager: Registred port %1").arg(port->name()));
    return true;
}

QSharedPointer<AbstractPort> PortsManager::port(const QString& name) const
{
    ensurePortsRegistered();
    // An unknown name gives a null pointer, which callers must test.
    return m_ports.value(name);
}

QStringList PortsManager::ports() const
{
    ensurePortsRegistered();
    return m_ports.keys();
}

QStringList PortsManager::avaiblePorts() const
{
    ensurePortsRegistered();
    QStringList names;
    for (auto it = m_ports.constBegin(); it != m_ports.constEnd(); ++it) {
        if (!it.value()->isOpen())
            names.append(it.key());
    }
    // QHash yields its keys in no fixed order. Plain string order puts "COM10" before "COM2".
    std::sort(names.begin(), names.end());
    return names;
}

QList<QSharedPointer<AbstractPort>> PortsManager::avaibleSerialPorts() const
{
    QList<QSharedPointer<AbstractPort>> found;
    const QList<QSerialPortInfo> infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo& info : infos) {
        const QString location = info.systemLocation();
        // Leaves out parallel ports, which can turn up among the listed devices.
        if (location.contains(QLatin1String("LPT")))
            continue;
#ifdef Q_OS_WIN
        const int com = location.indexOf(QLatin1String("COM"));
        // Cuts the device prefix: "\\.\COM3" becomes "COM3". A location without "COM" is passed
        // whole, and is refused by the factory if it holds a backslash.
        const QSharedPointer<AbstractPort> port =
            PortsFactory::createSerialPort(com < 0 ? location : location.mid(com));
#else
        // Named "ttyUSB0", opened by "/dev/ttyUSB0": the name is a settings group.
        const QSharedPointer<AbstractPort> port = PortsFactory::createSerialPort(info.portName(), location);
#endif
        // Null when the factory refused the name; that device is left out of the list.
        if (port) {
            m_logger->info(QStringLiteral("PortsManager: Registred port %1").arg(info.portName()));
            found.append(port);
        }
    }
    return found;
}

QList<QSharedPointer<AbstractPort>> PortsManager::avaibleParallelPorts() const
{
    return QList<QSharedPointer<AbstractPort>>();
}

bool PortsManager::loadPortSettings(const QString& name)
{
    const QSharedPointer<AbstractPort> port = this->port(name);
    if (!port) {
        m_logger->error(QStringLiteral("PortsManager: Fail load port settings for port %1.Port unregistred.").arg(name));
        return false;
    }
    // The port decides whether the hash is acceptable. updateSettings() takes a false result as
    // the sign to delete the stored entry.
    const bool loaded = port->settingsFromHash(m_settings->loadPortSettings(name));
    if (loaded) {
        m_logger->info(QStringLiteral("PortsManager: Loaded settings %1 for port %2")
                           .arg(port->settingsToString(), name));
    }
    return loaded;
}

bool PortsManager::savePortSettings(const QString& name) const
{
    const QSharedPointer<AbstractPort> port = this->port(name);
    if (!port) {
        m_logger->error(QStringLiteral("PortsManager: Fail save port settings for port %1.Port unregistred.").arg(name));
        return false;
    }
    // Checked before the store is touched, so an entry saved earlier stays as it was when the port
    // has no valid settings.
    if (!port->isValidSettings()) {
        m_logger->error(QStringLiteral("PortsManager: Fail save port settings for port %1.Settings is empty.").arg(name));
        return false;
    }
    const bool saved = m_settings->savePortSettings(port->settingsToHash(), name);
    if (saved) {
        m_logger->info(QStringLiteral("PortsManager: Saved settings %1 for port %2")
                           .arg(port->settingsToString(), name));
    }
    return saved;
}

} // namespace PortSystem
