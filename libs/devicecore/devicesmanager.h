#pragma once

#include <devicecore/devicecore_global.h>

#include <QHash>
#include <QMap>
#include <QList>
#include <QObject>
#include <QSharedPointer>
#include <QStringList>

class DialogWidget;
class QPrinter;

namespace Log4Qt {
class Logger;
}

namespace DeviceCore {

class AbstractDevice;
class AbstractManagerDeviceSettings;
class AbstractScanner;
class NullManagerDeviceSettings;
class PrinterDevice;

// The process-wide registry of the workstation's devices: devices loaded from
// the device settings through their plug-ins, the default printer receipts go
// to, the operating-system printer, and the scanner driver whose signals it
// relays. Devices are kept by id: the URL-safe base64 (no padding) of the
// UTF-8 device name. Used on the GUI thread only.
class DEVICECORE_EXPORT DevicesManager : public QObject
{
    Q_OBJECT

public:
    static DevicesManager* instance();

    explicit DevicesManager(QObject* parent = nullptr);
    ~DevicesManager() override;

    // The store stays owned by the caller; a null store puts the manager back
    // on its own empty one.
    void setManagerSettings(AbstractManagerDeviceSettings* settings);
    AbstractManagerDeviceSettings* managerSettings() const;

    // Handed to every fiscal register loaded afterwards, before it is enabled.
    void setFiscalRegistratorAccessPassword(const QString& password);

    void setSystemPrinter(QString name);
    // The operating-system printer of the stored name, else the system's
    // default one (which then becomes the stored name); null when there is
    // none. The manager keeps the object: callers never delete it.
    QPrinter* getSystemPrinter();

    QSharedPointer<PrinterDevice> defaultPrinter() const;
    // Emits defaultPrinterChanged() when the printer is another object.
    void setDefaultPrinter(const QSharedPointer<PrinterDevice>& printer);

    // Loads and enables every device of the settings store. Devices that could
    // not be started are appended to failed by name; their settings are kept,
    // and one whose plug-in and port were found is kept as well, not in
    // service, to be looked for again before a document. Settings without a
    // port or plug-in are removed.
    void loadDevices(QStringList& failed);
    // Before each document on the device: one that is not in service (it did
    // not start, or its port lost it: unplugged, or switched off at its end
    // of a USB line) is looked for again on its port, opened anew under the
    // same name. Whether it is in service now. One in service that stopped
    // answering on a port still open is asked again by the document's own
    // first query.
    bool bringIntoService(AbstractDevice& device);
    // Adds a device made elsewhere and enables it; replace allows replacing an entry.
    bool registerDevice(QSharedPointer<AbstractDevice> device, bool replace = false);
    // Writes the settings of the registered device of that name.
    bool saveDevice(const QString& name);

    static QString deviceNameToId(const QString& name);
    static QString deviceIdToName(const QString& id);

    // In ascending order, so that the first printer, which the start-up
    // makes the default one, is the same at every start.
    QStringList deviceIds() const;
    // Null for an unknown id.
    QSharedPointer<AbstractDevice> device(const QString& id) const;
    // The printers in the order of their device ids.
    QList<QSharedPointer<PrinterDevice>> avaiblePrinters() const;

    void enableAll();
    void disableAll();

    // Takes the root object of that "scanner" plug-in as the scanner driver.
    void setScannerDriver(QString name);
    bool haveScanner();
    // Starts the scan of one page into path; the result comes by scanComplete().
    bool scanToFile(QString path);
    QStringList getScannerDrivers();
    QStringList getAvailableScanners();

signals:
    void defaultPrinterChanged();
    void scanComplete(bool isSuccess);
    void showWindow(DialogWidget* window, int* resultCode);

public slots:
    void onLogMessage(QString msg);
    void onScannerReadyToStop();

private:
    // Starts a device loaded from the settings group id; false when it did not start.
    bool startDevice(const QString& id, const QString& name, QHash<QString, QString>& settings);
    void removeSettings(const QString& id);

    Log4Qt::Logger* m_logger;
    NullManagerDeviceSettings* m_nullSettings;
    AbstractManagerDeviceSettings* m_settings;
    QMap<QString, QSharedPointer<AbstractDevice>> m_devices;
    QSharedPointer<PrinterDevice> m_defaultPrinter;
    QPrinter* m_systemPrinter;
    QString m_systemPrinterName;
    QString m_accessPassword;
    QSharedPointer<AbstractScanner> m_scanner;
};

} // namespace DeviceCore
