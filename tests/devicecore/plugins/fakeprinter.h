#pragma once

#include <devicecore/printerdevice.h>
#include <plugincore/iplugin.h>

// A receipt printer plug-in for tests, steered through dynamic properties:
// "enableResult" (true when unset) and "nameAfterEnable"; it counts its
// "enableCount" and "disableCount".
class FakePrinter : public DeviceCore::PrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "fakeprinter.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    FakePrinter();

    QHash<int, QString> supportedModels() override { return {{1, QStringLiteral("Fake")}}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QStringLiteral("1.0"); }
    PrinterStates queryPrinterState() override { return ConnectionYesState | PaperOkState; }

    QString pluginName() const override { return QStringLiteral("fakeprinter"); }
    int typeCode() const override { return 12; }

public slots:
    bool enable() override;
    void disable() override;
    bool printString(QString string) override;
    bool cut() override { return true; }
    bool feed() override { return true; }
};
