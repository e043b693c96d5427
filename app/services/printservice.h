#pragma once

#include "documentviewer.h"

#include <common/fiscalcheckoutcome.h>
#include <common/printablepaymentreceipt.h>
#include <devicecore/fiscalprinterdevice.h>

#include <QObject>
#include <QSet>
#include <QSharedPointer>
#include <QString>

class QPrinter;

namespace DeviceCore {
class PrinterDevice;
}

// Puts receipts on paper or on screen. A receipt for a device goes to the
// devices manager's default printer: a fiscal one runs the register's sale or
// return, anything else is printed, fed and cut. Other receipts, and device
// receipts while no default printer is set when the settings allow it, go to
// the system printer: as an HTML document opened in the system's viewer, or
// as plain text. Printing never throws and the payment always stands; a
// receipt that could not be printed (a device receipt without any receipt
// printer among them, a printer that does not answer, paper that ran out
// before the receipt was fed and cut, a fiscal check the register did not
// close) is logged and reported by signal, and so are a fiscal check the
// register issued whose numbers could not be stored with the payment and one
// the register may have issued without confirming it. A payment's check, a
// sale's or its refund's return, is kept with its payment and its register
// as unknown from before its close (a close that cannot be kept so is not
// sent) until the close is confirmed or refused; one left unknown, also by a
// kill or a power loss, is settled before anything else goes to the
// register it was printed on: before the next receipt or slip on it, and at
// start-up (settleFiscalChecks()). While a settlement cannot be had or
// stored, or the kept checks cannot be read, that register prints nothing.
// A pay-out's cash-out order is recorded with the pay-out once it came out.
// Every call reads the devices manager and the settings afresh.
class PrintService : public QObject
{
    Q_OBJECT

public:
    // Documents open in the system's viewer.
    explicit PrintService(QObject* parent = nullptr);
    explicit PrintService(QSharedPointer<DocumentViewer> viewer, QObject* parent = nullptr);

    void printReceipt(const PrintablePaymentReceipt& receipt);
    // 0: no default printer or not a fiscal register; 1: a fiscal register;
    // 2: a fiscal register that makes online receipts.
    int defaultPrinterKind() const;
    // The system printer route: an HTML document under the writable folder's
    // "documents" when isDocument, else plain text on the system printer.
    // Nothing without a system printer. True when it was printed, or the
    // document written and opened.
    bool printOnSystemPrinter(const QString& text, bool isDocument);
    // Has the default fiscal register settle the checks whose close it did
    // not confirm, as the program starts; one it does not tell of, or whose
    // settlement is not stored, waits for the next receipt.
    void settleFiscalChecks();

signals:
    // The receipt was not printed, not completed on the fiscal register,
    // issued there without its fiscal record, or maybe issued there; message
    // is for the operator.
    void receiptNotPrinted(QString message);
    // A receipt for a device came out: a sale's check closed by the fiscal
    // register, any other receipt printed, fed and cut, or printed on the
    // system printer of a point without a receipt printer.
    void receiptPrinted(PrintablePaymentReceipt receipt);
    // The register told what became of a check whose close it had not
    // confirmed (issued, not issued, or that it cannot tell), or a kept check
    // waits for the register it was printed on; message is for the operator.
    void fiscalCheckSettled(QString message);

private:
    // The register's sale or return; a failed step inside the check cancels
    // it. The fiscal record is stored once the register closed the check,
    // with the numbers read after the close when a fault hid them before.
    void printFiscal(DeviceCore::FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt);
    // Keeps the payment's check as unknown, with its register and where the
    // register stood before the close (before), so that a kill or a power
    // loss before its outcome is stored cannot forget it. A close that
    // cannot be kept so is not sent: the check is abandoned, and false
    // answered.
    bool keepCheckBeforeClose(DeviceCore::FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt,
                              const QString& amount, DeviceCore::FiscalPrinterDevice::ReceiptCounter& before);
    // Stores the closed check's numbers with the payment in place of the
    // check kept before the close; tells the operator when that cannot be
    // done.
    void recordFiscalPayment(const PrintablePaymentReceipt& receipt, int sessionNumber, int documentNumber);
    // Cancels the check a failed step left open and reports the receipt as
    // not printed; a check the register may have issued is only reported so,
    // and stays kept with its payment until the register settles it. A check
    // not issued that was kept before its close (keptBeforeClose) goes.
    void abandonCheck(DeviceCore::FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt,
                      const QString& reason, bool keptBeforeClose = false);
    // Settles every unknown check of the register and records the outcome.
    // Answers why the register is held back (the operator's words), empty
    // once nothing is: the kept checks cannot be read, or one of them the
    // register did not settle or its settlement could not be stored.
    QString settleUnknownChecks(DeviceCore::FiscalPrinterDevice* fiscalPrinter);
    // Records what the register told of the check and tells the operator;
    // false, with nothing told, when it could not be stored.
    bool recordSettlement(const FiscalCheckOutcome& check);
    // Tells, once, of a kept check that waits for another register.
    void tellCheckOfOtherRegister(const FiscalCheckOutcome& check, const QString& registerNumber);
    // "the fiscal check of payment No. 77", "the return check of payment No. 77".
    static QString checkName(qint64 paymentId, bool isSale);
    static QString checkName(const FiscalCheckOutcome& check);
    // Why an unsettled check cannot be told, with the numbers the register
    // showed.
    static QString unsettledReason(const FiscalCheckOutcome& check);
    // The operator's words for the printer's last error.
    static QString printerFailure(const DeviceCore::PrinterDevice& printer);
    // A pay-out's cash-out order that came out is recorded as printed with
    // it; one that did not is said to be printable from its details.
    void recordCashOutOrder(const PrintablePaymentReceipt& receipt, bool printed);
    // What a failure to print names: a receipt, or a pay-out's cash-out order.
    enum class Paper { Receipt, CashOutOrder };

    bool printOnSystemPrinter(const QString& text, bool isDocument, Paper paper);
    // Writes the document under a name no other document has, then opens it;
    // false when either failed.
    bool writeDocument(const QString& text, Paper paper);
    bool printText(QPrinter* printer, const QString& text, Paper paper);
    void reportNotPrinted(const QString& reason, Paper paper = Paper::Receipt);

    QSharedPointer<DocumentViewer> m_viewer;
    // Kept checks of another register told of already.
    QSet<QString> m_toldOfOtherRegister;
};
