/*
 * Declares a register that touches no hardware: printing and receipt operations report success
 * without keeping anything, and queries return constants. The only state that changes is the
 * enabled flag, set by enable() and cleared by disable(), plus the recorded password. No operation
 * looks at that flag, so calls succeed in any order, even before enable().
 */
#pragma once

#include <devicecore/fiscalprinterdevice.h>
#include <plugincore/iplugin.h>

// A fiscal register plug-in for tests: it keeps the access password it had
// when it was enabled in the dynamic property "passwordAtEnable".
class FakeFiscal : public DeviceCore::FiscalPrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "fakefiscal.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    FakeFiscal();

    // No models are offered, so setModel() has nothing to select and ignores its argument.
    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QString(); }
    // Reports a connection whether or not the device is enabled.
    PrinterStates queryPrinterState() override { return ConnectionYesState; }

    QString pluginName() const override { return QStringLiteral("fakefiscal"); }
    int typeCode() const override { return 12; }

public slots:
    bool enable() override;
    // Leaves "passwordAtEnable" in place, so it can still be read after disabling.
    void disable() override { m_isEnable = false; }
    bool printString(QString) override { return true; }
    bool cut() override { return true; }
    bool feed() override { return true; }
    bool openSession() override { return true; }
    bool openCheck(bool) override { return true; }
    bool registration(QString, QString, int) override { return true; }
    bool setCustomerEmailOrPhone(QString) override { return true; }
    bool payment(QString) override { return true; }
    bool cancelCheck() override { return true; }
    bool closeCheck() override { return true; }
    bool xReport() override { return true; }
    bool zReport() override { return true; }
    QString cashAmount() override { return QStringLiteral("0"); }
    bool newDocument() override { return true; }
    bool returnAmount(QString, QString, int) override { return true; }
    // Fills both arguments with 1 on each call; the numbers do not advance with closed receipts.
    bool getCheckInfo(int& sessionNumber, int& documentNumber) override;
    bool supportCreateONLineReceipt() override { return false; }
    int countUnsynchronizedWithOFDPayments() override { return 0; }
    bool needPrepareDeviceBeforeSearch() override { return false; }
    bool prepareDeviceBeforeSearch() override { return false; }
};
