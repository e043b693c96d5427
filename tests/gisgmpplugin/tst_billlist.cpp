/*
 * Checks how the bills and the description are read from an answer's attributes. Each row of the
 * data function holds one answer with the numbers, the first bill and the description expected of
 * it, and parse() runs once a row on a new list, so rows cannot affect each other. A separate case
 * parses two answers into one list, to show that the second replaces the first. The helper turns a
 * bill into text lines, so that a failed comparison is of plain strings.
 */
#include <gisgmp/billlist.h>

#include <QtTest>

namespace {

// A bill's attributes as "name=value" lines, in their order.
QStringList lines(const BillInfo& bill)
{
    QStringList result;
    // Keeps the order of the bill itself. The expected lists are therefore in name order, as
    // BillFor before BillNumber, even where the JSON has them the other way round.
    for (const Attribute& attribute : bill)
        result << attribute.name + QLatin1Char('=') + attribute.value;
    return result;
}

} // namespace

// The bills of a GIS GMP answer: "charges" as a JSON array of objects,
// keyed by their number, and the answer's description.
class TestBillList : public QObject
{
    Q_OBJECT

private slots:
    void parse_data();
    void parse();
    void descriptionBelongsToItsAnswer();
};

void TestBillList::parse_data()
{
    QTest::addColumn<AttributeList>("answer");
    QTest::addColumn<QStringList>("numbers");
    // The first bill's attributes (of the first number), as "name=value".
    QTest::addColumn<QStringList>("firstBill");
    QTest::addColumn<QString>("description");

    const QString charges = QStringLiteral("charges");
    // A JSON number becomes text with two decimals, 100.5 as "100.50", while a JSON string is
    // taken as it is.
    QTest::newRow("string number, amount with two decimals")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "A1", "ChargeAmount": 100.5}])")}}
        << QStringList{QStringLiteral("A1")}
        << QStringList{QStringLiteral("BillNumber=A1"), QStringLiteral("ChargeAmount=100.50")} << QString();
    // The third decimal must survive: rounding here would turn an amount that is no whole number
    // of kopecks into one that looks payable.
    QTest::newRow("amount with a fraction of a kopeck as it reads")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "A1", "ChargeAmount": 100.555}])")}}
        << QStringList{QStringLiteral("A1")}
        << QStringList{QStringLiteral("BillNumber=A1"), QStringLiteral("ChargeAmount=100.555")} << QString();
    // The two-decimal form holds for a numeric bill number too, so the bill is looked up as
    // "12345.00", not as "12345".
    QTest::newRow("number as the bill number")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": 12345}])")}}
        << QStringList{QStringLiteral("12345.00")} << QStringList{QStringLiteral("BillNumber=12345.00")} << QString();
    QTest::newRow("later bill of a number wins")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "A1", "BillFor": "first"},
                                                      {"BillNumber": "A1", "BillFor": "second"}])")}}
        << QStringList{QStringLiteral("A1")}
        << QStringList{QStringLiteral("BillFor=second"), QStringLiteral("BillNumber=A1")} << QString();
    QTest::newRow("bills without a number dropped")
        << AttributeList{{charges, QStringLiteral(R"([{"ChargeAmount": 5}, {"BillNumber": "", "ChargeAmount": 6},
                                                      {"BillNumber": "K1"}])")}}
        << QStringList{QStringLiteral("K1")} << QStringList{QStringLiteral("BillNumber=K1")} << QString();
    // A null number counts as a missing one. With no numbers expected, parse() then asks for the
    // bill of a null string and must get an empty one.
    QTest::newRow("no bill has a number")
        << AttributeList{{charges, QStringLiteral(R"([{"ChargeAmount": 5}, {"BillNumber": null}])")}}
        << QStringList() << QStringList() << QString();
    // Names are matched without regard to case but kept as they came: the line expected is
    // "billnumber=b1".
    QTest::newRow("names in any case")
        << AttributeList{{QStringLiteral("Charges"), QStringLiteral(R"([{"billnumber": "b1"}, {"BILLNUMBER": "b2"}])")},
                         {QStringLiteral("DESCRIPTION"), QStringLiteral("Found")}}
        << QStringList{QStringLiteral("b1"), QStringLiteral("b2")} << QStringList{QStringLiteral("billnumber=b1")}
        << QStringLiteral("Found");
    // The inner attributes join the bill under their own names, without "Payee". The number 7
    // leaves its name with no text, as "Code=".
    QTest::newRow("nested object: its strings only")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "N1", "Payee": {"Name": "X", "Code": 7}}])")}}
        << QStringList{QStringLiteral("N1")}
        << QStringList{QStringLiteral("BillNumber=N1"), QStringLiteral("Code="), QStringLiteral("Name=X")} << QString();
    // Unlike the nested number above, these leave no attribute at all, not even a name.
    QTest::newRow("booleans, null and arrays ignored")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "F1", "Paid": false, "Urgent": true,
                                                      "Note": null, "Parts": ["a", 1]}])")}}
        << QStringList{QStringLiteral("F1")} << QStringList{QStringLiteral("BillNumber=F1")} << QString();
    // Compared character by character, "B10" comes before "B9" because '1' is less than '9', and
    // capitals come before "a1".
    QTest::newRow("character-code order")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "a1"}, {"BillNumber": "B9"},
                                                      {"BillNumber": "Z1"}, {"BillNumber": "B10"}])")}}
        << QStringList{QStringLiteral("B10"), QStringLiteral("B9"), QStringLiteral("Z1"), QStringLiteral("a1")}
        << QStringList{QStringLiteral("BillNumber=B10")} << QString();
    QTest::newRow("two charges attributes add up")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "A1"}])")},
                         {charges, QStringLiteral(R"([{"BillNumber": "A2"}])")}}
        << QStringList{QStringLiteral("A1"), QStringLiteral("A2")} << QStringList{QStringLiteral("BillNumber=A1")}
        << QString();
    // The array is cut off before its closing brackets, so not even its first bill is taken, yet
    // the description is still read.
    QTest::newRow("no JSON")
        << AttributeList{{charges, QStringLiteral("[{\"BillNumber\": \"A1\"")},
                         {QStringLiteral("description"), QStringLiteral("Nothing found")}}
        << QStringList() << QStringList() << QStringLiteral("Nothing found");
    QTest::newRow("empty charges") << AttributeList{{charges, QString()}} << QStringList() << QStringList() << QString();
    QTest::newRow("empty array") << AttributeList{{charges, QStringLiteral("[]")}} << QStringList() << QStringList()
                                 << QString();
    // A single object is not treated as an array of one bill.
    QTest::newRow("no array") << AttributeList{{charges, QStringLiteral(R"({"BillNumber": "A1"})")}} << QStringList()
                              << QStringList() << QString();
    // The unusable elements are skipped one by one, and the bill after them is still found.
    QTest::newRow("elements that are no objects")
        << AttributeList{{charges, QStringLiteral(R"(["A1", 5, {}, {"BillNumber": "A2"}])")}}
        << QStringList{QStringLiteral("A2")} << QStringList{QStringLiteral("BillNumber=A2")} << QString();
    QTest::newRow("text of the bill as UTF-8")
        << AttributeList{{charges, QStringLiteral(R"([{"BillNumber": "Ж1", "BillFor": "Госпошлина"}])")}}
        << QStringList{QStringLiteral("Ж1")}
        << QStringList{QStringLiteral("BillFor=Госпошлина"), QStringLiteral("BillNumber=Ж1")} << QString();
    QTest::newRow("other attributes ignored")
        << AttributeList{{QStringLiteral("bills"), QStringLiteral(R"([{"BillNumber": "A1"}])")}} << QStringList()
        << QStringList() << QString();
}

void TestBillList::parse()
{
    QFETCH(AttributeList, answer);
    QFETCH(QStringList, numbers);
    QFETCH(QStringList, firstBill);
    QFETCH(QString, description);

    BillList bills;
    bills.parse(answer);
    QCOMPARE(bills.numbers(), numbers);
    QCOMPARE(bills.isEmpty(), numbers.isEmpty());
    // value(0) gives a null string for an empty list, where at(0) would assert, so rows without
    // bills can run through the same line.
    QCOMPARE(lines(bills.bill(numbers.value(0))), firstBill);
    QCOMPARE(bills.description(), description);
    QVERIFY(bills.bill(QStringLiteral("no such bill")).isEmpty());
}

void TestBillList::descriptionBelongsToItsAnswer()
{
    BillList bills;
    bills.parse({{QStringLiteral("charges"), QStringLiteral(R"([{"BillNumber": "A1"}])")},
                 {QStringLiteral("description"), QStringLiteral("One charge")}});
    QCOMPARE(bills.description(), QStringLiteral("One charge"));

    // Parsed into the same list on purpose: this answer has neither bills nor a description, so
    // whatever is left would be from the answer before.
    bills.parse({{QStringLiteral("charges"), QStringLiteral("[]")}});
    QVERIFY(bills.isEmpty());
    QCOMPARE(bills.description(), QString());
}

QTEST_APPLESS_MAIN(TestBillList)

#include "tst_billlist.moc"
