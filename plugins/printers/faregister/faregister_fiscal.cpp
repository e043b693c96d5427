// The fiscal operations of the register: sessions, receipts, returns and reports.

#include "faregister.h"

#include "kitcodec.h"
#include "kitrules.h"
#include "kittexts.h"

#include <common/utillity.h>

#include <cmath>

namespace {

constexpr int saleOperation = 1;
constexpr int returnOperation = 2;
constexpr int noVat = 6;
constexpr int fullSettlement = 4;
constexpr int sessionTooLong = 22;
// Reads of the receipt counter on one occasion while its answers come
// damaged: each costs a second of quiet at most.
constexpr int counterReads = 3;
// Reads of the cash on one occasion until two in a row agree.
constexpr int cashReads = 4;

// Amount texts are decimal numbers with a point.
bool readAmount(const QString& text, double* amount)
{
    bool isNumber = false;
    *amount = text.toDouble(&isNumber);
    return isNumber && std::isfinite(*amount);
}

// The register answered, but the answer came damaged.
bool isDamagedAnswer(int errorCode)
{
    return errorCode == KIT::CrcMismatch || errorCode == KIT::MalformedAnswer;
}

} // namespace

void FaRegister::logRegistrationData(const KIT::FiscalDocumentRule& rule)
{
    log(QStringLiteral("Registration data: ")
        + QStringLiteral("Serial number %1, document number %2, fiscal sign %3")
              .arg(rule.serialNumber)
              .arg(rule.documentNumber)
              .arg(rule.fiscalSign));
}

bool FaRegister::registerDocument(KIT::KitRule& start, KIT::FiscalDocumentRule& finish)
{
    if (!execCommand(start) || !execCommand(finish))
        return false;
    logRegistrationData(finish);
    return true;
}

bool FaRegister::receiptExchange(KIT::KitRule& rule)
{
    if (execCommand(rule))
        return true;
    if (rule.errorCode() == KIT::NoAnswer && m_receipt == Receipt::Open) {
        // Dead or still busy, the register would only be waited for again, or
        // its late answer read as the next step's: the receipt ends here.
        m_receipt = Receipt::Lost;
        m_lastPrinterError = ConnectionError;
        log(QStringLiteral("The register stopped answering inside the receipt"));
    }
    return false;
}

FaRegister::SessionInfo FaRegister::readReceiptCounter()
{
    // A register whose answer came damaged still answers and is asked again;
    // one that does not answer was waited for long enough.
    for (int read = 1;; ++read) {
        KIT::SessionInfoRule rule;
        if (receiptExchange(rule) || !isDamagedAnswer(rule.errorCode()) || read == counterReads)
            return sessionInfoFrom(rule);
        log(QStringLiteral("The receipt counter's answer came damaged: asking again"));
    }
}

qint64 FaRegister::readCashTotal(bool& answered)
{
    answered = true;
    // Its answer has the size of a close's or a session opening's: a late one
    // of those passes for one read, never for two that agree.
    qint64 last = -1;
    for (int read = 1; read <= cashReads; ++read) {
        KIT::GetTotalSummRule rule;
        if (!receiptExchange(rule)) {
            if (rule.errorCode() == KIT::NoAnswer)
                answered = false;
            if (!isDamagedAnswer(rule.errorCode()))
                return -1;
            last = -1;
            continue;
        }
        const qint64 cash = KIT::toHundredths(rule.firstSumm);
        if (cash == last)
            return cash;
        last = cash;
    }
    log(QStringLiteral("The register's cash could not be read twice alike"));
    return -1;
}

bool FaRegister::receiptOutOfReach()
{
    if (m_receipt == Receipt::Unproved)
        return true;
    if (m_receipt != Receipt::Lost)
        return false;
    m_lastPrinterError = ConnectionError;
    return true;
}

bool FaRegister::abandonReceipt()
{
    cancelCheck();
    return false;
}

bool FaRegister::closeReceipt(double amount, int operationType)
{
    if (receiptOutOfReach())
        return false;
    const ReceiptCounter before = readCounterBeforeClose();
    if (receiptOutOfReach())
        return false;
    m_lastBeforeClose = ReceiptCounter();
    m_cashBeforeCloseRead = false;
    // Nothing could prove a close whose answer then went astray.
    if (!before.isKnown()) {
        log(QStringLiteral("The receipt is not closed: its counter could not be read before the close"));
        return abandonReceipt();
    }

    const SentCheck check{before, operationType == saleOperation, KIT::toHundredths(amount)};
    KIT::CloseCheckRule rule(amount, operationType, QString());
    if (execCommand(rule)) {
        logRegistrationData(rule);
        // The answer's own document number counts every fiscal document;
        // the receipt's number is the session's.
        m_closedReceipt = {before.session, before.lastReceipt + 1};
    } else {
        // Refused or astray, the close may still have been carried out.
        switch (receiptClosedByRegister(check)) {
        case CloseOutcome::Issued:
            break;
        case CloseOutcome::NotIssued:
            return abandonReceipt();
        case CloseOutcome::Unknown:
            m_receipt = Receipt::Unproved;
            m_unprovedClose = check;
            return false;
        }
    }
    m_receipt = Receipt::Closed;
    m_documentHeld = false;
    // The close printed what the buffer held.
    m_bufferEmpty = true;
    return true;
}

FaRegister::CloseOutcome FaRegister::receiptClosedByRegister(const SentCheck& check)
{
    // No open document proves nothing: a register that lost power comes back
    // without the receipt it never closed.
    const SessionInfo session = readReceiptCounter();
    if (session.sessionNumber < 0) {
        log(QStringLiteral("The close is not proved: the receipt counter could not be read after it"));
        return CloseOutcome::Unknown;
    }
    ReceiptCounter now{session.sessionNumber, session.documentNumber};
    switch (outcomeOfClose(check, now)) {
    case CheckOutcome::NotIssued:
        log(QStringLiteral("The receipt is not closed: the receipt counter stayed at %1").arg(now.lastReceipt));
        return CloseOutcome::NotIssued;
    case CheckOutcome::Issued:
        log(QStringLiteral("The receipt is closed: the receipt counter moved on from %1 to %2 and the cash by its "
                           "amount")
                .arg(check.before.lastReceipt)
                .arg(now.lastReceipt));
        m_closedReceipt = {now.session, now.lastReceipt};
        return CloseOutcome::Issued;
    default:
        log(QStringLiteral("The close is not proved: the receipt counter stands at %1 in session %2 after %3 in "
                           "session %4, the cash at %5 after %6")
                .arg(now.lastReceipt)
                .arg(now.session)
                .arg(check.before.lastReceipt)
                .arg(check.before.session)
                .arg(now.cashCents)
                .arg(check.before.cashCents));
        return CloseOutcome::Unknown;
    }
}

FaRegister::CheckOutcome FaRegister::outcomeOfClose(const SentCheck& check, ReceiptCounter& now)
{
    const ReceiptCounter& before = check.before;
    if (now.session == before.session && now.lastReceipt == before.lastReceipt)
        return CheckOutcome::NotIssued;
    // The session closed with the counter where the check left it and no
    // document open: its document was gone by then.
    if (m_counterAtSessionClose.isKnown() && m_counterAtSessionClose.session == before.session
        && m_counterAtSessionClose.lastReceipt == before.lastReceipt)
        return CheckOutcome::NotIssued;
    if (now.session != before.session || now.lastReceipt != before.lastReceipt + 1)
        return CheckOutcome::Unsettled;
    // One receipt came after it: this check's only when the cash moved by its
    // amount.
    bool answered = true;
    now.cashCents = readCashTotal(answered);
    if (!answered)
        return CheckOutcome::NotTold;
    return check.cashWitnesses(now.cashCents) ? CheckOutcome::Issued : CheckOutcome::Unsettled;
}

bool FaRegister::refuseAmount(const QString& text)
{
    m_lastPrinterError = UnknowError;
    log(QStringLiteral("Amount '%1' is not a number").arg(text));
    cancelCheck();
    return false;
}

bool FaRegister::openSession()
{
    const SessionInfo session = sessionInfo();
    if (session.sessionNumber < 0)
        return false;
    if (session.sessionIsOpen)
        return true;

    KIT::StartOpenSessionRule start(false);
    KIT::FinishOpenSessionRule finish;
    return registerDocument(start, finish);
}

bool FaRegister::openCheck(bool forSale)
{
    Q_UNUSED(forSale)
    // Only an opened receipt keeps later text for itself: a failed opening
    // must not swallow plain prints, nor forget to look for what an earlier
    // run left.
    if (m_receipt != Receipt::Unseen)
        m_receipt = Receipt::None;
    m_lastBeforeClose = ReceiptCounter();
    m_cashBeforeCloseRead = false;
    m_closedReceipt = DocumentNumbers();
    const FiscalStorageStatus storage = fiscalStorageStatus();
    // Silence is no open document: repairs would only wait again.
    if (storage.error == KIT::NoAnswer) {
        m_lastPrinterError = ConnectionError;
        return false;
    }
    if (storage.currentDocument != KIT::NoOpenDocument) {
        // Read open before this run saw the register, it is an earlier
        // run's receipt, never closed. One of this run is the caller's to
        // settle, and a state not read is no document to cancel.
        if (storage.error != KIT::NoError || m_receipt != Receipt::Unseen) {
            m_lastPrinterError = CheckOpenedError;
            return false;
        }
        if (!cancelOpenDocument())
            return false;
        m_receipt = Receipt::None;
    }
    if (!storage.sessionIsOpen) {
        m_lastPrinterError = SessionClosedError;
        return false;
    }

    // Lines an earlier print or run left in the buffer would come out inside
    // this receipt.
    if (!m_bufferEmpty && !emptyPrintBuffer())
        return false;
    if (!beginReceipt())
        return false;
    m_receipt = Receipt::Open;
    m_lastPrinterError = NoneError;
    return true;
}

bool FaRegister::beginReceipt()
{
    KIT::OpenCheckRule rule;
    if (!execCommand(rule)) {
        if (rule.errorCode() == sessionTooLong)
            m_lastPrinterError = SessionTimeoutError;
        else if (rule.errorCode() == KIT::NoAnswer)
            m_lastPrinterError = ConnectionError;
        return false;
    }
    m_documentHeld = true;
    return true;
}

bool FaRegister::emptyPrintBuffer()
{
    log(QStringLiteral("Emptying the print buffer: a receipt opened and cancelled at once takes the lines an "
                       "earlier print or run may have left there"));
    if (!beginReceipt())
        return false;
    if (cancelDocument())
        return true;
    // Open with those lines: the next document cancels it first.
    m_receipt = Receipt::Lost;
    m_lastPrinterError = m_lastErrorCode == KIT::NoAnswer ? ConnectionError : CheckOpenedError;
    return false;
}

bool FaRegister::emptyPrintBufferBeforeSlip()
{
    if (emptyPrintBuffer())
        return true;
    if (m_receipt == Receipt::Lost || m_lastPrinterError == ConnectionError)
        return false;
    const FiscalStorageStatus storage = fiscalStorageStatus();
    if (storage.error != KIT::NoError) {
        m_lastPrinterError = storage.error == KIT::NoAnswer ? ConnectionError : UnknowError;
        return false;
    }
    if (storage.currentDocument != KIT::NoOpenDocument) {
        m_lastPrinterError = CheckOpenedError;
        return false;
    }
    m_lastPrinterError = UnknowError;
    // The next sale would open it all the same.
    if (storage.sessionIsOpen || !openSession())
        return false;
    return emptyPrintBuffer();
}

bool FaRegister::registration(QString itemName, QString price, int quantity)
{
    m_customerContact.clear();
    if (receiptOutOfReach())
        return false;
    double unitPrice = 0;
    if (!readAmount(price, &unitPrice))
        return refuseAmount(price);
    KIT::SetCheckPositionRule position(itemName, unitPrice, quantity, noVat, fullSettlement);
    if (!receiptExchange(position))
        return abandonReceipt();
    if (m_agentSign != 0) {
        KIT::SetAgentDataRule agent(m_agentSign, m_agentData);
        if (!receiptExchange(agent))
            return abandonReceipt();
    }
    return true;
}

bool FaRegister::setCustomerEmailOrPhone(QString emailOrPhone)
{
    m_customerContact = emailOrPhone;
    return true;
}

bool FaRegister::payment(QString summ)
{
    if (receiptOutOfReach())
        return false;
    double amount = 0;
    if (!readAmount(summ, &amount))
        return refuseAmount(summ);
    m_lastPayment = summ;
    KIT::SetPaymentDataRule rule(m_taxSystem, amount, m_customerContact);
    return receiptExchange(rule) || abandonReceipt();
}

bool FaRegister::closeCheck()
{
    // payment() let only a number through.
    if (!closeReceipt(m_lastPayment.toDouble(), saleOperation))
        return false;
    m_lastPayment = QStringLiteral("0");
    return true;
}

bool FaRegister::cancelCheck()
{
    // Once per receipt: a register that stopped answering would only be
    // waited for again, and a receipt that may have been issued gets no
    // notice under it. The next opening cancels what the register kept.
    if (m_receipt == Receipt::Cancelled || m_receipt == Receipt::Lost || m_receipt == Receipt::Unproved)
        return true;
    const Receipt before = m_receipt;
    const bool receiptOpen = before == Receipt::Open;
    m_receipt = receiptOpen ? Receipt::Cancelled : Receipt::None;
    const bool cancelled = cancelDocument();
    // Not taken, the cancel leaves what an earlier run may have left open.
    if (!cancelled && before == Receipt::Unseen)
        m_receipt = Receipt::Unseen;
    // The notice tells the customer that the receipt being printed was
    // cancelled; a register that did not take the cancel gets no lines that
    // would wait in its buffer for the next receipt.
    if (cancelled && receiptOpen && m_textPrinted) {
        const QString hyphens(16, QLatin1Char('-'));
        const QString notice = hyphens + QLatin1Char('\n')
                               + tr("Error create KKT receipt", "ошибка формирования чека") + QStringLiteral(":\n")
                               + QLatin1Char('"') + KIT::errorText(m_lastErrorCode) + QStringLiteral("\"\n")
                               + hyphens;
        printString(notice);
        cut();
    }
    return true;
}

bool FaRegister::cancelDocument()
{
    KIT::CancelDocumentRule rule;
    if (!execCommand(rule))
        return false;
    // The open document's lines, and any the buffer held before it, go with it.
    if (m_documentHeld)
        m_bufferEmpty = true;
    m_documentHeld = false;
    return true;
}

bool FaRegister::cancelDocumentHeld()
{
    const FiscalStorageStatus storage = fiscalStorageStatus();
    if (storage.error != KIT::NoError) {
        m_lastPrinterError = storage.error == KIT::NoAnswer ? ConnectionError : UnknowError;
        return false;
    }
    if (storage.currentDocument == KIT::NoOpenDocument)
        return true;
    return cancelOpenDocument();
}

bool FaRegister::cancelOpenDocument()
{
    log(QStringLiteral("Cancelling the document the register holds open"));
    if (cancelDocument())
        return true;
    m_lastPrinterError = m_lastErrorCode == KIT::NoAnswer ? ConnectionError : CheckOpenedError;
    return false;
}

bool FaRegister::clearLeftDocument()
{
    if (m_receipt != Receipt::Lost && m_receipt != Receipt::Unproved && m_receipt != Receipt::Unseen)
        return true;
    // Still open, the receipt was never closed: it goes, and with it what
    // the next document would have been printed into.
    if (!cancelDocumentHeld())
        return false;
    m_receipt = Receipt::None;
    return true;
}

bool FaRegister::returnAmount(QString itemName, QString price, int quantity)
{
    if (!registration(itemName, price, quantity))
        return false;
    // In whole cents, so that the payment equals the items; registration()
    // let only a number through.
    const QString total = Utillity::toPlainAmountText(Utillity::fromCents(KIT::toHundredths(price.toDouble()) * quantity));
    if (!payment(total))
        return false;

    return closeReceipt(total.toDouble(), returnOperation);
}

bool FaRegister::getCheckInfo(int& sessionNumber, int& documentNumber)
{
    if (receiptOutOfReach())
        return false;
    // A closed receipt's numbers were known before its close or read after it.
    if (m_receipt == Receipt::Closed) {
        sessionNumber = m_closedReceipt.session;
        documentNumber = m_closedReceipt.document;
        return true;
    }
    const SessionInfo session = readReceiptCounter();
    if (session.sessionNumber < 0)
        return false;
    if (m_receipt == Receipt::Open && !m_lastBeforeClose.isKnown())
        m_lastBeforeClose = {session.sessionNumber, session.documentNumber};
    sessionNumber = session.sessionNumber;
    documentNumber = session.documentNumber + 1;
    return true;
}

bool FaRegister::checkMayBeIssued() const
{
    return m_receipt == Receipt::Unproved;
}

bool FaRegister::readRegisterNumber(QString& number)
{
    if (!m_registerNumberRead) {
        KIT::KKTStatusRule rule;
        if (!execCommand(rule)) {
            number.clear();
            m_lastPrinterError = rule.errorCode() == KIT::NoAnswer ? ConnectionError : UnknowError;
            return false;
        }
        m_registerNumber = rule.factoryNumber;
        m_registerNumberRead = true;
        log(QStringLiteral("Register number: ") + m_registerNumber);
    }
    number = m_registerNumber;
    return true;
}

FaRegister::ReceiptCounter FaRegister::counterBeforeClose()
{
    if (m_receipt == Receipt::Unproved)
        return m_unprovedClose.before;
    if (m_receipt != Receipt::Open)
        return {};
    return readCounterBeforeClose();
}

FaRegister::ReceiptCounter FaRegister::readCounterBeforeClose()
{
    if (!m_lastBeforeClose.isKnown()) {
        const SessionInfo session = readReceiptCounter();
        if (receiptOutOfReach() || session.sessionNumber < 0)
            return {};
        m_lastBeforeClose = {session.sessionNumber, session.documentNumber};
    }
    if (!m_cashBeforeCloseRead) {
        bool answered = true;
        m_lastBeforeClose.cashCents = readCashTotal(answered);
        m_cashBeforeCloseRead = true;
        if (receiptOutOfReach())
            return {};
    }
    return m_lastBeforeClose;
}

FaRegister::CheckOutcome FaRegister::settleCheck(const SentCheck& check, ReceiptCounter& now)
{
    now = ReceiptCounter();
    // A check still open never closed; nothing may be printed into it.
    if (!cancelDocumentHeld()) {
        log(QStringLiteral("The unproved close is not settled: the register is not out of its open document"));
        return CheckOutcome::NotTold;
    }
    m_receipt = Receipt::None;

    const SessionInfo session = readReceiptCounter();
    if (session.sessionNumber < 0) {
        m_lastPrinterError = m_lastErrorCode == KIT::NoAnswer ? ConnectionError : UnknowError;
        log(QStringLiteral("The unproved close is not settled: the receipt counter could not be read"));
        return CheckOutcome::NotTold;
    }
    now = {session.sessionNumber, session.documentNumber};
    const CheckOutcome outcome = outcomeOfClose(check, now);
    const QString seen = QStringLiteral("session %1, receipt counter %2, cash %3 before the close, session %4, "
                                        "receipt counter %5, cash %6 now, amount %7")
                             .arg(check.before.session)
                             .arg(check.before.lastReceipt)
                             .arg(check.before.cashCents)
                             .arg(now.session)
                             .arg(now.lastReceipt)
                             .arg(now.cashCents)
                             .arg(check.amountCents);
    switch (outcome) {
    case CheckOutcome::NotTold:
        m_lastPrinterError = ConnectionError;
        log(QStringLiteral("The unproved close is not settled: the cash could not be read: ") + seen);
        break;
    case CheckOutcome::NotIssued:
        log(QStringLiteral("The unproved close did not issue the receipt: ") + seen);
        break;
    case CheckOutcome::Issued:
        log(QStringLiteral("The unproved close issued the receipt: ") + seen);
        break;
    case CheckOutcome::Unsettled:
        log(QStringLiteral("The unproved close cannot be settled by the counter and the cash: ") + seen);
        break;
    }
    return outcome;
}

bool FaRegister::reportSessionOpen(SessionInfo& session)
{
    session = sessionInfo();
    if (session.sessionNumber < 0)
        return false;
    if (!session.sessionIsOpen) {
        log(QStringLiteral("Error close session. Session already is closed"));
        return false;
    }
    return true;
}

bool FaRegister::clearDocumentForReport(const SessionInfo& session)
{
    const FiscalStorageStatus storage = fiscalStorageStatus();
    if (storage.error != KIT::NoError) {
        m_lastPrinterError = storage.error == KIT::NoAnswer ? ConnectionError : UnknowError;
        return false;
    }
    if (storage.currentDocument != KIT::NoOpenDocument) {
        // A receipt in it was never issued, whoever left it.
        log(QStringLiteral("Cancelling the document the register holds open before the report, the receipt "
                           "counter at %1 in session %2")
                .arg(session.documentNumber)
                .arg(session.sessionNumber));
        if (m_receipt == Receipt::Open)
            cancelCheck();
        else
            cancelOpenDocument();
        if (m_documentHeld)
            return false;
    }
    // Whatever this run knew of it, a receipt the register does not hold is
    // over.
    m_receipt = Receipt::None;
    return true;
}

bool FaRegister::xReport()
{
    SessionInfo session;
    if (!reportSessionOpen(session) || !clearDocumentForReport(session))
        return false;
    KIT::PrintSessionReportRule rule;
    return execCommand(rule);
}

bool FaRegister::zReport()
{
    SessionInfo session;
    if (!reportSessionOpen(session) || !clearDocumentForReport(session))
        return false;
    // A check kept with this counter was not issued: its document is gone,
    // and the counter of the next session no longer tells.
    m_counterAtSessionClose = {session.sessionNumber, session.documentNumber};

    KIT::StartCloseSessionRule start(true);
    KIT::FinishCloseSessionRule finish;
    return registerDocument(start, finish);
}

QString FaRegister::cashAmount()
{
    KIT::GetTotalSummRule rule;
    if (!execCommand(rule))
        return QStringLiteral("-1");
    return Utillity::toPlainAmountText(rule.firstSumm);
}

int FaRegister::countUnsynchronizedWithOFDPayments()
{
    KIT::CountUnsyncDocumentsRule rule;
    return execCommand(rule) ? rule.count : -1;
}

bool FaRegister::newDocument()
{
    return false;
}

bool FaRegister::supportCreateONLineReceipt()
{
    return true;
}

bool FaRegister::needPrepareDeviceBeforeSearch()
{
    return false;
}

bool FaRegister::prepareDeviceBeforeSearch()
{
    return false;
}
