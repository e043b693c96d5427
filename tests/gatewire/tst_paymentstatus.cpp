/*
 * Checks how XML replies are read into PaymentStatus and BatchResult objects and how those objects
 * are turned back into text. A parsing test builds a DOM element, usually through the element()
 * helper, passes it to init() and then compares both the returned flag and the fields left behind,
 * because a failed init() can still leave some of them filled. The batch tests do the same one
 * level up, where payments are sorted into four lists. Tests share no object state: each has its
 * own document and result objects, and the one that sets the test clock releases it again.
 */
#include <gatewire/batchresult.h>
#include <gatewire/paymentstatus.h>
#include <support/testclock/testclock.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// The returned element is a handle into the tree held by the caller's document, so the caller
// keeps that document in scope while init() reads the element. Calling this again with the same
// document replaces its content.
QDomElement element(QDomDocument& document, const QString& xml)
{
    // A broken fixture has to end the run here. Otherwise a null element would reach init(), which
    // returns false for it, and the tests that expect a failure would pass for the wrong reason.
    if (!document.setContent(xml, false))
        qFatal("bad fixture: %s", qPrintable(xml));
    return document.documentElement();
}

// Shared by fullPayment, copiesCarryEveryField and print, so a change here must be carried into
// their expected values. The two dates differ by 31 seconds, 05:33:29 against 05:34:00, which
// makes a mix-up of post date and state date show in the printed text.
const QString FullPayment = QStringLiteral(
    "<payment id=\"15\">"
    "<result code=\"Success\" fatal=\"false\">Accepted</result>"
    "<pt_id>900000000123</pt_id>"
    "<post_date>2018-05-11T05:33:29</post_date>"
    "<state code=\"PsComplete\" type=\"Final\" date=\"2018-05-11T05:34:00\">Paid</state>"
    "<parameters><parameter name=\"pin\">1234</parameter><parameter name=\"_receipt\">R-1</parameter></parameters>"
    "</payment>");

} // namespace

// Qt Test runs the private slots as test functions. A slot ending in _data is not a test itself:
// it fills the table for the slot of the same name, which then runs once per row.
class tst_PaymentStatus : public QObject
{
    Q_OBJECT

private slots:
    void fullPayment();
    void onlyAnId();
    void withoutIdFails();
    void notAPayment();
    void numbers_data();
    void numbers();
    void incompleteChildStopsTheReading();
    void lastParametersWin();
    void parametersBelowAndCaseOfTheTag();
    void unreadableDateIsInvalid();
    void stateDescription_data();
    void stateDescription();
    void copiesCarryEveryField();
    void print();

    void batchGroups();
    void batchKeepsGoodPaymentsAndFails();
    void batchNeedsItsRoot();
    void batchPrint();
};

void tst_PaymentStatus::fullPayment()
{
    QDomDocument document;
    PaymentStatus status;
    QVERIFY(status.init(element(document, FullPayment)));
    QCOMPARE(status.ptId, 15);
    QCOMPARE(status.serverPtId, 900000000123LL);
    QCOMPARE(status.postDate, QDateTime(QDate(2018, 5, 11), QTime(5, 33, 29)));
    QCOMPARE(status.result.code, PaymentResultCode::Success);
    QVERIFY(!status.result.fatal);
    QCOMPARE(status.result.description, QStringLiteral("Accepted"));
    QCOMPARE(status.state.code, PaymentStateCode::PsComplete);
    QCOMPARE(status.state.type, PaymentStateType::Final);
    QCOMPARE(status.parameters.size(), 2);
    QCOMPARE(status.parameters.at(0).name, QStringLiteral("pin"));
    QCOMPARE(status.parameters.at(0).value, QStringLiteral("1234"));
    QCOMPARE(status.parameters.at(1).name, QStringLiteral("_receipt"));
}

void tst_PaymentStatus::onlyAnId()
{
    // Without a post date the payment is dated by the program's clock.
    const QDateTime parsedAt(QDate(2026, 3, 5), QTime(23, 59, 59));
    TestClock::set(parsedAt);
    // QVERIFY and QCOMPARE return from the function when they fail, so the clock is released by a
    // scope guard; a plain call at the end would be skipped and leave later tests on the fixed
    // time.
    const auto release = qScopeGuard([] { TestClock::release(); });
    QDomDocument document;
    PaymentStatus status;
    // The capital P is deliberate input: the payment tag is accepted in either case.
    QVERIFY(status.init(element(document, QStringLiteral("<Payment id=\"42\"/>"))));
    QCOMPARE(status.ptId, 42);
    QCOMPARE(status.serverPtId, 0);
    QCOMPARE(status.postDate, parsedAt);
    QCOMPARE(status.state.code, PaymentStateCode::PsUndefined);
    QCOMPARE(status.state.type, PaymentStateType::Undefined);
    QVERIFY(status.parameters.isEmpty());
    // Without a verdict the payment is never taken as a success.
    QCOMPARE(status.result.code, PaymentResultCode::Undefined);
    QVERIFY(status.result.fatal);
}

void tst_PaymentStatus::withoutIdFails()
{
    QDomDocument document;
    PaymentStatus status;
    // Attribute names, unlike the tag, are matched by case, so ID does not count as id. The
    // children are well formed, yet the checks below expect defaults: without an id nothing of
    // them is read.
    QVERIFY(!status.init(element(document, QStringLiteral(
        "<payment ID=\"4\"><result code=\"Success\" fatal=\"false\"/><pt_id>7</pt_id></payment>"))));
    QCOMPARE(status.ptId, 0);
    QCOMPARE(status.serverPtId, 0);
    QCOMPARE(status.result.code, PaymentResultCode::Undefined);
}

void tst_PaymentStatus::notAPayment()
{
    QDomDocument document;
    PaymentStatus status;
    // The tag must match as a whole; a longer name that merely begins with payment is refused.
    QVERIFY(!status.init(element(document, QStringLiteral("<payments id=\"4\"/>"))));
    QVERIFY(!status.init(QDomNode()));
    QCOMPARE(status.ptId, 0);
}

void tst_PaymentStatus::numbers_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("serverId");
    QTest::addColumn<qlonglong>("ptId");
    QTest::addColumn<qlonglong>("serverPtId");

    QTest::newRow("plain") << "7" << "8" << 7LL << 8LL;
    // Trailing characters spoil the whole number: 123a gives 0, not 123.
    QTest::newRow("letter after the digits") << "7" << "123a" << 7LL << 0LL;
    // The first value is the largest a qlonglong can hold. The next row goes one higher and
    // expects 0, so an overflow is neither clamped nor wrapped.
    QTest::newRow("64 bit") << "9223372036854775807" << "-1" << 9223372036854775807LL << -1LL;
    QTest::newRow("too big") << "9223372036854775808" << "99999999999999999999999" << 0LL << 0LL;
    QTest::newRow("blanks around") << " 7 " << "\n8\n" << 7LL << 8LL;
    QTest::newRow("hex is no number") << "0x10" << "1e3" << 0LL << 0LL;
    // An id that is present but unreadable gives ptId 0 and init() still succeeds; only a missing
    // attribute makes it fail, as withoutIdFails shows.
    QTest::newRow("empty") << "" << "" << 0LL << 0LL;
}

void tst_PaymentStatus::numbers()
{
    QFETCH(QString, id);
    QFETCH(QString, serverId);
    QFETCH(qlonglong, ptId);
    QFETCH(qlonglong, serverPtId);

    QDomDocument document;
    // The element is put together node by node, so the blanks and line breaks of a row reach
    // init() as written, without passing through the XML parser.
    QDomElement payment = document.createElement(QStringLiteral("payment"));
    payment.setAttribute(QStringLiteral("id"), id);
    QDomElement pt = document.createElement(QStringLiteral("pt_id"));
    pt.appendChild(document.createTextNode(serverId));
    payment.appendChild(pt);

    PaymentStatus status;
    QVERIFY(status.init(payment));
    QCOMPARE(status.ptId, ptId);
    QCOMPARE(status.serverPtId, serverPtId);
}

void tst_PaymentStatus::incompleteChildStopsTheReading()
{
    QDomDocument document;
    PaymentStatus status;
    QVERIFY(!status.init(element(document, QStringLiteral(
        "<payment id=\"3\"><pt_id>11</pt_id><state code=\"PsComplete\" date=\"2018-05-11T05:33:29\"/>"
        "<pt_id>12</pt_id></payment>"))));
    // The state lacks its type, which ends the reading at that child. What came before it stays,
    // so serverPtId is 11 from the first pt_id and never becomes 12 from the second.
    QCOMPARE(status.ptId, 3);
    QCOMPARE(status.serverPtId, 11);
    QCOMPARE(status.state.type, PaymentStateType::Undefined);

    PaymentStatus noFatal;
    QVERIFY(!noFatal.init(element(document, QStringLiteral(
        "<payment id=\"3\"><result code=\"Success\"/><pt_id>12</pt_id></payment>"))));
    // The result without a fatal attribute stops the reading before pt_id. Its code has already
    // been stored by then, while fatal keeps its default of true, so callers must look at the
    // return value of init() and not at the code alone.
    QCOMPARE(noFatal.serverPtId, 0);
    QCOMPARE(noFatal.result.code, PaymentResultCode::Success);
    QVERIFY(noFatal.result.fatal);
}

void tst_PaymentStatus::lastParametersWin()
{
    QDomDocument document;
    PaymentStatus status;
    QVERIFY(status.init(element(document, QStringLiteral(
        "<payment id=\"1\"><parameters><parameter name=\"a\">1</parameter></parameters>"
        "<parameters><parameter name=\"b\">2</parameter></parameters></payment>"))));
    // A second parameters block replaces the first instead of adding to it: a is gone and only b
    // is left.
    QCOMPARE(status.parameters.size(), 1);
    QCOMPARE(status.parameters.at(0).name, QStringLiteral("b"));
}

void tst_PaymentStatus::parametersBelowAndCaseOfTheTag()
{
    QDomDocument document;
    PaymentStatus status;
    QVERIFY(status.init(element(document, QStringLiteral(
        "<payment id=\"1\"><PARAMETERS>"
        "<group><parameter name=\"deep\">d</parameter></group>"
        "<Parameter name=\"capital\">c</Parameter>"
        "<parameter>no name</parameter>"
        "<parameter name=\"\">empty name</parameter>"
        "</PARAMETERS></payment>"))));
    // Two of the four entries survive. The container tag is matched in any case and parameter is
    // found at any depth below it, but Parameter with a capital is passed over, and so is an entry
    // with no name attribute. An empty name is kept, and compares equal to QString().
    QCOMPARE(status.parameters.size(), 2);
    QCOMPARE(status.parameters.at(0).name, QStringLiteral("deep"));
    QCOMPARE(status.parameters.at(0).value, QStringLiteral("d"));
    QCOMPARE(status.parameters.at(1).name, QString());
    QCOMPARE(status.parameters.at(1).value, QStringLiteral("empty name"));
}

void tst_PaymentStatus::unreadableDateIsInvalid()
{
    QDomDocument document;
    PaymentStatus status;
    // A post date that is present but not in the expected form does not fail the payment and does
    // not fall back to the clock, as a missing one does in onlyAnId. The field is left invalid, so
    // users of postDate must check it.
    QVERIFY(status.init(element(document, QStringLiteral("<payment id=\"1\"><post_date>11.05.2018</post_date></payment>"))));
    QVERIFY(!status.postDate.isValid());
}

void tst_PaymentStatus::stateDescription_data()
{
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("result");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("expected");

    // Taken from the code table rather than written out, so the rows test how the parts are joined
    // and do not depend on the wording.
    const QString wrongAccount = PaymentResultCode::getCodeDescription(PaymentResultCode::WrongAccount);
    QTest::newRow("both") << "Rejected" << "Account closed" << int(PaymentResultCode::WrongAccount)
                          << "Rejected Account closed";
    // The description of the code stands in only when the result has no text of its own; in the
    // row above, Account closed takes its place.
    QTest::newRow("state only") << "Rejected" << "" << int(PaymentResultCode::WrongAccount)
                                << QString("Rejected " + wrongAccount);
    // With no state text the result stands alone, without a leading blank.
    QTest::newRow("result only") << "" << "Account closed" << int(PaymentResultCode::WrongAccount)
                                 << "Account closed";
    QTest::newRow("neither") << "" << "" << int(PaymentResultCode::WrongAccount) << wrongAccount;
}

void tst_PaymentStatus::stateDescription()
{
    QFETCH(QString, state);
    QFETCH(QString, result);
    QFETCH(int, code);
    QFETCH(QString, expected);

    PaymentStatus status;
    status.state.description = state;
    status.result.description = result;
    status.result.code = PaymentResultCode::CodeId(code);
    QCOMPARE(status.getStateDescr(), expected);
    // Guards the rows built from wrongAccount: if the code had no description, the neither row
    // would compare two empty strings and prove nothing.
    QVERIFY(!expected.isEmpty());
}

void tst_PaymentStatus::copiesCarryEveryField()
{
    QDomDocument document;
    PaymentStatus status;
    QVERIFY(status.init(element(document, FullPayment)));
    QList<PaymentStatus> list;
    list.append(status);
    PaymentStatus copy = list.first();
    // Changing the copy must not reach the source, which the last check confirms by still finding
    // PsComplete there.
    copy.state.code = PaymentStateCode::PsStatus;
    QCOMPARE(copy.ptId, status.ptId);
    QCOMPARE(copy.serverPtId, status.serverPtId);
    QCOMPARE(copy.postDate, status.postDate);
    QCOMPARE(copy.result.description, status.result.description);
    QCOMPARE(copy.parameters.size(), 2);
    QCOMPARE(status.state.code, PaymentStateCode::PsComplete);
}

void tst_PaymentStatus::print()
{
    QDomDocument document;
    PaymentStatus status;
    QVERIFY(status.init(element(document, FullPayment)));
    // The prefix is repeated at the start of each line, with tabs added after it for depth. The
    // comparison is exact, so the spelling decript and the double blanks between fields are part
    // of the expected output.
    QCOMPARE(status.print(QStringLiteral("#")),
             QStringLiteral("#<* PaymentStatus *>\n"
                            "#\t<* PaymentResultTag *>\n"
                            "#\t\tcode='Success' fatal='false' decript='Accepted'\n"
                            "#\t<* PaymentState *>\n"
                            "#\t\tcode='PsComplete'  type='Final'  date=11.05.2018 05:34:00  descr='Paid'\n"
                            "#\tptId=15  serverPtId=900000000123  post_date=11.05.2018 05:33:29\n"
                            "#\t\t param='pin'  value='1234'\n"
                            "#\t\t param='_receipt'  value='R-1'\n"));
}

void tst_PaymentStatus::batchGroups()
{
    QDomDocument document;
    BatchResult batch;
    QVERIFY(batch.init(element(document, QStringLiteral(
        "<batch>"
        "<status><payment id=\"4\"/></status>"
        "<CHECK><payment id=\"1\"/><payment id=\"2\"/></CHECK>"
        "<pay><wrapper><payment id=\"3\"/></wrapper></pay>"
        "<cashin><payment id=\"5\"/></cashin>"
        "<check><payment id=\"6\"/></check>"
        "<other><payment id=\"99\"/></other>"
        "<payment id=\"98\"/>"
        "</batch>"))));
    // Reduces a list to its ids, so that one comparison covers membership, count and order.
    const auto ids = [](const QList<PaymentStatus>& list) {
        QList<qlonglong> result;
        for (const PaymentStatus& status : list)
            result.append(status.ptId);
        return result;
    };
    // Both check groups feed the same list in document order, whatever the case of their tag: 1
    // and 2 from the first, then 6. Payment 3 is found although a wrapper surrounds it, while 99
    // in an unknown group and 98 directly under the root land in no list.
    QCOMPARE(ids(batch.check), QList<qlonglong>({1, 2, 6}));
    QCOMPARE(ids(batch.cashin), QList<qlonglong>({5}));
    QCOMPARE(ids(batch.pay), QList<qlonglong>({3}));
    QCOMPARE(ids(batch.status), QList<qlonglong>({4}));
}

void tst_PaymentStatus::batchKeepsGoodPaymentsAndFails()
{
    QDomDocument document;
    BatchResult batch;
    // One bad payment makes the whole call return false, but reading goes on: the payment without
    // an id and the one with an incomplete state are left out, and the good ones after them, 3 and
    // 5, are still added.
    QVERIFY(!batch.init(element(document, QStringLiteral(
        "<batch><check><payment id=\"1\"/><payment/><payment id=\"3\"/></check>"
        "<status><payment id=\"4\"><state code=\"PsStatus\"/></payment><payment id=\"5\"/></status></batch>"))));
    QCOMPARE(batch.check.size(), 2);
    QCOMPARE(batch.check.at(0).ptId, 1);
    QCOMPARE(batch.check.at(1).ptId, 3);
    QCOMPARE(batch.status.size(), 1);
    QCOMPARE(batch.status.at(0).ptId, 5);
}

void tst_PaymentStatus::batchNeedsItsRoot()
{
    QDomDocument document;
    BatchResult batch;
    // Put in beforehand to show that init() empties the lists even when it refuses the root, so no
    // results of an earlier batch remain.
    batch.pay.append(PaymentStatus());
    QVERIFY(!batch.init(element(document, QStringLiteral("<batches><pay><payment id=\"1\"/></pay></batches>"))));
    QVERIFY(batch.pay.isEmpty());
}

void tst_PaymentStatus::batchPrint()
{
    QDomDocument document;
    BatchResult batch;
    QVERIFY(batch.init(element(document, QStringLiteral(
        "<batch><pay><payment id=\"3\"><state code=\"PsPaying\" type=\"Accepted\" date=\"2018-05-11T05:33:29\"/>"
        "<post_date>2018-05-11T05:33:29</post_date></payment></pay></batch>"))));
    // A group without payments still prints its title, and the order is fixed: check, cashin, pay,
    // status. The fixture gives a post date because a missing one would be filled from the clock
    // and change the text. The absent result prints as Undefined with fatal true.
    QCOMPARE(batch.print(QString()),
             QStringLiteral("<* BatchResult *>\n"
                            "\tcheck\n"
                            "\tcashin\n"
                            "\tpay\n"
                            "\t\t<* PaymentStatus *>\n"
                            "\t\t\t<* PaymentResultTag *>\n"
                            "\t\t\t\tcode='Undefined' fatal='true' decript=''\n"
                            "\t\t\t<* PaymentState *>\n"
                            "\t\t\t\tcode='PsPaying'  type='Accepted'  date=11.05.2018 05:33:29  descr=''\n"
                            "\t\t\tptId=3  serverPtId=0  post_date=11.05.2018 05:33:29\n"
                            "\tstatus\n"));
}

// Supplies a main() that needs no display. The moc include after it is required because the
// Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(tst_PaymentStatus)
#include "tst_paymentstatus.moc"
