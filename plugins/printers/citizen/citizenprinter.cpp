/*
 * Drives the printer by sending short commands through the port and reading status bytes back.
 * Printing, feeding and cutting all pass through checkReady(), which turns the flags of
 * queryPrinterState() into the last printer error and stops the job before anything but status
 * queries is sent. Printed text is encoded, given its markup commands, sent in pieces and then fed
 * out line by line, each feed checking the printer anew. The port must be open by then, which
 * enable() sees to.
 */
#include "citizenprinter.h"

#include "citizenmarkup.h"

#include <portcore/abstractserialport.h>

#include <QTextCodec>

namespace {

constexpr int defaultAnswerWait = 1000;
constexpr int pieceSize = 128;
constexpr int feedsAfterText = 3;
// Online status: the printer is off line while this bit is set.
constexpr char offLineBit = 0x08;
// Off-line cause: its cover open, or printing stopped at the paper's end.
constexpr char coverOpenBit = 0x04;
constexpr char paperEndStopBit = 0x20;
// Roll paper sensor: all these bits for paper out, the lower ones for paper low.
constexpr char paperEndBits = 0x5A;
constexpr char paperLowBits = 0x1A;

const QByteArray onlineStatus("\x10\x04\x01", 3);
const QByteArray offLineCause("\x10\x04\x02", 3);
const QByteArray paperStatus("\x10\x04\x04", 3);
const QByteArray printerModel("\x1D\x49\x01", 3);
const QByteArray printerFirmware("\x1D\x49\x41", 3);
const QByteArray codeTable7("\x1B\x74\x07", 3);
const QByteArray codeTable17("\x1B\x74\x11", 3);
// The length is spelled out because the command ends in a zero byte, which a conversion from a
// plain string would lose.
const QByteArray leftMargin10("\x1D\x4C\x0A\x00", 4);
const QByteArray fontA("\x1B\x4D\x00", 3);
const QByteArray lineFeed("\x0A", 1);
const QByteArray cutPaper("\x1B\x6D", 2);

QString modelName(char modelByte)
{
    switch (modelByte) {
    case 'Q':
        return QStringLiteral("Citizen_S2000");
    case 'u':
        return QStringLiteral("Citizen_PPU_700");
    case '0':
        return QStringLiteral("Citizen_CBM_1000_II");
    default:
        return QString();
    }
}

} // namespace

CitizenPrinter::CitizenPrinter()
    : m_answerWait(defaultAnswerWait)
{
    m_deviceName = QStringLiteral("CitizenPrinter");
}

QHash<int, QString> CitizenPrinter::supportedModels()
{
    return {{1, QStringLiteral("Citizen")}};
}

void CitizenPrinter::setModel(int model)
{
    Q_UNUSED(model)
}

QString CitizenPrinter::firmwareVersion()
{
    const QByteArray answer = query(printerFirmware);
    // The text is cut at its first zero byte; without an answer it is empty.
    const int end = answer.indexOf('\0');
    return QString::fromLatin1(end < 0 ? answer : answer.left(end));
}

QByteArray CitizenPrinter::replaceFormatToCommand(QByteArray text)
{
    return CitizenMarkup::toEscPos(text);
}

CitizenPrinter::PrinterStates CitizenPrinter::queryPrinterState()
{
    const QByteArray online = query(onlineStatus);
    if (online.isEmpty())
        return ConnectionNoState;
    if (online.at(0) & offLineBit)
        return ConnectionYesState | offLineState();
    const QByteArray paper = query(paperStatus);
    // The printer answered the first query but not this one. Both connection flags are set, and
    // checkReady() tests for the missing connection first, so the job is refused with
    // ConnectionError.
    if (paper.isEmpty())
        return ConnectionYesState | ConnectionNoState;
    const char sensor = paper.at(0);
    // The paper-out bits include the paper-low ones, so this test must come first. A sensor byte
    // of 0x7E holds all of 0x5A and means paper out; 0x1E holds only 0x1A and means low; 0x12
    // holds neither and means paper is there.
    if ((sensor & paperEndBits) == paperEndBits)
        return ConnectionYesState | PaperEndState;
    if ((sensor & paperLowBits) == paperLowBits)
        return ConnectionYesState | PaperLessState;
    return ConnectionYesState | PaperOkState;
}

QString CitizenPrinter::pluginName() const
{
    return QStringLiteral("CitizenPrinter");
}

int CitizenPrinter::typeCode() const
{
    return 12;
}

int CitizenPrinter::answerWait() const
{
    return m_answerWait;
}

void CitizenPrinter::setAnswerWait(int msecs)
{
    m_answerWait = msecs;
}

bool CitizenPrinter::enable()
{
    if (m_isEnable)
        return true;
    if (!m_port->open())
        return false;
    // Off line, its cover open or its paper out, it is there all the same.
    if (query(onlineStatus).isEmpty()) {
        // A failed enable leaves the port closed, so that a later try starts by opening it again.
        m_port->close();
        return false;
    }
    const QString model = queryModel();
    // An unknown model keeps the name the device had; it does not make enabling fail.
    if (!model.isEmpty())
        m_deviceName = model;
    m_isEnable = true;
    return true;
}

void CitizenPrinter::disable()
{
    if (!m_isEnable)
        return;
    m_port->close();
    m_isEnable = false;
}

bool CitizenPrinter::scanOnCurrentPort()
{
    // Only a serial port has these settings, so on another kind of port the scan fails without
    // trying to connect.
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data());
    if (!serial)
        return false;
    serial->setBaudRate(PortSystem::Baud19200);
    serial->setDataBits(PortSystem::Data8);
    serial->setFlowControl(PortSystem::HardwareControl);
    serial->setParity(PortSystem::NoParity);
    serial->setStopBits(PortSystem::OneStop);
    return tryConnect();
}

bool CitizenPrinter::printString(QString text)
{
    if (!checkReady())
        return false;
    // The set-up goes out again before every text, so nothing relies on what the printer kept from
    // the last one.
    setCodeTable7();
    setCodeTable17();
    setLeftMargin();
    setFontA();

    static QTextCodec* const codec = QTextCodec::codecForName("IBM 866");
    // Encoding comes first: the tags are plain ASCII and survive it, and in this code page one
    // byte is one character, which the padding counts on.
    QByteArray bytes = replaceFormatToCommand(codec->fromUnicode(text));
    bytes.append("\n\r");
    // 300 bytes go as 128, 128 and 44. The line end appended above means that even an empty text
    // sends something.
    for (int at = 0; at < bytes.size(); at += pieceSize)
        m_port->sendCommand(bytes.mid(at, pieceSize));
    // Paper that ran out under the text leaves the receipt inside the printer.
    bool fed = true;
    // feed() stands before "&& fed" so that all three feeds are tried even after one was refused;
    // a single refusal still makes the result false.
    for (int i = 0; i < feedsAfterText; ++i)
        fed = feed() && fed;
    return fed;
}

bool CitizenPrinter::feed()
{
    if (!checkReady())
        return false;
    m_port->sendCommand(lineFeed);
    return true;
}

bool CitizenPrinter::cut()
{
    if (!checkReady())
        return false;
    m_port->sendCommand(cutPaper);
    return true;
}

CitizenPrinter::PrinterStates CitizenPrinter::offLineState()
{
    // One answer can set both causes: 0x24 holds the cover bit 0x04 and the paper bit 0x20. No
    // answer, or neither bit, leaves the plain off-line state.
    const QByteArray cause = query(offLineCause);
    PrinterStates state;
    if (!cause.isEmpty() && (cause.at(0) & coverOpenBit))
        state |= CoverOpenState;
    if (!cause.isEmpty() && (cause.at(0) & paperEndStopBit))
        state |= PaperEndState;
    return state ? state : PrinterStates(OffLineState);
}

QString CitizenPrinter::queryModel()
{
    const QByteArray answer = query(printerModel);
    return answer.isEmpty() ? QString() : modelName(answer.at(0));
}

bool CitizenPrinter::checkReady()
{
    // The order decides which error is told when several flags are set: an open cover hides paper
    // that is out. Low paper does not stop a job, and a ready printer leaves the last error as it
    // was.
    const PrinterStates state = queryPrinterState();
    if (state.testFlag(ConnectionNoState))
        m_lastPrinterError = ConnectionError;
    else if (state.testFlag(CoverOpenState))
        m_lastPrinterError = CoverOpenError;
    else if (state.testFlag(PaperEndState))
        m_lastPrinterError = NoPaperError;
    else if (state.testFlag(OffLineState))
        m_lastPrinterError = OffLineError;
    else
        return true;
    return false;
}

void CitizenPrinter::setCodeTable7()
{
    m_port->sendCommand(codeTable7);
}

void CitizenPrinter::setCodeTable17()
{
    m_port->sendCommand(codeTable17);
}

void CitizenPrinter::setLeftMargin()
{
    m_port->sendCommand(leftMargin10);
}

void CitizenPrinter::setFontA()
{
    m_port->sendCommand(fontA);
}

QByteArray CitizenPrinter::query(const QByteArray& command)
{
    // The answer must be this query's: a late one or noise waiting on the
    // line is dropped first.
    m_port->takeWaitingInput();
    m_port->sendCommand(command);
    return m_port->readCommand(m_answerWait);
}
