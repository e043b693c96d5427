/*
 * Feeds many broken and unusual replies to ReplyInvariants::check(), which returns an empty text
 * when all is well and otherwise says what broke. The inputs are sample files, altered copies of
 * them, samples read as another command type, kept fuzzer inputs and texts built by hand. seeds()
 * loads the samples and mutations() derives the altered copies, both while the data tables are
 * filled. What a reply must satisfy is decided in check(), so the tests here only choose inputs
 * and report failures.
 */
#include "replyinvariants.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtTest>

namespace {

// The macro must be set by the build and be a string literal, as QStringLiteral needs its text at
// compile time.
QString dataDir()
{
    return QStringLiteral(GATEWIRE_TEST_DATA);
}

struct Seed
{
    QString name;
    CommandType::TypeId type;
    QString text;
};

// The sample replies, one per command type; the file name starts with the
// type's number.
QList<Seed> seeds()
{
    QList<Seed> list;
    const QDir dir(dataDir() + QStringLiteral("/replies"));
    // Sorting by name keeps the order of the rows the same on each machine.
    for (const QString& name : dir.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::ReadOnly))
            qFatal("cannot read %s", qPrintable(file.fileName()));
        // Takes the part before the first dash: a name such as "7-x.xml" gives type 7. A name that
        // does not start with a number gives 0.
        list.append({name, CommandType::TypeId(name.section(QLatin1Char('-'), 0, 0).toInt()),
                     QString::fromUtf8(file.readAll())});
    }
    return list;
}

// Mutated copies of a reply: cut short, attributes dropped or given odd
// values, elements renamed, doubled or left open.
QStringList mutations(const QString& text)
{
    QStringList result;
    // Starts with the empty text; a reply of 12 characters is cut at 0, 5 and 10.
    for (int cut = 0; cut < text.size(); cut += 5)
        result.append(text.left(cut));

    // The whole match includes the blank before the name, so removing it leaves a well-formed tag.
    // Group 1 is the value without its quotes.
    static const QRegularExpression attribute(QStringLiteral("\\s[\\w:]+=\"([^\"]*)\""));
    // Covers an empty value, integers and doubles out of range, values that are not finite, text
    // with a blank or with letters outside ASCII, and keys that are valid only in some attributes.
    // With the dropped copy, each attribute yields 12 texts.
    static const QStringList oddValues = {
        QString(), QStringLiteral("99999999999999999999999999"), QStringLiteral("-1e999"), QStringLiteral("nan"),
        QStringLiteral("inf"), QStringLiteral("x y"), QStringLiteral("Success"), QStringLiteral("PsComplete"),
        QStringLiteral("\u00dc\u043d\u0438\u043a\u043e\u0434"), QStringLiteral("0x7fffffff"), QStringLiteral("-0")};
    // The match positions belong to the unchanged text, so every change starts from a fresh copy
    // of it.
    for (auto it = attribute.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        QString dropped = text;
        dropped.remove(match.capturedStart(), match.capturedLength());
        result.append(dropped);
        for (const QString& value : oddValues) {
            QString changed = text;
            changed.replace(match.capturedStart(1), match.capturedLength(1), value);
            result.append(changed);
        }
    }

    // Group 1 is the name, group 2 the slash of an empty element, and group 3 the text when
    // nothing but text comes before the closing tag. For an element with children only the opening
    // tag matches, so doubling or removing it leaves the tags unbalanced.
    static const QRegularExpression element(QStringLiteral("<([\\w:]+)[^<>]*?(/?)>(?:([^<]*)</\\1>)?"));
    for (auto it = element.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString whole = match.captured(0);
        QString doubled = text;
        doubled.insert(match.capturedEnd(), whole);
        result.append(doubled);
        QString removed = text;
        removed.remove(match.capturedStart(), match.capturedLength());
        result.append(removed);
        QString renamed = text;
        // Replaces by text, so longer names with the same start change too: for item, "<items>"
        // becomes "<ITEMs>". The closing tags are changed the same way, which keeps the pairs
        // matching.
        renamed.replace(QStringLiteral("<%1").arg(match.captured(1)), QStringLiteral("<%1").arg(match.captured(1).toUpper()));
        renamed.replace(QStringLiteral("</%1").arg(match.captured(1)), QStringLiteral("</%1").arg(match.captured(1).toUpper()));
        result.append(renamed);
        // The length is 0 when group 3 took no part in the match; its start would then be -1 and
        // of no use for replace().
        if (match.capturedLength(3) > 0) {
            for (const QString& value : {QStringLiteral("1e999"), QStringLiteral("12,50"),
                                         QStringLiteral("99999999999999999999999")}) {
                QString changed = text;
                changed.replace(match.capturedStart(3), match.capturedLength(3), value);
                result.append(changed);
            }
        }
        if (match.captured(2).isEmpty()) {
            QString open = text;
            open.insert(match.capturedEnd(), QStringLiteral("<%1>").arg(match.captured(1)));
            result.append(open);
        }
    }
    // Three changes to the whole text: two roots in a row, single quotes around the values, and a
    // prefix after each "<". The last also turns "</a>" into "<x:/a>", which breaks the closing
    // tags.
    result.append(text + text);
    result.append(QString(text).replace(QLatin1Char('"'), QLatin1Char('\'')));
    result.append(QString(text).replace(QStringLiteral("<"), QStringLiteral("<x:")));
    return result;
}

} // namespace

// Broken and hostile replies: none may crash the parser or read as a success.
class tst_ReplyFuzz : public QObject
{
    Q_OBJECT

private slots:
    void samplesParse_data();
    void samplesParse();
    void mutatedReplies_data();
    void mutatedReplies();
    void everySampleForEveryType();
    void inputsThatOnceFailed_data();
    void inputsThatOnceFailed();
    void hostileTexts_data();
    void hostileTexts();
};

void tst_ReplyFuzz::samplesParse_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("text");
    const QList<Seed> list = seeds();
    // A missing directory gives an empty list and no error, so without this check a wrong path
    // could go unnoticed.
    QVERIFY(list.size() >= 15);
    for (const Seed& seed : list)
        QTest::newRow(qPrintable(seed.name)) << int(seed.type) << seed.text;
}

void tst_ReplyFuzz::samplesParse()
{
    QFETCH(int, type);
    QFETCH(QString, text);
    QCOMPARE(ReplyInvariants::check(CommandType::TypeId(type), text), QString());
}

void tst_ReplyFuzz::mutatedReplies_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("texts");
    for (const Seed& seed : seeds())
        QTest::newRow(qPrintable(seed.name)) << int(seed.type) << mutations(seed.text);
}

void tst_ReplyFuzz::mutatedReplies()
{
    QFETCH(int, type);
    QFETCH(QStringList, texts);
    // An empty sample would yield only the three changes to the whole text, and the loop would
    // prove little.
    QVERIFY(texts.size() > 20);
    for (const QString& text : texts) {
        const QString broken = ReplyInvariants::check(CommandType::TypeId(type), text);
        if (!broken.isEmpty())
            QFAIL(qPrintable(broken + QStringLiteral("\n") + text));
    }
}

// Replies also have to hold up when they are read as the answer to another command, so each sample
// is tried with each type.
void tst_ReplyFuzz::everySampleForEveryType()
{
    for (const Seed& seed : seeds()) {
        for (CommandType::TypeId type : ReplyInvariants::commandTypes()) {
            const QString broken = ReplyInvariants::check(type, seed.text);
            if (!broken.isEmpty())
                QFAIL(qPrintable(QStringLiteral("%1 as type %2: %3").arg(seed.name).arg(int(type)).arg(broken)));
        }
    }
}

void tst_ReplyFuzz::inputsThatOnceFailed_data()
{
    // Each file is one fuzzer input: the first byte picks the command type,
    // the rest is the reply text.
    QTest::addColumn<QByteArray>("input");
    const QDir dir(dataDir() + QStringLiteral("/fuzz"));
    const QStringList names = dir.entryList(QDir::Files, QDir::Name);
    // Gives QFETCH a row to read when the directory is empty; the test returns at once for it.
    if (names.isEmpty())
        QTest::newRow("none kept") << QByteArray();
    for (const QString& name : names) {
        QFile file(dir.filePath(name));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QTest::newRow(qPrintable(name)) << file.readAll();
    }
}

void tst_ReplyFuzz::inputsThatOnceFailed()
{
    QFETCH(QByteArray, input);
    if (input.isEmpty())
        return;
    const QList<CommandType::TypeId> types = ReplyInvariants::commandTypes();
    // The cast keeps bytes above 127 from becoming a negative index. The type depends on the order
    // and number of commandTypes(), so a change there makes kept files test other types.
    const CommandType::TypeId type = types.at(quint8(input.at(0)) % types.size());
    // Keeps NUL characters: the QByteArray overload of fromUtf8 stops at one.
    const QString text = QString::fromUtf8(input.constData() + 1, input.size() - 1);
    QCOMPARE(ReplyInvariants::check(type, text), QString());
}

void tst_ReplyFuzz::hostileTexts_data()
{
    QTest::addColumn<QString>("text");
    QString deep;
    for (int i = 0; i < 5000; ++i)
        deep += QStringLiteral("<a>");
    QTest::newRow("deep nesting") << QStringLiteral("<response><provlist>") + deep;
    // This one is well formed, so parsing can succeed, and the logo lies 2000 levels below its
    // group. Code that calls itself once for each level has to cope with that depth.
    QString deepClosed = QStringLiteral("<response><result code=\"Success\" fatal=\"false\"/><provlist><group id=\"1\">");
    for (int i = 0; i < 2000; ++i)
        deepClosed += QStringLiteral("<a>");
    deepClosed += QStringLiteral("<logo url=\"u\" hash=\"h\"/>");
    for (int i = 0; i < 2000; ++i)
        deepClosed += QStringLiteral("</a>");
    deepClosed += QStringLiteral("</group></provlist></response>");
    QTest::newRow("deep but closed") << deepClosed;
    QTest::newRow("very deep and closed") << QStringLiteral("<response>") + QStringLiteral("<a>").repeated(50000)
            + QStringLiteral("</a>").repeated(50000) + QStringLiteral("</response>");
    // Each entity wraps the one before it in 50 levels, so e8 alone unfolds to 400. With the 200
    // around it the depth reaches about 600, although no run of tags in the text is nested that
    // far.
    QString levels = QStringLiteral("<a>").repeated(50) + QStringLiteral("&e%1;") + QStringLiteral("</a>").repeated(50);
    QString entities = QStringLiteral("<!DOCTYPE response [<!ENTITY e0 \"x\">");
    for (int k = 1; k <= 8; ++k)
        entities += QStringLiteral("<!ENTITY e%1 \"%2\">").arg(k).arg(levels.arg(k - 1));
    QTest::newRow("depth from entities") << entities + QStringLiteral("]><response><result code=\"Success\" "
                                                                      "fatal=\"false\"/><moneyTransfers>")
            + QStringLiteral("<b>").repeated(200) + QStringLiteral("&e8;") + QStringLiteral("</b>").repeated(200)
            + QStringLiteral("</moneyTransfers></response>");
    QTest::newRow("doctype with entities")
        << "<!DOCTYPE response [<!ENTITY s \"Success\">]><response><result code=\"&s;\" fatal=\"false\"/></response>";
    // Each step multiplies by ten: a has 10 characters, b 100, c 1000 and d 10000.
    QTest::newRow("billion laughs")
        << "<!DOCTYPE r [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">"
           "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\"><!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">]>"
           "<response><result code=\"Success\" fatal=\"false\">&d;</result></response>";
    QTest::newRow("external entity")
        << "<!DOCTYPE response [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>"
           "<response><result code=\"Success\" fatal=\"false\">&x;</result></response>";
    // The length is given because the text would otherwise end at the NUL: 10 characters, the NUL,
    // then 9 and 11 make 31.
    QTest::newRow("nul bytes") << QString::fromUtf8("<response>\0<result/></response>", 31);
    QTest::newRow("byte order mark") << QString::fromUtf8("\xEF\xBB\xBF<response/>");
    QTest::newRow("namespaced") << "<g:response xmlns:g=\"urn:g\"><g:result code=\"Success\" fatal=\"false\"/></g:response>";
}

void tst_ReplyFuzz::hostileTexts()
{
    QFETCH(QString, text);
    for (CommandType::TypeId type : ReplyInvariants::commandTypes())
        QCOMPARE(ReplyInvariants::check(type, text), QString());
}

QTEST_GUILESS_MAIN(tst_ReplyFuzz)
#include "tst_replyfuzz.moc"
