/*
 * Drives a real HttpClient against servers on the loopback address. The usual path is that
 * SendPostQuery or SendGetQuery queues a command, sendQueued sends what is queued, and the
 * client's signals reach collectReply and collectError, which fill m_replies and m_events for the
 * checks. Log output is read from a memory appender on GateLogger that lives for the whole run and
 * is emptied before each test. The settings object has to be registered before a client sends
 * anything, since the transfer time-out comes from it; init makes a new gateway and client for
 * every test.
 */
#include "tlsserver.h"

#include <support/eventwaits.h>

#include <httpclient/httpclient.h>

#include <fakegateway/fakegateway.h>
#include <fakegateway/fakehttpserver.h>
#include <fakegateway/heldport.h>

#include <common/abstractsetting.h>
#include <common/instanceholder.h>
#include <common/utillity.h>
#include <gatewire/authinfo.h>
#include <gatewire/balancecommand.h>
#include <gatewire/gatewayvalues.h>
#include <gatewire/request.h>
#include <gatewire/rsakey.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QNetworkProxy>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTranslator>
#include <QTemporaryDir>
#include <QtTest>

using namespace TestSupport;

namespace {

// The settings object of the registry: only the transfer time-out is read.
class TestSettings : public AbstractSetting
{
public:
    // A key that was never stored gives an empty string.
    QString getValue(SettingKey::Id id) const override { return values.value(id); }
    bool storeValue(SettingKey::Id id, const QString &value) override
    {
        values.insert(id, value);
        return true;
    }
    DeviceCore::AbstractManagerDeviceSettings *getDeviceSettings() override { return nullptr; }
    PortSystem::AbstractManagerPortSettings *getPortSettings() override { return nullptr; }

    // Public, so a test can change the time-out while the client is running.
    QHash<SettingKey::Id, QString> values;
};

// One emission of queryReplyRecived. The command arrives by reference and is kept as a copy, so it
// can be checked after the signal has returned.
struct Received
{
    Command command;
    QString reply;
    // Sent requests count from 1; 0 comes with a request refused before it was sent.
    qlonglong requestId = 0;
    QString error;
};

// Takes the balance command made for "tester" and changes only its type and params. The id and who
// fields stay as the helper set them, and the tests match replies to commands by that id.
Command command(CommandType::TypeId type, const QString &params = QString())
{
    Command result = Utillity::comUpdBallance(QStringLiteral("tester"));
    result.type = type;
    result.params = params;
    return result;
}

// Builds a log message as the appender keeps it: the signature in brackets, a line break, then the
// text. For example "void HttpClient::timeToWork()" and "requestList.count()=1" give "[void
// HttpClient::timeToWork()]\nrequestList.count()=1". Both arguments are filled in one pass, so a
// percent sign and digit inside the first cannot swallow the second.
QString message(const char *signature, const QString &text)
{
    return QStringLiteral("[%1]\n%2").arg(QLatin1String(signature), text);
}

} // namespace

// The gateway and client are new for each test, while the settings and the log live on. A test may
// therefore change the time-out freely, because init sets it back, but it must not expect log
// lines from an earlier test.
class TestHttpClient : public QObject
{
    Q_OBJECT

public slots:
    // These two are public slots because QtTest runs the private ones as tests.
    void collectReply(Command &command, QString reply, qlonglong requestId, QString error);
    void collectError(QString error);

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void postsWithTheHeadersAndReportsTheReply();
    void stepSendsEverythingInQueueOrder();
    void queueStepRunsEverySecond();
    void decodesReplies_data();
    void decodesReplies();
    void reportsFailures_data();
    void reportsFailures();
    void failuresReadInRussian_data();
    void failuresReadInRussian();
    void noWebAddressIsReportedOnceAndDropped_data();
    void noWebAddressIsReportedOnceAndDropped();
    void transferTimeoutEndsAHungRequest();
    void replyAfterClearQueueIsOnlyLogged();
    void proxyOnlyWithHostAndPort_data();
    void proxyOnlyWithHostAndPort();
    void requestLogShortensLongFieldsAndMasksSecrets_data();
    void requestLogShortensLongFieldsAndMasksSecrets();
    void untrustedCertificateFailsTheRequest();
    void addressesAreLoggedWithoutTheirQuery_data();
    void addressesAreLoggedWithoutTheirQuery();

private:
    // Replaces the client and connects both collectors, so no test has to connect them itself.
    void makeClient();
    // Waits until count replies have been reported.
    bool waitForReplies(int count);
    // Gives the messages that begin with start, in the order logged; usually start is the
    // bracketed signature of one method.
    QStringList logged(const QString &start) const;

    // Serves as the program's home folder for the run, and holds the file that the local address
    // test points at.
    QTemporaryDir m_home;
    // Shared with InstanceHolder, so a value changed here is the value the client reads.
    QSharedPointer<TestSettings> m_settings;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    QScopedPointer<HttpClient> m_client;
    QScopedPointer<FakeGateway> m_gateway;
    QList<Received> m_replies;
    QStringList m_events;   // "error: <text>" and "reply: <id>" in the order emitted
};

void TestHttpClient::collectReply(Command &command, QString reply, qlonglong requestId, QString error)
{
    m_replies.append({ command, reply, requestId, error });
    m_events << QStringLiteral("reply: %1").arg(requestId);
}

void TestHttpClient::collectError(QString error)
{
    m_events << QStringLiteral("error: ") + error;
}

void TestHttpClient::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the settings, the logger and the client are made, so that none of them can pick
    // up the home folder of a real installation.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_settings.reset(new TestSettings);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->addAppender(m_log);
    // As the gateway handler does when it is made.
    GatewayValues::install();
}

void TestHttpClient::init()
{
    // Undoes the one second that transferTimeoutEndsAHungRequest leaves behind.
    m_settings->values.insert(SettingKey::HttpTransferTimeout, QStringLiteral("60"));
    m_gateway.reset(new FakeGateway);
    QVERIFY(m_gateway->start());
    makeClient();
    // Emptied last, so messages written while the gateway and client were being made do not count
    // in a test.
    m_log->clear();
}

void TestHttpClient::cleanup()
{
    // The client goes first, while its server still exists, and the lists are emptied after it, so
    // nothing it might report on its way out reaches the next test.
    m_client.reset();
    m_gateway.reset();
    m_replies.clear();
    m_events.clear();
    // The application proxy belongs to the process and outlives the client; left in place it could
    // catch the next test's requests.
    QNetworkProxy::setApplicationProxy(QNetworkProxy(QNetworkProxy::NoProxy));
}

void TestHttpClient::makeClient()
{
    m_client.reset(new HttpClient);
    // Listeners connect by the signatures' text.
    QVERIFY(connect(m_client.data(), SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), this,
                    SLOT(collectReply(Command&,QString,qlonglong,QString))));
    // A wrong signature in a connection by text shows only at run time, as a false result, so both
    // connections are checked.
    QVERIFY(connect(m_client.data(), SIGNAL(httpError(QString)), this, SLOT(collectError(QString))));
}

// The count is the total since the test began, not the number of new replies: after three replies
// the fourth is awaited with 4. A surplus fails as well, since the size must equal count at the
// end, so an unexpected extra report is noticed. The wait runs the event loop in steps of 20 ms,
// which is what lets the network and the client's timer work.
bool TestHttpClient::waitForReplies(int count)
{
    QDeadlineTimer deadline(TestSupport::untilTheTestTimesOut);
    while (m_replies.size() < count && !deadline.hasExpired())
        QTest::qWait(20);
    return m_replies.size() == count;
}

QStringList TestHttpClient::logged(const QString &start) const
{
    QStringList found;
    for (const QString &line : m_log->lines()) {
        if (line.startsWith(start))
            found << line;
    }
    return found;
}

void TestHttpClient::postsWithTheHeadersAndReportsTheReply()
{
    QSharedPointer<OpenSSLCrypt::RsaKey> key(OpenSSLCrypt::RsaKey::generate(OpenSSLCrypt::RsaKey::Bits1024));
    QVERIFY(key);
    // The gateway gets only the public half of the key; the request below is made with the whole
    // pair.
    QVERIFY(m_gateway->addOperatorKey(QStringLiteral("anna"), key->publicKeyData(OpenSSLCrypt::RsaKey::Pem)));
    AuthInfo auth;
    auth.login = QStringLiteral("anna");
    auth.password = QStringLiteral("пароль");
    auth.key = key;
    Request request(auth);
    request.setCommand(new BalanceCommand);
    // Kept as text so the body that arrives can be compared with it byte for byte.
    const QString body = request.getXML();

    Command balance = command(CommandType::Balance);
    QSignalSpy sent(m_client.data(), &AbstractHttpClient::sendData);
    QSignalSpy received(m_client.data(), &AbstractHttpClient::recievedData);
    m_client->SendPostQuery(balance, m_gateway->url().toString(), body);
    QCOMPARE(m_gateway->httpRequests().size(), 0);   // nothing leaves before the queue step
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));

    const HttpRequestRecord arrived = m_gateway->httpRequests().first();
    QCOMPARE(arrived.method, QByteArray("POST"));
    QCOMPARE(arrived.path, QStringLiteral("/gate"));
    QCOMPARE(arrived.body, body.toUtf8());
    QCOMPARE(arrived.header("Accept-Language"), QByteArray("ru"));
    QCOMPARE(arrived.header("Accept"), QByteArray("text/xml"));
    QCOMPARE(arrived.header("Content-Language"), QByteArray("ru"));
    QCOMPARE(arrived.header("Content-Type"), QByteArray("text/xml; charset=utf-8"));
    QCOMPARE(arrived.header("Content-Encoding"), QByteArray("gzip,deflate"));
    // In this order, among those the network layer adds.
    const QList<QByteArray> ownHeaders{ "Accept-Language", "Accept", "Content-Language", "Content-type",
                                        "Content-Encoding" };
    QList<QByteArray> ours;
    // This comparison minds upper and lower case, so the list spells "Content-type" as it is sent,
    // although header() above finds it as "Content-Type".
    for (const QByteArray &name : arrived.headerNames()) {
        if (ownHeaders.contains(name))
            ours << name;
    }
    // Equality here checks the order and also that none of the five is missing or sent twice.
    QCOMPARE(ours, ownHeaders);
    QCOMPARE(sent.size(), 1);
    // The names in ownHeaders add up to this number: 15 + 6 + 16 + 12 + 16 = 65.
    QCOMPARE(sent.first().first().toInt(), 65);

    const Received reply = m_replies.first();
    QCOMPARE(reply.requestId, 1);
    QVERIFY(reply.error.isEmpty());
    QCOMPARE(reply.command.id, balance.id);
    QCOMPARE(reply.command.type, CommandType::Balance);
    QCOMPARE(reply.command.who, QStringLiteral("tester"));
    QCOMPARE(m_gateway->exchanges().first().result, RequestResultCode::Success);
    // Compared as UTF-8 bytes, so a wrongly decoded letter would show.
    QCOMPARE(reply.reply.toUtf8(), m_gateway->exchanges().first().reply);
    // A request that succeeds emits no httpError, so the reply is the only event.
    QCOMPARE(m_events, QStringList{ QStringLiteral("reply: 1") });
    QVERIFY(received.size() >= 2);   // header names, then the body size
    QCOMPARE(received.last().first().toInt(), m_gateway->exchanges().first().reply.size());

    // The password never reaches the log, in any message.
    const QString all = m_log->lines().join(QLatin1Char('\n'));
    QVERIFY(!all.contains(QStringLiteral("пароль")));
    QVERIFY(all.contains(QStringLiteral("<password>*****</password>")));
    QCOMPARE(logged(QStringLiteral("[virtual void HttpClient::SendPostQuery(Command&, QString, QString)]")),
             QStringList{ message("virtual void HttpClient::SendPostQuery(Command&, QString, QString)",
                                  QStringLiteral("Send POST command Balance\n") + balance.getFields()) });
    QCOMPARE(logged(QStringLiteral("[qint32 HttpClient::initHttp(bool)]")).size(), 1);
    // The queue step tells of the request still there each second it waits
    // for its answer: once here, more on a slower run.
    const QStringList steps = logged(QStringLiteral("[void HttpClient::timeToWork()]"));
    QVERIFY(!steps.isEmpty());
    for (const QString &step : steps)
        QCOMPARE(step, message("void HttpClient::timeToWork()", QStringLiteral("requestList.count()=1")));
    const QStringList finished = logged(QStringLiteral("[void HttpClient::httpRequestFinished(QNetworkReply*)]"));
    QCOMPARE(finished.size(), 1);
    // The "(1/1)" stands in the message for a single request in the queue.
    QVERIFY(finished.first().contains(QStringLiteral("*********  REQUEST FINISHED  *******\n"
                                                     "* httpRequestFinished (1/1) \n")));
    QVERIFY(finished.first().contains(QStringLiteral("ReqId=1 Command %1 reply size=%2 finished\nbody:\n <?xml")
                                          .arg(balance.id)
                                          .arg(m_gateway->exchanges().first().reply.size())));
}

void TestHttpClient::stepSendsEverythingInQueueOrder()
{
    m_gateway->serveFile(QStringLiteral("/versions.xml"), "<versions/>");
    Command version = command(CommandType::VersionFile);
    Command balance = command(CommandType::Balance);
    // The GET is queued first, so it must arrive first and carry id 1, which the loop over the
    // replies relies on.
    m_client->SendGetQuery(version, m_gateway->fileUrl(QStringLiteral("/versions.xml")).toString());
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    // The same command twice: two entries, two requests, two reports.
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(3));

    // The order of arrival at the gateway is what this test fixes; the order of the answers is
    // left open.
    const QList<HttpRequestRecord> arrived = m_gateway->httpRequests();
    QCOMPARE(arrived.size(), 3);
    QCOMPARE(arrived.at(0).method, QByteArray("GET"));
    QCOMPARE(arrived.at(0).header("Content-Encoding"), QByteArray("gzip,deflate"));
    QCOMPARE(arrived.at(1).method, QByteArray("POST"));
    QCOMPARE(logged(QStringLiteral("[virtual void HttpClient::SendGetQuery(Command&, QString)]")).first(),
             message("virtual void HttpClient::SendGetQuery(Command&, QString)",
                     QStringLiteral("Send GET command VersionFile\n") + version.getFields()));

    // Answers may come back in any order, so they are told apart by id and the ids are sorted
    // before the comparison.
    QList<qlonglong> ids;
    for (const Received &reply : m_replies) {
        ids << reply.requestId;
        if (reply.requestId == 1) {
            QCOMPARE(reply.command.id, version.id);
            QCOMPARE(reply.reply, QStringLiteral("<versions/>"));
        } else {
            QCOMPARE(reply.command.id, balance.id);
        }
    }
    std::sort(ids.begin(), ids.end());
    QCOMPARE(ids, (QList<qlonglong>{ 1, 2, 3 }));

    // Ids go on growing after the queue was cleared.
    m_client->clearQueueReply();
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(4));
    QCOMPARE(m_replies.last().requestId, 4);
}

void TestHttpClient::queueStepRunsEverySecond()
{
    Command balance = command(CommandType::Balance);
    // Only the client's timer can send this, so the reply proves that the timer is running without
    // any call from outside.
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    // No sendQueued: the client's own timer sends it.
    QVERIFY(waitForReplies(1));
    QCOMPARE(m_replies.first().command.id, balance.id);
}

void TestHttpClient::decodesReplies_data()
{
    QTest::addColumn<QByteArray>("contentType");
    QTest::addColumn<QByteArray>("body");
    // True when the body must come out as UTF-8 text, false when it must be treated as binary.
    QTest::addColumn<bool>("text");
    const QByteArray cyrillic = QStringLiteral("<r>Платёж</r>").toUtf8();
    // The body is UTF-8 although the header names another charset; the row expects the charset to
    // be ignored.
    QTest::newRow("xml naming another charset") << QByteArray("application/xml; charset=windows-1251") << cyrillic
                                                << true;
    // Written in capitals to show that the case of the type makes no difference.
    QTest::newRow("plain text") << QByteArray("TEXT/PLAIN") << cyrillic << true;
    QTest::newRow("json") << QByteArray("application/json") << cyrillic << true;
    // The length is given because the bytes contain a zero, where a plain C string would end: 11
    // bytes here, and 6 in the zip row.
    QTest::newRow("png") << QByteArray("image/png") << QByteArray("\x89PNG\r\n\x1a\n\x00\xff\xfe", 11) << false;
    QTest::newRow("zip") << QByteArray("application/zip") << QByteArray("PK\x03\x04\x00\x80", 6) << false;
}

void TestHttpClient::decodesReplies()
{
    QFETCH(QByteArray, contentType);
    QFETCH(QByteArray, body);
    QFETCH(bool, text);
    // The handler refers to the local variables, which are declared before the server and so
    // outlive it.
    FakeHttpServer server([&](const HttpRequestRecord &) {
        HttpReply reply;
        reply.contentType = contentType;
        reply.body = body;
        return reply;
    });
    QVERIFY(server.listen());
    Command logos = command(CommandType::Logos);
    m_client->SendGetQuery(logos, QStringLiteral("http://127.0.0.1:%1/file").arg(server.port()));
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));

    const Received reply = m_replies.first();
    QVERIFY(reply.error.isEmpty());
    const QString finished = logged(QStringLiteral("[void HttpClient::httpRequestFinished")).first();
    if (text) {
        QCOMPARE(reply.reply, QString::fromUtf8(body));
        // Text is logged as it was decoded, while a binary body is replaced by a marker.
        QVERIFY(finished.contains(QString::fromUtf8(body)));
    } else {
        // The bytes come back through Latin-1.
        QCOMPARE(reply.reply.toLatin1(), body);
        QVERIFY(finished.contains(QStringLiteral("body:\n <binary reply>\n")));
    }
}

void TestHttpClient::reportsFailures_data()
{
    // A key for the test body, which picks from it how the server is made to fail; numbers are
    // also used as the HTTP status.
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QString>("networkLayer");
    // The status a server answered with; 0 when none did.
    QTest::addColumn<int>("httpStatus");
    // The operator reads the program's words; Qt's, which name the address,
    // go to the log.
    QTest::newRow("HTTP 404 with a page") << "404" << "The server answered with an error[HTTP status code 404]"
                                          << "server replied: Not Found" << 404;
    QTest::newRow("HTTP 502") << "502" << "The server answered with an error[HTTP status code 502]"
                              << "server replied: Bad Gateway" << 502;
    QTest::newRow("HTTP 503 with an XML document")
        << "503 document" << "The server answered with an error[HTTP status code 503]"
        << "server replied: Service Unavailable" << 503;
    QTest::newRow("refused connection") << "refused" << "The server refused the connection" << "Connection refused"
                                        << 0;
    QTest::newRow("dropped connection") << "dropped" << "The server closed the connection before it answered"
                                        << "closed" << 0;
}

void TestHttpClient::reportsFailures()
{
    QFETCH(QString, failure);
    QFETCH(QString, error);
    QFETCH(QString, networkLayer);
    QFETCH(int, httpStatus);
    QString url = m_gateway->url().toString();
    // A port kept so that connecting to it is refused. Only the "refused" row uses it, which is
    // why its validity is checked there.
    const HeldPort closed;
    if (failure == QLatin1String("404") || failure == QLatin1String("502")) {
        m_gateway->failNextRequests(1, failure.toInt());
    } else if (failure == QLatin1String("503 document")) {
        // A proper response document sent with status 503, unlike the plain error page of the two
        // rows above.
        m_gateway->answerNextWithResult(1, RequestResultCode::ServerError, false, QString(), 503);
    } else if (failure == QLatin1String("dropped")) {
        // The network layer may try a dropped request again on a new connection.
        m_gateway->dropNextConnections(10);
    } else {
        QVERIFY(closed.isValid());
        url = QStringLiteral("http://127.0.0.1:%1/gate").arg(closed.port());
    }
    Command balance = command(CommandType::Balance);
    m_client->SendPostQuery(balance, url, QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));

    const Received reply = m_replies.first();
    QCOMPARE(reply.error, error);
    QCOMPARE(reply.requestId, 1);
    QCOMPARE(reply.command.id, balance.id);
    // The status reaches the listener in the command, and stays 0 when no server answered.
    QCOMPARE(reply.command.httpStatus, httpStatus);
    if (failure == QLatin1String("404") || failure == QLatin1String("502")) {
        QCOMPARE(reply.reply, QStringLiteral("<html><body>Scripted failure</body></html>"));
    } else if (failure == QLatin1String("503 document")) {
        // Whatever came is passed on.
        QVERIFY2(reply.reply.contains(QStringLiteral("<response")), qPrintable(reply.reply));
    } else {
        // Without an answer there is no status, so the text must not speak of one.
        QVERIFY2(!reply.error.contains(QStringLiteral("HTTP status code")), qPrintable(reply.error));
    }
    // httpError first, then the reply, with the same text.
    QCOMPARE(m_events, (QStringList{ QStringLiteral("error: ") + reply.error, QStringLiteral("reply: 1") }));
    const QStringList errors = m_log->messages(Log4Qt::Level::ERROR_INT);
    // One failure makes one error message, even though slotError logs the network error as well.
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QStringLiteral("* httpRequestFinished (1/1) with error\n")));
    // Excluding line breaks ties the expected words to the "Network layer" line, so the same words
    // elsewhere in the message do not count. They are escaped because they are plain text and not
    // a pattern.
    QVERIFY2(errors.first().contains(QRegularExpression(QStringLiteral("\nNetwork layer: [^\n]*")
                                                        + QRegularExpression::escape(networkLayer))),
             qPrintable(errors.first()));
    // The message ends with the operator's text, so the log and the screen can be matched.
    QVERIFY(errors.first().endsWith(QStringLiteral("Request error: ") + reply.error));
    QVERIFY(!logged(QStringLiteral("[void HttpClient::slotError(QNetworkReply::NetworkError)]\n"
                                   "Network reply error: "))
                 .isEmpty());
}

void TestHttpClient::failuresReadInRussian_data()
{
    QTest::addColumn<QString>("failure");
    QTest::newRow("HTTP 502") << "502";
    QTest::newRow("refused connection") << "refused";
    QTest::newRow("empty address") << "empty";
    QTest::newRow("ftp address") << "ftp";
}

void TestHttpClient::failuresReadInRussian()
{
    // As the program runs with its Russian interface.
    QFETCH(QString, failure);
    QTranslator language;
    // The translation is read from the build folder; if the variable is unset or the file was not
    // built, the test fails here and not in a later comparison.
    QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&language);
    // A failed check returns from the test at once. The guard still takes the translator out, and
    // it runs before language is destroyed because it was declared later.
    const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });
    // The query holds Latin letters, so an address that slipped into the error text would be
    // caught below.
    QString url = m_gateway->url().toString() + QStringLiteral("?key=S3cr3t");
    const HeldPort closed;
    if (failure == QLatin1String("502")) {
        m_gateway->failNextRequests(1, 502);
    } else if (failure == QLatin1String("refused")) {
        QVERIFY(closed.isValid());
        url = QStringLiteral("http://127.0.0.1:%1/gate?key=S3cr3t").arg(closed.port());
    } else if (failure == QLatin1String("ftp")) {
        url = QStringLiteral("ftp://127.0.0.1/versions.xml");
    } else {
        // The "empty" row: the request is queued with no address at all.
        url.clear();
    }
    Command balance = command(CommandType::Balance);
    m_client->SendPostQuery(balance, url, QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));

    // Nothing of Qt's English, of the address or of what the server wrote
    // in its status line: only the protocol's name stays Latin.
    const QString error = m_replies.first().error;
    QVERIFY(!error.isEmpty());
    QString words = error;
    words.remove(QStringLiteral("HTTP"));
    // With "HTTP" removed, any Latin letter left fails the check, for instance from "Bad Gateway"
    // or from an address.
    QVERIFY2(!words.contains(QRegularExpression(QStringLiteral("[A-Za-z]"))), qPrintable(error));
    // Cyrillic letters are required too, since a text of digits and signs alone would pass the
    // check above.
    QVERIFY2(words.contains(QRegularExpression(QStringLiteral("[а-яА-Я]"))), qPrintable(error));
}

void TestHttpClient::noWebAddressIsReportedOnceAndDropped_data()
{
    // %1 stands for the listening port and %2 for the home folder; both are known only when the
    // test runs, which fills them in.
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("error");
    const QString notWeb = QStringLiteral("The server's address is not a web address");
    QTest::newRow("empty") << QString() << "Empty url";
    QTest::newRow("no protocol") << "versions.xml" << notWeb;
    // A server listens there: it hears nothing, not even a user's name.
    QTest::newRow("ftp") << "ftp://127.0.0.1:%1/tellary/versions.xml" << notWeb;
    QTest::newRow("local file") << "file://%2/versions.xml" << notWeb;
}

void TestHttpClient::noWebAddressIsReportedOnceAndDropped()
{
    QFETCH(QString, url);
    QFETCH(QString, error);
    QTcpServer listening;
    QVERIFY(listening.listen(QHostAddress::LocalHost));
    QFile versions(m_home.filePath(QStringLiteral("versions.xml")));
    // The file really exists, so the "local file" row is refused for its kind of address and not
    // because nothing could be read.
    QVERIFY(versions.open(QIODevice::WriteOnly));
    versions.write("<versions><v version=\"9.9\"><required>1</required><url>u</url></v></versions>");
    versions.close();
    // Rows without these marks pass through unchanged, the empty one included.
    url = url.replace(QLatin1String("%1"), QString::number(listening.serverPort()))
              .replace(QLatin1String("%2"), m_home.path());

    Command balance = command(CommandType::Balance);
    QSignalSpy sent(m_client.data(), &AbstractHttpClient::sendData);
    m_client->SendGetQuery(balance, url);
    m_client->sendQueued();
    // Checked with no wait in between: the refusal is reported from within sendQueued.
    QCOMPARE(m_replies.size(), 1);
    QCOMPARE(m_replies.first().reply, QString());
    QCOMPARE(m_replies.first().requestId, 0);
    QCOMPARE(m_replies.first().error, error);
    QCOMPARE(m_replies.first().command.id, balance.id);
    QCOMPARE(m_replies.first().command.httpStatus, 0);
    // Nothing was sent, so no traffic is reported either.
    QCOMPARE(sent.size(), 0);
    // A zero wait looks once for a connection that has already been made. The last line of the
    // test looks again, after the event loop has run.
    QVERIFY(!listening.waitForNewConnection(0));

    // Reported once; the entry does not stay in the queue for good.
    m_log->clear();
    m_client->sendQueued();
    QCOMPARE(m_replies.size(), 1);
    // The queue step logs the number of entries it finds, so silence here means the queue is
    // empty.
    QVERIFY(logged(QStringLiteral("[void HttpClient::timeToWork()]")).isEmpty());
    // The next request still gets id 2: the refused one counted as sent.
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(2));
    QCOMPARE(m_replies.last().requestId, 2);
    QVERIFY(!listening.hasPendingConnections());
}

void TestHttpClient::transferTimeoutEndsAHungRequest()
{
    // Changed after init has made the client, so the value has to be read later than that; the "1
    // s" in the expected error shows it was.
    m_settings->values.insert(SettingKey::HttpTransferTimeout, QStringLiteral("1"));
    m_gateway->hangNextRequests(1);
    Command balance = command(CommandType::Balance);
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));

    const Received reply = m_replies.first();
    QCOMPARE(reply.command.id, balance.id);
    // A time-out, not a cancellation.
    QCOMPARE(reply.error, QStringLiteral("Time-out: no answer within 1 s"));
    QCOMPARE(reply.command.httpStatus, 0);
    QCOMPARE(m_events.first(), QStringLiteral("error: ") + reply.error);
    // The request that timed out was not sent a second time.
    QCOMPARE(m_gateway->httpRequests().size(), 1);

    // The client goes on: the next request is answered, in the time-out
    // of an answer that comes.
    m_settings->values.insert(SettingKey::HttpTransferTimeout, QStringLiteral("60"));
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(2));
    QVERIFY(m_replies.last().error.isEmpty());
    // A real status again, after the 0 of the request that got no answer.
    QCOMPARE(m_replies.last().command.httpStatus, 200);
}

void TestHttpClient::replyAfterClearQueueIsOnlyLogged()
{
    // The delay of 300 ms leaves room to clear the queue after the request has arrived but before
    // its answer is sent.
    m_gateway->delayNextRequests(1, 300);
    QSignalSpy arrived(m_gateway.data(), &FakeGateway::requestReceived);
    Command balance = command(CommandType::Balance);
    m_client->SendPostQuery(balance, m_gateway->url().toString(), QStringLiteral("<request/>"));
    m_client->sendQueued();
    // Waiting for the arrival makes sure the request is really under way; clearing earlier would
    // not test a late answer.
    QVERIFY(arrived.wait(TestSupport::untilTheTestTimesOut));
    m_client->clearQueueReply();

    const QString expected = message("void HttpClient::httpRequestFinished(QNetworkReply*)",
                                     QStringLiteral("Not found command for reply ") + m_gateway->url().toString());
    QTRY_VERIFY_WITH_TIMEOUT(m_log->messages(Log4Qt::Level::ERROR_INT).contains(expected),
                             TestSupport::untilTheTestTimesOut);
    // Checked only after the log entry has appeared. By then the answer has been handled, so empty
    // lists mean it was not passed on.
    QVERIFY(m_replies.isEmpty());
    QVERIFY(m_events.isEmpty());
}

void TestHttpClient::proxyOnlyWithHostAndPort_data()
{
    QTest::addColumn<bool>("useProxy");
    QTest::addColumn<bool>("withHost");
    QTest::addColumn<bool>("withPort");
    // The expected outcome: true only if the proxy is switched on and both host and port are
    // given.
    QTest::addColumn<bool>("proxied");
    // Whether setProxy is called before the client has its network manager or after, as both have
    // to work.
    QTest::addColumn<bool>("beforeFirstStep");
    QTest::newRow("enabled, host and port") << true << true << true << true << true;
    QTest::newRow("set on a running client") << true << true << true << true << false;
    QTest::newRow("no port") << true << true << false << false << true;
    QTest::newRow("no host") << true << false << true << false << true;
    QTest::newRow("switched off") << false << true << true << false << true;
}

void TestHttpClient::proxyOnlyWithHostAndPort()
{
    QFETCH(bool, useProxy);
    QFETCH(bool, withHost);
    QFETCH(bool, withPort);
    QFETCH(bool, proxied);
    QFETCH(bool, beforeFirstStep);

    // A second gateway plays the proxy; it only has to accept the request and record what was
    // asked of it.
    FakeGateway proxy;
    QVERIFY(proxy.start());
    Command balance = command(CommandType::Balance);
    if (!beforeFirstStep) {
        // A step with an empty queue is enough to create the manager, as the initHttp message
        // confirms.
        m_client->sendQueued();   // the manager exists from now on
        QVERIFY(!logged(QStringLiteral("[qint32 HttpClient::initHttp(bool)]")).isEmpty());
    }
    const QString host = withHost ? QStringLiteral("127.0.0.1") : QString();
    // Port 0 stands for "not given".
    const int port = withPort ? proxy.port() : 0;
    m_client->setProxy(useProxy, host, port, QStringLiteral("proxyuser"), QStringLiteral("proxypass"));
    // The "enabled" value is the effective one, not the one asked for: the row without a port asks
    // for a proxy and still logs enabled=0. The user is logged, the password is not.
    QCOMPARE(logged(QStringLiteral("[virtual void HttpClient::setProxy")),
             QStringList{ message("virtual void HttpClient::setProxy(bool, const QString&, const int&, "
                                  "const QString&, const QString&)",
                                  QStringLiteral("Set proxy: enabled=%1 host=%2:%3 user=proxyuser")
                                      .arg(proxied ? 1 : 0)
                                      .arg(host)
                                      .arg(port)) });

    // A host that only the proxy can reach.
    m_client->SendPostQuery(balance, QStringLiteral("http://gateway.invalid/gate"), QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));
    if (proxied) {
        QCOMPARE(proxy.httpRequests().size(), 1);
        // A proxy is sent the full address in the request line, where a server would see only the
        // path.
        QCOMPARE(proxy.httpRequests().first().target, QByteArray("http://gateway.invalid/gate"));
        QVERIFY(m_replies.first().error.isEmpty());
    } else {
        QVERIFY(proxy.httpRequests().isEmpty());
        QVERIFY(!m_replies.first().error.isEmpty());
    }
    QVERIFY(!m_log->lines().join(QLatin1Char('\n')).contains(QStringLiteral("proxypass")));
}

void TestHttpClient::requestLogShortensLongFieldsAndMasksSecrets_data()
{
    QTest::addColumn<int>("length");
    QTest::addColumn<bool>("whole");
    // These two rows stand on either side of the limit: 100 characters are kept whole, 101 are
    // shortened.
    QTest::newRow("100 characters") << 100 << true;
    QTest::newRow("101 characters") << 101 << false;
}

void TestHttpClient::requestLogShortensLongFieldsAndMasksSecrets()
{
    QFETCH(int, length);
    QFETCH(bool, whole);
    // The first five letters differ from the filling, so the shortened form "ABCDE..." can be told
    // from the rest; the total is exactly length.
    const QString value = QStringLiteral("ABCDE") + QString(length - 5, QLatin1Char('x'));
    // The uneven indents, the blank line and the empty signature are there to show that the log
    // leaves the layout alone.
    const QString body = QStringLiteral("<request>\n <header>\n  <password>s3cret</password>\n"
                                        "  <signature type=\"\"/>\n\n<disposablecode>482913</disposablecode>\n"
                                        " </header>\n <check>\n  <field name=\"photo_1\">%1</field>\n"
                                        "  <field name=\"account\">12345</field>\n </check>\n</request>\n")
                             .arg(value);
    Command check = command(CommandType::Check);
    m_client->SendPostQuery(check, m_gateway->url().toString(), body);
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));
    QCOMPARE(m_gateway->httpRequests().first().body, body.toUtf8());   // the request carries everything

    QString expected = body;
    // Secrets become five asterisks whatever their length: both of these have six characters.
    expected.replace(QStringLiteral("s3cret"), QStringLiteral("*****"))
        .replace(QStringLiteral("482913"), QStringLiteral("*****"));
    // A long value is shortened first; every field value then shows only
    // its length.
    const QString shortened = whole ? value : QStringLiteral("ABCDE...");
    // Shortening comes before masking, so the row of 101 characters shows 8 asterisks, the length
    // of "ABCDE...", and the row of 100 shows 100. The value 12345 becomes five.
    expected.replace(value, QString(shortened.size(), QLatin1Char('*')))
        .replace(QStringLiteral(">12345<"), QStringLiteral(">*****<"));
    QCOMPARE(logged(QStringLiteral("[void HttpClient::sending(ReqStruct*)]")),
             QStringList{ message("void HttpClient::sending(ReqStruct*)",
                                  QStringLiteral("******** SEND QUERY *********\n Command type: Check\n HttpReqId: 1 %1\n"
                                                 "***************************\n%2***************************\n")
                                      .arg(m_gateway->url().toString(), expected)) });
}

void TestHttpClient::untrustedCertificateFailsTheRequest()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    TlsServer server;
    // Must come before the address is built, since the port is chosen when the server starts to
    // listen.
    QVERIFY(server.start(folder.path()));
    Command balance = command(CommandType::Balance);
    m_client->SendPostQuery(balance, QStringLiteral("https://127.0.0.1:%1/gate").arg(server.serverPort()),
                            QStringLiteral("<request/>"));
    m_client->sendQueued();
    QVERIFY(waitForReplies(1));
    // The wording is left open; what matters is that the request ends in an error and is reported
    // like any other.
    QVERIFY(!m_replies.first().error.isEmpty());
    QCOMPARE(logged(QStringLiteral("[void HttpClient::sslErrors(QNetworkReply*, QList<QSslError>)]")).size(), 1);
}

void TestHttpClient::addressesAreLoggedWithoutTheirQuery_data()
{
    QTest::addColumn<QString>("outcome");
    // The type decides whether the body of the answer may be logged, so the last row repeats
    // "answered" with the check service's type.
    QTest::addColumn<CommandType::TypeId>("type");
    QTest::newRow("answered") << "answered" << CommandType::VersionFile;
    QTest::newRow("HTTP 404") << "404" << CommandType::VersionFile;
    QTest::newRow("reply after the queue was cleared") << "cleared" << CommandType::VersionFile;
    QTest::newRow("check service reply") << "answered" << CommandType::OrdalisCheckPassport;
}

void TestHttpClient::addressesAreLoggedWithoutTheirQuery()
{
    QFETCH(QString, outcome);
    QFETCH(CommandType::TypeId, type);
    const QString key = QStringLiteral("S3cr3tK3y");
    const QString passport = QStringLiteral("4510123456");
    // The reply names the client too, as the check service's replies do.
    m_gateway->serveFile(QStringLiteral("/check.json"), "[{\"passportNumber\":\"4510123456\"}]",
                         "application/json; charset=utf-8");
    // The address without its query is the form expected in every log check below.
    const QString address = m_gateway->fileUrl(QStringLiteral("/check.json")).toString();
    if (outcome == QLatin1String("404"))
        m_gateway->failNextRequests(1, 404);
    else if (outcome == QLatin1String("cleared"))
        m_gateway->delayNextRequests(1, 300);

    QSignalSpy arrived(m_gateway.data(), &FakeGateway::requestReceived);
    Command check = command(type);
    m_client->SendGetQuery(check, address + QStringLiteral("?key=%1&passportNumber=%2").arg(key, passport));
    m_client->sendQueued();
    if (outcome == QLatin1String("cleared")) {
        QVERIFY(arrived.wait(TestSupport::untilTheTestTimesOut));
        m_client->clearQueueReply();
        // No reply is reported in this case, so the log entry is the only sign that the answer has
        // been handled.
        QTRY_VERIFY_WITH_TIMEOUT(!logged(QStringLiteral("[void HttpClient::httpRequestFinished(QNetworkReply*)]")).isEmpty(),
                                 TestSupport::untilTheTestTimesOut);
        QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
                 QStringList{message("void HttpClient::httpRequestFinished(QNetworkReply*)",
                                     QStringLiteral("Not found command for reply ") + address)});
    } else {
        QVERIFY(waitForReplies(1));
        if (outcome == QLatin1String("404")) {
            QCOMPARE(m_replies.first().error, QStringLiteral("The server answered with an error[HTTP status code 404]"));
        }
    }
    // The line break right after the address shows that it was cut before the question mark.
    QVERIFY(m_log->lines().join(QLatin1Char('\n')).contains(QStringLiteral(" HttpReqId: 1 %1\n").arg(address)));
    // The events are searched as well, because the error texts in them are what listeners are
    // given.
    const QString texts = m_log->lines().join(QLatin1Char('\n')) + m_events.join(QLatin1Char('\n'));
    QVERIFY2(!texts.contains(key), qPrintable(texts));
    // Only the check service's replies are kept out: they carry a client's data. With no reader
    // of the service's answers here (its scheme has one), the answer is logged hidden whole.
    QCOMPARE(texts.contains(passport), type != CommandType::OrdalisCheckPassport && outcome == QLatin1String("answered"));
    // The body served above is 33 characters long, 18 up to the colon, the colon itself, 12 for
    // the quoted number and 2 closing brackets, so hiding it whole leaves 33 asterisks.
    QCOMPARE(texts.contains(QStringLiteral("body:\n %1\n").arg(QString(33, QLatin1Char('*')))),
             type == CommandType::OrdalisCheckPassport && outcome == QLatin1String("answered"));
    // Only the log is shortened: the server still receives the complete query.
    QCOMPARE(m_gateway->httpRequests().first().target,
             QStringLiteral("/check.json?key=%1&passportNumber=%2").arg(key, passport).toLatin1());
}

QTEST_MAIN(TestHttpClient)

#include "tst_httpclient.moc"
