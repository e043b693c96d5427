/*
 * Feeds reply texts to Response::init and checks its return value, the envelope fields and the
 * data object made for the command type. The children of the root are handled in document order,
 * so it matters whether a data element stands before or after the result element. CountedResult
 * counts its live objects in a static member, which shows when a Response deletes its data. The
 * last three cases use zero-delay timers that fire while init is still running, and so pin down
 * what a slot may do to the same or another Response in the meantime.
 */
#include <gatewire/abstractresponseresult.h>
#include <gatewire/balanceresult.h>
#include <gatewire/batchresult.h>
#include <gatewire/commissionsresult.h>
#include <gatewire/disposablecoderesult.h>
#include <gatewire/findmoneytransferresult.h>
#include <gatewire/findpersonresult.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/identificationresult.h>
#include <gatewire/initresult.h>
#include <gatewire/maxidresult.h>
#include <gatewire/moneytransfercoderemindresult.h>
#include <gatewire/paymentstatus.h>
#include <gatewire/providerlistresult.h>
#include <gatewire/ratesresult.h>
#include <gatewire/response.h>

#include <QTimer>
#include <QtTest>

namespace {

// Left without its closing tag, so that data can be added; by itself it is not well-formed. The
// result comes before any data, so the outcome is already read when a data element is reached.
const QString Head = QStringLiteral(
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
    "<response guid=\"6f1c2a\"><signature>c2lnbmVk</signature>"
    "<result code=\"Success\" fatal=\"false\">OK</result>");

// An empty string gives an envelope with no data element at all, which is a valid reply for the
// tests.
QString reply(const QString& data)
{
    return Head + data + QStringLiteral("</response>");
}

// Counts live objects, to see when a Response lets go of its data.
class CountedResult : public AbstractResponseResult
{
public:
    // The counter follows construction and destruction alone, so it must be back at 0 once each
    // owner has deleted its object.
    CountedResult() { ++alive; }
    ~CountedResult() override { --alive; }
    bool init(const QDomNode&) override { return true; }
    QString print(QString prefix) override { return prefix + QStringLiteral("counted\n"); }

    // Shared by the cases that compare it with exactly 1 and 0, so a case that leaks an object
    // makes a later one fail as well.
    static int alive;
};

int CountedResult::alive = 0;

// Provider ids run from p0 to p(count - 1), so 200 entries end with p199. A larger count also
// keeps the parser busy for longer, which the timer cases use.
QString commissionsData(int count)
{
    QString data = QStringLiteral("<comissions>");
    for (int i = 0; i < count; ++i)
        data += QStringLiteral("<commission provider=\"p%1\" percent=\"1\" min=\"0\" fix=\"0\"/>").arg(i);
    return data + QStringLiteral("</comissions>");
}

} // namespace

// Holds no fields: each case makes its own Response, so the cases do not depend on their order.
class tst_Response : public QObject
{
    Q_OBJECT

private slots:
    void newResponseIsNotASuccess();
    void envelopeWithoutDataSucceedsForAnyType_data();
    void envelopeWithoutDataSucceedsForAnyType();
    void resultWithoutFatalFails();
    void rootName_data();
    void rootName();
    void notAReply_data();
    void notAReply();
    void dataClassPerType_data();
    void dataClassPerType();
    void typeWithoutDataClassStopsAtOnce_data();
    void typeWithoutDataClassStopsAtOnce();
    void lastDataElementWins();
    void rejectedDataObjectIsKept();
    void anyElementSucceedsForFindPerson();
    void commentsAndTextBetweenChildrenAreIgnored();
    void deletingTheResponseDeletesItsData();
    void nesting_data();
    void nesting();
    void print();
    void slotsRunWhileParsingCannotRestartTheReply();
    void slotDeletingTheResponseWhileParsingIsSafe();
    void otherRepliesParseWhileOneIsBeingParsed();
};

void tst_Response::newResponseIsNotASuccess()
{
    Response response;
    QVERIFY(response.guid.isEmpty());
    QVERIFY(response.signature.isEmpty());
    QVERIFY(!response.result);
    // A fresh object already counts as a fatal network failure. When init gives up before reading
    // a result, this state remains, and notAReply relies on it.
    QCOMPARE(response.requestResult.code, RequestResultCode::NetworkError);
    QVERIFY(response.requestResult.fatal);
}

void tst_Response::envelopeWithoutDataSucceedsForAnyType_data()
{
    QTest::addColumn<int>("type");
    // The list mixes types that have a data class, such as 1 and 5, with types that have none,
    // such as 0 and 4. The difference does not matter until a data element turns up.
    for (int type : {0, 1, 4, 5, 9, 10, 13, 27, 30, -1})
        QTest::addRow("type %d", type) << type;
}

void tst_Response::envelopeWithoutDataSucceedsForAnyType()
{
    QFETCH(int, type);
    Response response;
    QVERIFY(response.init(static_cast<CommandType::TypeId>(type), reply(QString())));
    QCOMPARE(response.guid, QStringLiteral("6f1c2a"));
    QCOMPARE(response.signature, QStringLiteral("c2lnbmVk"));
    QCOMPARE(response.requestResult.code, RequestResultCode::Success);
    QVERIFY(!response.requestResult.fatal);
    QCOMPARE(response.requestResult.description, QStringLiteral("OK"));
    QVERIFY(!response.result);
}

void tst_Response::resultWithoutFatalFails()
{
    Response response;
    QVERIFY(!response.init(CommandType::Balance,
                           QStringLiteral("<response><result code=\"TemporaryError\">busy</result></response>")));
    QCOMPARE(response.requestResult.code, RequestResultCode::TemporaryError);
    // A missing fatal attribute counts as true, while the code and the description are still taken
    // from the element.
    QVERIFY(response.requestResult.fatal);
    QCOMPARE(response.requestResult.description, QStringLiteral("busy"));
}

void tst_Response::rootName_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("accepted");
    QTest::newRow("lower") << "response" << true;
    QTest::newRow("capitals") << "RESPONSE" << true;
    QTest::newRow("mixed") << "Response" << true;
    QTest::newRow("other") << "reply" << false;
    // Capitals make no difference to the root name, but a prefix does: it is not stripped before
    // the comparison.
    QTest::newRow("prefixed") << "g:response" << false;
}

void tst_Response::rootName()
{
    QFETCH(QString, root);
    QFETCH(bool, accepted);
    Response response;
    // arg() fills both places marked %1, so the start and end tags always match and the name is
    // the one thing being tested.
    const QString text = QStringLiteral("<%1 guid=\"g\"><result code=\"Success\" fatal=\"false\"/></%1>").arg(root);
    QCOMPARE(response.init(CommandType::Balance, text), accepted);
    // With a refused root the guid stays empty, although the attribute is there: the root is
    // judged before its attributes are taken over.
    QCOMPARE(response.guid, accepted ? QStringLiteral("g") : QString());
}

void tst_Response::notAReply_data()
{
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("plain text") << "Service Unavailable";
    QTest::newRow("html") << "<html><body>502 Bad Gateway</body></html>";
    // The text begins with a complete successful result and breaks off later. Since the guid must
    // stay empty, nothing may be taken over until the whole text has been parsed.
    QTest::newRow("truncated") << QString(Head + "<balance over=\"1\" currency_id=\"643\">10");
    QTest::newRow("two roots") << "<response/><response/>";
    QTest::newRow("json") << "{\"result\": 0}";
}

void tst_Response::notAReply()
{
    QFETCH(QString, text);
    Response response;
    QVERIFY(!response.init(CommandType::Balance, text));
    QVERIFY(response.guid.isEmpty());
    QVERIFY(response.signature.isEmpty());
    QVERIFY(!response.result);
    // The object looks just as it did when new, so a caller sees a network failure and not a
    // half-read reply.
    QCOMPARE(response.requestResult.code, RequestResultCode::NetworkError);
    QVERIFY(response.requestResult.fatal);
}

void tst_Response::dataClassPerType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("className");

    // Each sample holds enough for its class to accept it, because the test requires init to
    // return true. The balance, for one, needs its over attribute, as rejectedDataObjectIsKept
    // shows.
    QTest::newRow("provider list") << 1 << "<provlist/>" << "ProviderListResult";
    QTest::newRow("commissions") << 2 << "<comissions/>" << "CommissionsResult";
    QTest::newRow("max id") << 3 << "<maxid>5</maxid>" << "MaxIdResult";
    QTest::newRow("balance") << 5 << "<balance over=\"0\" currency_id=\"643\">1</balance>" << "BalanceResult";
    // Four payment types share one data class, so the type number cannot be told from the object
    // afterwards.
    for (int type : {6, 7, 8, 9})
        QTest::addRow("payment %d", type) << type << "<payment id=\"1\"/>" << "PaymentStatus";
    QTest::newRow("batch") << 10 << "<batch/>" << "BatchResult";
    QTest::newRow("init") << 11 << "<init/>" << "InitResult";
    QTest::newRow("rates") << 12 << "<rates/>" << "RatesResult";
    QTest::newRow("one-time code") << 16 << "<disposablecode code=\"CodeRequested\"/>" << "DisposableCodeResult";
    QTest::newRow("find transfer") << 17 << "<moneyTransfers/>" << "FindMoneyTransferResult";
    QTest::newRow("code reminder") << 18 << "<moneyTransferCodeRemind/>" << "MoneyTransferCodeRemindResult";
    QTest::newRow("identification") << 20 << "<identification/>" << "IdentificationResult";
    QTest::newRow("find person") << 21 << "<findperson/>" << "FindPersonResult";
    QTest::newRow("vouchers") << 27 << "<vouchers/>" << "GetVouchersResult";
}

void tst_Response::dataClassPerType()
{
    QFETCH(int, type);
    QFETCH(QString, data);
    QFETCH(QString, className);

    Response response;
    QVERIFY(response.init(static_cast<CommandType::TypeId>(type), reply(data)));
    QVERIFY(response.result);
    AbstractResponseResult* result = response.result;
    // Tries the object against each data class in the table. The casts look at the real type, so a
    // wrong class that happened to parse the sample is still noticed.
    const QHash<QString, bool> made = {
        {QStringLiteral("ProviderListResult"), dynamic_cast<ProviderListResult*>(result) != nullptr},
        {QStringLiteral("CommissionsResult"), dynamic_cast<CommissionsResult*>(result) != nullptr},
        {QStringLiteral("MaxIdResult"), dynamic_cast<MaxIdResult*>(result) != nullptr},
        {QStringLiteral("BalanceResult"), dynamic_cast<BalanceResult*>(result) != nullptr},
        {QStringLiteral("PaymentStatus"), dynamic_cast<PaymentStatus*>(result) != nullptr},
        {QStringLiteral("BatchResult"), dynamic_cast<BatchResult*>(result) != nullptr},
        {QStringLiteral("InitResult"), dynamic_cast<InitResult*>(result) != nullptr},
        {QStringLiteral("RatesResult"), dynamic_cast<RatesResult*>(result) != nullptr},
        {QStringLiteral("DisposableCodeResult"), dynamic_cast<DisposableCodeResult*>(result) != nullptr},
        {QStringLiteral("FindMoneyTransferResult"), dynamic_cast<FindMoneyTransferResult*>(result) != nullptr},
        {QStringLiteral("MoneyTransferCodeRemindResult"),
         dynamic_cast<MoneyTransferCodeRemindResult*>(result) != nullptr},
        {QStringLiteral("IdentificationResult"), dynamic_cast<IdentificationResult*>(result) != nullptr},
        {QStringLiteral("FindPersonResult"), dynamic_cast<FindPersonResult*>(result) != nullptr},
        {QStringLiteral("GetVouchersResult"), dynamic_cast<GetVouchersResult*>(result) != nullptr},
    };
    // Just the entry for className may be true. Pairing the value with its name makes a failure
    // message say which class was wrong.
    for (auto it = made.begin(); it != made.end(); ++it)
        QCOMPARE(qMakePair(it.key(), it.value()), qMakePair(it.key(), it.key() == className));
    QVERIFY(response.print(QString()).contains(QStringLiteral("<* %1 *>").arg(className)));
}

void tst_Response::typeWithoutDataClassStopsAtOnce_data()
{
    QTest::addColumn<int>("type");
    // None of these numbers has a data class, the negative one included.
    for (int type : {0, 4, 13, 14, 15, 19, 22, 26, 28, 30, 31, -5})
        QTest::addRow("type %d", type) << type;
}

void tst_Response::typeWithoutDataClassStopsAtOnce()
{
    QFETCH(int, type);
    Response response;
    // The result is placed after the data element on purpose, to show whether init goes on reading
    // past an element it has no class for.
    const QString text = QStringLiteral(
        "<response guid=\"g\"><signature>s</signature><balance over=\"0\" currency_id=\"1\">1</balance>"
        "<result code=\"Success\" fatal=\"false\">read too late</result></response>");
    QVERIFY(!response.init(static_cast<CommandType::TypeId>(type), text));
    // What was read before the stop is kept, so after a failed init the guid and signature may be
    // filled while the result is not.
    QCOMPARE(response.guid, QStringLiteral("g"));
    QCOMPARE(response.signature, QStringLiteral("s"));
    QVERIFY(!response.result);
    // The result after the data element is never reached.
    QCOMPARE(response.requestResult.code, RequestResultCode::NetworkError);
    QVERIFY(response.requestResult.description.isEmpty());
}

void tst_Response::lastDataElementWins()
{
    Response response;
    // Puts an object in place before parsing, to see that init deletes the old data when it stores
    // new data.
    response.result = new CountedResult;
    QCOMPARE(CountedResult::alive, 1);

    // The command type picks the class, not the element name, so extra becomes a second
    // BalanceResult. It lacks what a balance needs, which makes init return false.
    QVERIFY(!response.init(CommandType::Balance,
                           reply(QStringLiteral("<balance over=\"2\" currency_id=\"643\">10.5</balance><extra/>"))));
    // The object held before and the first balance are both gone.
    QCOMPARE(CountedResult::alive, 0);
    auto* balance = dynamic_cast<BalanceResult*>(response.result);
    QVERIFY(balance);
    // The zeros show that the object left is the one made for extra; the first element would have
    // given 643 and 10.5.
    QCOMPARE(balance->currencyId, 0);
    QCOMPARE(balance->balance, 0.0);
}

void tst_Response::rejectedDataObjectIsKept()
{
    Response response;
    QVERIFY(!response.init(CommandType::Balance,
                           reply(QStringLiteral("<balance currency_id=\"643\">10.5</balance>"))));
    // The over attribute is missing, so init fails, yet the object stays with the values it could
    // read. Callers must therefore go by the return value and not by whether result is set.
    auto* balance = dynamic_cast<BalanceResult*>(response.result);
    QVERIFY(balance);
    QCOMPARE(balance->balance, 10.5);
    QCOMPARE(balance->currencyId, 643);
    // The request result itself was fine.
    QCOMPARE(response.requestResult.code, RequestResultCode::Success);
}

void tst_Response::anyElementSucceedsForFindPerson()
{
    Response response;
    // The person class accepts an element of any name, but persons inside an unexpected one are
    // not collected, so success here can mean an empty list.
    QVERIFY(response.init(CommandType::FindPerson, reply(QStringLiteral("<nobody><person id=\"1\"/></nobody>"))));
    auto* persons = dynamic_cast<FindPersonResult*>(response.result);
    QVERIFY(persons);
    QVERIFY(persons->persons.isEmpty());
}

void tst_Response::commentsAndTextBetweenChildrenAreIgnored()
{
    Response response;
    const QString text = QStringLiteral(
        "<response guid=\"g\">text<!-- a comment --><signature>s</signature>\n more text "
        "<?pi data?><result code=\"Success\" fatal=\"false\">OK</result><![CDATA[cdata]]></response>");
    QVERIFY(response.init(CommandType::Pay, text));
    // Had one of the text, comment, instruction or CDATA nodes been taken for data, init would
    // have failed or made an object.
    QVERIFY(!response.result);
    QCOMPARE(response.signature, QStringLiteral("s"));
}

void tst_Response::deletingTheResponseDeletesItsData()
{
    auto* response = new Response;
    // An object assigned directly to the field is owned by the Response in the same way as one
    // that init makes.
    response->result = new CountedResult;
    QCOMPARE(CountedResult::alive, 1);
    delete response;
    QCOMPARE(CountedResult::alive, 0);
}

void tst_Response::nesting_data()
{
    QTest::addColumn<QString>("inner");
    QTest::addColumn<bool>("accepted");

    // Writes all start tags and then all end tags, so nested(3, "<a>", "</a>") gives three
    // elements, each inside the one before.
    const auto nested = [](int levels, const QString& open, const QString& close) {
        return open.repeated(levels) + close.repeated(levels);
    };
    // The inner text sits below response and moneyTransfers, which adds two levels: 200 becomes
    // 202 and passes, 300 becomes 302 and is refused. The row with 250 shows that 252 still
    // passes.
    QTest::newRow("200 levels") << nested(200, QStringLiteral("<a x=\"1\">"), QStringLiteral("</a>")) << true;
    QTest::newRow("300 levels") << nested(300, QStringLiteral("<a>"), QStringLiteral("</a>")) << false;
    // Enough to overflow the stack of the DOM's recursive parts.
    QTest::newRow("100000 levels") << nested(100000, QStringLiteral("<a>"), QStringLiteral("</a>")) << false;
    // Not well-formed in any case; the point is that the refusal must also come without running
    // through that depth.
    QTest::newRow("100000 unclosed") << QStringLiteral("<a>").repeated(100000) << false;
    // The quoted values contain "/>" and ">", which do not end a tag. Depth counting that ignored
    // the quotes would get the levels wrong.
    QTest::newRow("quoted brackets") << nested(250, QStringLiteral("<a t=\"/>\" u='>'>"), QStringLiteral("</a>"))
                                     << true;
    // Siblings stay on one level, so the number of elements alone must not trigger the depth
    // limit.
    QTest::newRow("self-closing siblings") << QStringLiteral("<b/>").repeated(5000) << true;
    // Tags inside a comment are plain text and add no depth; the CDATA row below checks the same
    // for character data.
    QTest::newRow("markup in a comment") << QStringLiteral("<!--") + QStringLiteral("<a>").repeated(1000)
                                                + QStringLiteral("-->")
                                         << true;
    QTest::newRow("markup in character data")
        << QStringLiteral("<x><![CDATA[") + QStringLiteral("<a>").repeated(1000) + QStringLiteral("]]></x>") << true;
}

void tst_Response::nesting()
{
    QFETCH(QString, inner);
    QFETCH(bool, accepted);
    const QString text = QStringLiteral("<response><result code=\"Success\" fatal=\"false\"/><moneyTransfers>") + inner
        + QStringLiteral("</moneyTransfers></response>");
    Response response;
    QCOMPARE(response.init(CommandType::FindMoneyTransfer, text), accepted);
    QCOMPARE(response.result != nullptr, accepted);
    // The text does contain a Success result, but a reply nested too deeply is refused before that
    // is read, so the initial NetworkError remains.
    QCOMPARE(response.requestResult.code, accepted ? RequestResultCode::Success : RequestResultCode::NetworkError);
    // RequestResult can also be read straight from the text, and that way in must keep to the same
    // depth limit.
    RequestResult fromReply;
    QCOMPARE(fromReply.initFromReply(text), accepted);
}

void tst_Response::print()
{
    Response bare;
    QVERIFY(bare.init(CommandType::Balance, reply(QString())));
    // Compared in full, because the form is fixed: the prefix starts every line, each level adds
    // one tab, and the label is spelt decript.
    QCOMPARE(bare.print(QStringLiteral(">")),
             QStringLiteral("><* Response *>\n"
                            ">\tguid='6f1c2a'  signature='c2lnbmVk'\n"
                            ">\t<* RequestResult *>\n"
                            ">\t\tcode='Success' fatal='false' decript='OK'\n"));

    Response withData;
    QVERIFY(withData.init(CommandType::MaxId, reply(QStringLiteral("<maxid>77</maxid>"))));
    // The data object prints after the request result, one tab deeper than the response, with its
    // values another tab in.
    QVERIFY(withData.print(QString()).endsWith(QStringLiteral("\tcode='Success' fatal='false' decript='OK'\n"
                                                              "\t<* MaxIdResult *>\n"
                                                              "\t\tmaxId=77\n")));
}

void tst_Response::slotsRunWhileParsingCannotRestartTheReply()
{
    Response response;
    int attempts = 0;
    // Starts as true, so the check below also fails if the slot never ran.
    bool nestedResult = true;
    QTimer timer;
    // A zero interval fires on every pass of the event loop. The test runs no loop of its own, so
    // the ticks have to come from inside init.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] {
        // Only the first tick tries to restart the reply; later ones just count.
        if (attempts++ == 0)
            nestedResult = response.init(CommandType::Commissions, reply(commissionsData(1)));
    });
    timer.start();

    // The long list gives init time to handle events. The outer call must succeed as if the slot
    // had not interfered.
    QVERIFY(response.init(CommandType::Commissions, reply(commissionsData(200))));
    timer.stop();
    QVERIFY(attempts > 0);
    // The second init on a busy Response is turned down and leaves the running parse alone, so the
    // object ends with 200 entries and not with the single one.
    QVERIFY(!nestedResult);
    auto* commissions = dynamic_cast<CommissionsResult*>(response.result);
    QVERIFY(commissions);
    QCOMPARE(commissions->commissions.size(), 200);
    QCOMPARE(commissions->commissions.last().providerId, QStringLiteral("p199"));
}

void tst_Response::slotDeletingTheResponseWhileParsingIsSafe()
{
    // Made with new so that the slot can delete it while init is still on the call stack.
    auto* response = new Response;
    bool deleted = false;
    QTimer::singleShot(0, this, [&] {
        delete response;
        deleted = true;
    });
    // The object is gone when control comes back from the slot, so init must notice this, return
    // false and touch no member again. The test does not use the pointer afterwards either.
    QVERIFY(!response->init(CommandType::Rates,
                            reply(QStringLiteral("<rates><provider id=\"1\" currency_id=\"643\"/>"
                                                 "<provider id=\"2\" currency_id=\"643\"/></rates>"))));
    QVERIFY(deleted);
}

void tst_Response::otherRepliesParseWhileOneIsBeingParsed()
{
    Response outer;
    Response inner;
    bool innerParsed = false;
    QTimer::singleShot(0, this, [&] {
        // The inner reply is parsed from start to end within the outer init. The bar on restarting
        // holds for one Response and not for all of them.
        innerParsed = inner.init(CommandType::Commissions, reply(commissionsData(3)));
    });
    QVERIFY(outer.init(CommandType::Commissions, reply(commissionsData(50))));
    QVERIFY(innerParsed);
    // The different counts, 3 and 50, show that the two parses keep their data apart.
    QCOMPARE(dynamic_cast<CommissionsResult*>(inner.result)->commissions.size(), 3);
    QCOMPARE(dynamic_cast<CommissionsResult*>(outer.result)->commissions.size(), 50);
}

// The zero-delay timers above need the event dispatcher of the QCoreApplication that this main
// creates.
QTEST_GUILESS_MAIN(tst_Response)
#include "tst_response.moc"
