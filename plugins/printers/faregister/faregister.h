#pragma once

#include "answermatcher.h"
#include "kitrules.h"

#include <devicecore/fiscalprinterdevice.h>
#include <plugincore/iplugin.h>

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The Terminal-FA fiscal register on a serial port, driven with the KIT
// protocol. Every exchange goes through execCommand(), which logs what failed
// through logMessage(); operations turn a failed exchange into their failure
// value. Operations block while they wait for the register.
class FaRegister : public DeviceCore::FiscalPrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "faregister.json")
    Q_INTERFACES(PluginsSystem::IPlugin)
    // How long an exchange waits for the register's answer, in ms.
    Q_PROPERTY(int answerWait READ answerWait WRITE setAnswerWait)

public:
    struct KktStatus
    {
        int error = 255;
        QString factoryNumber;
        QDateTime dateTime;
        bool fatalErrors = true;
        int printerStatus = 1;
        bool FNPresent = false;
        bool FNInFiscalMode = false;
    };

    struct FiscalStorageStatus
    {
        int error = 255;
        int currentDocument = 255;
        bool sessionIsOpen = false;
    };

    struct SessionInfo
    {
        bool sessionIsOpen = false;
        // -1: the session state is unknown.
        int sessionNumber = -1;
        int documentNumber = 0;
    };

    FaRegister();

    QString pluginName() const override;
    int typeCode() const override;

    QHash<int, QString> supportedModels() override;
    void setModel(int model) override;
    QString firmwareVersion() override;
    PrinterStates queryPrinterState() override;

    // One exchange: true when it ended with result code 0. What came on the
    // line since the exchange before answers nothing: it is judged and
    // logged before the request goes, and so is what is read behind the
    // answer, once read whole. Noise before the answer frame is skipped, and
    // an answer in pieces is read whole. Which frame is the request's answer
    // KIT::AnswerMatcher tells, for every frame that comes: one that is not
    // is dropped and logged, and the wait goes on, for the whole time-out;
    // one that may be an earlier request's is taken once no frame read with
    // it shows it was (answerInDoubt()), with no wait for more. One with
    // more data than the request's layout is read by its layout.
    bool execCommand(KIT::KitRule& rule);
    // Whether the answer the last exchange took may be an earlier request's:
    // it fits one still waiting for its answer, or is a refusal alike to the
    // answer taken before it. Nothing is proved by such an answer alone.
    bool answerInDoubt() const;
    // Shared by every register of the process and asked at most once a second.
    // A factory number other than the one read before on this connection is
    // another register on the port: what the run knew of the one before (a
    // document it held open, lines in its buffer, a receipt in hand, the
    // counter of its last Z report) is not this one's.
    KktStatus kktStatus();
    // An answer in doubt tells nothing of the document open.
    FiscalStorageStatus fiscalStorageStatus();
    SessionInfo sessionInfo();
    // Empty when the register does not answer.
    QString modelName();

    int answerWait() const;
    // 20000 ms unless tests shorten it.
    void setAnswerWait(int msecs);
    // The next kktStatus() asks the register, whenever the last query was
    // (tests start from a fresh register).
    Q_INVOKABLE void forgetKktStatus();
    // Moves the registers' clock (one for the process, as the status it
    // times) msecs on at once, as if that time had passed without a request:
    // how long a late answer may still come is the register's time, and
    // tests do not wait it out.
    Q_INVOKABLE void passTime(int msecs);
    // The registers' clock stands still from now on, moved only by
    // passTime(), so that what a test sees does not rest on the machine's
    // speed; a wait for an answer then ends only as the line moves it on.
    Q_INVOKABLE void stopClock();

public slots:
    bool enable() override;
    void disable() override;
    // 115200 baud 8N1 without flow control, probed once.
    bool scanOnCurrentPort() override;
    // Succeeds only when the register reports the printer ready.
    bool cut() override;
    bool feed() override;
    // Buffers the text line by line and prints it, unless a receipt is open:
    // then the lines are printed with the receipt. A document an unfinished
    // receipt left open, of this run or of an earlier one, is cancelled
    // first; lines an earlier print or run may have left in the print
    // buffer go with a receipt opened and cancelled at once. Where the
    // register takes no receipt (its session closed or over 24 hours), the
    // slip prints as it is and the log says why: no session is opened and
    // no report printed for it. A failure says why: no answer, a document
    // the register holds open, paper out, or the printer.
    bool printString(QString text) override;
    // A register that does not answer fails with ConnectionError.
    bool openSession() override;
    // A register that does not answer fails with ConnectionError. A document
    // an earlier run left open is cancelled; one this run left open fails
    // the opening with CheckOpenedError, and cancelCheck() cancels it. Lines
    // an earlier print or run may have left in the print buffer are
    // cancelled, never printed: a receipt holds its own lines only, and a
    // buffer that cannot be emptied fails the opening with the reason.
    bool openCheck(bool forSale) override;
    // Amounts that are no number are refused and cancel the receipt.
    // Inside a receipt the first exchange without an answer ends it: nothing
    // more is sent for it (not even a cancel), later steps fail at once with
    // ConnectionError, and the next opening cancels what the register kept.
    bool registration(QString itemName, QString price, int quantity) override;
    bool payment(QString summ) override;
    // Sent only once the register's receipt counter is known, so that the
    // close can be proved: the counter and the cash are read before the
    // close as counterBeforeClose() does, and a receipt whose counter cannot
    // be read is cancelled instead. Whatever the close answered, the counter
    // is read after it: the receipt is closed only where the counter stands
    // one above the one before in the same session, the close confirmed or
    // the cash grown by the receipt's amount. Where the counter did not
    // move, the close was not made (a confirmation then was no answer of
    // it), and the receipt is cancelled. Else the receipt may have been
    // issued: checkMayBeIssued() tells, and nothing is cancelled.
    bool closeCheck() override;
    // Always true. Sent where a document is or may be open: the receipt in
    // hand, a document this run left open, or one the register may have held
    // as the run began. After a failed step cancelled the receipt, the
    // register stopped answering inside it or its close is not proved,
    // nothing is sent. An open receipt the register cancelled gets an error
    // notice when text was printed since connecting.
    bool cancelCheck() override;
    // Registers, pays and closes a return check in one go, the close as
    // closeCheck() does.
    bool returnAmount(QString itemName, QString price, int quantity) override;
    // The receipt's number in the session, from the register's receipt
    // counter: while a receipt is open, the counter plus one (read with the
    // cash, as counterBeforeClose() does); once it closed, the number its
    // close was proved with. The counter is read as readReceiptCounter()
    // reads it.
    bool getCheckInfo(int& sessionNumber, int& documentNumber) override;
    // The factory number of the register on the port as the latest status
    // read showed it (kktStatus(), read as the register connects, and before
    // every document by queryPrinterState()); read now when none was since
    // connecting.
    bool readRegisterNumber(QString& number) override;
    bool checkMayBeIssued() const override;
    // The register's words for its refusal of the last close, where it
    // refused it and did not make it; the last printer error then names a
    // printer out of paper.
    QString closeRefusal() const override;
    // The counter is read as readReceiptCounter() reads it, expected where
    // it stood when last read on this connection. The cash is read twice
    // over and taken only when both reads agree: its answer has the size of
    // a close's or a session opening's, and a late one of those must not
    // pass for it. A register that refuses the cash query leaves it not
    // known.
    ReceiptCounter counterBeforeClose() override;
    // The counter is read as readReceiptCounter() reads it, expected one
    // above the check's, and the cash as counterBeforeClose() reads it. A
    // receipt this run left open or unproved is forgotten: the register
    // has been brought out of it. A check whose counter stood where a Z
    // report of this run found it, the register confirming the report, was
    // not issued, unless the counter and the cash show it was.
    CheckOutcome settleCheck(const SentCheck& check, ReceiptCounter& now) override;
    // A document the register holds open, of a receipt in hand, left
    // unfinished, or of an earlier run, is cancelled first, with no error
    // notice under it. A register that does not answer fails with
    // ConnectionError.
    bool xReport() override;
    // A document the register holds open is cancelled first, as xReport()
    // does. Once the register confirmed the report, the receipt counter it
    // stood at is remembered: a check kept with that counter then settles as
    // not issued once the session moved on. A report refused or unanswered
    // changes nothing the driver remembers; one unanswered fails with
    // ConnectionError.
    bool zReport() override;
    // Kept for the next payment.
    bool setCustomerEmailOrPhone(QString emailOrPhone) override;
    bool supportCreateONLineReceipt() override;
    // -1 when the register does not tell.
    int countUnsynchronizedWithOFDPayments() override;
    bool needPrepareDeviceBeforeSearch() override;
    bool prepareDeviceBeforeSearch() override;
    // Cash in the register with kopecks, "-1" when it does not tell; read
    // as counterBeforeClose() reads it.
    QString cashAmount() override;
    bool newDocument() override;

private:
    // Where the receipt in hand, the document the register holds and its
    // print buffer stand, as this run knows them.
    enum class Receipt {
        // Not looked at since connecting, or since another register came on
        // the port: it may hold a document an earlier run left open, and
        // lines in its print buffer.
        Unseen,
        // No document open; lines may wait in the print buffer.
        LinesMayWait,
        // No document open, and the print buffer empty.
        Clear,
        // The receipt in hand is open: lines printed go into it.
        Open,
        // The receipt in hand closed, and printed the buffer with it.
        Closed,
        // The register stopped answering inside the receipt in hand before
        // its close was sent.
        Lost,
        // The close of the receipt in hand was sent, and whether the register
        // issued it is not known.
        Unproved,
        // The register holds, or may hold, a document open that is no receipt
        // in hand, with the buffer's lines in it: a receipt given up, one
        // found open, or the buffer's emptying receipt the register kept.
        LeftOpen
    };

    // What the register's receipt counter says of a close that did not
    // answer with success.
    enum class CloseOutcome {
        Issued,
        NotIssued,
        Unknown
    };

    void initializeDevice();
    void loadAgentData();
    void setPrinterSettings(bool flag, bool switchOn, const QString& text);
    void setLastError(int code);
    void setPrinterStatus(int status);
    // Reads what came on the line since the last exchange: it answers
    // nothing, and is logged.
    void dropWhatCameBetweenRequests();
    // Judges the whole frames in bytes with no request in flight, each one
    // answering nothing, and logs the noise around them. With
    // keepUnfinished a frame still coming in at the end stays in bytes;
    // else bytes is used up.
    void dropUnasked(QByteArray& bytes, bool keepUnfinished = false);
    // Reads the answer to the request rule sent.
    bool readAnswer(KIT::KitRule& rule);
    // The rule takes the frame as its answer, and what was read after it is
    // judged; whether it succeeded.
    bool takeAnswer(KIT::KitRule& rule, const QByteArray& frame, const QByteArray& received,
                    const QByteArray& after);
    void logFailure(const KIT::KitRule& rule, const QByteArray& received);
    void readKktStatus(KktStatus& status);
    // The factory number a status read showed: another one than before is
    // another register, of which this run knows nothing yet.
    void noteRegisterNumber(const QString& number);
    // What a fiscal storage status read tells of the document open.
    void noteDocumentOpen(bool open);
    SessionInfo sessionInfoFrom(const KIT::SessionInfoRule& rule);
    // The fiscal storage status; false, with the reason, when it was not read.
    bool readStorage(FiscalStorageStatus& storage);
    // An exchange of the open receipt: one without an answer loses it.
    bool receiptExchange(KIT::KitRule& rule);
    // The receipt counter as the register shows it: taken at once where it
    // stands as expected, else only once two reads in a row agree (a late
    // or repeated answer passes for one read, never for two); an answer
    // damaged on the line is asked for again, a few reads at most. Not
    // known (session -1) when the reads never agreed or the register
    // stopped answering. An answer in doubt is never taken at once, and a
    // refusal in doubt is asked again. Every counter the driver proves or
    // numbers a receipt by is read here.
    SessionInfo readReceiptCounter(const ReceiptCounter& expected);
    // A session read open that a Z report of this run was taken as closing:
    // the report's answer was not its, and its counter proves nothing.
    void noteSessionOpen(const SessionInfo& session);
    // The cash the register holds, in kopecks, from two reads in a row that
    // agree; -1 when it cannot tell. answered turns false when the register
    // stopped answering.
    qint64 readCashTotal(bool& answered);
    // The counter and the cash before a close, read once for the open
    // receipt; not known when the counter could not be read or the register
    // stopped answering.
    ReceiptCounter readCounterBeforeClose();
    // Whether the receipt takes no more steps: the register stopped
    // answering inside it (the step fails with ConnectionError), or its close
    // is not proved.
    bool receiptOutOfReach();
    // Cancels the receipt after a failed step; false.
    bool abandonReceipt();
    // A new document is under way: the receipt in hand, whatever became of
    // it, is over, and its document may still be open.
    void endReceiptInHand();
    // Cancels the receipt in hand after a failed step: an error notice
    // follows when text was printed since connecting.
    void cancelReceiptInHand();
    // Cancels the document the register holds open, if any, with storage
    // the status read; false, with the reason, when its state cannot be read
    // or it keeps the document.
    bool cancelDocumentHeld(FiscalStorageStatus& storage);
    // Cancels the document the register reported open: it goes with the
    // lines it holds. False, with the reason, when the register keeps it.
    bool cancelOpenDocument();
    // Whether the register issued the receipt, by its receipt counter now:
    // moved on by one in the session, with the close confirmed or the cash
    // grown by the receipt's amount. A close confirmed whose counter did not
    // move was not made: its answer was not the close's.
    CloseOutcome receiptClosedByRegister(const SentCheck& check, bool confirmed);
    // What the counter the register shows now (and the cash, read only when
    // the counter stands one above) says of a check whose close was sent.
    CheckOutcome outcomeOfClose(const SentCheck& check, ReceiptCounter& now);
    // Opens a receipt: SessionTimeoutError when the register refuses it for
    // a session over 24 hours, ConnectionError when it does not answer.
    bool beginReceipt();
    // Drops whatever the print buffer holds before a receipt: a receipt
    // opened and cancelled at once takes it away. No document may be open.
    bool emptyPrintBuffer();
    // Makes ready for a slip: a document left open is cancelled, and the
    // print buffer emptied where the register takes a receipt to empty it
    // with; where it takes none, the slip prints without, and the log says
    // why.
    bool prepareSlip();
    // Sets the last printer error for a print or cut that failed with that
    // result code; false.
    bool printFailed(int errorCode);
    // Logs the amount text that is no number and cancels the receipt; false.
    bool refuseAmount(const QString& text);
    // The start command of a session change, then the one that registers it.
    bool registerDocument(KIT::KitRule& start, KIT::FiscalDocumentRule& finish);
    // A step of a session's opening or of a report failed: ConnectionError
    // when the register did not answer it; false.
    bool sessionStepFailed();
    // Whether the session is open for a report, with session the session
    // info read; a closed one is logged.
    bool reportSessionOpen(SessionInfo& session);
    // Cancels a document the register holds open before a report, with no
    // error notice, and with the counter at session noted; false, with the
    // reason, when the state cannot be read or the document stays.
    bool clearDocumentForReport(const SessionInfo& session);
    // Closes the open receipt, or cancels it when the register did not
    // issue it; a close whose outcome is not known leaves it as it is.
    bool closeReceipt(double amount, int operationType);
    // The register refused the close with that code and did not make it:
    // kept for closeRefusal(), and the last printer error says why, paper
    // out named.
    void tellCloseRefused(int code);
    void logRegistrationData(const KIT::FiscalDocumentRule& rule);
    void log(const QString& text);

    int m_printerStatus;
    int m_lastErrorCode;
    int m_taxSystem;
    int m_agentSign;
    Receipt m_receipt;
    // Where the register stood before the close of the receipt in hand: read
    // once it is open, and kept for the numbers of the closed receipt or for
    // the close not proved.
    std::optional<ReceiptCounter> m_beforeClose;
    // The counter a Z report of this run found, once the register confirmed
    // the report, until a read shows that session still open.
    ReceiptCounter m_counterAtSessionClose;
    // The register's code of its refusal of the last close it did not make;
    // 0 when it did not refuse it.
    int m_closeRefusal = 0;
    // Where the receipt counter stood when last read on this connection:
    // where the next read expects it.
    ReceiptCounter m_lastCounter;
    // The factory number the latest status read of this connection showed.
    std::optional<QString> m_registerNumber;
    bool m_textPrinted;
    QStringList m_agentData;
    QString m_lastPayment;
    QString m_customerContact;
    // Which request a frame answers. Late answers come across a reconnect:
    // it is not reset there.
    KIT::AnswerMatcher m_answers;
    // The start of a frame read behind the answer last taken: judged whole
    // with what comes on the line before the next request.
    QByteArray m_unfinishedFrame;
    bool m_answerInDoubt = false;
    int m_answerWait;
};
