#pragma once

#include "ctwain.h"

#include <devicecore/abstractscanner.h>
#include <plugincore/iplugin.h>

// Root object of the "twainimager" plug-in: scans one page through a TWAIN
// source into a PNG file. The source shows its own user interface; the page
// arrives later as window messages to this widget, after which scanComplete()
// and readyToStop() follow.
class TwainImager : public DeviceCore::AbstractScanner, public CTwain, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "twainimager.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit TwainImager(QWidget* parent = nullptr);

    void openDriver() override;
    void closeDriver() override;
    // The sources the source manager lists; 0 without a source manager.
    int scannerCount() override;
    QStringList scannerNames() override;
    bool selectScanner() override;
    bool prepareScan() override;
    // The transfer starts from the source's own user interface.
    void startScan() override;

    QString pluginName() const override;
    int typeCode() const override;

protected:
#ifdef Q_OS_WIN
    bool nativeEvent(const QByteArray& eventType, void* message, long* result) override;
#endif
    void copyImage(HANDLE image, const TW_IMAGEINFO& info) override;
    void imageFailed() override;
    void transferEnded() override;

private:
    bool writeImage(HANDLE image);
    // Every source the source manager lists, in its order.
    QList<TW_IDENTITY> sources();
};
