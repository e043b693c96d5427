#pragma once

#include <devicecore/devicecore_global.h>

#include <QStringList>
#include <QWidget>

class DialogWidget;

namespace DeviceCore {

// The base of every scanner driver. A widget only so that a driver can parent
// the vendor's dialogs to its window; it is never shown itself.
class DEVICECORE_EXPORT AbstractScanner : public QWidget
{
    Q_OBJECT

public:
    explicit AbstractScanner(QWidget* parent = nullptr);

    virtual void openDriver() = 0;
    virtual void closeDriver() = 0;
    virtual int scannerCount() = 0;
    virtual QStringList scannerNames() = 0;
    // Selects a scanner, prepares and starts the scan of one page into path;
    // true once the scan started, whose result comes by scanComplete().
    virtual bool scanPageToFile(QString path);
    virtual bool selectScanner() = 0;
    virtual bool prepareScan() = 0;
    // Starts the transfer and returns at once.
    virtual void startScan() = 0;

signals:
    // After the page was written to the target path (true), or when the scan
    // failed or was cancelled (false).
    void scanComplete(bool isSuccess);
    void logMessage(QString msg);
    // The driver is done with the scan and may be closed.
    void readyToStop();
    // Asks the program to run the dialog modally and write its result through resultCode.
    void showWindow(DialogWidget* window, int* resultCode);

protected:
    // The file the current scan is written into.
    QString m_targetPath;
};

} // namespace DeviceCore
