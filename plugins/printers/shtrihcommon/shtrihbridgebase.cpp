/*
 * Talks to one COM driver control on behalf of the bridges: a method is called through
 * callDriverMethod(), its outcome is read from "ResultCode", and a non-zero code becomes a printer
 * error plus a text. Driver properties describe the register as of the last status query, so
 * GetECRStatus() has to run before modes or flags are read. m_lastErrorText is shared by all of
 * this: setError() fills it and logError() appends it, so the error must be set before it is
 * logged. waitPrinterReady() is the gate the printing and check operations pass first.
 */
#include "shtrihbridgebase.h"

#include <com/comruntime.h>
#include <common/utillity.h>
#include <logging/logger.h>

#include <cmath>

namespace {

// "ECRAdvancedMode" values.
constexpr int waitsForContinueMode = 3;
// Both printing modes are treated alike: waitPrinterReady() keeps polling while either is
// reported.
constexpr int printingMode = 4;
constexpr int printingLongMode = 5;

// Ten polls of 300 ms and the closing 1000 ms bound the sleeping at 4 seconds, to which the
// driver's own call times add.
constexpr int printingPolls = 10;
constexpr int pollWaitMsecs = 300;
constexpr int afterPrintingWaitMsecs = 1000;

} // namespace

const QString ShtrihBridgeBase::driverProgId = QStringLiteral("AddIn.Drvfr");

// The paid sum starts as "0" rather than empty because closeCheck() parses it as a number even
// when no payment() came before.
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

// Several codes may share one error, as -1, -4, -5 and -6 do. Zero has no case here:
// callDriverMethod() treats it as success before asking.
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
    // Nothing answers an unbound control: its silence is no success.
    if (m_driver.isNull())
        return false;
    // The call's own return value is dropped; "ResultCode" tells the outcome and has to be read
    // before another method replaces it.
    m_driver.dynamicCall(method);
    const int code = readProperty("ResultCode").toInt();
    if (code == 0) {
        // Success leaves m_lastPrinterError as it was; only the text can be cleared, and only if
        // the profile asks for it.
        if (m_profile.successClearsError)
            m_lastErrorText.clear();
        return true;
    }
    // Code 107 from "CutCheck()" gives NoPaperError and "CutCheck(): <description>(error code =
    // 107)". The three-argument arg() fills all places in one pass, so a percent sign in the
    // description is not taken for a placeholder.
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
    // COM has to be initialised on the calling thread before a control can be created there.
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

// One status call feeds all the reads below. Any failure of it, not just a lost connection, is
// reported as ConnectionNoState alone. With the lid shut, a session open, paper present and mode
// 8, the result combines ConnectionYesState, SessionOpenedState, PaperOkState and
// CheckOpenedState.
ShtrihBridgeBase::PrinterStates ShtrihBridgeBase::queryPrinterState()
{
    if (!callDriverMethod("GetECRStatus()"))
        return ConnectionNoState;
    PrinterStates state = ConnectionYesState;
    if (readProperty("LidPositionSensor").toBool())
        state |= CoverOpenState;
    state |= readProperty("IsFMSessionOpen").toBool() ? SessionOpenedState : SessionClosedState;
    state |= readProperty("ReceiptRibbonIsPresent").toBool() ? PaperOkState : PaperEndState;
    state |= readProperty("ECRMode").toInt() == DocumentOpenMode ? CheckOpenedState : CheckClosedState;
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
    // The flag drops even when Disconnect() failed, so a second disable() does nothing.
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
        // A resumed print is not polled; the caller goes on at once.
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
        // The mode is read anew each round. Modes 4, 4, then another make two polls: 600 ms plus
        // the closing 1000 ms.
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
        // The result is -1 without a space and 0 for the space a previous cut left in front. Both
        // must cut at full width: cutting at 0 would add empty pieces forever. So 100 characters
        // without spaces become 40, 40 and 20.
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
        logWarning(
            QStringLiteral("Fail convert baudRate=%1. Unsupported this baud rate. Baud rate=19200").arg(baudRate));
        return 3;
    }
}

// Removes "COM" and parses what is left: "COM12" and a bare "12" both give 12, while "com3" fails
// because the match is case-sensitive. On failure *number is overwritten with 0.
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
