#include "shtrihbridgebase.h"

#include <com/comruntime.h>
#include <common/utillity.h>
#include <logging/logger.h>

#include <QRegularExpression>

#include <cmath>

namespace {

// "ECRMode" values the bridges act on.
constexpr int sessionOver24HoursMode = 3;
constexpr int sessionClosedMode = 4;
constexpr int documentOpenMode = 8;

// "ECRAdvancedMode" values.
constexpr int waitsForContinueMode = 3;
constexpr int printingMode = 4;
constexpr int printingLongMode = 5;

constexpr int printingPolls = 10;
constexpr int pollWaitMsecs = 300;
constexpr int afterPrintingWaitMsecs = 1000;
constexpr int afterCheckWaitMsecs = 500;

constexpr int saleCheckType = 0;
constexpr int returnCheckType = 2;

const QRegularExpression lineBreak(QStringLiteral("(\r\n)|(\n)"));

} // namespace

const QString ShtrihBridgeBase::driverProgId = QStringLiteral("AddIn.Drvfr");

ShtrihBridgeBase::ShtrihBridgeBase(const DriverProfile& profile)
    : m_paidSum(QStringLiteral("0"))
    , m_profile(profile)
{
    m_deviceName = QStringLiteral("ShtrihBridge");
    m_lastPrinterError = NoneError;
    m_isEnable = false;
}

ShtrihBridgeBase::~ShtrihBridgeBase() = default;

void ShtrihBridgeBase::setModel(int)
{
}

QString ShtrihBridgeBase::firmwareVersion()
{
    return m_firmwareText;
}

QString ShtrihBridgeBase::lastErrorText() const
{
    return m_lastErrorText;
}

ShtrihBridgeBase::PrinterError ShtrihBridgeBase::printerErrorOf(int resultCode)
{
    switch (resultCode) {
    case -1:
    case -4:
    case -5:
    case -6:
        return ConnectionError;
    case 21:
        return SessionOpenedError;
    case 69:
        return NoPaymentCompleted;
    case 74:
        return CheckOpenedError;
    case 78:
        return SessionTimeoutError;
    case 107:
        return NoPaperError;
    case 115:
        return NotSupportedInCurrentMode;
    default:
        return UnknowError;
    }
}

bool ShtrihBridgeBase::callDriverMethod(const char* method)
{
    if (!method || !*method) {
        setError(UnknowError, QStringLiteral("Fail invoke method. Method name is empty"));
        return false;
    }
    if (m_profile.needsBoundControl && m_driver.isNull())
        return false;
    m_driver.dynamicCall(method);
    const int code = readProperty("ResultCode").toInt();
    if (code == 0) {
        if (m_profile.successClearsError)
            m_lastErrorText.clear();
        return true;
    }
    setError(printerErrorOf(code), QStringLiteral("%1: %2(error code = %3)")
                                       .arg(QString::fromLatin1(method),
                                            readProperty("ResultCodeDescription").toString(),
                                            QString::number(code)));
    return false;
}

void ShtrihBridgeBase::setDriverProperty(const char* name, const QVariant& value)
{
    if (!name || !*name)
        logWarning(QStringLiteral("Fail set property to value '%1'. Property name is empty").arg(value.toString()));
    else if (value.isNull())
        logWarning(QStringLiteral("Fail set property '%1' to value. Value is null").arg(QString::fromLatin1(name)));
    // A null value is written all the same: the driver decides what it means.
    m_driver.setProperty(name, value);
}

QVariant ShtrihBridgeBase::readProperty(const char* name)
{
    return m_profile.readsByCall ? m_driver.dynamicCall(name) : m_driver.property(name);
}

void ShtrihBridgeBase::callSetter(const char* setter, double value)
{
    m_driver.dynamicCall(setter, value);
}

bool ShtrihBridgeBase::bindDriver()
{
    Com::CoInitialize(nullptr);
    if (m_driver.setControl(driverProgId))
        return true;
    setError(UnknowError, QStringLiteral("Don't set control %1").arg(driverProgId));
    return false;
}

QString ShtrihBridgeBase::logPrefix() const
{
    return QStringLiteral("ShtrihBridge: %1").arg(m_deviceName);
}

void ShtrihBridgeBase::logInfo(const QString& message)
{
    m_logger->info(QStringLiteral("%1 - %2").arg(logPrefix(), message));
}

void ShtrihBridgeBase::logError(const QString& message)
{
    m_logger->error(QStringLiteral("%1 - %2. %3").arg(logPrefix(), message, m_lastErrorText));
}

void ShtrihBridgeBase::logWarning(const QString& message)
{
    m_logger->warn(QStringLiteral("%1 - %2").arg(logPrefix(), message));
}

void ShtrihBridgeBase::setError(PrinterError error, const QString& text)
{
    m_lastPrinterError = error;
    m_lastErrorText = text;
}

ShtrihBridgeBase::PrinterStates ShtrihBridgeBase::queryPrinterState()
{
    if (!callDriverMethod("GetECRStatus()"))
        return ConnectionNoState;
    PrinterStates state = ConnectionYesState;
    if (readProperty("LidPositionSensor").toBool())
        state |= CoverOpenState;
    state |= readProperty("IsFMSessionOpen").toBool() ? SessionOpenedState : SessionClosedState;
    state |= readProperty("ReceiptRibbonIsPresent").toBool() ? PaperOkState : PaperEndState;
    state |= readProperty("ECRMode").toInt() == documentOpenMode ? CheckOpenedState : CheckClosedState;
    return state;
}

void ShtrihBridgeBase::disable()
{
    if (!m_isEnable)
        return;
    if (callDriverMethod("Disconnect()"))
        logInfo(QStringLiteral("Disabled"));
    else
        logError(QStringLiteral("Fail disable"));
    m_isEnable = false;
    m_holdsReturnCheck = false;
}

bool ShtrihBridgeBase::waitPrinterReady()
{
    if (!callDriverMethod("GetECRStatus()")) {
        m_lastErrorText = QStringLiteral("Fail continue print: %1").arg(m_lastErrorText);
        return false;
    }
    int mode = readProperty("ECRAdvancedMode").toInt();
    if (mode == waitsForContinueMode) {
        logInfo(QStringLiteral("Need continue print"));
        if (!callDriverMethod("ContinuePrint()")) {
            m_lastErrorText = QStringLiteral("Fail continue print: %1").arg(m_lastErrorText);
            return false;
        }
        logInfo(QStringLiteral("Success continue print"));
        return true;
    }
    if (mode != printingMode && mode != printingLongMode)
        return true;

    // A register that keeps printing is given a few seconds, then the
    // operation goes on and the register answers for itself.
    for (int poll = 0; poll < printingPolls && (mode == printingMode || mode == printingLongMode); ++poll) {
        logInfo(QStringLiteral("Wait while printer is printing"));
        Com::sleep(pollWaitMsecs);
        if (!callDriverMethod("GetECRStatus()")) {
            m_lastErrorText = QStringLiteral("Fail wait printing: %1").arg(m_lastErrorText);
            return false;
        }
        mode = readProperty("ECRAdvancedMode").toInt();
    }
    Com::sleep(afterPrintingWaitMsecs);
    return true;
}

QStringList ShtrihBridgeBase::wrapLine(const QString& text) const
{
    if (text.size() < lineWidth)
        return {text};
    QStringList pieces;
    QString rest = text;
    while (!rest.isEmpty()) {
        const int space = rest.left(lineWidth).lastIndexOf(QLatin1Char(' '));
        // A cut at a space leaves the space at the start of the rest.
        const int cut = space <= 0 ? lineWidth : space;
        pieces << rest.left(cut);
        rest = rest.mid(cut);
        if (!rest.isEmpty() && rest.size() < lineWidth) {
            pieces << rest;
            break;
        }
    }
    return pieces;
}

int ShtrihBridgeBase::baudRateCode(int baudRate)
{
    switch (baudRate) {
    case 2400:
        return 0;
    case 4800:
        return 1;
    case 9600:
        return 2;
    case 19200:
        return 3;
    case 38400:
        return 4;
    case 57600:
        return 5;
    case 115200:
        return 6;
    default:
        logWarning(QStringLiteral("Fail convert baudRate=%1. Unsupported this baud rate. Baud rate=19200").arg(baudRate));
        return 3;
    }
}

bool ShtrihBridgeBase::comNumber(const QString& portName, int* number)
{
    bool isNumber = false;
    *number = QString(portName).remove(QStringLiteral("COM")).toInt(&isNumber, 10);
    return isNumber;
}

bool ShtrihBridgeBase::toAmount(const QString& text, double* amount)
{
    bool isNumber = false;
    const double value = text.toDouble(&isNumber);
    if (!isNumber || !std::isfinite(value))
        return false;
    *amount = Utillity::fromCents(Utillity::toCents(value));
    return true;
}

bool ShtrihBridgeBase::printString(QString string)
{
    logInfo(QStringLiteral("Printing string"));
    if (!waitPrinterReady()) {
        logError(QStringLiteral("Fail print string"));
        return false;
    }
    const QStringList lines = string.split(lineBreak);
    for (const QString& line : lines) {
        const QStringList pieces = wrapLine(line.isEmpty() ? QStringLiteral(" ") : line);
        if (m_profile.choosesPaper) {
            setDriverProperty("UseReceiptRibbon", true);
            setDriverProperty("UseJournalRibbon", false);
        }
        for (const QString& piece : pieces) {
            setDriverProperty("StringForPrinting", piece);
            if (!callDriverMethod("PrintString()")) {
                logError(QStringLiteral("Fail print string"));
                return false;
            }
        }
    }
    logInfo(QStringLiteral("String printed"));
    return true;
}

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

bool ShtrihBridgeBase::openCheck(bool forSale)
{
    m_holdsReturnCheck = false;
    logInfo(QStringLiteral("Opening check"));
    if (!waitPrinterReady() || !callDriverMethod("GetECRStatus()")) {
        logError(QStringLiteral("Fail open check"));
        return false;
    }
    switch (readProperty("ECRMode").toInt()) {
    case sessionOver24HoursMode:
        setError(SessionTimeoutError, QStringLiteral("Session exceeds 24 hours"));
        logError(QStringLiteral("Fail open check"));
        return false;
    case sessionClosedMode:
        setError(SessionClosedError, QStringLiteral("Session is closed"));
        logError(QStringLiteral("Fail open check"));
        return false;
    case documentOpenMode:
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
    m_paidSum = summ;
    logInfo(QStringLiteral("Paymented: summ=%1").arg(summ));
    return true;
}

bool ShtrihBridgeBase::closeCheck()
{
    logInfo(QStringLiteral("Closing check"));
    double amount = 0;
    if (!toAmount(m_paidSum, &amount)) {
        setError(UnknowError, QStringLiteral("Paymented summ '%1' cannot convert form string to double").arg(m_paidSum));
        logError(QStringLiteral("Fail close check"));
        return false;
    }
    writeCheckTotal(amount);
    if (!waitPrinterReady() || !callDriverMethod("CloseCheck()")) {
        logError(QStringLiteral("Fail close check"));
        return false;
    }
    logInfo(QStringLiteral("Check closed"));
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
    m_holdsReturnCheck = false;
    logInfo(QStringLiteral("Check canceled"));
    return true;
}

bool ShtrihBridgeBase::newDocument()
{
    return cancelCheck();
}

bool ShtrihBridgeBase::returnAmount(QString itemName, QString price, int quantity)
{
    logInfo(QStringLiteral("Returning amount"));
    const QString summary = QStringLiteral("summ '%1', quantity '%2'").arg(price, QString::number(quantity));
    const auto fail = [this, &summary]() {
        logError(QStringLiteral("Fail return %1").arg(summary));
        return false;
    };
    if (!waitPrinterReady() || !callDriverMethod("GetECRStatus()"))
        return fail();
    const int mode = readProperty("ECRMode").toInt();
    if (mode == sessionOver24HoursMode) {
        setError(SessionTimeoutError, QStringLiteral("Session exceeds 24 hours"));
        return fail();
    }
    // The open document may only be the return check this bridge opened.
    if (mode == documentOpenMode && !m_holdsReturnCheck) {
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
    payment(price);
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
    sessionNumber = readProperty("SessionNumber").toInt() + 1;
    documentNumber = readProperty("OpenDocumentNumber").toInt();
    return true;
}
