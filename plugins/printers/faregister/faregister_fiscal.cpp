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
    DocumentNumbers lastBeforeClose = m_lastBeforeClose;
    m_lastBeforeClose = DocumentNumbers();
    if (!lastBeforeClose.known()) {
        const SessionInfo session = readReceiptCounter();
        if (receiptOutOfReach())
            return false;
        // Nothing could prove a close whose answer then went astray.
        if (session.sessionNumber < 0) {
            log(QStringLiteral("The receipt is not closed: its counter could not be read before the close"));
            return abandonReceipt();
        }
        lastBeforeClose = {session.sessionNumber, session.documentNumber};
    }

    KIT::CloseCheckRule rule(amount, operationType, QString());
    if (execCommand(rule)) {
        logRegistrationData(rule);
        // The answer's own document number counts every fiscal document;
        // the receipt's number is the session's.
        m_closedReceipt = {lastBeforeClose.session, lastBeforeClose.document + 1};
    } else {
        // Refused or astray, the close may still have been carried out.
        switch (receiptClosedByRegister(lastBeforeClose)) {
        case CloseOutcome::Issued:
            break;
        case CloseOutcome::NotIssued:
            return abandonReceipt();
        case CloseOutcome::Unknown:
            m_receipt = Receipt::Unproved;
            m_unprovedClose = lastBeforeClose;
            return false;
        }
    }
    m_receipt = Receipt::Closed;
    m_documentHeld = false;
    return true;
}

FaRegister::CloseOutcome FaRegister::receiptClosedByRegister(const DocumentNumbers& lastBeforeClose)
{
    // No open document proves nothing: a register that lost power comes back
    // without the receipt it never closed.
    const SessionInfo session = readReceiptCounter();
    if (session.sessionNumber < 0) {
        log(QStringLiteral("The close is not proved: the receipt counter could not be read after it"));
        return CloseOutcome::Unknown;
    }
    if (session.documentNumber <= lastBeforeClose.document) {
        log(QStringLiteral("The receipt is not closed: the receipt counter stayed at %1").arg(session.documentNumber));
        return CloseOutcome::NotIssued;
    }
    log(QStringLiteral("The receipt is closed: the receipt counter moved on from %1 to %2")
            .arg(lastBeforeClose.document)
            .arg(session.documentNumber));
    m_closedReceipt = {session.sessionNumber, session.documentNumber};
    return CloseOutcome::Issued;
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
    m_lastBeforeClose = DocumentNumbers();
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

    // Lines an earlier failed document left in the buffer would come out
    // inside this receipt.
    if (m_bufferHeld) {
        log(QStringLiteral("Printing the lines an earlier document left in the buffer"));
        if (!printHeldLines()) {
            m_lastPrinterError = m_lastErrorCode == KIT::NoAnswer ? ConnectionError : UnknowError;
            return false;
        }
    }

    KIT::OpenCheckRule rule;
    if (!execCommand(rule)) {
        if (rule.errorCode() == sessionTooLong)
            m_lastPrinterError = SessionTimeoutError;
        return false;
    }
    m_receipt = Receipt::Open;
    m_documentHeld = true;
    m_lastPrinterError = NoneError;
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
    // Printed later, the lines taken into the document would be a blank slip.
    if (m_documentHeld)
        m_bufferHeld = false;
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
    if (m_receipt == Receipt::Open)
        m_lastBeforeClose = {session.sessionNumber, session.documentNumber};
    sessionNumber = session.sessionNumber;
    documentNumber = session.documentNumber + 1;
    return true;
}

bool FaRegister::checkMayBeIssued() const
{
    return m_receipt == Receipt::Unproved;
}

FaRegister::ReceiptCounter FaRegister::counterBeforeClose() const
{
    if (m_receipt != Receipt::Unproved)
        return {};
    return {m_unprovedClose.session, m_unprovedClose.document};
}

FaRegister::CheckOutcome FaRegister::settleCheck(const ReceiptCounter& before, ReceiptCounter& now)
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
    const QString counter = QStringLiteral("session %1, receipt counter %2 before the close, session %3, "
                                           "receipt counter %4 now")
                                .arg(before.session)
                                .arg(before.lastReceipt)
                                .arg(now.session)
                                .arg(now.lastReceipt);
    if (now.session == before.session && now.lastReceipt == before.lastReceipt) {
        log(QStringLiteral("The unproved close did not issue the receipt: ") + counter);
        return CheckOutcome::NotIssued;
    }
    if (now.session == before.session && now.lastReceipt == before.lastReceipt + 1) {
        log(QStringLiteral("The unproved close issued the receipt: ") + counter);
        return CheckOutcome::Issued;
    }
    log(QStringLiteral("The unproved close cannot be settled by the counter: ") + counter);
    return CheckOutcome::Unsettled;
}

bool FaRegister::reportSessionOpen()
{
    const SessionInfo session = sessionInfo();
    if (session.sessionNumber < 0)
        return false;
    if (!session.sessionIsOpen) {
        log(QStringLiteral("Error close session. Session already is closed"));
        return false;
    }
    return true;
}

bool FaRegister::xReport()
{
    if (!clearLeftDocument() || !reportSessionOpen())
        return false;
    KIT::PrintSessionReportRule rule;
    return execCommand(rule);
}

bool FaRegister::zReport()
{
    if (!reportSessionOpen())
        return false;
    const FiscalStorageStatus storage = fiscalStorageStatus();
    if (storage.error != KIT::NoError)
        return false;
    // Whatever this run knew of it, the open document goes, and a receipt
    // the register does not hold is over.
    m_receipt = Receipt::None;
    if (storage.currentDocument != KIT::NoOpenDocument)
        cancelCheck();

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
