#include <grantmoneytransfer/moneytransferinfo.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// One transfer as "id|status|currency|fee|amount|Fname Mname Lname Birthday|type=value:title,...".
QString describe(const MoneyTransferInfo& transfer)
{
    QStringList attributes;
    for (const MoneyTransferAttribute& attribute : transfer.recipient.attributes)
        attributes << attribute.type + QLatin1Char('=') + attribute.value + QLatin1Char(':') + attribute.title;
    const MoneyTransferRecipient& recipient = transfer.recipient;
    return QStringList{transfer.id,
                       QString::number(transfer.status),
                       QString::number(transfer.currency),
                       QString::number(transfer.fee),
                       QString::number(transfer.amount),
                       QStringList{recipient.fname, recipient.mname, recipient.lname, recipient.birthday}.join(' '),
                       attributes.join(',')}
        .join('|');
}

QStringList describe(const MoneyTransferList& transfers)
{
    QStringList lines;
    for (const MoneyTransferInfo& transfer : transfers)
        lines << describe(transfer);
    return lines;
}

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
    // An amount is read only from a number written with a point: anything
    // else is an amount not read, never one of 0.
    void amountRead_data();
    void amountRead();
    void parseReplacesTheList();
    void partsIgnoreOtherNodes();
    void findAttributeByType_data();
    void findAttributeByType();
};

void TestMoneyTransferInfo::parseList_data()
{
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
    QTest::newRow("root name in any letter case, transfers in document order")
        << "<MONEYTRANSFERS><moneyTransfer id=\"a\" code=\"blocked\"/><group>"
           "<moneyTransfer id=\"b\" code=\"ERROR\"/></group><moneyTransfer id=\"c\" code=\"Processing\"/>"
           "</MONEYTRANSFERS>"
        << QStringList{"a|0|643|0|0|   |", "b|2|643|0|0|   |", "c|3|643|0|0|   |"};
    QTest::newRow("transfer tag is exact")
        << "<moneyTransfers><moneytransfer id=\"a\"/><MoneyTransfer id=\"b\"/></moneyTransfers>" << QStringList();
    QTest::newRow("other root") << "<transfers><moneyTransfer id=\"a\"/></transfers>" << QStringList();
    QTest::newRow("unknown, empty or no code")
        << "<moneyTransfers><moneyTransfer id=\"a\" code=\"paid\"/><moneyTransfer id=\"b\" code=\"\"/>"
           "<moneyTransfer id=\"c\"/></moneyTransfers>"
        << QStringList{"a|4|643|0|0|   |", "b|4|643|0|0|   |", "c|4|643|0|0|   |"};
    QTest::newRow("decimal comma reads as 0")
        << "<moneyTransfers><moneyTransfer id=\"a\"><amount currency=\"643\" fee=\"1,5\">1500,05</amount>"
           "</moneyTransfer></moneyTransfers>"
        << QStringList{"a|4|643|0|0|   |"};
    QTest::newRow("amount without currency, text with blanks")
        << "<moneyTransfers><moneyTransfer id=\"a\"><AMOUNT fee=\"2\"> 10.5 </AMOUNT></moneyTransfer>"
           "</moneyTransfers>"
        << QStringList{"a|4|0|2|10.5|   |"};
    QTest::newRow("currency not a number, amount not a number")
        << "<moneyTransfers><moneyTransfer id=\"a\"><amount currency=\"RUB\">inf</amount></moneyTransfer>"
           "</moneyTransfers>"
        << QStringList{"a|4|0|0|0|   |"};
    QTest::newRow("last amount and recipient win, nested ones do not count")
        << "<moneyTransfers><moneyTransfer id=\"a\"><amount>1</amount><recipient Fname=\"A\"/>"
           "<amount currency=\"840\">2</amount><recipient Lname=\"B\"/>"
           "<extra><amount>3</amount><recipient Fname=\"C\"/></extra></moneyTransfer></moneyTransfers>"
        << QStringList{"a|4|840|0|2|  B |"};
    QTest::newRow("attributes at any depth, name attributes exact")
        << "<moneyTransfers><moneyTransfer id=\"a\"><recipient fname=\"x\" LNAME=\"y\">"
           "<documents><attribute type=\"DocumentType\" value=\"21\"/><deeper>"
           "<attribute type=\"DocumentNumber\" value=\"77\" title=\"N\"/></deeper></documents>"
           "<Attribute type=\"skipped\"/></recipient></moneyTransfer></moneyTransfers>"
        << QStringList{"a|4|643|0|0|   |DocumentType=21:,DocumentNumber=77:N"};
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
    QTest::addColumn<double>("amount");

    const auto with = [](const QString& amount) {
        return QStringLiteral("<moneyTransfer id=\"a\"><amount currency=\"643\">%1</amount></moneyTransfer>")
            .arg(amount);
    };
    QTest::newRow("decimal point") << with("1500.05") << true << 1500.05;
    QTest::newRow("blanks around") << with(" 10.5 ") << true << 10.5;
    QTest::newRow("zero") << with("0") << true << 0.0;
    QTest::newRow("negative") << with("-5") << true << -5.0;
    QTest::newRow("decimal comma") << with("1500,00") << false << 0.0;
    QTest::newRow("no number") << with("abc") << false << 0.0;
    QTest::newRow("infinite") << with("inf") << false << 0.0;
    QTest::newRow("empty") << with(QString()) << false << 0.0;
    QTest::newRow("no amount") << QStringLiteral("<moneyTransfer id=\"a\"/>") << false << 0.0;
    QTest::newRow("last amount not read")
        << QStringLiteral("<moneyTransfer id=\"a\"><amount>10</amount><amount>ten</amount></moneyTransfer>") << false
        << 0.0;
    QTest::newRow("last amount read")
        << QStringLiteral("<moneyTransfer id=\"a\"><amount>ten</amount><amount>10</amount></moneyTransfer>") << true
        << 10.0;
}

void TestMoneyTransferInfo::amountRead()
{
    QFETCH(QString, transfer);
    QFETCH(bool, read);
    QFETCH(double, amount);

    MoneyTransferList list;
    list.parseMoneyTransferList(QStringLiteral("<moneyTransfers>%1</moneyTransfers>").arg(transfer));
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.first().amountRead, read);
    QCOMPARE(list.first().amount, amount);
}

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
    transfer.parseMoneyTransfer(QDomNode());
    transfer.parseMoneyTransfer(element("<transfer id=\"other\"/>"));
    transfer.parseMoneyTransfer(element("<x>text</x>").firstChild());
    QCOMPARE(transfer.id, QStringLiteral("kept"));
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
    const MoneyTransferAttribute found = ::findAttributeByType(recipient, type);
    QCOMPARE(found.value, value);
    if (value.isEmpty())
        QVERIFY(found.type.isEmpty() && found.title.isEmpty());
}

QTEST_APPLESS_MAIN(TestMoneyTransferInfo)

#include "tst_moneytransferinfo.moc"
