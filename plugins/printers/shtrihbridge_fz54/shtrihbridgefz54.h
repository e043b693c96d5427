#pragma once

#include <shtrihcommon/shtrihbridgebase.h>

#include <plugincore/iplugin.h>

#include <QSharedPointer>

namespace PortSystem {
class AbstractPort;
}

// Root object of the "ShtrihBridgeFZ54" plug-in: Shtrih-M fiscal registers,
// with or without a fiscal storage, through the Shtrih-M driver.
//
// On the COM-driver port it connects through the driver's active logical
// device (a connection profile the driver keeps), else through the first
// other one that answers; on a serial port named "COM<n>" it connects on
// that number and the port's speed and stores the connection in the driver
// as a new active logical device. The access password the devices manager
// gives is sent; without one, the "ShtrihAccessPassword" setting's.
class ShtrihBridgeFZ54 : public ShtrihBridgeBase, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "shtrihbridge_fz54.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    ShtrihBridgeFZ54();
    ~ShtrihBridgeFZ54() override;

    QString pluginName() const override;
    int typeCode() const override;

    QHash<int, QString> supportedModels() override;

public slots:
    bool enable() override;
    // A probe of the COM-driver port, or the serial speeds of the base.
    bool scanOnCurrentPort() override;
    // Both reports add the fiscal storage's calculation-state report.
    bool xReport() override;
    bool zReport() override;
    // Needs a fiscal storage.
    bool setCustomerEmailOrPhone(QString emailOrPhone) override;
    // "-1" when the register does not answer.
    QString cashAmount() override;
    int countUnsynchronizedWithOFDPayments() override;
    // Whether the register at the last connection had a fiscal storage.
    bool supportCreateONLineReceipt() override;
    bool needPrepareDeviceBeforeSearch() override;
    // Shows the driver's own settings form (modal).
    bool prepareDeviceBeforeSearch() override;

protected:
    // With a fiscal storage, the storage's two steps.
    bool startSession() override;
    void writeItem(const QString& itemName, double price, int quantity) override;
    void writeCheckTotal(double amount) override;

private:
    bool printCalculationStateReport();

    // Binds the driver and loads its stored parameters, unless it is bound.
    bool bindDriverOnce();
    // The password "Password" gets; read afresh at every connection.
    QString connectionPassword() const;
    bool connectDevice(int comNumber, int baudRateCode, int connectionType, int timeout,
                       const QString& computerName, int protocolType);
    bool findOnSerialPort(const QSharedPointer<PortSystem::AbstractPort>& port);
    bool createLD(int index, int comNumber, int baudRateCode, int connectionType, int timeout,
                  const QString& computerName, int protocolType);
    bool setActiveLD(int index);
    bool connectLogicalDevice(int index);
    bool connectActiveLogicalDevice();
    // -1 when the driver does not answer.
    int countLogicalDevices();
    // The index of the logical device that connected, -1 when none did.
    int scanLogicalDevices(bool tryActiveFirst);

    bool m_onlineReceiptSupported = false;
};
