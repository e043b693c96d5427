/*
 * Checks how JSON text, strict or lenient, is turned into flat name and value pairs. Each slot
 * ending in _data fills a table of rows, and the slot of the same name without that ending runs
 * once per row and fetches the columns by name. Results pass through lines(), which makes them
 * plain string lists, so one comparison covers names, values and order together. The slots share
 * no state, so they can run singly or in any order.
 */
#include <electrocity/attributejson.h>
#include <electrocity/electrocityscheme.h>

#include <QtTest>

using namespace AttributeJson;

namespace {

// "path=value" per attribute, in order.
QStringList lines(const AttributeList& attributes)
{
    QStringList result;
    for (const Attribute& attribute : attributes)
        result << attribute.name + QLatin1Char('=') + attribute.value;
    return result;
}

// QMap iterates by ascending key, so expected lists for maps must be sorted by key, whatever order
// the JSON has.
QStringList lines(const QMap<QString, QString>& map)
{
    QStringList result;
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        result << it.key() + QLatin1Char('=') + it.value();
    return result;
}

} // namespace

// The reader of the gateway's JSON attributes: lenient texts made flat as
// dotted paths.
class TestAttributeJson : public QObject
{
    Q_OBJECT

private slots:
    void flatPaths_data();
    void flatPaths();
    void strictTextIsNotRewritten();
    void rewrite_data();
    void rewrite();
    void topLevel_data();
    void topLevel();
    void arrayOfMaps_data();
    void arrayOfMaps();
};

void TestAttributeJson::flatPaths_data()
{
    QTest::addColumn<QString>("prefix");
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expected");

    // Nested keys are joined with dots below the prefix: c inside b under P gives P.b.c.
    QTest::newRow("lenient, nested") << "P" << "{a:'x',b:{c:'y'}}" << QStringList{"P.a=x", "P.b.c=y"};
    // Array positions count from 1 and follow the name with no dot, so the second object's Reason
    // is Debts2.Reason. Amount comes before Reason in the result although the text has them the
    // other way round.
    QTest::newRow("array of objects")
        << "Debts" << R"([{"Reason":"Arrears","Amount":"R 5.00","Tariff":{"Name":"ARR"}},{"Reason":"Levy"}])"
        << QStringList{"Debts1.Amount=R 5.00", "Debts1.Reason=Arrears", "Debts1.Tariff.Name=ARR", "Debts2.Reason=Levy"};
    QTest::newRow("array of texts") << "Notes" << R"(["Keep this receipt","Thank you"])"
                                    << QStringList{"Notes1=Keep this receipt", "Notes2=Thank you"};
    QTest::newRow("no prefix: own names only") << "" << R"({"a":{"b":"1"},"c":"2"})" << QStringList{"b=1", "c=2"};
    // Without a prefix the path is lost, so a.n and b.n both become n and the later one wins.
    QTest::newRow("no prefix: equal names overwrite")
        << "" << R"({"a":{"n":"first"},"b":{"n":"second"}})" << QStringList{"n=second"};
    QTest::newRow("no prefix: positions") << "" << R"(["x","y"])" << QStringList{"1=x", "2=y"};
    // A null leaves no entry at all, not an empty one; the null inside the array does not produce
    // P.c1 either.
    QTest::newRow("nulls dropped") << "P" << R"({"a":null,"b":"x","c":[null]})" << QStringList{"P.b=x"};
    // 4123456789012 does not fit in 32 bits and must come out with all its digits, not in exponent
    // form.
    QTest::newRow("numbers and booleans")
        << "P" << R"({"n":20.5,"i":3,"t":true,"f":false,"m":4123456789012,"e":-0.25})"
        << QStringList{"P.e=-0.25", "P.f=false", "P.i=3", "P.m=4123456789012", "P.n=20.5", "P.t=true"};
    QTest::newRow("paths in text order") << "T" << R"({"TariffBlocks":[{"Amount":"1"},{"Amount":"2"}],"Amount":"3"})"
                                         << QStringList{"T.Amount=3", "T.TariffBlocks1.Amount=1",
                                                        "T.TariffBlocks2.Amount=2"};
    QTest::newRow("UTF-8 text") << "P" << QStringLiteral("{\"a\":\"Соуэто – Ёлка\"}")
                                << QStringList{QStringLiteral("P.a=Соуэто – Ёлка")};
    QTest::newRow("empty single-quoted text") << "P" << "{a:''}" << QStringList{"P.a="};
    QTest::newRow("allowed signs in single quotes") << "P" << "{a:'R 2.50, due (now) <b>?'}"
                                                    << QStringList{"P.a=R 2.50, due (now) <b>?"};
    QTest::newRow("empty object") << "P" << "{}" << QStringList();
    QTest::newRow("empty text") << "P" << "" << QStringList();
    QTest::newRow("not JSON") << "P" << "Meter 0412" << QStringList();
    // Broken text gives an empty list, not the pairs read before the break.
    QTest::newRow("unclosed") << "P" << "{a:'x'" << QStringList();
    // Put between double quotes, this value would end at its inner quote, so the text stays
    // unreadable and yields nothing.
    QTest::newRow("quote inside single quotes") << "P" << "{a:'x\"y'}" << QStringList();
    QTest::newRow("a scalar document") << "P" << "\"x\"" << QStringList();
}

void TestAttributeJson::flatPaths()
{
    QFETCH(QString, prefix);
    QFETCH(QString, json);
    QFETCH(QStringList, expected);
    QCOMPARE(lines(ElectrocityScheme::parseJSON(json, prefix)), expected);
}

void TestAttributeJson::strictTextIsNotRewritten()
{
    // The lenient rewrite would quote "c" inside the text and break it.
    const QString strict = QStringLiteral(R"({"a":"x,c:'d'"})");
    QString text = strict;
    QMap<QString, QString> map;
    // The last argument says whether the rewrite was already tried. Here it is still allowed, but
    // the strict text parses as it stands and must come back unchanged.
    QVERIFY(parseJsonToMap(text, map, QStringLiteral("P"), false));
    QCOMPARE(text, strict);
    QCOMPARE(lines(map), QStringList{"P.a=x,c:'d'"});

    // Retried already: a broken text is not rewritten a second time.
    QString broken = QStringLiteral("{a:'x'}");
    // The map still holds the entry from the first call, so only the return value and the text are
    // checked here.
    QVERIFY(!parseJsonToMap(broken, map, QStringLiteral("P"), true));
    QCOMPARE(broken, QStringLiteral("{a:'x'}"));
}

void TestAttributeJson::rewrite_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("rewritten");
    QTest::addColumn<bool>("changed");

    QTest::newRow("keys and values") << "{a:'x',b:{c:'y'}}" << R"({"a":"x","b":{"c":"y"}})" << true;
    // Spaces outside the quotes stay where they are; the new quotes enclose the bare key only.
    QTest::newRow("spaces kept") << "{ a : 'x y' , b: 'z' }" << R"({ "a" : "x y" , "b": "z" })" << true;
    QTest::newRow("strict") << R"({"a":"x"})" << R"({"a":"x"})" << false;
    QTest::newRow("empty value") << "{a:''}" << R"({"a":""})" << true;
    // Quoting a key alone counts as a change, and the number stays a number.
    QTest::newRow("key only") << "{a:1}" << R"({"a":1})" << true;
    // The key is already quoted and the value holds a double quote, so nothing is replaced and the
    // result is false.
    QTest::newRow("value not allowed") << "{\"a\":'x\"y'}" << "{\"a\":'x\"y'}" << false;

    // Many pairs in a row: every search goes on behind the last match.
    QString many = QStringLiteral("{");
    QString manyQuoted = QStringLiteral("{");
    // Each pair ends with a comma, so the z pair added after the loop closes the object without a
    // trailing one.
    for (int i = 0; i < 500; ++i) {
        many += QStringLiteral("k%1:'v',").arg(i);
        manyQuoted += QStringLiteral("\"k%1\":\"v\",").arg(i);
    }
    many += QStringLiteral("z:'w'}");
    manyQuoted += QStringLiteral("\"z\":\"w\"}");
    QTest::newRow("many pairs") << many << manyQuoted << true;
}

void TestAttributeJson::rewrite()
{
    QFETCH(QString, text);
    QFETCH(QString, rewritten);
    QFETCH(bool, changed);
    // The text is rewritten in place, so this call must come before the comparison of the text.
    QCOMPARE(quoteJsonKeysAndValues(text), changed);
    QCOMPARE(text, rewritten);
}

void TestAttributeJson::topLevel_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<QStringList>("expected");

    // Without a prefix argument only top-level texts keep their value. Numbers, arrays and objects
    // keep their key with an empty value: units is 5 but gives "units=".
    QTest::newRow("texts, others empty, key order")
        << QStringLiteral(R"({"units":5,"token":"1234","list":[],"meter":{"n":"1"},"name":"Соуэто"})")
        << QStringList{"list=", "meter=", QStringLiteral("name=Соуэто"), "token=1234", "units="};
    // The same kind of lenient text is accepted by the call with a prefix, so the two overloads
    // are not interchangeable.
    QTest::newRow("lenient text is not repaired") << "{token:'1234'}" << QStringList();
    QTest::newRow("array") << R"(["1234"])" << QStringList();
    QTest::newRow("empty object") << "{}" << QStringList();
}

void TestAttributeJson::topLevel()
{
    QFETCH(QString, json);
    QFETCH(QStringList, expected);
    QCOMPARE(lines(ElectrocityScheme::parseJSON(json)), expected);
}

void TestAttributeJson::arrayOfMaps_data()
{
    QTest::addColumn<QString>("json");
    QTest::addColumn<bool>("isArray");
    QTest::addColumn<QStringList>("maps");

    // Each object becomes its own map, named as with an empty prefix: b.c is stored as c, and the
    // null d is dropped.
    QTest::newRow("objects, lenient") << "[{a:'x'},{\"b\":{\"c\":\"1\"},\"d\":null}]" << true
                                      << QStringList{"a=x", "c=1"};
    // An empty array is a success with no maps, unlike the object and broken rows, which return
    // false.
    QTest::newRow("empty array") << "[]" << true << QStringList();
    QTest::newRow("object") << R"({"a":"x"})" << false << QStringList();
    QTest::newRow("broken") << "[{a:'x'}" << false << QStringList();
}

void TestAttributeJson::arrayOfMaps()
{
    QFETCH(QString, json);
    QFETCH(bool, isArray);
    QFETCH(QStringList, maps);
    QList<QMap<QString, QString>> list;
    QCOMPARE(parseJsonArrayToMaps(json, list, false), isArray);
    QStringList read;
    // qAsConst keeps the range loop from detaching the list. Each map becomes one string, its
    // pairs joined by commas.
    for (const auto& map : qAsConst(list))
        read << lines(map).join(QLatin1Char(','));
    // This is compared after a failed parse too, so the list must then still be empty.
    QCOMPARE(read, maps);
}

// Runs the tests with a QCoreApplication, so no display is needed. The moc file is included below
// because the Q_OBJECT class is defined in a source file, not a header.
QTEST_GUILESS_MAIN(TestAttributeJson)

#include "tst_attributejson.moc"
