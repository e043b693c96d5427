#pragma once

#include "documentviewer.h"
#include "fiscalcheckkeeper.h"
#include "printingnow.h"

#include <common/printablepaymentreceipt.h>
#include <devicecore/printerdevice.h>

#include <QObject>
#include <QSharedPointer>
#include <QString>

class QPrinter;

namespace DeviceCore {
class FiscalPrinterDevice;
}

// Puts receipts on paper or on screen. A receipt for a device goes to the
// devices manager's default printer: a fiscal one runs the register's sale or
// return, anything else is printed, fed and cut. Other receipts, and device
// receipts while no default printer is set when the settings allow it, go to
// the system printer: as an HTML document opened in the system's viewer, or
// as plain text. Printing never throws and the payment always stands; a
// receipt that could not be printed (a device receipt without any receipt
// printer among them, a printer that does not answer or whose state stops
// it, paper that ran out before the receipt was fed and cut, a fiscal check
// the register did not close) is logged and reported by signal in the
// printer's own words, and so are a fiscal check the
// register issued whose numbers could not be stored with the payment and one
// the register may have issued without confirming it. One document at a
// time goes to the default printer: the windows stay live while a register
// answers, and a receipt asked for meanwhile is not printed and reported so.
// A payment's document the customer takes is told as printing from the
// start of its print to its end, whichever road prints it (printing()): a
// due receipt or return check, and any payment's fiscal check. A payment's
// check, a sale's or its refund's return, goes through its life with the
// fiscal check keeper (fiscalChecks()): kept before its first step and
// again before its close, and,
// when the close went unconfirmed, also by a kill or a power loss, settled
// before anything else goes to the register it was printed on: before the
// next receipt or slip on it, and at start-up (settleFiscalChecks()). While a
// settlement cannot be had or stored, or the kept checks cannot be read,
// that register prints nothing. A pay-out's cash-out order is recorded with
// the pay-out once it came out. Every call reads the devices manager and the
// settings afresh; before each document on the default printer, the devices
// manager looks for it again when it is not in service.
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
    // not confirm, as the program starts, once its state read now tells that
    // it answers and which register it is; one it does not tell of, or whose
    // settlement is not stored, waits for the next receipt, as all of them
    // do while the register prints a document or does not answer. A check
    // whose print a run left before its close is told as not issued
    // whatever the register.
    void settleFiscalChecks();
    // The payments' fiscal checks as this service prints them: what the
    // payment's details and the notices read.
    QSharedPointer<const FiscalCheckKeeper> fiscalChecks() const;
    // The payment's document this service is printing now, on any road.
    QSharedPointer<const PrintingNow> printing() const;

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
    // A payment's document began its print, or its print ended (after
    // receiptPrinted() or receiptNotPrinted() told how): what the notices
    // and the details tell of it as printing changed.
    void printingChanged();

private:
    // The receipt on the default printer, its kept checks settled first;
    // true when it came out.
    bool printOnDevice(DeviceCore::PrinterDevice& printer, const PrintablePaymentReceipt& receipt);
    // The register's sale or return, a payment's check kept as under way
    // from before its first step; a failed step inside the check cancels
    // it. True when the register issued the check.
    bool printFiscal(DeviceCore::FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt);
    // The steps of the check, from its opening to its close.
    bool printFiscalSteps(DeviceCore::FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt);
    // Closes the filled check: closeCheck() of a sale, returnAmount() of a
    // return, whose check the register closes itself. A payment's check is
    // kept before the close, which is not sent when it cannot be, and ends
    // as the register told. True when the register issued the check.
    bool closeFilledCheck(DeviceCore::FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt);
    // After a close the register did not confirm: a check it may have
    // issued is left as it is and reported so, any other cancelled, and
    // reported with the register's refusal where it gave one.
    void leaveUnclosedCheck(DeviceCore::FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt);
    // Why the register made no check of the close: its refusal in its own
    // words, where it gave one.
    static QString closeNotMade(const DeviceCore::FiscalPrinterDevice& fiscalRegister, bool isSale);
    // Cancels the check a failed step left open and reports the receipt as
    // not printed for reason.
    void cancelCheck(DeviceCore::FiscalPrinterDevice& fiscalRegister, const QString& reason);
    // The operator's words for the printer's last error; otherwise, those of
    // the step that failed, for an error that tells nothing more.
    static QString printerFailure(const DeviceCore::PrinterDevice& printer, const QString& otherwise);
    // The operator's words for a printer's state in which it prints nothing:
    // no answer, its cover open, its paper out, off line; empty when it
    // prints (paper running low among them).
    static QString whyNotPrinting(DeviceCore::PrinterDevice::PrinterStates state);
    // The operator's words for one such state; any other is no answer.
    static QString printerStateWords(DeviceCore::PrinterDevice::PrinterState state);
    // A pay-out's cash-out order that came out is recorded as printed with
    // it; one that did not is told as due, printed from its details.
    void recordCashOutOrder(const PrintablePaymentReceipt& receipt, bool printed);

    bool printOnSystemPrinter(const QString& text, bool isDocument, const PrintablePaymentReceipt& receipt);
    // Writes the document under a name no other document has, then opens it;
    // false when either failed.
    bool writeDocument(const QString& text, const PrintablePaymentReceipt& receipt);
    bool printText(QPrinter* printer, const QString& text, const PrintablePaymentReceipt& receipt);
    // Tells that the document was not printed for reason: the one on the
    // default printer now, or the one given. It names what it was (a
    // receipt, a refund's return check, a pay-out's cash-out order), and a
    // payment's document that stays due says so and how it is printed.
    void reportNotPrinted(const QString& reason);
    void reportNotPrinted(const QString& reason, const PrintablePaymentReceipt& receipt);

    QSharedPointer<DocumentViewer> m_viewer;
    QSharedPointer<FiscalCheckKeeper> m_fiscalChecks;
    QSharedPointer<PrintingNow> m_printing;
    // The document going to the default printer.
    PrintablePaymentReceipt m_receipt;
};
