/*
 * Passes the bridge's work to the ATOL driver through callDriverMethod() and setDriverProperty(),
 * which read the driver's ResultCode after the call. A nonzero code becomes a printer error and a
 * text through setError(), and logError() later adds that text to its line, so the error must be
 * set before it is logged. The list of offered models is filled in the constructor and limits what
 * setModel() accepts. setMode() prepares the register for the operations that need a certain mode.
 */
#include "atolbridge.h"

#include "atolmodels.h"

#include <common/settingkey.h>
#include <common/utillity.h>
#include <logging/logger.h>
#include <settings/inisetting.h>

#include <QFileInfo>
#include <QSettings>

namespace {

// Equals ProgrammingMode, the last value of the Mode enum; a new mode above it needs this raised,
// or setMode() refuses it.
constexpr int highestMode = 4;
constexpr int checkOpenState = 1;

// Properties whose values are secrets: a refused write never shows them.
bool isSecret(const char* property)
{
    // qstrcmp() accepts a null pointer, which matters because setDriverProperty() asks here before
    // it has checked the name.
    return qstrcmp(property, "Password") == 0 || qstrcmp(property, "AccessPassword") == 0;
}

} // namespace

const QString AtolBridge::driverProgId = QStringLiteral("AddIn.FPrnM45");

AtolBridge::AtolBridge()
    : m_driver(driverProgId)
    , m_modelCodes(AtolModels::builtIn())
{
    // Stands in the log prefix until connectCurrentDevice() puts the connected model's name in its
    // place.
    m_deviceName = QStringLiteral("AtolBridge");
    m_lastPrinterError = NoneError;
    m_accessPassword = QStringLiteral("");
    // Runs after the built-in codes are in the list, so that a code repeated in the file is
    // recognised and not added twice.
    loadExtraModels();
}

AtolBridge::~AtolBridge() = default;

QString AtolBridge::pluginName() const
{
    return QStringLiteral("AtolBridge");
}

int AtolBridge::typeCode() const
{
    return 12;
}

QString AtolBridge::lastErrorText() const
{
    return m_lastErrorText;
}

void AtolBridge::loadExtraModels()
{
    const QString path = Utillity::getWritablePath() + QStringLiteral("devices.conf");
    if (!QFileInfo::exists(path))
        return;
    QSettings file(path, QSettings::IniFormat);
    file.sync();
    file.beginGroup(pluginName());
    const QStringList keys = file.childKeys();
    for (const QString& key : keys) {
        bool isNumber = false;
        // Only the value counts, the key's name is free: 57 is added, 41 is skipped as already
        // built in, and "abc" is skipped as no number. Negative codes stay out because -1 in
        // m_selectedModel means that no model is chosen.
        const int code = file.value(key, QStringLiteral("-1")).toInt(&isNumber);
        if (isNumber && code >= 0 && !m_modelCodes.contains(code))
            m_modelCodes.append(code);
    }
    file.endGroup();
}

QHash<int, QString> AtolBridge::supportedModels()
{
    QHash<int, QString> models;
    for (int code : qAsConst(m_modelCodes))
        models.insert(code, AtolModels::name(code));
    return models;
}

void AtolBridge::setModel(int model)
{
    // As -1 is never in the list, a chosen model can be replaced through this method but not
    // cleared.
    if (m_modelCodes.contains(model))
        m_selectedModel = model;
}

// Expects a nonzero ResultCode, since both callers handle 0 as success first. For example, -3807
// gives NoPaperError, and a code not listed gives UnknowError.
AtolBridge::PrinterError AtolBridge::printerErrorFromResultCode(int resultCode)
{
    switch (resultCode) {
    case -1:
        return ConnectionError;
    case -3801:
        return CheckClosedError;
    case -3802:
        return CheckOpenedError;
    case -3807:
        return NoPaperError;
    case -3822:
        return SessionTimeoutError;
    case -3837:
        return SessionOpenedError;
    case -3897:
        return NoPaymentCompleted;
    case -3943:
        return CutterError;
    case -3942:
        return Overheat;
    case -16:
        return NotSupportedInCurrentMode;
    default:
        return UnknowError;
    }
}

bool AtolBridge::callDriverMethod(const char* method)
{
    if (!method || !*method) {
        setError(UnknowError, QStringLiteral("Fail invoke method. Method name is empty"));
        return false;
    }
    if (m_driver.isNull())
        return false;
    m_driver.dynamicCall(method);
    // ResultCode is read straight after the call, before another driver call can replace it.
    const int code = readProperty("ResultCode").toInt();
    if (code == 0)
        return true;
    // The text starts with the method's name, so a caller that chains several calls can tell which
    // one was refused. All markers are filled in one pass, so a "%1" inside the driver's
    // description stays as it is.
    setError(printerErrorFromResultCode(code),
             QStringLiteral("%1: %2(error code = %3)")
                 .arg(QString::fromLatin1(method), readProperty("ResultDescription").toString(),
                      QString::number(code)));
    return false;
}

bool AtolBridge::setDriverProperty(const char* name, const QVariant& value)
{
    // Masked before the first check, because the error texts below that show a value use this
    // copy.
    const QString shownValue = isSecret(name) ? QStringLiteral("*****") : value.toString();
    if (!name || !*name) {
        setError(UnknowError, QStringLiteral("Fail set property to value %1. Property name is empty").arg(shownValue));
        return false;
    }
    const QString property = QString::fromLatin1(name);
    // False and 0 are not null for QVariant, so they pass as ordinary values.
    if (value.isNull()) {
        setError(UnknowError, QStringLiteral("Fail set property %1 to value. Value is null").arg(property));
        return false;
    }
    if (m_driver.isNull())
        return false;
    m_driver.dynamicCall(name, value);
    const int code = readProperty("ResultCode").toInt();
    if (code == 0)
        return true;
    setError(printerErrorFromResultCode(code),
             QStringLiteral("Fail set property %1 to value %2: %3(error code = %4)")
                 .arg(property, shownValue, readProperty("ResultDescription").toString(), QString::number(code)));
    return false;
}

// The same driver call as a write, but without a value. It neither checks ResultCode nor touches
// the stored error, so callers first run the method that refreshes the property, such as
// GetStatus().
QVariant AtolBridge::readProperty(const char* name)
{
    return m_driver.dynamicCall(name);
}

QString AtolBridge::logPrefix() const
{
    return QStringLiteral("AtolBridge: %1").arg(m_deviceName);
}

void AtolBridge::logInfo(const QString& message)
{
    m_logger->info(QStringLiteral("%1 - %2").arg(logPrefix(), message));
}

void AtolBridge::logError(const QString& message)
{
    m_logger->error(QStringLiteral("%1 - %2. %3").arg(logPrefix(), message, m_lastErrorText));
}

void AtolBridge::setError(PrinterError error, const QString& text)
{
    m_lastPrinterError = error;
    m_lastErrorText = text;
}

AtolBridge::PrinterStates AtolBridge::queryPrinterState()
{
    // Without a status the other properties would be old, so the lost connection is reported
    // alone.
    if (!callDriverMethod("GetStatus()"))
        return ConnectionNoState;
    PrinterStates state = ConnectionYesState;
    if (readProperty("CoverOpened").toBool())
        state |= CoverOpenState;
    state |= readProperty("SessionOpened").toBool() ? SessionOpenedState : SessionClosedState;
    state |= readProperty("CheckState").toInt() == checkOpenState ? CheckOpenedState : CheckClosedState;
    // If this second query is refused, the state holds the connection, cover, session and check
    // flags, but neither of the two paper flags.
    if (!callDriverMethod("GetCurrentMode()"))
        return state;
    state |= readProperty("OutOfPaper").toBool() ? PaperEndState : PaperOkState;
    if (readProperty("PrinterMechanismError").toBool())
        state |= MechanicalErrorState;
    if (readProperty("PrinterCutMechanismError").toBool())
        state |= CutterErrorState;
    if (readProperty("PrinterOverheatError").toBool())
        state |= TemperatureErrorState;
    return state;
}

QString AtolBridge::firmwareVersion()
{
    if (!callDriverMethod("GetRegister()"))
        logError(QStringLiteral("Fail get ROM version"));
    return readProperty("ROMVersion").toString();
}

bool AtolBridge::setMode(int mode)
{
    if (mode < 0 || mode > highestMode) {
        setError(UnknowError, QStringLiteral("Fail set mode to %1. This mode usupported").arg(mode));
        return false;
    }
    // The passwords are settings, read afresh for every mode change.
    QString password;
    // Mode 1 takes the registering password, modes 2 to 4 take the report password, and mode 0
    // leaves the text empty so that none is written.
    if (mode == RegisterMode)
        password = IniSetting().getValue(SettingKey::AtolRegisterPassword);
    else if (mode != QueryMode)
        password = IniSetting().getValue(SettingKey::AtolReportPassword);
    // The password has to be with the driver before SetMode() runs.
    if (!password.isEmpty())
        setDriverProperty("Password", password);
    if (setDriverProperty("Mode", mode) && callDriverMethod("SetMode()"))
        return true;
    // Puts the mode in front of the refusal's own text; the printer error set by the failed call
    // stays as it was.
    m_lastErrorText = QStringLiteral("Fail set mode to %1. %2").arg(QString::number(mode), m_lastErrorText);
    return false;
}

QString AtolBridge::registerAmount(const QString& amount)
{
    bool isNumber = false;
    const double value = amount.toDouble(&isNumber);
    return isNumber ? Utillity::toPlainAmountText(value) : amount;
}
