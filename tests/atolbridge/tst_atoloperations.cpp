/*
 * Drives the ATOL bridge against a scripted driver and compares, as lists of text, what reached
 * the driver and what was logged. Each test builds and connects its own bench, scripts property
 * values, call results or refused writes, makes the bridge call and then checks the journal, the
 * log or the last error. The comparisons use record() where property reads matter, sent() for
 * writes and calls together, and calls() for calls alone. Journal and log grow through a test, so
 * a test with a second phase clears them when it compares that phase alone.
 */
#include "atolbench.h"

#include <QtTest>

using DeviceCore::PrinterDevice;
using Bench = QScopedPointer<AtolBench>;

namespace {

// The expected messages below are written without this start of the log line; prefixed() puts it
// in front, so a change of the device name is made here once.
const QString prefix = QStringLiteral("AtolBridge: АТОЛ 30Ф - ");

// Fills in this file's prefix for the shared two-argument helper, which the qualified name reaches
// past this overload.
QStringList prefixed(const QStringList& messages)
{
    return TestSupport::prefixed(prefix, messages);
}

// The property writes expected once per print job, ahead of the first caption, when no format
// setter was called. Lists are compared whole, so the order of the entries counts as much as their
// values.
const QStringList defaultFormat = {"FontBold = false", "FontItalic = false", "FontUnderline = false",
                                   "Alignment = 0", "TextWrap = 2", "RecLineSpacing = 0"};

} // namespace

// The ATOL bridge's fiscal operations and printing: the driver sequence of
// each and its log line.
class AtolOperationsTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot ending in _data with the test of the same name and runs the test once
    // per row, so the two must be renamed together.
    void openSession_data();
    void openSession();
    void openCheck_data();
    void openCheck();
    void openCheckRefusals_data();
    void openCheckRefusals();
    void checkOpeningRepairsTheSession();
    void registrationAndPayment();
    void failedRegistration();
    void customerAddress();
    void closeAndCancel();
    void returnClosesItself();
    void returnNotRegistered();
    void reports_data();
    void reports();
    void cashAmount();
    void checkInfo();
    void unsentCount_data();
    void unsentCount();
    void printString_data();
    void printString();
    void printFormat();
    void printStopsAtFailedLine();
    void feedCutAndDriverForm();
};

// With the session open already, the bridge stops after the status query: no mode change, no
// OpenSession() and no log line. With a closed one, the password, the mode and SetMode() have to
// come before OpenSession().
void AtolOperationsTest::openSession_data()
{
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<QStringList>("record");
    QTest::addColumn<QStringList>("info");
    QTest::newRow("open already") << true << QStringList{"GetStatus()", "read SessionOpened"} << QStringList();
    QTest::newRow("closed") << false
                            << QStringList{"GetStatus()", "read SessionOpened", "Password = 52816394", "Mode = 1",
                                           "SetMode()", "OpenSession()"}
                            << QStringList{"Session opened"};
}

void AtolOperationsTest::openSession()
{
    // QFETCH finds a column by the name and type of the variable, so both must match the
    // addColumn() call in the data slot.
    QFETCH(bool, sessionOpen);
    QFETCH(QStringList, record);
    QFETCH(QStringList, info);
    Bench bench(new AtolBench);
    // A failed QVERIFY returns from the test at once, and the scoped pointer still frees the
    // bench. The lists compared below hold what the operation did and nothing from connecting.
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("SessionOpened"), sessionOpen);
    QVERIFY(bench->bridge().openSession());
    QCOMPARE(bench->record(), record);
    QCOMPARE(bench->fixture.logLines(), prefixed(info));
}

// A sale is opened as check type 1 and a return as type 2; the rest of the sequence is the same
// for both.
void AtolOperationsTest::openCheck_data()
{
    QTest::addColumn<bool>("sale");
    QTest::addColumn<int>("checkType");
    QTest::newRow("sale") << true << 1;
    QTest::newRow("return") << false << 2;
}

void AtolOperationsTest::openCheck()
{
    QFETCH(bool, sale);
    QFETCH(int, checkType);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    // State 2 does not count as an open check: the opening goes on here, while state 1 is refused
    // in openCheckRefusals().
    bench->driver.set(QStringLiteral("CheckState"), 2);
    QVERIFY(bench->bridge().openCheck(sale));
    // Session and check state are read before the mode is touched, and the check's properties are
    // written before OpenCheck(), which acts on them. The extra parentheses keep the commas of the
    // braced list from being taken as macro arguments.
    QCOMPARE(bench->record(), (QStringList{"GetStatus()", "read SessionOpened", "read CheckState",
                                           "Password = 52816394", "Mode = 1", "SetMode()", "TestMode = false",
                                           QStringLiteral("CheckType = %1").arg(checkType), "BufferingMode = false",
                                           "OpenCheck()"}));
    QCOMPARE(bench->fixture.logLines(), prefixed({"Check opened"}));
}

// Each row changes one status property and leaves the others as the bench has them, so one reason
// alone can refuse the opening. The error column holds the bridge's printer error as a plain
// number.
void AtolOperationsTest::openCheckRefusals_data()
{
    QTest::addColumn<QVariantHash>("status");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("session closed") << QVariantHash{{"SessionOpened", false}} << 7 << "Session is closed";
    QTest::newRow("check open") << QVariantHash{{"CheckState", 1}} << 3 << "Check is already opened";
}

void AtolOperationsTest::openCheckRefusals()
{
    QFETCH(QVariantHash, status);
    QFETCH(int, error);
    QFETCH(QString, text);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.set(status);

    QVERIFY(!bench->bridge().openCheck(true));

    QCOMPARE(int(bench->bridge().lastPrinterError()), error);
    QCOMPARE(bench->bridge().lastErrorText(), text);
    // The mode is left alone.
    QVERIFY(bench->driver.sent().filter(QStringLiteral("Mode")).isEmpty());
    // The text of lastErrorText() is also the tail of the log line, so the row's one text checks
    // both.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), prefixed({"Fail open check. " + text}));
}

// Where openCheck() refuses with "Session is closed", tryOpenCheck() goes on: it opens the
// session, then the check, and leaves the driver's CheckState at 1.
void AtolOperationsTest::checkOpeningRepairsTheSession()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("SessionOpened"), false);
    QVERIFY(bench->bridge().tryOpenCheck(true));
    const QStringList calls = bench->driver.calls();
    QVERIFY(calls.indexOf(QStringLiteral("OpenSession()")) < calls.indexOf(QStringLiteral("OpenCheck()")));
    QCOMPARE(bench->driver.value(QStringLiteral("CheckState")).toInt(), 1);
}

// The price 12.5 reaches the driver as 12.50 and the payment 25 as 25.00, while the log repeats
// the texts just as the caller gave them. The second write of the sequence's TestMode kind does
// not exist: the one entry after Registration() belongs to the payment.
void AtolOperationsTest::registrationAndPayment()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge().registration(QStringLiteral("Water"), QStringLiteral("12.5"), 2));
    QVERIFY(bench->bridge().payment(QStringLiteral("25")));
    // Amounts go as texts in cents.
    QCOMPARE(bench->driver.sent(), (QStringList{"Name = Water", "Price = 12.50", "Quantity = 2", "TaxTypeNumber = 5",
                                                "Department = 1", "Registration()", "TestMode = false",
                                                "Summ = 25.00", "TypeClose = 0", "Payment()"}));
    QCOMPARE(bench->fixture.logLines(),
             prefixed({"Registered: item=Water, price=12.5, quantity=2", "Paymented: summ=25"}));
}

// Two ways to fail: a property the driver refuses to take, and a call that answers with an error.
// The first must end the registration before the call is made, or the driver would register with a
// stale value.
void AtolOperationsTest::failedRegistration()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.refuseWrite(QStringLiteral("Quantity"), -3804, QStringLiteral("Неверное количество"));
    QVERIFY(!bench->bridge().registration(QStringLiteral("Water"), QStringLiteral("12.50"), 0));
    QCOMPARE(bench->driver.callCount(QStringLiteral("Registration()")), 0);
    // The log line is built from the outside in: the operation with its arguments, then the step
    // that failed, then the driver's own text and code.
    QCOMPARE(bench->fixture.logLines(),
             prefixed({"Fail registration: item=Water, price=12.50, quantity=0. Fail set property Quantity to "
                       "value 0: Неверное количество(error code = -3804)"}));

    // Drops the registration's line, so the comparison below sees the payment's failure alone.
    bench->fixture.clear();
    bench->driver.setResult(QStringLiteral("Payment()"), -3897, QStringLiteral("Сумма не оплачена"));
    QVERIFY(!bench->bridge().payment(QStringLiteral("10.00")));
    // The driver's code -3897 comes out as NoPaymentCompleted, so callers can tell this case
    // without knowing driver codes.
    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::NoPaymentCompleted);
    QCOMPARE(bench->fixture.logLines(),
             prefixed({"Fail payment: summ=10.00. Payment(): Сумма не оплачена(error code = -3897)"}));
}

// The contact goes out as an attribute number, a value and a WriteAttribute() call. Three cases
// follow one another on the same bench: accepted, value refused, and no contact at all.
void AtolOperationsTest::customerAddress()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge().setCustomerEmailOrPhone(QStringLiteral("+79161234567")));
    QCOMPARE(bench->driver.sent(), (QStringList{"AttrNumber = 1008", "AttrValue = +79161234567", "WriteAttribute()"}));
    // A refused attribute value is no reason to stop; the call decides.
    bench->driver.refuseWrite(QStringLiteral("AttrValue"), -3, QStringLiteral("Ошибка"));
    // Only the write of AttrValue was scripted to fail; WriteAttribute() still succeeds, and its
    // result is what the bridge returns. The log stays empty for both calls made so far.
    QVERIFY(bench->bridge().setCustomerEmailOrPhone(QStringLiteral("bad")));
    QVERIFY(bench->fixture.logLines().isEmpty());
    // Without a contact nothing is written: the driver would send the last one.
    bench->driver.clearJournal();
    // A null and an empty string are tried apart, since QString tells them from each other; both
    // count as success with nothing to do.
    QVERIFY(bench->bridge().setCustomerEmailOrPhone(QString()));
    QVERIFY(bench->bridge().setCustomerEmailOrPhone(QStringLiteral("")));
    QVERIFY(bench->driver.journal().isEmpty());
}

// The journal and the log are not cleared between the steps, so the lists at the end cover both
// successes and the later failure in order.
void AtolOperationsTest::closeAndCancel()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge().closeCheck());
    QVERIFY(bench->bridge().cancelCheck());
    // From here on closing fails with -3801, which the bridge must turn into CheckClosedError.
    bench->driver.setResult(QStringLiteral("CloseCheck()"), -3801, QStringLiteral("Чек закрыт"));
    QVERIFY(!bench->bridge().closeCheck());
    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::CheckClosedError);
    QCOMPARE(bench->driver.calls(), (QStringList{"CloseCheck()", "CancelCheck()", "CloseCheck()"}));
    QCOMPARE(bench->fixture.logLines(),
             prefixed({"Check closed", "Check canceled",
                       "Fail close check. CloseCheck(): Чек закрыт(error code = -3801)"}));
}

// A return is registered and closed in one bridge call, so the caller makes no payment and no
// closeCheck() of its own. The log has the return's line alone, without "Check closed".
void AtolOperationsTest::returnClosesItself()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge().openCheck(false));
    // The opening is only preparation; clearing here leaves the return's own steps to compare.
    bench->driver.clearJournal();
    bench->fixture.clear();

    QVERIFY(bench->bridge().returnAmount(QStringLiteral("Water"), QStringLiteral("19.99"), 1));

    // A return goes with tax type 6 where registrationAndPayment() expects 5 for a sale.
    QCOMPARE(bench->driver.sent(), (QStringList{"Name = Water", "Price = 19.99", "Quantity = 1", "TaxTypeNumber = 6",
                                                "Department = 1", "Return()", "CloseCheck()"}));
    QCOMPARE(bench->fixture.logLines(), prefixed({"Return amount '19.99', quantity '1'"}));
    QCOMPARE(bench->driver.value(QStringLiteral("CheckState")).toInt(), 0);
}

// When Return() fails, the bridge must stop there: CloseCheck() would otherwise close a check
// whose return was not registered.
void AtolOperationsTest::returnNotRegistered()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.setResult(QStringLiteral("Return()"), -3802, QStringLiteral("Чек открыт"));
    QVERIFY(!bench->bridge().returnAmount(QStringLiteral("Water"), QStringLiteral("19.99"), 1));
    QCOMPARE(bench->driver.callCount(QStringLiteral("CloseCheck()")), 0);
    QCOMPARE(bench->fixture.logLines(),
             prefixed({"Fail return amount '19.99', quantity '1'. Return(): Чек открыт(error code = -3802)"}));
}

// The X report runs in mode 2 with report type 2, the Z report in mode 3 with report type 1. Both
// use the same password, which is not the one for opening a session or a check.
void AtolOperationsTest::reports_data()
{
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QStringList>("sent");
    QTest::addColumn<QString>("made");
    QTest::newRow("X") << false
                       << QStringList{"Password = 71943258", "Mode = 2", "SetMode()", "ReportType = 2", "Report()"}
                       << "XReport made";
    QTest::newRow("Z") << true
                       << QStringList{"Password = 71943258", "Mode = 3", "SetMode()", "ReportType = 1", "Report()"}
                       << "ZReport made";
}

void AtolOperationsTest::reports()
{
    QFETCH(bool, closing);
    QFETCH(QStringList, sent);
    QFETCH(QString, made);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QVERIFY(closing ? bench->bridge().zReport() : bench->bridge().xReport());
    QCOMPARE(bench->driver.sent(), sent);
    QCOMPARE(bench->fixture.logLines(), prefixed({made}));

    // The second half makes the mode change fail, so the report's error has to carry the failure
    // of that inner step.
    bench->fixture.clear();
    bench->driver.setResult(QStringLiteral("SetMode()"), -16, QStringLiteral("Не поддерживается"));
    QVERIFY(!(closing ? bench->bridge().zReport() : bench->bridge().xReport()));
    // For the Z row the text becomes "Fail ZReport. Fail set mode to 3." followed by the driver's
    // answer; for X it names mode 2.
    QCOMPARE(bench->fixture.logLines(),
             prefixed({QStringLiteral("Fail %1Report. Fail set mode to %2. SetMode(): Не поддерживается(error code = -16)")
                           .arg(closing ? "Z" : "X", closing ? "3" : "2")}));
}

// The amount is handed on as text, and a failed query gives the text "-1" in its place. The log is
// not cleared in between, so the last comparison also shows that the successful query logged
// nothing.
void AtolOperationsTest::cashAmount()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QCOMPARE(bench->bridge().cashAmount(), QStringLiteral("1500.00"));
    QCOMPARE(bench->record(), (QStringList{"GetSumm()", "read Summ"}));
    bench->driver.setResult(QStringLiteral("GetSumm()"), -1, QStringLiteral("Нет связи"));
    QCOMPARE(bench->bridge().cashAmount(), QStringLiteral("-1"));
    QCOMPARE(bench->fixture.logLines(), prefixed({"Fail get cash amount. GetSumm(): Нет связи(error code = -1)"}));
}

void AtolOperationsTest::checkInfo()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    int session = 0;
    int document = 0;
    QVERIFY(bench->bridge().getCheckInfo(session, document));
    QCOMPARE(session, 18);
    QCOMPARE(document, 5);

    bench->driver.setResult(QStringLiteral("GetStatus()"), -1, QStringLiteral("Нет связи"));
    // Both variables get a marker value first, so finding it again proves that a failed query
    // leaves the caller's variables untouched.
    session = document = -7;
    QVERIFY(!bench->bridge().getCheckInfo(session, document));
    QCOMPARE(session, -7);
    QCOMPARE(document, -7);
}

// The refused column names a property whose write is refused or a call that fails; empty means
// that nothing goes wrong. A failure is reported as -1, which keeps 0 free for a real count.
void AtolOperationsTest::unsentCount_data()
{
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("count");
    QTest::newRow("answered") << QString() << 3;
    QTest::newRow("register number refused") << "RegisterNumber" << -1;
    QTest::newRow("register query fails") << "GetRegister()" << -1;
}

void AtolOperationsTest::unsentCount()
{
    QFETCH(QString, refused);
    QFETCH(int, count);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("Count"), 3);
    // A property is made to fail through refuseWrite(), a call through setResult(), so the name in
    // the row decides which of the two is used.
    if (refused == QLatin1String("RegisterNumber"))
        bench->driver.refuseWrite(refused, -3, QStringLiteral("Ошибка"));
    else if (!refused.isEmpty())
        bench->driver.setResult(refused, -1, QStringLiteral("Нет связи"));
    QCOMPARE(bench->bridge().countUnsynchronizedWithOFDPayments(), count);
    // Holds in all three rows: the journal keeps the attempt to write the register number even
    // when the driver refuses it.
    QCOMPARE(bench->driver.written(QStringLiteral("RegisterNumber")), QVariantList{44});
}

// In the first row "\r\n" counts as one break and the next "\n" ends an empty line, which is
// printed as a single space. An empty text still prints one such line. The 60 characters stay in
// one caption, since the bridge does not split them.
void AtolOperationsTest::printString_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("captions");
    QTest::newRow("line breaks and an empty line") << "a\r\n\nb" << QStringList{"a", " ", "b"};
    QTest::newRow("empty text") << "" << QStringList{" "};
    QTest::newRow("long line is the driver's to wrap") << QString(60, QLatin1Char('x'))
                                                       << QStringList{QString(60, QLatin1Char('x'))};
}

void AtolOperationsTest::printString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, captions);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());

    QVERIFY(bench->bridge().printString(text));

    // The format is written once and not per line. For "a\r\n\nb" that makes six format entries
    // and three pairs of caption and PrintField(), twelve in all.
    QStringList expected = defaultFormat;
    for (const QString& caption : captions)
        expected << "Caption = " + caption << "PrintField()";
    QCOMPARE(bench->driver.sent(), expected);
    // One log line stands for the whole text, however many lines were printed.
    QCOMPARE(bench->fixture.logLines(), prefixed({"String printed"}));
}

void AtolOperationsTest::printFormat()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    AtolBridge& bridge = bench->bridge();
    bridge.setBold(true);
    bridge.setUnderline(true);
    bridge.setAlignment(PrinterDevice::RightAlignment);
    // The cast passes a bare number as the wrap mode; the write expected below is TextWrap = 2,
    // the same as in the default format.
    bridge.setTextWrap(PrinterDevice::PrinterTextWrap(7));
    bridge.setInterlinearInterval(4);
    // A refused format property does not stop the printing.
    bench->driver.refuseWrite(QStringLiteral("FontItalic"), -3, QStringLiteral("Ошибка"));

    QVERIFY(bridge.printString(QStringLiteral("x")));

    // The refused FontItalic is still listed, because the journal notes attempts, and the
    // properties after it are written as usual.
    QCOMPARE(bench->driver.sent(), (QStringList{"FontBold = true", "FontItalic = false", "FontUnderline = true",
                                                "Alignment = 2", "TextWrap = 2", "RecLineSpacing = 4", "Caption = x",
                                                "PrintField()"}));
}

void AtolOperationsTest::printStopsAtFailedLine()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    // The results are used up one per call: the first line prints, the second runs out of paper.
    // The third would succeed, so a missing "three" shows that the bridge itself stopped.
    bench->driver.setResults(QStringLiteral("PrintField()"), {{0, ""}, {-3807, QStringLiteral("Нет бумаги")}, {0, ""}});
    QVERIFY(!bench->bridge().printString(QStringLiteral("one\ntwo\nthree")));
    QCOMPARE(bench->driver.written(QStringLiteral("Caption")), (QVariantList{"one", "two"}));
    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::NoPaperError);
    QCOMPARE(bench->fixture.logLines(),
             prefixed({"Fail print string. PrintField(): Нет бумаги(error code = -3807)"}));
}

// Feeding is printing one line that holds a single space, with the full format before it. The
// caption entry therefore ends in two spaces: one from the separator and one from the text.
void AtolOperationsTest::feedCutAndDriverForm()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge().feed());
    QCOMPARE(bench->driver.sent(), (defaultFormat + QStringList{"Caption =  ", "PrintField()"}));

    bench->driver.clearJournal();
    bench->fixture.clear();
    QVERIFY(bench->bridge().cut());
    QCOMPARE(bench->driver.calls(), QStringList{"FullCut()"});
    // Unlike printing or closing a check, a successful cut leaves no line in the log.
    QVERIFY(bench->fixture.logLines().isEmpty());

    // The driver's form answers with an error here, yet the preparation still counts as done and
    // the search may go on.
    bench->driver.setResult(QStringLiteral("ShowProperties()"), -1, QStringLiteral("Отмена"));
    QVERIFY(bench->bridge().prepareDeviceBeforeSearch());
    QCOMPARE(bench->driver.calls().last(), QStringLiteral("ShowProperties()"));
}

// Runs the tests under a QCoreApplication, without a GUI. The moc file is included after it
// because the Q_OBJECT class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(AtolOperationsTest)
#include "tst_atoloperations.moc"
