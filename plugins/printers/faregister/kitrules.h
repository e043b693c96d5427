#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

// The commands of the KIT protocol. A rule knows its command code, builds
// its request data from its constructor arguments and, once the register
// answered, holds the result code and the fields read from the answer. A
// failed exchange leaves every answer field at its initial value.
namespace KIT {

// The data size of a successful answer: at least minimum bytes, at most
// maximum (-1: no upper limit). Only an answer of variable length (a text,
// a count of as many bytes as it needs) has a range; every other layout is
// one size exactly.
struct AnswerSize
{
    int minimum = 0;
    int maximum = 0;
};

// How a whole answer frame stands to the layout of a request's answer.
enum class AnswerFit {
    // A refusal, or a success whose data the layout takes.
    Fits,
    // A success with more data than a layout of bounded size: its own bytes
    // are where the layout says, the rest is the register's.
    Longer,
    // Shorter than the layout, or no frame.
    Other
};

AnswerFit answerFit(const AnswerSize& size, const QByteArray& frame);

class KitRule
{
public:
    explicit KitRule(int command, const QByteArray& requestData = QByteArray());
    virtual ~KitRule();

    virtual QByteArray requestData() const;
    // Reads the answer data of a successful exchange into the answer fields.
    virtual void parse(const QByteArray& data);

    int command() const;
    // The complete request frame.
    QByteArray request() const;
    // Takes everything received so far; may be called again with more.
    void setAnswer(const QByteArray& bytes);
    // Whether a whole answer frame can be the answer to this request: a
    // refusal fits every command, a success only with this command's data
    // size. Answers carry no sequence number; the size is what tells a late
    // answer to another request.
    bool fitsAnswer(const QByteArray& frame) const;
    AnswerFit answerFit(const QByteArray& frame) const;
    int errorCode() const;
    bool hasError() const;
    // "GetStatus (0x01) [01]", "Unknown command [99]".
    QString logName() const;
    static QString logName(int command);
    // An empty body, unless the command has answer fields.
    virtual AnswerSize answerSize() const;
    // Whether its answer registers a fiscal document: it carries that
    // document's numbers, and no two such answers are alike.
    virtual bool registersDocument() const;

private:
    int m_error = 0;
    const int m_command;
    const QByteArray m_requestData;
};

class KKTStatusRule : public KitRule
{
public:
    KKTStatusRule();
    void parse(const QByteArray& data) override;

    int errorCopy = 255;
    QString factoryNumber;
    QDateTime dateTime;
    bool fatalErrors = true;
    int printerStatus = 1;
    bool FNPresent = false;
    bool FNInFiscalMode = false;

    AnswerSize answerSize() const override;
};

// The fiscal storage's current document while none is open.
constexpr int NoOpenDocument = 0;
// The printer status the status and cut answers give when the paper is out.
constexpr int PrinterOutOfPaper = 2;

class FiscalStatusRule : public KitRule
{
public:
    FiscalStatusRule();
    void parse(const QByteArray& data) override;

    int errorCopy = 255;
    int currentDocument = 255;
    bool sessionIsOpen = false;

    AnswerSize answerSize() const override;
};

class SessionInfoRule : public KitRule
{
public:
    SessionInfoRule();
    void parse(const QByteArray& data) override;

    bool sessionIsOpen = false;
    // -1: the session state is unknown.
    int sessionNumber = -1;
    int documentNumber = 0;

    AnswerSize answerSize() const override;
};

// A command whose answer registers a fiscal document.
class FiscalDocumentRule : public KitRule
{
public:
    using KitRule::KitRule;
    void parse(const QByteArray& data) override;

    int serialNumber = 0;
    int documentNumber = 0;
    quint32 fiscalSign = 0;

    AnswerSize answerSize() const override;
    bool registersDocument() const override;
};

class FinishOpenSessionRule : public FiscalDocumentRule
{
public:
    FinishOpenSessionRule();
};

class FinishCloseSessionRule : public FiscalDocumentRule
{
public:
    FinishCloseSessionRule();
};

// Closes the receipt: operation type 1 sale, 2 return of a sale.
class CloseCheckRule : public FiscalDocumentRule
{
public:
    CloseCheckRule(double amount, int operationType, const QString& text);
};

// A text query: the answer up to its first zero byte.
class QueryStringParamRule : public KitRule
{
public:
    using KitRule::KitRule;
    void parse(const QByteArray& data) override;

    QString text;

    AnswerSize answerSize() const override;
};

class GetModelName : public QueryStringParamRule
{
public:
    GetModelName();
};

class GetRomVersion : public QueryStringParamRule
{
public:
    GetRomVersion();
};

class GetConfigVersion : public QueryStringParamRule
{
public:
    GetConfigVersion();
};

class RegistrationParamsRule : public KitRule
{
public:
    RegistrationParamsRule();
    void parse(const QByteArray& data) override;

    QString registrationNumber;
    QString inn;
    QList<int> workModes;
    QList<int> taxSystems;
    QList<int> agentTypes;

    AnswerSize answerSize() const override;
};

class CancelDocumentRule : public KitRule
{
public:
    CancelDocumentRule();
};

class StartOpenSessionRule : public KitRule
{
public:
    explicit StartOpenSessionRule(bool flag);
};

class OpenCheckRule : public KitRule
{
public:
    OpenCheckRule();
};

class StartCloseSessionRule : public KitRule
{
public:
    explicit StartCloseSessionRule(bool flag);
};

// The item name is cut to the 128 characters the register takes.
class SetCheckPositionRule : public KitRule
{
public:
    SetCheckPositionRule(const QString& itemName, double price, int quantity, int vatRate, int paymentMethod);
};

// Agent sign and the eight agent strings of settings 36 to 43, in id order.
class SetAgentDataRule : public KitRule
{
public:
    SetAgentDataRule(int agentSign, const QStringList& agentData);
};

class SetPaymentDataRule : public KitRule
{
public:
    SetPaymentDataRule(int taxSystem, double amount, const QString& customerContact);
};

class CountUnsyncDocumentsRule : public KitRule
{
public:
    CountUnsyncDocumentsRule();
    void parse(const QByteArray& data) override;

    int count = 0;

    AnswerSize answerSize() const override;
};

class PrintStringRule : public KitRule
{
public:
    PrintStringRule(const QString& text, int attributeA, int attributeB);
    void parse(const QByteArray& data) override;

    int printerStatus = 0;

    AnswerSize answerSize() const override;
};

class CutPaperRule : public KitRule
{
public:
    explicit CutPaperRule(bool flag);
    void parse(const QByteArray& data) override;

    int printerStatus = 0;

    AnswerSize answerSize() const override;
};

class AddStringToBufferRule : public KitRule
{
public:
    AddStringToBufferRule(const QString& text, int attributeA, int attributeB);
};

class PrintStringsFromBufferRule : public KitRule
{
public:
    PrintStringsFromBufferRule();
};

class PrinterSettingsRule : public KitRule
{
public:
    PrinterSettingsRule(bool flag, bool switchOn, const QString& text);
};

// The register's cash figures in the currency's main unit, kopecks kept.
class GetTotalSummRule : public KitRule
{
public:
    GetTotalSummRule();
    void parse(const QByteArray& data) override;

    double firstSumm = 0;
    double secondSumm = 0;

    AnswerSize answerSize() const override;
};

class ResetCountersRule : public KitRule
{
public:
    ResetCountersRule();
};

class PrintSessionReportRule : public KitRule
{
public:
    PrintSessionReportRule();
};

} // namespace KIT
