/*
 * Runs the register's cash operations, reports and printing. An operation writes its values as
 * driver properties and then calls the method that uses them; joined conditions stop at the first
 * refusal. A sale goes through openSession(), openCheck(), registration(), payment() and
 * closeCheck(), while a return uses openCheck(false) and then returnAmount(), which closes the
 * check itself. openCheck() sets the registering mode that the later steps rely on, since they do
 * not set it themselves.
 */
#include "atolbridge.h"

#include <QRegularExpression>

namespace {

constexpr int saleTaxType = 5;
constexpr int returnTaxType = 6;
constexpr int department = 1;
constexpr int saleCheckType = 1;
constexpr int returnCheckType = 2;
constexpr int cashPayment = 0;
// Report types are separate from the register's modes: the Z report runs in mode 3 with type 1,
// the X report in mode 2 with type 2.
constexpr int xReportType = 2;
constexpr int zReportType = 1;
// The fiscal attribute of the customer's phone or e-mail.
constexpr int customerContactAttribute = 1008;
// The register counting the documents not yet sent to the fiscal data operator.
constexpr int unsentDocumentsRegister = 44;
// queryPrinterState() compares with a constant of its own in another source file; the two must
// stay equal.
constexpr int checkOpenState = 1;

// A Windows line end counts as one break: "a\r\nb" gives two lines, with no carriage return left
// on the first.
const QRegularExpression lineBreak(QStringLiteral("(\r\n)|(\n)"));

} // namespace

bool AtolBridge::openSession()
{
    if (!callDriverMethod("GetStatus()")) {
        logError(QStringLiteral("Fail open session"));
        return false;
    }
    // An open session counts as success, and the register's mode is then left as it was.
    if (readProperty("SessionOpened").toBool())
        return true;
    if (!setMode(RegisterMode) || !callDriverMethod("OpenSession()")) {
        logError(QStringLiteral("Fail open session"));
        return false;
    }
    logInfo(QStringLiteral("Session opened"));
    return true;
}

// Refuses before changing anything when the session is closed or a check is open; both answers
// come from the one GetStatus() call. The mode is set here each time because a report leaves the
// register in a report mode.
bool AtolBridge::openCheck(bool forSale)
{
    if (!callDriverMethod("GetStatus()")) {
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    if (!readProperty("SessionOpened").toBool()) {
        // Set by hand, as the driver refused nothing here; logError() would otherwise show the
        // text of an earlier failure.
        setError(SessionClosedError, QStringLiteral("Session is closed"));
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    if (readProperty("CheckState").toInt() == checkOpenState) {
        setError(CheckOpenedError, QStringLiteral("Check is already opened"));
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    if (!setMode(RegisterMode)) {
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    setDriverProperty("TestMode", false);
    if (!setDriverProperty("CheckType", forSale ? saleCheckType : returnCheckType)
        || !setDriverProperty("BufferingMode", false) || !callDriverMethod("OpenCheck()")) {
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    logInfo(QStringLiteral("Check opened"));
    return true;
}

bool AtolBridge::registration(QString itemName, QString price, int quantity)
{
    // Holds the price as the caller gave it, while the register receives the amount from
    // registerAmount(), so the two can differ in the log.
    const QString summary =
        QStringLiteral("item=%1, price=%2, quantity=%3").arg(itemName, price, QString::number(quantity));
    // The properties describe one item and must all be written before Registration() uses them.
    if (!setDriverProperty("Name", itemName) || !setDriverProperty("Price", registerAmount(price))
        || !setDriverProperty("Quantity", quantity) || !setDriverProperty("TaxTypeNumber", saleTaxType)
        || !setDriverProperty("Department", department) || !callDriverMethod("Registration()")) {
        logError(QStringLiteral("Fail registration: ") + summary);
        return false;
    }
    logInfo(QStringLiteral("Registered: ") + summary);
    return true;
}

bool AtolBridge::setCustomerEmailOrPhone(QString emailOrPhone)
{
    // The driver keeps the last value it was given: without a contact of
    // this sale nothing is written, or the previous customer's would go.
    if (emailOrPhone.isEmpty())
        return true;
    setDriverProperty("AttrNumber", customerContactAttribute);
    setDriverProperty("AttrValue", emailOrPhone);
    return callDriverMethod("WriteAttribute()");
}

// Registers a cash payment and leaves the check open; closeCheck() is a separate step.
bool AtolBridge::payment(QString summ)
{
    setDriverProperty("TestMode", false);
    if (!setDriverProperty("Summ", registerAmount(summ)) || !setDriverProperty("TypeClose", cashPayment)
        || !callDriverMethod("Payment()")) {
        logError(QStringLiteral("Fail payment: summ=%1").arg(summ));
        return false;
    }
    logInfo(QStringLiteral("Paymented: summ=%1").arg(summ));
    return true;
}

bool AtolBridge::cancelCheck()
{
    if (!callDriverMethod("CancelCheck()")) {
        logError(QStringLiteral("Fail cancel check"));
        return false;
    }
    logInfo(QStringLiteral("Check canceled"));
    return true;
}

bool AtolBridge::closeCheck()
{
    if (!callDriverMethod("CloseCheck()")) {
        logError(QStringLiteral("Fail close check"));
        return false;
    }
    logInfo(QStringLiteral("Check closed"));
    return true;
}

bool AtolBridge::xReport()
{
    // setMode() comes first, as it also hands over the report password.
    if (!setMode(XReportMode) || !setDriverProperty("ReportType", xReportType) || !callDriverMethod("Report()")) {
        logError(QStringLiteral("Fail XReport"));
        return false;
    }
    logInfo(QStringLiteral("XReport made"));
    return true;
}

bool AtolBridge::zReport()
{
    if (!setMode(ZReportMode) || !setDriverProperty("ReportType", zReportType) || !callDriverMethod("Report()")) {
        logError(QStringLiteral("Fail ZReport"));
        return false;
    }
    logInfo(QStringLiteral("ZReport made"));
    return true;
}

QString AtolBridge::cashAmount()
{
    // payment() writes the same "Summ" property, so without this query the last payment's amount
    // could be read as the cash in the register.
    if (!callDriverMethod("GetSumm()")) {
        logError(QStringLiteral("Fail get cash amount"));
        return QStringLiteral("-1");
    }
    return readProperty("Summ").toString();
}

bool AtolBridge::newDocument()
{
    if (!callDriverMethod("NewDocument()")) {
        logError(QStringLiteral("Fail new document"));
        return false;
    }
    logInfo(QStringLiteral("New document made"));
    return true;
}

// Needs a check opened with openCheck(false). False can come from the return or from the closing;
// the error text tells which, as it begins with the refused method's name, such as "CloseCheck()".
bool AtolBridge::returnAmount(QString itemName, QString price, int quantity)
{
    const QString summary = QStringLiteral("amount '%1', quantity '%2'").arg(price, QString::number(quantity));
    if (!setDriverProperty("Name", itemName) || !setDriverProperty("Price", registerAmount(price))
        || !setDriverProperty("Quantity", quantity) || !setDriverProperty("TaxTypeNumber", returnTaxType)
        || !setDriverProperty("Department", department) || !callDriverMethod("Return()")
        || !callDriverMethod("CloseCheck()")) {
        logError(QStringLiteral("Fail return ") + summary);
        return false;
    }
    logInfo(QStringLiteral("Return ") + summary);
    return true;
}

bool AtolBridge::getCheckInfo(int& sessionNumber, int& documentNumber)
{
    // After a refusal both references keep the values the caller gave them.
    if (!callDriverMethod("GetStatus()"))
        return false;
    // The caller gets one more than the driver's number: 41 is handed on as 42.
    sessionNumber = readProperty("Session").toInt() + 1;
    documentNumber = readProperty("CheckNumber").toInt();
    return true;
}

bool AtolBridge::supportCreateONLineReceipt()
{
    // Known from the last successful connection; false before the first one.
    return m_onlineReceiptSupported;
}

int AtolBridge::countUnsynchronizedWithOFDPayments()
{
    // A count read after a failed query would be an old one.
    if (!setDriverProperty("RegisterNumber", unsentDocumentsRegister) || !callDriverMethod("GetRegister()"))
        return -1;
    // Count belongs to the register selected by RegisterNumber. Here 0 means that nothing is
    // waiting, unlike the -1 of a failed query.
    return readProperty("Count").toInt();
}

bool AtolBridge::needPrepareDeviceBeforeSearch()
{
    return true;
}

bool AtolBridge::prepareDeviceBeforeSearch()
{
    // The form's outcome does not affect the result, so the search is not held back by it.
    callDriverMethod("ShowProperties()");
    return true;
}

bool AtolBridge::printString(QString string)
{
    // The format is written once and serves all lines of the text.
    setDriverProperty("FontBold", m_bold);
    setDriverProperty("FontItalic", m_italic);
    setDriverProperty("FontUnderline", m_underline);
    const int alignment = m_alignment;
    // A value outside the enum's range becomes 1, and the wrapping below falls back to 2 in the
    // same way.
    setDriverProperty("Alignment", alignment >= LeftAlignment && alignment <= RightAlignment ? alignment : 1);
    const int wrap = m_textWrap;
    setDriverProperty("TextWrap", wrap >= NoTextWrap && wrap <= WordTextWrap ? wrap : 2);
    setDriverProperty("RecLineSpacing", m_interlinearInterval);

    const QStringList lines = string.split(lineBreak);
    for (const QString& line : lines) {
        // An empty line goes out as one space, so blank lines keep their place on the paper; an
        // empty text prints one such line.
        setDriverProperty("Caption", line.isEmpty() ? QStringLiteral(" ") : line);
        if (!callDriverMethod("PrintField()")) {
            logError(QStringLiteral("Fail print string"));
            // Lines before the refused one have already been sent, so repeating the whole text
            // prints them again.
            return false;
        }
    }
    logInfo(QStringLiteral("String printed"));
    return true;
}

bool AtolBridge::feed()
{
    return printString(QStringLiteral(" "));
}

bool AtolBridge::cut()
{
    if (!callDriverMethod("FullCut()")) {
        logError(QStringLiteral("Fail cut"));
        return false;
    }
    return true;
}
