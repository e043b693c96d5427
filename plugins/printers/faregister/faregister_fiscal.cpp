// The fiscal operations of the register: sessions, receipts, returns and reports.

#include "faregister.h"

#include "kitcodec.h"
#include "kitrules.h"
#include "kittexts.h"

#include <common/utillity.h>

namespace {

constexpr int saleOperation = 1;
constexpr int returnOperation = 2;
constexpr int noVat = 6;
constexpr int fullSettlement = 4;
constexpr int sessionTooLong = 22;
constexpr int noDocument = 0;

// Amount texts with a point; anything else counts as 0.
double amountOf(const QString& text)
{
    return text.toDouble();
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
    if (!execCommand(rule)) {
        cancelCheck();
        return false;
    }
    logRegistrationData(rule);
    m_checkOpen = false;
    return true;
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
    KIT::SetCheckPositionRule position(itemName, amountOf(price), quantity, noVat, fullSettlement);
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
    m_lastPayment = summ;
    KIT::SetPaymentDataRule rule(m_taxSystem, amountOf(summ), m_customerContact);
    if (execCommand(rule))
        return true;
    cancelCheck();
    return false;
}

bool FaRegister::closeCheck()
{
    if (!closeReceipt(amountOf(m_lastPayment), saleOperation))
        return false;
    m_lastPayment = QStringLiteral("0");
    return true;
}

bool FaRegister::cancelCheck()
{
    m_checkOpen = false;
    KIT::CancelDocumentRule rule;
    execCommand(rule);
    if (m_textPrinted) {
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
    // In whole cents, so that the payment equals the items.
    const QString total = Utillity::toAmountText(Utillity::fromCents(KIT::toHundredths(amountOf(price)) * quantity));
    if (!payment(total))
        return false;

    return closeReceipt(amountOf(total), returnOperation);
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
        return QStringLiteral("0");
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
