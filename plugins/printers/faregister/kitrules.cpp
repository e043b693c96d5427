/*
 * Turns commands for the register into request frames and reads the register's answers back into
 * plain fields. Helpers in the unnamed namespace lay out the request data, and a rule's
 * constructor hands the finished bytes to KitRule, which keeps them unchanged and wraps them in a
 * frame on request. The answer comes back through setAnswer, which stores the result code first
 * and then lets the subclass's parse read its fields at fixed offsets. setAnswer does not check
 * the data size; that is a separate question put to answerFit, which compares a frame with the
 * subclass's answerSize.
 */
#include "kitrules.h"

#include "kitcodec.h"

#include <QObject>

#include <iterator>

namespace KIT {

namespace {

// The values go out as the command byte of the frame and also serve as the case labels in logName,
// so a new command needs a case there or its log lines say "Unknown command".
enum Command {
    GetStatus = 0x01,
    RomVersion = 0x03,
    GetModel = 0x04,
    GetFiscalStorageStatus = 0x08,
    RegistrationParameters = 0x0A,
    GetConfiguration = 0x0B,
    DocumentCancel = 0x10,
    GetSessionInfo = 0x20,
    BeginOpenSession = 0x21,
    OpenSession = 0x22,
    BeginCheck = 0x23,
    Pay = 0x24,
    BeginCloseSession = 0x29,
    CloseSession = 0x2A,
    CheckPosition = 0x2B,
    AgentData = 0x2C,
    PaymentData = 0x2D,
    FindFdByNumber = 0x30,
    UnsyncDocumentsCount = 0x32,
    Print = 0x61,
    Cut = 0x62,
    AddStringToBuffer = 0x64,
    PrintStringsFromBuffer = 0x65,
    PrintSetting = 0x78,
    GetTotalSumm = 0xB0,
    ResetCounters = 0xB1,
    PrintSessionReport = 0xB2
};

// Fiscal data tags.
enum Tag : quint16 {
    // The codec's isTag takes 1000 to 2999 and 30000 to 39999 as tags. A new value outside these
    // ranges would make hexForLog treat the frame's data as one text instead of separate tagged
    // values.
    AgentPhone = 1073,
    AgentOperation = 1044,
    AcceptorPhone = 1074,
    TransferOperatorName = 1026,
    TransferOperatorInn = 1016,
    TransferOperatorAddress = 1005,
    TransferOperatorPhone = 1075,
    SupplierPhone = 1171,
    AgentSign = 1057,
    Item = 1059,
    ItemName = 1030,
    UnitPrice = 1079,
    Quantity = 1023,
    VatRate = 1199,
    PaymentMethod = 1214,
    TaxSystem = 1055,
    CashAmount = 1031,
    ElectronicAmount = 1081,
    Prepayment = 1215,
    Postpayment = 1216,
    OtherConsideration = 1217,
    CustomerContact = 1008,
    // The register's own.
    BufferString = 39999,
    PrinterFlag = 30015,
    PrinterText = 30017,
    PrinterSwitch = 30018
};

struct AgentField
{
    Tag tag;
    // Counted in characters of the QString, since encodeText cuts before it converts to the code
    // page.
    int limit;
};

// The agent strings in settings order, each with its tag and length limit.
const AgentField agentFields[] = {
    {AgentPhone, 20},
    {AgentOperation, 32},
    {AcceptorPhone, 20},
    {TransferOperatorName, 47},
    {TransferOperatorInn, 12},
    {TransferOperatorAddress, 95},
    {TransferOperatorPhone, 20},
    {SupplierPhone, 20},
};

// The register refuses a longer item name as wrong parameters.
constexpr int itemNameLimit = 128;
// The answer data of the register's fiscal document: serial number, document
// number and fiscal sign.
constexpr int fiscalDocumentAnswerSize = 10;
// Four bytes, the current document second and the session's state fourth.
constexpr int fiscalStatusAnswerSize = 4;
// Two money figures of five bytes.
constexpr int totalSummAnswerSize = 10;
// Registration number, taxpayer number and the three bit fields.
constexpr int registrationParamsAnswerSize = 35;

QByteArray byteValue(int value)
{
    return QByteArray(1, char(value & 0xFF));
}

// The flag is inverted on the wire: true is sent as 00 and false as 01. Callers pass the flag as
// it is and must not invert it themselves.
QByteArray flagByte(bool setGivesZero)
{
    return byteValue(setGivesZero ? 0x00 : 0x01);
}

QByteArray tlv(Tag tag, const QByteArray& value)
{
    // Tag has quint16 as its underlying type, so it fits Tlv's tag in a braced initializer without
    // a narrowing error.
    return encodeTlv({tag, value});
}

// The bytes [from, from + size) of data, or a null array when data is shorter.
QByteArray field(const QByteArray& data, int from, int size)
{
    // Callers test isNull() to tell a missing field from one whose bytes are all zero.
    return data.size() >= from + size ? data.mid(from, size) : QByteArray();
}

// Callers mostly pass the field's current value as the fallback, so an answer that is too short
// leaves that field as it was.
int byteAt(const QByteArray& data, int index, int fallback)
{
    return index < data.size() ? quint8(data.at(index)) : fallback;
}

// The list holds masks, not bit positions, in ascending order: bits 0x05 with highestBit 5 give 1
// and 4. Bits above highestBit are dropped.
QList<int> setBits(int bits, int highestBit)
{
    QList<int> values;
    for (int bit = 0; bit <= highestBit; ++bit) {
        if (bits & (1 << bit))
            values.append(1 << bit);
    }
    return values;
}

// One byte of operation type, five bytes of hundredths, then the text. The text has no length of
// its own, so it must come last. An amount of 12.34 becomes 1234, sent as D2 04 00 00 00.
QByteArray closeCheckData(double amount, int operationType, const QString& text)
{
    QByteArray data = byteValue(operationType);
    data.append(encodeUInt40(double(toHundredths(amount))));
    data.append(encodeText(text, 512));
    return data;
}

QByteArray checkPositionData(const QString& itemName, double price, int quantity, int vatRate, int paymentMethod)
{
    Stlv item{Item, {}};
    item.items.append({ItemName, encodeText(itemName, itemNameLimit)});
    item.items.append({UnitPrice, encodeVln(double(toHundredths(price)))});
    // This encoding starts with the count of decimals. The quantity is an int, so that count is 0
    // and a quantity of 10 is sent as 00 0A.
    item.items.append({Quantity, encodeFvln(quantity)});
    item.items.append({VatRate, byteValue(vatRate)});
    item.items.append({PaymentMethod, byteValue(paymentMethod)});
    return encodeStlv(item);
}

// The strings are matched to agentFields by position, so both must keep the same order.
// QStringList::value gives an empty string past the end, so a short list still sends all the tags,
// the missing ones with length 0; strings beyond the table are ignored.
QByteArray agentData(int agentSign, const QStringList& strings)
{
    QByteArray data = tlv(AgentSign, byteValue(agentSign));
    for (int i = 0; i < int(std::size(agentFields)); ++i)
        data.append(tlv(agentFields[i].tag, encodeText(strings.value(i), agentFields[i].limit)));
    return data;
}

// The whole amount goes into the cash tag. The other payment kinds are still sent, as a single
// zero byte, because encodeVln writes 0 as one byte rather than as an empty value.
QByteArray paymentData(int taxSystem, double amount, const QString& customerContact)
{
    QByteArray data = tlv(TaxSystem, byteValue(taxSystem));
    data.append(tlv(CashAmount, encodeVln(double(toHundredths(amount)))));
    for (const Tag tag : {ElectronicAmount, Prepayment, Postpayment, OtherConsideration})
        data.append(tlv(tag, encodeVln(0)));
    data.append(tlv(CustomerContact, encodeText(customerContact, 64)));
    return data;
}

// attributeB comes before attributeA in the data, the reverse of the parameter order;
// printStringData does the same. The two bytes count towards the tagged value's length, so a text
// of 124 characters gives a value of 126 bytes.
QByteArray bufferStringData(const QString& text, int attributeA, int attributeB)
{
    QByteArray value = byteValue(attributeB);
    value.append(byteValue(attributeA));
    value.append(encodeText(text, 124));
    return tlv(BufferString, value);
}

// The two booleans are encoded in opposite ways: flag goes through flagByte, where true is 00,
// while switchOn is sent directly, where true is 01.
QByteArray printerSettingsData(bool flag, bool switchOn, const QString& text)
{
    QByteArray data = tlv(PrinterFlag, flagByte(flag));
    data.append(tlv(PrinterSwitch, byteValue(switchOn ? 0x01 : 0x00)));
    data.append(tlv(PrinterText, encodeText(text, 128)));
    return data;
}

// Unlike the buffered string, this data has no tag and the text is not cut to a limit.
QByteArray printStringData(const QString& text, int attributeA, int attributeB)
{
    QByteArray data = byteValue(attributeB);
    data.append(byteValue(attributeA));
    data.append(encodeText(text));
    return data;
}

// The register's money figure in five bytes of hundredths.
double moneyAt(const QByteArray& data, int from)
{
    const QByteArray bytes = field(data, from, 5);
    // Five bytes hold at most 2^40 - 1, which a double represents exactly before the division. The
    // bytes 39 30 00 00 00 are 12345, which gives 123.45.
    return bytes.isNull() ? 0 : double(decodeLittleEndian(bytes)) / 100.0;
}

} // namespace

KitRule::KitRule(int command, const QByteArray& requestData)
    : m_command(command)
    , m_requestData(requestData)
{
}

KitRule::~KitRule() = default;

QByteArray KitRule::requestData() const
{
    return m_requestData;
}

void KitRule::parse(const QByteArray& data)
{
    Q_UNUSED(data)
}

int KitRule::command() const
{
    return m_command;
}

QByteArray KitRule::request() const
{
    // The length field counts the command byte too, so a rule without data, such as GetStatus,
    // sends length 00 01 and then 01.
    return buildFrame(quint8(m_command), requestData());
}

// A later call replaces the error code, but fields read by an earlier successful call keep their
// values if the new bytes fail.
void KitRule::setAnswer(const QByteArray& bytes)
{
    const Answer answer = parseAnswer(bytes);
    // The code must be stored before parse runs, because some parse methods copy errorCode() into
    // a field. A success without data skips parse, so the fields then keep their values.
    m_error = answer.error;
    if (m_error == NoError && !answer.data.isEmpty())
        parse(answer.data);
}

// With a size of {5, 5}, a success with 4 data bytes is Other, 5 bytes fit and 7 are Longer. A
// frame with a CRC mismatch is Other, unless it carries a refusal code, which parseAnswer reports
// first.
AnswerFit answerFit(const AnswerSize& size, const QByteArray& frame)
{
    const Answer answer = parseAnswer(frame);
    if (isRegisterRefusal(answer.error))
        return AnswerFit::Fits;
    if (answer.error != NoError || answer.data.size() < size.minimum)
        return AnswerFit::Other;
    return size.maximum < 0 || answer.data.size() <= size.maximum ? AnswerFit::Fits : AnswerFit::Longer;
}

bool KitRule::fitsAnswer(const QByteArray& frame) const
{
    return answerFit(frame) == AnswerFit::Fits;
}

AnswerFit KitRule::answerFit(const QByteArray& frame) const
{
    // The namespace is needed: inside the class, the member of the same name hides the free
    // function.
    return KIT::answerFit(answerSize(), frame);
}

AnswerSize KitRule::answerSize() const
{
    // For a command that keeps this default, a success that carries any data is Longer, not Fits.
    return {0, 0};
}

bool KitRule::registersDocument() const
{
    return false;
}

int KitRule::errorCode() const
{
    return m_error;
}

bool KitRule::hasError() const
{
    // Also false before the first setAnswer, since the code starts at 0.
    return m_error != NoError;
}

QString KitRule::logName() const
{
    return logName(m_command);
}

QString KitRule::logName(int command)
{
    QString name;
    switch (command) {
    case GetStatus:
        name = QObject::tr("GetStatus (0x01)");
        break;
    case RomVersion:
        name = QObject::tr("RomVersion (0x03)");
        break;
    case GetModel:
        name = QObject::tr("GetModel (0x04)");
        break;
    case GetFiscalStorageStatus:
        name = QObject::tr("GetFiscalStorageStatus (0x08)");
        break;
    case RegistrationParameters:
        name = QObject::tr("RegistrationParameters (0x0A)");
        break;
    case GetConfiguration:
        name = QObject::tr("Get KKT configurtion version (0x0B)");
        break;
    case DocumentCancel:
        name = QObject::tr("DocumentCancel (0x10)");
        break;
    case GetSessionInfo:
        name = QObject::tr("GetSessionInfo (0x20)");
        break;
    case BeginOpenSession:
        name = QObject::tr("BeginOpenSession (0x21)");
        break;
    case OpenSession:
        name = QObject::tr("OpenSession (0x22)");
        break;
    case BeginCheck:
        name = QObject::tr("BeginCheck (0x23)");
        break;
    case Pay:
        name = QObject::tr("Pay (0x24)");
        break;
    case BeginCloseSession:
        name = QObject::tr("BeginCloseSession (0x29)");
        break;
    case CloseSession:
        name = QObject::tr("CloseSession (0x2A)");
        break;
    case CheckPosition:
        name = QObject::tr("CheckPosition (0x2B)");
        break;
    case AgentData:
        name = QObject::tr("AgentData (0x2C)");
        break;
    case PaymentData:
        name = QObject::tr("PaymentData (0x2D)");
        break;
    case FindFdByNumber:
        name = QObject::tr("FindFdByNumber (0x30)");
        break;
    case UnsyncDocumentsCount:
        name = QObject::tr("Unsync documents count (0x32)");
        break;
    case Print:
        name = QObject::tr("Print (0x61)");
        break;
    case Cut:
        name = QObject::tr("Cut (0x62)");
        break;
    case AddStringToBuffer:
        name = QObject::tr("Add string to buffer (0x64)");
        break;
    case PrintStringsFromBuffer:
        name = QObject::tr("Print strings from buffer (0x65)");
        break;
    case PrintSetting:
        name = QObject::tr("PrintSetting (0x78)");
        break;
    case GetTotalSumm:
        name = QObject::tr("Get total summ (0xB0)");
        break;
    case ResetCounters:
        name = QObject::tr("Reset counters (0xB1)");
        break;
    case PrintSessionReport:
        name = QObject::tr("Print session report (0xB2)");
        break;
    default:
        name = QObject::tr("Unknown command");
        break;
    }
    // The code is appended from the number itself, as two lowercase hex digits, so an unknown
    // command can still be identified: 0x99 gives [99] and 0xB0 gives [b0].
    return QStringLiteral("%1 [%2]").arg(name).arg(command & 0xFF, 2, 16, QLatin1Char('0'));
}

KKTStatusRule::KKTStatusRule()
    : KitRule(GetStatus)
{
}

// The layout is 12 bytes of text, five bytes for year, month, day, hour and minute, then four
// single bytes, 21 in all. A field the data does not reach keeps its earlier value, except the
// leading text, which takes whatever is there.
void KKTStatusRule::parse(const QByteArray& data)
{
    // setAnswer calls parse only on success, so this becomes 0 there; the initial 255 shows that
    // no answer has been read.
    errorCopy = errorCode();
    factoryNumber = decodeText(data.left(12));
    const QByteArray stamp = field(data, 12, 5);
    if (!stamp.isNull()) {
        // The year byte counts from 2000 and the seconds are set to 0. Values that form no real
        // date give an invalid QDate instead of an error.
        const QDate date(2000 + quint8(stamp.at(0)), quint8(stamp.at(1)), quint8(stamp.at(2)));
        dateTime = QDateTime(date, QTime(quint8(stamp.at(3)), quint8(stamp.at(4)), 0), Qt::LocalTime);
    }
    fatalErrors = byteAt(data, 17, fatalErrors ? 1 : 0) == 1;
    printerStatus = byteAt(data, 18, printerStatus);
    FNPresent = byteAt(data, 19, FNPresent ? 1 : 0) == 1;
    // Only the value 3 counts as fiscal mode, so the fallback is 3 or 0 to carry the present state
    // through the comparison.
    FNInFiscalMode = byteAt(data, 20, FNInFiscalMode ? 3 : 0) == 3;
}

AnswerSize KKTStatusRule::answerSize() const
{
    return {21, 21};
}

FiscalStatusRule::FiscalStatusRule()
    : KitRule(GetFiscalStorageStatus)
{
}

// Reads bytes 1 and 3 and leaves bytes 0 and 2 unread.
void FiscalStatusRule::parse(const QByteArray& data)
{
    errorCopy = errorCode();
    currentDocument = byteAt(data, 1, currentDocument);
    sessionIsOpen = byteAt(data, 3, sessionIsOpen ? 1 : 0) == 1;
}

AnswerSize FiscalStatusRule::answerSize() const
{
    return {fiscalStatusAnswerSize, fiscalStatusAnswerSize};
}

SessionInfoRule::SessionInfoRule()
    : KitRule(GetSessionInfo)
{
}

// One byte of state, then two numbers of two bytes, least significant first: 07 00 is session 7.
// If the data ends before the session number, it stays at -1.
void SessionInfoRule::parse(const QByteArray& data)
{
    sessionIsOpen = byteAt(data, 0, 0) == 1;
    const QByteArray session = field(data, 1, 2);
    if (!session.isNull())
        sessionNumber = int(decodeLittleEndian(session));
    const QByteArray document = field(data, 3, 2);
    if (!document.isNull())
        documentNumber = int(decodeLittleEndian(document));
}

AnswerSize SessionInfoRule::answerSize() const
{
    return {5, 5};
}

void FiscalDocumentRule::parse(const QByteArray& data)
{
    const QByteArray serial = field(data, 0, 2);
    if (!serial.isNull())
        serialNumber = int(decodeLittleEndian(serial));
    const QByteArray document = field(data, 2, 4);
    if (!document.isNull())
        documentNumber = int(decodeLittleEndian(document));
    const QByteArray sign = field(data, 6, 4);
    // Kept unsigned, so a sign with its top bit set does not turn negative.
    if (!sign.isNull())
        fiscalSign = quint32(decodeLittleEndian(sign));
}

AnswerSize FiscalDocumentRule::answerSize() const
{
    return {fiscalDocumentAnswerSize, fiscalDocumentAnswerSize};
}

bool FiscalDocumentRule::registersDocument() const
{
    return true;
}

FinishOpenSessionRule::FinishOpenSessionRule()
    : FiscalDocumentRule(OpenSession)
{
}

FinishCloseSessionRule::FinishCloseSessionRule()
    : FiscalDocumentRule(CloseSession)
{
}

CloseCheckRule::CloseCheckRule(double amount, int operationType, const QString& text)
    : FiscalDocumentRule(Pay, closeCheckData(amount, operationType, text))
{
}

void QueryStringParamRule::parse(const QByteArray& data)
{
    text = decodeText(data);
}

AnswerSize QueryStringParamRule::answerSize() const
{
    // Without an upper limit, a success of any length fits, so the size cannot tell a late answer
    // to another request from this one's.
    return {0, -1};
}

GetModelName::GetModelName()
    : QueryStringParamRule(GetModel)
{
}

GetRomVersion::GetRomVersion()
    : QueryStringParamRule(RomVersion)
{
}

GetConfigVersion::GetConfigVersion()
    : QueryStringParamRule(GetConfiguration)
{
}

RegistrationParamsRule::RegistrationParamsRule()
    : KitRule(RegistrationParameters)
{
}

// Two texts of 20 and 12 bytes, then one byte for each bit field. The last argument of setBits
// limits which bits count: all eight for the work modes, the low six for the tax systems and the
// low seven for the agent types.
void RegistrationParamsRule::parse(const QByteArray& data)
{
    registrationNumber = decodeText(data.left(20));
    inn = decodeText(data.mid(20, 12));
    if (data.size() > 32)
        workModes = setBits(quint8(data.at(32)), 7);
    if (data.size() > 33)
        taxSystems = setBits(quint8(data.at(33)), 5);
    if (data.size() > 34)
        agentTypes = setBits(quint8(data.at(34)), 6);
}

AnswerSize RegistrationParamsRule::answerSize() const
{
    return {registrationParamsAnswerSize, registrationParamsAnswerSize};
}

CancelDocumentRule::CancelDocumentRule()
    : KitRule(DocumentCancel)
{
}

StartOpenSessionRule::StartOpenSessionRule(bool flag)
    : KitRule(BeginOpenSession, flagByte(flag))
{
}

OpenCheckRule::OpenCheckRule()
    : KitRule(BeginCheck)
{
}

StartCloseSessionRule::StartCloseSessionRule(bool flag)
    : KitRule(BeginCloseSession, flagByte(flag))
{
}

SetCheckPositionRule::SetCheckPositionRule(const QString& itemName, double price, int quantity, int vatRate,
                                           int paymentMethod)
    : KitRule(CheckPosition, checkPositionData(itemName, price, quantity, vatRate, paymentMethod))
{
}

SetAgentDataRule::SetAgentDataRule(int agentSign, const QStringList& strings)
    : KitRule(AgentData, agentData(agentSign, strings))
{
}

SetPaymentDataRule::SetPaymentDataRule(int taxSystem, double amount, const QString& customerContact)
    : KitRule(PaymentData, paymentData(taxSystem, amount, customerContact))
{
}

CountUnsyncDocumentsRule::CountUnsyncDocumentsRule()
    : KitRule(UnsyncDocumentsCount)
{
}

void CountUnsyncDocumentsRule::parse(const QByteArray& data)
{
    // The entire data is one number, so its width may vary: 05 is 5 and 2C 01 is 300.
    count = int(decodeLittleEndian(data));
}

AnswerSize CountUnsyncDocumentsRule::answerSize() const
{
    // Eight bytes is the most decodeLittleEndian reads; it would ignore any beyond that.
    return {1, 8};
}

PrintStringRule::PrintStringRule(const QString& text, int attributeA, int attributeB)
    : KitRule(Print, printStringData(text, attributeA, attributeB))
{
}

void PrintStringRule::parse(const QByteArray& data)
{
    printerStatus = byteAt(data, 0, printerStatus);
}

AnswerSize PrintStringRule::answerSize() const
{
    return {1, 1};
}

// The flag passes through flagByte, so true sends data 00 and false sends 01.
CutPaperRule::CutPaperRule(bool flag)
    : KitRule(Cut, flagByte(flag))
{
}

void CutPaperRule::parse(const QByteArray& data)
{
    printerStatus = byteAt(data, 0, printerStatus);
}

AnswerSize CutPaperRule::answerSize() const
{
    return {1, 1};
}

AddStringToBufferRule::AddStringToBufferRule(const QString& text, int attributeA, int attributeB)
    : KitRule(AddStringToBuffer, bufferStringData(text, attributeA, attributeB))
{
}

PrintStringsFromBufferRule::PrintStringsFromBufferRule()
    : KitRule(PrintStringsFromBuffer)
{
}

PrinterSettingsRule::PrinterSettingsRule(bool flag, bool switchOn, const QString& text)
    : KitRule(PrintSetting, printerSettingsData(flag, switchOn, text))
{
}

GetTotalSummRule::GetTotalSummRule()
    : KitRule(GetTotalSumm)
{
}

// The two figures lie back to back, five bytes each. A figure the data does not fully hold is set
// to 0 rather than left at its earlier value.
void GetTotalSummRule::parse(const QByteArray& data)
{
    firstSumm = moneyAt(data, 0);
    secondSumm = moneyAt(data, 5);
}

AnswerSize GetTotalSummRule::answerSize() const
{
    return {totalSummAnswerSize, totalSummAnswerSize};
}

ResetCountersRule::ResetCountersRule()
    : KitRule(ResetCounters)
{
}

PrintSessionReportRule::PrintSessionReportRule()
    : KitRule(PrintSessionReport)
{
}

} // namespace KIT
