#pragma once

#include <shtrihcommon/shtrihbridgebase.h>

#include <plugincore/iplugin.h>

namespace PortSystem {
class AbstractSerialPort;
}

// Root object of the "ShtrihBridge" plug-in: Shtrih-M fiscal registers
// without a fiscal storage, whose electronic journal gives the cash figure,
// connected over a serial port named "COM<n>" only. The access password the
// devices manager gives is sent as it is: there is no default one.
//
// Model 250 counts money in ten-thousandths: prices and totals go to it
// scaled up and its cash figure comes back scaled down.
class ShtrihBridge : public ShtrihBridgeBase, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "shtrihbridge.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    ShtrihBridge();
    ~ShtrihBridge() override;

    QString pluginName() const override;
    int typeCode() const override;

    QHash<int, QString> supportedModels() override;

public slots:
    bool enable() override;
    bool xReport() override;
    bool zReport() override;
    // Never supported: false, nothing called or logged.
    bool setCustomerEmailOrPhone(QString emailOrPhone) override;
    // "-1" when the register does not answer.
    QString cashAmount() override;
    int countUnsynchronizedWithOFDPayments() override;
    bool supportCreateONLineReceipt() override;
    bool needPrepareDeviceBeforeSearch() override;
    bool prepareDeviceBeforeSearch() override;

protected:
    void writeItem(const QString& itemName, double price, int quantity) override;
    void writeCheckTotal(double amount) override;

private:
    bool connectDevice(PortSystem::AbstractSerialPort* port);
    // 10000 for model 250, else 1.
    double moneyScale() const;

    int m_modelCode = 0;
};
