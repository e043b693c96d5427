/*
 * Feeds small XML replies to the account result classes and compares what init() returns, the
 * fields it fills and the text print() gives. Each fixture goes through element(), which parses it
 * and hands over the root element. The rows keep two outcomes apart: a missing required part or a
 * foreign root element makes init() return false, while a value that is no number is read as zero
 * and init() still returns true. Some tests parse twice into one object or start from preset
 * fields, to see that old values do not survive.
 */
#include <gatewire/balanceresult.h>
#include <gatewire/disposablecoderesult.h>
#include <gatewire/initresult.h>
#include <gatewire/maxidresult.h>
#include <gatewire/operatorresult.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// A fixture that is not well-formed is a mistake in the test, so qFatal() ends the whole program
// instead of failing one row. setContent() replaces the former content, which lets a test use one
// document for several fixtures.
QDomElement element(QDomDocument& document, const QString& xml)
{
    if (!document.setContent(xml, false))
        qFatal("bad fixture: %s", qPrintable(xml));
    return document.documentElement();
}

// A reply with every part the init tests look at. Other tests derive theirs by replacing a piece
// of this text, so the pieces they search for must stay spelled exactly as here; otherwise the
// replacement silently does nothing.
const QString FullInit = QStringLiteral(
    "<init>"
    "<agent name=\"Dealer Ltd\"/>"
    "<person name=\"Ivanova\" id=\"17\">"
    "<point>Point 5</point>"
    "<contacts phone=\"+70000000000\" email=\"op@example.org\"/>"
    "<maxid>123456789012</maxid>"
    "</person>"
    "<balance over=\"500.5\" currency_id=\"643\">1000.25</balance>"
    "</init>");

} // namespace

// Balance, init, operator, highest id and one-time code replies.
class tst_AccountResults : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs the private slots as tests and pairs a slot with the one of the same name
    // ending in _data, which supplies its rows.
    void balance_data();
    void balance();
    void balancePrint();
    void fullInit();
    void initWithoutEmail();
    void initWithoutChildren();
    void initMaxIdNotANumber();
    void initPrint();
    void operatorResult();
    void maxId_data();
    void maxId();
    void disposableCode_data();
    void disposableCode();
};

void tst_AccountResults::balance_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("balance");
    QTest::addColumn<double>("over");
    QTest::addColumn<int>("currency");

    QTest::newRow("complete") << "<balance over=\"100\" currency_id=\"643\">2500.75</balance>" << true << 2500.75
                              << 100.0 << 643;
    // Element names are matched without regard to case.
    QTest::newRow("capitals") << "<BALANCE over=\"0\" currency_id=\"1\">1</BALANCE>" << true << 1.0 << 0.0 << 1;
    // A missing attribute makes the result false, yet the values that did come are kept: 5 and 100
    // here, with the absent currency as 0.
    QTest::newRow("no currency, over present") << "<balance over=\"100\">5</balance>" << false << 5.0 << 100.0 << 0;
    QTest::newRow("no over") << "<balance currency_id=\"643\">5</balance>" << false << 5.0 << 0.0 << 643;
    // Only the decimal point is understood. The text 2500,75 is not cut down to 2500 but read as
    // 0, and the reply still counts as complete.
    QTest::newRow("decimal comma") << "<balance over=\"0\" currency_id=\"643\">2500,75</balance>" << true << 0.0
                                   << 0.0 << 643;
    // 1e999 is beyond the range of double and 99999999999 beyond that of a 32-bit int; both become
    // 0 instead of infinity or a wrapped number.
    QTest::newRow("huge") << "<balance over=\"1e999\" currency_id=\"99999999999\">1e999</balance>" << true << 0.0
                          << 0.0 << 0;
    QTest::newRow("negative") << "<balance over=\"-1\" currency_id=\"643\">-20.5</balance>" << true << -20.5
                              << -1.0 << 643;
    // The root name must match in full; with a longer name the fields are zeroed and nothing is
    // read.
    QTest::newRow("other element") << "<balances over=\"1\" currency_id=\"643\">5</balances>" << false << 0.0
                                   << 0.0 << 0;
}

void tst_AccountResults::balance()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(double, balance);
    QFETCH(double, over);
    QFETCH(int, currency);

    QDomDocument document;
    BalanceResult result;
    // Presetting 7, a value that no row expects, shows that init() resets the fields even when it
    // returns false.
    result.balance = 7;
    result.over = 7;
    result.currencyId = 7;
    QCOMPARE(result.init(element(document, xml)), ok);
    QCOMPARE(result.balance, balance);
    QCOMPARE(result.over, over);
    QCOMPARE(result.currencyId, currency);
}

void tst_AccountResults::balancePrint()
{
    QDomDocument document;
    BalanceResult result;
    // Three decimals go in so that the rounding shows: 2500.756 is printed as 2500.76.
    QVERIFY(result.init(element(document, QStringLiteral("<balance over=\"100\" currency_id=\"643\">2500.756</balance>"))));
    QCOMPARE(result.print(QStringLiteral("|")),
             QStringLiteral("|<* BalanceResult *>\n|\tover=100.00  currencyId=643 balance=2500.76\n"));
}

void tst_AccountResults::fullInit()
{
    QDomDocument document;
    InitResult result;
    QVERIFY(result.init(element(document, FullInit)));
    QCOMPARE(result.dealerName, QStringLiteral("Dealer Ltd"));
    QCOMPARE(result.userName, QStringLiteral("Ivanova"));
    QCOMPARE(result.userId, 17);
    QCOMPARE(result.pointName, QStringLiteral("Point 5"));
    QCOMPARE(result.phone, QStringLiteral("+70000000000"));
    QCOMPARE(result.email, QStringLiteral("op@example.org"));
    // Too large for 32 bits, so this also checks that the id is held and parsed as a 64-bit
    // number.
    QCOMPARE(result.maxId, 123456789012LL);
    QCOMPARE(result.balance.balance, 1000.25);
    QCOMPARE(result.balance.over, 500.5);
    QCOMPARE(result.balance.currencyId, 643);
}

void tst_AccountResults::initWithoutEmail()
{
    QDomDocument document;
    InitResult result;
    QString text = FullInit;
    // The leading space is removed together with the attribute, which leaves the contacts element
    // well-formed.
    text.replace(QStringLiteral(" email=\"op@example.org\""), QString());
    QVERIFY(!result.init(element(document, text)));
    // Everything that came is still filled.
    QCOMPARE(result.phone, QStringLiteral("+70000000000"));
    // A missing email alone turns the result false; the checks after it show that parsing goes on
    // past the gap, through to the balance.
    QVERIFY(result.email.isEmpty());
    QCOMPARE(result.dealerName, QStringLiteral("Dealer Ltd"));
    QCOMPARE(result.userName, QStringLiteral("Ivanova"));
    QCOMPARE(result.userId, 17);
    QCOMPARE(result.maxId, 123456789012LL);
    QCOMPARE(result.balance.balance, 1000.25);
}

void tst_AccountResults::initWithoutChildren()
{
    QDomDocument document;
    InitResult result;
    // Absent children are no error, and neither is an unknown one. What fails is a child that is
    // there but incomplete, as the next fixtures show.
    QVERIFY(result.init(element(document, QStringLiteral("<INIT><unknown/></INIT>"))));
    QVERIFY(result.dealerName.isEmpty());
    QCOMPARE(result.userId, 0);
    QCOMPARE(result.balance.currencyId, 0);

    // The person has an id but lacks its other parts: init() gives false, and the id is stored all
    // the same.
    QVERIFY(!result.init(element(document, QStringLiteral("<init><person id=\"3\"/></init>"))));
    QCOMPARE(result.userId, 3);
    // The balance lacks its currency, and that failure passes up to the result of the whole init
    // reply.
    QVERIFY(!result.init(element(document, QStringLiteral("<init><balance over=\"1\">2</balance></init>"))));
    QVERIFY(!result.init(element(document, QStringLiteral("<initial/>"))));
}

void tst_AccountResults::initMaxIdNotANumber()
{
    QDomDocument document;
    InitResult result;
    QString text = FullInit;
    // The digits before the x must not be taken as 12: a text that is not a number throughout
    // gives 0, and init() still succeeds.
    text.replace(QStringLiteral("123456789012"), QStringLiteral("12x"));
    QVERIFY(result.init(element(document, text)));
    QCOMPARE(result.maxId, 0);
}

void tst_AccountResults::initPrint()
{
    QDomDocument document;
    InitResult result;
    QVERIFY(result.init(element(document, FullInit)));
    // The nested balance is printed through its own class, two tabs deeper than the outer heading,
    // with its amounts at two decimals. The highest id is not part of the printed text.
    QCOMPARE(result.print(QString()),
             QStringLiteral("<* InitResult *>\n"
                            "\t dealerName=Dealer Ltd  pointName=Point 5  userName=Ivanova  userId=17  "
                            "phone=+70000000000  email=op@example.org\n"
                            "\t\t<* BalanceResult *>\n"
                            "\t\t\tover=500.50  currencyId=643 balance=1000.25\n"));
}

void tst_AccountResults::operatorResult()
{
    QDomDocument document;
    OperatorResult result;
    // Two balances, one inside account and one directly below the root. The nested one comes first
    // in document order, so 2 is expected and not 9.
    QVERIFY(result.init(element(document, QStringLiteral(
        "<operator dealer=\"D\" point=\"P\" name=\"U\"><account><balance over=\"1\" currency_id=\"643\">2</balance>"
        "</account><balance over=\"9\" currency_id=\"9\">9</balance></operator>"))));
    QCOMPARE(result.dealer, QStringLiteral("D"));
    QCOMPARE(result.point, QStringLiteral("P"));
    QCOMPARE(result.user, QStringLiteral("U"));
    QCOMPARE(result.balance.balance, 2.0);  // the first one found
    QCOMPARE(result.print(QString()),
             QStringLiteral("<* OperatorResult *>\n\t dealer=D  point=P  user=U\n"
                            "\t\t<* BalanceResult *>\n\t\t\tover=1.00  currencyId=643 balance=2.00\n"));

    // Unlike in the init reply, the balance is required here.
    QVERIFY(!result.init(element(document, QStringLiteral("<operator dealer=\"D\" point=\"P\" name=\"U\"/>"))));
    QVERIFY(!result.init(element(document, QStringLiteral(
        "<operator dealer=\"D\" name=\"U\"><balance over=\"1\" currency_id=\"643\">2</balance></operator>"))));
    // The same object held the point P from the parses before, so an empty value proves that it
    // was cleared. The balance is still read although the point is missing.
    QVERIFY(result.point.isEmpty());
    QCOMPARE(result.balance.currencyId, 643);
}

void tst_AccountResults::maxId_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qlonglong>("maxId");
    // 9000000000 does not fit into 32 bits.
    QTest::newRow("number") << "<maxid>9000000000</maxid>" << true << 9000000000LL;
    QTest::newRow("capitals") << "<MaxId>5</MaxId>" << true << 5LL;
    QTest::newRow("not a number") << "<maxid>five</maxid>" << true << 0LL;
    // Ten times the largest signed 64-bit number; it has to become 0 and not a wrapped or clamped
    // value.
    QTest::newRow("too big") << "<maxid>92233720368547758070</maxid>" << true << 0LL;
    QTest::newRow("other element") << "<max>5</max>" << false << 0LL;
}

void tst_AccountResults::maxId()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(qlonglong, maxId);
    QDomDocument document;
    MaxIdResult result;
    QCOMPARE(result.init(element(document, xml)), ok);
    QCOMPARE(result.maxId, maxId);
    // The printed text is compared only for accepted replies, so the row with the foreign element
    // leaves it open.
    if (ok)
        QCOMPARE(result.print(QString()), QStringLiteral("<* MaxIdResult *>\n\tmaxId=%1\n").arg(maxId));
}

void tst_AccountResults::disposableCode_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::newRow("asked for") << "<disposablecode code=\"CodeRequested\"/>" << true
                               << int(DisposableCodeResultCode::CodeRequested);
    QTest::newRow("capitals") << "<DisposableCode code=\"NoPhoneNumber\"/>" << true
                              << int(DisposableCodeResultCode::NoPhoneNumber);
    // An absent code and one the enumeration does not know both end as Unknown, and the reply
    // itself is still accepted.
    QTest::newRow("absent code") << "<disposablecode/>" << true << int(DisposableCodeResultCode::Unknown);
    QTest::newRow("unknown code") << "<disposablecode code=\"Sent\"/>" << true
                                  << int(DisposableCodeResultCode::Unknown);
    // Codes are matched by key name. A digit must not be taken as the number of an enumerator, or
    // a reply could select a code without naming it.
    QTest::newRow("number is no key") << "<disposablecode code=\"0\"/>" << true
                                      << int(DisposableCodeResultCode::Unknown);
    // A foreign element ends as RequestError, not Unknown, which keeps it apart from a reply with
    // an unreadable code.
    QTest::newRow("other element") << "<code code=\"CodeRequested\"/>" << false
                                   << int(DisposableCodeResultCode::RequestError);
}

void tst_AccountResults::disposableCode()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QDomDocument document;
    DisposableCodeResult result;
    QCOMPARE(result.init(element(document, xml)), ok);
    QCOMPARE(int(result.code), code);
    // Holds for every row whatever its expected code: a requested code must be named in the reply
    // text.
    QVERIFY(result.code != DisposableCodeResultCode::CodeRequested || xml.contains(QLatin1String("CodeRequested")));
    QCOMPARE(result.print(QString()), QStringLiteral("<* DisposableCodeResult *>\n\tresult code='%1'\n")
                                          .arg(DisposableCodeResultCode::toKey(result.code)));
}

// Supplies main() with a QCoreApplication, so no display is needed. The moc file is included below
// because the test class is declared in this source and not in a header.
QTEST_GUILESS_MAIN(tst_AccountResults)
#include "tst_accountresults.moc"
