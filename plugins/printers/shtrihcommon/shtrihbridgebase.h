#pragma once

#include <devicecore/fiscalprinterdevice.h>

#include <com/axobject.h>

#include <QString>
#include <QStringList>
#include <QVariant>

// What the Shtrih-M bridges share: the driver "AddIn.Drvfr" behind one driver
// object; a driver method's result turned into the printer error and the last
// error text; the log lines "ShtrihBridge: <device> - <text>"; and the
// operations both kinds of register run alike. Inputs are driver properties
// written before a method, outputs are read after it.
//
// A bridge knows that a return check is its own: after it opened one itself
// it lets returnAmount() go on in the register's open-document mode, which
// the print service's return (open a return check, print, return the
// amount) needs. A document it did not open still refuses a return.
class ShtrihBridgeBase : public DeviceCore::FiscalPrinterDevice
{
    Q_OBJECT

public:
    // How one bridge reaches the driver and what its printing writes.
    struct DriverProfile {
        // A method that succeeds empties the last error text.
        bool successClearsError;
        // Properties are read with dynamicCall() rather than property().
        bool readsByCall;
        // Printing picks the receipt ribbon, the slip and the feed after a cut.
        bool choosesPaper;
        // A session found open is logged as opened.
        bool logsSessionFoundOpen;
    };

    static const QString driverProgId;
    // Characters per printed line.
    static constexpr int lineWidth = 40;

    ~ShtrihBridgeBase() override;

    void setModel(int model) override;
    QString firmwareVersion() override;
    PrinterStates queryPrinterState() override;

    // Why the last operation failed; never holds a password.
    QString lastErrorText() const;

public slots:
    // Disconnects an enabled register; one that is not enabled is left alone.
    void disable() override;
    // Prints line by line, each wrapped at lineWidth; markup is not removed.
    bool printString(QString string) override;
    bool feed() override;
    bool cut() override;
    // Opens the session unless the register has it open.
    bool openSession() override;
    bool openCheck(bool forSale) override;
    // Prices are decimal texts with a point; they reach the register in cents.
    bool registration(QString itemName, QString price, int quantity) override;
    // Only keeps the amount: closeCheck() hands it to the register.
    bool payment(QString summ) override;
    bool cancelCheck() override;
    bool closeCheck() override;
    bool newDocument() override;
    // Registers the return and closes the check with its amount: the price
    // times the quantity, in cents.
    bool returnAmount(QString itemName, QString price, int quantity) override;
    // The session after the one the register last closed, and the number
    // of the open document.
    bool getCheckInfo(int& sessionNumber, int& documentNumber) override;

protected:
    // "ECRMode" values the bridges act on.
    enum EcrMode {
        SessionOver24HoursMode = 3,
        SessionClosedMode = 4,
        DocumentOpenMode = 8
    };

    explicit ShtrihBridgeBase(const DriverProfile& profile);

    // Calls one method and records its outcome in the printer error and the
    // last error text. While no control is bound every method fails and
    // leaves the printer error and the text as they were.
    bool callDriverMethod(const char* method);
    // Writes one property; the driver's answer is not read.
    void setDriverProperty(const char* name, const QVariant& value);
    QVariant readProperty(const char* name);
    // A one-argument setter of the driver ("SetPrice(double)"), whose
    // result is not read.
    void callSetter(const char* setter, double value);
    // Binds the driver control; on failure the printer error is UnknowError
    // and the text says so. Nothing is logged.
    bool bindDriver();

    QString logPrefix() const;
    void logInfo(const QString& message);
    void logError(const QString& message);
    void logWarning(const QString& message);
    void setError(PrinterError error, const QString& text);

    // Waits while the register prints, or lets it go on after a paper break.
    bool waitPrinterReady();
    QStringList wrapLine(const QString& text) const;
    // The driver's code of a serial speed; an unknown speed is logged and
    // gives the code of 19200.
    int baudRateCode(int baudRate);
    // The number of a port named "COM<n>"; false for any other name.
    static bool comNumber(const QString& portName, int* number);
    // A decimal amount text (a point as separator) rounded to cents.
    static bool toAmount(const QString& text, double* amount);

    // The methods that open a session on this register; the base calls
    // "OpenSession()".
    virtual bool startSession();
    // What an item line (sale or return) and a check's close write before
    // their method: each register writes its own set.
    virtual void writeItem(const QString& itemName, double price, int quantity) = 0;
    virtual void writeCheckTotal(double amount) = 0;

    Com::AxObject m_driver;
    QString m_firmwareText;
    QString m_paidSum;
    QString m_lastErrorText;

private:
    static PrinterError printerErrorOf(int resultCode);

    const DriverProfile m_profile;
    bool m_holdsReturnCheck = false;
};
