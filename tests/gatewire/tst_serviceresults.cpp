#include <gatewire/findmoneytransferresult.h>
#include <gatewire/findpersonresult.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/identificationresult.h>
#include <gatewire/moneytransfercoderemindresult.h>

#include <QDomDocument>
#include <QtTest>

namespace {

QDomElement element(QDomDocument& document, const QString& xml)
{
    if (!document.setContent(xml, false))
        qFatal("bad fixture: %s", qPrintable(xml));
    return document.documentElement();
}

const char DatePattern[] = "^[0-9]{2}.((0[1-9])|(1[012])).\\d{4}$";

} // namespace

// Replies the schemes read: money transfers, persons, vouchers and client
// identification.
class tst_ServiceResults : public QObject
{
    Q_OBJECT

private slots:
    void moneyTransfersKeptAsXml();
    void moneyTransfersRoot();
    void codeRemind();
    void persons();
    void personsOfAnotherElement();
    void vouchers();
    void identification();
    void identificationNames_data();
    void identificationNames();
    void identificationDescriptors_data();
    void identificationDescriptors();
    void identificationListVariants();
    void identificationPrint();
};

void tst_ServiceResults::moneyTransfersKeptAsXml()
{
    QDomDocument document;
    FindMoneyTransferResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<moneyTransfers count=\"1\">  <transfer id=\"T1\"><recipient name=\"A &amp; B\"/>"
        "<amount>100.00</amount></transfer></moneyTransfers>"))));
    QCOMPARE(result.xml, QStringLiteral("<moneyTransfers count=\"1\">\n"
                                        "<transfer id=\"T1\">\n"
                                        "<recipient name=\"A &amp; B\"/>\n"
                                        "<amount>100.00</amount>\n"
                                        "</transfer>\n"
                                        "</moneyTransfers>\n"));
    // The text reads back to the same transfers.
    QDomDocument back;
    QVERIFY(back.setContent(result.xml));
    QCOMPARE(back.documentElement().firstChildElement().attribute(QStringLiteral("id")), QStringLiteral("T1"));
    QCOMPARE(result.print(QString()),
             QStringLiteral("<* FindMoneyTransferResult *>\n\txml='") + result.xml + QStringLiteral("'\n"));
}

void tst_ServiceResults::moneyTransfersRoot()
{
    QDomDocument document;
    FindMoneyTransferResult result;
    QVERIFY(result.init(element(document, QStringLiteral("<MONEYTRANSFERS/>"))));
    QVERIFY(!result.xml.isEmpty());
    FindMoneyTransferResult other;
    QVERIFY(!other.init(element(document, QStringLiteral("<moneyTransfer/>"))));
    QVERIFY(other.xml.isEmpty());
}

void tst_ServiceResults::codeRemind()
{
    QDomDocument document;
    MoneyTransferCodeRemindResult result;
    QVERIFY(result.init(element(document, QStringLiteral("<MoneyTransferCodeRemind/>"))));
    QVERIFY(!result.init(element(document, QStringLiteral("<moneyTransferCode/>"))));
    QCOMPARE(result.print(QStringLiteral("x")), QStringLiteral("x<* MoneyTransferCodeRemindResult *>\n"));
}

void tst_ServiceResults::persons()
{
    QDomDocument document;
    FindPersonResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<FindPerson>\n"
        "  <person id=\"1\" firstname=\"Anna\" middlename=\"B.\" lastname=\"Petrova\" phone=\"+7000\" idenlevel=\"2\"/>\n"
        "  <!-- next -->\n"
        "  <client id=\"2\" lastname=\"Sidorov\"/>\n"
        "</FindPerson>"))));
    QCOMPARE(result.persons.size(), 3);
    const PersonInfo& first = result.persons.at(0);
    QCOMPARE(first.id, QStringLiteral("1"));
    QCOMPARE(first.firstname, QStringLiteral("Anna"));
    QCOMPARE(first.middlename, QStringLiteral("B."));
    QCOMPARE(first.lastname, QStringLiteral("Petrova"));
    QCOMPARE(first.phone, QStringLiteral("+7000"));
    QCOMPARE(first.idenlevel, QStringLiteral("2"));
    // The comment gives an empty person; element names are not looked at.
    QVERIFY(result.persons.at(1).id.isEmpty());
    QVERIFY(result.persons.at(1).lastname.isEmpty());
    QCOMPARE(result.persons.at(2).lastname, QStringLiteral("Sidorov"));
    QVERIFY(result.persons.at(2).firstname.isEmpty());
    QCOMPARE(result.print(QString()), QStringLiteral("<* FindPersonResult *>\n"));
}

void tst_ServiceResults::personsOfAnotherElement()
{
    QDomDocument document;
    FindPersonResult result;
    QVERIFY(result.init(element(document, QStringLiteral("<persons><person id=\"1\"/></persons>"))));
    QVERIFY(result.persons.isEmpty());
    QVERIFY(result.init(QDomNode()));
    QVERIFY(result.persons.isEmpty());
}

void tst_ServiceResults::vouchers()
{
    QDomDocument document;
    GetVouchersResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<VOUCHERS><voucher face=\"100\" airtime=\"100 min\"/><Voucher face=\"200\" airtime=\"x\"/>"
        "<voucher face=\"300\"/><group><voucher face=\"400\" airtime=\"deep\"/></group></VOUCHERS>"))));
    QCOMPARE(result.vouchers.size(), 2);
    QCOMPARE(result.vouchers.at(0).name, QStringLiteral("100"));
    QCOMPARE(result.vouchers.at(0).value, QStringLiteral("100 min"));
    QCOMPARE(result.vouchers.at(1).name, QStringLiteral("300"));
    QVERIFY(result.vouchers.at(1).value.isEmpty());

    GetVouchersResult other;
    QVERIFY(other.init(element(document, QStringLiteral("<voucher face=\"1\" airtime=\"1\"/>"))));
    QVERIFY(other.vouchers.isEmpty());
    QCOMPARE(other.print(QString()), QStringLiteral("<* GetVouchersResult *>\n"));
}

void tst_ServiceResults::identification()
{
    QDomDocument document;
    IdentificationResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<Identification>"
        "<missingfields>"
        "<text id=\"fname\" title=\"First name\" optional=\"false\" min=\"2\" max=\"40\" regexp=\"^\\w+$\" format=\"X\"/>"
        "<photo id=\"photo\" title=\"Photo\"/>"
        "<text title=\"nameless\"/>"
        "</missingfields>"
        "<person id=\"P-77\"/>"
        "</Identification>"))));
    QCOMPARE(result.personId, QStringLiteral("P-77"));
    QCOMPARE(result.missingFields.size(), 2);

    const Field& name = result.missingFields.at(0);
    QCOMPARE(name.name, QStringLiteral("fname"));
    QCOMPARE(name.caption, QStringLiteral("First name"));
    QCOMPARE(name.type, QStringLiteral("text"));
    QVERIFY(name.required);
    QCOMPARE(name.minLength, 2);
    QCOMPARE(name.maxLength, 40);
    QCOMPARE(name.regexp, QStringLiteral("^\\w+$"));
    QCOMPARE(name.format, QStringLiteral("X"));
    QCOMPARE(name.tabOrder, 0);
    QVERIFY(name.value.isEmpty());

    const Field& photo = result.missingFields.at(1);
    QCOMPARE(photo.type, QStringLiteral("photo"));
    QVERIFY(!photo.required);
}

void tst_ServiceResults::identificationNames_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<int>("fields");
    QTest::addColumn<QString>("personId");
    QTest::newRow("missingfields in capitals")
        << "<identification><MissingFields><text id=\"a\"/></MissingFields><Person id=\"1\"/></identification>" << 0
        << "";
    QTest::newRow("another root")
        << "<ident><missingfields><text id=\"a\"/></missingfields><person id=\"1\"/></ident>" << 0 << "";
    QTest::newRow("person without id") << "<identification><person/></identification>" << 0 << "";
    QTest::newRow("two lists add up")
        << "<identification><missingfields><text id=\"a\"/></missingfields>"
           "<missingfields><text id=\"b\"/><!-- c --></missingfields></identification>"
        << 2 << "";
}

void tst_ServiceResults::identificationNames()
{
    QFETCH(QString, xml);
    QFETCH(int, fields);
    QFETCH(QString, personId);
    QDomDocument document;
    IdentificationResult result;
    QVERIFY(result.init(element(document, xml)));
    QCOMPARE(result.missingFields.size(), fields);
    QCOMPARE(result.personId, personId);
}

void tst_ServiceResults::identificationDescriptors_data()
{
    QTest::addColumn<QString>("descriptor");
    QTest::addColumn<bool>("required");
    QTest::addColumn<QString>("regexp");
    QTest::addColumn<QString>("format");

    QTest::newRow("date without regexp") << "<date id=\"d\"/>" << false << QString::fromLatin1(DatePattern)
                                         << "00.00.0000;1;_";
    QTest::newRow("date with empty regexp") << "<date id=\"d\" regexp=\"\" format=\"F\"/>" << false
                                            << QString::fromLatin1(DatePattern) << "00.00.0000;1;_";
    QTest::newRow("date with its own regexp") << "<date id=\"d\" regexp=\"^\\d+$\" format=\"F\"/>" << false
                                              << "^\\d+$" << "F";
    QTest::newRow("Date in capitals is no date") << "<Date id=\"d\"/>" << false << "" << "";
    QTest::newRow("optional FALSE") << "<text id=\"t\" optional=\"FALSE\"/>" << true << "" << "";
    QTest::newRow("optional no") << "<text id=\"t\" optional=\"no\"/>" << false << "" << "";
    QTest::newRow("optional true") << "<text id=\"t\" optional=\"true\"/>" << false << "" << "";
    QTest::newRow("regex is not regexp") << "<text id=\"t\" regex=\"x\"/>" << false << "" << "";
}

void tst_ServiceResults::identificationDescriptors()
{
    QFETCH(QString, descriptor);
    QFETCH(bool, required);
    QFETCH(QString, regexp);
    QFETCH(QString, format);
    QDomDocument document;
    IdentificationResult result;
    QVERIFY(result.init(element(
        document, QStringLiteral("<identification><missingfields>%1</missingfields></identification>").arg(descriptor))));
    QCOMPARE(result.missingFields.size(), 1);
    const Field& field = result.missingFields.at(0);
    QCOMPARE(field.required, required);
    QCOMPARE(field.regexp, regexp);
    QCOMPARE(field.format, format);
}

void tst_ServiceResults::identificationListVariants()
{
    QDomDocument document;
    IdentificationResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<identification><missingfields><list id=\"doc\">"
        "<item key=\"21\">Passport</item><ITEM>No key</ITEM><group><item key=\"deep\">not taken</item></group>"
        "</list><List id=\"doc2\"><item key=\"1\">x</item></List></missingfields></identification>"))));
    QCOMPARE(result.missingFields.size(), 2);
    const AttributeList& variants = result.missingFields.at(0).variants;
    QCOMPARE(variants.size(), 2);
    QCOMPARE(variants.at(0).name, QStringLiteral("21"));
    QCOMPARE(variants.at(0).value, QStringLiteral("Passport"));
    QVERIFY(variants.at(1).name.isEmpty());
    QCOMPARE(variants.at(1).value, QStringLiteral("No key"));
    // "List" is a type of its own, not a list.
    QVERIFY(result.missingFields.at(1).variants.isEmpty());
}

void tst_ServiceResults::identificationPrint()
{
    QDomDocument document;
    IdentificationResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<identification><missingfields><text id=\"a\" optional=\"false\"/><text id=\"b\"/>"
        "<text id=\"c\" optional=\"false\"/></missingfields></identification>"))));
    QCOMPARE(result.print(QString()), QStringLiteral("<* IdentificationResult *>\n\txml='ac'\n"));
}

QTEST_GUILESS_MAIN(tst_ServiceResults)
#include "tst_serviceresults.moc"
