/*
 * Checks that a payment's data in XML is read alike whatever its shape. Each table row is given to
 * PaymentXml::dataFromXml, which must return the listed entries, and to PlainDataReader::read,
 * whose answer says whether the text has the plain shape it can read by hand. The last test goes
 * the other way round: what PaymentXml::dataToXml writes must have that plain shape and give back
 * the same values.
 */
#include <dbworker/paymentxml.h>
#include <dbworker/plaindatareader.h>

#include <QtTest>

namespace {

// The entries as "name|type|caption|value", the fields, then "service:" and
// the service fields.
QStringList shown(const FieldShortInfoList &fields, const FieldShortInfoList &serviceFields)
{
    // The four values go in through one arg() call, which fills all places in a single pass, so a
    // value that holds %1 itself is not filled again.
    QStringList lines;
    for (const FieldShortInfo &field : fields)
        lines << QStringLiteral("%1|%2|%3|%4").arg(field.name, field.type, field.caption, field.value);
    for (const FieldShortInfo &field : serviceFields)
        lines << QStringLiteral("service:%1|%2|%3|%4").arg(field.name, field.type, field.caption, field.value);
    return lines;
}

} // namespace

class TestPaymentXml : public QObject
{
    Q_OBJECT

private slots:
    // A payment's data as a full XML parser reads it, whether its shape is
    // the plain one read by hand or not.
    void dataRead_data();
    void dataRead();
    // Whatever a payment's fields hold, the data the worker writes is read
    // by hand, and back as it was written.
    void writtenDataIsReadByHand();
};

void TestPaymentXml::dataRead_data()
{
    // The plain column is the answer expected of the hand reader; the entries must come out of
    // dataFromXml whether it is true or false.
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("plain");
    QTest::addColumn<QStringList>("entries");

    // The first field has no caption, so its third part stays empty: account|text||4455.
    QTest::newRow("as written") << "<data>\n <field name=\"account\" type=\"text\">4455</field>\n <service_field "
                                   "caption=\"Title\" name=\"providerTitle\" type=\"text\">Water &amp; Co"
                                   "</service_field>\n</data>\n"
                                << true
                                << QStringList{"account|text||4455", "service:providerTitle|text|Title|Water & Co"};
    // Text of white space alone counts as empty, but spaces around other text are kept, as " pad "
    // shows.
    QTest::newRow("empty and white space") << "<data><field name=\"a\" type=\"text\"/><field name=\"b\" type=\"text\">"
                                              "  \n </field><field name='c' type='list'> pad </field></data>"
                                           << true << QStringList{"a|text||", "b|text||", "c|list|| pad "};
    QTest::newRow("other elements passed over")
        << "<data attr=\"1\" ><note>x</note><field  name = \"a\"  >1</field >\n</data >" << true
        << QStringList{"a|||1"};
    QTest::newRow("every named reference")
        << "<data><field name=\"q &quot;x&quot;\" type=\"&lt;&gt;\">&apos;&amp;</field></data>" << true
        << QStringList{"q \"x\"|<>||'&"};
    QTest::newRow("cyrillic") << "<data><field name=\"fio\">Иванов Пётр</field></data>" << true
                              << QStringList{"fio|||Иванов Пётр"};
    // A root without entries is still plain, unlike the empty text further down: the same empty
    // list, but true.
    QTest::newRow("no entries") << "<data/>" << true << QStringList();

    // From here the hand reader declines and dataFromXml must still find the entries. White space
    // counts as empty after references are resolved too: &#32; alone gives an empty value.
    QTest::newRow("character references") << "<data><field name=\"a\">a&#32;b</field><field name=\"b\">&#32;</field>"
                                             "</data>"
                                          << false << QStringList{"a|||a b", "b|||"};
    QTest::newRow("declaration and comments")
        << "<?xml version=\"1.0\"?><!-- kept --><data><field name=\"a\">v<!-- c -->w</field></data>" << false
        << QStringList{"a|||vw"};
    QTest::newRow("cdata") << "<data><field name=\"a\"><![CDATA[<b>]]></field></data>" << false
                           << QStringList{"a|||<b>"};
    QTest::newRow("nested element") << "<data><field name=\"a\">x<b>y</b></field></data>" << false
                                    << QStringList{"a|||xy"};
    QTest::newRow("attribute twice") << "<data><field name=\"a\" name=\"b\">1</field></data>" << false
                                     << QStringList{"b|||1"};
    QTest::newRow("carriage returns") << "<data>\r\n<field name=\"a\">1\r\n2</field></data>" << false
                                      << QStringList{"a|||1\r\n2"};
    QTest::newRow("prefixed element") << "<data><x:field name=\"a\">1</x:field></data>" << false << QStringList();

    QTest::newRow("no xml") << "garbage" << false << QStringList();
    QTest::newRow("empty") << "" << false << QStringList();
    // The field is complete, yet no entry is returned: what was read before an error in the XML is
    // dropped.
    QTest::newRow("root not closed") << "<data><field name=\"a\">1</field>" << false << QStringList();
    QTest::newRow("element not closed") << "<data><field name=\"a\">1</data>" << false << QStringList();
    QTest::newRow("second root") << "<data></data><more/>" << false << QStringList();
    // XML does not allow ]]> in text unescaped; the writer's test below has the same three
    // characters as a value.
    QTest::newRow("end of cdata in text") << "<data><field name=\"a\">x]]>y</field></data>" << false
                                          << QStringList();
    QTest::newRow("reference not closed") << "<data><field name=\"a\">a &amp b</field></data>" << false
                                          << QStringList();
}

void TestPaymentXml::dataRead()
{
    QFETCH(QString, xml);
    QFETCH(bool, plain);
    QFETCH(QStringList, entries);

    FieldShortInfoList fields;
    FieldShortInfoList serviceFields;
    PaymentXml::dataFromXml(xml, fields, serviceFields);
    QCOMPARE(shown(fields, serviceFields), entries);
    QVector<PlainDataReader::Entry> read;
    QCOMPARE(PlainDataReader::read(xml, read), plain);
}

void TestPaymentXml::writtenDataIsReadByHand()
{
    FieldList fields;
    // Values that need escaping or could get lost: the five characters with named references, a
    // line break, the end of a CDATA section, and no text.
    for (const QString &value : {QStringLiteral("A & B <c> \"d\" 'e'"), QStringLiteral("Иванов\nПётр"),
                                 QStringLiteral("]]>"), QString()}) {
        Field field;
        // The size before the append numbers them f0 to f3.
        field.name = QStringLiteral("f%1").arg(fields.size());
        field.type = QStringLiteral("text");
        field.value = value;
        fields.append(field);
    }
    FieldShortInfo title;
    title.name = QStringLiteral("providerTitle");
    title.type = QStringLiteral("text");
    title.caption = QStringLiteral("Name & \"title\"");
    title.value = QStringLiteral("Water <Co>");
    const QString xml = PaymentXml::dataToXml(fields, {title});

    QVector<PlainDataReader::Entry> read;
    QVERIFY2(PlainDataReader::read(xml, read), qPrintable(xml));
    FieldList fieldsRead;
    FieldShortInfoList serviceFieldsRead;
    PaymentXml::dataFromXml(xml, fieldsRead, serviceFieldsRead);
    QCOMPARE(fieldsRead.size(), fields.size());
    // The sizes were compared first: a failed QCOMPARE leaves the test, so at(i) stays in range.
    // The null value may come back empty, as QString compares the two as equal.
    for (int i = 0; i < fields.size(); ++i)
        QCOMPARE(fieldsRead.at(i).value, fields.at(i).value);
    QCOMPARE(serviceFieldsRead.size(), 1);
    QCOMPARE(serviceFieldsRead.first().caption, title.caption);
    QCOMPARE(serviceFieldsRead.first().value, title.value);
}

QTEST_GUILESS_MAIN(TestPaymentXml)
#include "tst_paymentxml.moc"
