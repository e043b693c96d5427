#pragma once

#include <support/builtplugins.h>

#include <devicecore/abstractmanagerdevicesettings.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/printerdevice.h>
#include <portcore/abstractserialport.h>
#include <portcore/portsmanager.h>
#include <settings/inisetting.h>

#include <QSharedPointer>
#include <QStringList>

// A printer plug-in of the program loaded as the program loads it: the
// devices manager starts it from the device settings in the settings file, on
// a serial port the ports manager knows (here one at a pseudo-terminal), and
// it becomes the default printer. Null when it did not start.
namespace SerialPrinterSetup {

inline QSharedPointer<DeviceCore::PrinterDevice>
loadDefaultPrinter(IniSetting& settings, const QString& plugin, const QSharedPointer<PortSystem::AbstractPort>& port,
                   PortSystem::BaudRate baudRate, PortSystem::Flow flow)
{
    if (!TestSupport::loadBuiltPlugin(plugin))
        return {};

    PortSystem::PortsManager* ports = PortSystem::PortsManager::instance();
    ports->setManagerSettings(settings.getPortSettings());
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
    serial->setBaudRate(baudRate);
    serial->setDataBits(PortSystem::Data8);
    serial->setParity(PortSystem::NoParity);
    serial->setStopBits(PortSystem::OneStop);
    serial->setFlowControl(flow);
    if (!ports->registerPort(port) || !ports->savePortSettings(port->name()))
        return {};

    DeviceCore::DevicesManager* devices = DeviceCore::DevicesManager::instance();
    devices->setManagerSettings(settings.getDeviceSettings());
    const QHash<QString, QString> device = {{"port", port->name()}, {"plugin", plugin}, {"title", plugin}};
    if (!settings.getDeviceSettings()->saveDeviceSettings(device, DeviceCore::DevicesManager::deviceNameToId(plugin)))
        return {};
    QStringList failed;
    devices->loadDevices(failed);
    const QList<QSharedPointer<DeviceCore::PrinterDevice>> printers = devices->avaiblePrinters();
    if (!failed.isEmpty() || printers.size() != 1)
        return {};
    devices->setDefaultPrinter(printers.first());
    return printers.first();
}

} // namespace SerialPrinterSetup
