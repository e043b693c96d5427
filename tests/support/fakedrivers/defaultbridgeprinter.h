#pragma once

#include <support/builtplugins.h>

#include <common/printablepaymentreceipt.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/fiscalprinterdevice.h>
#include <devicecore/standardmanagerdevicesettings.h>
#include <portcore/abstractport.h>
#include <portcore/portsmanager.h>
#include <portcore/standardmanagerportsettings.h>

#include <QDir>
#include <QScopedPointer>
#include <QSettings>
#include <QSharedPointer>
#include <QStringList>

namespace TestSupport {

// A fiscal bridge plug-in of bin/plugins loaded by the process-wide devices
// manager as the program loads it, from device settings naming the plug-in
// and a port, and made the default printer. A serial port is registered
// with the ports manager by name first, as a device on a port the platform
// does not list. The settings live in an INI file under folder.
class DefaultBridgePrinter
{
public:
    explicit DefaultBridgePrinter(const QString& folder)
        : m_folder(folder)
        , m_settings(QDir(folder).filePath(QStringLiteral("devices.ini")), QSettings::IniFormat)
        , m_devices(&m_settings)
        , m_ports(&m_settings)
    {
    }

    ~DefaultBridgePrinter()
    {
        DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
        DeviceCore::DevicesManager::instance()->setManagerSettings(nullptr);
        PortSystem::PortsManager::instance()->setManagerSettings(nullptr);
    }

    // Loads the device; null when it did not start. A serial port gets the
    // given speed, 8N1 without flow control.
    QSharedPointer<DeviceCore::FiscalPrinterDevice> load(const QString& plugin, const QString& portName,
                                                         int baudRate = 115200)
    {
        loadBuiltPlugin(plugin);
        PortSystem::PortsManager* ports = PortSystem::PortsManager::instance();
        if (!ports->port(portName)) {
            ports->registerSerialPort(portName, QDir(m_folder).filePath(portName));
            m_ports.savePortSettings({{"BaudRate", QString::number(baudRate)}, {"DataBits", "8"}, {"Parity", "0"},
                                      {"StopBits", "1"}, {"Flow", "0"}},
                                     portName);
        }
        ports->setManagerSettings(&m_ports);

        DeviceCore::DevicesManager* devices = DeviceCore::DevicesManager::instance();
        devices->setManagerSettings(&m_devices);
        m_devices.saveDeviceSettings({{"port", portName}, {"plugin", plugin}},
                                     DeviceCore::DevicesManager::deviceNameToId(plugin));
        QStringList failed;
        devices->loadDevices(failed);
        if (!failed.isEmpty())
            return QSharedPointer<DeviceCore::FiscalPrinterDevice>();
        for (const QSharedPointer<DeviceCore::PrinterDevice>& printer : devices->avaiblePrinters()) {
            const auto fiscal = printer.dynamicCast<DeviceCore::FiscalPrinterDevice>();
            if (fiscal && fiscal->port()->name() == portName) {
                devices->setDefaultPrinter(fiscal);
                return fiscal;
            }
        }
        return QSharedPointer<DeviceCore::FiscalPrinterDevice>();
    }

private:
    const QString m_folder;
    QSettings m_settings;
    DeviceCore::StandardManagerDeviceSettings m_devices;
    PortSystem::StandardManagerPortSettings m_ports;
};

// A fiscal receipt of 19.99 for "City water" meant for the default printer.
inline PrintablePaymentReceipt fiscalReceipt(bool isSale)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("City water");
    receipt.amount = QStringLiteral("19.99");
    receipt.text = QStringLiteral("City water\nTotal: 19.99");
    receipt.isFiscal = true;
    receipt.toDevice = true;
    receipt.isSale = isSale;
    receipt.customerPhoneOrEmail = QStringLiteral("+79161234567");
    return receipt;
}

} // namespace TestSupport
