#pragma once

#include <devicecore/fiscalprinterdevice.h>
#include <plugincore/iplugin.h>

#include <QFile>
#include <QString>

// A receipt printer and fiscal register without hardware, for the demo run
// and tests: every receipt or fiscal document it is sent goes into a text
// file of its own under the writable folder, "receipts/receipt-<n>.txt"
// with n counting up from the files already there. The text is written as
// it is printed (markup removed), a feed adds an empty line and the cut
// closes a plain receipt. A fiscal document is the file opened by
// openCheck(): its number is n, in session 1; the sale or return lines and
// the document's number close it, as a register prints them. A check whose
// close went unconfirmed is settled from its file. It works on
// whatever port it is given and never touches it, and no port search ever
// finds it: it is set up in the device settings.
class SimulatedReceiptPrinter : public DeviceCore::FiscalPrinterDevice, public PluginsSystem::IPlugin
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

    // The session is always open; a check opens while none is.
    bool openSession() override;
    bool openCheck(bool forSale) override;
    bool registration(QString itemName, QString price, int quantity) override;
    bool setCustomerEmailOrPhone(QString emailOrPhone) override;
    bool payment(QString summ) override;
    bool cancelCheck() override;
    bool closeCheck() override;
    bool xReport() override;
    bool zReport() override;
    QString cashAmount() override;
    bool newDocument() override;
    // Registers the return in the open return check and closes it.
    bool returnAmount(QString itemName, QString price, int quantity) override;
    // The open check's session and document number.
    bool getCheckInfo(int& sessionNumber, int& documentNumber) override;
    // By the check's file, the one after the last receipt before its close:
    // issued when the file ends with the document's number and its total is
    // the check's amount, not issued when it never got that far (cancelled,
    // or cut short by a kill). A check still open is cancelled first.
    CheckOutcome settleCheck(const SentCheck& check, ReceiptCounter& now) override;
    // No electronic receipts: the customer's contact is not asked for.
    bool supportCreateONLineReceipt() override;
    int countUnsynchronizedWithOFDPayments() override;
    bool needPrepareDeviceBeforeSearch() override;
    bool prepareDeviceBeforeSearch() override;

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
    // Fails with the error unless a check is open.
    bool checkIsOpen();
    // The document's end: its number, then the file is closed.
    bool closeDocument();

    QFile m_receipt;
    QString m_lastReceiptFile;
    int m_receiptNumber = 0;
    bool m_checkOpen = false;
    bool m_sale = true;
};
