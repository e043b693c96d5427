#pragma once

#include <devicecore/printerdevice.h>

namespace DeviceCore {

// The base of every fiscal register driver. Amount texts are decimal numbers;
// every operation that returns bool leaves the reason of a failure in
// lastPrinterError().
class DEVICECORE_EXPORT FiscalPrinterDevice : public PrinterDevice
{
    Q_OBJECT

public:
    // Where the register's receipt count stood: the session and the number
    // of its last receipt; -1 when not known.
    struct ReceiptCounter
    {
        int session = -1;
        int lastReceipt = -1;
        bool isKnown() const { return session >= 0 && lastReceipt >= 0; }
    };

    // What the register tells of a check whose close it did not confirm.
    enum class CheckOutcome {
        // It did not answer, or could not be brought out of an open
        // document: asked again at its next answer.
        NotTold,
        Issued,
        NotIssued,
        // Its counter moved by more than the one check, or into another
        // session: only the register's documents can tell.
        Unsettled
    };

    explicit FiscalPrinterDevice(QObject* parent = nullptr);

    // After a failed closeCheck() or returnAmount(): whether the register
    // may have issued the check all the same, nothing having proved the
    // outcome. Such a check is not cancelled, and is not to be issued again
    // before the register has settled it (settleCheck()). False unless the
    // driver can lose sight of a close.
    virtual bool checkMayBeIssued() const { return false; }
    // The counter read before the close that checkMayBeIssued() tells of:
    // what settles the check later, also after a restart. Not known unless
    // the driver can lose sight of a close.
    virtual ReceiptCounter counterBeforeClose() const { return {}; }
    // Settles a check whose close was sent with the counter at before, by
    // what the register tells now; now gets the counter it shows. A document
    // the register still holds open is cancelled first: nothing is printed
    // into it. The check was issued when the counter stands one above
    // before in the same session, and not when it did not move. A driver
    // that cannot tell leaves it unsettled.
    virtual CheckOutcome settleCheck(const ReceiptCounter& before, ReceiptCounter& now)
    {
        Q_UNUSED(before)
        now = ReceiptCounter();
        return CheckOutcome::Unsettled;
    }

public slots:
    virtual bool openSession() = 0;
    // Opens a check, repairing the register's state on the way: by the last
    // printer error a Z report, opening the session, cancelling the open check
    // or a new document, at most 4 passes, giving up when a pass leaves the
    // same error.
    virtual bool tryOpenCheck(bool forSale);
    // A sale check when forSale, else a return check. Fails with
    // SessionTimeoutError, SessionClosedError or CheckOpenedError as the
    // register's state says.
    virtual bool openCheck(bool forSale) = 0;
    virtual bool registration(QString itemName, QString price, int quantity) = 0;
    virtual bool setCustomerEmailOrPhone(QString emailOrPhone) = 0;
    virtual bool payment(QString summ) = 0;
    virtual bool cancelCheck() = 0;
    virtual bool closeCheck() = 0;
    virtual bool xReport() = 0;
    // Prints the closing report and closes the session.
    virtual bool zReport() = 0;
    virtual QString cashAmount() = 0;
    // Brings the register out of any unfinished document.
    virtual bool newDocument() = 0;
    // Kept for the driver; a null password is kept as an empty one.
    virtual void setAccessPassword(const QString& password);
    // Registers a return; nothing is called after it, so a register that
    // needs the document closed closes it itself.
    virtual bool returnAmount(QString itemName, QString price, int quantity) = 0;
    virtual bool getCheckInfo(int& sessionNumber, int& documentNumber) = 0;
    virtual bool supportCreateONLineReceipt() = 0;
    virtual int countUnsynchronizedWithOFDPayments() = 0;
    virtual bool needPrepareDeviceBeforeSearch() = 0;
    virtual bool prepareDeviceBeforeSearch() = 0;

protected:
    // Never written to a log.
    QString m_accessPassword;
};

} // namespace DeviceCore
