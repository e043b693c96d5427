/*
 * Keeps the workstation's devices in one map by id and takes them from stored settings into
 * service. loadDevices() reads the ids from the current store and passes each usable one to
 * startDevice(), which joins plug-in object and port, enables the device and files it.
 * registerDevice() files a device made elsewhere, and saveDevice() writes the settings a later
 * loadDevices() reads. The system printer and the scanner driver live outside that map: the
 * printer is created on demand, the scanner driver opened around its use. The settings store and
 * the access password must be set before loadDevices(), which uses whatever is there.
 */
#include "devicesmanager.h"

#include "abstractdevice.h"
#include "abstractscanner.h"
#include "fiscalprinterdevice.h"
#include "nullmanagerdevicesettings.h"
#include "printerdevice.h"

#include <logging/logger.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>
#include <portcore/abstractport.h>
#include <portcore/portsmanager.h>

#include <QPrinter>
#include <QPrinterInfo>

namespace DeviceCore {

namespace {

const QString portKey = QStringLiteral("port");
const QString pluginKey = QStringLiteral("plugin");
const QString titleKey = QStringLiteral("title");

// Ids are map keys and also name the entries in the settings store, so both directions must share
// these options. With other options, stored ids would no longer match those computed from device
// names. Without padding, the name A gives QQ, not QQ==.
constexpr QByteArray::Base64Options idEncoding =
    QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

} // namespace

DevicesManager* DevicesManager::instance()
{
    static DevicesManager manager;
    return &manager;
}

// m_settings points to the null store from the start and is never null afterwards, so the other
// methods use it unchecked. The null store is a child of the manager and goes with it.
DevicesManager::DevicesManager(QObject* parent)
    : QObject(parent)
    , m_logger(Log4Qt::Logger::logger(QStringLiteral("DeviceCore")))
    , m_nullSettings(new NullManagerDeviceSettings(this))
    , m_settings(m_nullSettings)
    , m_systemPrinter(nullptr)
    , m_accessPassword(QStringLiteral(""))
{
    m_logger->debug(QStringLiteral("DevicesManager: I'am Created"));
}

DevicesManager::~DevicesManager()
{
    // QPrinter is no QObject and has no parent to free it, so the manager deletes it by hand.
    delete m_systemPrinter;
    m_logger->debug(QStringLiteral("DevicesManager: I'am Deleted"));
}

void DevicesManager::setManagerSettings(AbstractManagerDeviceSettings* settings)
{
    m_settings = settings ? settings : m_nullSettings;
}

AbstractManagerDeviceSettings* DevicesManager::managerSettings() const
{
    return m_settings;
}

void DevicesManager::setFiscalRegistratorAccessPassword(const QString& password)
{
    // Only stored here: startDevice() hands it on, so registers already loaded keep the password
    // they were given, and registerDevice() passes none.
    m_accessPassword = password;
}

void DevicesManager::setSystemPrinter(QString name)
{
    m_systemPrinterName = name;
}

// Works lazily: setSystemPrinter() changes only the name, and the next call here notices that the
// cached object no longer fits and replaces it. A pointer obtained earlier is then dangling, so
// callers should ask again rather than keep it.
QPrinter* DevicesManager::getSystemPrinter()
{
    if (m_systemPrinter) {
        if (m_systemPrinter->printerName().compare(m_systemPrinterName, Qt::CaseInsensitive) == 0)
            return m_systemPrinter;
        delete m_systemPrinter;
        m_systemPrinter = nullptr;
    }

    bool found = false;
    if (!m_systemPrinterName.isEmpty()) {
        const QList<QPrinterInfo> printers = QPrinterInfo::availablePrinters();
        for (const QPrinterInfo& printer : printers) {
            if (printer.printerName().compare(m_systemPrinterName, Qt::CaseInsensitive) == 0) {
                // The system's own spelling: Qt finds a printer by its exact name only.
                m_systemPrinterName = printer.printerName();
                found = true;
                break;
            }
        }
    }
    // An empty name and an unknown one both end here. The default's name overwrites the requested
    // one, so later calls stay with the default until setSystemPrinter() is called again.
    if (!found) {
        const QString defaultName = QPrinterInfo::defaultPrinter().printerName();
        m_logger->warn(QStringLiteral("DevicesManager: System printer %1 not found. Use %2 printer")
                           .arg(m_systemPrinterName, defaultName));
        m_systemPrinterName = defaultName;
        if (defaultName.isEmpty()) {
            m_logger->warn(QStringLiteral("DevicesManager: Deault system printer name is empty"));
            return nullptr;
        }
    }

    auto* printer = new QPrinter(QPrinter::ScreenResolution);
    printer->setPrinterName(m_systemPrinterName);
    printer->setCopyCount(1);
    // m_systemPrinter is still null at this point, so after a failure the next call starts the
    // search afresh.
    if (!printer->isValid()) {
        m_logger->warn(QStringLiteral("DevicesManager: Invalid system printer"));
        delete printer;
        return nullptr;
    }
    m_logger->info(QStringLiteral("DevicesManager: System printer changed to %1").arg(m_systemPrinterName));
    m_systemPrinter = printer;
    return m_systemPrinter;
}

QSharedPointer<PrinterDevice> DevicesManager::defaultPrinter() const
{
    return m_defaultPrinter;
}

void DevicesManager::setDefaultPrinter(const QSharedPointer<PrinterDevice>& printer)
{
    // Compares the objects, not their names. The new printer is stored before the signal goes out,
    // so a slot that calls defaultPrinter() already gets it.
    if (printer == m_defaultPrinter)
        return;
    m_defaultPrinter = printer;
    m_logger->info(QStringLiteral("DevicesManager: default printer change to %1")
                       .arg(printer ? printer->deviceName() : QString()));
    emit defaultPrinterChanged();
}

void DevicesManager::loadDevices(QStringList& failed)
{
    m_logger->info(QStringLiteral("DevicesManager: Start load devices"));
    // The loop runs over its own list of ids, so it is not disturbed when entries are removed or
    // saved under a new id on the way.
    const QStringList ids = m_settings->loadDevices();
    for (const QString& id : ids) {
        if (id.isEmpty()) {
            m_logger->error(QStringLiteral("DevicesManager: Fail load device. Device name is empty"));
            continue;
        }
        const QString name = deviceIdToName(id);
        // Catches an id listed twice as well as a second call of loadDevices(). The device already
        // in the map stays untouched, and the name is not added to failed.
        if (m_devices.contains(id)) {
            m_logger->warn(QStringLiteral("DevicesManager: Fail load device %1. Device already loaded").arg(name));
            continue;
        }
        QHash<QString, QString> settings = m_settings->loadDeviceSettings(id);
        // value() gives an empty string for a missing key too, so one test covers both cases. Such
        // an entry could never be started, which is why it is dropped instead of being reported in
        // failed.
        if (settings.value(portKey).isEmpty() || settings.value(pluginKey).isEmpty()) {
            m_logger->error(QStringLiteral("DevicesManager: Fail load device %1. Uncorrect settings.").arg(name));
            removeSettings(id);
            continue;
        }
        // A device that is there but did not start keeps its settings: a
        // register switched off at start must not lose its configuration.
        if (!startDevice(id, name, settings))
            failed.append(name);
    }
    m_logger->info(QStringLiteral("DevicesManager: Stop load devices"));
}

// A false result has two forms. Without plug-in, port or port settings nothing enters the map;
// when only enable() fails, the device is filed under its stored id with port and connection in
// place, ready for bringIntoService().
bool DevicesManager::startDevice(const QString& id, const QString& name, QHash<QString, QString>& settings)
{
    const QString pluginName = settings.value(pluginKey);
    const QString portName = settings.value(portKey);

    const QSharedPointer<AbstractDevice> device =
        PluginsSystem::PluginsManager::instance()->plugin(pluginName).dynamicCast<AbstractDevice>();
    // Also null when the plug-in was found but its object is not an AbstractDevice.
    if (!device) {
        m_logger->error(QStringLiteral("DevicesManager: Fail load device %1. Fail load plugin name %2")
                            .arg(name, pluginName));
        return false;
    }

    PortSystem::PortsManager* ports = PortSystem::PortsManager::instance();
    const QSharedPointer<PortSystem::AbstractPort> port = ports->port(portName);
    if (!port) {
        m_logger->error(QStringLiteral("DevicesManager: Fail load divece %1. Don't found port name %2")
                            .arg(name, portName));
        return false;
    }
    if (!ports->loadPortSettings(portName)) {
        m_logger->error(QStringLiteral("DevicesManager: Fail load device %1.Don't load settings for port %2")
                            .arg(name, portName));
        return false;
    }

    // Port, log connection and password must all be set before enable(), which may already talk to
    // the device. The unique connection keeps messages from being logged twice if the same object
    // passes through registerDevice() too.
    device->setPort(port);
    connect(device.data(), &AbstractDevice::logMessage, this, &DevicesManager::onLogMessage, Qt::UniqueConnection);
    if (auto* fiscal = qobject_cast<FiscalPrinterDevice*>(device.data()))
        fiscal->setAccessPassword(m_accessPassword);

    if (!device->enable()) {
        m_logger->error(QStringLiteral("DevicesManager: Fail load device %1. Don't check plugin %2on port %3")
                            .arg(name, pluginName, portName));
        // Switched off or unplugged now, it may be back before a document.
        m_devices.insert(id, device);
        return false;
    }

    m_logger->info(QStringLiteral("DevicesManager: Loaded device %1 on plugin %2 on port %3 with settings %4")
                       .arg(name, pluginName, portName, port->settingsToString()));
    // The name is read again after enable() because it may differ from the stored one. The entry
    // then moves: the old id is removed and the same port and plug-in are saved under the new id
    // with the new title. With an unchanged name the store is not written.
    const QString newId = deviceNameToId(device->deviceName());
    m_devices.insert(newId, device);
    if (newId != id) {
        m_settings->removeDevice(id);
        settings.insert(titleKey, device->deviceName());
        m_settings->saveDeviceSettings(settings, newId);
    }
    return true;
}

bool DevicesManager::bringIntoService(AbstractDevice& device)
{
    // Being enabled is not enough, since the port may have lost the device in the meantime. The
    // device must have a port, as it is used here without a check.
    if (device.isEnable() && !device.port()->deviceGone())
        return true;
    // Closes what is left of the old connection first, so that enable() starts from a disabled
    // device.
    device.disable();
    const QString portName = device.port()->name();
    if (!device.enable()) {
        m_logger->warn(QStringLiteral("DevicesManager: Device %1 does not answer on port %2")
                           .arg(device.deviceName(), portName));
        return false;
    }
    m_logger->info(QStringLiteral("DevicesManager: Device %1 answers again on port %2 with settings %3")
                       .arg(device.deviceName(), portName, device.port()->settingsToString()));
    return true;
}

void DevicesManager::removeSettings(const QString& id)
{
    m_logger->warn(QStringLiteral("DevicesManager: Remove unused device settings for device %1").arg(id));
    m_settings->removeDevice(id);
}

bool DevicesManager::registerDevice(QSharedPointer<AbstractDevice> device, bool replace)
{
    if (!device) {
        m_logger->error(QStringLiteral("DevicesManager: Fail register device. Device name is empty"));
        return false;
    }
    const QString name = device->deviceName();
    if (name.isEmpty()) {
        m_logger->error(QStringLiteral("DevicesManager: Fail register device. Device name is empty"));
        return false;
    }
    const QString id = deviceNameToId(name);
    // With replace both checks are skipped, and the insert below overwrites an entry of the same
    // id.
    if (!replace) {
        if (m_devices.contains(id)) {
            m_logger->warn(QStringLiteral("DevicesManager: Fail register device %1.Device is already registred").arg(name));
            return false;
        }
        // The id test misses an object registered earlier under another name, so the map is also
        // searched for the object itself.
        for (auto it = m_devices.constBegin(); it != m_devices.constEnd(); ++it) {
            if (it.value() == device) {
                m_logger->warn(QStringLiteral("DevicesManager: Fail register device %1.Device is already registred with name %2")
                                   .arg(name, name));
                return false;
            }
        }
    }

    m_logger->info(QStringLiteral("DevicesManager: Registred device %1").arg(name));
    m_devices.insert(id, device);
    connect(device.data(), &AbstractDevice::logMessage, this, &DevicesManager::onLogMessage, Qt::UniqueConnection);
    // The result of enable() does not count: true from this method means registered, not in
    // service.
    if (!device->isEnable())
        device->enable();
    return true;
}

bool DevicesManager::saveDevice(const QString& name)
{
    const QSharedPointer<AbstractDevice> device = m_devices.value(deviceNameToId(name));
    if (!device) {
        m_logger->error(QStringLiteral("DevicesManager: Fail save device %1. Device don't registred").arg(name));
        return false;
    }

    // The device and plug-in interfaces are separate bases, hence the dynamic cast. A device that
    // is no plug-in gets a non-empty placeholder, so loadDevices() does not discard its entry for
    // a missing plug-in name.
    const auto* plugin = dynamic_cast<const PluginsSystem::IPlugin*>(device.data());
    const QHash<QString, QString> settings = {
        {portKey, device->port()->name()},
        {pluginKey, plugin ? plugin->pluginName() : QStringLiteral("noplugin")},
        {titleKey, device->deviceName()},
    };
    const bool saved = m_settings->saveDeviceSettings(settings, deviceNameToId(name));
    if (saved)
        m_logger->info(QStringLiteral("DevicesManager: Saved device settings for device %1").arg(device->deviceName()));
    else
        m_logger->error(QStringLiteral("DevicesManager: Fail save device settings for device %1").arg(device->deviceName()));
    return saved;
}

QString DevicesManager::deviceNameToId(const QString& name)
{
    // Base64 text is plain ASCII, so Latin-1 loses nothing, whatever characters the name holds.
    return QString::fromLatin1(name.toUtf8().toBase64(idEncoding));
}

QString DevicesManager::deviceIdToName(const QString& id)
{
    const QByteArray bytes = QByteArray::fromBase64(id.toUtf8(), idEncoding);
    if (bytes.isNull())
        return QString();
    return QString::fromUtf8(bytes.constData());
}

QStringList DevicesManager::deviceIds() const
{
    // QMap returns its keys sorted, but by id and not by name. A name whose first UTF-8 byte is D0
    // gets an id starting with 0, which sorts before QQ, the id of A.
    return m_devices.keys();
}

QSharedPointer<AbstractDevice> DevicesManager::device(const QString& id) const
{
    return m_devices.value(id);
}

QList<QSharedPointer<PrinterDevice>> DevicesManager::avaiblePrinters() const
{
    QList<QSharedPointer<PrinterDevice>> printers;
    const QStringList ids = deviceIds();
    for (const QString& id : ids) {
        // The cast is null for devices that are not printers. Printers whose start failed are in
        // the map as well, so a listed printer is not necessarily in service.
        const QSharedPointer<PrinterDevice> printer = m_devices.value(id).dynamicCast<PrinterDevice>();
        if (printer)
            printers.append(printer);
    }
    return printers;
}

void DevicesManager::enableAll()
{
    const QStringList ids = deviceIds();
    for (const QString& id : ids) {
        const QSharedPointer<AbstractDevice> device = m_devices.value(id);
        if (!device->isEnable())
            device->enable();
    }
}

void DevicesManager::disableAll()
{
    const QStringList ids = deviceIds();
    for (const QString& id : ids) {
        const QSharedPointer<AbstractDevice> device = m_devices.value(id);
        if (device->isEnable())
            device->disable();
    }
}

void DevicesManager::setScannerDriver(QString name)
{
    if (m_scanner) {
        // Keeping the same driver returns early; connecting it again below would deliver each of
        // its signals twice.
        const auto* plugin = dynamic_cast<const PluginsSystem::IPlugin*>(m_scanner.data());
        if (plugin && plugin->pluginName() == name)
            return;
        disconnect(m_scanner.data(), nullptr, this, nullptr);
        m_scanner.reset();
    }

    // A name that yields no scanner leaves m_scanner empty, and the scanner methods then answer
    // false or an empty list.
    m_scanner = PluginsSystem::PluginsManager::instance()->plugin(name).dynamicCast<AbstractScanner>();
    if (!m_scanner)
        return;

    m_logger->info(QStringLiteral("DevicesManager: Scanner driver set to %1").arg(name));
    // These connections are matched by text at run time, so a driver lacking one of the signals
    // shows up only as false here. The chain stops at the first failure, leaving the later signals
    // unconnected.
    const bool connected =
        connect(m_scanner.data(), SIGNAL(scanComplete(bool)), this, SIGNAL(scanComplete(bool)))
        && connect(m_scanner.data(), SIGNAL(logMessage(QString)), this, SLOT(onLogMessage(QString)))
        && connect(m_scanner.data(), SIGNAL(readyToStop()), this, SLOT(onScannerReadyToStop()))
        && connect(m_scanner.data(), SIGNAL(showWindow(DialogWidget*,int*)), this,
                   SIGNAL(showWindow(DialogWidget*,int*)));
    if (!connected)
        m_logger->error(QStringLiteral("DevicesManager: Scanner driver %1 is not followed").arg(name));
}

bool DevicesManager::haveScanner()
{
    if (!m_scanner)
        return false;
    m_scanner->openDriver();
    const int count = m_scanner->scannerCount();
    m_scanner->closeDriver();
    return count > 0;
}

// True means only that the scan has started. The driver then stays open past the return, and
// onScannerReadyToStop() closes it; each false path after opening closes it here.
bool DevicesManager::scanToFile(QString path)
{
    if (!m_scanner)
        return false;
    m_scanner->openDriver();
    if (m_scanner->scannerCount() == 0) {
        m_scanner->closeDriver();
        return false;
    }
    // A started scan keeps the driver open until it reports readyToStop().
    if (m_scanner->scanPageToFile(path))
        return true;
    m_scanner->closeDriver();
    return false;
}

QStringList DevicesManager::getScannerDrivers()
{
    return PluginsSystem::PluginsManager::instance()->findWithType(QStringLiteral("scanner"));
}

QStringList DevicesManager::getAvailableScanners()
{
    if (!m_scanner)
        return QStringList();
    m_scanner->openDriver();
    const QStringList names = m_scanner->scannerNames();
    m_scanner->closeDriver();
    return names;
}

void DevicesManager::onLogMessage(QString msg)
{
    m_logger->warn(msg);
}

void DevicesManager::onScannerReadyToStop()
{
    // The slot is public and can be called with no scanner set.
    if (m_scanner)
        m_scanner->closeDriver();
}

} // namespace DeviceCore
