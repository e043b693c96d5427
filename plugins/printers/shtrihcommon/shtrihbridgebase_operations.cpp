/*
 * Runs a receipt through its life on the register: open the session, open a check, register items,
 * note the payment, close or cancel. An operation that acts on a check waits for the printer,
 * writes driver properties and then calls the method that consumes them. Two fields carry state
 * between calls: m_paidSum goes from payment() to closeCheck(), and m_holdsReturnCheck goes from
 * openCheck() to returnAmount(). Failures are logged after the error text has been set, since the
 * log line includes it.
 */
#include "shtrihbridgebase.h"

#include <com/comruntime.h>
#include <common/utillity.h>

#include <QRegularExpression>

namespace {

// Slept by closeCheck() and again by returnAmount(), so a successful return pauses for 1000 ms in
// all.
constexpr int afterCheckWaitMsecs = 500;

constexpr int saleCheckType = 0;
constexpr int returnCheckType = 2;

// A carriage return with line feed counts as one break, so "a\r\nb" gives two lines; a lone
// carriage return does not split.
const QRegularExpression lineBreak(QStringLiteral("(\r\n)|(\n)"));

} // namespace

bool ShtrihBridgeBase::printString(QString string)
{
    logInfo(QStringLiteral("Printing string"));
    if (!waitPrinterReady()) {
        logError(QStringLiteral("Fail print string"));
        return false;
    }
    const QStringList lines = string.split(lineBreak);
    for (const QString& line : lines) {
        // An empty line is sent as a single space, so "a\n\nb" makes three PrintString() calls,
        // none with an empty text.
        const QStringList pieces = wrapLine(line.isEmpty() ? QStringLiteral(" ") : line);
        if (m_profile.choosesPaper) {
            setDriverProperty("UseReceiptRibbon", true);
            setDriverProperty("UseJournalRibbon", false);
        }
        for (const QString& piece : pieces) {
            setDriverProperty("StringForPrinting", piece);
            if (!callDriverMethod("PrintString()")) {
                // Pieces sent before the failure are already with the register, so repeating the
                // whole text prints them twice.
                logError(QStringLiteral("Fail print string"));
                return false;
            }
        }
    }
    logInfo(QStringLiteral("String printed"));
    return true;
}

// Unlike printString(), neither this nor cut() waits for the printer first; the driver's result
// code alone decides.
bool ShtrihBridgeBase::feed()
{
    setDriverProperty("StringQuantity", 5);
    if (m_profile.choosesPaper) {
        setDriverProperty("UseSlipDocument", false);
        setDriverProperty("UseReceiptRibbon", true);
        setDriverProperty("UseJournalRibbon", false);
    }
    if (!callDriverMethod("FeedDocument()")) {
        logError(QStringLiteral("Fail feed"));
        return false;
    }
    logInfo(QStringLiteral("Feed"));
    return true;
}

bool ShtrihBridgeBase::cut()
{
    setDriverProperty("CutType", false);
    if (m_profile.choosesPaper) {
        setDriverProperty("FeedAfterCut", true);
        setDriverProperty("FeedLineCount", 3);
    }
    if (!callDriverMethod("CutCheck()")) {
        logError(QStringLiteral("Fail cut"));
        return false;
    }
    logInfo(QStringLiteral("Cut"));
    return true;
}

bool ShtrihBridgeBase::openSession()
{
    logInfo(QStringLiteral("Opening session"));
    // The status is asked for again because waitPrinterReady() may return straight after
    // ContinuePrint() or a pause, when its own reading is out of date.
    if (!waitPrinterReady() || !callDriverMethod("GetECRStatus()")) {
        logError(QStringLiteral("Fail open session"));
        return false;
    }
    // A session already open counts as success, so calling this repeatedly does no harm.
    if (readProperty("IsFMSessionOpen").toBool()) {
        if (m_profile.logsSessionFoundOpen)
            logInfo(QStringLiteral("Session opened"));
        return true;
    }
    if (!startSession()) {
        logError(QStringLiteral("Fail open session"));
        return false;
    }
    logInfo(QStringLiteral("Session opened"));
    return true;
}

bool ShtrihBridgeBase::startSession()
{
    const bool opened = callDriverMethod("OpenSession()");
    logInfo(QStringLiteral("OpenSession()"));
    return opened;
}

bool ShtrihBridgeBase::openCheck(bool forSale)
{
    // Dropped before the first step, so each failing path leaves it false. A failed attempt
    // therefore also gives up a return check held until then, and returnAmount() will refuse it.
    m_holdsReturnCheck = false;
    logInfo(QStringLiteral("Opening check"));
    if (!waitPrinterReady() || !callDriverMethod("GetECRStatus()")) {
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    // The status call just succeeded, so these refusals have to set their own error and text
    // before logging. Any other mode goes on, and OpenCheck() decides.
    switch (readProperty("ECRMode").toInt()) {
    case SessionOver24HoursMode:
        setError(SessionTimeoutError, QStringLiteral("Session exceeds 24 hours"));
        logError(QStringLiteral("Fail open check"));
        return false;
    case SessionClosedMode:
        setError(SessionClosedError, QStringLiteral("Session is closed"));
        logError(QStringLiteral("Fail open check"));
        return false;
    case DocumentOpenMode:
        setError(CheckOpenedError, QStringLiteral("Check is already opened"));
        logError(QStringLiteral("Fail open check"));
        return false;
    default:
        break;
    }
    setDriverProperty("CheckType", forSale ? saleCheckType : returnCheckType);
    if (!callDriverMethod("OpenCheck()")) {
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    // Set only once the driver has really opened the check; a sale check leaves it false.
    m_holdsReturnCheck = !forSale;
    logInfo(QStringLiteral("Check opened"));
    return true;
}

bool ShtrihBridgeBase::registration(QString itemName, QString price, int quantity)
{
    logInfo(QStringLiteral("Registrating"));
    const QString summary =
        QStringLiteral("item=%1, price=%2, quantity=%3").arg(itemName, price, QString::number(quantity));
    double amount = 0;
    // The price is checked before anything is written, so a bad text leaves the item properties
    // unchanged.
    if (!toAmount(price, &amount)) {
        setError(UnknowError, QStringLiteral("Price '%1' cannot convert form string to double").arg(price));
        logError(QStringLiteral("Fail registration: %1").arg(summary));
        return false;
    }
    writeItem(itemName, amount, quantity);
    if (!waitPrinterReady() || !callDriverMethod("Sale()")) {
        logError(QStringLiteral("Fail registration: %1").arg(summary));
        return false;
    }
    logInfo(QStringLiteral("Registered: %1 ").arg(summary));
    return true;
}

bool ShtrihBridgeBase::payment(QString summ)
{
    // The text is not checked here: a bad one makes closeCheck() fail. A second payment replaces
    // the first; sums are not added up.
    m_paidSum = summ;
    logInfo(QStringLiteral("Paymented: summ=%1").arg(summ));
    return true;
}

bool ShtrihBridgeBase::closeCheck()
{
    logInfo(QStringLiteral("Closing check"));
    double amount = 0;
    if (!toAmount(m_paidSum, &amount)) {
        setError(UnknowError,
                 QStringLiteral("Paymented summ '%1' cannot convert form string to double").arg(m_paidSum));
        logError(QStringLiteral("Fail close check"));
        return false;
    }
    writeCheckTotal(amount);
    if (!waitPrinterReady() || !callDriverMethod("CloseCheck()")) {
        logError(QStringLiteral("Fail close check"));
        return false;
    }
    logInfo(QStringLiteral("Check closed"));
    // Reset only after success, so a failed close can be repeated with the same amount.
    m_paidSum = QStringLiteral("0");
    m_holdsReturnCheck = false;
    Com::sleep(afterCheckWaitMsecs);
    return true;
}

bool ShtrihBridgeBase::cancelCheck()
{
    logInfo(QStringLiteral("Canceling check"));
    if (!waitPrinterReady() || !callDriverMethod("CancelCheck()")) {
        logError(QStringLiteral("Fail cancel check"));
        return false;
    }
    // Kept if the cancel fails, because the return check may then still be open.
    m_holdsReturnCheck = false;
    logInfo(QStringLiteral("Check canceled"));
    return true;
}

bool ShtrihBridgeBase::newDocument()
{
    // A new document begins by cancelling the current one, so a refused cancel fails this call
    // too.
    return cancelCheck();
}

bool ShtrihBridgeBase::returnAmount(QString itemName, QString price, int quantity)
{
    logInfo(QStringLiteral("Returning amount"));
    const QString summary = QStringLiteral("summ '%1', quantity '%2'").arg(price, QString::number(quantity));
    // The log line includes the last error text, so setError() or a failed driver call has to come
    // before this.
    const auto fail = [this, &summary]() {
        logError(QStringLiteral("Fail return %1").arg(summary));
        return false;
    };
    if (!waitPrinterReady() || !callDriverMethod("GetECRStatus()"))
        return fail();
    const int mode = readProperty("ECRMode").toInt();
    if (mode == SessionOver24HoursMode) {
        setError(SessionTimeoutError, QStringLiteral("Session exceeds 24 hours"));
        return fail();
    }
    // The open document may only be the return check this bridge opened.
    if (mode == DocumentOpenMode && !m_holdsReturnCheck) {
        setError(CheckOpenedError, QStringLiteral("Check is opened"));
        return fail();
    }
    double amount = 0;
    if (!toAmount(price, &amount)) {
        setError(UnknowError, QStringLiteral("Cannot convert summ from string to double"));
        return fail();
    }
    writeItem(itemName, amount, quantity);
    if (!callDriverMethod("ReturnSale()"))
        return fail();
    // Multiplied in whole cents to avoid floating-point drift: price "10.50" and quantity 3 give
    // 1050 * 3 = 3150 cents, handed on as 31.50. The text has to be one that toAmount() can parse,
    // since closeCheck() reads it back. Any sum kept earlier is replaced.
    payment(Utillity::toPlainAmountText(Utillity::fromCents(Utillity::toCents(amount) * quantity)));
    // By now ReturnSale() has registered the item. If the close fails, m_holdsReturnCheck keeps
    // its value, and another returnAmount() could register the item a second time; repeating
    // closeCheck() would not.
    if (!closeCheck())
        return fail();
    logInfo(QStringLiteral("Returned: ") + summary);
    Com::sleep(afterCheckWaitMsecs);
    return true;
}

bool ShtrihBridgeBase::getCheckInfo(int& sessionNumber, int& documentNumber)
{
    if (!callDriverMethod("GetECRStatus()"))
        return false;
    // If the register reports 41, the caller gets 42. On a failed status call both references keep
    // their old values.
    sessionNumber = readProperty("SessionNumber").toInt() + 1;
    documentNumber = readProperty("OpenDocumentNumber").toInt();
    return true;
}
