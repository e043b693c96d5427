#pragma once

#include <devicecore/fiscalprinterdevice.h>
#include <plugincore/iplugin.h>

#include <QDateTime>
#include <QString>
#include <QStringList>

namespace KIT {
class FiscalDocumentRule;
class KitRule;
}

// The Terminal-FA fiscal register on a serial port, driven with the KIT
// protocol. Every exchange goes through execCommand(), which logs what failed
// through logMessage(); operations turn a failed exchange into their failure
// value. Operations block while they wait for the register.
class FaRegister : public DeviceCore::FiscalPrinterDevice, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "faregister.json")
    Q_INTERFACES(PluginsSystem::IPlugin)
    // How long an exchange waits for the register's answer, in ms.
    Q_PROPERTY(int answerWait READ answerWait WRITE setAnswerWait)

public:
    struct KktStatus
    {
        int error = 255;
        QString factoryNumber;
        QDateTime dateTime;
        bool fatalErrors = true;
        int printerStatus = 1;
        bool FNPresent = false;
        bool FNInFiscalMode = false;
    };

    struct FiscalStorageStatus
    {
        int error = 255;
        int currentDocument = 255;
        bool sessionIsOpen = false;
    };

    struct SessionInfo
    {
        bool sessionIsOpen = false;
        // -1: the session state is unknown.
        int sessionNumber = -1;
        int documentNumber = 0;
    };

    FaRegister();

    QString pluginName() const override;
    int typeCode() const override;

    QHash<int, QString> supportedModels() override;
    void setModel(int model) override;
    QString firmwareVersion() override;
    PrinterStates queryPrinterState() override;

    // One exchange: true when it ended with result code 0. What waited on
    // the line before the request is dropped; noise before the answer frame
    // is skipped and an answer in pieces is read whole.
    bool execCommand(KIT::KitRule& rule);
    // Shared by every register of the process and asked at most once a second.
    KktStatus kktStatus();
    FiscalStorageStatus fiscalStorageStatus();
    SessionInfo sessionInfo();
    // Empty when the register does not answer.
    QString modelName();

    int answerWait() const;
    // 20000 ms unless tests shorten it.
    void setAnswerWait(int msecs);
    // The next kktStatus() asks the register, whenever the last query was
    // (tests start from a fresh register).
    Q_INVOKABLE void forgetKktStatus();

public slots:
    bool enable() override;
    void disable() override;
    // 115200 baud 8N1 without flow control, probed once.
    bool scanOnCurrentPort() override;
    // Succeeds only when the register reports the printer ready.
    bool cut() override;
    bool feed() override;
    // Buffers the text line by line and prints it, unless a receipt is open:
    // then the lines are printed with the receipt.
    bool printString(QString text) override;
    bool openSession() override;
    // A register that does not answer fails with ConnectionError.
    bool openCheck(bool forSale) override;
    // Amounts that are no number are refused and cancel the receipt.
    bool registration(QString itemName, QString price, int quantity) override;
    bool payment(QString summ) override;
    // A close whose answer was lost or damaged on the line counts as done
    // when the register holds no open document any more.
    bool closeCheck() override;
    // Always true. An open receipt the register cancelled gets an error
    // notice when text was printed since connecting.
    bool cancelCheck() override;
    // Registers, pays and closes a return check in one go.
    bool returnAmount(QString itemName, QString price, int quantity) override;
    // The receipt being closed gets the register's document number plus one.
    bool getCheckInfo(int& sessionNumber, int& documentNumber) override;
    bool xReport() override;
    bool zReport() override;
    // Kept for the next payment.
    bool setCustomerEmailOrPhone(QString emailOrPhone) override;
    bool supportCreateONLineReceipt() override;
    // -1 when the register does not tell.
    int countUnsynchronizedWithOFDPayments() override;
    bool needPrepareDeviceBeforeSearch() override;
    bool prepareDeviceBeforeSearch() override;
    // Cash in the register with kopecks, "-1" when it does not tell.
    QString cashAmount() override;
    bool newDocument() override;

private:
    void initializeDevice();
    void loadAgentData();
    void setPrinterSettings(bool flag, bool switchOn, const QString& text);
    void setLastError(int code);
    void setPrinterStatus(int status);
    // Reads the answer to the request rule sent, waiting up to msecs for it.
    bool readAnswer(KIT::KitRule& rule, int msecs);
    // After a time-out: the answer of a register that was busy may still come.
    bool takeLateAnswer(KIT::KitRule& rule);
    // Whether the register closed the receipt though the answer was lost.
    bool receiptClosedByRegister();
    // Logs the amount text that is no number and cancels the receipt; false.
    bool refuseAmount(const QString& text);
    // The start command of a session change, then the one that registers it.
    bool registerDocument(KIT::KitRule& start, KIT::FiscalDocumentRule& finish);
    // Whether the session is open for a report; a closed one is logged.
    bool reportSessionOpen();
    // Closes the open receipt, or cancels it when the register refuses or
    // still holds it open.
    bool closeReceipt(double amount, int operationType);
    void logRegistrationData(const KIT::FiscalDocumentRule& rule);
    void log(const QString& text);

    int m_printerStatus;
    int m_lastErrorCode;
    int m_taxSystem;
    int m_agentSign;
    bool m_checkOpen;
    bool m_textPrinted;
    QStringList m_agentData;
    QString m_lastPayment;
    QString m_customerContact;
    int m_answerWait;
};
