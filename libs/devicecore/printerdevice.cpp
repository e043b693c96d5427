#include "printerdevice.h"

#include <portcore/abstractserialport.h>

#include <QMetaEnum>

namespace DeviceCore {

namespace {

// The receipt markup this base removes, in the order it removes it.
const char* const plainTags[] = {
    "[b]", "[/b]", "[i]", "[/i]", "[u]", "[/u]", "[s]", "[/s]",
    "[ss]", "[bs]", "[sb]", "[bb]",
    "[l]", "[c]", "[r]",
    "[jb]", "[js]", "[fb]", "[fs]",
};

// Tags with a two-character argument: "[jb12]".
const char* const argumentTags[] = {"[jb", "[js"};
constexpr int argumentTagLength = 6;

const PortSystem::BaudRate scanBaudRates[] = {
    PortSystem::Baud19200, PortSystem::Baud115200, PortSystem::Baud57600,
    PortSystem::Baud4800, PortSystem::Baud9600, PortSystem::Baud38400,
};

} // namespace

PrinterDevice::PrinterDevice(QObject* parent)
    : AbstractDevice(parent)
    , m_paperWidth(0)
    , m_characterSize(0)
    , m_interlinearInterval(0)
    , m_bold(false)
    , m_italic(false)
    , m_underline(false)
    , m_alignment(LeftAlignment)
    , m_textWrap(WordTextWrap)
    , m_lastPrinterError(NoneError)
{
}

AbstractDevice::DeviceType PrinterDevice::deviceType() const
{
    return Printer;
}

QByteArray PrinterDevice::replaceFormatToCommand(QByteArray text)
{
    for (const char* tag : plainTags)
        text.replace(tag, "");
    for (const char* tag : argumentTags) {
        int index;
        while ((index = text.indexOf(tag)) != -1)
            text.remove(index, argumentTagLength);
    }
    return text;
}

void PrinterDevice::setPaperWidth(int width)
{
    m_paperWidth = width;
}

void PrinterDevice::setCharacterSize(int size)
{
    m_characterSize = size;
}

void PrinterDevice::setBold(bool bold)
{
    m_bold = bold;
}

void PrinterDevice::setItalic(bool italic)
{
    m_italic = italic;
}

void PrinterDevice::setUnderline(bool underline)
{
    m_underline = underline;
}

void PrinterDevice::setAlignment(PrinterFontAlignment alignment)
{
    m_alignment = alignment;
}

void PrinterDevice::setTextWrap(PrinterTextWrap textWrap)
{
    m_textWrap = textWrap;
}

void PrinterDevice::setInterlinearInterval(int interval)
{
    if (interval >= 0 && interval <= 15)
        m_interlinearInterval = interval;
}

bool PrinterDevice::scanOnCurrentPort()
{
    const QSharedPointer<PortSystem::AbstractPort> port = m_port;
    auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
    if (!serial)
        return false;

    m_stopScan = false;
    serial->setDataBits(PortSystem::Data8);
    serial->setParity(PortSystem::NoParity);
    serial->setStopBits(PortSystem::OneStop);
    serial->setFlowControl(PortSystem::NoFlowControl);
    for (const PortSystem::BaudRate baudRate : scanBaudRates) {
        if (m_stopScan)
            return false;
        serial->setBaudRate(baudRate);
        if (tryConnect())
            return true;
    }
    return false;
}

void PrinterDevice::testPrint()
{
    printString(QStringLiteral("I'am ") + deviceName());
    cut();
}

PrinterDevice::PrinterError PrinterDevice::lastPrinterError() const
{
    return m_lastPrinterError;
}

QString PrinterDevice::printerStateText(PrinterState state) const
{
    return QString::fromLatin1(QMetaEnum::fromType<PrinterState>().valueToKey(state));
}

QString PrinterDevice::printerErrorText(PrinterError error) const
{
    return QString::fromLatin1(QMetaEnum::fromType<PrinterError>().valueToKey(error));
}

QString PrinterDevice::printerStateDescription(PrinterState state) const
{
    switch (state) {
    case ConnectionYesState:
        return tr("Connection with printer established");
    case ConnectionNoState:
        return tr("No connection with printer");
    case CoverOpenState:
        return tr("Printer cover is open");
    case MechanicalErrorState:
        return tr("Mechanical error");
    case CutterErrorState:
        return tr("Cutter error");
    case TemperatureErrorState:
        return tr("Printer overheat");
    case FlashErrorState:
        return tr("flash memory error");
    case EEPROMErrorState:
        return tr("Firmware error");
    case RamErrorState:
        return tr("Memory error");
    case PowerVoltageErrorState:
        return tr("Power error");
    case PaperOkState:
        return tr("Check paper OK");
    case PaperLessState:
        return tr("Check paper ends");
    case PaperEndState:
        return tr("Check paper is over");
    case PaperJamState:
        return tr("Check paper jam");
    case SessionOpenedState:
        return tr("Session is opened");
    case SessionClosedState:
        return tr("Session closed");
    case CheckOpenedState:
        return tr("Check is opened");
    case CheckClosedState:
        return tr("Check closed");
    case OffLineState:
        return tr("Printer is off line");
    }
    return QString();
}

QString PrinterDevice::printerErrorDescription(PrinterError error) const
{
    switch (error) {
    case NoneError:
        return tr("No error");
    case ConnectionError:
        return tr("No connection with printer");
    case CheckClosedError:
        return tr("Check is closed, operation impossible");
    case CheckOpenedError:
        return tr("Check is opened, operation impossible");
    case NoPaperError:
        return tr("Paper end");
    case SessionTimeoutError:
        return tr("Session exceeds 24 hours");
    case SessionOpenedError:
        return tr("Session is opened, operation impossible");
    case SessionClosedError:
        return tr("Session is closed, operation impossible");
    case NoPaymentCompleted:
        return tr("Check isn't payed or payed not completely");
    case CutterError:
        return tr("Cutter error");
    case Overheat:
        return tr("Printer overheat");
    case NotSupportedInCurrentMode:
        return tr("Not supported in current cash register mode");
    case UnknowError:
        return tr("Unknown error");
    case CoverOpenError:
        return tr("Printer cover is open");
    case OffLineError:
        return tr("Printer is off line");
    }
    return QString();
}

QString PrinterDevice::printerFullStateDescription(PrinterStates state) const
{
    const QMetaEnum states = QMetaEnum::fromType<PrinterState>();
    QString text;
    for (int i = 0; i < states.keyCount(); ++i) {
        const auto flag = static_cast<PrinterState>(states.value(i));
        if (state.testFlag(flag))
            text += printerStateDescription(flag) + QLatin1Char('\n');
    }
    return text;
}

} // namespace DeviceCore
