/*
 * Small XML documents go through CommissionsResult::init and RatesResult::init, and the lists they
 * fill and the text of print are compared with literal expectations. The two parsers differ in
 * trimming, in the letter case they accept and in what a refused root does to an old list. The
 * last two tests set a zero timer beside init to show that events run while it reads, and that a
 * nested init on the same object leaves the outer list whole.
 */
#include <gatewire/commissionsresult.h>
#include <gatewire/ratesresult.h>

#include <QDomDocument>
#include <QTimer>
#include <QtTest>

namespace {

// The caller owns the document and keeps it alive while the returned root is in use. Bad XML
// aborts the whole run, so a broken fixture can't pass for a parser that refuses its input.
QDomElement element(QDomDocument& document, const QString& xml)
{
    if (!document.setContent(xml, false))
        qFatal("bad fixture: %s", qPrintable(xml));
    return document.documentElement();
}

} // namespace

// Commissions and rates: the two long catalogue lists read entry by entry.
class tst_CommissionsResult : public QObject
{
    Q_OBJECT

private slots:
    void commissions();
    void commissionRoot_data();
    void commissionRoot();
    void commissionNumbers_data();
    void commissionNumbers();
    void commissionPrint();

    void rates();
    void rateEntriesDropped_data();
    void rateEntriesDropped();
    void rateRootLeavesTheListAlone();
    void ratePrint();

    void eventsRunOncePerEntry();
    void aSlotReparsingTheSameObjectCannotMixLists();
};

void tst_CommissionsResult::commissions()
{
    QDomDocument document;
    CommissionsResult result;
    // Five entries go in and three come out: 102 lacks fix and 104 sits in an element with a
    // capital letter, so both are dropped, while 103 is found although it is nested in region.
    QVERIFY(result.init(element(document, QStringLiteral(
        "<comissions>"
        "<commission provider=\" 101 \" percent=\"1.5\" min=\"10\" fix=\"2\"/>"
        "<commission provider=\"102\" percent=\"3\" min=\"0\"/>"
        "<region><commission provider=\"103\" percent=\"0\" min=\"0\" fix=\"5.25\"/></region>"
        "<Commission provider=\"104\" percent=\"0\" min=\"0\" fix=\"0\"/>"
        "<commission provider=\"101\" percent=\"2\" min=\"0\" fix=\"0\"/>"
        "</comissions>"))));
    QCOMPARE(result.commissions.size(), 3);
    const Commission& first = result.commissions.at(0);
    QCOMPARE(first.providerId, QStringLiteral(" 101 "));  // kept as sent
    QCOMPARE(first.percent, 1.5);
    QCOMPARE(first.min, 10.0);
    QCOMPARE(first.fix, 2.0);
    QCOMPARE(result.commissions.at(1).providerId, QStringLiteral("103"));
    QCOMPARE(result.commissions.at(1).fix, 5.25);
    // Nothing is merged: the provider listed twice is there twice.
    QCOMPARE(result.commissions.at(2).providerId, QStringLiteral("101"));
}

void tst_CommissionsResult::commissionRoot_data()
{
    QTest::addColumn<QString>("root");
    QTest::addColumn<bool>("ok");
    QTest::newRow("one m") << "comissions" << true;
    QTest::newRow("capitals") << "COMISSIONS" << true;
    QTest::newRow("two m, as the request") << "commissions" << false;
    QTest::newRow("other") << "rates" << false;
}

void tst_CommissionsResult::commissionRoot()
{
    QFETCH(QString, root);
    QFETCH(bool, ok);
    QDomDocument document;
    CommissionsResult result;
    // The entry put in beforehand shows that old contents are cleared either way: an accepted root
    // leaves 1 entry and not 2, a refused one leaves 0.
    result.commissions.append(Commission());
    QCOMPARE(result.init(element(document, QStringLiteral(
                             "<%1><commission provider=\"1\" percent=\"1\" min=\"1\" fix=\"1\"/></%1>")
                                              .arg(root))),
             ok);
    QCOMPARE(result.commissions.size(), ok ? 1 : 0);
}

void tst_CommissionsResult::commissionNumbers_data()
{
    QTest::addColumn<QString>("percent");
    QTest::addColumn<double>("expected");
    QTest::newRow("point") << "2.75" << 2.75;
    // A comma makes the text no number at all: "2,75" gives neither 2.75 nor 2, and "1,000"
    // neither 1000 nor 1.
    QTest::newRow("decimal comma") << "2,75" << 0.0;
    QTest::newRow("thousands") << "1,000" << 0.0;
    QTest::newRow("letters") << "two" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("exponent") << "1e2" << 100.0;
    // A value beyond the range of double, or one spelled as not finite in the next two rows,
    // becomes 0, so neither infinities nor NaN reach the list.
    QTest::newRow("overflow") << "1e400" << 0.0;
    QTest::newRow("nan") << "nan" << 0.0;
    QTest::newRow("inf") << "-inf" << 0.0;
}

void tst_CommissionsResult::commissionNumbers()
{
    QFETCH(QString, percent);
    QFETCH(double, expected);
    QDomDocument document;
    // Built node by node, so the row's text reaches the attributes without XML parsing. An empty
    // attribute is still present and its entry stays with 0, whereas a missing fix drops the entry
    // in commissions().
    QDomElement root = document.createElement(QStringLiteral("comissions"));
    QDomElement commission = document.createElement(QStringLiteral("commission"));
    commission.setAttribute(QStringLiteral("provider"), QStringLiteral("1"));
    commission.setAttribute(QStringLiteral("percent"), percent);
    commission.setAttribute(QStringLiteral("min"), percent);
    commission.setAttribute(QStringLiteral("fix"), percent);
    root.appendChild(commission);

    CommissionsResult result;
    QVERIFY(result.init(root));
    QCOMPARE(result.commissions.size(), 1);
    QCOMPARE(result.commissions.at(0).percent, expected);
    QCOMPARE(result.commissions.at(0).min, expected);
    QCOMPARE(result.commissions.at(0).fix, expected);
}

void tst_CommissionsResult::commissionPrint()
{
    QDomDocument document;
    CommissionsResult result;
    // The provider is literally "%1": text filled in by successive arg() calls would let a later
    // value replace it. Of 0.1234567 six significant digits are printed, and the prefix stands
    // before both lines.
    QVERIFY(result.init(element(document, QStringLiteral(
        "<comissions><commission provider=\"%1\" percent=\"1.5\" min=\"10\" fix=\"0.1234567\"/></comissions>"))));
    QCOMPARE(result.print(QStringLiteral("*")),
             QStringLiteral("*<* CommissionsResult *>\n*\tprovider='%1'  percent=1.5 %  min=10 fix=0.123457\n"));
}

void tst_CommissionsResult::rates()
{
    QDomDocument document;
    RatesResult result;
    // Element names, here Rates and PROVIDER_RATE, match in any letter case, and a provider is
    // found below list too.
    QVERIFY(result.init(element(document, QStringLiteral(
        "<Rates>"
        "<provider id=\"  101 \" currency_id=\"643\">"
        "<PROVIDER_RATE currency_id=\"398\">5.2</PROVIDER_RATE><dealer_rate currency_id=\"972\">0.14</dealer_rate>"
        "</provider>"
        "<provider id=\"102\" currency_id=\"643\"><provider_rate currency_id=\"840\">0.011</provider_rate></provider>"
        "<list><provider id=\"103\" currency_id=\"x\">"
        "<dealer_rate currency_id=\"1\">2</dealer_rate><dealer_rate currency_id=\"2\">3</dealer_rate></provider></list>"
        "</Rates>"))));
    QCOMPARE(result.rates.size(), 3);

    const Rate& first = result.rates.at(0);
    QCOMPARE(first.providerId, QStringLiteral("101"));  // trimmed
    QCOMPARE(first.currForSend, 643);
    QCOMPARE(first.provCurr, 398);
    QCOMPARE(first.provRate, 5.2);
    QCOMPARE(first.dealerCurr, 972);
    QCOMPARE(first.dealerRate, 0.14);

    const Rate& second = result.rates.at(1);
    QCOMPARE(second.provCurr, 840);
    // Without a dealer_rate, both the rate and its currency default to 1.
    QCOMPARE(second.dealerRate, 1.0);
    QCOMPARE(second.dealerCurr, 1);

    const Rate& third = result.rates.at(2);
    // "x" is no number, so the currency becomes 0, but the attribute is there and the entry stays.
    QCOMPARE(third.currForSend, 0);
    QCOMPARE(third.provRate, 1.0);
    QCOMPARE(third.provCurr, 1);
    QCOMPARE(third.dealerCurr, 2);  // the last one wins
    QCOMPARE(third.dealerRate, 3.0);
}

void tst_CommissionsResult::rateEntriesDropped_data()
{
    QTest::addColumn<QString>("entry");
    QTest::newRow("no id") << "<provider currency_id=\"643\"/>";
    QTest::newRow("no currency") << "<provider id=\"1\"/>";
    QTest::newRow("dealer rate without currency")
        << "<provider id=\"1\" currency_id=\"643\"><dealer_rate>2</dealer_rate></provider>";
    // Currency_id with a capital doesn't count as currency_id: attribute names are matched by
    // letter case, element names aren't. A rate without its currency drops the whole provider.
    QTest::newRow("provider rate without currency")
        << "<provider id=\"1\" currency_id=\"643\"><provider_rate Currency_id=\"1\">2</provider_rate></provider>";
}

void tst_CommissionsResult::rateEntriesDropped()
{
    QFETCH(QString, entry);
    QDomDocument document;
    RatesResult result;
    // The good entry comes after the faulty one, so the test also shows that a dropped entry
    // doesn't end the parse.
    QVERIFY(result.init(element(document, QStringLiteral("<rates>%1<provider id=\"ok\" currency_id=\"1\"/></rates>")
                                              .arg(entry))));
    QCOMPARE(result.rates.size(), 1);
    QCOMPARE(result.rates.at(0).providerId, QStringLiteral("ok"));
}

void tst_CommissionsResult::rateRootLeavesTheListAlone()
{
    QDomDocument document;
    RatesResult result;
    // A refused root leaves this old entry in place, where CommissionsResult would clear its list;
    // an accepted root without entries empties it.
    result.rates.append(Rate());
    QVERIFY(!result.init(element(document, QStringLiteral("<rate><provider id=\"1\" currency_id=\"1\"/></rate>"))));
    QCOMPARE(result.rates.size(), 1);

    QVERIFY(result.init(element(document, QStringLiteral("<rates/>"))));
    QVERIFY(result.rates.isEmpty());
}

void tst_CommissionsResult::ratePrint()
{
    QDomDocument document;
    RatesResult result;
    QVERIFY(result.init(element(document, QStringLiteral(
        "<rates><provider id=\"7\" currency_id=\"643\"><provider_rate currency_id=\"398\">5.25</provider_rate>"
        "</provider></rates>"))));
    QCOMPARE(result.print(QString()),
             QStringLiteral("<* RatesResult *>\n\tprovider='7'  currId=643  currForSend=398  provRate=5.25 "
                            "dealerCurrId=1 dealerRate=1\n"));
}

void tst_CommissionsResult::eventsRunOncePerEntry()
{
    QString text = QStringLiteral("<rates>");
    for (int i = 0; i < 5; ++i)
        text += QStringLiteral("<provider id=\"%1\" currency_id=\"643\"/>").arg(i);
    text += QStringLiteral("<provider id=\"dropped\"/></rates>");
    QDomDocument document;
    const QDomElement root = element(document, text);

    int ticks = 0;
    QTimer timer;
    // A timer of interval 0 fires whenever events are processed. Nothing else in this test runs
    // the event loop between start and stop, so the ticks come from inside init.
    timer.setInterval(0);
    connect(&timer, &QTimer::timeout, this, [&] { ++ticks; });
    timer.start();
    RatesResult result;
    QVERIFY(result.init(root));
    timer.stop();
    QCOMPARE(result.rates.size(), 5);
    // Six is the five kept entries and the dropped one: events run for that one as well. More
    // ticks are allowed.
    QVERIFY(ticks >= 6);
}

void tst_CommissionsResult::aSlotReparsingTheSameObjectCannotMixLists()
{
    QString outer = QStringLiteral("<comissions>");
    for (int i = 0; i < 20; ++i)
        outer += QStringLiteral("<commission provider=\"outer%1\" percent=\"1\" min=\"0\" fix=\"0\"/>").arg(i);
    outer += QStringLiteral("</comissions>");
    QDomDocument outerDocument;
    const QDomElement outerRoot = element(outerDocument, outer);
    QDomDocument innerDocument;
    const QDomElement innerRoot = element(innerDocument, QStringLiteral(
        "<comissions><commission provider=\"inner\" percent=\"1\" min=\"0\" fix=\"0\"/></comissions>"));

    CommissionsResult result;
    bool nested = false;
    // The shot can only fire while the outer init handles events, so the inner parse starts and
    // ends in the middle of the outer one, on the same object.
    QTimer::singleShot(0, this, [&] { nested = result.init(innerRoot); });
    QVERIFY(result.init(outerRoot));
    QVERIFY(nested);
    // The outer parse ends last and leaves its own whole list.
    QCOMPARE(result.commissions.size(), 20);
    for (const Commission& commission : result.commissions)
        QVERIFY(commission.providerId.startsWith(QLatin1String("outer")));
}

QTEST_GUILESS_MAIN(tst_CommissionsResult)
#include "tst_commissionsresult.moc"
