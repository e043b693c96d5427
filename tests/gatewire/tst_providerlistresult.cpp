/*
 * Checks how ProviderListResult turns a provlist element into lists of groups, providers and
 * logos. Most tests parse XML text with element(), hand the root to init() and compare the public
 * lists with expected values; two go through Response instead, and one builds its elements by
 * hand. Many of them read the same fixture, Catalogue, so its order and its odd entries are part
 * of what they expect. Each test makes its own document and result, so the tests can run in any
 * order.
 */
#include <gatewire/providerlistresult.h>
#include <gatewire/response.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// Parses into the caller's document, so that the tree stays alive while the test uses the returned
// root. The false switches namespace processing off. A second call with the same document replaces
// its earlier content. Text that does not parse ends the whole program, since a broken fixture
// says nothing about the code under test.
QDomElement element(QDomDocument& document, const QString& xml)
{
    if (!document.setContent(xml, false))
        qFatal("bad fixture: %s", qPrintable(xml));
    return document.documentElement();
}

// The odd entries serve checks: the double blank between group numbers, a second logo in one
// group, a GROUP in capitals with no id, a banner among the fields, and list items both inside and
// outside an items element. Adding or moving an element can shift the indexes and counts that
// groups(), fields(), logos() and print() rely on.
const QString Catalogue = QStringLiteral(
    "<provlist>"
    "<group id=\"10\" title=\"Mobile\" group=\"1  2\"><icons><logo url=\"http://l/g10.png\" hash=\"h10\"/></icons>"
    "<logo url=\"http://l/second.png\" hash=\"h2\"/></group>"
    "<GROUP title=\"No id\"><logo url=\"http://l/g0.png\" hash=\"h0\"/></GROUP>"
    "<provider id=\"101\" title=\"Operator One\" group=\"10 20\" currency=\"643\" min=\"10.50\" max=\"15000\""
    " schema=\"default mts\" tags=\"x s:y a:b:c\">"
    "<text id=\"account\" title=\"Phone\" min=\"10\" max=\"10\" regex=\"^\\d{10}$\" format=\"(000) 000-00-00\"/>"
    "<banner id=\"dropped\"/>"
    "<NUMBER id=\"sum\" title=\"Amount\" optional=\"TRUE\"/>"
    "<logo url=\"http://l/101.png\" hash=\"h101\"/>"
    "<list id=\"region\" title=\"Region\" optional=\"yes\"><items><item key=\"77\">Moscow</item></items>"
    "<item key=\"78\">Saint Petersburg</item></list>"
    "<image id=\"scan\" optional=\"false\"/>"
    "</provider>"
    "<provider id=\"102\" schema=\"\"/>"
    "<unknown id=\"1\"/>"
    "<!-- a comment -->"
    "</provlist>");

} // namespace

class tst_ProviderListResult : public QObject
{
    Q_OBJECT

private slots:
    void groups();
    void providerAttributes();
    void providerWithoutAttributes();
    void fields();
    void logos();
    void rootMustBeProvlistExactly_data();
    void rootMustBeProvlistExactly();
    void initStartsFromEmptyLists();
    void schemesAndTags_data();
    void schemesAndTags();
    void malformedNumbersReadAsZero();
    void partOfAReply();
    void print();
    void tenThousandProviders();
};

// GROUP in capitals is read just like group. A group without an id is kept under the number 0 and
// not skipped.
void tst_ProviderListResult::groups()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, Catalogue)));
    QCOMPARE(result.groups.size(), 2);
    QCOMPARE(result.groups.at(0).groupId, 10);
    QCOMPARE(result.groups.at(0).name, QStringLiteral("Mobile"));
    // Two blanks part these numbers in the fixture; the empty piece between them must not become a
    // parent of its own.
    QCOMPARE(result.groups.at(0).parents, QList<int>({1, 2}));
    QCOMPARE(result.groups.at(1).groupId, 0);
    QCOMPARE(result.groups.at(1).name, QStringLiteral("No id"));
    QVERIFY(result.groups.at(1).parents.isEmpty());
}

void tst_ProviderListResult::providerAttributes()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, Catalogue)));
    QCOMPARE(result.providers.size(), 2);
    const Provider& provider = result.providers.at(0);
    QCOMPARE(provider.providerId, QStringLiteral("101"));
    QCOMPARE(provider.name, QStringLiteral("Operator One"));
    // Group 20 has no element in the catalogue, yet the provider keeps it: memberships come from
    // the attribute alone and are not matched against the group list.
    QCOMPARE(provider.groups.size(), 2);
    QCOMPARE(provider.groups.at(0).groupId, 10);
    QCOMPARE(provider.groups.at(1).groupId, 20);
    QVERIFY(provider.inGroup(20));
    QCOMPARE(provider.currencyId, 643);
    QCOMPARE(provider.minAmount, 10.5);
    QCOMPARE(provider.maxAmount, 15000.0);
    QVERIFY(provider.active);
    QCOMPARE(provider.paySchemas, QStringList({"default", "mts"}));
    // Rate, priority and commission keep their defaults.
    QCOMPARE(provider.priority, 0);
    QCOMPARE(provider.rate.provRate, 1.0);
    QCOMPARE(provider.commission.percent, 0.0);
}

// Absent numbers are read as 0. An absent schema gives the one scheme "default", while a schema
// that is present but empty, as on provider 102, gives none, so init() has to tell a missing
// attribute from an empty one.
void tst_ProviderListResult::providerWithoutAttributes()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, QStringLiteral("<provlist><provider/></provlist>"))));
    QCOMPARE(result.providers.size(), 1);
    const Provider& provider = result.providers.at(0);
    QVERIFY(provider.providerId.isEmpty());
    QCOMPARE(provider.currencyId, 0);  // not the record's default 643
    QCOMPARE(provider.minAmount, 0.0);
    QCOMPARE(provider.paySchemas, QStringList({"default"}));
    QVERIFY(provider.tags.isEmpty());
    QVERIFY(provider.groups.isEmpty());
    QVERIFY(provider.fields.isEmpty());
    QVERIFY(provider.active);

    // An empty "schema" gives no scheme at all.
    ProviderListResult full;
    QVERIFY(full.init(element(document, Catalogue)));
    QVERIFY(full.providers.at(1).paySchemas.isEmpty());
}

// Of the six elements below provider 101 only four become fields; the banner and the logo do not.
// The type is the element name in lower case, so NUMBER gives "number".
void tst_ProviderListResult::fields()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, Catalogue)));
    const FieldList& fields = result.providers.at(0).fields;
    QCOMPARE(fields.size(), 4);

    const Field& account = fields.at(0);
    QCOMPARE(account.name, QStringLiteral("account"));
    QCOMPARE(account.caption, QStringLiteral("Phone"));
    QCOMPARE(account.type, QStringLiteral("text"));
    QVERIFY(account.required);
    QCOMPARE(account.minLength, 10);
    QCOMPARE(account.maxLength, 10);
    QCOMPARE(account.regexp, QStringLiteral("^\\d{10}$"));
    QCOMPARE(account.format, QStringLiteral("(000) 000-00-00"));
    QCOMPARE(account.tabOrder, 0);
    QVERIFY(account.value.isEmpty());
    QVERIFY(account.defaultValue.isEmpty());

    const Field& sum = fields.at(1);
    QCOMPARE(sum.type, QStringLiteral("number"));
    QVERIFY(!sum.required);  // "TRUE" makes it optional
    // The order counts the fields that were kept, not the elements: the banner stands between
    // account and sum, yet sum gets 1, and the logo before region leaves region at 2.
    QCOMPARE(sum.tabOrder, 1);

    const Field& region = fields.at(2);
    QCOMPARE(region.type, QStringLiteral("list"));
    QVERIFY(region.required);  // "yes" is not "true"
    QCOMPARE(region.tabOrder, 2);
    // One item sits inside an items element and the other directly below the list; both are found,
    // in document order. The key goes to name and the item's text to value.
    QCOMPARE(region.variants.size(), 2);
    QCOMPARE(region.variants.at(0).name, QStringLiteral("77"));
    QCOMPARE(region.variants.at(0).value, QStringLiteral("Moscow"));
    QCOMPARE(region.variants.at(1).name, QStringLiteral("78"));

    QCOMPARE(fields.at(3).type, QStringLiteral("image"));
    QCOMPARE(fields.at(3).tabOrder, 3);
}

// Logos are collected from groups and providers into one list, at most one for each owner: group
// 10 has two and only the first is kept, and provider 102 has none and adds nothing. A group and a
// provider may carry the same number, so isProvider is needed beside itemId to tell the owner.
void tst_ProviderListResult::logos()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, Catalogue)));
    QCOMPARE(result.logos.size(), 3);
    QCOMPARE(result.logos.at(0).itemId, QStringLiteral("10"));
    QVERIFY(!result.logos.at(0).isProvider);
    QCOMPARE(result.logos.at(0).url, QStringLiteral("http://l/g10.png"));  // the first one found
    QCOMPARE(result.logos.at(0).hash, QStringLiteral("h10"));
    // The id comes from the group number already read, so a group without an id gives "0" and not
    // an empty text.
    QCOMPARE(result.logos.at(1).itemId, QStringLiteral("0"));
    QVERIFY(!result.logos.at(1).isProvider);
    QCOMPARE(result.logos.at(2).itemId, QStringLiteral("101"));
    QVERIFY(result.logos.at(2).isProvider);
    QCOMPARE(result.logos.at(2).url, QStringLiteral("http://l/101.png"));
}

void tst_ProviderListResult::rootMustBeProvlistExactly_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::newRow("provlist") << "<provlist><provider id=\"1\"/></provlist>" << true;
    QTest::newRow("capitals") << "<PROVLIST><provider id=\"1\"/></PROVLIST>" << false;
    QTest::newRow("Provlist") << "<Provlist><provider id=\"1\"/></Provlist>" << false;
    QTest::newRow("other") << "<providers><provider id=\"1\"/></providers>" << false;
}

// The root name must match letter for letter, unlike the names of the elements below it. A refused
// root leaves the list of providers empty even though the element holds one.
void tst_ProviderListResult::rootMustBeProvlistExactly()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QDomDocument document;
    ProviderListResult result;
    QCOMPARE(result.init(element(document, xml)), ok);
    QCOMPARE(result.providers.size(), ok ? 1 : 0);
    QVERIFY(!result.init(QDomNode()));
}

// The first call fills all three lists so that the second has something to clear. A failed init()
// must not leave entries of an earlier reply behind.
void tst_ProviderListResult::initStartsFromEmptyLists()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, Catalogue)));
    QVERIFY(!result.init(element(document, QStringLiteral("<other/>"))));
    QVERIFY(result.groups.isEmpty());
    QVERIFY(result.providers.isEmpty());
    QVERIFY(result.logos.isEmpty());
}

// Tags are split at blanks, then at colons, and only the first and last piece count: "a:b:c" gives
// scheme a and flag c, and b is lost. Without a colon the scheme is "default". A colon with
// nothing beside it leaves that side empty, so "s:" has the scheme s and no flag.
void tst_ProviderListResult::schemesAndTags_data()
{
    QTest::addColumn<QString>("tags");
    QTest::addColumn<QStringList>("expected");  // scheme/flag pairs
    QTest::newRow("edge list") << "x s:y a:b:c" << QStringList({"default/x", "s/y", "a/c"});
    QTest::newRow("blanks") << "  check   final " << QStringList({"default/check", "default/final"});
    QTest::newRow("colons only") << ": :: s:" << QStringList({"/", "/", "s/"});
    QTest::newRow("empty") << "" << QStringList();
}

// Builds the elements directly, so the tags reach init() without passing through the XML reader.
// The root is never appended to the document, and init() accepts it all the same.
void tst_ProviderListResult::schemesAndTags()
{
    QFETCH(QString, tags);
    QFETCH(QStringList, expected);
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("provlist"));
    QDomElement provider = document.createElement(QStringLiteral("provider"));
    provider.setAttribute(QStringLiteral("tags"), tags);
    root.appendChild(provider);

    ProviderListResult result;
    QVERIFY(result.init(root));
    QStringList pairs;
    for (const ProviderTag& tag : result.providers.at(0).tags)
        pairs.append(tag.paySchema + QLatin1Char('/') + tag.flag);
    QCOMPARE(pairs, expected);
}

// A bad number never fails init(); it is read as 0. The fixture covers letters, a decimal comma,
// an integer beyond the int range and a double that overflows. Qt's own conversion accepts "nan"
// and "inf", so provider q checks that amounts which are not finite become 0 as well.
void tst_ProviderListResult::malformedNumbersReadAsZero()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<provlist><group id=\"x1\" group=\"2 b 99999999999\"/>"
        "<provider id=\"p\" group=\"1,2\" currency=\"RUB\" min=\"10,5\" max=\"1e999\">"
        "<text id=\"f\" min=\"-\" max=\"nan\"/></provider>"
        "<provider id=\"q\" min=\"nan\" max=\"inf\"/></provlist>"))));
    QCOMPARE(result.groups.at(0).groupId, 0);
    // Bad pieces keep their place as 0 instead of being dropped, and a number too large for int is
    // not cut down to the largest one.
    QCOMPARE(result.groups.at(0).parents, QList<int>({2, 0, 0}));
    const Provider& provider = result.providers.at(0);
    // A comma does not separate groups, so "1,2" is one piece, and a bad one.
    QCOMPARE(provider.groups.size(), 1);
    QCOMPARE(provider.groups.at(0).groupId, 0);
    QCOMPARE(provider.currencyId, 0);
    QCOMPARE(provider.minAmount, 0.0);
    QCOMPARE(provider.maxAmount, 0.0);
    QCOMPARE(provider.fields.at(0).minLength, 0);
    QCOMPARE(provider.fields.at(0).maxLength, 0);
    QCOMPARE(result.providers.at(1).minAmount, 0.0);
    QCOMPARE(result.providers.at(1).maxAmount, 0.0);
}

// Follows the whole path: Response finds the provlist inside the reply and creates the result that
// fits the command type. The cast checks that type, because result is held through a more general
// pointer.
void tst_ProviderListResult::partOfAReply()
{
    Response response;
    QVERIFY(response.init(CommandType::ProviderList,
                          QStringLiteral("<response guid=\"1\"><result code=\"Success\" fatal=\"false\"/>")
                              + Catalogue + QStringLiteral("</response>")));
    auto* result = dynamic_cast<ProviderListResult*>(response.result);
    QVERIFY(result);
    QCOMPARE(result->providers.size(), 2);

    // A wrong element name makes init() fail, yet the result object exists. Callers must go by the
    // return value and not by a result that is not null.
    Response capitals;
    QVERIFY(!capitals.init(CommandType::ProviderList,
                           QStringLiteral("<response><result code=\"Success\" fatal=\"false\"/><PROVLIST/></response>")));
    QVERIFY(dynamic_cast<ProviderListResult*>(capitals.result));
}

// The record lines are taken from getFields(), so this test fixes only the frame: the title, the
// three headings, the order of the lists and the prefix at the start of each line.
void tst_ProviderListResult::print()
{
    QDomDocument document;
    ProviderListResult result;
    QVERIFY(result.init(element(document, Catalogue)));
    const QString expected = QStringLiteral("><* ProviderListResult *>\n>\tgroups:\n")
        + QStringLiteral(">") + result.groups.at(0).getFields() + QStringLiteral("\n")
        + QStringLiteral(">") + result.groups.at(1).getFields() + QStringLiteral("\n")
        + QStringLiteral(">\tproviders:\n")
        + QStringLiteral(">") + result.providers.at(0).getFields() + QStringLiteral("\n")
        + QStringLiteral(">") + result.providers.at(1).getFields() + QStringLiteral("\n")
        + QStringLiteral(">\tlogos:\n")
        + QStringLiteral(">") + result.logos.at(0).getFields() + QStringLiteral("\n")
        + QStringLiteral(">") + result.logos.at(1).getFields() + QStringLiteral("\n")
        + QStringLiteral(">") + result.logos.at(2).getFields() + QStringLiteral("\n");
    QCOMPARE(result.print(QStringLiteral(">")), expected);
}

// A large reply must arrive complete and in order: 50 group logos and 10000 provider logos make
// 10050, and the last provider and the last logo both belong to id 10000.
void tst_ProviderListResult::tenThousandProviders()
{
    QString text = QStringLiteral("<response guid=\"big\"><result code=\"Success\" fatal=\"false\"/><provlist>");
    for (int group = 1; group <= 50; ++group)
        text += QStringLiteral("<group id=\"%1\" title=\"Group %1\" group=\"0\"><logo url=\"u\" hash=\"h\"/></group>")
                    .arg(group);
    // The first arg() fills each %1 and the second fills %2. The group runs from 1 to 50: id 49
    // gives 50, and id 50 gives 1 again.
    for (int id = 1; id <= 10000; ++id)
        text += QStringLiteral("<provider id=\"%1\" title=\"Provider %1\" group=\"%2\" currency=\"643\" min=\"1\" "
                               "max=\"15000\" tags=\"check\"><text id=\"account\" title=\"Account\"/>"
                               "<logo url=\"u%1\" hash=\"h%1\"/></provider>")
                    .arg(id)
                    .arg(id % 50 + 1);
    text += QStringLiteral("</provlist></response>");

    Response response;
    QVERIFY(response.init(CommandType::ProviderList, text));
    auto* result = dynamic_cast<ProviderListResult*>(response.result);
    QVERIFY(result);
    QCOMPARE(result->groups.size(), 50);
    QCOMPARE(result->providers.size(), 10000);
    QCOMPARE(result->logos.size(), 10050);
    QCOMPARE(result->providers.last().providerId, QStringLiteral("10000"));
    QCOMPARE(result->providers.last().fields.size(), 1);
    QCOMPARE(result->logos.last().itemId, QStringLiteral("10000"));
}

QTEST_GUILESS_MAIN(tst_ProviderListResult)
#include "tst_providerlistresult.moc"
