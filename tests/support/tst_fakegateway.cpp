/*
 * Drives FakeGateway over HTTP with the client library's own commands and reads the answers back
 * with that library's parser, so that both sides are checked against each other. A test builds a
 * command, request() signs it, post() sends it and parse() turns the body into a typed result; the
 * gateway's own records (exchanges, payments, accounts) are then compared with what the client
 * saw. The keys are made once for the run, while init() replaces the gateway before each test, so
 * that scripts, payments and balances do not carry over. The demo tests first put the demo's
 * catalogue and answers on that gateway.
 */
#include <support/eventwaits.h>

#include <fakegateway/demogateway.h>
#include <fakegateway/fakegateway.h>
#include <fakegateway/signedrequest.h>

#include <gatewire/authinfo.h>
#include <gatewire/balancecommand.h>
#include <gatewire/balanceresult.h>
#include <gatewire/batchcommand.h>
#include <gatewire/batchresult.h>
#include <gatewire/cashincommand.h>
#include <gatewire/checkcommand.h>
#include <gatewire/commissioncommand.h>
#include <gatewire/commissionsresult.h>
#include <gatewire/disposablecodecommand.h>
#include <gatewire/disposablecoderesult.h>
#include <gatewire/findmoneytransfercommand.h>
#include <gatewire/findmoneytransferresult.h>
#include <gatewire/findpersoncommand.h>
#include <gatewire/getvoucherscommand.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/identificationcommand.h>
#include <gatewire/identificationresult.h>
#include <gatewire/initcommand.h>
#include <gatewire/initresult.h>
#include <gatewire/maxidcommand.h>
#include <gatewire/moneytransfercoderemindcommand.h>
#include <gatewire/moneytransfercoderemindresult.h>
#include <gatewire/paycommand.h>
#include <gatewire/paymentstatus.h>
#include <gatewire/providerlistcommand.h>
#include <gatewire/providerlistresult.h>
#include <gatewire/ratescommand.h>
#include <gatewire/ratesresult.h>
#include <gatewire/request.h>
#include <gatewire/response.h>
#include <gatewire/rsakey.h>
#include <gatewire/statuscommand.h>

#include <QDirIterator>
#include <QDomDocument>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPluginLoader>
#include <QProcess>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;
using OpenSSLCrypt::RsaKey;

namespace {

// What is kept of a reply after it is deleted. An HTTP error status sets both error and status,
// and the body is still there to read; a refused connection sets error alone.
struct Posted
{
    QNetworkReply::NetworkError error = QNetworkReply::NoError;
    int status = 0;
    QByteArray contentType;
    QByteArray body;
};

// A request the gateway answers, or a server that is down refuses at once:
// the reply comes however long a busy machine takes.
Posted send(const QUrl &url, const QByteArray *body)
{
    // A manager of its own for each call: no connection kept alive by an earlier send is used
    // again, so a gateway that went down in between is met by a new connection attempt.
    QNetworkAccessManager manager;
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    // The null pointer, not an empty body, chooses GET: an empty string given to post() still goes
    // out as a POST.
    QNetworkReply *reply = body ? manager.post(request, *body) : manager.get(request);
    QSignalSpy finished(reply, &QNetworkReply::finished);
    // The spy sees only signals emitted after it was made. A reply that had finished before would
    // leave the wait running to its limit, so that case is asked for first.
    if (!reply->isFinished())
        finished.wait(TestSupport::untilTheTestTimesOut);
    Posted posted;
    posted.error = reply->error();
    // Without an HTTP answer the attribute is an invalid QVariant, which converts to 0.
    // downForAWhileThenBack() relies on that to tell a refused connection from an error status.
    posted.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    posted.contentType = reply->rawHeader("Content-Type");
    posted.body = reply->readAll();
    // The manager is the reply's parent and goes at the end of this function. Deleting the reply
    // first is fine, since a deleted child leaves its parent's list; what the tests need was
    // copied above.
    delete reply;
    return posted;
}

Posted post(const QUrl &url, const QString &body)
{
    // send() gets only a pointer, so the bytes need a named variable that lives until it returns.
    const QByteArray bytes = body.toUtf8();
    return send(url, &bytes);
}

Posted get(const QUrl &url)
{
    return send(url, nullptr);
}

Field field(const QString &name, const QString &value, bool required = true)
{
    Field result;
    result.name = name;
    result.type = QStringLiteral("text");
    result.required = required;
    result.value = value;
    return result;
}

PaymentInfo paymentInfo(qlonglong id, const QString &provider = QStringLiteral("101"), double amount = 100.0)
{
    PaymentInfo info;
    info.id = id;
    info.provider = provider;
    info.amount = amount;
    info.commission = 2.5;
    info.fields.addField(field(QStringLiteral("account"), QStringLiteral("9161234567")));
    return info;
}

// Names a payment the gateway already has: id is the operator's own number, ptId the number the
// gateway gave it. Tests fill ptId from the serverPtId of an earlier answer.
RegisteredPaymentInfo registered(qlonglong id, qlonglong ptId)
{
    RegisteredPaymentInfo info;
    info.id = id;
    info.ptId = ptId;
    return info;
}

// Gives a newly allocated command filled with fixed values, or null for a name it does not know. A
// name added to the rows of signedTextIsRebuiltFromTheRequest_data() therefore needs its branch
// here. The payment numbers differ between the branches, so commands of different kinds do not
// meet as the same payment.
AbstractCommand *makeCommand(const QString &name)
{
    if (name == QLatin1String("balance"))
        return new BalanceCommand;
    if (name == QLatin1String("init"))
        return new InitCommand;
    if (name == QLatin1String("rates"))
        return new RatesCommand;
    if (name == QLatin1String("commissions"))
        return new CommissionCommand;
    if (name == QLatin1String("maxid"))
        return new MaxIdCommand;
    if (name == QLatin1String("disposablecode"))
        return new DisposableCodeCommand;
    if (name == QLatin1String("provlist")) {
        auto *command = new ProviderListCommand;
        command->logos = QStringLiteral("1");
        return command;
    }
    if (name == QLatin1String("moneytransfers")) {
        auto *command = new FindMoneyTransferCommand;
        command->search = QStringLiteral("TR-100");
        return command;
    }
    if (name == QLatin1String("coderemind")) {
        auto *command = new MoneyTransferCodeRemindCommand;
        command->id = QStringLiteral("77");
        return command;
    }
    if (name == QLatin1String("findperson")) {
        auto *command = new FindPersonCommand;
        command->phone = QStringLiteral("9161234567");
        return command;
    }
    if (name == QLatin1String("vouchers")) {
        auto *command = new GetVouchersCommand;
        command->provider = QStringLiteral("101");
        return command;
    }
    // The fullest command of the set: a timeout, a receipt date and number, Cyrillic text and an
    // optional field with an empty value. These are the parts where the client's and the gateway's
    // rules for the signed text could come apart.
    if (name == QLatin1String("check")) {
        auto *command = new CheckCommand;
        command->timeout = 15000;
        command->payment = paymentInfo(15);
        command->payment.receipt.date = QDateTime(QDate(2026, 3, 1), QTime(10, 20, 30));
        command->payment.receipt.number = QStringLiteral("R-7");
        command->payment.fields.addField(field(QStringLiteral("name"), QStringLiteral("Иван Петров")));
        command->payment.fields.addField(field(QStringLiteral("note"), QString(), false));
        return command;
    }
    // The same class as the plain check with only the flag changed, and without timeout or
    // receipt, so the signed text is also compared where those parts are left at their defaults.
    if (name == QLatin1String("asynccheck")) {
        auto *command = new CheckCommand;
        command->async = true;
        command->payment = paymentInfo(16);
        return command;
    }
    if (name == QLatin1String("cashin")) {
        auto *command = new CashinCommand;
        command->payment = paymentInfo(17);
        return command;
    }
    if (name == QLatin1String("pay")) {
        auto *command = new PayCommand;
        command->timeout = 15000;
        command->payment = registered(18, 7000001);
        return command;
    }
    if (name == QLatin1String("status")) {
        auto *command = new StatusCommand;
        command->payment = registered(19, 7000002);
        return command;
    }
    if (name == QLatin1String("identification")) {
        auto *command = new IdentificationCommand;
        command->fields.addField(field(QStringLiteral("passport"), QStringLiteral("4510 123456")));
        return command;
    }
    // Fills all four groups, and cash-in with two payments of different provider and amount, so
    // that the order of groups and the order within a group both count in the signed text.
    if (name == QLatin1String("batch")) {
        auto *command = new BatchCommand;
        command->check << paymentInfo(21);
        command->cashin << paymentInfo(22) << paymentInfo(23, QStringLiteral("201"), 500.0);
        command->pay << registered(24, 7000003);
        command->status << registered(25, 7000004);
        return command;
    }
    return nullptr;
}

// The payment schemes the program's plug-in folder holds, by the names
// their metadata declare, without loading them.
QStringList installedPaymentSchemes()
{
    QStringList schemes;
    // The build folder comes from the environment. If it is unset the path is relative to the
    // current folder, and the list most likely comes out empty; the caller checks the size of the
    // list for that reason.
    QDirIterator libraries(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath(QStringLiteral("bin/plugins")),
                           { QStringLiteral("*.so") }, QDir::Files);
    while (libraries.hasNext()) {
        // Qt puts a plug-in's own JSON under the key "MetaData" of a wrapping object, so type and
        // name are read one level down. A library that is no Qt plug-in gives an empty object,
        // whose type matches nothing, and is passed over.
        const QJsonObject metaData =
            QPluginLoader(libraries.next()).metaData().value(QStringLiteral("MetaData")).toObject();
        if (metaData.value(QStringLiteral("type")).toString() == QLatin1String("payscheme"))
            schemes << metaData.value(QStringLiteral("name")).toString();
    }
    return schemes;
}

// One Cyrillic letter is enough, so a caption that mixes in Latin letters or digits passes. Empty
// text, or text of digits and Latin letters alone, does not.
bool isRussian(const QString &text)
{
    for (const QChar character : text) {
        if (character.script() == QChar::Script_Cyrillic)
            return true;
    }
    return false;
}

// The first parameter of that name wins. A missing one gives a null string, which isEmpty() does
// not tell from a parameter that came with an empty value; the demo tests use it to check that a
// parameter is absent.
QString parameter(const PaymentStatus &status, const QString &name)
{
    for (const Attribute &attribute : status.parameters) {
        if (attribute.name == name)
            return attribute.value;
    }
    return QString();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, and a slot with a _data partner
// once for each row. init() runs before each of those runs, so rows are as independent of each
// other as separate tests.
class TestFakeGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void signedTextIsRebuiltFromTheRequest_data();
    void signedTextIsRebuiltFromTheRequest();
    void answersSignedRequests_data();
    void answersSignedRequests();
    void refusesWhatItCannotTrust_data();
    void refusesWhatItCannotTrust();
    void registersAPaymentOnce();
    void checkPayAndStatus();
    void batchAnswersEveryGroup();
    void oneTimeCodeExchange();
    void scriptedReplies();
    void frontAnswersWhileItFails();
    void scriptedDropAndHang();
    void downForAWhileThenBack();
    void catalogueRepliesParse();
    void servesFiles();
    void learnsKeysFromAFolder();
    void serverProgramPrintsItsUrl();
    void demoHasAProviderForEveryScheme();
    void demoPenaltyMayStayEmpty();
    void demoAnswersWhatItsSchemesAsk();

private:
    AuthInfo auth(const QSharedPointer<RsaKey> &key, const QString &login = QStringLiteral("anna")) const;
    QString request(const AuthInfo &auth, AbstractCommand *command) const;
    QString request(AbstractCommand *command) const { return request(auth(m_key1024), command); }
    // The pointer it gives is response.result itself, not a copy. That is why the tests keep a
    // separate Response for each reply whose result they go on using, and declare it before the
    // call.
    template <class T>
    T *parse(const Posted &posted, CommandType::TypeId type, Response &response, bool expectOk = true);
    static QString withCode(QString body, const QString &code);

    // Removed with its contents when the test object goes, so nothing the run writes there is left
    // behind.
    QTemporaryDir m_home;
    QSharedPointer<RsaKey> m_key1024;
    QSharedPointer<RsaKey> m_key4096;
    QSharedPointer<RsaKey> m_otherKey;
    QScopedPointer<FakeGateway> m_gateway;
};

void TestFakeGateway::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the first request or gateway exists, so that whatever reads TELLARY_HOME finds an
    // empty temporary folder. The server program started later inherits it too.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    // Made once because generating RSA keys is slow, above all the 4096-bit one. Two sizes are
    // needed since the signature scheme goes with the key: the short key signs with MD5 reversed,
    // the long one with SHA-512. m_otherKey has the short size too, so that signing with it
    // differs in the key and not in the scheme.
    m_key1024.reset(RsaKey::generate(RsaKey::Bits1024));
    m_key4096.reset(RsaKey::generate(RsaKey::Bits4096));
    m_otherKey.reset(RsaKey::generate(RsaKey::Bits1024));
    QVERIFY(m_key1024 && m_key4096 && m_otherKey);
}

void TestFakeGateway::init()
{
    // reset() destroys the gateway of the previous test before start() runs on the new one.
    // Payments, scripts, served files and learnt operators go with the old object.
    m_gateway.reset(new FakeGateway);
    QVERIFY(m_gateway->start());
    FakeOperator anna;
    anna.login = QStringLiteral("anna");
    anna.password = QStringLiteral("secret");
    // The point and user numbers must agree with those auth() puts into requests; the
    // findPayment() calls below also look under point 77. Change one and the others have to
    // follow.
    anna.pointId = 77;
    anna.userId = 5;
    anna.balance = 1000.0;
    QVERIFY(m_gateway->addOperator(anna, m_key1024->publicKeyData(RsaKey::Pem)));
    // Boris is given by key alone, so the rest of his account is the gateway's default. With
    // anna's PEM public key and his DER private key, both encodings and both halves of a key pair
    // are tried as input.
    QVERIFY(m_gateway->addOperatorKey(QStringLiteral("boris"), m_key4096->privateKeyData(RsaKey::Der)));
}

// The same point, user and password for every login, so a test that needs another operator changes
// just the login and the key. The password goes in as its digest; refusesWhatItCannotTrust() shows
// that the plain text is refused.
AuthInfo TestFakeGateway::auth(const QSharedPointer<RsaKey> &key, const QString &login) const
{
    AuthInfo info;
    info.pointId = 77;
    info.userId = 5;
    info.login = login;
    info.password = FakeGateway::passwordDigest(QStringLiteral("secret"));
    info.machineKey = QStringLiteral("machine-1");
    info.timeZone = QStringLiteral("Europe/Moscow");
    info.key = key;
    return info;
}

// A new Request for each call, and with it a new GUID: posting the same command twice through here
// looks like two separate requests, not like one sent again. The command has to be set before
// getXML(), which writes and signs the whole.
QString TestFakeGateway::request(const AuthInfo &authInfo, AbstractCommand *command) const
{
    Request request(authInfo);
    request.setCommand(command);
    return request.getXML();
}

// Gives null after a network error, after a parse result other than expected, or when the result
// is absent or of another type. Qt reports HTTP error statuses as network errors, so a reply with
// status 503 does not get past the first check; a test that wants its body calls response.init()
// itself.
template <class T>
T *TestFakeGateway::parse(const Posted &posted, CommandType::TypeId type, Response &response, bool expectOk)
{
    if (posted.error != QNetworkReply::NoError) {
        qWarning() << "network error" << posted.error << posted.body;
        return nullptr;
    }
    // The response is filled before the comparison, so the caller can read requestResult even when
    // no typed result comes back.
    if (response.init(type, QString::fromUtf8(posted.body)) != expectOk) {
        qWarning() << "unexpected parse result" << posted.body;
        return nullptr;
    }
    // A refusal parses well but carries no result, and the cast of a null pointer is null. Tests
    // that expect a refusal ignore the returned pointer and look at the response.
    return dynamic_cast<T *>(response.result);
}

QString TestFakeGateway::withCode(QString body, const QString &code)
{
    // The closing tag has 12 characters; 13 also steps over the one character after it. The body
    // must hold that tag: an unsigned request writes the signature as an empty element, indexOf()
    // would give -1 and the code would land at position 12, near the start of the text.
    const int at = body.indexOf(QLatin1String("</signature>")) + 13;
    return body.insert(at, QStringLiteral("\n<disposablecode>") + code + QStringLiteral("</disposablecode>"));
}

void TestFakeGateway::signedTextIsRebuiltFromTheRequest_data()
{
    // The column holds a name for makeCommand(), which doubles as the row's label. The list takes
    // in each name that function knows.
    QTest::addColumn<QString>("command");
    for (const char *name : { "balance", "init", "rates", "commissions", "maxid", "disposablecode", "provlist",
                              "moneytransfers", "coderemind", "findperson", "vouchers", "check", "asynccheck",
                              "cashin", "pay", "status", "identification", "batch" })
        QTest::newRow(name) << QString::fromLatin1(name);
}

// The gateway rebuilds the signed text from what arrived, by its own rules;
// it must come out as the client library signed it, for every command.
void TestFakeGateway::signedTextIsRebuiltFromTheRequest()
{
    QFETCH(QString, command);
    Request client(auth(m_key1024));
    client.setCommand(makeCommand(command));
    // Asked before the XML is made, so a command the client itself holds incomplete fails here
    // rather than as a puzzling difference in the signed text.
    QVERIFY(client.isCorrect());
    const QString xml = client.getXML();

    SignedRequest received;
    QVERIFY2(received.parse(xml.toUtf8()), qPrintable(received.error()));
    // The texts are compared before the signature is verified: a failed verify() says only that
    // something differs, while this comparison prints both texts.
    QCOMPARE(received.signedText(), client.getSign());
    QCOMPARE(received.guid, client.guid);
    QCOMPARE(received.login, QStringLiteral("anna"));
    QCOMPARE(received.pointId, 77);
    QCOMPARE(received.signatureType, QStringLiteral("rsa_md5_base64_rev"));
    QVERIFY(received.verify(*m_key1024));
    // The counterpart of the line above it: a verify() that accepted whatever it was given would
    // pass there and fail here.
    QVERIFY(!received.verify(*m_otherKey));
}

// One row for each signature scheme. The login alone is enough, as the test picks the key that
// init() registered for it.
void TestFakeGateway::answersSignedRequests_data()
{
    QTest::addColumn<QString>("login");
    QTest::newRow("1024 bits, MD5 reversed") << QStringLiteral("anna");
    QTest::newRow("4096 bits, SHA-512") << QStringLiteral("boris");
}

void TestFakeGateway::answersSignedRequests()
{
    QFETCH(QString, login);
    // Must follow the keys given in init(): anna has the 1024-bit key and boris the 4096-bit one.
    // With the wrong key the gateway would answer WrongSignature.
    const QSharedPointer<RsaKey> key = login == QLatin1String("anna") ? m_key1024 : m_key4096;
    const Posted posted = post(m_gateway->url(), request(auth(key, login), new BalanceCommand));
    QCOMPARE(posted.status, 200);
    QVERIFY(posted.contentType.startsWith("text/xml"));

    Response response;
    BalanceResult *balance = parse<BalanceResult>(posted, CommandType::Balance, response);
    QVERIFY(balance);
    QCOMPARE(response.requestResult.code, RequestResultCode::Success);
    // Anna's balance was set in init(); 100000 is what an operator starts with who was added by
    // key only.
    QCOMPARE(balance->balance, login == QLatin1String("anna") ? 1000.0 : 100000.0);
    QCOMPARE(balance->currencyId, 643);

    // Exactly one, because the gateway is new for each row. The record is copied out by value, so
    // it does not depend on the list that exchanges() returned.
    QCOMPARE(m_gateway->exchanges().size(), 1);
    const GatewayExchange exchange = m_gateway->exchanges().first();
    QVERIFY(exchange.signatureValid);
    QCOMPARE(exchange.login, login);
    QCOMPARE(exchange.command, QStringLiteral("balance"));
    QCOMPARE(exchange.result, RequestResultCode::Success);
    // The reply carries the GUID of its request, which lets a client tell which request an answer
    // belongs to.
    QCOMPARE(response.guid, exchange.guid);
}

void TestFakeGateway::refusesWhatItCannotTrust_data()
{
    // The word picks one change in the test below. A word that no branch there knows would leave
    // the request as it was and have it accepted, so a new row needs its branch too.
    QTest::addColumn<QString>("tampering");
    QTest::addColumn<int>("expected");
    // The expected codes fall into three groups: a text that no longer fits its signature or key,
    // a login or password that is not right, and a body that is no request at all.
    QTest::newRow("amount changed") << "amount" << int(RequestResultCode::WrongSignature);
    QTest::newRow("field value changed") << "field" << int(RequestResultCode::WrongSignature);
    QTest::newRow("guid changed") << "guid" << int(RequestResultCode::WrongSignature);
    QTest::newRow("signed by another key") << "otherKey" << int(RequestResultCode::WrongSignature);
    QTest::newRow("unsigned") << "noKey" << int(RequestResultCode::WrongSignature);
    QTest::newRow("unknown login") << "login" << int(RequestResultCode::AuthorizationError);
    QTest::newRow("wrong password") << "password" << int(RequestResultCode::AuthorizationError);
    QTest::newRow("password not as its digest") << "plainPassword" << int(RequestResultCode::AuthorizationError);
    QTest::newRow("not a request") << "garbage" << int(RequestResultCode::WrongRequest);
}

void TestFakeGateway::refusesWhatItCannotTrust()
{
    QFETCH(QString, tampering);
    QFETCH(int, expected);

    // These changes come before signing, so the signature fits the text that is sent and the
    // refusal is due to the key, the login or the password alone. The changes further down are
    // made to the finished XML, whose signature then belongs to another text.
    AuthInfo info = auth(m_key1024);
    if (tampering == QLatin1String("otherKey"))
        info.key = m_otherKey;
    else if (tampering == QLatin1String("noKey"))
        info.key.reset();
    else if (tampering == QLatin1String("login"))
        info.login = QStringLiteral("mallory");
    else if (tampering == QLatin1String("password"))
        info.password = FakeGateway::passwordDigest(QStringLiteral("guess"));
    else if (tampering == QLatin1String("plainPassword"))
        info.password = QStringLiteral("secret");
    QString body = request(info, makeCommand(QStringLiteral("cashin")));
    // The replacements look for the exact text the client writes, the amount with two decimals for
    // example. If that format changed, nothing would be replaced and the row would fail because a
    // good request was accepted. For the GUID, its first hexadecimal digit becomes an x, which is
    // no such digit, so the value is sure to change.
    if (tampering == QLatin1String("amount"))
        body.replace(QLatin1String("amount=\"100.00\""), QLatin1String("amount=\"900.00\""));
    else if (tampering == QLatin1String("field"))
        body.replace(QLatin1String("9161234567"), QLatin1String("9167654321"));
    else if (tampering == QLatin1String("guid"))
        body.replace(QRegularExpression(QStringLiteral("guid=\"[0-9a-f]")), QStringLiteral("guid=\"x"));
    else if (tampering == QLatin1String("garbage"))
        body = QStringLiteral("<request><header/></request>");
    // Shows that a request without a key really goes out with an empty signature, so that the row
    // tests what its name says.
    if (tampering == QLatin1String("noKey"))
        QVERIFY(body.contains(QLatin1String("<signature type=\"\"/>")));

    const Posted posted = post(m_gateway->url(), body);
    Response response;
    // The returned pointer is not used, since a refusal has no result; parse() is called for what
    // it leaves in the response.
    parse<PaymentStatus>(posted, CommandType::Cashin, response);
    QCOMPARE(int(response.requestResult.code), expected);
    QVERIFY(response.requestResult.fatal);
    QVERIFY(!response.result);
    // Nothing is done for a request it cannot trust.
    QVERIFY(m_gateway->payments().isEmpty());
    // A cash-in that went through would have charged 102.5, so an unchanged balance shows that the
    // refusal came before any money moved.
    QCOMPARE(m_gateway->operatorAccount(QStringLiteral("anna")).balance, 1000.0);
}

// Sends payment 17 three times, twice alone and once in a batch, and expects one record, one
// gateway number and one charge. A client that lost an answer can therefore repeat the payment
// under its own number.
void TestFakeGateway::registersAPaymentOnce()
{
    Response first;
    PaymentStatus *registration =
        parse<PaymentStatus>(post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin")))),
                             CommandType::Cashin, first);
    QVERIFY(registration);
    // In a PaymentStatus ptId is the operator's own number, here 17 from makeCommand(), and
    // serverPtId the gateway's. In a RegisteredPaymentInfo it is ptId that holds the gateway's
    // number.
    QCOMPARE(registration->ptId, 17);
    QVERIFY(registration->serverPtId > 0);
    QCOMPARE(registration->result.code, PaymentResultCode::Success);
    QCOMPARE(registration->state.code, PaymentStateCode::PsComplete);
    QCOMPARE(registration->state.type, PaymentStateType::Final);

    // The same payment again, in a new request (new GUID), and inside a batch.
    Response repeat;
    PaymentStatus *again = parse<PaymentStatus>(post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin")))),
                                                CommandType::Cashin, repeat);
    QVERIFY(again);
    QCOMPARE(again->serverPtId, registration->serverPtId);
    QCOMPARE(again->state.code, PaymentStateCode::PsComplete);
    auto *batch = new BatchCommand;
    // Must carry the same number as the cash-in of makeCommand(), as the number is what makes it
    // the same payment.
    batch->cashin << paymentInfo(17);
    QCOMPARE(post(m_gateway->url(), request(batch)).status, 200);

    QCOMPARE(m_gateway->payments().size(), 1);
    FakePayment stored;
    // A payment is looked up by point, login and the operator's number together, so all three have
    // to match what was sent.
    QVERIFY(m_gateway->findPayment(77, QStringLiteral("anna"), 17, &stored));
    QCOMPARE(stored.serverPtId, registration->serverPtId);
    QCOMPARE(stored.registeredBy, QStringLiteral("cashin"));
    QCOMPARE(stored.amount, QStringLiteral("100.00"));
    QCOMPARE(stored.userAmount, QStringLiteral("102.50"));
    // Two single cash-ins and the batch: repeats are counted on the stored payment instead of
    // adding new ones.
    QCOMPARE(stored.requests, 3);
    // Charged once.
    QCOMPARE(m_gateway->operatorAccount(QStringLiteral("anna")).balance, 1000.0 - 102.5);

    // The init reply knows the operator's highest payment number.
    Response initReply;
    InitResult *init =
        parse<InitResult>(post(m_gateway->url(), request(new InitCommand)), CommandType::Init, initReply);
    QVERIFY(init);
    // The highest number registered so far, and 17 is the only one. A client can number its next
    // payment above it.
    QCOMPARE(init->maxId, 17);
    QCOMPARE(init->userId, 5);
    QCOMPARE(init->balance.balance, 897.5);
}

void TestFakeGateway::checkPayAndStatus()
{
    // With one status query to wait for, the payment goes through three answers: checked, then
    // PsStatus to the pay order, then PsComplete to the first status query. Without this the pay
    // order would not show the state in between.
    m_gateway->setStatusQueriesBeforeCompletion(1);

    Response checkReply;
    auto *check = new CheckCommand;
    check->payment = paymentInfo(20);
    PaymentStatus *checked =
        parse<PaymentStatus>(post(m_gateway->url(), request(check)), CommandType::Check, checkReply);
    QVERIFY(checked);
    QCOMPARE(checked->state.code, PaymentStateCode::PsChecked);
    QCOMPARE(checked->state.type, PaymentStateType::Accepted);
    // A check registers the payment but takes no money; the charge comes with the pay order below.
    QCOMPARE(m_gateway->operatorAccount(QStringLiteral("anna")).balance, 1000.0);

    auto *pay = new PayCommand;
    // The pay order names the payment by both numbers, so the check has to come first to learn the
    // gateway's.
    pay->payment = registered(20, checked->serverPtId);
    Response payReply;
    PaymentStatus *paying = parse<PaymentStatus>(post(m_gateway->url(), request(pay)), CommandType::Pay, payReply);
    QVERIFY(paying);
    QCOMPARE(paying->state.code, PaymentStateCode::PsStatus);
    // Charged when the order is taken, while the payment is still under way, and not once it
    // completes.
    QCOMPARE(m_gateway->operatorAccount(QStringLiteral("anna")).balance, 1000.0 - 102.5);

    auto *status = new StatusCommand;
    status->payment = registered(20, checked->serverPtId);
    Response statusReply;
    PaymentStatus *paid =
        parse<PaymentStatus>(post(m_gateway->url(), request(status)), CommandType::Status, statusReply);
    QVERIFY(paid);
    QCOMPARE(paid->state.code, PaymentStateCode::PsComplete);
    QCOMPARE(paid->state.type, PaymentStateType::Final);

    // A pay order for a payment the gateway does not know, and a check for
    // a provider outside the catalogue.
    auto *stray = new PayCommand;
    // The operator's number is right and the gateway's is off by one: both have to fit, or the
    // order is refused. The refusal stands in the payment's own result, and the request as a whole
    // still parses as answered.
    stray->payment = registered(20, checked->serverPtId + 1);
    Response strayReply;
    PaymentStatus *refused =
        parse<PaymentStatus>(post(m_gateway->url(), request(stray)), CommandType::Pay, strayReply);
    QVERIFY(refused);
    QCOMPARE(refused->result.code, PaymentResultCode::RequestFailed);
    QVERIFY(refused->result.fatal);
    auto *unknown = new CheckCommand;
    unknown->payment = paymentInfo(21, QStringLiteral("999"));
    Response unknownReply;
    PaymentStatus *notFound =
        parse<PaymentStatus>(post(m_gateway->url(), request(unknown)), CommandType::Check, unknownReply);
    QVERIFY(notFound);
    QCOMPARE(notFound->result.code, PaymentResultCode::ProviderNotFound);
    // Zero means that no number was given out, as nothing was registered.
    QCOMPARE(notFound->serverPtId, 0);

    // Refuses the next payment only, and not as fatal, with a code the gateway would not reach by
    // itself here: the balance left is far above the 102.5 needed.
    m_gateway->refuseNextPayments(1, PaymentResultCode::NotEnoughMoney, false);
    auto *poor = new CashinCommand;
    poor->payment = paymentInfo(22);
    Response poorReply;
    PaymentStatus *poorStatus =
        parse<PaymentStatus>(post(m_gateway->url(), request(poor)), CommandType::Cashin, poorReply);
    QVERIFY(poorStatus);
    QCOMPARE(poorStatus->result.code, PaymentResultCode::NotEnoughMoney);
    QVERIFY(!m_gateway->findPayment(77, QStringLiteral("anna"), 22));
    // Only payment 20 is left on record: the stray order, the check for the unknown provider and
    // the refused cash-in have added nothing.
    QCOMPARE(m_gateway->payments().size(), 1);
}

void TestFakeGateway::batchAnswersEveryGroup()
{
    // Registered ahead of the batch because the batch's pay group needs a gateway number to name.
    auto *first = new CheckCommand;
    first->payment = paymentInfo(24);
    Response checkReply;
    PaymentStatus *checked =
        parse<PaymentStatus>(post(m_gateway->url(), request(first)), CommandType::Check, checkReply);
    QVERIFY(checked);

    auto *batch = new BatchCommand;
    batch->cashin << paymentInfo(22) << paymentInfo(23, QStringLiteral("201"), 500.0);
    batch->pay << registered(24, checked->serverPtId);
    // The gateway number is 0 as the client cannot know it yet: payment 22 is registered by this
    // very batch. The gateway has to find it by the operator's number.
    batch->status << registered(22, 0);
    Response response;
    BatchResult *result = parse<BatchResult>(post(m_gateway->url(), request(batch)), CommandType::Batch, response);
    QVERIFY(result);
    QCOMPARE(result->cashin.size(), 2);
    // Results come in the order the payments were put in, which is how the second one is found at
    // index 1.
    QCOMPARE(result->cashin.at(1).ptId, 23);
    QCOMPARE(result->pay.size(), 1);
    // Completes at once, since this test asks for no status queries before completion.
    QCOMPARE(result->pay.first().state.code, PaymentStateCode::PsComplete);
    QCOMPARE(result->status.size(), 1);
    // The status group is answered after the cash-in group registered it.
    QCOMPARE(result->status.first().serverPtId, result->cashin.first().serverPtId);
    // Payment 24 from the check, and 22 and 23 from the batch.
    QCOMPARE(m_gateway->payments().size(), 3);
}

void TestFakeGateway::oneTimeCodeExchange()
{
    // From here on anna's requests are refused until one brings the right code. The code is fixed
    // on the next line, so that the test can send it back.
    m_gateway->requireOneTimeCode(QStringLiteral("anna"));
    m_gateway->setOneTimeCode(QStringLiteral("482913"));

    Response refused;
    parse<BalanceResult>(post(m_gateway->url(), request(new BalanceCommand)), CommandType::Balance, refused);
    QCOMPARE(refused.requestResult.code, RequestResultCode::NeedDisposableCode);
    // Not fatal: the client is meant to get a code and try again, unlike the refusals of
    // refusesWhatItCannotTrust().
    QVERIFY(!refused.requestResult.fatal);

    Response codeReply;
    // The request for a code must get through while other requests are refused for want of one, or
    // the exchange could not begin.
    DisposableCodeResult *sent = parse<DisposableCodeResult>(
        post(m_gateway->url(), request(new DisposableCodeCommand)), CommandType::DisposableCode, codeReply);
    QVERIFY(sent);
    QCOMPARE(sent->code, DisposableCodeResultCode::CodeRequested);
    // One entry only: the refused balance request did not send a code by itself, the explicit
    // request did.
    QCOMPARE(m_gateway->issuedCodes(),
             (QList<QPair<QString, QString>>{ qMakePair(QStringLiteral("anna"), QStringLiteral("482913")) }));

    // The code goes into the header after the signature; it is not signed.
    Response wrong;
    parse<BalanceResult>(post(m_gateway->url(), withCode(request(new BalanceCommand), QStringLiteral("111111"))),
                         CommandType::Balance, wrong);
    // A wrong code gets the same answer as none and leaves the demand standing; the right code is
    // still taken afterwards.
    QCOMPARE(wrong.requestResult.code, RequestResultCode::NeedDisposableCode);

    Response accepted;
    QVERIFY(parse<BalanceResult>(
        post(m_gateway->url(), withCode(request(new BalanceCommand), QStringLiteral("482913"))),
        CommandType::Balance, accepted));
    QCOMPARE(accepted.requestResult.code, RequestResultCode::Success);
    QCOMPARE(m_gateway->exchanges().constLast().disposableCode, QStringLiteral("482913"));

    // The point is activated: plain requests pass again.
    Response after;
    QVERIFY(parse<BalanceResult>(post(m_gateway->url(), request(new BalanceCommand)), CommandType::Balance, after));
    QCOMPARE(after.requestResult.code, RequestResultCode::Success);

    // Without a phone number no code can be sent.
    FakeOperator silent;
    silent.login = QStringLiteral("silent");
    // A FakeOperator comes with a phone number of its own, which is why anna could be sent a code
    // although init() set no number. It has to be cleared to reach the case without one.
    silent.phone.clear();
    QVERIFY(m_gateway->addOperator(silent, m_otherKey->publicKeyData(RsaKey::Pem)));
    Response noPhone;
    DisposableCodeResult *none = parse<DisposableCodeResult>(
        post(m_gateway->url(), request(auth(m_otherKey, QStringLiteral("silent")), new DisposableCodeCommand)),
        CommandType::DisposableCode, noPhone);
    QVERIFY(none);
    QCOMPARE(none->code, DisposableCodeResultCode::NoPhoneNumber);
}

void TestFakeGateway::scriptedReplies()
{
    // Four scripts set up together, and each of the four requests below meets one: the HTTP
    // failure, the malformed reply, the result code and the delay, in that order. They all send
    // payment 17, so the payment count shows which of them was really carried out.
    m_gateway->failNextRequests(1, 503);
    m_gateway->malformNextReplies(1);
    m_gateway->answerNextWithResult(1, RequestResultCode::NeedDisposableCode);
    m_gateway->delayNextRequests(1, 200);

    const Posted failed = post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin"))));
    QCOMPARE(failed.status, 503);
    QVERIFY(failed.error != QNetworkReply::NoError);

    const Posted malformed = post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin"))));
    QCOMPARE(malformed.status, 200);
    Response unreadable;
    QVERIFY(!unreadable.init(CommandType::Cashin, QString::fromUtf8(malformed.body)));
    // The body is not well-formed XML, so any XML reader fails on it, and not just the client's
    // own parser.
    QVERIFY(QDomDocument().setContent(malformed.body) == false);

    Response code7;
    parse<PaymentStatus>(post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin")))), CommandType::Cashin,
                         code7);
    QCOMPARE(code7.requestResult.code, RequestResultCode::NeedDisposableCode);
    QVERIFY(!code7.result);
    // Three cash-ins were sent and none was carried out, so the delayed one below is a first
    // registration and not a repeat.
    QVERIFY(m_gateway->payments().isEmpty());

    Response slow;
    QVERIFY(parse<PaymentStatus>(post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin")))),
                                 CommandType::Cashin, slow));
    // The delay holds the answer back but does not change it. How long it took is not measured, as
    // a busy machine would make that unreliable.
    QCOMPARE(slow.requestResult.code, RequestResultCode::Success);
    QCOMPARE(m_gateway->payments().size(), 1);
    // All four reached the HTTP side, whatever became of them after.
    QCOMPARE(m_gateway->httpRequests().size(), 4);
    QCOMPARE(m_gateway->exchanges().size(), 2);   // the HTTP failure and the malformed reply never reached it
    m_gateway->clearRecords();
    QVERIFY(m_gateway->httpRequests().isEmpty() && m_gateway->exchanges().isEmpty());
    // clearRecords() empties the two logs and leaves the payments, so a test can look at a new
    // stretch of traffic without losing what was registered.
    QCOMPARE(m_gateway->payments().size(), 1);
}

void TestFakeGateway::frontAnswersWhileItFails()
{
    // The gateway's own refusal may come with an error status.
    m_gateway->answerNextWithResult(1, RequestResultCode::ServerError, false, QStringLiteral("Busy"), 503);
    Response busy;
    const Posted refused = post(m_gateway->url(), request(new BalanceCommand));
    QCOMPARE(refused.status, 503);
    // Read with init() directly, as parse() would give up on the error status before looking at
    // the body. The refusal is in the XML and is understood like any other.
    QVERIFY(busy.init(CommandType::Balance, QString::fromUtf8(refused.body)));
    QCOMPARE(busy.requestResult.code, RequestResultCode::ServerError);

    // The front's page: nothing reaches the gateway, and its scripts wait.
    m_gateway->clearRecords();
    // Lasts until it is set back to 0, unlike the scripts that count requests. The script added
    // next is set while the front is failing, to see that the front's answer does not use it up.
    m_gateway->setFrontFailing(502);
    m_gateway->answerNextWithResult(1, RequestResultCode::NeedDisposableCode);
    const Posted page = post(m_gateway->url(), request(new BalanceCommand));
    QCOMPARE(page.status, 502);
    QVERIFY(page.contentType.startsWith("text/html"));
    QVERIFY(page.body.contains("502"));
    // The front answers ahead of the gateway, so its log stays empty too; that differs from a
    // scripted HTTP failure, which is logged.
    QVERIFY(m_gateway->httpRequests().isEmpty());

    m_gateway->setFrontFailing(0);
    Response through;
    parse<BalanceResult>(post(m_gateway->url(), request(new BalanceCommand)), CommandType::Balance, through);
    // The result scripted before the front recovered is met only now, by the first request that
    // gets through.
    QCOMPARE(through.requestResult.code, RequestResultCode::NeedDisposableCode);
    QCOMPARE(m_gateway->exchanges().size(), 1);
}

void TestFakeGateway::scriptedDropAndHang()
{
    m_gateway->dropNextConnections(1);
    // A bare socket shows exactly what came over the connection: it closes without a single byte.
    // A reply object would only report an error.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, m_gateway->port());
    QVERIFY(socket.waitForConnected(-1));
    socket.write("GET /versions.xml HTTP/1.1\r\nHost: x\r\n\r\n");
    // No event loop runs between the write and this line, so the signal cannot have been missed.
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    QVERIFY(closed.wait(TestSupport::untilTheTestTimesOut));
    QVERIFY(socket.readAll().isEmpty());

    m_gateway->hangNextRequests(1);
    // send() waits for its reply to finish and so cannot be used for a request that hangs. The
    // manager and reply are kept here instead; the reply is declared last and is therefore
    // destroyed before its manager.
    QNetworkAccessManager manager;
    QNetworkRequest hungRequest(m_gateway->url());
    hungRequest.setHeader(QNetworkRequest::ContentTypeHeader, QByteArray("text/xml; charset=utf-8"));
    QSignalSpy arrived(m_gateway.data(), &FakeGateway::requestReceived);
    const QScopedPointer<QNetworkReply> hung(manager.post(hungRequest, request(new BalanceCommand).toUtf8()));
    // Waits until the gateway has the request. Without it the next post could overtake this one
    // and be the request that hangs.
    QVERIFY(arrived.wait(TestSupport::untilTheTestTimesOut));
    // The dropped GET and the hung POST were both logged as they came in, though neither got as
    // far as an exchange.
    QCOMPARE(m_gateway->httpRequests().size(), 2);
    QCOMPARE(m_gateway->exchanges().size(), 0);

    // Once the script is spent, requests are answered again; the hung one
    // still waits.
    Response response;
    QVERIFY(parse<BalanceResult>(post(m_gateway->url(), request(new BalanceCommand)), CommandType::Balance,
                                 response));
    QVERIFY(!hung->isFinished());
}

void TestFakeGateway::downForAWhileThenBack()
{
    const QUrl url = m_gateway->url();
    // A connection that stays idle: going down must break those already open as well as refuse new
    // ones, as a server that stops would.
    QTcpSocket kept;
    kept.connectToHost(QHostAddress::LocalHost, m_gateway->port());
    QVERIFY(kept.waitForConnected(-1));
    QSignalSpy reset(&kept, &QTcpSocket::disconnected);

    QVERIFY(m_gateway->setRefusingConnections(true));
    QVERIFY(m_gateway->isRefusingConnections());
    QVERIFY(reset.wait(TestSupport::untilTheTestTimesOut));
    // The address is kept while the gateway is down, so that a client holding the URL can simply
    // try again.
    QCOMPARE(m_gateway->url(), url);
    const Posted refused = post(url, request(new BalanceCommand));
    // Refused at once by the system, so the wait in send() ends without any timeout.
    QCOMPARE(refused.error, QNetworkReply::ConnectionRefusedError);
    QCOMPARE(refused.status, 0);
    QVERIFY(m_gateway->httpRequests().isEmpty());

    // Back on the same address, answering as before.
    QVERIFY(m_gateway->setRefusingConnections(false));
    QVERIFY(!m_gateway->isRefusingConnections());
    Response response;
    QVERIFY(parse<BalanceResult>(post(url, request(new BalanceCommand)), CommandType::Balance, response));
    // Only the request sent after the return is on record; the refused one never reached the
    // gateway.
    QCOMPARE(m_gateway->exchanges().size(), 1);
}

void TestFakeGateway::catalogueRepliesParse()
{
    Response list;
    ProviderListResult *catalogue = parse<ProviderListResult>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("provlist")))), CommandType::ProviderList, list);
    QVERIFY(catalogue);
    // The built-in catalogue has four providers, and the commissions and rates below also number
    // four. A change to that catalogue has to be followed in these counts.
    QCOMPARE(catalogue->providers.size(), 4);
    QCOMPARE(catalogue->groups.size(), 3);
    QVERIFY(!catalogue->logos.isEmpty());
    // The logo addresses must lead back to this gateway, where the client can fetch them, so each
    // begins with its base URL.
    for (const Logo &logo : catalogue->logos)
        QVERIFY2(logo.url.startsWith(m_gateway->baseUrl().toString() + QStringLiteral("/logos/")),
                 qPrintable(logo.url));

    Response commissions;
    CommissionsResult *commissionList = parse<CommissionsResult>(
        post(m_gateway->url(), request(new CommissionCommand)), CommandType::Commissions, commissions);
    QVERIFY(commissionList);
    QCOMPARE(commissionList->commissions.size(), 4);

    Response rates;
    RatesResult *rateList =
        parse<RatesResult>(post(m_gateway->url(), request(new RatesCommand)), CommandType::Rates, rates);
    QVERIFY(rateList);
    QCOMPARE(rateList->rates.size(), 4);

    // A catalogue a test hands over replaces the built-in one.
    QString error;
    // A catalogue without a provider list is refused and the reason put into error.
    QVERIFY(!m_gateway->setCatalogue(QStringLiteral("<catalogue><rates/></catalogue>"), &error));
    QVERIFY(!error.isEmpty());
    QVERIFY(m_gateway->setCatalogue(QStringLiteral(
        "<catalogue><provlist><provider id=\"555\" title=\"Only\"><text id=\"account\"/></provider></provlist>"
        "</catalogue>")));
    Response only;
    catalogue = parse<ProviderListResult>(post(m_gateway->url(), request(makeCommand(QStringLiteral("provlist")))),
                                          CommandType::ProviderList, only);
    QVERIFY(catalogue);
    // The new catalogue takes the place of the whole old one. It has no rates, and so the rates
    // reply below is valid and empty rather than filled from the built-in one.
    QCOMPARE(catalogue->providers.size(), 1);
    QCOMPARE(catalogue->providers.first().providerId, QStringLiteral("555"));
    Response noRates;
    rateList = parse<RatesResult>(post(m_gateway->url(), request(new RatesCommand)), CommandType::Rates, noRates);
    QVERIFY(rateList);
    QVERIFY(rateList->rates.isEmpty());
    // Payments follow the catalogue in force.
    Response oldProvider;
    PaymentStatus *refused = parse<PaymentStatus>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("cashin")))), CommandType::Cashin, oldProvider);
    QVERIFY(refused);
    // The cash-in from makeCommand() is for provider 101, which was in the built-in catalogue and
    // is not in the new one.
    QCOMPARE(refused->result.code, PaymentResultCode::ProviderNotFound);
}

void TestFakeGateway::servesFiles()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // Only the subfolder is served. The text file is put beside it, one level up, so there is
    // something real for a path leading out to reach.
    QDir(folder.path()).mkdir(QStringLiteral("public"));
    QFile logo(folder.filePath(QStringLiteral("public/101.png")));
    QVERIFY(logo.open(QIODevice::WriteOnly));
    // The length is given because the bytes include a zero: read as a C string they would end
    // there, after 8 of the 10. A server that handled the file as text would lose the rest in the
    // same way.
    logo.write(QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10));
    // Closing writes out what is buffered, so that the gateway finds the whole file.
    logo.close();
    QFile secret(folder.filePath(QStringLiteral("secret.txt")));
    QVERIFY(secret.open(QIODevice::WriteOnly));
    secret.write("outside");
    secret.close();

    // Registered without a leading slash and fetched with one below: both forms name the same
    // file.
    m_gateway->serveFile(QStringLiteral("versions.xml"), "<versions/>");
    m_gateway->setFileFolder(folder.filePath(QStringLiteral("public")));

    const Posted versions = get(m_gateway->fileUrl(QStringLiteral("/versions.xml")));
    QCOMPARE(versions.status, 200);
    QCOMPARE(versions.body, QByteArray("<versions/>"));
    QVERIFY(versions.contentType.startsWith("text/xml"));

    const Posted image = get(m_gateway->fileUrl(QStringLiteral("/101.png")));
    QCOMPARE(image.body, QByteArray("\x89PNG\r\n\x1a\n\x00\xff", 10));
    // The type follows the file's name ending, as the content is only the start of a PNG.
    QCOMPARE(image.contentType, QByteArray("image/png"));

    QCOMPARE(get(m_gateway->fileUrl(QStringLiteral("/missing.png"))).status, 404);
    // A way out of the folder is refused.
    QTcpSocket socket;
    // A bare socket sends the path just as written. The slash is given as %2F, so the path shows
    // that it leaves the folder only once it is decoded; "Connection: close" makes the server end
    // the connection, which is what the spy waits for.
    socket.connectToHost(QHostAddress::LocalHost, m_gateway->port());
    QVERIFY(socket.waitForConnected(-1));
    socket.write("GET /..%2Fsecret.txt HTTP/1.1\r\nHost: x\r\nConnection: close\r\n\r\n");
    QSignalSpy closed(&socket, &QTcpSocket::disconnected);
    QVERIFY(closed.wait(TestSupport::untilTheTestTimesOut));
    const QByteArray answer = socket.readAll();
    // The same answer as for a file that does not exist, so it does not tell that there is one.
    QVERIFY2(answer.startsWith("HTTP/1.1 404"), answer.constData());
    QVERIFY(!answer.contains("outside"));
}

void TestFakeGateway::learnsKeysFromAFolder()
{
    QTemporaryDir keys;
    QVERIFY(keys.isValid());
    // The file's name without its ending is the login, so this key belongs to clara. The folder
    // holds PEM and DER files alike, as dora's below shows.
    QVERIFY(m_otherKey->savePublicKey(RsaKey::Pem, keys.filePath(QStringLiteral("clara.pem"))));
    m_gateway->setKeyFolder(keys.path());

    const AuthInfo clara = auth(m_otherKey, QStringLiteral("clara"));
    Response response;
    QVERIFY(parse<BalanceResult>(post(m_gateway->url(), request(clara, new BalanceCommand)), CommandType::Balance,
                                 response));
    QCOMPARE(response.requestResult.code, RequestResultCode::Success);
    // A user number above zero shows that an account was made for her when her key was first
    // needed.
    QVERIFY(m_gateway->operatorAccount(QStringLiteral("clara")).userId > 0);

    // A requirement given before the operator is known holds once it is.
    QVERIFY(m_key1024->savePublicKey(RsaKey::Der, keys.filePath(QStringLiteral("dora.der"))));
    // Dora's key is the same as anna's. That does no harm, because the operator is found by login
    // and the key only checks the signature.
    m_gateway->requireOneTimeCode(QStringLiteral("dora"));
    Response demanded;
    parse<BalanceResult>(post(m_gateway->url(), request(auth(m_key1024, QStringLiteral("dora")), new BalanceCommand)),
                         CommandType::Balance, demanded);
    QCOMPARE(demanded.requestResult.code, RequestResultCode::NeedDisposableCode);

    // A login that names a path is not looked up at all.
    const AuthInfo sneaky = auth(m_otherKey, QStringLiteral("../clara"));
    Response refused;
    parse<BalanceResult>(post(m_gateway->url(), request(sneaky, new BalanceCommand)), CommandType::Balance, refused);
    // Answered like any unknown login, although clara's key is in the folder and the request is
    // signed with it.
    QCOMPARE(refused.requestResult.code, RequestResultCode::AuthorizationError);
}

void TestFakeGateway::serverProgramPrintsItsUrl()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QString keyFile = folder.filePath(QStringLiteral("anna.pem"));
    QVERIFY(m_key1024->savePublicKey(RsaKey::Pem, keyFile));

    // Boris is learnt from the key folder, with the password he registers with.
    const QString keyFolder = folder.filePath(QStringLiteral("keys"));
    QVERIFY(QDir().mkpath(keyFolder));
    QVERIFY(m_key4096->savePublicKey(RsaKey::Pem, keyFolder + QStringLiteral("/boris.pem")));

    QProcess server;
    // Started from the build folder, so the program has to be built before this test runs.
    server.setProgram(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath(QStringLiteral("tests/bin/fakegateway-server")));
    // Anna is given by a key file of her own and without a password, boris through the key folder
    // and with one. That makes the two cases at the end: any password will do, or only the one
    // set.
    server.setArguments({ QStringLiteral("--key"), QStringLiteral("anna=") + keyFile,
                          QStringLiteral("--keys"), keyFolder, QStringLiteral("--password"),
                          QStringLiteral("boris=demo-pass"),
                          QStringLiteral("--url-file"), folder.filePath(QStringLiteral("url.txt")) });
    server.start();
    QVERIFY2(server.waitForStarted(-1), qPrintable(server.errorString()));
    // Waits for a whole line. Looking for any output at all could catch the URL half written.
    QTRY_VERIFY_WITH_TIMEOUT(server.canReadLine(), TestSupport::untilTheTestTimesOut);
    const QString url = QString::fromUtf8(server.readLine()).trimmed();
    QVERIFY2(url.startsWith(QLatin1String("http://127.0.0.1:")) && url.endsWith(QLatin1String("/gate")),
             qPrintable(url));
    // Read without a further wait, so the program has to write the file before it prints the line.
    // Whoever starts the program can rely on that order.
    QFile urlFile(folder.filePath(QStringLiteral("url.txt")));
    QVERIFY(urlFile.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromUtf8(urlFile.readAll()).trimmed(), url);

    AuthInfo info = auth(m_key1024);
    info.password = QStringLiteral("any");   // the program accepts any password
    Response response;
    QVERIFY(parse<BalanceResult>(post(QUrl(url), request(info, new BalanceCommand)), CommandType::Balance, response));
    QCOMPARE(response.requestResult.code, RequestResultCode::Success);

    AuthInfo boris = auth(m_key4096, QStringLiteral("boris"));
    boris.password = FakeGateway::passwordDigest(QStringLiteral("demo-pass"));
    Response known;
    QVERIFY(parse<BalanceResult>(post(QUrl(url), request(boris, new BalanceCommand)), CommandType::Balance, known));
    QCOMPARE(known.requestResult.code, RequestResultCode::Success);
    // One letter short of the right password, otherwise the same request from the same operator:
    // the refusal can only come from the password.
    boris.password = FakeGateway::passwordDigest(QStringLiteral("demo-pas"));
    Response refused;
    parse<BalanceResult>(post(QUrl(url), request(boris, new BalanceCommand)), CommandType::Balance, refused);
    QCOMPARE(refused.requestResult.code, RequestResultCode::AuthorizationError);

    server.terminate();
    // Waits for the end, because a QProcess destroyed while its program still runs kills it and
    // warns.
    QVERIFY(server.waitForFinished(-1));
}

void TestFakeGateway::demoHasAProviderForEveryScheme()
{
    QString error;
    // Works on the gateway that init() has already started. Operators stay as they are, which lets
    // the requests below go on being signed as anna.
    QVERIFY2(DemoGateway::apply(*m_gateway, &error), qPrintable(error));
    Response list;
    ProviderListResult *catalogue = parse<ProviderListResult>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("provlist")))), CommandType::ProviderList, list);
    QVERIFY(catalogue);

    QStringList offered;
    for (const Provider &provider : catalogue->providers) {
        // Appends all schemes of the provider. Duplicates do not matter, as the list is only asked
        // whether it contains a scheme.
        offered << provider.paySchemas;
        QVERIFY2(isRussian(provider.name), qPrintable(provider.name));
        for (const Field &field : provider.fields)
            QVERIFY2(isRussian(field.caption), qPrintable(provider.providerId + QLatin1Char('.') + field.name));
    }
    for (const Group &group : catalogue->groups)
        QVERIFY2(isRussian(group.name), qPrintable(group.name));

    // Every scheme a provider can name; the others are started by the flows
    // that own them.
    const QStringList serviceFlows{ QStringLiteral("refund"), QStringLiteral("identification"),
                                    QStringLiteral("checkidentification"), QStringLiteral("checkordalis"),
                                    QStringLiteral("input_image") };
    const QStringList installed = installedPaymentSchemes();
    // Guards the loop below: with a missing or empty plug-in folder it would check nothing and
    // pass. There must be more schemes than the five that are left out.
    QVERIFY2(installed.size() > serviceFlows.size(), qPrintable(installed.join(QLatin1Char(' '))));
    for (const QString &scheme : installed) {
        if (!serviceFlows.contains(scheme))
            QVERIFY2(offered.contains(scheme), qPrintable(scheme));
    }

    // Each provider with its commission and its rate.
    Response commissions;
    CommissionsResult *commissionList = parse<CommissionsResult>(
        post(m_gateway->url(), request(new CommissionCommand)), CommandType::Commissions, commissions);
    QVERIFY(commissionList);
    // Compared with the number of providers rather than a fixed number, so the demo can grow
    // without a change here as long as a new provider comes with its commission and rate.
    QCOMPARE(commissionList->commissions.size(), catalogue->providers.size());
    Response rates;
    RatesResult *rateList =
        parse<RatesResult>(post(m_gateway->url(), request(new RatesCommand)), CommandType::Rates, rates);
    QVERIFY(rateList);
    QCOMPARE(rateList->rates.size(), catalogue->providers.size());
}

void TestFakeGateway::demoPenaltyMayStayEmpty()
{
    QString error;
    QVERIFY2(DemoGateway::apply(*m_gateway, &error), qPrintable(error));
    Response list;
    ProviderListResult *catalogue = parse<ProviderListResult>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("provlist")))), CommandType::ProviderList, list);
    QVERIFY(catalogue);

    // The demo shows the Ensp payment both ways: with a penalty, and with
    // the field left empty for none.
    int penalties = 0;
    for (const Provider &provider : catalogue->providers) {
        Field penalty;
        // getFieldByName() fills penalty when it finds the field, so below it holds the provider's
        // own definition with its rules, and only the value is replaced.
        if (!provider.paySchemas.contains(QStringLiteral("ensp")) || !provider.fields.getFieldByName(QStringLiteral("peni"), penalty))
            continue;
        ++penalties;
        // An empty value, and an amount typed with a decimal comma.
        for (const QString &typed : {QString(), QStringLiteral("12,50")}) {
            penalty.value = typed;
            QVERIFY2(penalty.check(error), qPrintable(typed + QLatin1String(": ") + error));
        }
    }
    // Without this count the test would pass when no provider has the field, since the loop would
    // then check nothing.
    QCOMPARE(penalties, 1);
}

void TestFakeGateway::demoAnswersWhatItsSchemesAsk()
{
    QString error;
    QVERIFY2(DemoGateway::apply(*m_gateway, &error), qPrintable(error));

    Response vouchers;
    GetVouchersResult *offer = parse<GetVouchersResult>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("vouchers")))), CommandType::Vouchers, vouchers);
    QVERIFY(offer);
    QCOMPARE(offer->vouchers.size(), 3);
    QCOMPARE(offer->vouchers.first().name, QStringLiteral("100"));

    Response identification;
    IdentificationResult *person = parse<IdentificationResult>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("identification")))), CommandType::Identification,
        identification);
    QVERIFY(person);
    // The first answer asks for more data, with captions a cashier can read, and names the person
    // at the same time.
    QVERIFY(!person->missingFields.isEmpty());
    for (const Field &field : person->missingFields)
        QVERIFY2(isRussian(field.caption), qPrintable(field.name));
    QVERIFY(!person->personId.isEmpty());

    Response transfers;
    FindMoneyTransferResult *found = parse<FindMoneyTransferResult>(
        post(m_gateway->url(), request(makeCommand(QStringLiteral("moneytransfers")))), CommandType::FindMoneyTransfer,
        transfers);
    QVERIFY(found);
    // The space after the name makes sure that a transfer itself was found: the tag of an
    // enclosing list with a longer name would not match.
    QVERIFY(found->xml.contains(QLatin1String("<moneyTransfer ")));
    Response code;
    QVERIFY(parse<MoneyTransferCodeRemindResult>(post(m_gateway->url(), request(makeCommand(QStringLiteral("coderemind")))),
                                                 CommandType::MoneyTransferCodeRemind, code));

    // A check finds the contract; the payment of the same provider brings
    // what the payment's scheme prints.
    auto *check = new CheckCommand;
    check->payment = paymentInfo(31, QStringLiteral("501"));
    Response contract;
    PaymentStatus *checked =
        parse<PaymentStatus>(post(m_gateway->url(), request(check)), CommandType::Check, contract);
    QVERIFY(checked);
    QCOMPARE(parameter(*checked, QStringLiteral("dogovor_surname")), QStringLiteral("Петров"));
    auto *vendCheck = new CheckCommand;
    vendCheck->payment = paymentInfo(32, QStringLiteral("204"));
    Response arrears;
    PaymentStatus *vendChecked =
        parse<PaymentStatus>(post(m_gateway->url(), request(vendCheck)), CommandType::Check, arrears);
    QVERIFY(vendChecked);
    QVERIFY(!parameter(*vendChecked, QStringLiteral("Arrears")).isEmpty());
    // The same provider answers a check and a payment with different parameters: the check brings
    // Arrears and no Token, the payment below brings Utility and no Arrears.
    QVERIFY(parameter(*vendChecked, QStringLiteral("Token")).isEmpty());
    auto *vend = new CashinCommand;
    vend->payment = paymentInfo(33, QStringLiteral("204"));
    Response paid;
    PaymentStatus *vended = parse<PaymentStatus>(post(m_gateway->url(), request(vend)), CommandType::Cashin, paid);
    QVERIFY(vended);
    QCOMPARE(parameter(*vended, QStringLiteral("Utility")), QStringLiteral("Eskom"));
    QVERIFY(parameter(*vended, QStringLiteral("Arrears")).isEmpty());
    auto *bills = new CheckCommand;
    bills->payment = paymentInfo(34, QStringLiteral("401"));
    Response charges;
    PaymentStatus *billsFound =
        parse<PaymentStatus>(post(m_gateway->url(), request(bills)), CommandType::Check, charges);
    QVERIFY(billsFound);
    // The charges come as JSON text inside one parameter, so they have to be parsed on their own
    // after the XML.
    QVERIFY(QJsonDocument::fromJson(parameter(*billsFound, QStringLiteral("charges")).toUtf8()).isArray());

    // The account the demo's providers do not know: refused after the cash
    // was taken, so the payment can be refunded.
    auto *unknown = new CashinCommand;
    unknown->payment = paymentInfo(35);
    // paymentInfo() has already put in an account. The fields are replaced as a whole, because
    // adding another would leave two of the same name.
    unknown->payment.fields = FieldList();
    unknown->payment.fields.addField(field(QStringLiteral("account"), QStringLiteral("9990000000")));
    Response refusal;
    PaymentStatus *refused =
        parse<PaymentStatus>(post(m_gateway->url(), request(unknown)), CommandType::Cashin, refusal);
    QVERIFY(refused);
    QCOMPARE(refused->result.code, PaymentResultCode::WrongAccount);
    QVERIFY(refused->result.fatal);
    QVERIFY(isRussian(refused->result.description));
    // A refused cash-in is not kept as a payment, even when the refusal is fatal.
    QVERIFY(!m_gateway->findPayment(77, QStringLiteral("anna"), 35));

    // The transfer paid out takes only its own SMS code, as a gateway does.
    const QList<QPair<QString, bool>> codes = {{QStringLiteral("000000"), false}, {QStringLiteral("482913"), true}};
    // A number of its own for each attempt, so that findPayment() tells them apart: 40 with the
    // wrong code must be unknown afterwards, 41 with the right one registered.
    qlonglong payOutId = 40;
    for (const auto &[code, taken] : codes) {
        auto *payOut = new CheckCommand;
        // The amount is 0 because the payer brings nothing: the transfer is found by its number
        // and code, which replace the default account field.
        payOut->payment = paymentInfo(payOutId, QStringLiteral("604"), 0);
        payOut->payment.fields = FieldList();
        payOut->payment.fields.addField(field(QStringLiteral("number"), QStringLiteral("771240001")));
        payOut->payment.fields.addField(field(QStringLiteral("code"), code));
        Response answer;
        PaymentStatus *status = parse<PaymentStatus>(post(m_gateway->url(), request(payOut)), CommandType::Check, answer);
        QVERIFY(status);
        // Compared as two booleans, so one line covers both rows: any refusal for the wrong code,
        // and success for the right one.
        QCOMPARE(status->result.code == PaymentResultCode::Success, taken);
        QCOMPARE(bool(m_gateway->findPayment(77, QStringLiteral("anna"), payOutId)), taken);
        if (!taken)
            QVERIFY(isRussian(status->result.description));
        ++payOutId;
    }

    // The outside check service's answers are JSON arrays.
    const QHash<QString, QByteArray> service = DemoGateway::checkServiceAnswers();
    // The count also keeps the loop below from passing on an empty table.
    QCOMPARE(service.size(), 2);
    for (const QByteArray &answer : service)
        QVERIFY2(QJsonDocument::fromJson(answer).isArray(), answer.constData());
}

// Supplies main() with the application object that the network classes and the spies' waits need.
// The moc file is included after it because the class with Q_OBJECT is declared in this source
// file and not in a header.
QTEST_MAIN(TestFakeGateway)
#include "tst_fakegateway.moc"
