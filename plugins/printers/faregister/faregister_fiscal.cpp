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
constexpr int noDocument = 0;

// Amount texts are decimal numbers with a point.
bool readAmount(const QString& text, double* amount)
{
    bool isNumber = false;
    *amount = text.toDouble(&isNumber);
    return isNumber && std::isfinite(*amount);
}

// The answer went astray on the line; the register may have done the work.
bool isLineFault(int errorCode)
{
    return errorCode == KIT::CrcMismatch || errorCode == KIT::NoAnswer || errorCode == KIT::MalformedAnswer;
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

bool FaRegister::closeReceipt(double amount, int operationType)
{
    KIT::CloseCheckRule rule(amount, operationType, QString());
    if (execCommand(rule) || takeLateAnswer(rule)) {
        logRegistrationData(rule);
    } else if (!isLineFault(rule.errorCode()) || !receiptClosedByRegister()) {
        cancelCheck();
        return false;
    }
    m_checkOpen = false;
    return true;
}

bool FaRegister::takeLateAnswer(KIT::KitRule& rule)
{
    if (rule.errorCode() != KIT::NoAnswer)
        return false;
    log(QStringLiteral("No answer yet, waiting for a late one"));
    return readAnswer(rule, m_answerWait);
}

bool FaRegister::receiptClosedByRegister()
{
    const FiscalStorageStatus storage = fiscalStorageStatus();
    if (storage.error != KIT::NoError || storage.currentDocument != noDocument)
        return false;
    log(QStringLiteral("The receipt is closed: only the answer to the close was lost"));
    return true;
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
    // must not swallow plain prints.
    m_checkOpen = false;
    const FiscalStorageStatus storage = fiscalStorageStatus();
    // Silence is no open document: repairs would only wait again.
    if (storage.error == KIT::NoAnswer) {
        m_lastPrinterError = ConnectionError;
        return false;
    }
    if (storage.currentDocument != noDocument) {
        m_lastPrinterError = CheckOpenedError;
        return false;
    }
    if (!storage.sessionIsOpen) {
        m_lastPrinterError = SessionClosedError;
        return false;
    }

    KIT::OpenCheckRule rule;
    if (!execCommand(rule)) {
        if (rule.errorCode() == sessionTooLong)
            m_lastPrinterError = SessionTimeoutError;
        return false;
    }
    m_checkOpen = true;
    return true;
}

bool FaRegister::registration(QString itemName, QString price, int quantity)
{
    m_customerContact.clear();
    double unitPrice = 0;
    if (!readAmount(price, &unitPrice))
        return refuseAmount(price);
    KIT::SetCheckPositionRule position(itemName, unitPrice, quantity, noVat, fullSettlement);
    if (!execCommand(position)) {
        cancelCheck();
        return false;
    }
    if (m_agentSign != 0) {
        KIT::SetAgentDataRule agent(m_agentSign, m_agentData);
        if (!execCommand(agent)) {
            cancelCheck();
            return false;
        }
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
    double amount = 0;
    if (!readAmount(summ, &amount))
        return refuseAmount(summ);
    m_lastPayment = summ;
    KIT::SetPaymentDataRule rule(m_taxSystem, amount, m_customerContact);
    if (execCommand(rule))
        return true;
    cancelCheck();
    return false;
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
    const bool receiptOpen = m_checkOpen;
    m_checkOpen = false;
    KIT::CancelDocumentRule rule;
    // The notice tells the customer that the receipt being printed was
    // cancelled; a register that did not take the cancel gets no lines that
    // would wait in its buffer for the next receipt.
    if (execCommand(rule) && receiptOpen && m_textPrinted) {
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

bool FaRegister::returnAmount(QString itemName, QString price, int quantity)
{
    if (!registration(itemName, price, quantity))
        return false;
    // In whole cents, so that the payment equals the items; registration()
    // let only a number through.
    const QString total = Utillity::toAmountText(Utillity::fromCents(KIT::toHundredths(price.toDouble()) * quantity));
    if (!payment(total))
        return false;

    return closeReceipt(total.toDouble(), returnOperation);
}

bool FaRegister::getCheckInfo(int& sessionNumber, int& documentNumber)
{
    const SessionInfo session = sessionInfo();
    if (session.sessionNumber < 0)
        return false;
    sessionNumber = session.sessionNumber;
    documentNumber = session.documentNumber + 1;
    return true;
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
    if (!reportSessionOpen())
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
    if (storage.currentDocument != noDocument)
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
    return Utillity::toAmountText(rule.firstSumm);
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
