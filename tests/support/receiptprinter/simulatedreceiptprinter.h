#pragma once

#include <devicecore/printerdevice.h>
#include <plugincore/iplugin.h>

#include <QFile>
#include <QString>

// A receipt printer without hardware, for the demo run and tests: every
// receipt it is sent goes into a text file of its own under the writable
// folder, "receipts/receipt-<n>.txt" with n counting up from the files
// already there. The text is written as it is printed (markup removed), a
// feed adds an empty line and the cut closes the receipt; the next print
// starts the next file. It works on whatever port it is given and never
// touches it, and no port search ever finds it: it is set up in the device
// settings.
class SimulatedReceiptPrinter : public DeviceCore::PrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "receiptprinter.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    SimulatedReceiptPrinter();
    ~SimulatedReceiptPrinter() override;

    QString pluginName() const override;
    int typeCode() const override;

    QHash<int, QString> supportedModels() override;
    void setModel(int model) override;
    QString firmwareVersion() override;
    // Paper is always there; no connection while disabled.
    PrinterStates queryPrinterState() override;

    // The folder receipts go to: "receipts" under the writable folder.
    static QString receiptFolder();
    // The file of the receipt being printed, else of the last one closed;
    // empty before the first print.
    QString lastReceiptFile() const;

public slots:
    bool enable() override;
    void disable() override;
    bool scanOnCurrentPort() override;
    bool printString(QString string) override;
    bool cut() override;
    bool feed() override;

private:
    // Opens the next receipt file unless one is open; false when none could be.
    bool openReceipt();
    bool write(const QString& text);
    void closeReceipt();

    QFile m_receipt;
    QString m_lastReceiptFile;
};
