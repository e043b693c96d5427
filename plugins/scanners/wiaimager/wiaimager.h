#pragma once

#include "wiacom.h"

#include <devicecore/abstractscanner.h>
#include <plugincore/iplugin.h>

#include <memory>

// Root object of the "wiaimager" plug-in: scans through Windows Image
// Acquisition. The user picks the scanner and the pictures in the system's own
// WIA dialogs; each picture is transferred as a BMP file and written to the
// target path as a PNG file, with one scanComplete() per picture, then
// readyToStop(). Failures are logged through logMessage().
class WiaImager : public DeviceCore::AbstractScanner, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "wiaimager.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit WiaImager(QWidget* parent = nullptr);
    ~WiaImager() override;

    void openDriver() override;
    void closeDriver() override;
    // The local WIA devices; 0 without a device manager or on any error.
    int scannerCount() override;
    QStringList scannerNames() override;
    // The system's device dialog.
    bool selectScanner() override;
    // The chosen device's picture dialog.
    bool prepareScan() override;
    // Transfers every chosen picture, then emits readyToStop().
    void startScan() override;

    QString pluginName() const override;
    int typeCode() const override;

private:
    // The pictures chosen in the picture dialog: an array WIA allocates.
    struct SelectedItems
    {
        LONG count = 0;
        IWiaItem** items = nullptr;
    };

    HRESULT createDeviceManager();
    HRESULT enumerateDeviceNames(QStringList& names);
    HRESULT transferItem(IWiaItem* item);
    // Transfers item's picture into a file and writes it to the target path.
    HRESULT transferData(IWiaItem* item);
    HRESULT writeTransferredFile(const STGMEDIUM& medium);
    void releaseRootItem();
    void releaseSelectedItems();

    IWiaDevMgr* m_deviceManager = nullptr;
    IWiaItem* m_rootItem = nullptr;
    std::unique_ptr<SelectedItems> m_selectedItems;
};
