#pragma once

#include <devicecore/abstractscanner.h>
#include <plugincore/iplugin.h>

// A scanner driver plug-in for tests, steered through dynamic properties:
// "scanners" (names offered, one when unset), "selectResult", "prepareResult",
// "scanResult"; it counts "openCount" and "closeCount". A started scan writes
// the target file as a PNG page (nothing when "scanResult" is false), then
// reports scanComplete with whether it did, and readyToStop().
class FakeScanner : public DeviceCore::AbstractScanner, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "fakescanner.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    void openDriver() override;
    void closeDriver() override;
    int scannerCount() override { return scannerNames().size(); }
    QStringList scannerNames() override;
    bool selectScanner() override;
    bool prepareScan() override;
    void startScan() override;

    QString pluginName() const override { return QStringLiteral("fakescanner"); }
    int typeCode() const override { return 24; }

private:
    bool flag(const char* name) const;
};
