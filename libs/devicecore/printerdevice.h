#pragma once

#include <devicecore/abstractdevice.h>

#include <QByteArray>
#include <QFlags>

namespace DeviceCore {

// The base of every receipt printer: format settings the driver reads when it
// prints, the last error of a failed operation, and the state and error texts.
class DEVICECORE_EXPORT PrinterDevice : public AbstractDevice
{
    Q_OBJECT

public:
    enum PrinterFontAlignment {
        LeftAlignment = 0,
        CenterAlignment = 1,
        RightAlignment = 2
    };

    enum PrinterTextWrap {
        NoTextWrap = 0,
        CharacterTextWrap = 1,
        WordTextWrap = 2
    };

    enum PrinterError {
        NoneError = 0,
        ConnectionError = 1,
        CheckClosedError = 2,
        CheckOpenedError = 3,
        NoPaperError = 4,
        SessionTimeoutError = 5,
        SessionOpenedError = 6,
        SessionClosedError = 7,
        NoPaymentCompleted = 8,
        CutterError = 9,
        Overheat = 10,
        NotSupportedInCurrentMode = 11,
        UnknowError = 12,
        CoverOpenError = 13,
        // Off line for a cause it does not tell.
        OffLineError = 14
    };
    Q_ENUM(PrinterError)

    enum PrinterState {
        ConnectionYesState = 0x1,
        ConnectionNoState = 0x2,
        CoverOpenState = 0x4,
        MechanicalErrorState = 0x8,
        CutterErrorState = 0x10,
        TemperatureErrorState = 0x20,
        FlashErrorState = 0x40,
        EEPROMErrorState = 0x80,
        RamErrorState = 0x100,
        PowerVoltageErrorState = 0x200,
        PaperOkState = 0x400,
        PaperLessState = 0x800,
        PaperEndState = 0x1000,
        PaperJamState = 0x2000,
        SessionOpenedState = 0x4000,
        SessionClosedState = 0x8000,
        CheckOpenedState = 0x10000,
        CheckClosedState = 0x20000,
        // It answers, but prints nothing, for a cause it does not tell.
        OffLineState = 0x40000
    };
    Q_ENUM(PrinterState)
    Q_DECLARE_FLAGS(PrinterStates, PrinterState)

    explicit PrinterDevice(QObject* parent = nullptr);

    DeviceType deviceType() const override;

    // Turns receipt markup ("[b]", "[c]", "[jb12]", ...) into printer commands;
    // this base removes it. "[br]" is not markup here and stays.
    virtual QByteArray replaceFormatToCommand(QByteArray text);
    virtual void setPaperWidth(int width);
    virtual void setCharacterSize(int size);
    virtual void setBold(bool bold);
    virtual void setItalic(bool italic);
    virtual void setUnderline(bool underline);
    virtual void setAlignment(PrinterFontAlignment alignment);
    virtual void setTextWrap(PrinterTextWrap textWrap);
    // Only 0 to 15 is stored; other values are ignored.
    virtual void setInterlinearInterval(int interval);
    virtual PrinterStates queryPrinterState() = 0;

public slots:
    // Searches the serial port for the printer: 8N1 without flow control at
    // 19200, 115200, 57600, 4800, 9600 and 38400 baud, probing each rate.
    bool scanOnCurrentPort() override;
    // Prints text that may carry receipt markup; on false lastPrinterError() says why.
    virtual bool printString(QString string) = 0;
    // Prints "I'am <device name>" and cuts.
    virtual void testPrint();
    virtual bool cut() = 0;
    // Feeds the paper past the cutter.
    virtual bool feed() = 0;

public:
    PrinterError lastPrinterError() const;
    // Key names through the meta-object; empty for a value without a key.
    QString printerStateText(PrinterState state) const;
    QString printerErrorText(PrinterError error) const;
    // Translated descriptions; null for a value without one.
    QString printerStateDescription(PrinterState state) const;
    QString printerErrorDescription(PrinterError error) const;
    // The description of every flag set in state, each followed by "\n".
    QString printerFullStateDescription(PrinterStates state) const;

protected:
    int m_paperWidth;
    int m_characterSize;
    int m_interlinearInterval;
    bool m_bold;
    bool m_italic;
    bool m_underline;
    PrinterFontAlignment m_alignment;
    PrinterTextWrap m_textWrap;
    PrinterError m_lastPrinterError;
};

} // namespace DeviceCore

Q_DECLARE_OPERATORS_FOR_FLAGS(DeviceCore::PrinterDevice::PrinterStates)
