/*
 * Checks how the XML of money transfers becomes a MoneyTransferList, and how the transfer,
 * recipient and attribute parts behave when parsed on their own. Most cases are table rows: a data
 * slot supplies the XML and the expected result, and the test slot of the same name parses one row
 * and compares. Whole lists are flattened to text so that one comparison covers every field at
 * once, while exact amounts are compared separately in kopecks. Each test builds its own objects,
 * so no state passes between rows and the order of the tests does not matter.
 */
#include <grantmoneytransfer/moneytransferinfo.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// One transfer as "id|status|currency|fee|amount|Fname Mname Lname Birthday|type=value:title,...".
QString describe(const MoneyTransferInfo& transfer)
{
    QStringList attributes;
    // A missing title still leaves the colon, so type DocumentType with value 21 gives
    // "DocumentType=21:".
    for (const MoneyTransferAttribute& attribute : transfer.recipient.attributes)
        attributes << attribute.type + QLatin1Char('=') + attribute.value + QLatin1Char(':') + attribute.title;
    const MoneyTransferRecipient& recipient = transfer.recipient;
    // QString::number() keeps six significant digits by default: 1500.05 just fits, a longer
    // amount would be rounded here. Exact values are therefore compared through cents() in
    // amountRead(). The four name parts are joined even when empty, which is why a transfer
    // without a recipient shows three blanks between its bars.
    return QStringList{transfer.id,
                       QString::number(transfer.status),
                       QString::number(transfer.currency),
                       QString::number(transfer.fee.value()),
                       QString::number(transfer.amount.value()),
                       QStringList{recipient.fname, recipient.mname, recipient.lname, recipient.birthday}.join(' '),
                       attributes.join(',')}
        .join('|');
}

// One line per transfer in list order, so a comparison also catches transfers that are swapped,
// missing or extra.
QStringList describe(const MoneyTransferList& transfers)
{
    QStringList lines;
    for (const MoneyTransferInfo& transfer : transfers)
        lines << describe(transfer);
    return lines;
}

// The returned element shares its node by reference count, so it stays usable after the local
// document is destroyed. The XML has to be well formed, as the result of setContent() is not
// looked at.
QDomElement element(const QString& xml)
{
    QDomDocument document;
    document.setContent(xml);
    return document.documentElement();
}

} // namespace

// The transfers of a find reply as the pay-out reads them.
class TestMoneyTransferInfo : public QObject
{
    Q_OBJECT

private slots:
    void parseList_data();
    void parseList();
    // An amount is read into whole kopecks from plain digits with at most
    // two after a point, and from every "amount" of the transfer at once:
    // anything else is an amount not read, never one of 0, and what came is
    // kept to be shown.
    void amountRead_data();
    void amountRead();
    void parseReplacesTheList();
    void partsIgnoreOtherNodes();
    void findAttributeByType_data();
    void findAttributeByType();
};

void TestMoneyTransferInfo::parseList_data()
{
    // Values streamed into a row must follow the order and types of these columns.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<QStringList>("transfers");

    QTest::newRow("full transfer")
        << "<moneyTransfers><moneyTransfer id=\"771240001\" code=\"created\">"
           "<amount currency=\"643\" fee=\"15.5\">1500.05</amount>"
           "<recipient Fname=\"Ivan\" Mname=\"Sergeevich\" Lname=\"Petrov\" Birthday=\"1980-02-01\">"
           "<attribute type=\"DocumentType\" value=\"21\" title=\"Document\"/>"
           "<attribute type=\"DocumentNumber\" value=\"4510 123456\" title=\"Number\"/>"
           "</recipient></moneyTransfer></moneyTransfers>"
        << QStringList{"771240001|1|643|15.5|1500.05|Ivan Sergeevich Petrov 1980-02-01|"
                       "DocumentType=21:Document,DocumentNumber=4510 123456:Number"};
    // The root is matched in any case and b is found inside a group, between a and c. The codes
    // ignore case as well: blocked gives 0, ERROR gives 2 and Processing gives 3.
    QTest::newRow("root name in any letter case, transfers in document order")
        << "<MONEYTRANSFERS><moneyTransfer id=\"a\" code=\"blocked\"/><group>"
           "<moneyTransfer id=\"b\" code=\"ERROR\"/></group><moneyTransfer id=\"c\" code=\"Processing\"/>"
           "</MONEYTRANSFERS>"
        << QStringList{"a|0|643|0|0|   |", "b|2|643|0|0|   |", "c|3|643|0|0|   |"};
    // Unlike the root, the transfer tag must match letter for letter when the list is searched.
    // parseMoneyTransfer() called directly is more lenient, see partsIgnoreOtherNodes().
    QTest::newRow("transfer tag is exact")
        << "<moneyTransfers><moneytransfer id=\"a\"/><MoneyTransfer id=\"b\"/></moneyTransfers>" << QStringList();
    QTest::newRow("other root") << "<transfers><moneyTransfer id=\"a\"/></transfers>" << QStringList();
    // Status 4 stands for every code that is not recognised, including an empty or absent one.
    // With no amount element the currency stays at 643.
    QTest::newRow("unknown, empty or no code")
        << "<moneyTransfers><moneyTransfer id=\"a\" code=\"paid\"/><moneyTransfer id=\"b\" code=\"\"/>"
           "<moneyTransfer id=\"c\"/></moneyTransfers>"
        << QStringList{"a|4|643|0|0|   |", "b|4|643|0|0|   |", "c|4|643|0|0|   |"};
    // A comma makes both fee and amount unreadable, and value() is then 0. That alone cannot be
    // told from a real zero; isRead() makes the difference, see amountRead_data().
    QTest::newRow("decimal comma reads as 0")
        << "<moneyTransfers><moneyTransfer id=\"a\"><amount currency=\"643\" fee=\"1,5\">1500,05</amount>"
           "</moneyTransfer></moneyTransfers>"
        << QStringList{"a|4|643|0|0|   |"};
    // An amount element without a currency sets it to 0, whereas a transfer with no amount element
    // keeps 643. Blanks around the number are ignored.
    QTest::newRow("amount without currency, text with blanks")
        << "<moneyTransfers><moneyTransfer id=\"a\"><AMOUNT fee=\"2\"> 10.5 </AMOUNT></moneyTransfer>"
           "</moneyTransfers>"
        << QStringList{"a|4|0|2|10.5|   |"};
    QTest::newRow("currency not a number, amount not a number")
        << "<moneyTransfers><moneyTransfer id=\"a\"><amount currency=\"RUB\">inf</amount></moneyTransfer>"
           "</moneyTransfers>"
        << QStringList{"a|4|0|0|0|   |"};
    // 2 and 2.00 agree, so the amount is 2, and the currency comes from the second element. The
    // second recipient replaces the first entirely: Fname A is gone and only Lname B remains. If
    // the amount of 3 inside extra were counted, the amounts would disagree and give 0.
    QTest::newRow("last currency and recipient win, nested ones do not count")
        << "<moneyTransfers><moneyTransfer id=\"a\"><amount>2</amount><recipient Fname=\"A\"/>"
           "<amount currency=\"840\">2.00</amount><recipient Lname=\"B\"/>"
           "<extra><amount>3</amount><recipient Fname=\"C\"/></extra></moneyTransfer></moneyTransfers>"
        << QStringList{"a|4|840|0|2|  B |"};
    // The names stay empty because fname and LNAME are not spelled Fname and Lname. Attributes are
    // collected from any level below the recipient, but the capitalised Attribute tag is passed
    // over.
    QTest::newRow("attributes at any depth, name attributes exact")
        << "<moneyTransfers><moneyTransfer id=\"a\"><recipient fname=\"x\" LNAME=\"y\">"
           "<documents><attribute type=\"DocumentType\" value=\"21\"/><deeper>"
           "<attribute type=\"DocumentNumber\" value=\"77\" title=\"N\"/></deeper></documents>"
           "<Attribute type=\"skipped\"/></recipient></moneyTransfer></moneyTransfers>"
        << QStringList{"a|4|643|0|0|   |DocumentType=21:,DocumentNumber=77:N"};
    // Neither this text nor the empty one below has a root element, so the list comes out empty.
    QTest::newRow("not XML") << "moneyTransfers: none" << QStringList();
    QTest::newRow("empty") << QString() << QStringList();
}

void TestMoneyTransferInfo::parseList()
{
    QFETCH(QString, xml);
    QFETCH(QStringList, transfers);

    MoneyTransferList list;
    list.parseMoneyTransferList(xml);
    QCOMPARE(describe(list), transfers);
}

void TestMoneyTransferInfo::amountRead_data()
{
    QTest::addColumn<QString>("transfer");
    QTest::addColumn<bool>("read");
    QTest::addColumn<qint64>("cents");
    QTest::addColumn<QString>("came");

    const auto with = [](const QString& amount) {
        return QStringLiteral("<moneyTransfer id=\"a\"><amount currency=\"643\">%1</amount></moneyTransfer>")
            .arg(amount);
    };
    const auto withTwo = [](const QString& first, const QString& second) {
        return QStringLiteral("<moneyTransfer id=\"a\"><amount>%1</amount><amount>%2</amount></moneyTransfer>")
            .arg(first, second);
    };
    QTest::newRow("two decimals") << with("1500.05") << true << qint64(150005) << "\"1500.05\"";
    QTest::newRow("one decimal, blanks around") << with(" 10.5 ") << true << qint64(1050) << "\"10.5\"";
    QTest::newRow("no point") << with("1500") << true << qint64(150000) << "\"1500\"";
    // A genuine zero is read and has 0 cents; the unread rows below have 0 cents too, so only the
    // flag separates them.
    QTest::newRow("zero") << with("0") << true << qint64(0) << "\"0\"";
    // The largest whole part accepted, thirteen digits, gives 999999999999999 cents. One digit
    // more is refused, as the fourteen-digit row shows.
    QTest::newRow("thirteen whole digits") << with("9999999999999.99") << true << qint64(999999999999999)
                                           << "\"9999999999999.99\"";
    // A third decimal is neither rounded nor cut off: the whole amount counts as not read.
    QTest::newRow("a fraction of a kopeck") << with("1500.135") << false << qint64(0) << "\"1500.135\"";
    QTest::newRow("exponent") << with("1e3") << false << qint64(0) << "\"1e3\"";
    QTest::newRow("exponent past any amount") << with("1e20") << false << qint64(0) << "\"1e20\"";
    QTest::newRow("fourteen whole digits") << with("10000000000000") << false << qint64(0) << "\"10000000000000\"";
    QTest::newRow("negative") << with("-5") << false << qint64(0) << "\"-5\"";
    QTest::newRow("plus sign") << with("+5") << false << qint64(0) << "\"+5\"";
    QTest::newRow("point without kopecks") << with("5.") << false << qint64(0) << "\"5.\"";
    QTest::newRow("decimal comma") << with("1500,00") << false << qint64(0) << "\"1500,00\"";
    QTest::newRow("no number") << with("abc") << false << qint64(0) << "\"abc\"";
    QTest::newRow("infinite") << with("inf") << false << qint64(0) << "\"inf\"";
    // An empty element came as a pair of quotes, while a transfer with no amount element came as
    // nothing at all.
    QTest::newRow("empty") << with(QString()) << false << qint64(0) << "\"\"";
    QTest::newRow("no amount") << QStringLiteral("<moneyTransfer id=\"a\"/>") << false << qint64(0) << QString();
    // Only the first 40 of the 60 digits are kept, with an ellipsis before the closing quote.
    QTest::newRow("cut short when long") << with(QString(60, QLatin1Char('7'))) << false << qint64(0)
                                         << "\"" + QString(40, QLatin1Char('7')) + "\u2026\"";
    // Agreement is judged by value, not by spelling: both texts make 150010 cents.
    QTest::newRow("two that agree") << withTwo("1500.10", "1500.1") << true << qint64(150010)
                                    << "\"1500.10\", \"1500.1\"";
    // One kopeck apart is enough to leave the amount unread, and neither value is preferred. Both
    // texts are kept in document order.
    QTest::newRow("two that disagree") << withTwo("1500.00", "1500.01") << false << qint64(0)
                                       << "\"1500.00\", \"1500.01\"";
    // A single unreadable amount spoils the whole, whether it comes first, as here, or last, as in
    // the next row.
    QTest::newRow("the first not read") << withTwo("abc", "1500.00") << false << qint64(0) << "\"abc\", \"1500.00\"";
    QTest::newRow("the last not read") << withTwo("10", "ten") << false << qint64(0) << "\"10\", \"ten\"";
}

void TestMoneyTransferInfo::amountRead()
{
    QFETCH(QString, transfer);
    QFETCH(bool, read);
    QFETCH(qint64, cents);
    QFETCH(QString, came);

    MoneyTransferList list;
    list.parseMoneyTransferList(QStringLiteral("<moneyTransfers>%1</moneyTransfers>").arg(transfer));
    // Must come before first(), which may not be called on an empty list; a failed comparison
    // leaves the function here.
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().amount.isRead(), read);
    QCOMPARE(list.first().amount.cents(), cents);
    QCOMPARE(list.first().amount.cameAs(), came);
}

// The same list is parsed three times: a and b give way to c instead of being joined by it, and
// broken XML empties the list rather than leaving c behind.
void TestMoneyTransferInfo::parseReplacesTheList()
{
    MoneyTransferList list;
    list.parseMoneyTransferList("<moneyTransfers><moneyTransfer id=\"a\"/><moneyTransfer id=\"b\"/></moneyTransfers>");
    QCOMPARE(list.size(), 2);
    list.parseMoneyTransferList("<moneyTransfers><moneyTransfer id=\"c\"/></moneyTransfers>");
    QCOMPARE(describe(list), QStringList{"c|4|643|0|0|   |"});
    list.parseMoneyTransferList("<broken");
    QVERIFY(list.isEmpty());
}

void TestMoneyTransferInfo::partsIgnoreOtherNodes()
{
    MoneyTransferInfo transfer;
    transfer.id = QStringLiteral("kept");
    // A null node, an element with another tag and a text node must all leave the fields as they
    // were. The id set beforehand would show a reset as well as an overwrite.
    transfer.parseMoneyTransfer(QDomNode());
    transfer.parseMoneyTransfer(element("<transfer id=\"other\"/>"));
    transfer.parseMoneyTransfer(element("<x>text</x>").firstChild());
    QCOMPARE(transfer.id, QStringLiteral("kept"));
    // Called directly, each part accepts its own tag in any letter case; the same holds for the
    // recipient and the attribute below.
    transfer.parseMoneyTransfer(element("<MoneyTransfer id=\"any case\"/>"));
    QCOMPARE(transfer.id, QStringLiteral("any case"));

    MoneyTransferRecipient recipient;
    recipient.fname = QStringLiteral("kept");
    recipient.parseRecipient(element("<sender Fname=\"other\"/>"));
    QCOMPARE(recipient.fname, QStringLiteral("kept"));
    recipient.parseRecipient(element("<Recipient Fname=\"Anna\"/>"));
    QCOMPARE(recipient.fname, QStringLiteral("Anna"));

    MoneyTransferAttribute attribute;
    attribute.type = QStringLiteral("kept");
    attribute.parseTransferAttribute(element("<field type=\"other\"/>"));
    QCOMPARE(attribute.type, QStringLiteral("kept"));
    attribute.parseTransferAttribute(element("<ATTRIBUTE type=\"DocumentType\"/>"));
    QCOMPARE(attribute.type, QStringLiteral("DocumentType"));
}

void TestMoneyTransferInfo::findAttributeByType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("value");

    QTest::newRow("exact") << "DocumentType" << "21";
    QTest::newRow("lower case") << "documenttype" << "21";
    // Two attributes differ only in the case of their type, so both match DocumentNumber and the
    // earlier one has to win.
    QTest::newRow("first of two") << "DocumentNumber" << "first";
    QTest::newRow("missing") << "Birthplace" << QString();
}

void TestMoneyTransferInfo::findAttributeByType()
{
    QFETCH(QString, type);
    QFETCH(QString, value);

    MoneyTransferRecipient recipient;
    recipient.parseRecipient(element("<recipient><attribute type=\"DocumentType\" value=\"21\" title=\"t\"/>"
                                     "<attribute type=\"DocumentNumber\" value=\"first\"/>"
                                     "<attribute type=\"documentnumber\" value=\"second\"/></recipient>"));
    // The leading :: is required: inside this class the plain name means the test slot, which
    // hides the free function.
    const MoneyTransferAttribute found = ::findAttributeByType(recipient, type);
    QCOMPARE(found.value, value);
    // Only the row with the missing type expects no value; the attribute returned then has to be
    // blank in its type and title too.
    if (value.isEmpty())
        QVERIFY(found.type.isEmpty() && found.title.isEmpty());
}

// No application object is created, as parsing strings needs no event loop.
QTEST_APPLESS_MAIN(TestMoneyTransferInfo)

#include "tst_moneytransferinfo.moc"
