/*
 * Runs the OrdalisAPI client against a fake check service over loopback HTTP and looks at what it
 * sends, what it answers and what it leaves in the log. A typical test makes a client with
 * makeClient(), tells the service what to answer, starts a check and lets the event loop run until
 * the replies are counted. The client's answers gather in m_passports and m_bankruptcies, while
 * m_httpReplies counts what the HTTP client delivered, so a test can tell a dropped reply from one
 * still on its way. Service answers have to be set before the check that should meet them.
 */
#include "checkservicerun.h"

#include <support/eventwaits.h>

#include <checkordalis/ordalisapi.h>

#include <common/abstracthttpclient.h>
#include <common/utillity.h>
#include <logging/personaldata.h>
#include <logging/signedlog.h>

#include <QUrl>
#include <QtTest>

using TestSupport::FakeCheckService;

namespace {

// Replies come over loopback HTTP, late on a busy machine.
const int replyWaitMs = TestSupport::untilTheTestTimesOut;

// Puts a reply into one line of text, so a data row can state success, failure and content in a
// single string, such as "4510123456 invalid" or "failed: Empty response". On failure the data is
// left out, so repliesAsTheServiceAnswers() looks at it separately.
QString outcome(const Reply<PassportInfo>& reply)
{
    if (!reply.success)
        return QStringLiteral("failed: ") + reply.errorMessage;
    return reply.data.passportNumber + (reply.data.isInvalid ? QStringLiteral(" invalid") : QStringLiteral(" valid"));
}

// Joins the five fields of a record with bars and keeps the place of empty ones, so a record with
// nothing in it reads "||||". A successful reply without records gives "records: ", which stays
// distinct from a failure.
QString outcome(const Reply<FizBankrotInfoList>& reply)
{
    if (!reply.success)
        return QStringLiteral("failed: ") + reply.errorMessage;
    QStringList records;
    for (const FizBankrotInfo& record : reply.data)
        records << QStringList{record.fio, record.birthDate, record.inn, record.snils, record.date}.join(QLatin1Char('|'));
    return QStringLiteral("records: ") + records.join(QStringLiteral("; "));
}

// Encodes one name as UTF-8 percent codes. toPercentEncoding() would turn a space into %20, while
// the queries here part their words with '+', so callers encode each name alone and put the '+'
// between them.
QByteArray encoded(const QString& text)
{
    return QUrl::toPercentEncoding(text);
}

} // namespace

// The check service client against the fake service, through the program's
// own HTTP client plug-in.
class TestOrdalisApi : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init() and cleanup() around each run of a test function, and so around each
    // row of a data-driven one.
    void init();
    void cleanup();

    void listensToTheHttpClient();
    // Qt Test pairs a function with its _data twin by name and runs it once for each row, so the
    // two must be renamed together.
    void requestAddresses_data();
    void requestAddresses();
    void repliesAsTheServiceAnswers_data();
    void repliesAsTheServiceAnswers();
    void replyToAnotherCommandIsDropped();
    void replyToAnEarlierCheckIsDropped();
    void droppedChecksAreNotAnswered();
    void noQueryInTextsOrLogs_data();
    void noQueryInTextsOrLogs();
    void theAnswersOwnWordsAreNoClientsValues_data();
    void theAnswersOwnWordsAreNoClientsValues();
    void theKeyOfTheSettingsIsNoClientsValue();

private:
    void makeClient(bool baseEndsInSlash = false);
    // Goes through m_run, so it can be used only between makeClient() and the reset of m_run.
    AbstractHttpClient* http() const { return qobject_cast<AbstractHttpClient*>(m_run->http.data()); }
    // Counts failures as well as successes of both kinds of check, since each arrives as a Reply
    // in one of the two lists.
    int answers() const { return m_passports.size() + m_bankruptcies.size(); }

    // Declared before m_api, so that on destruction, which goes in reverse order, the client goes
    // first, as in cleanup().
    QScopedPointer<CheckServiceRun> m_run;
    QScopedPointer<OrdalisAPI> m_api;
    QList<Reply<PassportInfo>> m_passports;
    QList<Reply<FizBankrotInfoList>> m_bankruptcies;
    // Type and id of every reply the HTTP client reported.
    QList<QPair<CommandType::TypeId, QString>> m_httpReplies;
};

// One test object serves all the functions and rows, so answers left from the previous run would
// spoil the counts of the next.
void TestOrdalisApi::init()
{
    m_passports.clear();
    m_bankruptcies.clear();
    m_httpReplies.clear();
}

// Lets the client go before the run that holds its HTTP client and service. A reset of an empty
// pointer does nothing, so this also suits listensToTheHttpClient(), which has dropped m_run
// itself.
void TestOrdalisApi::cleanup()
{
    m_api.reset();
    m_run.reset();
}

// Starts the service and the HTTP client, then the API client on top of them. The run must come
// first: a client made while no run is alive stays unbound, as listensToTheHttpClient() shows.
// baseEndsInSlash picks the form of the base address, so both forms can be held to the same
// request line.
void TestOrdalisApi::makeClient(bool baseEndsInSlash)
{
    m_run.reset(new CheckServiceRun(baseEndsInSlash));
    QVERIFY2(m_run->error().isEmpty(), qPrintable(m_run->error()));
    m_api.reset(new OrdalisAPI(m_run->service.baseUrl(baseEndsInSlash), CheckServiceRun::key));
    connect(m_api.data(), &OrdalisAPI::passportChecked, this,
            [this](Reply<PassportInfo> reply) { m_passports << reply; });
    connect(m_api.data(), &OrdalisAPI::fizBankrotChecked, this,
            [this](Reply<FizBankrotInfoList> reply) { m_bankruptcies << reply; });
    // Connected after the client has bound itself, and Qt calls slots in the order of their
    // connection. When m_httpReplies grows, the client has therefore dealt with that reply
    // already, and a test may compare answers() right after the wait, even with 0. With m_api as
    // the context the connection ends when that client is replaced or reset.
    connect(http(), &AbstractHttpClient::queryReplyRecived, m_api.data(),
            [this](Command& command, QString, qlonglong, QString) { m_httpReplies << qMakePair(command.type, command.id); });
}

void TestOrdalisApi::listensToTheHttpClient()
{
    makeClient();
    // Bound by the signature texts, as across plug-ins.
    QVERIFY(m_api->isBound());

    // Without an HTTP client a check fails at once instead of waiting for ever.
    m_run.reset();
    OrdalisAPI alone(QStringLiteral("http://127.0.0.1:1/ordalis"), CheckServiceRun::key);
    QVERIFY(!alone.isBound());
    QList<Reply<PassportInfo>> answered;
    // The connection has to stand before the check, because the failure is emitted within
    // checkPassport() itself. The size is compared straight after the call, with no turn of the
    // event loop between.
    connect(&alone, &OrdalisAPI::passportChecked, this, [&answered](Reply<PassportInfo> reply) { answered << reply; });
    alone.checkPassport(QStringLiteral("4510123456"));
    QCOMPARE(answered.size(), 1);
    QCOMPARE(outcome(answered.first()), QStringLiteral("failed: The check service cannot be reached"));
}

// Each row gives the input of a check and the query expected on the wire, still encoded. Both
// forms of the base address must lead to the same path, with one slash before the name of the
// check.
void TestOrdalisApi::requestAddresses_data()
{
    QTest::addColumn<bool>("slash");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QStringList>("values");  // the passport, or last, first and middle name
    QTest::addColumn<QDate>("birthDate");
    QTest::addColumn<QByteArray>("query");    // as sent, after the key

    const QDate birth(1980, 2, 1);
    const QStringList ivanov{"Ivanov", "Ivan", "Ivanovich"};
    // The space typed in the passport number goes out as '+': "4510 123456" becomes 4510+123456.
    QTest::newRow("passport, base without slash")
        << false << FakeCheckService::passport << QStringList{"4510 123456"} << QDate() << QByteArray("passportNumber=4510+123456");
    QTest::newRow("passport, base ending in slash")
        << true << FakeCheckService::passport << QStringList{"4510123456"} << QDate() << QByteArray("passportNumber=4510123456");
    QTest::newRow("bankruptcy, base without slash")
        << false << FakeCheckService::bankruptcy << ivanov << birth << QByteArray("q=Ivanov+Ivan+Ivanovich+1980-02-01");
    QTest::newRow("bankruptcy, base ending in slash")
        << true << FakeCheckService::bankruptcy << ivanov << birth << QByteArray("q=Ivanov+Ivan+Ivanovich+1980-02-01");
    // An empty middle name keeps its place, so two '+' stand together: Ivanov+Ivan++1980-02-01.
    QTest::newRow("no middle name") << false << FakeCheckService::bankruptcy << QStringList{"Ivanov", "Ivan", ""}
                                    << birth << QByteArray("q=Ivanov+Ivan++1980-02-01");
    // An invalid QDate adds no text, but the '+' before it stays, so the query ends in one.
    QTest::newRow("no birth date") << false << FakeCheckService::bankruptcy << ivanov << QDate()
                                   << QByteArray("q=Ivanov+Ivan+Ivanovich+");
    QTest::newRow("Cyrillic names") << false << FakeCheckService::bankruptcy
                                    << QStringList{QStringLiteral("Иванов"), QStringLiteral("Иван"), QStringLiteral("Иванович")}
                                    << birth
                                    << "q=" + encoded(QStringLiteral("Иванов")) + '+' + encoded(QStringLiteral("Иван")) + '+'
                                           + encoded(QStringLiteral("Иванович")) + "+1980-02-01";
    // Sent raw, the '&' would start a second key item and the '#' would cut off the rest of the
    // address as a fragment. Encoded as %26, %3D and %23, the whole name stays inside the one item
    // q.
    QTest::newRow("a name that looks like an item") << false << FakeCheckService::bankruptcy
                                                    << QStringList{"Smith&key=stolen#x", "John", "J"} << birth
                                                    << QByteArray("q=Smith%26key%3Dstolen%23x+John+J+1980-02-01");
}

void TestOrdalisApi::requestAddresses()
{
    QFETCH(bool, slash);
    QFETCH(QString, check);
    QFETCH(QStringList, values);
    QFETCH(QDate, birthDate);
    QFETCH(QByteArray, query);
    makeClient(slash);

    // A passport row holds one value; a bankruptcy row has to hold three, with an empty string for
    // a missing middle name, since each is read by its index.
    if (check == FakeCheckService::passport)
        m_api->checkPassport(values.at(0));
    else
        m_api->checkFizBankrot(values.at(0), values.at(1), values.at(2), birthDate);
    // The request left at once, not at the HTTP client's next queue step.
    const CommandType::TypeId type = check == FakeCheckService::passport ? CommandType::OrdalisCheckPassport
                                                                          : CommandType::OrdalisCheckFizBankrot;
    // Read before the event loop runs again, so an entry found here was written during the check
    // call itself. Exactly one is expected: none would mean the request still waits in the queue,
    // two that it was sent twice.
    QVERIFY(m_run->logged().filter(QStringLiteral("******** SEND QUERY *********\n Command type: %1\n")
                                       .arg(CommandType::toKey(type)))
                .size()
            == 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 1, replyWaitMs);
    QCOMPARE(m_httpReplies.first().first, type);
    QCOMPARE(answers(), 1);

    // Compares the whole list of request lines, so an additional request fails the test as well as
    // a wrong address. The line is taken as received, before any decoding could hide a wrongly
    // encoded character.
    QCOMPARE(m_run->service.requestLines(),
             QList<QByteArray>{"GET /ordalis/" + check.toLatin1() + "?key=" + CheckServiceRun::key.toLatin1() + '&' + query
                               + " HTTP/1.1"});
    // The server reads exactly the key and one item.
    QCOMPARE(m_run->service.lastQuery(check).queryItems().size(), 2);
}

// Each row pairs an answer of the service with the text outcome() should give. The column logged
// tells whether the client's error message gets a log entry of its own: in these rows an empty
// body and an unreadable validity do, while a missing record or a page's text does not.
void TestOrdalisApi::repliesAsTheServiceAnswers_data()
{
    QTest::addColumn<QString>("check");
    QTest::addColumn<FakeCheckService::Answer>("answer");
    QTest::addColumn<QString>("outcome");
    QTest::addColumn<bool>("logged");

    const QString passport = FakeCheckService::passport;
    const QString bankruptcy = FakeCheckService::bankruptcy;
    const QByteArray page = "<html><body><h1>Service is down</h1><p>Try again <b>later</b></p></body></html>";
    const QString unknownValidity = QStringLiteral("failed: The service did not tell whether the passport is valid");

    QTest::newRow("valid passport") << passport
                                    << FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":false}])")
                                    << "4510123456 valid" << false;
    QTest::newRow("invalid passport") << passport
                                      << FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":true}])")
                                      << "4510123456 invalid" << false;
    QTest::newRow("only the first passport counts")
        << passport
        << FakeCheckService::json(R"([{"passportNumber":"1","isInvalid":true},{"passportNumber":"2","isInvalid":false}])")
        << "1 invalid" << false;
    // A number where a text belongs reads as an empty string and is no failure, which is why the
    // expected text begins with a space.
    QTest::newRow("passport number not a text") << passport
                                                << FakeCheckService::json(R"([{"passportNumber":4510,"isInvalid":false}])")
                                                << " valid" << false;
    // Validity counts only as a JSON boolean. The text "true", a null, a missing field and a
    // record that is no object all end in the same failure, so a passport is not reported valid
    // merely because the answer could not be read.
    QTest::newRow("validity as the text true")
        << passport << FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":"true"}])")
        << unknownValidity << true;
    QTest::newRow("validity missing") << passport << FakeCheckService::json(R"([{"passportNumber":"4510123456"}])")
                                      << unknownValidity << true;
    QTest::newRow("validity null") << passport
                                   << FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":null}])")
                                   << unknownValidity << true;
    QTest::newRow("passport record not an object") << passport << FakeCheckService::json("[true]") << unknownValidity
                                                   << true;
    // An empty array is a failure for a passport, where a record is expected, but a success
    // without records for a bankruptcy, where it means that nobody was found.
    QTest::newRow("passport, empty array") << passport << FakeCheckService::json("[]") << "failed: Data no found"
                                           << false;
    QTest::newRow("passport, an object") << passport << FakeCheckService::json(R"({"error":"no key"})")
                                         << "failed: Data no found" << false;
    QTest::newRow("passport, empty body") << passport << FakeCheckService::emptyBody() << "failed: Empty response"
                                          << true;
    // A page in place of the answer is told by its words, without its tags.
    QTest::newRow("passport, HTML page with status 200")
        << passport << FakeCheckService::html(page) << "failed: Service is down Try again later" << false;

    QTest::newRow("no bankrupt") << bankruptcy << FakeCheckService::json("[]") << "records: " << false;
    // The two birth dates are written differently, 01.02.1980 and 1981-03-04, and both come
    // through unchanged: they are carried as text and not parsed. The unknown field x is passed
    // over.
    QTest::newRow("two bankrupts")
        << bankruptcy
        << FakeCheckService::json(R"([{"inn":"7701","snils":"112-233","fio":"Ivanov I. I.","birthDate":"01.02.1980","date":"2020-05-06"},)"
                                  R"({"inn":"7702","snils":"445-566","fio":"Ivanov I. P.","birthDate":"1981-03-04","date":"2021-07-08","x":1}])")
        << "records: Ivanov I. I.|01.02.1980|7701|112-233|2020-05-06; Ivanov I. P.|1981-03-04|7702|445-566|2021-07-08"
        << false;
    // A record is kept even when nothing in it can be used: the numeric inn becomes empty, and the
    // bare 5 becomes a record of five empty fields, "||||". The number of records thus stays that
    // of the array.
    QTest::newRow("record with missing and odd values")
        << bankruptcy << FakeCheckService::json(R"([{"inn":7701,"fio":"Петров П. П."}, 5])")
        << QStringLiteral("records: Петров П. П.||||; ||||")
        << false;
    QTest::newRow("bankruptcy, an object") << bankruptcy << FakeCheckService::json("{}") << "failed: Data no found"
                                           << false;
    QTest::newRow("bankruptcy, empty body") << bankruptcy << FakeCheckService::emptyBody() << "failed: Empty response"
                                            << true;
    // What cannot be parsed as JSON is handed on as the error text, here the cut-off body itself.
    QTest::newRow("bankruptcy, broken JSON") << bankruptcy << FakeCheckService::json(R"([{"inn":)")
                                             << R"(failed: [{"inn":)" << false;
}

void TestOrdalisApi::repliesAsTheServiceAnswers()
{
    QFETCH(QString, check);
    QFETCH(FakeCheckService::Answer, answer);
    QFETCH(QString, outcome);
    QFETCH(bool, logged);
    makeClient();
    m_run->service.setAnswer(check, answer);

    if (check == FakeCheckService::passport)
        m_api->checkPassport(QStringLiteral("4510123456"));
    else
        m_api->checkFizBankrot(QStringLiteral("Ivanov"), QStringLiteral("Ivan"), QString(), QDate(1980, 2, 1));
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 1, replyWaitMs);

    QCOMPARE(answers(), 1);
    QString message;
    if (check == FakeCheckService::passport) {
        const Reply<PassportInfo> reply = m_passports.first();
        // The fetched variable outcome hides the function of that name, so the call needs the
        // leading "::".
        QCOMPARE(::outcome(reply), outcome);
        message = reply.errorMessage;
        // A failed reply must carry untouched data, so that a caller who overlooks success does
        // not find a half-read passport in it.
        if (!reply.success) {
            QCOMPARE(reply.data.passportNumber, QString());
            QCOMPARE(reply.data.isInvalid, false);
        }
    } else {
        const Reply<FizBankrotInfoList> reply = m_bankruptcies.first();
        QCOMPARE(::outcome(reply), outcome);
        message = reply.errorMessage;
        if (!reply.success)
            QVERIFY(reply.data.isEmpty());
    }
    // An entry starts with its signature in brackets and a line break, so "]\n" before the message
    // finds entries that begin with it, and not those that merely quote it, such as a logged reply
    // body. Successful replies have no message and are skipped, as an empty text would match far
    // more than was meant.
    if (!message.isEmpty())
        QCOMPARE(m_run->fixture.log().filter(QStringLiteral("]\n") + message).size(), logged ? 1 : 0);
}

// Replies of all commands come through one signal of the HTTP client, so a matching type is not
// enough for the client to take one as its own. The foreign command here has the same type as the
// client's check but was made elsewhere.
void TestOrdalisApi::replyToAnotherCommandIsDropped()
{
    makeClient();
    m_run->service.setAnswer(FakeCheckService::passport,
                             FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":false}])"));
    // Somebody else's request of the same type, with no check of this client waiting.
    Command foreign = Utillity::comOrdalis_CheckPassport(QStringLiteral("somebody"), QStringLiteral("4510654321"));
    // SendGetQuery() puts the command in the queue and sendQueued() sends it now, without waiting
    // for the next queue step.
    http()->SendGetQuery(foreign, m_run->service.baseUrl() + QStringLiteral("/checkPassport?key=other"));
    http()->sendQueued();
    // Waiting for the HTTP reply first gives the 0 below its meaning: the reply did arrive and was
    // passed over.
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 1, replyWaitMs);
    QCOMPARE(answers(), 0);

    // And while one waits: only its own reply is answered.
    m_run->service.answerNext(FakeCheckService::passport,
                              FakeCheckService::held(FakeCheckService::json(R"([{"passportNumber":"1","isInvalid":true}])")));
    m_api->checkPassport(QStringLiteral("4510123456"));
    // The held answer goes to the next passport request, so the client's own must have reached the
    // service before the foreign one is sent. Otherwise the foreign request could take it and the
    // client would get the standing answer.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->service.requestCount(FakeCheckService::passport), 2, replyWaitMs);
    foreign = Utillity::comOrdalis_CheckPassport(QStringLiteral("somebody"), QStringLiteral("4510654321"));
    http()->SendGetQuery(foreign, m_run->service.baseUrl() + QStringLiteral("/checkPassport?key=other"));
    http()->sendQueued();
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 2, replyWaitMs);
    QCOMPARE(answers(), 0);
    QVERIFY(m_run->service.releaseHeld());
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 3, replyWaitMs);
    QCOMPARE(answers(), 1);
    // "1 invalid" is the content of the held answer; the foreign reply would have read "4510123456
    // valid".
    QCOMPARE(outcome(m_passports.first()), QStringLiteral("1 invalid"));
}

// Starts two checks of each kind and lets the second be answered before the first. A newer check
// replaces the waiting one of its own kind only: passport and bankruptcy checks run side by side
// without displacing each other.
void TestOrdalisApi::replyToAnEarlierCheckIsDropped()
{
    makeClient();
    FakeCheckService& service = m_run->service;
    // Answers given with answerNext() are used up in order, one per request, so the first check of
    // each kind meets the held answer and the second the immediate one.
    service.answerNext(FakeCheckService::passport,
                       FakeCheckService::held(FakeCheckService::json(R"([{"passportNumber":"1111","isInvalid":false}])")));
    service.answerNext(FakeCheckService::passport, FakeCheckService::json(R"([{"passportNumber":"2222","isInvalid":true}])"));
    service.answerNext(FakeCheckService::bankruptcy, FakeCheckService::held(FakeCheckService::json("[]")));
    service.answerNext(FakeCheckService::bankruptcy,
                       FakeCheckService::json(R"([{"inn":"1","snils":"2","fio":"Second","birthDate":"","date":""}])"));

    m_api->checkPassport(QStringLiteral("1111"));
    m_api->checkFizBankrot(QStringLiteral("First"), QStringLiteral("A"), QString(), QDate());
    // Both first requests must have arrived before the second checks start, or the held answers
    // might go to the wrong ones.
    QTRY_COMPARE_WITH_TIMEOUT(service.requestLines().size(), 2, replyWaitMs);
    m_api->checkPassport(QStringLiteral("2222"));
    m_api->checkFizBankrot(QStringLiteral("Second"), QStringLiteral("B"), QString(), QDate());
    QTRY_COMPARE_WITH_TIMEOUT(answers(), 2, replyWaitMs);

    // The earlier checks' replies come late and are not taken for the new ones.
    QVERIFY(service.releaseHeld());
    // Each call lets one held answer go, so two are needed for the passport and the bankruptcy.
    QVERIFY(service.releaseHeld());
    // Four HTTP replies against two answers show that the late ones arrived and changed nothing.
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 4, replyWaitMs);
    QCOMPARE(answers(), 2);
    QCOMPARE(outcome(m_passports.first()), QStringLiteral("2222 invalid"));
    QCOMPARE(outcome(m_bankruptcies.first()), QStringLiteral("records: Second||1|2|"));
}

// After dropPendingChecks() a check gets no answer at all, not even a failure. The reply is held
// back so that it surely comes after the drop, and it is an HTML page, which would otherwise be
// told as an error.
void TestOrdalisApi::droppedChecksAreNotAnswered()
{
    makeClient();
    m_run->service.setAnswer(FakeCheckService::passport, FakeCheckService::held(FakeCheckService::html("<p>down</p>")));
    m_api->checkPassport(QStringLiteral("4510123456"));
    // The request has to be at the service before the drop, so that there is a held answer to
    // release and the drop meets a request already under way.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->service.requestLines().size(), 1, replyWaitMs);
    m_api->dropPendingChecks();
    QVERIFY(m_run->service.releaseHeld());
    QTRY_COMPARE_WITH_TIMEOUT(m_httpReplies.size(), 1, replyWaitMs);
    QCOMPARE(answers(), 0);
}

// Each row gives an answer to both checks and the start of the error text expected from both. An
// empty messageStart marks the row in which the checks succeed.
void TestOrdalisApi::noQueryInTextsOrLogs_data()
{
    QTest::addColumn<FakeCheckService::Answer>("passportAnswer");
    QTest::addColumn<FakeCheckService::Answer>("bankruptcyAnswer");
    QTest::addColumn<QString>("messageStart");

    const QByteArray page = "<html><body>Not found</body></html>";
    QTest::newRow("HTTP 404") << FakeCheckService::html(page, 404) << FakeCheckService::html(page, 404)
                              << "The check service cannot be used now: The server answered with an error"
                                 "[HTTP status code 404]";
    QTest::newRow("HTTP 500") << FakeCheckService::html(page, 500) << FakeCheckService::html(page, 500)
                              << "The check service cannot be used now: The server answered with an error"
                                 "[HTTP status code 500]";
    // The page names the address it was asked for.
    const QByteArray echo = "<html><body>Bad request: /ordalis/%1?key=" + CheckServiceRun::key.toLatin1()
                            + "&%2</body></html>";
    // Both markers are filled in one arg() call, which does not search the inserted text again.
    // The encoded name contains sequences such as %98 that a further arg() could take for place
    // markers.
    QTest::newRow("page naming the address")
        << FakeCheckService::html(QString::fromLatin1(echo).arg("checkPassport", "passportNumber=4510+123456").toUtf8())
        << FakeCheckService::html(QString::fromLatin1(echo)
                                      .arg("fizBankr", "q=" + QString::fromLatin1(encoded(QStringLiteral("Иванов")))
                                                           + "+Ivan++1980-02-01")
                                      .toUtf8())
        << "Bad request: /ordalis/";
    // The answers are logged with what they tell of a person masked, the
    // service's own words readable.
    QTest::newRow("answered") << FakeCheckService::json(R"([{"passportNumber":"4510 123456","isInvalid":false}])")
                              << FakeCheckService::json(
                                     R"([{"inn":"7701","snils":"1","fio":"Иванов Ivan","birthDate":"1980-02-01","date":"2020"}])")
                              << QString();
}

// Runs both checks with known personal values and then searches the error texts and the whole log
// for them. The values must be absent whether the service answers properly, fails with a status or
// repeats the requested address in its page.
void TestOrdalisApi::noQueryInTextsOrLogs()
{
    QFETCH(FakeCheckService::Answer, passportAnswer);
    QFETCH(FakeCheckService::Answer, bankruptcyAnswer);
    QFETCH(QString, messageStart);
    makeClient();
    m_run->service.setAnswer(FakeCheckService::passport, passportAnswer);
    m_run->service.setAnswer(FakeCheckService::bankruptcy, bankruptcyAnswer);

    m_api->checkPassport(QStringLiteral("4510 123456"));
    m_api->checkFizBankrot(QStringLiteral("Иванов"), QStringLiteral("Ivan"), QString(), QDate(1980, 2, 1));
    QTRY_COMPARE_WITH_TIMEOUT(answers(), 2, replyWaitMs);

    // The secrets went out, so their absence below means something.
    const QByteArray sent = m_run->service.requestLines().join('\n');
    QVERIFY(sent.contains(CheckServiceRun::key.toLatin1()));
    QVERIFY(sent.contains("4510+123456"));
    QVERIFY(sent.contains(encoded(QStringLiteral("Иванов"))));

    const QStringList texts{m_passports.first().errorMessage, m_bankruptcies.first().errorMessage,
                            m_run->logged().join(QLatin1Char('\n'))};
    for (const QString& text : texts) {
        // The passport number and the name are looked for both as typed and as encoded in the
        // address, since a text may quote either form.
        for (const QString& secret : {CheckServiceRun::key, QStringLiteral("4510+123456"), QStringLiteral("4510 123456"),
                                      QStringLiteral("Иванов"), QString::fromLatin1(encoded(QStringLiteral("Иванов"))),
                                      QStringLiteral("1980-02-01")})
            QVERIFY2(!text.contains(secret), qPrintable(secret + QStringLiteral(" in:\n") + text));
    }
    // The mask keeps the length of a value and the structure of the JSON, so "4510 123456" becomes
    // eleven stars and the year 2020 four. The field names and the false of isInvalid remain
    // readable.
    if (messageStart.isEmpty()) {
        const QString log = m_run->logged().join(QLatin1Char('\n'));
        QVERIFY2(log.contains(QStringLiteral(R"([{"passportNumber":"***********","isInvalid":false}])")), qPrintable(log));
        QVERIFY2(log.contains(QStringLiteral(
                     R"([{"inn":"****","snils":"*","fio":"***********","birthDate":"**********","date":"****"}])")),
                 qPrintable(log));
    } else {
        QVERIFY2(m_passports.first().errorMessage.startsWith(messageStart), qPrintable(m_passports.first().errorMessage));
        QVERIFY2(m_bankruptcies.first().errorMessage.startsWith(messageStart),
                 qPrintable(m_bankruptcies.first().errorMessage));
    }
    // Transport errors are logged, each once (the two checks may fail alike);
    // a page is not.
    const QStringList messages{m_passports.first().errorMessage, m_bankruptcies.first().errorMessage};
    // When both checks fail with the same text, each search finds the entries of both, so two are
    // expected; messages.count() gives 2 then, and 1 when the texts differ. A message taken from a
    // page should give 0.
    for (const QString& message : messages) {
        if (!message.isEmpty()) {
            QCOMPARE(m_run->fixture.log().filter(QStringLiteral("]\n") + message).size(),
                     message.startsWith(QStringLiteral("The check service cannot be used now: "))
                         ? messages.count(message)
                         : 0);
        }
    }
}

// Each row gives the service's answer, a line the program might log afterwards, and that line as
// it should look once masked. The shared text stays is full of words the answers use, such as
// "Success", "Not Found" or "Invalid Token", and must come through unchanged in every row.
void TestOrdalisApi::theAnswersOwnWordsAreNoClientsValues_data()
{
    QTest::addColumn<FakeCheckService::Answer>("answer");
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("logged");

    // The program's lines after a check: whatever the service said of
    // itself masks nothing in them.
    const QString stays = QStringLiteral(
        "<result code=\"0\" fatal=\"false\">OK</result>\nSelling successfully completed for provider: Альфа Мобайл\n"
        "Error: Unauthorized, not found; Invalid Token; Ошибка: паспорт действителен\n"
        "Add payment to check command: 14; Абонент не найден; Payment not found, NOT_FOUND; Проверьте номер счёта\n");
    // For rows that should mask nothing: the line and its expected form are the same text. The
    // status is 200 unless given, as with the 401 of the error reply.
    const auto row = [&stays](const char* name, const QByteArray& body, int status = 200) {
        FakeCheckService::Answer answer = FakeCheckService::json(body);
        answer.status = status;
        QTest::newRow(name) << answer << stays << stays;
    };
    // Its results, whatever they hold, and an error reply whole.
    row("a message", R"({"message":"Success"})");
    row("an error and its message", R"({"error":"Error","errorMessage":"Ошибка"})");
    row("a status and a detail", R"({"status":"Unauthorized","detail":"Not Found"})");
    row("a result beside the passport", R"([{"passportNumber":"4510123456","isInvalid":false,"result":"Действителен"}])");
    row("an error's code and description", R"({"error":{"code":"INVALID_TOKEN","description":"Invalid Token"}})");
    row("an error reply", R"({"message":"Not Found","reason":"Invalid Token"})", 401);
    row("free texts", R"({"message":"Абонент не найден","text":"Проверьте номер счёта","status":"NOT_FOUND"})");

    // A client's value in a field of its own is one whatever its shape.
    QTest::newRow("a name in Latin capitals")
        << FakeCheckService::json(R"([{"lastName":"SEMENOV","firstName":"PETR"}])") << stays + "card holder SEMENOV PETR"
        << stays + "card holder ******* ****";
    // The stored name is found in spite of capitals, of ё for е and of case endings: "петр" in the
    // answer masks "Петру" in the line, with as many stars as the word in the line has letters.
    QTest::newRow("a name in small letters")
        << FakeCheckService::json(R"([{"fio":"семенов петр ильич"}])") << stays + "перевод Семёнову Петру Ильичу"
        << stays + "перевод ******** ***** ******";
    // The line holds just a part of the address, without the city, and is still masked. Dots,
    // commas and spaces stay, so its layout can be recognised.
    QTest::newRow("an address")
        << FakeCheckService::json(R"([{"address":"г. Москва, ул. Тверская, дом 7, кв. 12"}])")
        << stays + "Receipt for ул. Тверская, дом 7, кв. 12" << stays + "Receipt for **. ********, *** *, **. **";
    // Elsewhere its shape tells, whatever it is called.
    QTest::newRow("a name under a receipt's name")
        << FakeCheckService::json(R"([{"receipt":"Кудрявцев Олег Ильич"}])") << stays + "получатель Кудрявцеву О.И."
        << stays + "получатель ********** О.И.";
    // Values are found inside a list and a nested object too. The phone number matches across
    // notations: 79161234567 in the answer masks "8 916 123-45-67", the leading 8 included, and
    // its spaces and hyphens stay.
    QTest::newRow("a client's values under the names of texts")
        << FakeCheckService::json(R"([{"passportNumber":"4510123456","isInvalid":false,)"
                                  R"("Description":"Семёнов Пётр Ильич","Notes":["4512 654321"],"reason":"79161234567",)"
                                  R"("Receipt":{"Payer":"Кудрин О.П.","Inn":"770712345678"}}])")
        << stays + "Семёнову Петру: паспорт 4512 654321, тел. 8 916 123-45-67; Кудрин О.П., ИНН 770712345678"
        << stays + "******** *****: паспорт **** ******, тел. * *** ***-**-**; ****** *.*., ИНН ************";
}

// Where a value stands in the service's answer decides first: its
// messages, errors, statuses and results, and an error reply whole, are its
// own words, never a client's values; a person's value in a field of its
// own is one whatever its shape; elsewhere its shape tells.
void TestOrdalisApi::theAnswersOwnWordsAreNoClientsValues()
{
    QFETCH(FakeCheckService::Answer, answer);
    QFETCH(QString, line);
    QFETCH(QString, logged);
    // What mask() hides depends on the answer received before it, so the check has to be finished
    // first. Several of these answers are failures for a passport check; that does not matter
    // here, as answers() counts them too.
    makeClient();
    m_run->service.setAnswer(FakeCheckService::passport, answer);
    m_api->checkPassport(QStringLiteral("4510123456"));
    QTRY_COMPARE_WITH_TIMEOUT(answers(), 1, replyWaitMs);
    QCOMPARE(Log4Qt::PersonalData::mask(line), logged);
}

// The service's key comes with its address from the settings, as the demo
// run's "demo-key": it is no client's value and masks nothing that reads
// alike, the operator's login "demo" among them; the passport the check sent
// is masked.
void TestOrdalisApi::theKeyOfTheSettingsIsNoClientsValue()
{
    makeClient();
    // Replaces the client made by makeClient() by one with another key. The connections of the old
    // one go with it, the one filling m_httpReplies included, so passportChecked is connected anew
    // and the test waits on m_passports.
    m_api.reset(new OrdalisAPI(m_run->service.baseUrl(), QStringLiteral("demo-key")));
    connect(m_api.data(), &OrdalisAPI::passportChecked, this,
            [this](Reply<PassportInfo> reply) { m_passports << reply; });
    m_run->service.setAnswer(FakeCheckService::passport,
                             FakeCheckService::json(R"([{"passportNumber":"4510 123456","isInvalid":false}])"));
    m_api->checkPassport(QStringLiteral("4510 123456"));
    QTRY_COMPARE_WITH_TIMEOUT(m_passports.size(), 1, replyWaitMs);
    // Proves that both the key and the passport number were sent, so that the different treatment
    // of the two below says something about the masking.
    QVERIFY(m_run->service.requestLines().join('\n').contains("key=demo-key&passportNumber=4510+123456"));

    const Log4Qt::SignedLog log{QStringLiteral("GateLogger")};
    // The line holds "demo", a part of the key, and the passport number. The first must stay
    // readable, while the second becomes "**** ******" with its space kept.
    log.info("void Module::onChecked()", QStringLiteral("<login>demo</login> passport 4510 123456 checked"));
    // Reads the last entry, so nothing may be logged between the call above and this comparison.
    QCOMPARE(m_run->logged().constLast(),
             QStringLiteral("[void Module::onChecked()]\n<login>demo</login> passport **** ****** checked"));
}

// Supplies a main() that creates the application object, which the event loop behind the waits
// needs, and runs the test slots. The moc file has to be included after the class because the
// Q_OBJECT class is defined in this source file and not in a header.
QTEST_MAIN(TestOrdalisApi)

#include "tst_ordalisapi.moc"
