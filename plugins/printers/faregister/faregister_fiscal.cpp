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
// The register refuses what its printer cannot print now.
constexpr int printerCannotPrint = 64;
// Reads of the receipt counter on one occasion: two that agree, after one
// that was no answer of the register now or came damaged on the line (each
// damaged one costs a second of quiet at most).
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

QString moneyText(qint64 cents, const QString& unknown)
{
    return cents < 0 ? unknown : Utillity::toPlainAmountText(Utillity::fromCents(cents));
}

// "session 7, receipt counter 12, cash 500.00" for the log.
QString counterText(const DeviceCore::FiscalPrinterDevice::ReceiptCounter& counter)
{
    return QStringLiteral("session %1, receipt counter %2, cash %3")
        .arg(counter.session)
        .arg(counter.lastReceipt)
        .arg(moneyText(counter.cashCents, QStringLiteral("not read")));
}

bool sameCounter(const DeviceCore::FiscalPrinterDevice::ReceiptCounter& one,
                 const DeviceCore::FiscalPrinterDevice::ReceiptCounter& other)
{
    return one.isKnown() && one.session == other.session && one.lastReceipt == other.lastReceipt;
}

// Where the counter stands once the receipt after before closed.
DeviceCore::FiscalPrinterDevice::ReceiptCounter oneAbove(const DeviceCore::FiscalPrinterDevice::ReceiptCounter& before)
{
    return {before.session, before.lastReceipt + 1};
}

QString closeSeen(const DeviceCore::FiscalPrinterDevice::SentCheck& check,
                  const DeviceCore::FiscalPrinterDevice::ReceiptCounter& now)
{
    return QStringLiteral("before the close %1; now %2; amount %3")
        .arg(counterText(check.before), counterText(now), moneyText(check.amountCents, QStringLiteral("not known")));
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
        return sessionStepFailed();
    logRegistrationData(finish);
    return true;
}

bool FaRegister::sessionStepFailed()
{
    // Silence is no refusal: the register may even have carried it out.
    if (m_lastErrorCode == KIT::NoAnswer)
        m_lastPrinterError = ConnectionError;
    return false;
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

FaRegister::SessionInfo FaRegister::readReceiptCounter(const ReceiptCounter& expected)
{
    std::optional<ReceiptCounter> previous;
    for (int read = 1; read <= counterReads; ++read) {
        KIT::SessionInfoRule rule;
        if (!receiptExchange(rule)) {
            // A register whose answer came damaged still answers and is asked
            // again, and so is one whose refusal may be an earlier request's
            // or the repeat of one; one that does not answer was waited for
            // long enough.
            if (isDamagedAnswer(rule.errorCode()))
                log(QStringLiteral("The receipt counter's answer came damaged"));
            else if (answerInDoubt())
                log(QStringLiteral("The receipt counter's refusal may be an earlier request's: asking again"));
            else
                return SessionInfo();
            continue;
        }
        const SessionInfo session = sessionInfoFrom(rule);
        const ReceiptCounter counter{session.sessionNumber, session.documentNumber};
        // An answer in doubt counts only as one of two reads that agree.
        if ((!answerInDoubt() && sameCounter(counter, expected)) || (previous && sameCounter(counter, *previous))) {
            m_lastCounter = counter;
            noteSessionOpen(session);
            return session;
        }
        if (previous)
            log(QStringLiteral("The receipt counter's reads disagree: asking again"));
        else if (answerInDoubt())
            log(QStringLiteral("The receipt counter's answer may be an earlier request's: asking until two reads "
                               "agree"));
        else if (expected.isKnown())
            log(QStringLiteral("The receipt counter stands elsewhere than expected: asking until two reads agree"));
        previous = counter;
    }
    log(QStringLiteral("The receipt counter could not be read twice alike"));
    return SessionInfo();
}

void FaRegister::noteSessionOpen(const SessionInfo& session)
{
    if (!session.sessionIsOpen || !m_counterAtSessionClose.isKnown()
        || session.sessionNumber != m_counterAtSessionClose.session)
        return;
    // The Z report's answer was not the report's: the session goes on.
    log(QStringLiteral("Session %1 is still open: the Z report taken as closing it at receipt counter %2 did not")
            .arg(session.sessionNumber)
            .arg(m_counterAtSessionClose.lastReceipt));
    m_counterAtSessionClose = ReceiptCounter();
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

void FaRegister::endReceiptInHand()
{
    switch (m_receipt) {
    case Receipt::Open:
    case Receipt::Lost:
    case Receipt::Unproved:
        m_receipt = Receipt::LeftOpen;
        break;
    case Receipt::Closed:
        m_receipt = Receipt::Clear;
        break;
    default:
        break;
    }
    m_beforeClose.reset();
}

bool FaRegister::closeReceipt(double amount, int operationType)
{
    m_closeRefusal = KIT::NoError;
    if (receiptOutOfReach())
        return false;
    const ReceiptCounter before = readCounterBeforeClose();
    if (receiptOutOfReach())
        return false;
    // Nothing could prove a close whose answer then went astray.
    if (!before.isKnown()) {
        log(QStringLiteral("The receipt is not closed: its counter could not be read before the close"));
        return abandonReceipt();
    }

    const SentCheck check{before, operationType == saleOperation, KIT::toHundredths(amount)};
    KIT::CloseCheckRule rule(amount, operationType, QString());
    const bool answered = execCommand(rule);
    const bool inDoubt = answerInDoubt();
    if (answered)
        logRegistrationData(rule);
    // An answer that may be an earlier request's confirms nothing: the close
    // is proved as one whose answer went astray.
    if (inDoubt)
        log(QStringLiteral("The close's answer may be an earlier request's: the close is proved without it"));
    const bool confirmed = answered && !inDoubt;
    const int refusal = KIT::isRegisterRefusal(rule.errorCode()) && !inDoubt ? rule.errorCode() : int(KIT::NoError);
    // Refused or astray, the close may still have been carried out; and an
    // answer that is not the close's may have passed for its success.
    switch (receiptClosedByRegister(check, confirmed)) {
    case CloseOutcome::Issued:
        break;
    case CloseOutcome::NotIssued:
        abandonReceipt();
        if (refusal != KIT::NoError)
            tellCloseRefused(refusal);
        return false;
    case CloseOutcome::Unknown:
        m_receipt = Receipt::Unproved;
        return false;
    }
    // The close printed what the buffer held. Its number in the session is
    // the one after the last receipt before it; the close answer's own
    // document number counts every fiscal document.
    m_receipt = Receipt::Closed;
    return true;
}

void FaRegister::tellCloseRefused(int code)
{
    m_closeRefusal = code;
    // A register that stopped answering at the cancel is what the operator
    // has to see to.
    if (m_lastPrinterError == ConnectionError)
        return;
    m_lastPrinterError = UnknowError;
    if (code != printerCannotPrint)
        return;
    // Why its printer cannot print, as the register tells it now.
    forgetKktStatus();
    const KktStatus status = kktStatus();
    if (status.error == KIT::NoError && status.printerStatus == KIT::PrinterOutOfPaper)
        m_lastPrinterError = NoPaperError;
}

QString FaRegister::closeRefusal() const
{
    return m_closeRefusal == KIT::NoError ? QString() : KIT::errorText(m_closeRefusal);
}

FaRegister::CloseOutcome FaRegister::receiptClosedByRegister(const SentCheck& check, bool confirmed)
{
    // No open document proves nothing: a register that lost power comes back
    // without the receipt it never closed.
    const SessionInfo session = readReceiptCounter(oneAbove(check.before));
    if (session.sessionNumber < 0) {
        log(QStringLiteral("The close is not proved: the receipt counter could not be read after it"));
        return CloseOutcome::Unknown;
    }
    ReceiptCounter now{session.sessionNumber, session.documentNumber};
    if (confirmed && sameCounter(now, oneAbove(check.before)))
        return CloseOutcome::Issued;
    switch (outcomeOfClose(check, now)) {
    case CheckOutcome::NotIssued:
        log(QStringLiteral("The receipt is not closed: ") + closeSeen(check, now));
        return CloseOutcome::NotIssued;
    case CheckOutcome::Issued:
        log(QStringLiteral("The receipt is closed: the receipt counter moved on by one and the cash by its amount: ")
            + closeSeen(check, now));
        return CloseOutcome::Issued;
    default:
        log(QStringLiteral("The close is not proved: ") + closeSeen(check, now));
        return CloseOutcome::Unknown;
    }
}

FaRegister::CheckOutcome FaRegister::outcomeOfClose(const SentCheck& check, ReceiptCounter& now)
{
    const ReceiptCounter& before = check.before;
    if (now.session == before.session && now.lastReceipt == before.lastReceipt)
        return CheckOutcome::NotIssued;
    if (now.session == before.session && now.lastReceipt == before.lastReceipt + 1) {
        // One receipt came after it: this check's only when the cash moved by
        // its amount.
        bool answered = true;
        now.cashCents = readCashTotal(answered);
        if (!answered)
            return CheckOutcome::NotTold;
        if (check.cashWitnesses(now.cashCents))
            return CheckOutcome::Issued;
    }
    // A Z report the register confirmed closed the session with the counter
    // where the check left it and no document open: its document was gone.
    if (m_counterAtSessionClose.isKnown() && m_counterAtSessionClose.session == before.session
        && m_counterAtSessionClose.lastReceipt == before.lastReceipt)
        return CheckOutcome::NotIssued;
    return CheckOutcome::Unsettled;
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
        return sessionStepFailed();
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
    // must not swallow plain prints.
    endReceiptInHand();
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
        log(QStringLiteral("Cancelling the document the register holds open"));
        if (!cancelOpenDocument())
            return false;
    }
    if (!storage.sessionIsOpen) {
        m_lastPrinterError = SessionClosedError;
        return false;
    }

    // Lines an earlier print or run left in the buffer would come out inside
    // this receipt.
    if (m_receipt != Receipt::Clear && !emptyPrintBuffer())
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
    if (execCommand(rule))
        return true;
    if (rule.errorCode() == sessionTooLong)
        m_lastPrinterError = SessionTimeoutError;
    else if (rule.errorCode() == KIT::NoAnswer)
        m_lastPrinterError = ConnectionError;
    return false;
}

bool FaRegister::emptyPrintBuffer()
{
    log(QStringLiteral("Emptying the print buffer: a receipt opened and cancelled at once takes the lines an "
                       "earlier print or run may have left there"));
    if (!beginReceipt())
        return false;
    // Open with those lines until the cancel takes them.
    m_receipt = Receipt::LeftOpen;
    return cancelOpenDocument();
}

bool FaRegister::prepareSlip()
{
    endReceiptInHand();
    if (m_receipt == Receipt::Clear)
        return true;
    // The lines would go into a document left open, and their print be
    // refused; and a receipt to empty the buffer with is begun only where
    // the session is open.
    FiscalStorageStatus storage;
    if (!cancelDocumentHeld(storage))
        return false;
    if (m_receipt == Receipt::Clear)
        return true;

    // Lines another print left would come out with the slip; but emptying
    // the buffer must not stop the slip, nor open a shift for it.
    const QString notEmptied = QStringLiteral("The print buffer is not emptied before the slip: %1. Lines an earlier "
                                              "print or run may have left there print with it");
    if (!storage.sessionIsOpen) {
        log(notEmptied.arg(QStringLiteral("the session is closed, and a receipt to empty it with would open one")));
        return true;
    }
    if (emptyPrintBuffer())
        return true;
    // A register that kept the receipt holds the slip back, one that does
    // not answer would not print it either.
    if (m_receipt == Receipt::LeftOpen || m_lastErrorCode == KIT::NoAnswer)
        return false;
    log(notEmptied.arg(QStringLiteral("the register refuses a receipt now (\"%1\")").arg(KIT::errorText(m_lastErrorCode))));
    return true;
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
    switch (m_receipt) {
    case Receipt::Open:
        cancelReceiptInHand();
        break;
    case Receipt::LeftOpen:
        cancelOpenDocument();
        break;
    case Receipt::Unseen: {
        // Taken, the cancel dropped what an earlier run may have left open,
        // but not lines waiting with no document.
        KIT::CancelDocumentRule rule;
        if (execCommand(rule))
            m_receipt = Receipt::LinesMayWait;
        break;
    }
    default:
        // No document is open for it to take. A register that stopped
        // answering would only be waited for again, and a receipt that may
        // have been issued gets no notice under it: the next document cancels
        // what the register kept.
        break;
    }
    return true;
}

void FaRegister::cancelReceiptInHand()
{
    KIT::CancelDocumentRule rule;
    if (!receiptExchange(rule)) {
        // Still open: the next document cancels it first.
        if (m_receipt == Receipt::Open)
            m_receipt = Receipt::LeftOpen;
        return;
    }
    // Its lines went with it.
    m_receipt = Receipt::Clear;
    // The notice tells the customer that the receipt being printed was
    // cancelled; a register that did not take the cancel gets no lines that
    // would wait in its buffer for the next receipt.
    if (m_textPrinted) {
        const QString hyphens(16, QLatin1Char('-'));
        const QString notice = hyphens + QLatin1Char('\n')
                               + tr("Error create KKT receipt", "ошибка формирования чека") + QStringLiteral(":\n")
                               + QLatin1Char('"') + KIT::errorText(m_lastErrorCode) + QStringLiteral("\"\n")
                               + hyphens;
        printString(notice);
        cut();
    }
}

bool FaRegister::readStorage(FiscalStorageStatus& storage)
{
    storage = fiscalStorageStatus();
    if (storage.error == KIT::NoError)
        return true;
    m_lastPrinterError = storage.error == KIT::NoAnswer ? ConnectionError : UnknowError;
    return false;
}

bool FaRegister::cancelDocumentHeld(FiscalStorageStatus& storage)
{
    if (!readStorage(storage))
        return false;
    if (storage.currentDocument == KIT::NoOpenDocument)
        return true;
    log(QStringLiteral("Cancelling the document the register holds open"));
    return cancelOpenDocument();
}

bool FaRegister::cancelOpenDocument()
{
    KIT::CancelDocumentRule rule;
    if (execCommand(rule)) {
        m_receipt = Receipt::Clear;
        return true;
    }
    m_receipt = Receipt::LeftOpen;
    m_lastPrinterError = rule.errorCode() == KIT::NoAnswer ? ConnectionError : CheckOpenedError;
    return false;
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
    // A closed receipt is the one after the last receipt before its close.
    if (m_receipt == Receipt::Closed && m_beforeClose) {
        sessionNumber = m_beforeClose->session;
        documentNumber = m_beforeClose->lastReceipt + 1;
        return true;
    }
    ReceiptCounter counter;
    if (m_receipt == Receipt::Open) {
        counter = readCounterBeforeClose();
    } else {
        const SessionInfo session = readReceiptCounter(m_lastCounter);
        counter = {session.sessionNumber, session.documentNumber};
    }
    if (!counter.isKnown())
        return false;
    sessionNumber = counter.session;
    documentNumber = counter.lastReceipt + 1;
    return true;
}

bool FaRegister::checkMayBeIssued() const
{
    return m_receipt == Receipt::Unproved;
}

bool FaRegister::readRegisterNumber(QString& number)
{
    if (!m_registerNumber) {
        const KktStatus status = kktStatus();
        if (!m_registerNumber) {
            number.clear();
            m_lastPrinterError = status.error == KIT::NoAnswer ? ConnectionError : UnknowError;
            return false;
        }
    }
    number = *m_registerNumber;
    return true;
}

FaRegister::ReceiptCounter FaRegister::counterBeforeClose()
{
    if (m_receipt == Receipt::Unproved)
        return m_beforeClose.value_or(ReceiptCounter());
    if (m_receipt != Receipt::Open)
        return {};
    return readCounterBeforeClose();
}

FaRegister::ReceiptCounter FaRegister::readCounterBeforeClose()
{
    // Read once for the open receipt: what its close is kept with and proved by.
    if (m_receipt == Receipt::Open && m_beforeClose)
        return *m_beforeClose;
    const SessionInfo session = readReceiptCounter(m_lastCounter);
    if (receiptOutOfReach() || session.sessionNumber < 0)
        return {};
    bool answered = true;
    const ReceiptCounter counter{session.sessionNumber, session.documentNumber, readCashTotal(answered)};
    if (receiptOutOfReach())
        return {};
    m_beforeClose = counter;
    return counter;
}

FaRegister::CheckOutcome FaRegister::settleCheck(const SentCheck& check, ReceiptCounter& now)
{
    now = ReceiptCounter();
    endReceiptInHand();
    // A check still open never closed; nothing may be printed into it.
    FiscalStorageStatus storage;
    if (!cancelDocumentHeld(storage)) {
        log(QStringLiteral("The unproved close is not settled: the register is not out of its open document"));
        return CheckOutcome::NotTold;
    }

    const SessionInfo session = readReceiptCounter(oneAbove(check.before));
    if (session.sessionNumber < 0) {
        m_lastPrinterError = m_lastErrorCode == KIT::NoAnswer ? ConnectionError : UnknowError;
        log(QStringLiteral("The unproved close is not settled: the receipt counter could not be read"));
        return CheckOutcome::NotTold;
    }
    now = {session.sessionNumber, session.documentNumber};
    const CheckOutcome outcome = outcomeOfClose(check, now);
    const QString seen = closeSeen(check, now);
    switch (outcome) {
    case CheckOutcome::NotTold:
        m_lastPrinterError = ConnectionError;
        log(QStringLiteral("The unproved close is not settled: the register did not answer for its cash: ") + seen);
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
    session = readReceiptCounter(m_lastCounter);
    if (session.sessionNumber < 0)
        return sessionStepFailed();
    if (!session.sessionIsOpen) {
        log(QStringLiteral("Error close session. Session already is closed"));
        return false;
    }
    return true;
}

bool FaRegister::clearDocumentForReport(const SessionInfo& session)
{
    // Whatever this run knew of it, a receipt the register does not hold is
    // over.
    endReceiptInHand();
    FiscalStorageStatus storage;
    if (!readStorage(storage))
        return false;
    if (storage.currentDocument == KIT::NoOpenDocument)
        return true;
    // A receipt in it was never issued, whoever left it; the program chose
    // to cancel it, and no error notice goes under it.
    log(QStringLiteral("Cancelling the document the register holds open before the report, the receipt counter at "
                       "%1 in session %2")
            .arg(session.documentNumber)
            .arg(session.sessionNumber));
    return cancelOpenDocument();
}

bool FaRegister::xReport()
{
    SessionInfo session;
    if (!reportSessionOpen(session) || !clearDocumentForReport(session))
        return false;
    KIT::PrintSessionReportRule rule;
    return execCommand(rule) || sessionStepFailed();
}

bool FaRegister::zReport()
{
    SessionInfo session;
    if (!reportSessionOpen(session) || !clearDocumentForReport(session))
        return false;
    KIT::StartCloseSessionRule start(true);
    KIT::FinishCloseSessionRule finish;
    if (!registerDocument(start, finish))
        return false;
    // The session closed with the counter here and no document open: a check
    // kept with it was not issued, and the next session's counter no longer
    // tells.
    m_counterAtSessionClose = {session.sessionNumber, session.documentNumber};
    return true;
}

QString FaRegister::cashAmount()
{
    bool answered = true;
    const qint64 cents = readCashTotal(answered);
    return cents < 0 ? QStringLiteral("-1") : Utillity::toPlainAmountText(Utillity::fromCents(cents));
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
