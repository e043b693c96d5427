/*
 * Builds gateway requests from a user record and a command, then checks the XML, the signature and
 * the masked log copy that come out. initTestCase makes the RSA key files once, in a temporary
 * folder, and hooks a memory appender to the logger "GateLogger"; init empties that appender, so a
 * case counts its own log lines and no others. Signature cases call Request::getXML, parse the
 * result and hand it to verifyWithOpenssl with the plain text they expect to have been signed.
 * Masking cases pass the finished body to logCopy and compare the text before and after.
 */
#include "opensslcli.h"
#include "requestfixture.h"

#include <gatewire/authinfo.h>
#include <gatewire/balancecommand.h>
#include <gatewire/checkcommand.h>
#include <gatewire/gatewayvalues.h>
#include <gatewire/identificationcommand.h>
#include <gatewire/request.h>

#include <common/command.h>
#include <common/customervalues.h>
#include <common/utillity.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDomDocument>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace RequestFixture;

namespace {

// The log copy of a request body, as the HTTP client logs it.
QString logCopy(const QString& body)
{
    // The copy is asked for as a Check whatever the body holds, so balance and identification
    // bodies in these tests are masked under that type too.
    Command check;
    check.type = CommandType::Check;
    return CustomerValues::requestLogCopy(check, body);
}

} // namespace

// Qt Test calls the private slots itself: initTestCase first, init before each test function and
// each data row, cleanupTestCase last. A slot ending in _data fills the table for the slot of the
// same name without the ending, so the two names must change together.
class TestRequest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanupTestCase();

    void authInfoFromUser();
    void authInfoCopiesShareTheKey();
    void envelopeLayout();
    void guidIsMadeOnce();
    void signatureVerifiesWithOpenssl_data();
    void signatureVerifiesWithOpenssl();
    void cyrillicIsSignedAsWindows1251();
    void unusableKeyLeavesSignatureEmpty_data();
    void unusableKeyLeavesSignatureEmpty();
    void publicOnlyKeyGivesTypeWithoutText();
    void emptyTimeZoneDropsAttribute();
    void noCommandGivesNothing();
    void setCommandReplacesAndOwns();
    void logCopyMasksSecrets();
    void logCopyMasksPayOutCode();
    void logCopyMasksPersonalData_data();
    void logCopyMasksPersonalData();
    void signingSurvivesManyKeys();

private:
    // The file need not exist: the "no key file" row uses a name that initTestCase does not
    // create.
    QString path(const QString& name) const { return keys.filePath(name); }
    static QDomDocument parse(const QString& xml);

    // Holds the key files for the whole run; QTemporaryDir removes the folder with its content
    // when the test object is destroyed.
    QTemporaryDir keys;
    QTemporaryDir home;
    // Null until initTestCase sets it, which Qt Test does before the first init() uses it.
    QSharedPointer<Log4Qt::MemoryAppender> log;
};

void TestRequest::initTestCase()
{
    // A failed check in initTestCase makes Qt Test skip the test functions, so none of them runs
    // with half of the keys.
    QVERIFY(keys.isValid() && home.isValid());
    GatewayValues::install();
    // Both variables belong to the process, so they are set here, before the first AuthInfo or
    // Request is made.
    qputenv("TELLARY_HOME", home.path().toUtf8());
    qputenv("TZ", "Europe/Moscow");

    // The 1024 and 4096-bit keys are the sizes that can sign. The 2048-bit one is a sound key that
    // must be refused for its size alone.
    QVERIFY(OpensslCli::makeKey(path("k1024.pem"), 1024));
    QVERIFY(OpensslCli::makeKey(path("k2048.pem"), 2048));
    QVERIFY(OpensslCli::makeKey(path("k4096.pem"), 4096));
    // Derived from k1024.pem, so that file has to be made first. The public half keeps the
    // 1024-bit size, and publicOnlyKeyGivesTypeWithoutText depends on that.
    QVERIFY(OpensslCli::run({ "rsa", "-in", path("k1024.pem"), "-pubout", "-out",
                              path("public.pem") }));

    log.reset(new Log4Qt::MemoryAppender());
    Log4Qt::Logger::logger("GateLogger")->addAppender(log);
}

void TestRequest::init()
{
    // Without this, warnings left by an earlier case would upset checks such as exactly one
    // warning, or no log lines after a good signature.
    log->clear();
}

void TestRequest::cleanupTestCase()
{
    // The logger outlives this object, so the appender is taken off it again before the run ends.
    Log4Qt::Logger::logger("GateLogger")->removeAppender(log);
}

// Unreadable XML gives a warning and a document without the expected elements. The caller then
// fails on its own comparison, with the parser's message printed just before it.
QDomDocument TestRequest::parse(const QString& xml)
{
    QDomDocument doc;
    QString error;
    // The false turns namespace processing off, so xmlns stays an ordinary attribute that
    // envelopeLayout can read from the root.
    if (!doc.setContent(xml, false, &error))
        qWarning("unreadable request: %s", qPrintable(error));
    return doc;
}

void TestRequest::authInfoFromUser()
{
    // The client name does not depend on a user: a default AuthInfo has it already, while its ids
    // are zero, its texts empty and its key null.
    const AuthInfo empty;
    QCOMPARE(empty.pointId, 0);
    QCOMPARE(empty.userId, 0);
    QVERIFY(empty.login.isEmpty() && empty.password.isEmpty() && empty.timeZone.isEmpty());
    QCOMPARE(empty.client, QStringLiteral("client3"));
    QVERIFY(!empty.key);

    const AuthInfo info(user(path("k1024.pem")));
    QCOMPARE(info.pointId, 77);
    QCOMPARE(info.userId, 5);
    QCOMPARE(info.login, QStringLiteral("operator"));
    QCOMPARE(info.password, Password);
    QCOMPARE(info.signType, QStringLiteral("rsa"));
    QCOMPARE(info.privateKey, path("k1024.pem"));
    QCOMPARE(info.publicKey, QStringLiteral("public-key-field"));
    QCOMPARE(info.passPhrase, QStringLiteral("phrase-secret"));
    // Nothing has been signed yet. The field is filled when the request is built, as
    // envelopeLayout shows.
    QVERIFY(info.signData.isEmpty());
    QCOMPARE(info.client, QStringLiteral("client3"));
    QCOMPARE(info.timeZone, QStringLiteral("Europe/Moscow"));
    QCOMPARE(info.machineKey, Utillity::getMachineKey());
    QVERIFY(!info.machineKey.isEmpty());
    // The key is loaded as soon as AuthInfo is built from the user, from the file named in
    // privateKey. The publicKey text here is no key at all, and the loading does not need it.
    QVERIFY(info.key);
    QCOMPARE(info.key->size(), OpenSSLCrypt::RsaKey::Bits1024);
}

void TestRequest::authInfoCopiesShareTheKey()
{
    // A weak pointer does not keep the key alive, so it can tell when the last AuthInfo holding
    // the key is gone.
    QWeakPointer<OpenSSLCrypt::RsaKey> watch;
    {
        const AuthInfo info(user(path("k1024.pem")));
        watch = info.key;
        Request request(info);
        // Equal addresses show that the request uses the key already loaded and does not read the
        // file a second time.
        QCOMPARE(request.authInfo.key.data(), info.key.data());
        const AuthInfo copy = info;
        QCOMPARE(copy.key.data(), info.key.data());
    }
    // The info, the request and the copy ended with the block above. A reference left behind by
    // any of them would keep this pointer from being null.
    QVERIFY(watch.isNull());
}

void TestRequest::envelopeLayout()
{
    Request request{ AuthInfo(user(path("k1024.pem"))) };
    request.setCommand(new BalanceCommand);
    const QString xml = request.getXML();

    // The layout is checked on the raw text, because line breaks, indentation and the form of the
    // declaration are lost once the XML is parsed.
    QVERIFY(xml.startsWith("<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<request "));
    // One space of indentation per level: the one-time code is later placed
    // by this layout.
    QVERIFY(xml.contains("\n <header>\n  <point "));
    QVERIFY(xml.contains("</signature>\n  <client"));

    const QDomDocument doc = parse(xml);
    const QDomElement root = doc.documentElement();
    QCOMPARE(root.tagName(), QStringLiteral("request"));
    QCOMPARE(root.attribute("xmlns"), Request::schemaNamespace());
    QVERIFY(root.attribute("xmlns").endsWith("/Request.xsd"));
    QCOMPARE(root.attribute("guid"), request.guid);
    // The anchors and the lower-case classes rule out braces around the id as well as capital
    // letters.
    QVERIFY(QRegularExpression("^[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}$")
                .match(request.guid)
                .hasMatch());

    QStringList children;
    // nextSiblingElement steps over the whitespace nodes that the indentation creates. Comparing
    // string lists also checks the order of the elements, not just their presence.
    for (QDomElement e = root.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        children << e.tagName();
    QCOMPARE(children, QStringList({ "header", "balance" }));

    QStringList header;
    const QDomElement headerElement = root.firstChildElement("header");
    for (QDomElement e = headerElement.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        header << e.tagName();
    QCOMPARE(header, QStringList({ "point", "login", "password", "signature", "client" }));

    // The expected strings show the form canonical() gives: name[attribute=value]{text}. Brackets
    // are left out when there are no attributes and braces when there is no text, so the balance
    // command comes out as its bare name.
    QCOMPARE(canonical(headerChild(doc, "point")),
             "point[serial=" + Utillity::getMachineKey() + "]{77}");
    QCOMPARE(canonical(headerChild(doc, "login")), QStringLiteral("login{operator}"));
    QCOMPARE(canonical(headerChild(doc, "password")), "password{" + Password + "}");
    QCOMPARE(canonical(headerChild(doc, "client")),
             QStringLiteral("client[timezone=Europe/Moscow]{client3}"));
    QCOMPARE(canonical(commandElement(doc)), QStringLiteral("balance"));

    // The signed text starts with the capitalised "Balance", although the element is named
    // balance, and ends with the request's id. signData must hold the same text after getXML.
    QCOMPARE(request.getSign(), "Balance" + request.guid);
    QCOMPARE(request.authInfo.signData, "Balance" + request.guid);
    QVERIFY(request.isCorrect());
}

void TestRequest::guidIsMadeOnce()
{
    // The braces matter: Request request(AuthInfo()) would declare a function instead of an
    // object.
    Request request{ AuthInfo() };
    request.setCommand(new BalanceCommand);
    const QString guid = request.guid;
    // Building the XML twice shows that getXML reads the id and does not make a new one; the id
    // exists from construction on.
    QCOMPARE(parse(request.getXML()).documentElement().attribute("guid"), guid);
    QCOMPARE(parse(request.getXML()).documentElement().attribute("guid"), guid);

    Request other{ AuthInfo() };
    QVERIFY(other.guid != guid);
    // Only an explicit genGUID call on the same request replaces its id here.
    request.genGUID();
    QVERIFY(request.guid != guid);
}

void TestRequest::signatureVerifiesWithOpenssl_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("type");
    QTest::addColumn<int>("length");
    // An RSA signature is as long as the key's modulus: 1024 / 8 = 128 bytes and 4096 / 8 = 512
    // bytes. The key size also decides the type attribute.
    QTest::newRow("1024-bit, MD5 reversed") << "k1024.pem" << "rsa_md5_base64_rev" << 128;
    QTest::newRow("4096-bit, SHA-512") << "k4096.pem" << "rsa_sha512_base64" << 512;
}

void TestRequest::signatureVerifiesWithOpenssl()
{
    QFETCH(QString, key);
    QFETCH(QString, type);
    QFETCH(int, length);

    Request request{ AuthInfo(user(path(key))) };
    request.setCommand(new BalanceCommand);
    const QDomDocument doc = parse(request.getXML());
    const QDomElement signature = headerChild(doc, "signature");
    QCOMPARE(signature.attribute("type"), type);
    // The length is taken after decoding, since Base64 makes the text in the element about a third
    // longer than the signature.
    QCOMPARE(QByteArray::fromBase64(signature.text().toLatin1()).size(), length);

    const QString signedText = "Balance" + request.guid;
    QVERIFY(verifyWithOpenssl(keys.path(), path(key), doc, signedText));

    // The GUID at the end of the signed text is the one in the document.
    QString changed = signedText;
    // Changes one character and keeps the length: an id ending in 0 gets a 1, any other ending
    // gets a 0. The text therefore differs in every run, whatever id was made.
    changed[changed.size() - 1] = changed.endsWith('0') ? QChar('1') : QChar('0');
    QVERIFY(!verifyWithOpenssl(keys.path(), path(key), doc, changed));
    // The case of the command name counts: the same text with a small b must not verify.
    QVERIFY(!verifyWithOpenssl(keys.path(), path(key), doc, "balance" + request.guid));
    // Good signing leaves no line in the log, so the warnings counted in the unusable-key cases
    // come from the failure itself.
    QVERIFY(log->lines().isEmpty());
}

void TestRequest::cyrillicIsSignedAsWindows1251()
{
    auto* check = new CheckCommand;
    check->timeout = 15000;
    check->payment.id = 15;
    check->payment.provider = "101";
    check->payment.amount = 100;
    Field field;
    field.name = "fio";
    field.value = QStringLiteral("Иванов Пётр");
    check->payment.fields.addField(field);

    Request request{ AuthInfo(user(path("k4096.pem"))) };
    request.setCommand(check);
    const QString xml = request.getXML();
    QVERIFY(xml.contains(QStringLiteral(">Иванов Пётр</field>")));
    // The document carries the name as UTF-8, two bytes for each Cyrillic letter, so these twelve
    // bytes cover the first six letters. The encoding used for signing does not change the body.
    QVERIFY(xml.toUtf8().contains("\xd0\x98\xd0\xb2\xd0\xb0\xd0\xbd\xd0\xbe\xd0\xb2"));

    // The parts follow each other without separators: Check, id 15, provider 101, 100.00 twice,
    // the field name fio, its value, then the request id. Sums are written with two decimals, and
    // the timeout of 15000 is not part of the text.
    const QString signedText = QStringLiteral("Check15101100.00100.00fioИванов Пётр") + request.guid;
    QCOMPARE(request.getSign(), signedText);
    QVERIFY(verifyWithOpenssl(keys.path(), path("k4096.pem"), parse(xml), signedText));
}

void TestRequest::unusableKeyLeavesSignatureEmpty_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("reason");
    // The reason is a fragment of the expected warning, which tells a key that could not be read
    // from one that was read but has the wrong size.
    QTest::newRow("no key file") << "missing.pem" << "could not be read as a key";
    QTest::newRow("2048-bit key") << "k2048.pem" << "neither 1024 nor 4096 bits";
}

void TestRequest::unusableKeyLeavesSignatureEmpty()
{
    QFETCH(QString, key);
    QFETCH(QString, reason);

    Request request{ AuthInfo(user(path(key))) };
    request.setCommand(new BalanceCommand);
    const QString xml = request.getXML();
    // The signature element stays in its place with an empty type, so the header keeps its five
    // children and their order even when nothing could be signed.
    QVERIFY(xml.contains("\n  <signature type=\"\"/>\n  <client"));

    const QDomDocument doc = parse(xml);
    const QDomElement signature = headerChild(doc, "signature");
    // attribute("type") would return an empty string for a missing attribute as well, so its
    // presence has to be checked separately.
    QVERIFY(signature.hasAttribute("type"));
    QCOMPARE(canonical(signature), QStringLiteral("signature[type=]"));
    QVERIFY(!signature.hasChildNodes());

    // Everything else is as with a key.
    QCOMPARE(canonical(doc.documentElement().firstChildElement("header")),
             "header(point[serial=" + Utillity::getMachineKey() + "]{77},login{operator},password{"
                 + Password + "},signature[type=],client[timezone=Europe/Moscow]{client3})");
    QCOMPARE(canonical(commandElement(doc)), QStringLiteral("balance"));

    const QStringList warnings = log->messages(Log4Qt::Level::WARN_INT);
    QCOMPARE(warnings.size(), 1);
    QVERIFY2(warnings.first().contains(reason), qPrintable(warnings.first()));
    // The warning opens with the full signature of AuthInfo::sign, so it belongs to the signing
    // step and not to the constructor that tried to load the key. Changing that method's name,
    // parameters or const can change this text.
    QVERIFY(warnings.first().startsWith("[QDomElement AuthInfo::sign(QDomDocument&) const]\n"));
    QVERIFY(!warnings.first().contains(Password));
}

void TestRequest::publicOnlyKeyGivesTypeWithoutText()
{
    Request request{ AuthInfo(user(path("public.pem"))) };
    request.setCommand(new BalanceCommand);
    const QDomDocument doc = parse(request.getXML());
    const QDomElement signature = headerChild(doc, "signature");
    // The type follows from the key size, which the public half has as well, so it is filled in.
    // Signing then fails for want of the private part, leaving the text empty and one warning in
    // the log.
    QCOMPARE(signature.attribute("type"), QStringLiteral("rsa_md5_base64_rev"));
    QVERIFY(signature.text().isEmpty());
    QCOMPARE(log->messages(Log4Qt::Level::WARN_INT).size(), 1);
}

void TestRequest::emptyTimeZoneDropsAttribute()
{
    AuthInfo info(user(path("k1024.pem")));
    // The attribute is left out altogether, unlike the signature's type, which stays as an empty
    // attribute when there is no usable key.
    info.timeZone.clear();
    Request request(info);
    request.setCommand(new BalanceCommand);
    const QDomDocument doc = parse(request.getXML());
    QCOMPARE(canonical(headerChild(doc, "client")), QStringLiteral("client{client3}"));
}

void TestRequest::noCommandGivesNothing()
{
    Request request{ AuthInfo(user(path("k1024.pem"))) };
    QVERIFY(!request.isCorrect());
    QVERIFY(request.getXML().isEmpty());
    QVERIFY(request.getSign().isEmpty());
    // A key is loaded here, yet without a command there is nothing to sign, so signData keeps its
    // initial empty value.
    QVERIFY(request.authInfo.signData.isEmpty());
}

void TestRequest::setCommandReplacesAndOwns()
{
    Request request{ AuthInfo() };
    auto* first = new BalanceCommand;
    request.setCommand(first);
    // Setting the command it already holds must not delete it: freeing the old pointer without
    // comparing would leave the request with a dangling one.
    request.setCommand(first);
    QCOMPARE(request.command, static_cast<AbstractCommand*>(first));
    request.setCommand(new CheckCommand);
    // The new command decides the signed text from here on. The pointer first is not used again,
    // because the request has let go of it.
    QVERIFY(request.getSign().startsWith("Check"));
}

void TestRequest::logCopyMasksSecrets()
{
    Request request{ AuthInfo(user(path("k1024.pem"))) };
    // Its digits 8599-4039-9449-4207 pass the card check digit; the log copy
    // keeps the request's id whole all the same.
    request.guid = "446f638e-8599-4039-9449-4207aeee7b5c";
    request.setCommand(new BalanceCommand);
    QString body = request.getXML();
    // The one-time code goes in right after the signature, as the relay
    // inserts it.
    const int at = body.indexOf("</signature>") + 13;
    body.insert(at, "\n<disposablecode>734911</disposablecode>");

    const QString masked = logCopy(body);
    QVERIFY(!masked.contains(Password));
    QVERIFY(!masked.contains("734911"));
    QVERIFY(masked.contains("<password>*****</password>"));
    QVERIFY(masked.contains("<disposablecode>*****</disposablecode>"));
    // Nothing else changes: the id, the signature and the rest stay readable.
    QVERIFY(masked.contains("guid=\"446f638e-8599-4039-9449-4207aeee7b5c\""));
    // Both sides are brought to a common form, the masks in one and the secrets in the other
    // becoming X, so any other difference shows up. QString::replace works in place, hence the
    // temporary copies.
    QCOMPARE(QString(masked).replace("*****", "X"),
             QString(body).replace(Password, "X").replace("734911", "X"));

    // A code request and an empty password carry nothing to hide.
    const QString plain = "<request><header>\n  <password/>\n</header>\n<disposablecode/></request>";
    QCOMPARE(logCopy(plain), plain);
}

// The pay-out's check carries the recipient's SMS code as the field "code":
// the log copy hides it, and every other field value, keeping their names.
void TestRequest::logCopyMasksPayOutCode()
{
    auto* check = new CheckCommand;
    check->payment.id = 7;
    check->payment.provider = "grant";
    for (const char* name : { "number", "code", "codeword" }) {
        Field field;
        field.name = name;
        // Wrapping the literal in QByteArray compares the characters; comparing two char pointers
        // would compare addresses.
        field.value = name == QByteArray("number") ? "771240001" : "482913";
        check->payment.fields.addField(field);
    }
    Request request{ AuthInfo(user(path("k1024.pem"))) };
    request.setCommand(check);
    const QString body = request.getXML();
    // The code must be readable in the body first, or the masking checks below would prove
    // nothing.
    QVERIFY(body.contains("<field name=\"code\">482913</field>"));

    const QString masked = logCopy(body);
    // Field values are masked star for character, six for 482913 and nine for 771240001. The
    // password and the one-time code get five stars whatever their length: 734911 has six digits.
    QVERIFY(masked.contains("<field name=\"code\">******</field>"));
    QVERIFY(masked.contains("<field name=\"number\">*********</field>"));
    QVERIFY(masked.contains("<field name=\"codeword\">******</field>"));
    QVERIFY(!masked.contains("482913"));
    QVERIFY(!masked.contains("771240001"));
    QVERIFY(!masked.contains(Password));
}

// Field names with the values typed for them.
using TypedFields = QList<QPair<QString, QString>>;

void TestRequest::logCopyMasksPersonalData_data()
{
    // Chooses the command that carries the fields: an identification when true, a check with a
    // payment when false.
    QTest::addColumn<bool>("identification");
    // Field name and typed value; the value is personal when the flag is set.
    QTest::addColumn<TypedFields>("fields");
    QTest::addColumn<QStringList>("personal");

    // Whatever an identification carries is the person's.
    QTest::newRow("identification")
        << true
        << TypedFields{{"lname", "Petrova"},       {"fname", "Anna"},
                       {"birth", "1980-02-01"},    {"phone", "79161234567"},
                       {"doctype", "passport-rf"}, {"docnumber", "4510 123456"}}
        << QStringList{"Petrova", "Anna", "1980-02-01", "79161234567", "passport-rf", "4510 123456"};
    // A payment with the identity check's answers: the account is the client's too.
    QTest::newRow("payment with identity data")
        << false
        << TypedFields{{"account", "40817810"}, {"passport", "4510123456"},
                       {"lname", "Petrova"},    {"fname", "Anna"},
                       {"mname", "Sergeevna"},  {"birthDate", "1980-02-01"}}
        << QStringList{"40817810", "4510123456", "Petrova", "Anna", "Sergeevna", "1980-02-01"};
}

void TestRequest::logCopyMasksPersonalData()
{
    QFETCH(bool, identification);
    // QFETCH is a macro, and the comma inside the full QPair type would split its arguments, so
    // the alias is needed.
    QFETCH(TypedFields, fields);
    QFETCH(QStringList, personal);

    FieldList list;
    for (const auto& [name, value] : fields) {
        Field field;
        field.name = name;
        field.value = value;
        list.addField(field);
    }
    Request request{ AuthInfo(user(path("k1024.pem"))) };
    if (identification) {
        auto* command = new IdentificationCommand;
        command->fields = list;
        request.setCommand(command);
    } else {
        auto* check = new CheckCommand;
        check->payment.id = 8;
        check->payment.provider = "velmont";
        check->payment.fields = list;
        request.setCommand(check);
    }
    const QString body = request.getXML();
    const QString masked = logCopy(body);
    for (const auto& [name, value] : fields) {
        // Each value has to appear in plain form in the body before its masked form means
        // anything.
        QVERIFY2(body.contains(QStringLiteral("<field name=\"%1\">%2</field>").arg(name, value)), qPrintable(name));
        // A personal value turns into as many stars as it has characters, spaces included: "4510
        // 123456" gives eleven. A value that a row leaves out of personal is expected unchanged.
        const QString shown = personal.contains(value) ? QString(value.size(), QLatin1Char('*')) : value;
        QVERIFY2(masked.contains(QStringLiteral("<field name=\"%1\">%2</field>").arg(name, shown)), qPrintable(name));
    }
    // Searches the whole copy, so a value repeated outside its own field element would be caught
    // too.
    for (const QString& value : personal)
        QVERIFY2(!masked.contains(value), qPrintable(value));
}

// Every request cycle loads a key and drops it again; the crypto library
// must stay usable for the keys that follow.
void TestRequest::signingSurvivesManyKeys()
{
    // Even rounds load the public key and fail to sign, odd rounds sign with the private one,
    // twenty of each, so both ways of dropping a key are exercised.
    for (int i = 0; i < 40; ++i) {
        Request request{ AuthInfo(user(path(i % 2 ? "k1024.pem" : "public.pem"))) };
        request.setCommand(new BalanceCommand);
        // The text is not needed; the call is made because it does the signing.
        request.getXML();
    }
    delete OpenSSLCrypt::RsaKey::generate(OpenSSLCrypt::RsaKey::Bits1024);

    Request request{ AuthInfo(user(path("k1024.pem"))) };
    request.setCommand(new BalanceCommand);
    const QDomDocument doc = parse(request.getXML());
    // The signature made after all those keys must still verify against the text the request
    // itself reports.
    QVERIFY(verifyWithOpenssl(keys.path(), path("k1024.pem"), doc, request.getSign()));
}

// Runs the slots under a QCoreApplication, without a GUI. The .moc include after it is required
// because a class with Q_OBJECT is defined in a .cpp file.
QTEST_GUILESS_MAIN(TestRequest)
#include "tst_request.moc"
