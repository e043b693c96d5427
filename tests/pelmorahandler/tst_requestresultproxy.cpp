/*
 * Exercises RequestResultProxy, the relay between a command handler and the HTTP client, through
 * the states of its one-time code exchange: Idle, CodeRequested, CodeAwaited and CodeSent. A fake
 * client, registered in InstanceHolder under "httpclient", records what the relay sends and plays
 * back replies. The relay passes these to a handler double, which calls back into the relay to
 * hold, remove or resend requests. Client, log appender and key live for the whole run, while
 * relay and double are rebuilt for every test, so init() has to empty the shared records. Tests
 * then compare the sent list, the pending and held lists, the state and the log.
 */
#include <pelmorahandler/requestresultproxy.h>

#include <support/fakehttpclient.h>

#include <common/instanceholder.h>
#include <common/utillity.h>
#include <gatewire/authinfo.h>
#include <gatewire/balancecommand.h>
#include <gatewire/request.h>
#include <gatewire/rsakey.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QTemporaryDir>
#include <QtTest>

using TestSupport::FakeHttpClient;

namespace {

// The .test top-level domain is reserved, so this address cannot belong to a real host.
const QString Gateway = QStringLiteral("http://gateway.test/gate");

// What the handler does with the replies as far as it drives the relay:
// a reply text stands for the outcome the handler would parse from it.
//   "ok"             parsed without a request error
//   "code7"          refused for want of a one-time code
//   "codeRequested"  the code request's answer: a code is on its way
//   "noResult"       the code request's answer without a result
//   "unreadable"     an answer that does not parse
class HandlerDouble : public QObject
{
    Q_OBJECT

public:
    // Takes a plain pointer and does not own the relay, which must outlive any reply delivered to
    // this object.
    explicit HandlerDouble(RequestResultProxy *relay)
        : relay(relay)
    {
        // The two connections build a second record of the held requests from signals alone. Tests
        // compare it with heldRequests(), so a missed or surplus signal shows up as a difference.
        connect(relay, &RequestResultProxy::requestHeld, this, [this](const Command &command) { said << command.id; });
        // removeOne() drops a single occurrence: a request announced as held twice but released
        // once would leave its id behind and fail the comparison.
        connect(relay, &RequestResultProxy::heldRequestReleased, this,
                [this](const Command &command) { said.removeOne(command.id); });
    }

    // The ids the relay has said it holds, sorted.
    QStringList saidHeld() const
    {
        // Sorts a copy, so said itself keeps the order of the signals.
        QStringList sorted = said;
        sorted.sort();
        return sorted;
    }

    // Moves the relay to CodeRequested first and posts afterwards. While a code request or a code
    // carrier is under way beginCodeRequest() returns false and nothing is posted, which is how a
    // second refusal avoids a second code request.
    void requestCode()
    {
        if (!relay->beginCodeRequest())
            return;
        // Addressed to the handler, so that the answer gets past the whom check in parseReply().
        Command code = Utillity::comDisposableCodeRequest(QLatin1String(Command::handlerName));
        relay->SendPostQuery(code, Gateway, QStringLiteral("<request><disposablecode/></request>"));
    }

    RequestResultProxy *relay;
    // 0 is noted when a code is awaited, either freshly requested or after the last one was
    // refused; 3 when the code request was answered without the expected result.
    QList<int> asked;           // askDisposableCode codes
    QStringList handled;        // command ids, in reply order
    QStringList failures;       // command ids of replies that failed
    QStringList said;           // command ids held and not released, as the relay said

public slots:
    // Stands in for the handler's reply slot and decides in a fixed order: foreign replies,
    // failures, refusals, the code request's answer, then plain success. The parameter types must
    // match the text used in the connect call of init(), because that connection is made by
    // string.
    void parseReply(Command &command, QString reply, qlonglong, QString error)
    {
        // The relay passes on the replies to everyone's commands, so those addressed to others
        // have to be dropped here before anything is recorded.
        if (command.whom != QLatin1String(Command::handlerName))
            return;
        handled << command.id;
        // A failed request is removed and not held, so it is not sent again. With "Connection
        // refused" as the error the reply text is not looked at.
        if (!error.isEmpty() || reply == QLatin1String("unreadable")) {
            failures << command.id;
            relay->removeRequest(command);
            return;
        }
        // The refused request is held before the state is examined. In CodeSent the refusal means
        // the code was not accepted, so the relay goes back to CodeAwaited and the operator is
        // asked again without a new code request; in any other state a code has to be requested
        // first.
        if (reply == QLatin1String("code7")) {
            relay->holdRequest(command);
            if (relay->isCodeSent()) {
                relay->setCodeAwaited();
                asked << 0;
            } else {
                requestCode();
            }
            return;
        }
        // Only "codeRequested" advances the relay to CodeAwaited. For other answers the state is
        // left to the relay.
        if (command.type == CommandType::DisposableCode) {
            if (reply == QLatin1String("codeRequested")) {
                relay->setCodeAwaited();
                asked << 0;
            } else {
                asked << 3;
            }
        }
        // The answered request leaves the relay before the held ones go out, so it is no longer
        // pending when they are. The type check is there because the answer to a code request says
        // nothing about whether a code was accepted.
        relay->removeRequest(command);
        if (relay->isCodeSent() && command.type != CommandType::DisposableCode)
            relay->resendHeldRequests();
    }
};

// Starts from a ready-made command because that brings an id and the handler as addressee; only
// the type is replaced. Tests tell commands apart by id, so each call has to yield a different
// one.
Command handlerCommand(CommandType::TypeId type)
{
    Command command = Utillity::comUpdBallance(QLatin1String(Command::handlerName));
    command.type = type;
    return command;
}

// Keeps the order of the records, so comparing the result also checks the order in which the relay
// lists them.
QStringList ids(const QList<ProxyRequest> &records)
{
    QStringList result;
    for (const ProxyRequest &record : records)
        result << record.command.id;
    return result;
}

// Counterpart of HandlerDouble::saidHeld(): both sides are sorted, so the comparison covers which
// requests are held but not their order.
QStringList sortedIds(const QList<ProxyRequest> &records)
{
    QStringList result = ids(records);
    result.sort();
    return result;
}

} // namespace

// Qt Test runs the private slots as tests, feeds each one from the slot of the same name ending in
// _data, and calls init() and cleanup() around every data row. Each row therefore starts with a
// new relay in Idle and an empty log.
class TestRequestResultProxy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void forwardsRequestsAndRelaysEveryReply();
    void codeRequestPassesInEveryState_data();
    void codeRequestPassesInEveryState();
    void beginCodeRequestPerState_data();
    void beginCodeRequestPerState();
    void holdsEverythingElseDuringTheExchange();
    void refusedTwiceIsHeldOnce();
    void codeGoesInAfterTheSignature_data();
    void codeGoesInAfterTheSignature();
    void bodyWithoutSignatureIsNotPosted();
    void codeWithNothingToCarryItEndsTheExchange();
    void exchangeWithTheHandler();
    void resendOnlyInCodeSent();
    void heldRequestsGoOutOldestFirstEachTheirWay();
    void failedExchangeRequestLetsRequestsFlow_data();
    void failedExchangeRequestLetsRequestsFlow();
    void withoutHttpClientNothingIsSent();

private:
    // Drives a fresh relay into the state through the handler's calls.
    void enter(RequestResultProxy::CodeState state);
    // A POST body as the program's own Request builds it, with a filled signature element or,
    // without a key, a self-closed one.
    QString signedBody(bool withKey) const;
    // Needs at least one sent request, since last() must not be called on an empty list. It
    // returns a copy, which stays valid after sent is cleared.
    FakeHttpClient::Sent lastSent() const { return m_client->sent.last(); }

    QTemporaryDir m_home;
    // Shared with InstanceHolder, and put back there by the test that takes it out.
    QSharedPointer<FakeHttpClient> m_client;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    QSharedPointer<OpenSSLCrypt::RsaKey> m_key;
    QScopedPointer<RequestResultProxy> m_relay;
    // Declared after m_relay and hence destroyed before it, the same order as in cleanup(),
    // because the double points into the relay.
    QScopedPointer<HandlerDouble> m_handler;
};

// Sets up what is too costly or too global to repeat for each test: the home directory, the
// registered client, the log appender and the RSA key.
void TestRequestResultProxy::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Points the program's home to a temporary directory before the other objects are created;
    // QTemporaryDir removes it at the end of the run.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_client.reset(new FakeHttpClient);
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), m_client);
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->addAppender(m_log);
    m_key.reset(OpenSSLCrypt::RsaKey::generate(OpenSSLCrypt::RsaKey::Bits1024));
    // A failure in initTestCase() makes Qt Test skip the tests, so none of them runs with a null
    // key.
    QVERIFY(m_key);
}

void TestRequestResultProxy::init()
{
    // Client and log outlive the single test, so leftovers would spoil the counts that tests
    // compare.
    m_client->sent.clear();
    m_log->clear();
    m_relay.reset(new RequestResultProxy(nullptr));
    m_handler.reset(new HandlerDouble(m_relay.data()));
    // The handler connects by the signatures' text.
    QVERIFY(connect(m_relay.data(), SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), m_handler.data(),
                    SLOT(parseReply(Command&,QString,qlonglong,QString))));
}

// The double goes first because it holds a plain pointer to the relay. Without this step init()
// would replace the relay while the old double still pointed to the previous one.
void TestRequestResultProxy::cleanup()
{
    m_handler.reset();
    m_relay.reset();
}

// Walks the states in order and stops at the one asked for. On the way to CodeSent it leaves one
// pending Init request and a record in the client's sent list, so callers that count must allow
// for both. A failed check returns from this helper only; the calling test goes on.
void TestRequestResultProxy::enter(RequestResultProxy::CodeState state)
{
    if (state == RequestResultProxy::Idle)
        return;
    QVERIFY(m_relay->beginCodeRequest());
    if (state == RequestResultProxy::CodeRequested)
        return;
    m_relay->setCodeAwaited();
    if (state == RequestResultProxy::CodeSent) {
        // In CodeAwaited this POST is held, not sent, and verifyDisposableCode() then picks it to
        // carry the code. The body needs a signature element: without one there is nothing to
        // insert the code after, and the relay would end in Idle.
        Command carrier = handlerCommand(CommandType::Init);
        m_relay->SendPostQuery(carrier, Gateway, signedBody(true));
        m_relay->verifyDisposableCode(QStringLiteral("000000"));
    }
    QCOMPARE(m_relay->codeState(), state);
}

// Leaving auth.key null is what produces the self-closed signature element that
// codeGoesInAfterTheSignature() looks for in its second row.
QString TestRequestResultProxy::signedBody(bool withKey) const
{
    AuthInfo auth;
    auth.login = QStringLiteral("anna");
    auth.password = QStringLiteral("secret");
    if (withKey)
        auth.key = m_key;
    Request request(auth);
    request.setCommand(new BalanceCommand);
    return request.getXML();
}

void TestRequestResultProxy::forwardsRequestsAndRelaysEveryReply()
{
    Command balance = handlerCommand(CommandType::Balance);
    Command version = handlerCommand(CommandType::VersionFile);
    m_relay->SendPostQuery(balance, Gateway, QStringLiteral("<request/>"));
    m_relay->SendGetQuery(version, QStringLiteral("http://update.test/versions.xml"));
    QCOMPARE(m_client->sent.size(), 2);
    QCOMPARE(m_client->sent.at(0).command.id, balance.id);
    QCOMPARE(m_client->sent.at(0).url, Gateway);
    QCOMPARE(m_client->sent.at(0).body, QStringLiteral("<request/>"));
    QVERIFY(m_client->sent.at(0).isPost);
    QVERIFY(!m_client->sent.at(1).isPost);
    // A request counts as pending from the moment it is sent until the handler removes or holds
    // it, GET and POST alike.
    QCOMPARE(ids(m_relay->pendingRequests()), (QStringList{ balance.id, version.id }));

    // Every reply of the client reaches the relay's listeners, whoever asked.
    QSignalSpy relayed(m_relay.data(), &RequestResultProxy::queryReplyRecived);
    // Addressed to "starter", so the spy sees this reply while the double ignores it: two signals,
    // but only one handled id.
    Command other = Utillity::comUpdLogos(QStringLiteral("starter"));
    m_client->reply(other, QStringLiteral("bytes"), 7, QString());
    m_client->reply(balance, QStringLiteral("ok"), 8, QString());
    QCOMPARE(relayed.size(), 2);
    QCOMPARE(relayed.at(0).at(1).toString(), QStringLiteral("bytes"));
    QCOMPARE(relayed.at(0).at(2).toLongLong(), 7);
    QCOMPARE(m_handler->handled, QStringList{ balance.id });
    // The balance request is gone because the double called removeRequest() on its reply; the GET
    // has had no reply yet.
    QCOMPARE(ids(m_relay->pendingRequests()), QStringList{ version.id });
}

// The states travel as int, which Qt Test can store in a column without the enum being registered
// as a metatype.
void TestRequestResultProxy::codeRequestPassesInEveryState_data()
{
    QTest::addColumn<int>("state");
    QTest::newRow("Idle") << int(RequestResultProxy::Idle);
    QTest::newRow("CodeRequested") << int(RequestResultProxy::CodeRequested);
    QTest::newRow("CodeAwaited") << int(RequestResultProxy::CodeAwaited);
    QTest::newRow("CodeSent") << int(RequestResultProxy::CodeSent);
}

void TestRequestResultProxy::codeRequestPassesInEveryState()
{
    QFETCH(int, state);
    enter(RequestResultProxy::CodeState(state));
    // The CodeSent row has already posted its carrier inside enter(), which must not count below.
    m_client->sent.clear();
    const QList<ProxyRequest> pending = m_relay->pendingRequests();

    Command code = Utillity::comDisposableCodeRequest(QLatin1String(Command::handlerName));
    m_relay->SendPostQuery(code, Gateway, QStringLiteral("<request/>"));
    QCOMPARE(m_client->sent.size(), 1);
    QCOMPARE(lastSent().command.id, code.id);
    // Compared with the size before, not with zero: in the CodeSent row the carrier is still
    // pending. The code request itself is not added to the list in any state.
    QCOMPARE(m_relay->pendingRequests().size(), pending.size());
    QVERIFY(m_relay->heldRequests().isEmpty());
    QCOMPARE(int(m_relay->codeState()), state);
}

void TestRequestResultProxy::beginCodeRequestPerState_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("Idle") << int(RequestResultProxy::Idle) << true;
    QTest::newRow("CodeRequested") << int(RequestResultProxy::CodeRequested) << false;
    // A further code may be requested while one is awaited, but not while a code request or a
    // carrier is on its way.
    QTest::newRow("CodeAwaited") << int(RequestResultProxy::CodeAwaited) << true;
    QTest::newRow("CodeSent") << int(RequestResultProxy::CodeSent) << false;
}

void TestRequestResultProxy::beginCodeRequestPerState()
{
    QFETCH(int, state);
    QFETCH(bool, allowed);
    enter(RequestResultProxy::CodeState(state));
    QCOMPARE(m_relay->beginCodeRequest(), allowed);
    // A refused call must leave the state alone: CodeSent stays CodeSent, whereas CodeAwaited
    // moves back to CodeRequested.
    QCOMPARE(int(m_relay->codeState()), allowed ? int(RequestResultProxy::CodeRequested) : state);
    QCOMPARE(m_relay->isCodeSent(), !allowed && state == RequestResultProxy::CodeSent);
}

void TestRequestResultProxy::holdsEverythingElseDuringTheExchange()
{
    enter(RequestResultProxy::CodeAwaited);
    // The main timer's balance request and a GET, while the operator is asked.
    Command balance = handlerCommand(CommandType::Balance);
    Command version = handlerCommand(CommandType::VersionFile);
    m_relay->SendPostQuery(balance, Gateway, QStringLiteral("<request/>"));
    m_relay->SendGetQuery(version, QStringLiteral("http://update.test/versions.xml"));
    QVERIFY(m_client->sent.isEmpty());
    // POST and GET share one list in order of arrival, which later decides the order of sending.
    QCOMPARE(ids(m_relay->heldRequests()), (QStringList{ balance.id, version.id }));
    QVERIFY(m_relay->pendingRequests().isEmpty());
}

void TestRequestResultProxy::refusedTwiceIsHeldOnce()
{
    Command check = handlerCommand(CommandType::Check);
    m_relay->SendPostQuery(check, Gateway, QStringLiteral("<request/>"));
    m_relay->SendPostQuery(check, Gateway, QStringLiteral("<request/>"));
    // The relay does not merge repeated sends: the same command posted twice gives two pending
    // records, and holding it has to clear both while keeping one held.
    QCOMPARE(m_relay->pendingRequests().size(), 2);
    m_relay->holdRequest(check);
    m_relay->holdRequest(check);
    QCOMPARE(ids(m_relay->heldRequests()), QStringList{ check.id });
    QVERIFY(m_relay->pendingRequests().isEmpty());

    // Same id, other type: another command.
    Command sameIdOtherType = check;
    // The copy was not sent under its new type, so there is no pending request to take over and
    // the held list stays at one.
    sameIdOtherType.type = CommandType::Pay;
    m_relay->holdRequest(sameIdOtherType);
    QCOMPARE(m_relay->heldRequests().size(), 1);
    // A code request is never held.
    Command code = Utillity::comDisposableCodeRequest(QLatin1String(Command::handlerName));
    m_relay->holdRequest(code);
    QCOMPARE(m_relay->heldRequests().size(), 1);
}

// The "after" column is the text directly behind which the code is expected. It includes the line
// break where the body has one, as the code goes in behind that break.
void TestRequestResultProxy::codeGoesInAfterTheSignature_data()
{
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("after");
    QTest::newRow("signed") << signedBody(true) << QStringLiteral("</signature>\n");
    QTest::newRow("without a key: self-closed") << signedBody(false) << QStringLiteral("<signature type=\"\"/>\n");
    QTest::newRow("no line break") << QStringLiteral("<request><header><signature type=\"x\">c2ln</signature>"
                                                      "<client>client3</client></header><balance/></request>")
                                   << QStringLiteral("</signature>");
}

void TestRequestResultProxy::codeGoesInAfterTheSignature()
{
    QFETCH(QString, body);
    QFETCH(QString, after);
    // Guards the expected value below: if the text were absent, indexOf() would give -1 and the
    // insert position would be meaningless.
    QVERIFY(body.contains(after));
    Command balance = handlerCommand(CommandType::Balance);
    // Posted in Idle, so it becomes pending, and then held as if refused. Only after that does the
    // exchange start, which makes this the oldest held request.
    m_relay->SendPostQuery(balance, Gateway, body);
    m_relay->holdRequest(balance);
    enter(RequestResultProxy::CodeAwaited);
    m_client->sent.clear();

    m_relay->verifyDisposableCode(QStringLiteral("482913"));
    QCOMPARE(m_relay->codeState(), RequestResultProxy::CodeSent);
    QCOMPARE(m_client->sent.size(), 1);
    QString expected = body;
    // The inserted text brings its own line break. In the signed row this gives "</signature>", an
    // empty line and then the code element; in the row without a break the element starts on the
    // very next line, followed directly by "<client>".
    expected.insert(body.indexOf(after) + after.size(), QStringLiteral("\n<disposablecode>482913</disposablecode>"));
    QCOMPARE(lastSent().body, expected);
    QCOMPARE(lastSent().command.id, balance.id);
    QCOMPARE(lastSent().url, Gateway);
    // The pending copy keeps the body without the code.
    QCOMPARE(m_relay->pendingRequests().size(), 1);
    QCOMPARE(m_relay->pendingRequests().first().body, body);
    QVERIFY(m_relay->heldRequests().isEmpty());
    // Compares the whole log, so it also proves that the code itself is not written there.
    QCOMPARE(m_log->lines(), QStringList{ QStringLiteral("[void RequestResultProxy::verifyDisposableCode(QString)]\n"
                                                         "Send point activation code") });
}

void TestRequestResultProxy::bodyWithoutSignatureIsNotPosted()
{
    Command bare = handlerCommand(CommandType::Balance);
    Command waiting = handlerCommand(CommandType::Rates);
    // The header has no signature element, and being held first makes this the request chosen to
    // carry the code.
    m_relay->SendPostQuery(bare, Gateway, QStringLiteral("<request><header/><balance/></request>"));
    m_relay->holdRequest(bare);
    enter(RequestResultProxy::CodeAwaited);
    // Held behind the bare request because the relay is in CodeAwaited; it shows whether the queue
    // moves on afterwards.
    m_relay->SendPostQuery(waiting, Gateway, QStringLiteral("<request/>"));
    m_client->sent.clear();

    m_relay->verifyDisposableCode(QStringLiteral("482913"));
    const QStringList errors = m_log->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 1);
    QVERIFY(errors.first().contains(QStringLiteral("no signature element")));
    // The error may name the problem but must not reveal the code.
    QVERIFY(!errors.first().contains(QStringLiteral("482913")));
    // Not posted, and the exchange does not stay open: the rest flows.
    QCOMPARE(m_relay->codeState(), RequestResultProxy::Idle);
    QCOMPARE(m_client->sent.size(), 1);
    QCOMPARE(lastSent().command.id, waiting.id);
    // The bare request is neither pending nor held any more: it is dropped, not retried.
    QCOMPARE(ids(m_relay->pendingRequests()), QStringList{ waiting.id });
    QVERIFY(m_relay->heldRequests().isEmpty());
}

void TestRequestResultProxy::codeWithNothingToCarryItEndsTheExchange()
{
    enter(RequestResultProxy::CodeAwaited);
    Command version = handlerCommand(CommandType::VersionFile);
    m_relay->SendGetQuery(version, QStringLiteral("http://update.test/versions.xml"));

    m_relay->verifyDisposableCode(QStringLiteral("482913"));
    // Only a GET is held: nothing carries the code, and the relay does not
    // stay in CodeSent with nothing on its way.
    QCOMPARE(m_relay->codeState(), RequestResultProxy::Idle);
    QCOMPARE(m_client->sent.size(), 1);
    QCOMPARE(lastSent().command.id, version.id);
    QVERIFY(!lastSent().isPost);
    QVERIFY(m_relay->heldRequests().isEmpty());
}

// Plays a whole exchange with a code refused once. The sent list is not cleared here, so its size
// counts from the start: two requests, the code request (3), the first carrier (4), the second
// carrier (5) and two resent requests (7).
void TestRequestResultProxy::exchangeWithTheHandler()
{
    const QString body = signedBody(true);
    Command refused = handlerCommand(CommandType::Balance);
    Command alsoRefused = handlerCommand(CommandType::Commissions);
    m_relay->SendPostQuery(refused, Gateway, body);
    m_relay->SendPostQuery(alsoRefused, Gateway, body);

    // Refused with code 7: held, and one code request goes out.
    m_client->reply(refused, QStringLiteral("code7"));
    QCOMPARE(m_relay->codeState(), RequestResultProxy::CodeRequested);
    QCOMPARE(lastSent().command.type, CommandType::DisposableCode);
    // Copied now because lastSent() will point to another request once a carrier has gone out.
    const Command codeRequest = lastSent().command;
    // Meanwhile: a payment is held, a second refusal sends no second code request.
    Command payment = handlerCommand(CommandType::Check);
    m_relay->SendPostQuery(payment, Gateway, body);
    m_client->reply(alsoRefused, QStringLiteral("code7"));
    QCOMPARE(m_client->sent.size(), 3);
    // The order is that of being held, not of being first posted: alsoRefused was posted before
    // the payment but refused after it, so it stands behind it.
    QCOMPARE(ids(m_relay->heldRequests()), (QStringList{ refused.id, payment.id, alsoRefused.id }));
    QCOMPARE(m_handler->saidHeld(), sortedIds(m_relay->heldRequests()));

    // The code is on its way to the operator.
    m_client->reply(codeRequest, QStringLiteral("codeRequested"));
    QCOMPARE(m_relay->codeState(), RequestResultProxy::CodeAwaited);
    QCOMPARE(m_handler->asked, QList<int>{ 0 });

    // The operator's code goes with the oldest held request.
    m_relay->verifyDisposableCode(QStringLiteral("482913"));
    QCOMPARE(m_client->sent.size(), 4);
    QCOMPARE(lastSent().command.id, refused.id);
    QVERIFY(lastSent().body.contains(QStringLiteral("</signature>\n\n<disposablecode>482913</disposablecode>")));
    QCOMPARE(m_handler->saidHeld(), sortedIds(m_relay->heldRequests()));

    // Not accepted: asked again, no new code request.
    m_client->reply(refused, QStringLiteral("code7"));
    QCOMPARE(m_relay->codeState(), RequestResultProxy::CodeAwaited);
    QCOMPARE(m_handler->asked, (QList<int>{ 0, 0 }));
    QCOMPARE(m_client->sent.size(), 4);
    // A refused carrier joins the end of the queue, so the next code travels with the payment and
    // not with the same request again.
    QCOMPARE(ids(m_relay->heldRequests()), (QStringList{ payment.id, alsoRefused.id, refused.id }));
    QCOMPARE(m_handler->saidHeld(), sortedIds(m_relay->heldRequests()));

    // The next code goes with the oldest held request, into its body as it was.
    m_relay->verifyDisposableCode(QStringLiteral("555555"));
    QCOMPARE(m_client->sent.size(), 5);
    QCOMPARE(lastSent().command.id, payment.id);
    QVERIFY(lastSent().body.contains(QStringLiteral("<disposablecode>555555</disposablecode>")));
    QVERIFY(!lastSent().body.contains(QStringLiteral("482913")));

    // Accepted: the exchange ends, the rest goes out oldest first, each
    // with its body as it was.
    m_client->reply(payment, QStringLiteral("ok"));
    QCOMPARE(m_relay->codeState(), RequestResultProxy::Idle);
    QCOMPARE(m_client->sent.size(), 7);
    QCOMPARE(m_client->sent.at(5).command.id, alsoRefused.id);
    QCOMPARE(m_client->sent.at(6).command.id, refused.id);
    // This request carried 482913 earlier, yet goes out with its original body: the code is put
    // into the copy being sent, not into the stored one.
    QCOMPARE(m_client->sent.at(6).body, body);
    QCOMPARE(ids(m_relay->pendingRequests()), (QStringList{ alsoRefused.id, refused.id }));
    QVERIFY(m_relay->heldRequests().isEmpty());
    QCOMPARE(m_handler->asked, (QList<int>{ 0, 0 }));
    QVERIFY(m_handler->said.isEmpty());
}

// Calling resendHeldRequests() while the code is still awaited must change nothing, or held
// requests would leave without a code having been accepted.
void TestRequestResultProxy::resendOnlyInCodeSent()
{
    enter(RequestResultProxy::CodeAwaited);
    Command balance = handlerCommand(CommandType::Balance);
    m_relay->SendPostQuery(balance, Gateway, QStringLiteral("<request/>"));
    m_relay->resendHeldRequests();
    QVERIFY(m_client->sent.isEmpty());
    QCOMPARE(ids(m_relay->heldRequests()), QStringList{ balance.id });
    QCOMPARE(m_relay->codeState(), RequestResultProxy::CodeAwaited);
}

void TestRequestResultProxy::heldRequestsGoOutOldestFirstEachTheirWay()
{
    Command refused = handlerCommand(CommandType::Init);
    m_relay->SendPostQuery(refused, Gateway, signedBody(true));
    m_client->reply(refused, QStringLiteral("code7"));
    Command version = handlerCommand(CommandType::VersionFile);
    Command balance = handlerCommand(CommandType::Balance);
    m_relay->SendGetQuery(version, QStringLiteral("http://update.test/versions.xml"));
    m_relay->SendPostQuery(balance, Gateway, QStringLiteral("<request>balance</request>"));
    // The last sent request is still the code request, because the GET and the POST above were
    // held and did not reach the client.
    m_client->reply(lastSent().command, QStringLiteral("codeRequested"));
    m_relay->verifyDisposableCode(QStringLiteral("482913"));
    // Drops the refused request, the code request and the carrier from the record, so the indexes
    // below count only what is resent.
    m_client->sent.clear();

    // Accepted: the exchange ends and the rest goes out in its turn.
    m_client->reply(refused, QStringLiteral("ok"));
    QCOMPARE(m_relay->codeState(), RequestResultProxy::Idle);
    QCOMPARE(m_client->sent.size(), 2);
    QCOMPARE(m_client->sent.at(0).command.id, version.id);
    QVERIFY(!m_client->sent.at(0).isPost);
    QCOMPARE(m_client->sent.at(1).command.id, balance.id);
    QVERIFY(m_client->sent.at(1).isPost);
    QCOMPARE(m_client->sent.at(1).body, QStringLiteral("<request>balance</request>"));
    QCOMPARE(ids(m_relay->pendingRequests()), (QStringList{ version.id, balance.id }));
    QVERIFY(m_relay->heldRequests().isEmpty());
}

void TestRequestResultProxy::failedExchangeRequestLetsRequestsFlow_data()
{
    QTest::addColumn<QString>("failing");      // "code request" or "code carrier"
    QTest::addColumn<QString>("reply");
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("state");            // after the reply
    QTest::newRow("code request: network error") << "code request" << "" << "Connection refused"
                                                 << int(RequestResultProxy::Idle);
    QTest::newRow("code request: unreadable answer") << "code request" << "unreadable" << ""
                                                     << int(RequestResultProxy::Idle);
    // Here the double takes its refusal path for the code request itself. It must not be held or
    // start another exchange: the relay has to end in Idle.
    QTest::newRow("code request: refused with code 7") << "code request" << "code7" << ""
                                                       << int(RequestResultProxy::Idle);
    QTest::newRow("code request: answered") << "code request" << "codeRequested" << ""
                                            << int(RequestResultProxy::CodeAwaited);
    QTest::newRow("code carrier: network error") << "code carrier" << "" << "Operation canceled"
                                                 << int(RequestResultProxy::Idle);
    QTest::newRow("code carrier: unreadable answer") << "code carrier" << "unreadable" << ""
                                                     << int(RequestResultProxy::Idle);
    // The one carrier row that keeps the exchange open: a refused code can be typed in again.
    QTest::newRow("code carrier: refused again") << "code carrier" << "code7" << ""
                                                 << int(RequestResultProxy::CodeAwaited);
    QTest::newRow("code carrier: accepted") << "code carrier" << "ok" << "" << int(RequestResultProxy::Idle);
}

// Brings the relay to the point where either the code request or the carrier is on its way, then
// answers that one request as the row says. The waiting request is held throughout and shows
// whether the queue is released.
void TestRequestResultProxy::failedExchangeRequestLetsRequestsFlow()
{
    QFETCH(QString, failing);
    QFETCH(QString, reply);
    QFETCH(QString, error);
    QFETCH(int, state);

    Command refused = handlerCommand(CommandType::Balance);
    m_relay->SendPostQuery(refused, Gateway, signedBody(true));
    m_client->reply(refused, QStringLiteral("code7"));
    const Command codeRequest = lastSent().command;
    Command waiting = handlerCommand(CommandType::Rates);
    m_relay->SendPostQuery(waiting, Gateway, QStringLiteral("<request>rates</request>"));
    Command target = codeRequest;
    if (failing == QLatin1String("code carrier")) {
        m_client->reply(codeRequest, QStringLiteral("codeRequested"));
        m_relay->verifyDisposableCode(QStringLiteral("482913"));
        // The refused request was held first, so it is the one that carries the code.
        target = refused;
    }
    m_client->sent.clear();

    m_client->reply(target, reply, 1, error);
    QCOMPARE(int(m_relay->codeState()), state);
    const bool flowing = state == RequestResultProxy::Idle;
    // In the rows ending in CodeAwaited both requests must still be held; in Idle none may be
    // left.
    QCOMPARE(m_relay->heldRequests().isEmpty(), flowing);
    QCOMPARE(m_handler->saidHeld(), sortedIds(m_relay->heldRequests()));
    if (flowing) {
        // What was held goes out, the failed request itself is not sent again.
        QStringList sent;
        for (const FakeHttpClient::Sent &request : qAsConst(m_client->sent))
            sent << request.command.id;
        QVERIFY(sent.contains(waiting.id));
        // When the code request fails, the refused request is still in the queue and goes out with
        // the rest. When it was the carrier itself, it has had its answer or failed, and must not
        // go out a second time.
        QCOMPARE(sent.contains(refused.id), failing == QLatin1String("code request"));
        Command later = handlerCommand(CommandType::Balance);
        // Sent without being held, which confirms that the relay really is open again.
        m_relay->SendPostQuery(later, Gateway, QStringLiteral("<request/>"));
        QCOMPARE(lastSent().command.id, later.id);
    }
    // Exactly one error is logged when the exchange breaks off, as in five of the eight rows. An
    // accepted code also leads to Idle but is the regular end, and the two rows staying in
    // CodeAwaited log none.
    const bool ended = flowing && !(failing == QLatin1String("code carrier") && reply == QLatin1String("ok"));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT).size(), ended ? 1 : 0);
}

void TestRequestResultProxy::withoutHttpClientNothingIsSent()
{
    // Replaces the client with a null pointer and uses a relay of its own, since m_relay was built
    // while the client was registered.
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), QSharedPointer<QObject>());
    RequestResultProxy relay(nullptr);
    Command balance = handlerCommand(CommandType::Balance);
    Command version = handlerCommand(CommandType::VersionFile);
    relay.SendPostQuery(balance, Gateway, QStringLiteral("<request/>"));
    relay.SendGetQuery(version, QStringLiteral("http://update.test/versions.xml"));
    // Restored before the checks, because a failing QCOMPARE returns at once and would leave later
    // tests without a client.
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), m_client);
    // Both requests are still recorded as pending although nothing went out.
    QCOMPARE(ids(relay.pendingRequests()), (QStringList{ balance.id, version.id }));
    QVERIFY(m_client->sent.isEmpty());
}

// The moc file is included below because classes with Q_OBJECT are declared in this source file;
// without it their meta-object code would be missing at link time.
QTEST_MAIN(TestRequestResultProxy)
#include "tst_requestresultproxy.moc"
