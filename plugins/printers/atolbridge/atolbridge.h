#pragma once

#include <devicecore/fiscalprinterdevice.h>
#include <plugincore/iplugin.h>

#include <com/axobject.h>

#include <QList>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

namespace PortSystem {
class AbstractPort;
}

// Root object of the "AtolBridge" plug-in: ATOL fiscal registers, and the
// other models the ATOL driver "AddIn.FPrnM45" knows, through that driver.
//
// On the COM-driver port it connects with the driver's own device settings
// (its current device, else the others in turn); on a serial port named
// "COM<n>" with that number and the port's speed. The register's modes
// need passwords: the "AtolRegisterPassword" setting for registering, the
// "AtolReportPassword" setting for reports and programming, read when a
// mode is set. Passwords never show in a log line or an error text.
//
// The models it offers and searches for are the built-in ones and those
// listed in "devices.conf" of the writable folder (group "AtolBridge", one
// model number per key), read once when the bridge is made.
class AtolBridge : public DeviceCore::FiscalPrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "atolbridge.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    // The register's modes; each but the query mode needs a password.
    enum Mode {
        QueryMode = 0,
        RegisterMode = 1,
        XReportMode = 2,
        ZReportMode = 3,
        ProgrammingMode = 4
    };

    static const QString driverProgId;

    AtolBridge();
    ~AtolBridge() override;

    QString pluginName() const override;
    int typeCode() const override;

    QHash<int, QString> supportedModels() override;
    // A model the bridge does not offer is ignored.
    void setModel(int model) override;
    // The ROM version the register reports.
    QString firmwareVersion() override;
    PrinterStates queryPrinterState() override;

    // Why the last operation failed; never holds a password.
    QString lastErrorText() const;

public slots:
    bool enable() override;
    void disable() override;
    // Tries the selected model, else every offered one, at the speeds each
    // model speaks; stopScanOnCurrentPort() ends it before the next try.
    bool scanOnCurrentPort() override;
    // One printed field per line, in the current format.
    bool printString(QString string) override;
    // A line holding one space.
    bool feed() override;
    bool cut() override;
    bool openSession() override;
    bool xReport() override;
    bool zReport() override;
    bool openCheck(bool forSale) override;
    bool registration(QString itemName, QString price, int quantity) override;
    bool payment(QString summ) override;
    bool cancelCheck() override;
    bool closeCheck() override;
    // Registers the return and closes the check.
    bool returnAmount(QString itemName, QString price, int quantity) override;
    bool getCheckInfo(int& sessionNumber, int& documentNumber) override;
    // An empty contact writes no attribute and succeeds.
    bool setCustomerEmailOrPhone(QString emailOrPhone) override;
    bool supportCreateONLineReceipt() override;
    // -1 when the register does not answer.
    int countUnsynchronizedWithOFDPayments() override;
    bool needPrepareDeviceBeforeSearch() override;
    // Shows the driver's own settings form (modal).
    bool prepareDeviceBeforeSearch() override;
    // "-1" when the register does not answer.
    QString cashAmount() override;
    bool newDocument() override;

protected:
    // Calls one method; a refusal leaves its printer error and text.
    bool callDriverMethod(const char* method);
    // Writes one property; a refusal leaves its printer error and text.
    bool setDriverProperty(const char* name, const QVariant& value);
    // Switches the register to mode, with the mode's password first.
    bool setMode(int mode);

private:
    static PrinterError printerErrorFromResultCode(int resultCode);
    // Amounts reach the register rounded to cents; a text that is no
    // number goes as it is, for the register to refuse.
    static QString registerAmount(const QString& amount);

    QVariant readProperty(const char* name);
    void loadExtraModels();

    QString logPrefix() const;
    void logInfo(const QString& message);
    void logError(const QString& message);
    void setError(PrinterError error, const QString& text);

    bool bindDriver(const QString& failureText);
    bool connectCurrentDevice();
    bool connectWithDriverSettings();
    bool connectWithPortSettings(const QSharedPointer<PortSystem::AbstractPort>& port);
    int baudRateCode(int baudRate);
    // Ends a search that was asked to stop.
    bool scanStopped();

    Com::AxObject m_driver;
    QList<int> m_modelCodes;
    int m_selectedModel = -1;
    bool m_onlineReceiptSupported = false;
    QString m_lastErrorText;
};
