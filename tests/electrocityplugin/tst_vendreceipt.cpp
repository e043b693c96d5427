/*
 * Feeds gateway attributes to VendReceipt and ElectrocityScheme and compares the text that comes
 * back. VendReceipt::placeholders() turns an attribute list into a sorted map with keys such as
 * at.Token1.Units, and layout() takes that map to fit a template to the vend, so the layout test
 * runs the two in that order. receiptType() reads the attribute list directly, while parseToken()
 * takes the JSON of one token. A test with a _data partner runs once for each of its rows, and the
 * tests share no state.
 */
#include <schemefixture/vendanswers.h>

#include <electrocity/electrocityscheme.h>
#include <electrocity/vendreceipt.h>

#include <QRegularExpression>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Wraps JSON as one Token attribute. Two such lists added together make a vend of two tokens, as
// one of the placeholder rows does.
AttributeList tokenAttribute(const QString& json)
{
    return AttributeList{Attribute(QStringLiteral("Token"), json)};
}

// Ten blocks, because ten is the first count where order by text and order by number part: as
// text, 10 sorts between 1 and 2. arg() replaces every %1 at once, so block 10 reads B10, 1.10 and
// 10.00.
QString tenBlocks()
{
    QStringList blocks;
    for (int i = 1; i <= 10; ++i)
        blocks << QStringLiteral("{\"Desc\":\"B%1\",\"CostPerUnit\":\"1.%1\",\"Amount\":\"%1.00\"}").arg(i);
    return QStringLiteral("{\"TariffBlocks\":[") + blocks.join(QLatin1Char(',')) + QStringLiteral("]}");
}

// The print expected for tenBlocks(), built by the same count so that the two must change
// together. Each block takes two lines, for block 3 "B3" and "R1.3/kWh R3.00".
QString tenBlocksText()
{
    QStringList lines;
    for (int i = 1; i <= 10; ++i)
        lines << QStringLiteral("B%1\nR1.%1/kWh R%1.00").arg(i);
    return lines.join(QLatin1Char('\n'));
}

} // namespace

// What the receipt of a vend prints, read from the gateway's attributes: the
// tokens, their sums and tariff blocks, the notes, the receipt type, and the
// short token text and sample vend that try templates.
class TestVendReceipt : public QObject
{
    Q_OBJECT

private slots:
    void token_data();
    void token();
    void placeholders_data();
    void placeholders();
    void tokensAreNumbered();
    void layout_data();
    void layout();
    void receiptType_data();
    void receiptType();
    void shortTokenText_data();
    void shortTokenText();
    void sampleAttributes();
};

void TestVendReceipt::token_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("printed");

    // Exactly 20 characters are split into groups of four, with a line break after the third group
    // and five spaces before the fourth. The length decides, not the kind of character: 20 letters
    // are grouped too, while 19 or 21 digits stay as they came.
    QTest::newRow("20 digits") << "12345678901234567890" << "1234 5678 9012\n     3456 7890";
    QTest::newRow("20 characters") << "ABCDEFGHIJKLMNOPQRST" << "ABCD EFGH IJKL\n     MNOP QRST";
    QTest::newRow("19 digits") << "1234567890123456789" << "1234567890123456789";
    QTest::newRow("21 digits") << "123456789012345678901" << "123456789012345678901";
    // With its spaces this value is 24 characters long, so it is left alone and gets no line
    // break.
    QTest::newRow("grouped already") << "1234 5678 9012 3456 7890" << "1234 5678 9012 3456 7890";
}

void TestVendReceipt::token()
{
    QFETCH(QString, value);
    QFETCH(QString, printed);
    // A single token is numbered as well, so its key is at.Token1.Token.
    const auto read = VendReceipt::placeholders(tokenAttribute(QStringLiteral("{\"Token\":\"%1\"}").arg(value)));
    QCOMPARE(read.value(QStringLiteral("at.Token1.Token")), printed);
}

void TestVendReceipt::placeholders_data()
{
    QTest::addColumn<AttributeList>("attributes");
    QTest::addColumn<QStringList>("expected");

    // The @ signs of the tariff become line breaks.
    QTest::newRow("tariff lines") << tokenAttribute(R"({"Tariff":"Homelight 20A@Block 1@Block 2"})")
                                  << QStringList{"at.Token1.Tariff=Homelight 20A\nBlock 1\nBlock 2"};
    // The tax is taken off for AmtExcl, 20.00 - 2.50 = 17.50, and added for TotalAmount, 20.00 +
    // 2.50 = 22.50. The sums lose the currency sign, while Amount itself keeps the gateway's text.
    QTest::newRow("amount and tax")
        << tokenAttribute(R"({"Amount":"R 20.00","Tax":"R 2.50","Units":"13.3"})")
        << QStringList{"at.Token1.AmtExcl=17.50", "at.Token1.TotalAmount=22.50", "at.Token1.Amount=R 20.00",
                       "at.Token1.Units=13.3"};
    QTest::newRow("amount without currency") << tokenAttribute(R"({"Amount":"20.00","Tax":"2.50"})")
                                             << QStringList{"at.Token1.AmtExcl=17.50", "at.Token1.TotalAmount=22.50"};
    // A comma is read as the decimal sign, and the sums are written with a point all the same.
    QTest::newRow("decimal comma") << tokenAttribute(R"({"Amount":"R 20,00","Tax":"2,50"})")
                                   << QStringList{"at.Token1.AmtExcl=17.50", "at.Token1.TotalAmount=22.50"};
    // Text without a number counts as zero, so the sums still print as 0.00.
    QTest::newRow("no number") << tokenAttribute(R"({"Amount":"free","Tax":"none"})")
                               << QStringList{"at.Token1.AmtExcl=0.00", "at.Token1.TotalAmount=0.00"};
    // Even an empty attribute list yields the sums and the block text of token 1, and the
    // payAttributes key, so a template that uses them finds a value.
    QTest::newRow("no token") << AttributeList()
                              << QStringList{"at.Token1.AmtExcl=0.00", "at.Token1.TotalAmount=0.00",
                                             "at.Token1.TariffBlocksStr=", "payAttributes="};
    // The blocks print by their number, not in the order of the JSON, where block 2 comes first.
    // Units and unknown members such as Other stay out of the block text.
    QTest::newRow("tariff blocks 2 and 1")
        << tokenAttribute(R"({"TariffBlocks2":{"Desc":"Block 2","CostPerUnit":"1.77","Amount":"8.00","Units":"4.5"},)"
                 R"("TariffBlocks1":{"Desc":"Block 1","CostPerUnit":"1.48","Amount":"12.00","Other":"x"}})")
        << QStringList{"at.Token1.TariffBlocksStr=Block 1\nR1.48/kWh R12.00\nBlock 2\nR1.77/kWh R8.00"};
    QTest::newRow("ten tariff blocks") << tokenAttribute(tenBlocks())
                                       << QStringList{QStringLiteral("at.Token1.TariffBlocksStr=") + tenBlocksText()};
    // The second token has other amounts and no blocks: 100.00 - 10.00 = 90.00 and 100.00 + 10.00
    // = 110.00. Its empty block text shows that nothing is carried over from the first token.
    QTest::newRow("each token its own sums")
        << (tokenAttribute(R"({"Amount":"R 20.00","Tax":"R 2.50","TariffBlocks":[{"Desc":"A","CostPerUnit":"1","Amount":"20"}]})")
            + tokenAttribute(R"({"Amount":"R 100.00","Tax":"R 10.00"})"))
        << QStringList{"at.Token1.AmtExcl=17.50", "at.Token1.TotalAmount=22.50",
                       "at.Token1.TariffBlocksStr=A\nR1/kWh R20", "at.Token2.AmtExcl=90.00",
                       "at.Token2.TotalAmount=110.00", "at.Token2.TariffBlocksStr="};
    // The notes are a JSON array with one line for each entry. An empty entry is kept and prints
    // as a blank line.
    QTest::newRow("notes joined") << AttributeList{Attribute("Notes", R"(["Keep this receipt","","Thank you"])")}
                                  << QStringList{"at.Notes=Keep this receipt\n\nThank you"};
    // Notes that are not JSON leave the key in place with an empty value; the raw text is not
    // printed.
    QTest::newRow("notes unreadable") << AttributeList{Attribute("Notes", "Thank you")} << QStringList{"at.Notes="};
    // Keys without quotes and values in single quotes are still read. The attribute's name keeps
    // its case in the key, and the meter number keeps its leading zero.
    QTest::newRow("meter, lenient") << AttributeList{Attribute("meter", "{MeterNum:'0412',Sgc:'600123'}")}
                                    << QStringList{"at.meter.MeterNum=0412", "at.meter.Sgc=600123"};
    // Entries of an array are numbered from 1 in the key, and nested objects add a further part,
    // as in at.Debts1.Tariff.Name.
    QTest::newRow("debts and fixed costs")
        << AttributeList{Attribute("Debts", R"([{"Reason":"Arrears","Tariff":{"Name":"ARR"}}])"),
                         Attribute("FixedCosts", R"([{"Reason":"Service"}])")}
        << QStringList{"at.Debts1.Reason=Arrears", "at.Debts1.Tariff.Name=ARR", "at.FixedCosts1.Reason=Service"};
    // These values are handed on unread: error_paid holds JSON, yet its text stays whole and is
    // not split into keys.
    QTest::newRow("plain attributes as they are")
        << AttributeList{Attribute("TokenSMS", "1234 5678 20kWh"), Attribute("Reference", ""),
                         Attribute("error_paid", "{\"a\":\"b\"}")}
        << QStringList{"at.TokenSMS=1234 5678 20kWh", "at.Reference=", "at.error_paid={\"a\":\"b\"}"};
    // The sum is worked out only where the gateway sends none. Tax is missing here and counts as
    // zero, so TotalAmount is 20.00.
    QTest::newRow("a token's own AmtExcl wins")
        << tokenAttribute(R"({"Amount":"R 20.00","AmtExcl":"from the gateway"})")
        << QStringList{"at.Token1.AmtExcl=from the gateway", "at.Token1.TotalAmount=20.00"};
}

void TestVendReceipt::placeholders()
{
    QFETCH(AttributeList, attributes);
    QFETCH(QStringList, expected);
    const QMap<QString, QString> read = VendReceipt::placeholders(attributes);
    for (const QString& line : qAsConst(expected)) {
        // The first = ends the key; whatever follows, further = signs included, is the value.
        const QString key = line.section(QLatin1Char('='), 0, 0);
        // value() gives an empty string for a missing key, so without this check a row such as
        // "at.Notes=" would pass with no key at all.
        QVERIFY2(read.contains(key), qPrintable(key));
        QCOMPARE(read.value(key), line.section(QLatin1Char('='), 1, -1));
    }
}

void TestVendReceipt::tokensAreNumbered()
{
    const QStringList one = VendReceipt::placeholders(vendAnswer(1)).keys();
    QVERIFY(one.contains(QStringLiteral("at.Token1.Token")));
    QVERIFY(one.filter(QStringLiteral("Token2")).isEmpty());
    // No unnumbered key may remain beside the numbered ones, even when the vend has a single
    // token.
    QVERIFY(one.filter(QStringLiteral("at.Token.")).isEmpty());

    const QMap<QString, QString> two = VendReceipt::placeholders(vendAnswer(2));
    QCOMPARE(two.value(QStringLiteral("at.Token1.Token")), QStringLiteral("1234 5678 9012\n     3456 7890"));
    QCOMPARE(two.value(QStringLiteral("at.Token2.Token")), QStringLiteral("9876 5432 1098\n     7654 3210"));
    QCOMPARE(two.value(QStringLiteral("at.Token2.Units")), QStringLiteral("50"));

    // Each token's text message belongs to its block.
    const QMap<QString, QString> sample = VendReceipt::placeholders(ElectrocityScheme::testReceiptAttributes());
    QCOMPARE(sample.value(QStringLiteral("at.Token1.SMS")),
             QStringLiteral("5647 3829 1048 5736 2910 50.0kWh R0.00 Eskom"));
    QCOMPARE(sample.value(QStringLiteral("at.Token2.SMS")),
             QStringLiteral("5647 3829 1048 5736 2910 112.4kWh R180.00 Eskom"));
}

void TestVendReceipt::layout_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<int>("tokens");
    QTest::addColumn<QString>("laidOut");

    // The three middle lines name token 1 and make up its block; head and tail lie outside it and
    // must come out once, whatever the number of tokens. The results still hold their
    // placeholders, since layout() fits the lines and does not fill in the values.
    const QString block = QStringLiteral("head\nT %%at.Token1.Token%%\nU %%at.Token1.Units%%\nSMS %%at.Token1.SMS%%\ntail");
    QTest::newRow("one token") << block << 1 << "head\nT %%at.Token1.Token%%\nU %%at.Token1.Units%%\n"
                                                "SMS %%at.Token1.SMS%%\ntail";
    QTest::newRow("a block per token, in order")
        << block << 3
        << "head\nT %%at.Token1.Token%%\nU %%at.Token1.Units%%\nSMS %%at.Token1.SMS%%\n"
           "T %%at.Token2.Token%%\nU %%at.Token2.Units%%\nSMS %%at.Token2.SMS%%\n"
           "T %%at.Token3.Token%%\nU %%at.Token3.Units%%\nSMS %%at.Token3.SMS%%\ntail";
    // A template that already names several tokens is not repeated. With two tokens in the vend,
    // the line for the third one goes.
    QTest::newRow("a template that names its tokens")
        << "A %%at.Token1.Token%%\nB %%at.Token2.Token%%\nC %%at.Token3.Token%%" << 2
        << "A %%at.Token1.Token%%\nB %%at.Token2.Token%%";
    // A line whose only at. value is missing or empty is dropped together with its label:
    // AccountNumber and Debt are not in the vend, and Reference is there but empty. %%amount%% has
    // no at. prefix and stays, although the map has no such key.
    QTest::newRow("lines of values the vend lacks")
        << "Account: %%at.AccountNumber%%\n%%at.Debt%%\nReference: %%at.Reference%%\nUtility %%at.Utility%%\n"
           "%%amount%%\nplain"
        << 1 << "Utility %%at.Utility%%\n%%amount%%\nplain";
    // One value present is enough to keep the line. The missing ones leave their labels and the
    // spaces on both sides, one before and two after, hence three in a row.
    QTest::newRow("a value lacking on a line kept")
        << "SGC %%at.Sgc%%  KRN %%at.Krn%%  TI %%at.Utility%%" << 1 << "SGC   KRN   TI %%at.Utility%%";
}

void TestVendReceipt::layout()
{
    QFETCH(QString, templateText);
    QFETCH(int, tokens);
    QFETCH(QString, laidOut);
    AttributeList vend{Attribute(QStringLiteral("Utility"), QStringLiteral("Eskom")),
                       Attribute(QStringLiteral("Reference"), QString())};
    for (int token = 0; token < tokens; ++token) {
        // Token and message need some text, since a line with nothing but empty values would be
        // dropped. Each TokenSMS follows its own token, the order that ties the message to the
        // block.
        vend << Attribute(QStringLiteral("Token"), QStringLiteral("{\"Token\":\"%1\",\"Units\":\"1\"}").arg(token))
             << Attribute(QStringLiteral("TokenSMS"), QStringLiteral("sms %1").arg(token));
    }
    QCOMPARE(VendReceipt::layout(templateText, VendReceipt::placeholders(vend)), laidOut);
}

void TestVendReceipt::receiptType_data()
{
    QTest::addColumn<AttributeList>("attributes");
    QTest::addColumn<QString>("type");

    const auto utility = [](const char* value) { return Attribute(QStringLiteral("Utility"), QString::fromUtf8(value)); };
    QTest::newRow("Eskom") << AttributeList{utility("Eskom")} << "eskom";
    QTest::newRow("Ekurhuleni") << AttributeList{utility("City of Ekurhuleni")} << "ekurhuleni";
    // The name holds both words, so this row fixes the order of the checks: ekurhuleni is decided
    // before water.
    QTest::newRow("Ekurhuleni before water") << AttributeList{utility("EKURHULENI WATER")} << "ekurhuleni";
    QTest::newRow("water") << AttributeList{utility("Johannesburg water")} << "water";
    QTest::newRow("name in any case") << AttributeList{Attribute("UTILITY", "Water board")} << "water";
    // With no utility to go by, the type falls back to eskom.
    QTest::newRow("no utility") << AttributeList{Attribute("Meter", "{}")} << "eskom";
    // A later Utility is not looked at, otherwise Rand Water would make this a water receipt.
    QTest::newRow("only the first utility") << AttributeList{utility("Eskom"), utility("Rand Water")} << "eskom";
}

void TestVendReceipt::receiptType()
{
    QFETCH(AttributeList, attributes);
    QFETCH(QString, type);
    QCOMPARE(VendReceipt::receiptType(attributes), type);
}

void TestVendReceipt::shortTokenText_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QString>("text");

    // The token comes first, then the details in alphabetical order, though the JSON starts with
    // Units. The five spaces stand before the line break here, unlike in the receipt's token,
    // where they follow it.
    QTest::newRow("token and details")
        << R"({"Units":"13.3","Token":"12345678901234567890","Amount":"R 20.00"})"
        << "Token: 1234 5678 9012     \n3456 7890\nAmount: R 20.00\nUnits: 13.3\n\n";
    // Count is a JSON number, not a string, so its name prints with an empty value.
    QTest::newRow("no token") << R"({"Units":"13.3","Count":2})" << "Token: \nCount: \nUnits: 13.3\n\n";
    // The loose notation that the meter attribute may use is not read here; what remains is the
    // empty token line and the closing blank line.
    QTest::newRow("unreadable") << "{Token:'1'}" << "Token: \n\n";
}

void TestVendReceipt::shortTokenText()
{
    QFETCH(QString, json);
    QFETCH(QString, text);
    QCOMPARE(ElectrocityScheme::parseToken(json), text);
}

void TestVendReceipt::sampleAttributes()
{
    const AttributeList sample = ElectrocityScheme::testReceiptAttributes();
    QStringList names;
    for (const Attribute& attribute : sample)
        names << attribute.name;
    // The order counts as well as the names, since the checks below go by position and each
    // TokenSMS must follow its Token. The extra parentheses keep the commas of the list from
    // splitting the macro's arguments.
    QCOMPARE(names, (QStringList{"Utility", "Meter", "Token", "TokenSMS", "Token", "TokenSMS", "Debt", "Debts",
                                 "Fixed", "FixedCosts", "Notes", "CustMsg", "VatNo", "TransRef", "Reference",
                                 "ReceiptNumber", "AccountNumber", "ReceiptHeading", "TenderAmount", "DateTime",
                                 "TransactionTypeId"}));
    QCOMPARE(sample.at(0).value, QStringLiteral("Eskom"));
    QVERIFY(sample.at(14).value.isEmpty());

    // Every JSON value of the sample reads, and both tokens carry the same number.
    const QMap<QString, QString> read = VendReceipt::placeholders(sample);
    QCOMPARE(read.value(QStringLiteral("at.Token1.Token")), read.value(QStringLiteral("at.Token2.Token")));
    QString digits = read.value(QStringLiteral("at.Token1.Token"));
    // remove() changes the string itself and returns it, so this counts the characters left once
    // spaces and line break are gone.
    QCOMPARE(digits.remove(QRegularExpression(QStringLiteral("\\s"))).size(), 20);
    // One key from each kind of JSON value: an object, two arrays of objects, the notes and a
    // numbered tariff block. A missing key reads as empty too, so this also catches a value that
    // failed to parse.
    for (const char* key : {"at.Meter.MeterNum", "at.Debts1.Tariff.Name", "at.FixedCosts1.Reason", "at.Notes",
                            "at.Token2.TariffBlocks2.Desc"})
        QVERIFY2(!read.value(QLatin1String(key)).isEmpty(), key);
}

// The tests handle text only and need no GUI application.
QTEST_GUILESS_MAIN(TestVendReceipt)

#include "tst_vendreceipt.moc"
