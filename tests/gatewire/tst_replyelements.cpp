/*
 * Checks how RequestResult, PaymentResult and PaymentState read their elements of a reply and
 * print themselves. Tables of XML texts give the expected return value and fields, and further
 * tests show what an object keeps or resets when reading fails. The three classes differ in that
 * point, so their tests are not interchangeable. PaymentState also depends on the program's clock,
 * which its test pins before parsing and releases afterwards.
 */
#include <gatewire/paymentresult.h>
#include <gatewire/paymentstate.h>
#include <gatewire/requestresult.h>
#include <support/testclock/testclock.h>

#include <QDomDocument>
#include <QtTest>

namespace {

// The returned root belongs to the tree in the caller's document, so the document has to be
// declared in the test and not here. Parsing a new text into it replaces the old tree.
QDomElement element(QDomDocument& document, const QString& xml)
{
    if (!document.setContent(xml, false))
        qFatal("bad fixture: %s", qPrintable(xml));
    return document.documentElement();
}

} // namespace

class tst_ReplyElements : public QObject
{
    Q_OBJECT

private slots:
    void requestResult_data();
    void requestResult();
    void requestResultOfAnotherElement();
    void requestResultFromReply();
    void paymentResultKeepsItsCodeUntilOneIsRead();
    void paymentResultStartsNeutral();
    void paymentState_data();
    void paymentState();
    void prints();
};

// The return value tells whether both attributes were there, not whether the key was known. An
// unknown code still returns true and gives UnknownError; a missing code returns false and gives
// NetworkError. In either case the other values are read as far as they are present.
void tst_ReplyElements::requestResult_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("fatal");
    QTest::addColumn<QString>("description");

    QTest::newRow("complete") << "<result code=\"Success\" fatal=\"false\">All right</result>" << true
                              << int(RequestResultCode::Success) << false << "All right";
    QTest::newRow("unknown key is the neutral last value")
        << "<result code=\"NoSuchCode\" fatal=\"false\">x</result>" << true
        << int(RequestResultCode::UnknownError) << false << "x";
    QTest::newRow("empty key") << "<result code=\"\" fatal=\"false\"/>" << true
                               << int(RequestResultCode::UnknownError) << false << "";
    QTest::newRow("number is no key") << "<result code=\"0\" fatal=\"false\"/>" << true
                                      << int(RequestResultCode::UnknownError) << false << "";
    QTest::newRow("scoped key is no key") << "<result code=\"RequestResultCode::Success\" fatal=\"false\"/>"
                                          << true << int(RequestResultCode::UnknownError) << false << "";
    // The key has to match over its full length; a lookup that stopped at the NUL would see
    // "Success". The text is joined from QString parts because a plain literal would itself end at
    // the NUL.
    QTest::newRow("NUL after the key")
        << QString(QStringLiteral("<result code=\"Success") + QChar(0) + QStringLiteral("x\" fatal=\"false\"/>"))
        << true << int(RequestResultCode::UnknownError) << false << "";
    QTest::newRow("key case counts") << "<result code=\"success\" fatal=\"false\"/>" << true
                                     << int(RequestResultCode::UnknownError) << false << "";
    // Without the attribute the result counts as fatal, while the code and the text are still
    // taken from the element.
    QTest::newRow("without fatal") << "<result code=\"TemporaryError\">later</result>" << false
                                   << int(RequestResultCode::TemporaryError) << true << "later";
    QTest::newRow("without code") << "<result fatal=\"false\">no code</result>" << false
                                   << int(RequestResultCode::NetworkError) << false << "no code";
    QTest::newRow("fatal in capitals") << "<result code=\"ServerError\" fatal=\"TRUE\"/>" << true
                                       << int(RequestResultCode::ServerError) << true << "";
    // Only the word true, in either case, means fatal; any other text, such as "1", is read as
    // false.
    QTest::newRow("fatal one is false") << "<result code=\"ServerError\" fatal=\"1\"/>" << true
                                        << int(RequestResultCode::ServerError) << false << "";
    QTest::newRow("element name in capitals") << "<RESULT code=\"Success\" fatal=\"false\"/>" << true
                                              << int(RequestResultCode::Success) << false << "";
    QTest::newRow("Result") << "<Result code=\"Success\" fatal=\"false\"/>" << true
                            << int(RequestResultCode::Success) << false << "";
    // Element names ignore case but attribute names do not, so both attributes are missing here
    // and both fields get their fallback values.
    QTest::newRow("attribute names are exact") << "<result Code=\"Success\" Fatal=\"false\"/>" << false
                                               << int(RequestResultCode::NetworkError) << true << "";
    // The text of nested elements is joined in and blanks stay: " a ", "b" and "c " give " a bc ".
    QTest::newRow("text kept untrimmed") << "<result code=\"Success\" fatal=\"false\"> a <b>b</b>c </result>"
                                         << true << int(RequestResultCode::Success) << false << " a bc ";
}

// The object starts with values from an earlier use. Success and false are the opposite of the
// fallbacks NetworkError and true, so rows expecting those prove that the call itself set them.
void tst_ReplyElements::requestResult()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(bool, fatal);
    QFETCH(QString, description);

    QDomDocument document;
    RequestResult result;
    result.description = QStringLiteral("stale");
    result.code = RequestResultCode::Success;
    result.fatal = false;
    QCOMPARE(result.initFromNode(element(document, xml)), ok);
    QCOMPARE(int(result.code), code);
    QCOMPARE(result.fatal, fatal);
    QCOMPARE(result.description, description);
}

// An element of another name is refused, and its valid attributes are not used. The fields fall
// back to NetworkError and fatal, so an earlier success cannot live on in the object.
void tst_ReplyElements::requestResultOfAnotherElement()
{
    QDomDocument document;
    RequestResult result;
    result.code = RequestResultCode::Success;
    result.fatal = false;
    QVERIFY(!result.initFromNode(element(document, QStringLiteral("<results code=\"Success\" fatal=\"false\"/>"))));
    QCOMPARE(result.code, RequestResultCode::NetworkError);
    QVERIFY(result.fatal);
    QVERIFY(!result.initFromNode(QDomNode()));
}

// The result element is found behind its siblings, and the root name may be written in capitals.
// Unlike initFromNode(), a reply with no result, with another root or with no XML at all leaves
// the object untouched, so only the return value tells that nothing was read.
void tst_ReplyElements::requestResultFromReply()
{
    RequestResult result;
    QVERIFY(result.initFromReply(QStringLiteral(
        "<Response><signature/><data/><result code=\"NeedDisposableCode\" fatal=\"false\">code</result></Response>")));
    QCOMPARE(result.code, RequestResultCode::NeedDisposableCode);

    // Left as they were when there is nothing to read.
    result.description = QStringLiteral("kept");
    QVERIFY(!result.initFromReply(QStringLiteral("<response><signature/></response>")));
    QVERIFY(!result.initFromReply(QStringLiteral("<answer><result code=\"Success\" fatal=\"false\"/></answer>")));
    QVERIFY(!result.initFromReply(QStringLiteral("not xml")));
    QCOMPARE(result.description, QStringLiteral("kept"));
    QCOMPARE(result.code, RequestResultCode::NeedDisposableCode);
}

// Without a code attribute the earlier code stays, although fatal is read and the description is
// emptied. RequestResult would fall back to a fixed code here.
void tst_ReplyElements::paymentResultKeepsItsCodeUntilOneIsRead()
{
    QDomDocument document;
    PaymentResult result;
    result.code = PaymentResultCode::WrongAccount;
    result.fatal = false;
    result.description = QStringLiteral("old");
    QVERIFY(!result.init(element(document, QStringLiteral("<result fatal=\"false\"/>"))));
    QCOMPARE(result.code, PaymentResultCode::WrongAccount);
    QVERIFY(!result.fatal);
    QVERIFY(result.description.isEmpty());

    QVERIFY(result.init(element(document, QStringLiteral("<result code=\"TemporaryError\" fatal=\"false\">t</result>"))));
    QCOMPARE(result.code, PaymentResultCode::TemporaryError);

    // Both attributes would be valid, but the element name is wrong: the code stays as it was and
    // fatal becomes true.
    QVERIFY(!result.init(element(document, QStringLiteral("<state code=\"Success\" fatal=\"false\"/>"))));
    QCOMPARE(result.code, PaymentResultCode::TemporaryError);
    QVERIFY(result.fatal);
}

// An object that has read nothing must not pass for a success, so it starts as Undefined and
// fatal. An unknown key leads to Undefined too, though init() returns true because the attributes
// are there.
void tst_ReplyElements::paymentResultStartsNeutral()
{
    const PaymentResult result;
    QCOMPARE(result.code, PaymentResultCode::Undefined);
    QVERIFY(result.code != PaymentResultCode::Success);
    QVERIFY(result.fatal);
    QVERIFY(result.description.isEmpty());

    QDomDocument document;
    PaymentResult unknown;
    QVERIFY(unknown.init(element(document, QStringLiteral("<result code=\"Accepted!\" fatal=\"false\"/>"))));
    QCOMPARE(unknown.code, PaymentResultCode::Undefined);
}

// Each of the three attributes is needed for a true return, but a missing one does not stop the
// others from being read. Unknown keys count as present and give the undefined values.
void tst_ReplyElements::paymentState_data()
{
    QTest::addColumn<QString>("xml");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("type");
    QTest::addColumn<QDateTime>("date");  // null: the program's time of parsing
    QTest::addColumn<QString>("description");

    // Local time, as is a date text without an offset, so the comparison does not hang on the
    // machine's time zone.
    const QDateTime may11(QDate(2018, 5, 11), QTime(5, 33, 29));
    QTest::newRow("complete") << "<state code=\"PsComplete\" type=\"Final\" date=\"2018-05-11T05:33:29\">paid</state>"
                              << true << int(PaymentStateCode::PsComplete) << int(PaymentStateType::Final) << may11
                              << "paid";
    QTest::newRow("without type") << "<state code=\"PsComplete\" date=\"2018-05-11T05:33:29\"/>" << false
                                  << int(PaymentStateCode::PsComplete) << int(PaymentStateType::Undefined) << may11
                                  << "";
    QTest::newRow("without code") << "<state type=\"Accepted\" date=\"2018-05-11T05:33:29\"/>" << false
                                  << int(PaymentStateCode::PsUndefined) << int(PaymentStateType::Accepted) << may11
                                  << "";
    QTest::newRow("without date") << "<STATE code=\"PsStatus\" type=\"Final\"/>" << false
                                  << int(PaymentStateCode::PsStatus) << int(PaymentStateType::Final) << QDateTime()
                                  << "";
    QTest::newRow("unknown keys") << "<state code=\"Paid\" type=\"Sure\" date=\"2018-05-11T05:33:29\"/>" << true
                                  << int(PaymentStateCode::PsUndefined) << int(PaymentStateType::Undefined) << may11
                                  << "";
}

void tst_ReplyElements::paymentState()
{
    QFETCH(QString, xml);
    QFETCH(bool, ok);
    QFETCH(int, code);
    QFETCH(int, type);
    QFETCH(QDateTime, date);
    QFETCH(QString, description);

    // The clock must be set before init(), which takes the current time when the date is missing.
    // The moment chosen differs from the date in the table, so the two sources cannot be confused.
    const QDateTime parsedAt(QDate(2026, 3, 5), QTime(23, 59, 59));
    TestClock::set(parsedAt);
    // A failing QCOMPARE returns from the function at once. The guard releases the clock on that
    // path too; otherwise the pinned time would carry over into the following rows and tests.
    const auto release = qScopeGuard([] { TestClock::release(); });
    QDomDocument document;
    PaymentState state;
    QCOMPARE(state.init(element(document, xml)), ok);
    QCOMPARE(int(state.code), code);
    QCOMPARE(int(state.type), type);
    QCOMPARE(state.description, description);
    QCOMPARE(state.date, date.isNull() ? parsedAt : date);
}

// The prefix stands before both lines of each output. Labels and blanks are compared letter for
// letter, so any change to the layout has to be made here as well.
void tst_ReplyElements::prints()
{
    QDomDocument document;
    RequestResult request;
    QVERIFY(request.initFromNode(element(document, QStringLiteral("<result code=\"ServerError\" fatal=\"true\">down</result>"))));
    QCOMPARE(request.print(QStringLiteral("  ")),
             QStringLiteral("  <* RequestResult *>\n  \tcode='ServerError' fatal='true' decript='down'\n"));

    // The description is "%1" on purpose: if print() filled its text with chained arg() calls, a
    // later value could land inside the description. It has to come out unchanged.
    PaymentResult payment;
    QVERIFY(payment.init(element(document, QStringLiteral("<result code=\"Success\" fatal=\"false\">%1</result>"))));
    QCOMPARE(payment.print(QString()),
             QStringLiteral("<* PaymentResultTag *>\n\tcode='Success' fatal='false' decript='%1'\n"));

    PaymentState state;
    QVERIFY(state.init(element(document, QStringLiteral(
        "<state code=\"PsStatus\" type=\"Accepted\" date=\"2018-05-11T05:33:29\">waiting</state>"))));
    QCOMPARE(state.print(QStringLiteral("-")),
             QStringLiteral("-<* PaymentState *>\n-\tcode='PsStatus'  type='Accepted'  date=11.05.2018 05:33:29  "
                            "descr='waiting'\n"));
}

QTEST_GUILESS_MAIN(tst_ReplyElements)
#include "tst_replyelements.moc"
