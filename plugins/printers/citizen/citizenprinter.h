#pragma once

#include <devicecore/printerdevice.h>
#include <plugincore/iplugin.h>

#include <QByteArray>
#include <QString>

// A Citizen receipt printer on a serial port, driven with ESC/POS commands.
// Printing, feeding and cutting first ask the printer's real-time status and
// send nothing when it does not answer, is off line or is out of paper; the
// last printer error then says which, an off-line printer's cause (its cover
// open, its paper out) read from the printer. Every query first drops what
// waits on the line, so that its answer is its own.
class CitizenPrinter : public DeviceCore::PrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "citizenprinter.json")
    Q_INTERFACES(PluginsSystem::IPlugin)
    // How long a query waits for the printer's answer, in ms.
    Q_PROPERTY(int answerWait READ answerWait WRITE setAnswerWait)

public:
    CitizenPrinter();

    QHash<int, QString> supportedModels() override;
    void setModel(int model) override;
    // The printer's firmware text; no readiness check.
    QString firmwareVersion() override;
    // Receipt markup to ESC/POS: styles, alignment, line ends padded with
    // spaces ("[jb]", "[js]" and their "[jbNN]" forms) and fill lines.
    QByteArray replaceFormatToCommand(QByteArray text) override;
    // An off-line printer answers with the cause it tells: its cover open,
    // its paper out, else off line.
    PrinterStates queryPrinterState() override;

    QString pluginName() const override;
    int typeCode() const override;

    int answerWait() const;
    // 1000 ms unless tests shorten it.
    void setAnswerWait(int msecs);

public slots:
    // Needs the printer to answer, on line or not; a recognised model names
    // the device.
    bool enable() override;
    void disable() override;
    // 19200 baud 8N1 with hardware flow control, probed once.
    bool scanOnCurrentPort() override;
    // False also when the paper ran out after the text: the feeds after it
    // were refused and the receipt was not fed out.
    bool printString(QString text) override;
    bool feed() override;
    bool cut() override;

private:
    // What the printer tells of why it is off line.
    PrinterStates offLineState();
    // Empty for a model the table does not know.
    QString queryModel();
    bool checkReady();
    // The print set-up, one command each.
    void setCodeTable7();
    void setCodeTable17();
    void setLeftMargin();
    void setFontA();
    // The answer to a query, empty when none came.
    QByteArray query(const QByteArray& command);

    int m_answerWait;
};
