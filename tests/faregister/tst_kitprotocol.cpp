/*
 * Checks how KIT frames are built, found in received bytes, parsed and logged, and how the rule
 * classes turn arguments into request bytes and answer bytes into fields. Qt Test runs the slots
 * in the order they are declared; where a slot has a _data partner, that one fills a table first
 * and the slot then runs once per row, fetching columns by name. Expected bytes come mainly from
 * literals, the local tlv helper or SimulatedKitRegister, so the codec is held against something
 * other than itself. A frame is B6 29, a big-endian two-byte length, the command or status byte,
 * the data, and a CRC with its low byte first. Numbers inside the data are little-endian.
 */
#include <faregister/kitcodec.h>
#include <faregister/kitrules.h>
#include <faregister/kittexts.h>
#include <support/simulatedkitregister.h>

#include <logging/personaldata.h>

#include <QCoreApplication>
#include <QTranslator>
#include <QtTest>

#include <functional>

using namespace KIT;

namespace {

// fromHex skips characters that are not hex digits, so the literals below use spaces freely to set
// fields apart: "01 0700 2900" gives the same five bytes as "0107002900".
QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// An answer as the register writes it, built by the simulated register's own code.
QByteArray answer(quint8 status, const QByteArray& data)
{
    // The status takes the place a command has in a request, and the length counts it together
    // with the data. For status 0 and "ab" the frame is B6 29 00 03 00 61 62 and two CRC bytes,
    // nine in all.
    return SimulatedKitRegister::frame(status, data);
}

// Builds one tagged value by hand instead of calling encodeTlv, so a mistake in the codec can't
// appear on both sides of a comparison. Tag and length are two bytes each, low byte first: tag
// 1057 is 0x0421, so with the single byte 80 the result is 21 04 01 00 80. A nested value is made
// by passing joined tlv results as the value.
QByteArray tlv(quint16 tag, const QByteArray& value)
{
    QByteArray bytes;
    bytes.append(char(tag & 0xFF)).append(char(tag >> 8));
    bytes.append(char(value.size() & 0xFF)).append(char(value.size() >> 8));
    return bytes + value;
}

// Gives the translation of one source text in one context with one disambiguation.
class OneEntryTranslator : public QTranslator
{
public:
    // Context, source text and disambiguation must agree together, since Qt looks a text up by the
    // three of them. The disambiguation is compared after decoding from UTF-8 because it holds
    // Cyrillic letters.
    QString translate(const char* context, const char* sourceText, const char* disambiguation,
                      int n) const override
    {
        Q_UNUSED(n)
        if (qstrcmp(context, "QObject") == 0 && qstrcmp(sourceText, "Session24") == 0
            && QString::fromUtf8(disambiguation) == QStringLiteral("Продолжительность смены более 24 часов"))
            return QStringLiteral("Смена больше суток");
        // A null string tells Qt that this translator has no entry, and the source text is then
        // used. textsAreTranslated relies on that for error 2.
        return QString();
    }
    // A QTranslator with no file loaded counts as empty, and installTranslator returns false for
    // an empty one. Without this override the QVERIFY on the installation would fail.
    bool isEmpty() const override { return false; }
};

} // namespace

// A test table keeps its cells as QVariant, so addColumn needs a type known to the meta-type
// system. The macro specializes a Qt template and therefore has to stand outside any namespace,
// before the first use of the type as a column.
Q_DECLARE_METATYPE(QSharedPointer<KIT::KitRule>)

class KitProtocolTest : public QObject
{
    Q_OBJECT

private slots:
    // Several slots, such as parseAnswer, answerFrame and hexForLog, share their names with
    // functions in KIT. Inside the class the member name is found first, which is why the bodies
    // write KIT:: in front of those calls.
    void crcAndFrames();
    void crcMatchesBitwiseCrc();
    void parseAnswer_data();
    void parseAnswer();
    void answerOfManyBytes();
    void answerFrame_data();
    void answerFrame();
    void findAnswerFrame_data();
    void findAnswerFrame();
    void answerFitsRequest_data();
    void answerFitsRequest();
    void successAnswerSizesEachRuleTakes_data();
    void successAnswerSizesEachRuleTakes();
    void numberEncoders_data();
    void numberEncoders();
    void decodeLittleEndian_data();
    void decodeLittleEndian();
    void taggedValues();
    void hexForLog_data();
    void hexForLog();
    void customersValueInAFrame_data();
    void customersValueInAFrame();
    void text();

    void logNames_data();
    void logNames();
    void requestData_data();
    void requestData();
    void moneyInCents_data();
    void moneyInCents();
    void agentDataCutToLimits();
    void answerFields();
    void shortAnswersFillWhatTheyHold();
    void failedOrEmptyAnswerKeepsInitialFields();
    void answerGivenAgainWithTheRest();

    void texts_data();
    void texts();
    void textsAreTranslated();
};

void KitProtocolTest::crcAndFrames()
{
    // The CRC of these nine digits is the number 0x29B1. The function gives it as two bytes in the
    // order they go on the wire, so B1 comes first.
    QCOMPARE(crc16("123456789"), hex("B129"));
    // Entry 1 of a table for a CRC that shifts left is the polynomial itself, so this one value
    // shows which CRC the table was made for.
    QCOMPARE(crcTable()[1], quint16(0x1021));
    QCOMPARE(buildFrame(0x01, QByteArray()), hex("B629000101 8CEF"));
    QCOMPARE(KKTStatusRule().request(), hex("B629000101 8CEF"));
    // The result is the length field, 00 01, which counts the status byte though there is no data
    // after it. One extra byte makes the frame's size disagree with that field, and the next check
    // expects 0 for it.
    QCOMPARE(answerDataLength(hex("B629000100ADFF")), 1);
    QCOMPARE(answerDataLength(hex("B629000100ADFF00")), 0);
    // The length field is big-endian and counts the command byte.
    const QByteArray frame = buildFrame(0x64, QByteArray(300, 'x'));
    // 300 data bytes and the command byte make 301, which is 0x012D. The seven bytes added to the
    // data below are two start bytes, two of length, one command and two of CRC.
    QCOMPARE(frame.mid(2, 2), hex("012D"));
    QCOMPARE(frame.size(), 300 + 7);
}

void KitProtocolTest::crcMatchesBitwiseCrc()
{
    // Every frame the driver builds is one the register accepts.
    for (int size = 0; size < 300; size += 7) {
        // The sizes run from 0 to 294, so the length passes 255 and needs its high byte. The
        // content depends on both position and size, and the command is the size cut to eight
        // bits: 259 gives command 3.
        QByteArray data;
        for (int i = 0; i < size; ++i)
            data.append(char((i * 37 + size) & 0xFF));
        const QByteArray frame = buildFrame(quint8(size), data);
        // The CRC covers the length, the command and the data, but not the two start bytes.
        // Skipping two bytes in front and dropping two at the end leaves the frame's size minus 4.
        QCOMPARE(frame.right(2), SimulatedKitRegister::crc(frame.mid(2, frame.size() - 4)));
    }
}

void KitProtocolTest::parseAnswer_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<int>("error");
    QTest::addColumn<QByteArray>("data");

    const QByteArray good = answer(0, "ab");
    // The last two bytes change places: seven bytes of the nine stay, then come the last byte and
    // the one before it. A parser reading the CRC high byte first would accept this frame.
    const QByteArray swapped = good.left(good.size() - 2) + good.right(1) + good.mid(good.size() - 2, 1);
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
    // Status 1 with 0x16 as its data, and one bit of the CRC flipped. The row that uses it expects
    // error 22, so the code in the data must be taken before the CRC is judged.
    QByteArray errorWithBadCrc = answer(1, hex("16"));
    errorWithBadCrc[errorWithBadCrc.size() - 2] = char(errorWithBadCrc.at(errorWithBadCrc.size() - 2) ^ 0x40);

    // Codes above 255 are the driver's own, out of reach of a code sent in one byte: 256 for a
    // wrong CRC, 257 for no bytes, 258 for bytes that don't form a usable answer.
    QTest::newRow("nothing") << QByteArray() << 257 << QByteArray();
    // The shortest whole frame has seven bytes, as in the next row. Cutting off its last byte is
    // malformed, not a wrong CRC.
    QTest::newRow("six bytes") << hex("B629000100AD") << 258 << QByteArray();
    QTest::newRow("success without data") << hex("B629000100ADFF") << 0 << QByteArray();
    QTest::newRow("success with data") << good << 0 << QByteArray("ab");
    QTest::newRow("first byte") << QByteArray(good).replace(0, 1, "\xB7") << 258 << QByteArray();
    QTest::newRow("second byte") << QByteArray(good).replace(1, 1, "\x28") << 258 << QByteArray();
    QTest::newRow("one byte more") << good + 'x' << 258 << QByteArray();
    QTest::newRow("one byte less") << good.left(good.size() - 1) << 258 << QByteArray();
    // The code must be read as an unsigned byte: 0xE0 is 224, while as a signed char it would
    // become -32.
    QTest::newRow("register code above 127") << answer(1, hex("E0")) << 224 << hex("E0");
    QTest::newRow("register code beats the CRC") << errorWithBadCrc << 22 << hex("16");
    // The data is still handed out with error 256, so a caller has to look at the error before
    // using it.
    QTest::newRow("wrong CRC") << badCrc << 256 << QByteArray("ab");
    QTest::newRow("CRC bytes swapped") << swapped << 256 << QByteArray("ab");
    // A failure never reads as success, even one that names no error.
    QTest::newRow("status 1 without data") << answer(1, QByteArray()) << 258 << QByteArray();
    // The data byte 00 would give error 0, which means success, so 258 takes its place while the
    // data is kept as received.
    QTest::newRow("status 1 with code 0") << answer(1, hex("00")) << 258 << hex("00");
    // Only status 1 is treated as a refusal in these rows; 0, 2 and 0xFF are read as success and
    // their data is passed on.
    QTest::newRow("status 2 is success") << answer(2, "x") << 0 << QByteArray("x");
    QTest::newRow("status FF is success") << answer(0xFF, "x") << 0 << QByteArray("x");
}

void KitProtocolTest::parseAnswer()
{
    QFETCH(QByteArray, bytes);
    QFETCH(int, error);
    QFETCH(QByteArray, data);
    const Answer parsed = KIT::parseAnswer(bytes);
    QCOMPARE(parsed.error, error);
    QCOMPARE(parsed.data, data);
}

void KitProtocolTest::answerOfManyBytes()
{
    // The length is one more than the data, so 126 gives 0x7F and 127 gives 0x80, the first low
    // byte that a signed char would turn negative. 1000 gives 0x03E9, which needs both length
    // bytes.
    for (const int size : {126, 127, 200, 1000}) {
        const Answer parsed = KIT::parseAnswer(answer(0, QByteArray(size, 'z')));
        QCOMPARE(parsed.error, 0);
        QCOMPARE(parsed.data.size(), size);
    }
}

void KitProtocolTest::answerFrame_data()
{
    // answerFrame cuts by start bytes and length alone and doesn't check the CRC. Where the frame
    // isn't complete, it returns what there is from the start bytes on; where there is no start at
    // all, the input comes back unchanged.
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("frame");

    const QByteArray good = answer(0, "ab");
    QTest::newRow("the frame alone") << good << good;
    // The noise ends in B6, so a lone first start byte is followed by the real B6 29. The search
    // must not lose the real start when the byte after the first B6 doesn't match.
    QTest::newRow("noise before it") << QByteArray("\x00\xB6", 2) + good << good;
    QTest::newRow("bytes after it") << good + answer(0, "cd") << good;
    QTest::newRow("still on its way") << good.left(5) << good.left(5);
    QTest::newRow("start bytes only") << QByteArray("\x13\xB6\x29") << QByteArray("\xB6\x29");
    QTest::newRow("no frame start") << QByteArray("\x13\x11") << QByteArray("\x13\x11");
    QTest::newRow("nothing") << QByteArray() << QByteArray();
    // The false start claims length 5, which makes a frame of 11 bytes. Six belong to the noise,
    // so the cut takes the first five of the real frame as well. findAnswerFrame meets the same
    // bytes below and skips them.
    QTest::newRow("a start in noise, then the frame") << hex("B6290005017F") + good << hex("B6290005017F") + good.left(5);
    // Length FFFF asks for 65541 bytes, far more than have arrived, so the complete frame behind
    // this start is preferred to waiting.
    QTest::newRow("an endless start, then the frame") << hex("B629FFFF") + good << good;
}

void KitProtocolTest::answerFrame()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, frame);
    QCOMPARE(KIT::answerFrame(received), frame);
}

void KitProtocolTest::findAnswerFrame_data()
{
    // findAnswerFrame accepts a frame only when its CRC holds. The column "end" is the position
    // just after that frame in the received bytes, counting any noise in front; with nothing found
    // the frame is empty and the end is 0.
    QTest::addColumn<QByteArray>("received");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<int>("end");

    const QByteArray good = answer(0, "ab");
    QByteArray badCrc = good;
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x01);
    QTest::newRow("the frame alone") << good << good << good.size();
    QTest::newRow("stray byte before it") << hex("B6") + good << good << good.size() + 1;
    QTest::newRow("two start bytes before it") << hex("B629") + good << good << good.size() + 2;
    // One stray byte, then a start that claims 11 bytes, all of which are present. The CRC over
    // them fails, and the search must go on from inside that stretch, because the real frame
    // begins there. The end is 7 + 9 = 16.
    QTest::newRow("a start whose frame fails its CRC") << hex("13B6290005017F") + good << good << good.size() + 7;
    QTest::newRow("a start whose frame never ends") << hex("B629FFFF00") + good << good << good.size() + 5;
    // The end stops after the first frame, so a caller can keep the bytes of the second.
    QTest::newRow("two frames: the first") << good + answer(0, "cd") << good << good.size();
    QTest::newRow("a frame that fails its CRC") << badCrc << QByteArray() << 0;
    QTest::newRow("still on its way") << good.left(6) << QByteArray() << 0;
    QTest::newRow("noise") << hex("1311B6") << QByteArray() << 0;
}

void KitProtocolTest::findAnswerFrame()
{
    QFETCH(QByteArray, received);
    QFETCH(QByteArray, frame);
    QFETCH(int, end);
    const FoundFrame found = KIT::findAnswerFrame(received);
    QCOMPARE(found.frame.toHex(' '), frame.toHex(' '));
    QCOMPARE(found.end, end);
}

void KitProtocolTest::answerFitsRequest_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<bool>("fits");

    // Bodies are told apart by their size: session info has 5 bytes, a document 2 + 4 + 4 = 10,
    // and a status 12 + 5 + 4 = 21. This lets a late answer to another command be noticed, since
    // an answer carries no command number.
    const QByteArray sessionInfo = answer(0, hex("01 0700 2900"));
    const QByteArray document = answer(0, hex("0700 2A000000 4D3C2B1A"));
    const QByteArray empty = answer(0, QByteArray());
    const QByteArray status = answer(0, QByteArray(12, '0') + hex("180310 0A2A 00 00 01 03"));
    QTest::newRow("close: its document") << 0x24 << document << true;
    QTest::newRow("close: session info") << 0x24 << sessionInfo << false;
    QTest::newRow("close: empty body") << 0x24 << empty << false;
    // A refusal fits every command tried here, as its data is an error code and not the body the
    // command would return.
    QTest::newRow("close: a refusal") << 0x24 << answer(1, hex("5B")) << true;
    QTest::newRow("session info: its own") << 0x20 << sessionInfo << true;
    QTest::newRow("session info: a document") << 0x20 << document << false;
    QTest::newRow("session info: empty body") << 0x20 << empty << false;
    QTest::newRow("status: its own") << 0x01 << status << true;
    QTest::newRow("status: session info") << 0x01 << sessionInfo << false;
    // For commands that return nothing, the empty body is the fitting one, and data of some other
    // command is what gives the mismatch away.
    QTest::newRow("item: empty body") << 0x2B << empty << true;
    QTest::newRow("item: session info") << 0x2B << sessionInfo << false;
    QTest::newRow("payment: a document") << 0x2D << document << false;
    QTest::newRow("cancel: a refusal") << 0x10 << answer(1, hex("02")) << true;
    QTest::newRow("fiscal storage: its own") << 0x08 << answer(0, hex("03000001")) << true;
    QTest::newRow("fiscal storage: empty body") << 0x08 << empty << false;
    QTest::newRow("model: its name") << 0x04 << answer(0, QByteArray("TERMINAL-FA\0", 12)) << true;
    QTest::newRow("cut: its status") << 0x62 << answer(0, hex("00")) << true;
    QTest::newRow("cut: empty body") << 0x62 << empty << false;
}

void KitProtocolTest::answerFitsRequest()
{
    QFETCH(int, command);
    QFETCH(QByteArray, frame);
    QFETCH(bool, fits);
    // Owns the rule the row asks for, so it is deleted also when a check below returns early.
    QScopedPointer<KitRule> rule;
    switch (command) {
    case 0x01: rule.reset(new KKTStatusRule); break;
    case 0x04: rule.reset(new GetModelName); break;
    case 0x08: rule.reset(new FiscalStatusRule); break;
    case 0x10: rule.reset(new CancelDocumentRule); break;
    case 0x20: rule.reset(new SessionInfoRule); break;
    case 0x24: rule.reset(new CloseCheckRule(10, 1, QString())); break;
    case 0x2B: rule.reset(new SetCheckPositionRule(QStringLiteral("Water"), 10, 1, 6, 4)); break;
    case 0x2D: rule.reset(new SetPaymentDataRule(64, 10, QString())); break;
    case 0x62: rule.reset(new CutPaperRule(true)); break;
    }
    // A row whose command has no case above leaves the pointer null. QVERIFY leaves the function
    // then, before the pointer is used.
    QVERIFY(rule);
    QCOMPARE(rule->command(), command);
    QCOMPARE(rule->fitsAnswer(frame), fits);
}

void KitProtocolTest::successAnswerSizesEachRuleTakes_data()
{
    QTest::addColumn<QSharedPointer<KitRule>>("rule");
    // The sizes of answer data, up to 40 bytes, a success answer may have.
    QTest::addColumn<QList<int>>("sizes");

    // Both ends are included: range(1, 8) gives eight sizes.
    auto range = [](int from, int to) {
        QList<int> sizes;
        for (int size = from; size <= to; ++size)
            sizes << size;
        return sizes;
    };
    // Takes ownership of the rule. The shared pointer is copied into the table, which keeps the
    // rule alive until its row has run.
    auto row = [](const char* name, KitRule* rule, const QList<int>& sizes) {
        QTest::newRow(name) << QSharedPointer<KitRule>(rule) << sizes;
    };
    // A list holding the single size 0, not an empty list: these commands are answered by a frame
    // without data.
    const QList<int> none{0};
    row("status", new KKTStatusRule, {21});
    row("fiscal storage", new FiscalStatusRule, {4});
    row("session info", new SessionInfoRule, {5});
    row("open session", new FinishOpenSessionRule, {10});
    row("close session", new FinishCloseSessionRule, {10});
    row("close", new CloseCheckRule(10, 1, QString()), {10});
    row("total summ", new GetTotalSummRule, {10});
    // 20 bytes of registration number, 12 of tax number and 3 bytes of flags make 35, as
    // answerFields builds them.
    row("registration parameters", new RegistrationParamsRule, {35});
    row("cut", new CutPaperRule(true), {1});
    row("print", new PrintStringRule(QStringLiteral("a"), 0, 0), {1});
    // A number of as many bytes as it needs, and texts up to their zero byte.
    row("unsent documents", new CountUnsyncDocumentsRule, range(1, 8));
    // Text answers have no fixed size, so every size tried is taken, including 0. An upper limit
    // above 40 would not show here.
    row("model", new GetModelName, range(0, 40));
    row("firmware", new GetRomVersion, range(0, 40));
    row("configuration", new GetConfigVersion, range(0, 40));
    row("cancel", new CancelDocumentRule, none);
    row("begin open session", new StartOpenSessionRule(false), none);
    row("begin check", new OpenCheckRule, none);
    row("begin close session", new StartCloseSessionRule(true), none);
    row("item", new SetCheckPositionRule(QStringLiteral("Water"), 10, 1, 6, 4), none);
    row("agent data", new SetAgentDataRule(128, QStringList()), none);
    row("payment", new SetPaymentDataRule(64, 10, QString()), none);
    row("buffer line", new AddStringToBufferRule(QStringLiteral("a"), 0, 0), none);
    row("print buffer", new PrintStringsFromBufferRule, none);
    row("printer settings", new PrinterSettingsRule(true, false, QString()), none);
    row("reset counters", new ResetCountersRule, none);
    row("session report", new PrintSessionReportRule, none);
}

void KitProtocolTest::successAnswerSizesEachRuleTakes()
{
    QFETCH(QSharedPointer<KitRule>, rule);
    QFETCH(QList<int>, sizes);
    QList<int> taken;
    for (int size = 0; size <= 40; ++size) {
        // The filler byte is 1 for every size, so what decides is the amount of data and not a
        // meaning in it. The accepted sizes are gathered and compared as a whole, which shows in
        // one message each size too many or too few.
        if (rule->fitsAnswer(answer(0, QByteArray(size, '\x01'))))
            taken << size;
    }
    QCOMPARE(taken, sizes);
    // A refusal is the answer to whatever was sent.
    QVERIFY(rule->fitsAnswer(answer(1, hex("02"))));
}

void KitProtocolTest::numberEncoders_data()
{
    QTest::addColumn<QByteArray>("encoded");
    QTest::addColumn<QByteArray>("expected");
    // encodeVln writes as many bytes as the number needs, low byte first, with one byte for 0.
    // 1000 is 0x03E8 and becomes E8 03.
    QTest::newRow("vln 0") << encodeVln(0) << hex("00");
    QTest::newRow("vln 100") << encodeVln(100) << hex("64");
    QTest::newRow("vln 256") << encodeVln(256) << hex("0001");
    QTest::newRow("vln 1000") << encodeVln(1000) << hex("E803");
    QTest::newRow("vln 65536") << encodeVln(65536) << hex("000001");
    // The fraction is cut, not rounded. Money must therefore go through toHundredths before it is
    // encoded, or 19.99 could lose a cent.
    QTest::newRow("vln cuts 2.999") << encodeVln(2.999) << hex("02");
    // A fixed five bytes, padded with zeros at the high end: 100000 is 0x0186A0, so A0 86 01 and
    // two zeros.
    QTest::newRow("uint40 100000") << encodeUInt40(100000) << hex("A086010000");
    QTest::newRow("uint40 0") << encodeUInt40(0) << hex("0000000000");
    // The first byte is the number of decimals, and the digits without the point follow as in
    // encodeVln. 2.5 becomes 01 and 25 (0x19); 0.125 becomes 03 and 125 (0x7D).
    QTest::newRow("fvln 1") << encodeFvln(1) << hex("0001");
    QTest::newRow("fvln 2.5") << encodeFvln(2.5) << hex("0119");
    QTest::newRow("fvln 0.125") << encodeFvln(0.125) << hex("037D");
    // Zero is the single byte 00, with no digits after the count of decimals.
    QTest::newRow("fvln 0") << encodeFvln(0) << hex("00");
    QTest::newRow("fvln 300") << encodeFvln(300) << hex("002C01");
}

void KitProtocolTest::numberEncoders()
{
    QFETCH(QByteArray, encoded);
    QFETCH(QByteArray, expected);
    QCOMPARE(encoded.toHex(' '), expected.toHex(' '));
}

void KitProtocolTest::decodeLittleEndian_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<quint64>("value");
    QTest::newRow("empty") << QByteArray() << quint64(0);
    QTest::newRow("five bytes") << hex("A086010000") << quint64(100000);
    QTest::newRow("all bits of four") << hex("FFFFFFFF") << quint64(4294967295u);
    // The fifth byte stands for 2 to the power of 32. A decoder that shifts in 32 bits would get
    // this row wrong while passing the ones above.
    QTest::newRow("fifth byte") << hex("0000000001") << quint64(4294967296u);
    QTest::newRow("eight bytes") << hex("0102030405060708") << quint64(0x0807060504030201u);
}

void KitProtocolTest::decodeLittleEndian()
{
    QFETCH(QByteArray, bytes);
    QFETCH(quint64, value);
    QCOMPARE(KIT::decodeLittleEndian(bytes), value);
}

void KitProtocolTest::taggedValues()
{
    QCOMPARE(encodeTlv({1057, hex("80")}), hex("2104010080"));
    QCOMPARE(encodeTlv({1008, QByteArray()}), hex("F0030000"));
    // The outer length counts the inner value with its own header: two bytes of tag, two of length
    // and one of content make 05 00. With no inner values the outer length is 0, as the next line
    // shows.
    QCOMPARE(encodeStlv({1059, {{1199, hex("06")}}}), hex("230405 00 AF04010006"));
    QCOMPARE(encodeStlv({1059, {}}), hex("23040000"));
    // 300 is 0x012C, so both length bytes are needed, low byte first, unlike the length in the
    // frame header.
    const QByteArray large(300, 'q');
    QCOMPARE(encodeTlv({1, large}).left(4), hex("01002C01"));
}

void KitProtocolTest::hexForLog_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("frame") << hex("B6290001018CEF") << QStringLiteral("B6 29 00 01 01 8C EF");
    QTest::newRow("one byte") << hex("0A") << QStringLiteral("0A");
    QTest::newRow("nothing") << QByteArray() << QString();
}

void KitProtocolTest::hexForLog()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    QCOMPARE(KIT::hexForLog(bytes), text);
}

namespace {

// A frame of one kind, told apart by a number in it.
using FrameOf = std::function<QByteArray(int)>;

// The first of the frames whose byte after the value's is of the kind that
// would read as part of it: a digit after a number, a small letter after a
// name.
QByteArray frameGluedToValue(const FrameOf& frameOf, const QByteArray& value)
{
    // Looks at the encoded value's last byte. The texts match code page 866, where a Cyrillic
    // letter lies above the ASCII digits, so a name never counts as a number here.
    const bool number = QChar::fromLatin1(value.at(value.size() - 1)).isDigit();
    // The loop has no upper limit and relies on frameOf giving a different byte after the value as
    // n changes, which the CRC does. The item's frame passes at the first try: the next tag, 1079,
    // is 0x0437, and its low byte 0x37 is the digit 7. The value must occur in the frame and have
    // a byte after it.
    for (int n = 1;; ++n) {
        const QByteArray frame = frameOf(n);
        const quint8 after = quint8(frame.at(frame.lastIndexOf(value) + value.size()));
        // Small Cyrillic letters lie in two separate ranges of code page 866, A0 to AF and E0 to
        // EF, with other signs between them.
        const bool smallLetter = (after >= 0xA0 && after <= 0xAF) || (after >= 0xE0 && after <= 0xEF);
        if (number ? (after >= '0' && after <= '9') : smallLetter)
            return frame;
    }
}

} // namespace

// Each frame kind the register is sent or answers with, a customer's value
// at the end of its text, the CRC or the next tag right after it reading as
// more of it: the value's bytes show as "**", every other byte as it is.
void KitProtocolTest::customersValueInAFrame_data()
{
    QTest::addColumn<QByteArray>("frame");
    QTest::addColumn<QString>("value");

    const QString account = QStringLiteral("45778129");
    const QString name = QStringLiteral("Ким");
    const QString phone = QStringLiteral("+79161234567");
    // The text of a line, with the value at its end.
    const auto line = [](int n, const QString& value) { return QStringLiteral("Платёж %1: %2").arg(n).arg(value); };
    // The lambdas capture the local strings by reference. That holds because they are called in
    // the loop below, before this function returns, and the table keeps the finished bytes and not
    // the lambdas.
    const struct
    {
        const char* kind;
        QString value;
        FrameOf frameOf;
    } kinds[] = {
        {"a line into the buffer, a number", account,
         [&](int n) { return AddStringToBufferRule(line(n, account), 0, 0).request(); }},
        {"a line into the buffer, a name", name,
         [&](int n) { return AddStringToBufferRule(line(n, name), 0, 0).request(); }},
        {"a line printed", account, [&](int n) { return PrintStringRule(line(n, account), 0, 0).request(); }},
        {"an item's name, the price's tag next", account,
         [&](int n) { return SetCheckPositionRule(line(n, account), 150, 1, 6, 4).request(); }},
        {"the buyer's contact", phone, [&](int n) { return SetPaymentDataRule(0, n, phone).request(); }},
        {"the close's text", account, [&](int n) { return CloseCheckRule(n, 1, line(0, account)).request(); }},
        {"an answer", name, [&](int n) { return answer(0, encodeText(line(n, name))); }},
    };
    // The search uses the value as encoded on the wire, while the row keeps the readable value,
    // which is the form PersonalData is given.
    for (const auto& kind : kinds)
        QTest::newRow(kind.kind) << frameGluedToValue(kind.frameOf, encodeText(kind.value)) << kind.value;
}

void KitProtocolTest::customersValueInAFrame()
{
    QFETCH(QByteArray, frame);
    QFETCH(QString, value);
    // Must come before hexForLog, which receives nothing but the frame and so has no other word of
    // which value belongs to a customer.
    Log4Qt::PersonalData::remember(value);

    // Its letters and digits hidden, its signs shown.
    QStringList shown = QString::fromLatin1(frame.toHex(' ').toUpper()).split(QLatin1Char(' '));
    // The last occurrence is taken, the same one frameGluedToValue used to pick the frame. One
    // character is one byte in this encoding, so index i in the value is byte at + i in the frame.
    // For the phone number the leading plus stays visible as 2B and the eleven digits turn into
    // stars.
    const int at = frame.lastIndexOf(encodeText(value));
    for (int i = 0; i < value.size(); ++i) {
        if (value.at(i).isLetterOrNumber())
            shown[at + i] = QStringLiteral("**");
    }
    QCOMPARE(KIT::hexForLog(frame), shown.join(QLatin1Char(' ')));
}

void KitProtocolTest::text()
{
    QCOMPARE(encodeText(QStringLiteral("Вода №1")), hex("82AEA4A0 20 FC 31"));
    // The second argument limits the length: four letters are cut to two, one byte each.
    QCOMPARE(encodeText(QStringLiteral("Вода"), 2), hex("82AE"));
    // The size is given because the constructor would otherwise stop at the zero byte: 8 letters,
    // the zero and 4 more bytes make 13. decodeText has to drop what follows the zero.
    QCOMPARE(decodeText(QByteArray("TERMINAL\0junk", 13)), QStringLiteral("TERMINAL"));
    QCOMPARE(decodeText("ABC"), QStringLiteral("ABC"));
}

void KitProtocolTest::logNames_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("expected");
    // The number in brackets is always two lower-case hex digits in these rows, so 0x05 shows as
    // [05]. A known command also has its number in its name, an unknown one just the brackets.
    QTest::newRow("total summ") << GetTotalSummRule().logName() << "Get total summ (0xB0) [b0]";
    QTest::newRow("status") << KKTStatusRule().logName() << "GetStatus (0x01) [01]";
    QTest::newRow("configuration") << GetConfigVersion().logName() << "Get KKT configurtion version (0x0B) [0b]";
    QTest::newRow("close check") << CloseCheckRule(1, 1, QString()).logName() << "Pay (0x24) [24]";
    // The static logName needs no rule object, so a command without a rule class can still be
    // named in the log.
    QTest::newRow("no rule") << KitRule::logName(0x30) << "FindFdByNumber (0x30) [30]";
    QTest::newRow("unknown") << KitRule::logName(0x99) << "Unknown command [99]";
    QTest::newRow("unknown low") << KitRule::logName(0x05) << "Unknown command [05]";
}

void KitProtocolTest::logNames()
{
    QFETCH(QString, name);
    QFETCH(QString, expected);
    QCOMPARE(name, expected);
}

void KitProtocolTest::requestData_data()
{
    QTest::addColumn<int>("command");
    QTest::addColumn<QByteArray>("data");
    QTest::addColumn<QByteArray>("expected");

    QTest::newRow("status") << KKTStatusRule().command() << KKTStatusRule().requestData() << QByteArray();
    // The flag goes out inverted: false is sent as 01 here, while true is sent as 00 for closing a
    // session and for cutting.
    QTest::newRow("open session") << StartOpenSessionRule(false).command()
                                  << StartOpenSessionRule(false).requestData() << hex("01");
    QTest::newRow("close session") << StartCloseSessionRule(true).command()
                                   << StartCloseSessionRule(true).requestData() << hex("00");
    QTest::newRow("cut") << CutPaperRule(true).command() << CutPaperRule(true).requestData() << hex("00");
    // 123.45 becomes 12345 hundredths, 0x3039, written as 39 30 and three zeros. The byte before
    // it is the second argument, and a text follows the amount directly with no tag or length, as
    // the next row shows with 6F 6B.
    QTest::newRow("close check") << CloseCheckRule(123.45, 1, QString()).command()
                                 << CloseCheckRule(123.45, 1, QString()).requestData() << hex("01 3930000000");
    QTest::newRow("close check with text") << 0x24 << CloseCheckRule(0, 2, QStringLiteral("ok")).requestData()
                                           << hex("02 0000000000 6F6B");
    // Each tag is sent even where it has nothing to say: the four after the first hold a number,
    // the unused ones a zero byte, and an absent contact is tag 1008 with length 0.
    QTest::newRow("payment data") << SetPaymentDataRule(64, 1, QString()).command()
                                  << SetPaymentDataRule(64, 1, QString()).requestData()
                                  << hex("1F04010040 0704010064 3904010000 BF04010000 C004010000 C104010000 F0030000");
    // 100.50 is 10050 hundredths, 0x2742, so the amount's length grows to 2 and its bytes are 42
    // 27.
    QTest::newRow("payment 100.50 with contact")
        << 0x2D << SetPaymentDataRule(64, 100.50, QStringLiteral("+79161234567")).requestData()
        << hex("1F04010040 070402004227 3904010000 BF04010000 C004010000 C104010000")
               + tlv(1008, "+79161234567");
    // The five values are nested in tag 1059 in a fixed order. Price 10 goes out as 1000
    // hundredths, E8 03, while the quantity 1 carries its count of decimals and becomes 00 01.
    QTest::newRow("check position")
        << SetCheckPositionRule(QString(), 0, 1, 6, 4).command()
        << SetCheckPositionRule(QStringLiteral("Вода"), 10, 1, 6, 4).requestData()
        << tlv(1059, tlv(1030, hex("82AEA4A0")) + tlv(1079, hex("E803")) + tlv(1023, hex("0001")) + tlv(1199, hex("06"))
                         + tlv(1214, hex("04")));
    QTest::newRow("item name cut to 128")
        << 0x2B << SetCheckPositionRule(QString(200, QLatin1Char('n')), 10, 1, 6, 4).requestData()
        << tlv(1059, tlv(1030, QByteArray(128, 'n')) + tlv(1079, hex("E803")) + tlv(1023, hex("0001"))
                         + tlv(1199, hex("06")) + tlv(1214, hex("04")));
    // The two numbers go out in reverse order of the arguments: 1, 2 becomes 02 01 in front of the
    // text.
    QTest::newRow("buffer line") << AddStringToBufferRule(QString(), 0, 0).command()
                                 << AddStringToBufferRule(QStringLiteral("abc"), 1, 2).requestData()
                                 << tlv(39999, hex("0201") + "abc");
    // The limit of 124 is for the text alone; with the two bytes in front the tagged value holds
    // 126.
    QTest::newRow("buffer line cut to 124")
        << 0x64 << AddStringToBufferRule(QString(130, QLatin1Char('w')), 0, 0).requestData()
        << tlv(39999, hex("0000") + QByteArray(124, 'w'));
    // Of the two flags the first is sent inverted and the second as it is, so true with false
    // gives 00 and 00, and false with true gives 01 and 01. An empty text keeps its tag, with
    // length 0.
    QTest::newRow("printer settings") << PrinterSettingsRule(true, false, QString()).command()
                                      << PrinterSettingsRule(true, false, QString()).requestData()
                                      << hex("3F75010000 4275010000 41750000");
    QTest::newRow("printer settings other way")
        << 0x78 << PrinterSettingsRule(false, true, QStringLiteral("x")).requestData()
        << hex("3F75010001 4275010001 4175010078");
    QTest::newRow("print string") << PrintStringRule(QString(), 0, 0).command()
                                  << PrintStringRule(QStringLiteral("ab"), 1, 2).requestData() << hex("02016162");
    QTest::newRow("print from buffer") << PrintStringsFromBufferRule().command()
                                       << PrintStringsFromBufferRule().requestData() << QByteArray();
}

void KitProtocolTest::requestData()
{
    QFETCH(QByteArray, data);
    QFETCH(QByteArray, expected);
    // Compared as spaced hex text, so a failure prints readable bytes.
    QCOMPARE(data.toHex(' '), expected.toHex(' '));
}

void KitProtocolTest::moneyInCents_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QByteArray>("vln");
    QTest::addColumn<QByteArray>("uint40");
    // In binary floating point 19.99 * 100 comes out slightly below 1999, and cutting the fraction
    // would give 1998. The expected bytes CF 07 are 0x07CF, which is 1999. The next rows, 4.35,
    // 8.20 and 1.15, fall short in the same way.
    QTest::newRow("19.99") << 19.99 << hex("CF07") << hex("CF07000000");
    QTest::newRow("4.35") << 4.35 << hex("B301") << hex("B301000000");
    QTest::newRow("8.20") << 8.20 << hex("3403") << hex("3403000000");
    QTest::newRow("1.15") << 1.15 << hex("73") << hex("7300000000");
    QTest::newRow("999999.99") << 999999.99 << hex("FFE0F505") << hex("FFE0F50500");
}

void KitProtocolTest::moneyInCents()
{
    QFETCH(double, amount);
    QFETCH(QByteArray, vln);
    QFETCH(QByteArray, uint40);
    // The expected bytes are decoded back to a number, and the cast gives both sides the same
    // type, which QCOMPARE demands.
    QCOMPARE(toHundredths(amount), qint64(KIT::decodeLittleEndian(vln)));
    const QByteArray position = SetCheckPositionRule(QStringLiteral("a"), amount, 1, 6, 4).requestData();
    // The search includes the tag and the length, so a longer amount that merely begins with the
    // same bytes can't match.
    QVERIFY2(position.contains(tlv(1079, vln)), position.toHex(' ').constData());
    const QByteArray paymentData = SetPaymentDataRule(64, amount, QString()).requestData();
    QVERIFY2(paymentData.contains(tlv(1031, vln)), paymentData.toHex(' ').constData());
    // The first byte of the data is not part of the amount; the five bytes after it are.
    QCOMPARE(CloseCheckRule(amount, 1, QString()).requestData().mid(1, 5), uint40);
}

void KitProtocolTest::agentDataCutToLimits()
{
    // The first seven strings are each longer than their limit, by as little as one character: 13
    // against 12, 21 against 20. A limit that is off by one therefore shows. The last string is
    // empty and must still produce its tag.
    const QStringList strings = {QString(25, QLatin1Char('1')), QString(40, QLatin1Char('2')),
                                 QString(25, QLatin1Char('3')), QString(50, QLatin1Char('4')),
                                 QString(13, QLatin1Char('5')), QString(100, QLatin1Char('6')),
                                 QString(21, QLatin1Char('7')), QString()};
    const QByteArray expected = tlv(1057, hex("80")) + tlv(1073, QByteArray(20, '1')) + tlv(1044, QByteArray(32, '2'))
                                + tlv(1074, QByteArray(20, '3')) + tlv(1026, QByteArray(47, '4'))
                                + tlv(1016, QByteArray(12, '5')) + tlv(1005, QByteArray(95, '6'))
                                + tlv(1075, QByteArray(20, '7')) + tlv(1171, QByteArray());
    const SetAgentDataRule rule(128, strings);
    QCOMPARE(rule.command(), 0x2C);
    QCOMPARE(rule.requestData().toHex(' '), expected.toHex(' '));
    // Missing strings go as empty ones.
    QCOMPARE(SetAgentDataRule(128, {}).requestData().size(), 5 + 8 * 4);
}

void KitProtocolTest::answerFields()
{
    KKTStatusRule status;
    // The number field is 12 bytes, padded with zeros that must not end up in the text. The date
    // is five plain bytes, not decimal digits: 0x18 is 24 for the year 2024, then 3, 15, 10 and
    // 42.
    status.setAnswer(answer(0, QByteArray("0009876543\0\0", 12) + hex("18030F0A2A") + hex("00 05 01 03")));
    QCOMPARE(status.errorCode(), 0);
    QCOMPARE(status.errorCopy, 0);
    QCOMPARE(status.factoryNumber, QStringLiteral("0009876543"));
    QCOMPARE(status.dateTime, QDateTime(QDate(2024, 3, 15), QTime(10, 42), Qt::LocalTime));
    QCOMPARE(status.fatalErrors, false);
    QCOMPARE(status.printerStatus, 5);
    QCOMPARE(status.FNPresent, true);
    // The byte sent is 03 and not 01, so the flag must be true for a value other than 1.
    QCOMPARE(status.FNInFiscalMode, true);

    FiscalStatusRule storage;
    storage.setAnswer(answer(0, hex("03 04 00 01")));
    QCOMPARE(storage.errorCopy, 0);
    QCOMPARE(storage.currentDocument, 4);
    QCOMPARE(storage.sessionIsOpen, true);

    SessionInfoRule session;
    session.setAnswer(answer(0, hex("00 0701 2C01")));
    QCOMPARE(session.sessionIsOpen, false);
    // The bytes 07 01 are low byte first. Values that need both bytes, here and in the 300 below,
    // would reveal a swapped order.
    QCOMPARE(session.sessionNumber, 0x107);
    QCOMPARE(session.documentNumber, 300);

    CloseCheckRule close(1, 1, QString());
    close.setAnswer(answer(0, hex("0800 2A000000 4DF2B5BB")));
    QCOMPARE(close.serialNumber, 8);
    QCOMPARE(close.documentNumber, 42);
    // The bytes 4D F2 B5 BB form 0xBBB5F24D, above the largest signed 32-bit number, so the sign
    // has to be kept unsigned.
    QCOMPARE(close.fiscalSign, quint32(3149263437u));

    GetModelName model;
    model.setAnswer(answer(0, QByteArray("TERMINAL-FA\0x", 13)));
    QCOMPARE(model.text, QStringLiteral("TERMINAL-FA"));

    GetTotalSummRule summ;
    // Two amounts of five bytes in hundredths: 0x01E240 is 123456, which reads as 1234.56, and
    // 0x0A is 10, which reads as 0.10.
    summ.setAnswer(answer(0, hex("40E2010000 0A00000000")));
    QCOMPARE(summ.firstSumm, 1234.56);
    QCOMPARE(summ.secondSumm, 0.1);

    CountUnsyncDocumentsRule unsent;
    // The number of bytes is open, so the size of the data sets how many are read: 03 01 is
    // 0x0103, or 259.
    unsent.setAnswer(answer(0, hex("0301")));
    QCOMPARE(unsent.count, 259);

    CutPaperRule cut(true);
    cut.setAnswer(answer(0, hex("02")));
    QCOMPARE(cut.printerStatus, 2);

    RegistrationParamsRule registration;
    // Both texts are padded with zeros to fixed widths, 20 and 12, which puts the three flag bytes
    // at positions 32 to 34.
    registration.setAnswer(answer(0, QByteArray("0000000001012345").leftJustified(20, '\0')
                                         + QByteArray("7701234567").leftJustified(12, '\0') + hex("21 41 7F")));
    QCOMPARE(registration.registrationNumber, QStringLiteral("0000000001012345"));
    QCOMPARE(registration.inn, QStringLiteral("7701234567"));
    // Each set bit becomes its own value in the list: 0x21 is 1 and 32. The extra parentheses keep
    // the macro from splitting the braces at their comma.
    QCOMPARE(registration.workModes, (QList<int>{1, 32}));
    // The byte is 0x41, yet the bit worth 64 is left out of the tax systems. The agent types below
    // do list it, from 0x7F.
    QCOMPARE(registration.taxSystems, (QList<int>{1}));
    QCOMPARE(registration.agentTypes, (QList<int>{1, 2, 4, 8, 16, 32, 64}));
}

void KitProtocolTest::shortAnswersFillWhatTheyHold()
{
    KKTStatusRule status;
    // Five bytes reach only part of the number field, and that part is taken. The fields behind it
    // keep their initial values, which stand for trouble: printer status 1 reads as "NoDevice" and
    // fatalErrors is true.
    status.setAnswer(answer(0, "12345"));
    QCOMPARE(status.factoryNumber, QStringLiteral("12345"));
    QVERIFY(status.dateTime.isNull());
    QCOMPARE(status.printerStatus, 1);
    QCOMPARE(status.fatalErrors, true);

    SessionInfoRule session;
    // The session number needs two bytes and one is there, so it stays at -1 and is not read as 5.
    session.setAnswer(answer(0, hex("0105")));
    QCOMPARE(session.sessionIsOpen, true);
    QCOMPARE(session.sessionNumber, -1);

    GetTotalSummRule summ;
    // 64 00 would be 1.00 if a short amount were accepted, but fewer than five bytes leave the sum
    // at 0.
    summ.setAnswer(answer(0, hex("6400")));
    QCOMPARE(summ.firstSumm, 0.0);
}

void KitProtocolTest::failedOrEmptyAnswerKeepsInitialFields()
{
    SessionInfoRule failed;
    failed.setAnswer(QByteArray());
    QCOMPARE(failed.errorCode(), 257);
    QVERIFY(failed.hasError());
    QCOMPARE(failed.sessionNumber, -1);

    FiscalStatusRule refused;
    // The data looks much like a fiscal storage body, but status 1 makes its first byte the error.
    // None of the rest may reach the fields, which therefore keep 255.
    refused.setAnswer(answer(1, hex("02 04 00 01")));
    QCOMPARE(refused.errorCode(), 2);
    QCOMPARE(refused.errorCopy, 255);
    QCOMPARE(refused.currentDocument, 255);

    KKTStatusRule empty;
    // Success with no data: there is no error to report, yet nothing has been read either. A
    // caller can tell this from a real status by errorCopy, which is still 255 and not 0.
    empty.setAnswer(hex("B629000100ADFF"));
    QCOMPARE(empty.errorCode(), 0);
    QVERIFY(!empty.hasError());
    QCOMPARE(empty.errorCopy, 255);
    QCOMPARE(empty.printerStatus, 1);
    QCOMPARE(empty.fatalErrors, true);
}

void KitProtocolTest::answerGivenAgainWithTheRest()
{
    const QByteArray whole = answer(0, QByteArray("TERMINAL-FA\0", 12));
    GetModelName model;
    // The first five bytes end right after the status byte, so the frame is incomplete and gives
    // 258.
    model.setAnswer(whole.left(5));
    QCOMPARE(model.errorCode(), 258);
    QVERIFY(model.text.isEmpty());
    // The whole answer is passed again from its first byte, not just the missing part. The earlier
    // error must give way to the new result on the same object.
    model.setAnswer(whole);
    QCOMPARE(model.errorCode(), 0);
    QCOMPARE(model.text, QStringLiteral("TERMINAL-FA"));
}

void KitProtocolTest::texts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    // With no translator installed the source text comes back, so these rows compare with the keys
    // that translations are looked up by.
    QTest::newRow("no error") << errorText(0) << "NoError";
    QTest::newRow("22") << errorText(22) << "Session24";
    QTest::newRow("56") << errorText(56) << "DataForAhentOnly";
    QTest::newRow("91") << errorText(91) << "CheckIsClosed";
    QTest::newRow("224") << errorText(224) << "NotSendedDocuments";
    QTest::newRow("245") << errorText(245) << "ClosedFN";
    QTest::newRow("CRC") << errorText(256) << "WrongCRC";
    QTest::newRow("no answer") << errorText(257) << "EmptyReply";
    QTest::newRow("malformed") << errorText(258) << "ParseReplyError";
    // Codes without an entry fall back to one text, whether they lie in a gap as 58 does, above
    // 127 or below zero.
    QTest::newRow("58") << errorText(58) << "UnknownError";
    QTest::newRow("128") << errorText(128) << "UnknownError";
    QTest::newRow("-1") << errorText(-1) << "UnknownError";
    QTest::newRow("printer 0") << printerStatusText(0) << "OK";
    QTest::newRow("printer 1") << printerStatusText(1) << "NoDevice";
    QTest::newRow("printer 2") << printerStatusText(2) << "NoPaper";
    QTest::newRow("printer 7") << printerStatusText(7) << "HardwareError";
    QTest::newRow("printer 4") << printerStatusText(4) << "Unknown";
    QTest::newRow("printer 255") << printerStatusText(255) << "Unknown";
    QTest::newRow("no document") << documentTypeText(0) << "No opened document";
    QTest::newRow("receipt") << documentTypeText(4) << "Receipt";
    QTest::newRow("0x10") << documentTypeText(0x10) << "Clode fiscal mode report";
    QTest::newRow("0x17") << documentTypeText(0x17) << "Sync data with OFT report";
    QTest::newRow("0x03") << documentTypeText(0x03) << "Unknown document";
    // 255 is the initial value of currentDocument in FiscalStatusRule, so a document type that was
    // never read has a text too.
    QTest::newRow("not read") << documentTypeText(255) << "Unknown document";
}

void KitProtocolTest::texts()
{
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QCOMPARE(text, expected);
}

void KitProtocolTest::textsAreTranslated()
{
    OneEntryTranslator translator;
    // Needs the application object that the main macro creates.
    QVERIFY(QCoreApplication::installTranslator(&translator));
    QCOMPARE(errorText(22), QStringLiteral("Смена больше суток"));
    // The translator has no entry for this text, so an incomplete translation still yields
    // something readable.
    QCOMPARE(errorText(2), QStringLiteral("WrongState"));
    QCoreApplication::removeTranslator(&translator);
    // The text is looked up at each call and not kept from the first one, so it follows the
    // translators installed at that moment.
    QCOMPARE(errorText(22), QStringLiteral("Session24"));
}

// Creates a QCoreApplication without any GUI and runs the slots. The .moc file has to be included
// here because the class with Q_OBJECT is defined in a source file and not in a header.
QTEST_GUILESS_MAIN(KitProtocolTest)
#include "tst_kitprotocol.moc"
