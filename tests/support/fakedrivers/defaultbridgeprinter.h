#pragma once

#include "bridgefixture.h"

#include <support/builtplugins.h>

#include <common/printablepaymentreceipt.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/fiscalprinterdevice.h>
#include <devicecore/standardmanagerdevicesettings.h>
#include <portcore/abstractport.h>
#include <portcore/portsmanager.h>
#include <portcore/standardmanagerportsettings.h>

#include <QDir>
#include <QSettings>
#include <QSharedPointer>
#include <QStringList>

namespace TestSupport {

// A fiscal bridge plug-in of bin/plugins loaded by the process-wide devices
// manager as the program loads it, from device settings naming the plug-in
// and a port, and made the default printer; the register behind it is a
// fake driver of FakeDriver's kind. A serial port is registered with the
// ports manager by name first, as a device on a port the platform does not
// list, at the given speed, 8N1 without flow control.
//
// The plug-in's one object keeps the driver it bound: make one of these
// for a whole test run, never one per test.
template <class FakeDriver>
class DefaultBridgePrinter
{
public:
    DefaultBridgePrinter(const QString& plugin, const QString& portName, int baudRate = 115200)
        : m_settings(fixture.filePath(QStringLiteral("devices.ini")), QSettings::IniFormat)
        , m_devices(&m_settings)
        , m_ports(&m_settings)
    {
        loadBuiltPlugin(plugin);
        PortSystem::PortsManager* ports = PortSystem::PortsManager::instance();
        if (!ports->port(portName)) {
            ports->registerSerialPort(portName, fixture.filePath(portName));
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
        for (const QSharedPointer<DeviceCore::PrinterDevice>& printer : devices->avaiblePrinters()) {
            const auto loaded = printer.dynamicCast<DeviceCore::FiscalPrinterDevice>();
            if (failed.isEmpty() && loaded && loaded->port()->name() == portName) {
                devices->setDefaultPrinter(loaded);
                m_fiscal = loaded;
            }
        }
        driver.clearJournal();
        fixture.clear();
    }

    ~DefaultBridgePrinter()
    {
        if (m_fiscal)
            m_fiscal->disable();
        DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
        DeviceCore::DevicesManager::instance()->setManagerSettings(nullptr);
        PortSystem::PortsManager::instance()->setManagerSettings(nullptr);
    }

    // The loaded device; null when it did not start.
    QSharedPointer<DeviceCore::FiscalPrinterDevice> fiscal() const { return m_fiscal; }

    BridgeFixture fixture;
    FakeDriver driver;

private:
    QSettings m_settings;
    DeviceCore::StandardManagerDeviceSettings m_devices;
    PortSystem::StandardManagerPortSettings m_ports;
    QSharedPointer<DeviceCore::FiscalPrinterDevice> m_fiscal;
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
