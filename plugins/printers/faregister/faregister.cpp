/*
 * Talks to a fiscal register in request and answer frames, one exchange at a time. Each command
 * goes through execCommand(), which clears the line, sends the rule's request and lets the answer
 * matcher decide which incoming frame belongs to it. The register's status is shared by the whole
 * process and read again only after a second, while the receipt state is kept per object and
 * follows what the status reads and prints show. Text is first put in the register's buffer;
 * outside an open receipt it is then printed at once as a slip. enable() must succeed first, since
 * it opens the port and resets this state.
 */
#include "faregister.h"

#include "kitcodec.h"
#include "kitrules.h"
#include "kittexts.h"

#include <common/settingkey.h>
#include <portcore/abstractserialport.h>
#include <settings/inisetting.h>

#include <QRegularExpression>

#include <chrono>

namespace {

using Clock = KIT::AnswerMatcher::Clock;

constexpr int defaultAnswerWait = 20000;
// Bytes that are no whole frame yet get this long to become one.
constexpr int restOfAnswerWait = 1000;
// The two bytes a frame begins with. Finding them in bytes that hold no whole frame is how the
// code tells a frame still coming in from noise.
const QByteArray frameStart("\xB6\x29");
constexpr int noErrorCode = -1;
constexpr int defaultTaxSystem = 64;
// Also tells the initialisation to read the agent data from the settings.
constexpr int defaultAgentSign = 128;
constexpr int unknownPrinterStatus = 255;
constexpr int printerReady = 0;
constexpr int printerCutterError = 6;
// The register's refusal of a command that another state needs.
constexpr int wrongState = 2;

// loadAgentData() fills its list in this order, so moving an entry moves its value to another
// position in m_agentData.
const SettingKey::Id agentSettings[] = {
    SettingKey::AgentPhone,
    SettingKey::AgentOperation,
    SettingKey::AcceptorPhone,
    SettingKey::TransferOperatorName,
    SettingKey::TransferOperatorInn,
    SettingKey::TransferOperatorAddress,
    SettingKey::TransferOperatorPhone,
    SettingKey::SupplierPhone,
};

// The registers' clock, one for the process as the status it times: the
// system's steady clock, unless a test stopped it, moved on by what tests
// passed. Only tests change it, before the registers they drive use it.
struct RegisterClock
{
    std::optional<Clock::time_point> stoppedAt;
    Clock::duration passed{0};
};

RegisterClock& registerClock()
{
    static RegisterClock clock;
    return clock;
}

Clock::time_point now()
{
    const RegisterClock& clock = registerClock();
    // With the clock stopped, time moves only by what passTime() adds: after passTime(1500) each
    // call gives the stopped moment plus 1.5 s.
    return clock.stoppedAt.value_or(Clock::now()) + clock.passed;
}

// The register's status, one for the process, with the time it was asked.
struct SharedKktStatus
{
    FaRegister::KktStatus status;
    // Set ten seconds back so that the first kktStatus() finds the status too old and reads it.
    Clock::time_point lastQuery = now() - std::chrono::seconds(10);
};

SharedKktStatus& sharedKktStatus()
{
    static SharedKktStatus shared;
    return shared;
}

QString yesNo(bool value)
{
    return value ? QStringLiteral("yes") : QStringLiteral("no");
}

DeviceCore::PrinterDevice::PrinterStates printerStatusFlags(int printerStatus)
{
    using Printer = DeviceCore::PrinterDevice;
    const Printer::PrinterStates ready = Printer::ConnectionYesState | Printer::PaperOkState;
    // Code 1 sets both connection flags, and code 2 is the only one without the paper-present
    // flag. A code with no case of its own, 0 among them, gives the plain ready flags.
    switch (printerStatus) {
    case 1:
        return ready | Printer::ConnectionNoState;
    case 2:
        return Printer::ConnectionYesState | Printer::PaperEndState;
    case 3:
        return ready | Printer::PaperJamState;
    case 5:
        return ready | Printer::CoverOpenState;
    case 6:
        return ready | Printer::CutterErrorState;
    case 7:
        return ready | Printer::MechanicalErrorState;
    case 255:
        return ready | Printer::RamErrorState;
    default:
        return ready;
    }
}

} // namespace

FaRegister::FaRegister()
    : m_printerStatus(unknownPrinterStatus)
    , m_lastErrorCode(noErrorCode)
    , m_taxSystem(defaultTaxSystem)
    , m_agentSign(defaultAgentSign)
    , m_receipt(Receipt::Unseen)
    , m_textPrinted(false)
    , m_lastPayment(QStringLiteral("0"))
    , m_answers([this](const QString& line) { log(line); })
    , m_answerWait(defaultAnswerWait)
{
}

QString FaRegister::pluginName() const
{
    return QStringLiteral("faregister");
}

int FaRegister::typeCode() const
{
    return 12;
}

QHash<int, QString> FaRegister::supportedModels()
{
    return {{1, QStringLiteral("Терминал-ФА")}};
}

void FaRegister::setModel(int model)
{
    Q_UNUSED(model)
}

QString FaRegister::firmwareVersion()
{
    KIT::GetRomVersion rule;
    return execCommand(rule) ? rule.text : QString();
}

bool FaRegister::execCommand(KIT::KitRule& rule)
{
    log(QStringLiteral("Exec CMD: ") + rule.logName());
    // The doubt is about one answer only, so each command starts without it.
    m_answerInDoubt = false;
    // This must come before the request is announced to the matcher. With no request in flight, a
    // late frame can only be dropped; judged after requestSent(), it could be taken for the new
    // request's answer.
    dropWhatCameBetweenRequests();
    m_port->sendCommand(rule.request());
    m_answers.requestSent(rule, now());
    return readAnswer(rule);
}

void FaRegister::dropWhatCameBetweenRequests()
{
    // The kept bytes came first and go in front, so that a frame cut in two becomes whole: 12
    // bytes left from the last exchange and 8 waiting on the port make one frame of 20.
    QByteArray waiting = m_unfinishedFrame + m_port->takeWaitingInput();
    m_unfinishedFrame.clear();
    dropUnasked(waiting);
}

// Hands each whole frame to the matcher, which logs it and strikes off the earlier request it may
// answer, and logs the other bytes as noise. Afterwards bytes is empty, or with keepUnfinished
// holds what follows from the first frame start.
void FaRegister::dropUnasked(QByteArray& bytes, bool keepUnfinished)
{
    QByteArray noise;
    for (KIT::FoundFrame found = KIT::findAnswerFrame(bytes); !found.frame.isEmpty();
         found = KIT::findAnswerFrame(bytes)) {
        // found.end lies just past the frame, so the frame's size taken from it gives the frame's
        // start. With 3 stray bytes before a frame of 10, end is 13: 3 bytes are noise and 13 are
        // removed.
        noise += bytes.left(found.end - found.frame.size());
        bytes.remove(0, found.end);
        // No request is in flight: a late answer, a repeat, or one nobody
        // asked for.
        m_answers.takes(found.frame, now());
    }
    const int unfinished = keepUnfinished ? bytes.indexOf(frameStart) : -1;
    noise += bytes.left(unfinished < 0 ? bytes.size() : unfinished);
    bytes = unfinished < 0 ? QByteArray() : bytes.mid(unfinished);
    if (!noise.isEmpty())
        log(QStringLiteral("Dropped bytes that are no answer: ") + KIT::hexForLog(noise));
}

bool FaRegister::readAnswer(KIT::KitRule& rule)
{
    // Fixed once for the whole wait, so frames that turn out to be someone else's do not lengthen
    // it.
    const auto deadline = now() + std::chrono::milliseconds(m_answerWait);
    // received keeps every byte of the wait for the failure log; pending holds only those not yet
    // judged as frames.
    QByteArray received;
    QByteArray pending;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - now()).count();
        if (left <= 0 || !m_port->isOpen())
            break;
        const bool frameStarted = pending.contains(frameStart);
        // With 15000 ms left, a started frame gets 1000 ms for its next bytes; with 400 ms left it
        // gets 400. Before a frame starts, the read may use all the time left.
        const QByteArray bytes = m_port->readCommand(int(frameStarted ? qMin<qint64>(left, restOfAnswerWait) : left));
        if (bytes.isEmpty()) {
            // A frame that stopped coming will not mend; a wait that ended
            // early leaves the register the rest of its time.
            if (frameStarted)
                break;
            continue;
        }
        received += bytes;
        pending += bytes;
        for (KIT::FoundFrame found = KIT::findAnswerFrame(pending); !found.frame.isEmpty();
             found = KIT::findAnswerFrame(pending)) {
            pending.remove(0, found.end);
            // False means the frame was dropped or is held; either way the search goes on behind
            // it.
            if (m_answers.takes(found.frame, now()))
                return takeAnswer(rule, found.frame, received, pending);
        }
        // Every frame read is judged, and none is coming in behind them: a
        // frame held as perhaps an earlier request's is this one's, in doubt.
        if (!pending.contains(frameStart)) {
            // While another frame has started behind the held one, the wait goes on instead: once
            // whole, that frame may show that the held one was an earlier request's.
            const QByteArray held = m_answers.takeHeld(now());
            if (!held.isEmpty()) {
                m_answerInDoubt = true;
                return takeAnswer(rule, held, received, pending);
            }
        }
    }
    // A frame that began but never became whole counts as heard, so the request is not listed as
    // still waiting. If nothing of that kind is left, a late answer to it is watched for.
    m_answers.endWait(pending.contains(frameStart), now());
    // Done before logFailure(), which reads the error code from the rule.
    rule.setAnswer(KIT::answerFrame(pending));
    logFailure(rule, received);
    return false;
}

// Ends an exchange whose answer was found. A refusal is an answer too: the rule holds it and its
// error code, while the result is false.
bool FaRegister::takeAnswer(KIT::KitRule& rule, const QByteArray& frame, const QByteArray& received,
                            const QByteArray& after)
{
    rule.setAnswer(frame);
    if (rule.hasError())
        logFailure(rule, received);
    // What came behind the answer answers nothing; a frame still coming in
    // is judged once whole.
    m_unfinishedFrame = after;
    // The matcher has no request in flight any more, so whole frames here are dropped as unasked.
    // The start of a further one stays in m_unfinishedFrame for the next exchange.
    dropUnasked(m_unfinishedFrame, true);
    return !rule.hasError();
}

bool FaRegister::answerInDoubt() const
{
    // Tells of the last command only, so it must be asked before another one is run.
    return m_answerInDoubt;
}

void FaRegister::logFailure(const KIT::KitRule& rule, const QByteArray& received)
{
    // The error itself is logged only when it changes, but the bytes of both sides are logged for
    // every failure.
    setLastError(rule.errorCode());
    log(QStringLiteral("Error request: ") + KIT::hexForLog(rule.request()));
    log(QStringLiteral("Error response: ") + KIT::hexForLog(received));
}

FaRegister::KktStatus FaRegister::kktStatus()
{
    SharedKktStatus& shared = sharedKktStatus();
    const Clock::time_point asked = now();
    // The cast drops fractions of a second: 900 ms after the last query counts as 0 and returns
    // the shared copy, 1000 ms counts as 1 and reads again.
    if (std::chrono::duration_cast<std::chrono::seconds>(asked - shared.lastQuery).count() > 0) {
        // The age counts from the asking, not from the answer. After a wait longer than a second
        // the next call asks again.
        shared.lastQuery = asked;
        readKktStatus(shared.status);
    }
    // Runs for a shared copy as well, so this object learns the number even when another one made
    // the read. After a failed read the number is only the last one known and is not noted.
    if (shared.status.error == KIT::NoError)
        noteRegisterNumber(shared.status.factoryNumber);
    return shared.status;
}

void FaRegister::readKktStatus(KktStatus& status)
{
    KIT::KKTStatusRule rule;
    if (execCommand(rule)) {
        status.error = KIT::NoError;
        status.factoryNumber = rule.factoryNumber;
        status.dateTime = rule.dateTime;
        status.fatalErrors = rule.fatalErrors;
        status.printerStatus = rule.printerStatus;
        status.FNPresent = rule.FNPresent;
        status.FNInFiscalMode = rule.FNInFiscalMode;
    } else {
        // A failed read is shown as the worst case, which makes queryPrinterState() report no
        // connection. The number and the date keep the values of the last good read.
        status.error = rule.errorCode();
        status.fatalErrors = true;
        status.printerStatus = 1;
        status.FNPresent = false;
        status.FNInFiscalMode = false;
    }
    log(tr("KKT state: error='%1' factoryNumber=%2 date/time='%3' fatalErrors=%4 FNPresent=%5 "
           "FNInFiscalMode=%6 printerStatus='%7'")
            .arg(KIT::errorText(status.error), status.factoryNumber,
                 status.dateTime.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")), yesNo(status.fatalErrors),
                 yesNo(status.FNPresent), yesNo(status.FNInFiscalMode),
                 KIT::printerStatusText(status.printerStatus)));
}

void FaRegister::noteRegisterNumber(const QString& number)
{
    if (m_registerNumber == number)
        return;
    // The first number after initializeDevice() is no change of register, so the receipt state
    // stays.
    if (!m_registerNumber) {
        log(QStringLiteral("Register number: ") + number);
    } else {
        log(QStringLiteral("Another register answers on the port: No. %1 in place of No. %2")
                .arg(number, *m_registerNumber));
        // It may hold a document open and lines in its buffer; the receipt in
        // hand and the last Z report were the other one's.
        m_receipt = Receipt::Unseen;
        m_beforeClose.reset();
        m_counterAtSessionClose = ReceiptCounter();
        m_lastCounter = ReceiptCounter();
    }
    m_registerNumber = number;
}

void FaRegister::forgetKktStatus()
{
    // Ten seconds is well past the one-second limit, so the next kktStatus() is sure to read.
    sharedKktStatus().lastQuery = now() - std::chrono::seconds(10);
}

void FaRegister::passTime(int msecs)
{
    registerClock().passed += std::chrono::milliseconds(msecs);
}

void FaRegister::stopClock()
{
    // A second call keeps the first stopped moment. Time already passed is not put into it,
    // because now() adds that itself.
    RegisterClock& clock = registerClock();
    if (!clock.stoppedAt)
        clock.stoppedAt = Clock::now();
}

FaRegister::FiscalStorageStatus FaRegister::fiscalStorageStatus()
{
    // After a failed read the document and session fields keep the defaults of the struct, and the
    // receipt state is left alone.
    FiscalStorageStatus status;
    KIT::FiscalStatusRule rule;
    if (execCommand(rule)) {
        status.error = KIT::NoError;
        status.currentDocument = rule.currentDocument;
        status.sessionIsOpen = rule.sessionIsOpen;
        // An earlier request's answer would tell of another moment.
        if (!answerInDoubt())
            noteDocumentOpen(status.currentDocument != KIT::NoOpenDocument);
    } else {
        status.error = rule.errorCode();
    }
    log(tr("Fiscal storage status: error='%1' currentDocument='%2' sessionIsOpen=%3")
            .arg(KIT::errorText(status.error), KIT::documentTypeText(status.currentDocument),
                 yesNo(status.sessionIsOpen)));
    return status;
}

// Moves the receipt state by what the register says of an open document. A document found open
// while the state is Unseen changes nothing, since it may come from an earlier run; found after
// that, it becomes LeftOpen.
void FaRegister::noteDocumentOpen(bool open)
{
    switch (m_receipt) {
    case Receipt::Unseen:
        // Nothing open: nothing an earlier run left either.
        if (!open)
            m_receipt = Receipt::LinesMayWait;
        break;
    case Receipt::LinesMayWait:
    case Receipt::Clear:
    case Receipt::Closed:
        // Opened where this run did not look.
        if (open)
            m_receipt = Receipt::LeftOpen;
        break;
    case Receipt::LeftOpen:
        // Gone, with the lines it held.
        if (!open)
            m_receipt = Receipt::Clear;
        break;
    // A receipt in state Open is not changed by a status read.
    default:
        break;
    }
}

FaRegister::SessionInfo FaRegister::sessionInfo()
{
    KIT::SessionInfoRule rule;
    // The result can be ignored because sessionInfoFrom() checks the rule for an error and then
    // returns an untouched SessionInfo.
    execCommand(rule);
    return sessionInfoFrom(rule);
}

FaRegister::SessionInfo FaRegister::sessionInfoFrom(const KIT::SessionInfoRule& rule)
{
    SessionInfo info;
    if (rule.hasError())
        return info;
    info.sessionIsOpen = rule.sessionIsOpen;
    info.sessionNumber = rule.sessionNumber;
    info.documentNumber = rule.documentNumber;
    const QString text = info.sessionIsOpen
                             ? QStringLiteral("Session is opened, current session number %1, last document number %2")
                             : QStringLiteral("Session is closed, last session number %1, documents count %2");
    log(QStringLiteral("Session info: ") + text.arg(info.sessionNumber).arg(info.documentNumber));
    return info;
}

QString FaRegister::modelName()
{
    KIT::GetModelName rule;
    return execCommand(rule) ? rule.text : QString();
}

int FaRegister::answerWait() const
{
    return m_answerWait;
}

void FaRegister::setAnswerWait(int msecs)
{
    m_answerWait = msecs;
}

FaRegister::PrinterStates FaRegister::queryPrinterState()
{
    const KktStatus status = kktStatus();
    // Returning here spares the second request when the register cannot be used anyway.
    if (status.fatalErrors || !status.FNInFiscalMode || !status.FNPresent)
        return ConnectionNoState;

    PrinterStates state = printerStatusFlags(status.printerStatus);
    // Asked anew on every call, unlike the status above, which may be up to a second old.
    const FiscalStorageStatus storage = fiscalStorageStatus();
    state |= storage.sessionIsOpen ? SessionOpenedState : SessionClosedState;
    // Codes 0 and 255 both count as no document open.
    const bool documentOpen = storage.currentDocument != 0 && storage.currentDocument != 255;
    state |= documentOpen ? CheckOpenedState : CheckClosedState;
    return state;
}

bool FaRegister::enable()
{
    if (m_isEnable)
        return true;
    // KIT frames carry 0x11 and 0x13 as they are: XON/XOFF would swallow them.
    if (auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data())) {
        if (serial->flowControl() == PortSystem::SoftwareControl)
            serial->setFlowControl(PortSystem::NoFlowControl);
    }
    if (!m_port->open())
        return false;

    // The model name doubles as the test that a register is there: without one the port is closed
    // again and enabling fails. What fails later in initializeDevice() is logged but does not undo
    // the enabling.
    m_deviceName = modelName();
    m_isEnable = !m_deviceName.isEmpty();
    if (!m_isEnable) {
        m_port->close();
        return false;
    }
    initializeDevice();
    return true;
}

void FaRegister::disable()
{
    if (!m_isEnable)
        return;
    m_port->close();
    // The receipt state stays as it is here; the next enable() resets it in initializeDevice().
    m_isEnable = false;
}

bool FaRegister::scanOnCurrentPort()
{
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data());
    // The settings below exist only on a serial port, so another kind is not scanned.
    if (!serial)
        return false;
    serial->setBaudRate(PortSystem::Baud115200);
    serial->setDataBits(PortSystem::Data8);
    serial->setFlowControl(PortSystem::NoFlowControl);
    serial->setParity(PortSystem::NoParity);
    serial->setStopBits(PortSystem::OneStop);
    return tryConnect();
}

void FaRegister::initializeDevice()
{
    m_textPrinted = false;
    m_receipt = Receipt::Unseen;
    m_beforeClose.reset();
    m_counterAtSessionClose = ReceiptCounter();
    m_lastCounter = ReceiptCounter();
    // Cleared before the status read at the end, so that the number found there counts as the
    // first and not as a change.
    m_registerNumber.reset();
    m_taxSystem = defaultTaxSystem;
    m_agentSign = defaultAgentSign;
    setPrinterSettings(true, false, QString());
    if (m_agentSign == defaultAgentSign)
        loadAgentData();
    KIT::GetConfigVersion config;
    if (execCommand(config))
        log(QStringLiteral("Config version: ") + config.text);
    // Which register this connection reaches, whatever the status read
    // before it said: what a kept check is settled by. The status queries
    // of the next second get this read.
    forgetKktStatus();
    kktStatus();
}

void FaRegister::loadAgentData()
{
    // The settings file itself, not the program's settings object.
    const IniSetting settings;
    // Emptied first, or enabling a second time would append the values behind the old ones.
    m_agentData.clear();
    for (const SettingKey::Id id : agentSettings)
        m_agentData.append(settings.getValue(id));
}

void FaRegister::setPrinterSettings(bool flag, bool switchOn, const QString& text)
{
    KIT::PrinterSettingsRule rule(flag, switchOn, text);
    execCommand(rule);
}

void FaRegister::setLastError(int code)
{
    // A run of the same error gives one line in the log. execCommand() calls this only for
    // failures, so a success in between does not make the same error be logged again.
    if (code == m_lastErrorCode)
        return;
    log(QStringLiteral("Error exec CMD: \"%1\"").arg(KIT::errorText(code)));
    m_lastErrorCode = code;
}

void FaRegister::setPrinterStatus(int status)
{
    if (status == m_printerStatus)
        return;
    m_printerStatus = status;
    log(QStringLiteral("Printer status changed. Current state: ") + KIT::printerStatusText(status));
}

// Adds the text to the register's buffer line by line. In an open receipt the lines stay there;
// otherwise the buffer is printed at the end as a slip of its own.
bool FaRegister::printString(QString text)
{
    if (m_receipt != Receipt::Open) {
        if (!prepareSlip())
            return false;
        // A receipt's lines leave the buffer with its close or its cancel; a
        // slip's, with its print.
        m_receipt = Receipt::LinesMayWait;
    }
    // Matching "\r\n" whole keeps the carriage return out of the line. "a\r\n\nb" gives "a", an
    // empty line and "b".
    static const QRegularExpression lineBreak(QStringLiteral("(\r\n)|(\n)"));
    const QStringList lines = text.split(lineBreak);
    for (const QString& line : lines) {
        // An empty line goes out as three spaces; an empty text is one such line.
        KIT::AddStringToBufferRule rule(line.isEmpty() ? QStringLiteral("   ") : line, 0, 0);
        if (!receiptExchange(rule))
            return printFailed(rule.errorCode());
    }
    if (m_receipt != Receipt::Open) {
        KIT::PrintStringsFromBufferRule print;
        if (!execCommand(print))
            return printFailed(print.errorCode());
        m_receipt = Receipt::Clear;
    }
    m_textPrinted = true;
    return true;
}

// Sets the last printer error and returns false in every case, so that callers can return its
// result directly.
bool FaRegister::printFailed(int errorCode)
{
    if (errorCode == KIT::NoAnswer) {
        // No further query is made here: on a silent line it could wait the full answer time
        // again.
        m_lastPrinterError = ConnectionError;
        return false;
    }
    m_lastPrinterError = UnknowError;
    // Refused for the state it is in: a document no step of this run knew
    // of may be open in the register.
    if (errorCode == wrongState && m_receipt != Receipt::Open) {
        // This read also corrects the receipt state. With lines waiting and a document found open,
        // it goes from LinesMayWait to LeftOpen.
        const FiscalStorageStatus storage = fiscalStorageStatus();
        if (storage.error == KIT::NoError && storage.currentDocument != KIT::NoOpenDocument) {
            log(QStringLiteral("The print is refused: the register holds a document open"));
            m_lastPrinterError = CheckOpenedError;
        }
    }
    return false;
}

bool FaRegister::feed()
{
    // A feed is a printed line of two spaces. While a receipt is open, that line only joins the
    // receipt's buffer.
    return printString(QStringLiteral("  "));
}

bool FaRegister::cut()
{
    KIT::CutPaperRule rule(true);
    if (!execCommand(rule))
        return printFailed(rule.errorCode());
    // The command can succeed and still report that the printer did not cut, so the status in the
    // answer decides the result.
    setPrinterStatus(rule.printerStatus);
    switch (rule.printerStatus) {
    case printerReady:
        return true;
    case KIT::PrinterOutOfPaper:
        m_lastPrinterError = NoPaperError;
        return false;
    case printerCutterError:
        m_lastPrinterError = CutterError;
        return false;
    default:
        m_lastPrinterError = UnknowError;
        return false;
    }
}

void FaRegister::log(const QString& text)
{
    emit logMessage(text);
}
