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
    // of its last receipt, -1 when not known; and the cash it held, in
    // kopecks, read so that no late answer of another request could pass
    // for it, -1 when not known.
    struct ReceiptCounter
    {
        int session = -1;
        int lastReceipt = -1;
        qint64 cashCents = -1;
        bool isKnown() const { return session >= 0 && lastReceipt >= 0; }
    };

    // A check whose close was sent: where the register stood before the
    // close, and what the check moves its cash by.
    struct SentCheck
    {
        ReceiptCounter before;
        // A sale adds its amount to the register's cash, a return takes it.
        bool isSale = true;
        // In kopecks; -1 when not known.
        qint64 amountCents = -1;
        // Whether cash read after the close is what this check alone made
        // of the cash before it.
        bool cashWitnesses(qint64 cashAfterCents) const;
    };

    // What the register tells of a check whose close it did not confirm.
    enum class CheckOutcome {
        // It did not answer, or could not be brought out of an open
        // document: asked again at its next answer.
        NotTold,
        Issued,
        NotIssued,
        // Nothing proves either: its counter moved by other than the one
        // check, or into another session, or moved by one while its cash
        // does not show this check; or the register cannot tell its counter.
        Unsettled
    };

    explicit FiscalPrinterDevice(QObject* parent = nullptr);

    // Which register answers now: its serial or registration number, empty
    // for one that cannot tell it. False when the register did not answer. A
    // check is settled only by the register it was printed on, so a register
    // exchanged while the program runs answers its own number, not the one
    // it read at its start.
    virtual bool readRegisterNumber(QString& number);
    // After a failed closeCheck() or returnAmount(): whether the register
    // may have issued the check all the same, nothing having proved the
    // outcome. Such a check is not cancelled, and is not to be issued again
    // before the register has settled it (settleCheck()). False unless the
    // driver can lose sight of a close.
    virtual bool checkMayBeIssued() const { return false; }
    // After a failed closeCheck() or returnAmount() that made no check: why
    // the register refused the close, in its own words; empty when it did
    // not refuse it, or the driver cannot tell.
    virtual QString closeRefusal() const { return QString(); }
    // Where the register stands before the close of the open check: what
    // the close is kept with, and settled by later, also after a restart.
    // Read now unless read in this check already; after a close that
    // checkMayBeIssued() tells of, the counter that close was sent with.
    // Not known when the register cannot tell. This default reads the
    // check's numbers (getCheckInfo()) and no cash.
    virtual ReceiptCounter counterBeforeClose();
    // Settles a check whose close was sent, by what the register tells now;
    // now gets what it shows. A document the register still holds open is
    // cancelled first: nothing is printed into it, and the check in it was
    // never issued. The check was issued when the counter stands one above
    // the one before in the same session and a second witness shows that
    // receipt is this check (the cash grown, or for a return shrunk, by its
    // amount); not when the counter did not move. This default, for a
    // register that cannot tell its counter, cancels an open document, and
    // else leaves the check unsettled.
    virtual CheckOutcome settleCheck(const SentCheck& check, ReceiptCounter& now);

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
