/*
 * Checks how a cash-out order is filled in, first with short template strings and then with the
 * delivered template. The helpers build one fixed transfer, payer details and date, so a row
 * changes only the value it is about. The expected strings fix the output format, the escaping and
 * the rule that inserted text is not scanned again. The last test fills the real template and
 * passes the result to the HTML checker together with names that carry markup or placeholders.
 */
#include "xmllint.h"

#include <grantmoneytransfer/cashoutorder.h>

#include <common/utillity.h>

#include <QFile>
#include <QtTest>

// QTest columns keep their values in a QVariant, so the type has to be declared before addColumn()
// and QFETCH can use it.
Q_DECLARE_METATYPE(MoneyTransferInfo)

namespace {

// Builds a transfer from the amount as the gateway would write it; GatewayAmount::read() parses
// it, so rows can use "1500", "19.9" or "1500.05". The two document attributes differ in letter
// case on purpose of coverage: "documenttype" and "DocumentNumber" both have to be found for
// %%document%%.
MoneyTransferInfo transfer(const QString& amount, const QString& lname = QStringLiteral("Petrov"),
                           const QString& mname = QStringLiteral("Sergeevich"))
{
    MoneyTransferInfo info;
    info.id = QStringLiteral("771240001");
    info.amount = GatewayAmount::read(amount);
    info.recipient.fname = QStringLiteral("Ivan");
    info.recipient.mname = mname;
    info.recipient.lname = lname;
    MoneyTransferAttribute type;
    type.type = QStringLiteral("documenttype");
    type.value = QStringLiteral("Passport");
    MoneyTransferAttribute number;
    number.type = QStringLiteral("DocumentNumber");
    number.value = QStringLiteral("4510 123456");
    info.recipient.attributes << type << number;
    return info;
}

CashOutOrder::Requisites requisites()
{
    CashOutOrder::Requisites values;
    values.dealerName = QStringLiteral("Romashka & Co");
    values.okpo = QStringLiteral("12345678");
    values.directorFunction = QStringLiteral("Director");
    values.directorName = QStringLiteral("Sidorov");
    values.accountantName = QStringLiteral("Kuznetsova");
    return values;
}

// Day and month are single digits, so the padded date 04.03.2026 can be told from the bare day 4.
const QDate paidOn(2026, 3, 4);

// The description carries angle brackets around the transfer's id, so a template that uses it also
// shows whether the value is escaped.
QString fill(const QString& templateText, const MoneyTransferInfo& info)
{
    return CashOutOrder::fill(templateText, info, paidOn, QStringLiteral("Payout <%1>").arg(info.id), requisites());
}

} // namespace

// The cash-out order's placeholders, filled in one pass with every value
// escaped, and the delivered template as an HTML document.
class TestCashOutOrder : public QObject
{
    Q_OBJECT

private slots:
    void placeholders_data();
    void placeholders();
    void documentParts_data();
    void documentParts();
    void deliveredTemplateStaysHtml_data();
    void deliveredTemplateStaysHtml();
};

void TestCashOutOrder::placeholders_data()
{
    QTest::addColumn<QString>("templateText");
    QTest::addColumn<MoneyTransferInfo>("info");
    QTest::addColumn<QString>("filled");

    // The expected words come from the same helper that the program offers, so the row checks that
    // the right number lands in the right place, not the wording: 1500 for the roubles, 5 for the
    // kopecks of 1500.05.
    const QString words = Utillity::intToWords(1500);
    QTest::newRow("all seventeen")
        << "%%dealerName%%|%%okpo%%|%%postDate%%|%%postDay%%|%%postMonth%%|%%postYear%%|%%amount%%|%%person%%|"
           "%%description%%|%%amountWords%%|%%amountFracWords%%|%%amountInt%%|%%amountFrac%%|"
           "%%directorFunction%%|%%directorName%%|%%accountantName%%|%%document%%"
        << transfer("1500.05")
        << "Romashka &amp; Co|12345678|04.03.2026|4|" + Utillity::monthToWords(3) + "|2026|1\u00a0500.05|"
               "Petrov Ivan Sergeevich|Payout &lt;771240001&gt;|" + words + "|" + Utillity::intToWords(5)
               + "|1500|5|Director|Sidorov|Kuznetsova|Passport 4510 123456";
    QTest::newRow("any letter case, twice")
        << "%%AMOUNT%% %%amount%% %%Amount%%|%%AmountFrac%%|%%PERSON%%" << transfer("1500")
        << "1\u00a0500.00 1\u00a0500.00 1\u00a0500.00|0|Petrov Ivan Sergeevich";
    // One written decimal means tens of kopecks: 19.9 gives 19 and 90, not 9. Compare 1500.05
    // above, whose kopecks come out as 5 without a leading zero.
    QTest::newRow("kopecks as the gateway wrote them") << "%%amountInt%%.%%amountFrac%%" << transfer("19.9")
                                                       << "19.90";
    QTest::newRow("no middle name leaves its space") << "[%%person%%]" << transfer("1", "Petrov", QString())
                                                     << "[Petrov Ivan ]";
    QTest::newRow("markup shows as text")
        << "<td>%%person%%</td>" << transfer("1", "<script>alert(1)</script>", "O'Neil \"Jr\"")
        << "<td>&lt;script&gt;alert(1)&lt;/script&gt; Ivan O'Neil &quot;Jr&quot;</td>";
    // With replacement in several passes the last name %%amount%% would turn into 7.50. One pass
    // leaves it as typed, while the template's own %%amount%% is filled.
    QTest::newRow("inserted text is never scanned again")
        << "%%person%% / %%amount%%" << transfer("7.5", "%%amount%%", "%%AMOUNTINT%%")
        << "%%amount%% Ivan %%AMOUNTINT%% / 7.50";
    // An unknown name and an opening %% without its closing pair are both copied through
    // unchanged.
    QTest::newRow("unknown placeholders stay") << "%%pointName%% %%amount" << transfer("1") << "%%pointName%% %%amount";
}

void TestCashOutOrder::placeholders()
{
    QFETCH(QString, templateText);
    QFETCH(MoneyTransferInfo, info);
    QFETCH(QString, filled);

    QCOMPARE(fill(templateText, info), filled);
}

// The separating space stays whichever part is absent, so "neither" gives a single space and not
// an empty string.
void TestCashOutOrder::documentParts_data()
{
    QTest::addColumn<QStringList>("types");
    QTest::addColumn<QString>("document");

    QTest::newRow("type and number") << QStringList{"DocumentType", "DocumentNumber"} << "Passport 4510 123456";
    QTest::newRow("number only") << QStringList{"DocumentNumber"} << " 4510 123456";
    QTest::newRow("type only") << QStringList{"DOCUMENTTYPE"} << "Passport ";
    QTest::newRow("neither") << QStringList{"Birthplace"} << " ";
}

void TestCashOutOrder::documentParts()
{
    QFETCH(QStringList, types);
    QFETCH(QString, document);

    MoneyTransferInfo info = transfer("1");
    // The two attributes from transfer() have to go first, or they would supply the part that the
    // row leaves out.
    info.recipient.attributes.clear();
    for (const QString& type : types) {
        MoneyTransferAttribute attribute;
        attribute.type = type;
        attribute.value = type.compare("DocumentNumber", Qt::CaseInsensitive) == 0 ? QStringLiteral("4510 123456")
                                                                                     : QStringLiteral("Passport");
        info.recipient.attributes << attribute;
    }
    QCOMPARE(fill(QStringLiteral("%%document%%"), info), document);
}

void TestCashOutOrder::deliveredTemplateStaysHtml_data()
{
    QTest::addColumn<QString>("lname");
    QTest::addColumn<QString>("dealer");

    QTest::newRow("plain") << "Petrov" << "Romashka";
    QTest::newRow("markup in a name") << "<script>alert('x')</script></td></table>" << "A & B <b>";
    QTest::newRow("placeholder in a name") << "%%amount%%" << "%%okpo%%";
}

void TestCashOutOrder::deliveredTemplateStaysHtml()
{
    QFETCH(QString, lname);
    QFETCH(QString, dealer);

    QFile file(QStringLiteral(TELLARY_TEMPLATES "/ru/rko_template.html"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString templateText = QString::fromUtf8(file.readAll());
    // Without this check a placeholder dropped from the template would go unnoticed, because the
    // count of leftover %% further down would still agree.
    for (const char* placeholder :
         {"%%dealerName%%", "%%okpo%%", "%%postDate%%", "%%postDay%%", "%%postMonth%%", "%%postYear%%", "%%amount%%",
          "%%person%%", "%%description%%", "%%amountWords%%", "%%amountFracWords%%", "%%amountInt%%",
          "%%amountFrac%%", "%%directorFunction%%", "%%directorName%%", "%%accountantName%%", "%%document%%"})
        QVERIFY2(templateText.contains(QLatin1String(placeholder)), placeholder);

    CashOutOrder::Requisites values = requisites();
    values.dealerName = dealer;
    const QString order = CashOutOrder::fill(templateText, transfer("1500.05", lname), paidOn,
                                             QStringLiteral("Payout 771240001"), values);
    QString problems;
    QVERIFY2(XmlLint::acceptsHtml(order, &problems), qPrintable(problems));
    QVERIFY(order.contains(lname.toHtmlEscaped() + QStringLiteral(" Ivan Sergeevich")));
    QVERIFY(order.contains(dealer.toHtmlEscaped()));
    QVERIFY(!order.contains(QStringLiteral("<script>")));
    // Left over are only the placeholders the values brought in.
    QCOMPARE(order.count(QStringLiteral("%%")), lname.count(QStringLiteral("%%")) + dealer.count(QStringLiteral("%%")));
    QVERIFY(order.contains(QStringLiteral("1\u00a0500.05")));
    QVERIFY(order.contains(QStringLiteral("04.03.2026")));
}

// Only text is processed here, so no application object is created.
QTEST_APPLESS_MAIN(TestCashOutOrder)

#include "tst_cashoutorder.moc"
