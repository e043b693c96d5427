/*
 * Checks what each fiscal operation of the bridge sends to the register, in which order, and what
 * it logs and returns. A test connects a bench, optionally as a register without fiscal storage,
 * scripts the fake driver and compares whole sequences: calls() lists the driver methods, while
 * sent() also holds the property writes between them. Pauses are recorded by the fixture, so they
 * can be compared as numbers. Three pieces of state carry over between operations: the register's
 * mode, the amount given to payment() and the bridge's memory of a return check it opened itself.
 */
#include "fz54bench.h"

#include <QtTest>

using DeviceCore::PrinterDevice;
using Bench = QScopedPointer<Fz54Bench>;

// Needed so that a list of driver results can be a column of test data: QVariant can store only
// types known to the meta-type system, and QList of a declared type is then covered as well.
Q_DECLARE_METATYPE(TestSupport::FakeAutomationDriver::Result)

namespace {

const QString prefix = QStringLiteral("ShtrihBridge: ШТРИХ-М-01Ф - ");

// Lets the tests list bare messages, while the comparison still covers the complete log lines.
QStringList prefixed(const QStringList& messages)
{
    return TestSupport::prefixed(prefix, messages);
}

// The four tax properties are written with each item and once more with the check total. Driver
// properties keep their last value, so leaving one out could carry an old tax into the next
// command.
const QStringList noTaxes = {"Tax1 = 0", "Tax2 = 0", "Tax3 = 0", "Tax4 = 0"};

// Describes the property writes for a single item at quantity 1. The price is the text of the
// number sent, not of the caller's string, so "12.50" has to be given as "12.5".
QStringList itemLine(const QString& name, const QString& price)
{
    return QStringList{"StringForPrinting = " + name, "SetPrice(double) " + price, "Quantity = 1", "Department = 0"}
        + noTaxes;
}

// The whole closing sequence: the paid amount goes into the first sum and the other three are set
// to 0, discount and taxes are zeroed, and the text line is emptied. The status query stands
// directly before CloseCheck(), because the bridge waits for the printer before it sends the
// command.
QStringList checkTotal(const QString& amount)
{
    return QStringList{"SetSumm1(double) " + amount, "SetSumm2(double) 0", "SetSumm3(double) 0", "SetSumm4(double) 0",
                       "DiscountOnCheck = 0"}
        + noTaxes + QStringList{"StringForPrinting = ", "GetECRStatus()", "CloseCheck()"};
}

} // namespace

// The fiscal operations and printing: the driver sequence of each, its log
// lines, the waits while the register prints, and the returns.
class ShtrihFz54OperationsTest : public QObject
{
    Q_OBJECT

private slots:
    // These first tests cover the wait that precedes most commands. They use cancelCheck() for it,
    // as that is one status query followed by one command, so anything extra in the journal comes
    // from the wait.
    void continuePrintAfterPaperBreak();
    void waitWhilePrinting_data();
    void waitWhilePrinting();
    void waitFails_data();
    void waitFails();
    void openSession_data();
    void openSession();
    void openCheck_data();
    void openCheck();
    void openCheckRefusals_data();
    void openCheckRefusals();
    void checkOpeningRepairsTheSession();
    void registration_data();
    void registration();
    void customerAddress();
    void paymentAndClose_data();
    void paymentAndClose();
    void paymentThatIsNoNumber();
    void failedCloseKeepsThePayment();
    void cancelAndNewDocument();
    void returnOnOwnReturnCheck_data();
    void returnOnOwnReturnCheck();
    void returnRefusals_data();
    void returnRefusals();
    void ownReturnCheckForgotten_data();
    void ownReturnCheckForgotten();
    void reports_data();
    void reports();
    void calculationReportFails();
    void cashAmount();
    void cashAmountWithoutFiscalStorage();
    void checkInfoAndUnsentCount();
    void printString_data();
    void printString();
    void printStopsAtFailedLine();
    void feedAndCut();
};

// Advanced mode 3 makes the bridge send ContinuePrint() before the command itself. It goes
// straight on from there: the status is not read a second time and no pause is made.
void ShtrihFz54OperationsTest::continuePrintAfterPaperBreak()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("ECRAdvancedMode"), 3);
    QVERIFY(bench->bridge.cancelCheck());
    QCOMPARE(bench->driver.calls(), (QStringList{"GetECRStatus()", "ContinuePrint()", "CancelCheck()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             prefixed({"Canceling check", "Need continue print", "Success continue print", "Check canceled"}));
    QVERIFY(bench->fixture.waits().isEmpty());
}

// Each entry is the status set by one GetECRStatus() call, and the last entry holds for all later
// calls. In the second row the calls see 5, 5 and 0, so there are two polls and a third query that
// ends the wait. The first row stays at 4 and runs into the limit of 10.
void ShtrihFz54OperationsTest::waitWhilePrinting_data()
{
    QTest::addColumn<QList<QVariantHash>>("statuses");
    QTest::addColumn<int>("polls");
    QTest::newRow("keeps printing") << QList<QVariantHash>{{{"ECRAdvancedMode", 4}}} << 10;
    QTest::newRow("long printing ends")
        << QList<QVariantHash>{{{"ECRAdvancedMode", 5}}, {{"ECRAdvancedMode", 5}}, {{"ECRAdvancedMode", 0}}} << 2;
}

void ShtrihFz54OperationsTest::waitWhilePrinting()
{
    QFETCH(QList<QVariantHash>, statuses);
    QFETCH(int, polls);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.setEffects(QStringLiteral("GetECRStatus()"), statuses);

    // Reaching the limit is not a failure: with the mode still at 4 after ten polls, the command
    // is sent all the same and succeeds.
    QVERIFY(bench->bridge.cancelCheck());

    // One query comes before the first pause and one after each pause, hence polls + 1.
    QCOMPARE(bench->driver.callCount(QStringLiteral("GetECRStatus()")), polls + 1);
    QCOMPARE(bench->driver.calls().last(), QStringLiteral("CancelCheck()"));
    // A pause of 300 for each poll, then one of 1000 once polling is over. Two polls give 300,
    // 300, 1000; the full ten add up to 4000.
    QList<int> waits;
    for (int i = 0; i < polls; ++i)
        waits << 300;
    waits << 1000;
    QCOMPARE(bench->fixture.waits(), waits);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT).count(prefix + "Wait while printer is printing"), polls);
}

// One row for each place where the wait can break off: the first status query, ContinuePrint() and
// a status query between polls. The prefix of the text tells them apart, "Fail continue print" for
// the first two and "Fail wait printing" for the third.
void ShtrihFz54OperationsTest::waitFails_data()
{
    QTest::addColumn<int>("advancedMode");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QList<TestSupport::FakeAutomationDriver::Result>>("results");
    QTest::addColumn<QString>("text");
    QTest::newRow("status") << 0 << "GetECRStatus()"
                            << QList<TestSupport::FakeAutomationDriver::Result>{{-1, "Нет связи"}}
                            << "Fail continue print: GetECRStatus(): Нет связи(error code = -1)";
    QTest::newRow("continue") << 3 << "ContinuePrint()"
                              << QList<TestSupport::FakeAutomationDriver::Result>{{88, "Нет бумаги"}}
                              << "Fail continue print: ContinuePrint(): Нет бумаги(error code = 88)";
    // The first query must succeed and report mode 4, or polling would not start; the -1 then
    // meets the second query.
    QTest::newRow("status while printing")
        << 4 << "GetECRStatus()" << QList<TestSupport::FakeAutomationDriver::Result>{{0, ""}, {-1, "Нет связи"}}
        << "Fail wait printing: GetECRStatus(): Нет связи(error code = -1)";
}

void ShtrihFz54OperationsTest::waitFails()
{
    QFETCH(int, advancedMode);
    QFETCH(QString, method);
    QFETCH(QList<TestSupport::FakeAutomationDriver::Result>, results);
    QFETCH(QString, text);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("ECRAdvancedMode"), advancedMode);
    bench->driver.setResults(method, results);

    QVERIFY(!bench->bridge.cancelCheck());

    QCOMPARE(bench->bridge.lastErrorText(), text);
    // After a failed wait the command itself must not go out, since the state of the register is
    // unknown.
    QCOMPARE(bench->driver.callCount(QStringLiteral("CancelCheck()")), 0);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), prefixed({"Fail cancel check. " + text}));
}

// Two status queries come first in all rows. An open session counts as success, but nothing is
// sent after the queries and "Session opened" is not logged. With fiscal storage the session is
// opened in two steps, without it by a single OpenSession().
void ShtrihFz54OperationsTest::openSession_data()
{
    QTest::addColumn<bool>("fiscalStorage");
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("info");
    const QStringList status = {"GetECRStatus()", "GetECRStatus()"};
    QTest::newRow("open already") << true << true << status << QStringList{"Opening session"};
    QTest::newRow("fiscal storage") << true << false
                                    << status + QStringList{"FNBeginOpenSession()", "FNOpenSession()"}
                                    << QStringList{"Opening session", "FNBeginOpenSession()", "FNOpenSession()",
                                                   "Session opened"};
    QTest::newRow("no fiscal storage") << false << false << status + QStringList{"OpenSession()"}
                                       << QStringList{"Opening session", "OpenSession()", "Session opened"};
}

void ShtrihFz54OperationsTest::openSession()
{
    QFETCH(bool, fiscalStorage);
    QFETCH(bool, sessionOpen);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, info);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect(fiscalStorage));
    bench->driver.set(QStringLiteral("IsFMSessionOpen"), sessionOpen);

    QVERIFY(bench->bridge.openSession());

    QCOMPARE(bench->driver.calls(), calls);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), prefixed(info));
    // In the rows that start closed, the fake driver sets this flag when the opening command
    // arrives, so it confirms that the command took effect.
    QVERIFY(bench->driver.value(QStringLiteral("IsFMSessionOpen")).toBool());

    // A storage that refuses to begin is not asked to open.
    if (fiscalStorage && !sessionOpen) {
        // The successful opening above left the flag set, and an open session would end the
        // operation before the storage is asked. The journal is cleared as well, so that the count
        // below covers the second attempt alone.
        bench->driver.set(QStringLiteral("IsFMSessionOpen"), false);
        bench->driver.setResult(QStringLiteral("FNBeginOpenSession()"), 21, QStringLiteral("Смена открыта"));
        bench->driver.clearJournal();
        QVERIFY(!bench->bridge.openSession());
        QCOMPARE(bench->driver.callCount(QStringLiteral("FNOpenSession()")), 0);
        QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::SessionOpenedError);
        QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT).last(),
                 prefix + "Fail open session. FNBeginOpenSession(): Смена открыта(error code = 21)");
    }
}

// The register's check type is 0 for a sale and 2 for a return.
void ShtrihFz54OperationsTest::openCheck_data()
{
    QTest::addColumn<bool>("forSale");
    QTest::addColumn<int>("checkType");
    QTest::newRow("sale") << true << 0;
    QTest::newRow("return") << false << 2;
}

void ShtrihFz54OperationsTest::openCheck()
{
    QFETCH(bool, forSale);
    QFETCH(int, checkType);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge.openCheck(forSale));
    // CheckType has to be written before OpenCheck(), which takes no argument and works from the
    // property.
    QCOMPARE(bench->sent(), (QStringList{"GetECRStatus()", "GetECRStatus()",
                                         QStringLiteral("CheckType = %1").arg(checkType), "OpenCheck()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), prefixed({"Opening check", "Check opened"}));
}

// The mode read from the register decides the refusal: 3 means the session has run too long, 4
// that it is closed, 8 that a document is open. Each has its own printer error, so a caller can
// react without reading the text.
void ShtrihFz54OperationsTest::openCheckRefusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("session over 24 hours") << 3 << int(PrinterDevice::SessionTimeoutError) << "Session exceeds 24 hours";
    QTest::newRow("session closed") << 4 << int(PrinterDevice::SessionClosedError) << "Session is closed";
    QTest::newRow("document open") << 8 << int(PrinterDevice::CheckOpenedError) << "Check is already opened";
}

void ShtrihFz54OperationsTest::openCheckRefusals()
{
    QFETCH(int, mode);
    QFETCH(int, error);
    QFETCH(QString, text);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("ECRMode"), mode);

    QVERIFY(!bench->bridge.openCheck(true));

    QCOMPARE(int(bench->bridge.lastPrinterError()), error);
    QCOMPARE(bench->bridge.lastErrorText(), text);
    // The refusal comes from the bridge itself: after the two status queries neither CheckType nor
    // OpenCheck() is sent, and the driver reports no error of its own.
    QCOMPARE(bench->sent(), (QStringList{"GetECRStatus()", "GetECRStatus()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), prefixed({"Fail open check. " + text}));
}

// In this state openCheck() alone would refuse with "Session is closed". tryOpenCheck() opens the
// session first and then the check.
void ShtrihFz54OperationsTest::checkOpeningRepairsTheSession()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set({{"ECRMode", 4}, {"IsFMSessionOpen", false}});

    QVERIFY(bench->bridge.tryOpenCheck(true));

    const QStringList calls = bench->driver.calls();
    QVERIFY(calls.indexOf(QStringLiteral("FNOpenSession()")) < calls.indexOf(QStringLiteral("OpenCheck()")));
    // The fake driver goes to mode 8 when a document is opened, which shows that the check was
    // really opened after the session.
    QCOMPARE(bench->driver.value(QStringLiteral("ECRMode")).toInt(), 8);
}

// Prices arrive as text and are sent as numbers rounded to cents: 7.125 becomes 7.13, a half
// rounding up, while 19.99 must come through unchanged.
void ShtrihFz54OperationsTest::registration_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("sentPrice");
    QTest::newRow("point") << "12.50" << "12.5";
    QTest::newRow("cents kept") << "19.99" << "19.99";
    QTest::newRow("rounded to cents") << "7.125" << "7.13";
}

void ShtrihFz54OperationsTest::registration()
{
    QFETCH(QString, price);
    QFETCH(QString, sentPrice);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());

    QVERIFY(bench->bridge.registration(QStringLiteral("Water"), price, 1));

    // The item's properties come first, then the status query of the wait, and Sale() last. Sale()
    // takes no arguments, so a property written after it would miss this item.
    QCOMPARE(bench->sent(), (itemLine("Water", sentPrice) + QStringList{"GetECRStatus()", "Sale()"}));
    // The log repeats the caller's text and not the rounded number: for 7.125 it says price=7.125
    // although 7.13 was sent. The message ends in a space, which belongs to the comparison.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             prefixed({"Registrating", QStringLiteral("Registered: item=Water, price=%1, quantity=1 ").arg(price)}));

    // A decimal comma is no number here: nothing reaches the register.
    bench->driver.clearJournal();
    bench->fixture.clear();
    QVERIFY(!bench->bridge.registration(QStringLiteral("Water"), QStringLiteral("12,50"), 1));
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bench->bridge.lastErrorText(), QStringLiteral("Price '12,50' cannot convert form string to double"));
    QVERIFY(bench->driver.journal().isEmpty());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail registration: item=Water, price=12,50, quantity=1. "
                       "Price '12,50' cannot convert form string to double"}));
}

void ShtrihFz54OperationsTest::customerAddress()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // The address is written as a property, and FNSendCustomerEmail() passes it on after the wait.
    // A phone number takes the same path as an e-mail address.
    QVERIFY(bench->bridge.setCustomerEmailOrPhone(QStringLiteral("+79161234567")));
    QCOMPARE(bench->sent(), (QStringList{"CustomerEmail = +79161234567", "GetECRStatus()", "FNSendCustomerEmail()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             prefixed({"Set customer Email or Phone", "Customer address setted: +79161234567 "}));

    // Sending an address needs fiscal storage. Without it the bridge refuses before any property
    // write or call, so the journal stays empty.
    Bench withoutStorage(new Fz54Bench);
    QVERIFY(withoutStorage->connect(false));
    QVERIFY(!withoutStorage->bridge.setCustomerEmailOrPhone(QStringLiteral("+79161234567")));
    QVERIFY(withoutStorage->driver.journal().isEmpty());
    QCOMPARE(withoutStorage->fixture.logged(Log4Qt::Level::ERROR_INT), prefixed({"KKM not support this method. "}));
}

void ShtrihFz54OperationsTest::paymentAndClose_data()
{
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QString>("sentAmount");
    QTest::newRow("cents") << "19.99" << "19.99";
    QTest::newRow("rounded to cents") << "7.125" << "7.13";
}

// payment() only remembers the amount and logs it; nothing goes to the register until
// closeCheck(). That is why the journal is still empty between the two.
void ShtrihFz54OperationsTest::paymentAndClose()
{
    QFETCH(QString, paid);
    QFETCH(QString, sentAmount);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());

    QVERIFY(bench->bridge.payment(paid));
    QVERIFY(bench->driver.journal().isEmpty());
    QVERIFY(bench->bridge.closeCheck());

    QCOMPARE(bench->sent(), checkTotal(sentAmount));
    // A successful close makes one pause of 500 and no polling pauses, because the register is not
    // printing in this test.
    QCOMPARE(bench->fixture.waits(), QList<int>{500});
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             prefixed({"Paymented: summ=" + paid, "Closing check", "Check closed"}));

    // The amount was used up: a second close without a payment closes 0.
    bench->driver.clearJournal();
    QVERIFY(bench->bridge.closeCheck());
    QCOMPARE(bench->sent().first(), QStringLiteral("SetSumm1(double) 0"));
}

// payment() accepts any text and returns true; the conversion happens in closeCheck(), so the
// error appears there. The second attempt shows that the bad text is kept: had it been dropped,
// the check would be closed with an amount of 0.
void ShtrihFz54OperationsTest::paymentThatIsNoNumber()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge.payment(QStringLiteral("abc")));
    for (int attempt = 0; attempt < 2; ++attempt) {
        QVERIFY(!bench->bridge.closeCheck());
        QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::UnknowError);
        QCOMPARE(bench->bridge.lastErrorText(), QStringLiteral("Paymented summ 'abc' cannot convert form string to double"));
    }
    QVERIFY(bench->driver.journal().isEmpty());
}

void ShtrihFz54OperationsTest::failedCloseKeepsThePayment()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // The first CloseCheck() is refused with 69, the second is accepted.
    bench->driver.setResults(QStringLiteral("CloseCheck()"), {{69, QStringLiteral("Вносимая сумма меньше")}, {0, ""}});
    QVERIFY(bench->bridge.payment(QStringLiteral("5.00")));
    QVERIFY(!bench->bridge.closeCheck());
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::NoPaymentCompleted);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail close check. CloseCheck(): Вносимая сумма меньше(error code = 69)"}));
    QVERIFY(bench->bridge.closeCheck());
    // Both attempts send 5: the amount is given up only after a close that worked, so the caller
    // can repeat closeCheck() without calling payment() again.
    QCOMPARE(bench->sent().filter(QStringLiteral("SetSumm1")), (QStringList{"SetSumm1(double) 5", "SetSumm1(double) 5"}));
}

// newDocument() does the same as cancelCheck(), down to the log lines, so a document left open is
// cancelled before a new one starts.
void ShtrihFz54OperationsTest::cancelAndNewDocument()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge.cancelCheck());
    QVERIFY(bench->bridge.newDocument());
    QCOMPARE(bench->driver.calls(),
             (QStringList{"GetECRStatus()", "CancelCheck()", "GetECRStatus()", "CancelCheck()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT),
             prefixed({"Canceling check", "Check canceled", "Canceling check", "Check canceled"}));
}

void ShtrihFz54OperationsTest::returnOnOwnReturnCheck_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<QString>("sentPrice");
    QTest::addColumn<QString>("total");
    QTest::newRow("one item") << "19.99" << 1 << "19.99" << "19.99";
    // The check is closed with what all the items cost, counted in cents.
    QTest::newRow("three items") << "19.99" << 3 << "19.99" << "59.97";
    // In doubles 0.1 * 3 is 0.30000000000000004, which would not match "0.3". Counting in cents
    // gives 10 * 3 = 30 and from that exactly 0.3.
    QTest::newRow("three items of ten kopecks") << "0.10" << 3 << "0.1" << "0.3";
}

void ShtrihFz54OperationsTest::returnOnOwnReturnCheck()
{
    QFETCH(QString, price);
    QFETCH(int, quantity);
    QFETCH(QString, sentPrice);
    QFETCH(QString, total);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // Opening the return check through the bridge is what makes it the bridge's own. The line
    // printed on it afterwards must not make the bridge forget that.
    QVERIFY(bench->bridge.openCheck(false));
    QVERIFY(bench->bridge.printString(QStringLiteral("Refund")));
    bench->driver.clearJournal();
    bench->fixture.clear();

    QVERIFY(bench->bridge.returnAmount(QStringLiteral("Water"), price, quantity));

    const QStringList item = QStringList{"StringForPrinting = Water", "SetPrice(double) " + sentPrice,
                                         QStringLiteral("Quantity = %1").arg(quantity), "Department = 0"}
        + noTaxes;
    // No CheckType or OpenCheck() appears, since the open check is used. returnAmount() does the
    // rest in one go: it registers the item with its unit price and quantity, then closes the
    // check with the total, so the caller needs neither payment() nor closeCheck().
    QCOMPARE(bench->sent(),
             (QStringList{"GetECRStatus()", "GetECRStatus()"} + item + QStringList{"ReturnSale()"}
              + checkTotal(total)));
    // Two pauses of 500: closing accounts for one, as it does for a sale, and the return itself
    // adds the other.
    QCOMPARE(bench->fixture.waits(), (QList<int>{500, 500}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT).last(),
             prefix + QStringLiteral("Returned: summ '%1', quantity '%2'").arg(price).arg(quantity));
    // Mode 2 instead of 8 means that the document is no longer open.
    QCOMPARE(bench->driver.value(QStringLiteral("ECRMode")).toInt(), 2);
}

// In the first row the register has a document open that this bridge did not open, so the return
// must not be added to it. In the last row mode 2 lets the return past the state check, and it
// then fails on the price.
void ShtrihFz54OperationsTest::returnRefusals_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("error");
    QTest::addColumn<QString>("text");
    QTest::newRow("document it did not open")
        << 8 << "19.99" << int(PrinterDevice::CheckOpenedError) << "Check is opened";
    QTest::newRow("session over 24 hours")
        << 3 << "19.99" << int(PrinterDevice::SessionTimeoutError) << "Session exceeds 24 hours";
    QTest::newRow("decimal comma")
        << 2 << "19,99" << int(PrinterDevice::UnknowError) << "Cannot convert summ from string to double";
}

void ShtrihFz54OperationsTest::returnRefusals()
{
    QFETCH(int, mode);
    QFETCH(QString, price);
    QFETCH(int, error);
    QFETCH(QString, text);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set(QStringLiteral("ECRMode"), mode);

    QVERIFY(!bench->bridge.returnAmount(QStringLiteral("Water"), price, 1));

    QCOMPARE(int(bench->bridge.lastPrinterError()), error);
    QCOMPARE(bench->bridge.lastErrorText(), text);
    // The state is checked before the price, so even the decimal comma costs two status queries.
    // registration() differs here: it rejects such a price before any driver traffic.
    QCOMPARE(bench->driver.calls(), (QStringList{"GetECRStatus()", "GetECRStatus()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({QStringLiteral("Fail return summ '%1', quantity '1'. %2").arg(price, text)}));
}

// Each row is a step after which the bridge must no longer take an open document for its own
// return check.
void ShtrihFz54OperationsTest::ownReturnCheckForgotten_data()
{
    QTest::addColumn<QString>("step");
    QTest::newRow("cancelled") << "cancel";
    QTest::newRow("closed") << "close";
    QTest::newRow("sale check asked for") << "sale";
    QTest::newRow("disabled") << "disable";
}

void ShtrihFz54OperationsTest::ownReturnCheckForgotten()
{
    QFETCH(QString, step);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge.openCheck(false));
    if (step == QLatin1String("cancel"))
        QVERIFY(bench->bridge.cancelCheck());
    else if (step == QLatin1String("close"))
        QVERIFY(bench->bridge.closeCheck());
    else if (step == QLatin1String("sale"))
        QVERIFY(!bench->bridge.openCheck(true));
    else
        bench->bridge.disable();
    // Whoever opened the document now open, it is not this bridge's return check.
    bench->driver.set(QStringLiteral("ECRMode"), 8);
    bench->driver.clearJournal();

    QVERIFY(!bench->bridge.returnAmount(QStringLiteral("Water"), QStringLiteral("19.99"), 1));
    // The same text is expected after disable(), so the status query still works there and it is
    // the open document that stops the return.
    QCOMPARE(bench->bridge.lastErrorText(), QStringLiteral("Check is opened"));
    QCOMPARE(bench->driver.callCount(QStringLiteral("ReturnSale()")), 0);
}

void ShtrihFz54OperationsTest::reports_data()
{
    QTest::addColumn<bool>("fiscalStorage");
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("info");
    // With fiscal storage both reports are followed by this calculation report, made in two steps
    // with a status query before each. Without storage the reports consist of a single command.
    const QStringList calculation = {"GetECRStatus()", "FNBeginCalculationStateReport()", "GetECRStatus()",
                                     "FNBuildCalculationStateReport()"};
    const QStringList calculationLog = {"FNBeginCalculationStateReport", "FNBuildCalculationStateReport"};
    QTest::newRow("X, fiscal storage") << true << false
                                       << QStringList{"GetECRStatus()", "PrintReportWithoutCleaning()"} + calculation
                                       << QStringList{"Xreporting", "Xreport"} + calculationLog
            + QStringList{"X report complite"};
    QTest::newRow("X, no fiscal storage") << false << false
                                          << QStringList{"GetECRStatus()", "PrintReportWithoutCleaning()"}
                                          << QStringList{"Xreporting", "Xreport", "X report complite"};
    // With storage the session is closed by FNCloseSession(), without it by
    // PrintReportWithCleaning(). The closing line in the log is the same for both.
    QTest::newRow("Z, fiscal storage") << true << true << QStringList{"GetECRStatus()", "FNCloseSession()"} + calculation
                                       << QStringList{"ZReporting", "FNCloseSession"} + calculationLog
            + QStringList{"Session closed"};
    QTest::newRow("Z, no fiscal storage") << false << true
                                          << QStringList{"GetECRStatus()", "PrintReportWithCleaning()"}
                                          << QStringList{"ZReporting", "ZReport", "Session closed"};
}

void ShtrihFz54OperationsTest::reports()
{
    QFETCH(bool, fiscalStorage);
    QFETCH(bool, closing);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, info);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect(fiscalStorage));
    // The closing column chooses the operation: true runs the Z report, which ends the session,
    // and false the X report.
    QVERIFY(closing ? bench->bridge.zReport() : bench->bridge.xReport());
    QCOMPARE(bench->driver.calls(), calls);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), prefixed(info));
}

void ShtrihFz54OperationsTest::calculationReportFails()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.setResult(QStringLiteral("FNBeginCalculationStateReport()"), 2, QStringLiteral("Ошибка ФН"));
    QVERIFY(!bench->bridge.xReport());
    QCOMPARE(bench->driver.callCount(QStringLiteral("FNBuildCalculationStateReport()")), 0);
    // The wait before the second step succeeds and empties the text; the
    // printer error stays.
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::UnknowError);
    // mid(2) skips "Xreporting" and "Xreport", the two lines of the report that went through
    // before the storage refused.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT).mid(2),
             prefixed({"FNBeginCalculationStateReport", "FNBuildCalculationStateReport"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), prefixed({"Fail XReport. "}));
}

// With fiscal storage the cash is the content of register 193 less that of 195: (20000 - 5000) /
// 10000 = 1.50. RegisterNumber has to be written before each GetCashReg(), as it selects what is
// read. No status query or pause is involved.
void ShtrihFz54OperationsTest::cashAmount()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.cashRegisters = {{193, 20000}, {195, 5000}};
    QCOMPARE(bench->bridge.cashAmount(), QStringLiteral("1.50"));
    QCOMPARE(bench->sent(), (QStringList{"RegisterNumber = 193", "GetCashReg()", "RegisterNumber = 195", "GetCashReg()"}));
    QVERIFY(bench->fixture.waits().isEmpty());

    // The first read succeeds and the second fails, so the message must name register 195. The
    // result is then the text "-1", which callers have to tell apart from an amount.
    bench->driver.setResults(QStringLiteral("GetCashReg()"), {{0, ""}, {-1, QStringLiteral("Нет связи")}});
    QCOMPARE(bench->bridge.cashAmount(), QStringLiteral("-1"));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail get cash amount for 195 register. GetCashReg(): Нет связи(error code = -1)"}));
}

// Without fiscal storage a single report call supplies both sums, and the cash is Summ1 less
// Summ3: 1250.5 - 250.25 = 1000.25. A failure gives "-1" here as well.
void ShtrihFz54OperationsTest::cashAmountWithoutFiscalStorage()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect(false));
    bench->driver.set({{"Summ1", 1250.5}, {"Summ3", 250.25}});
    QCOMPARE(bench->bridge.cashAmount(), QStringLiteral("1000.25"));
    QCOMPARE(bench->driver.calls(), QStringList{"GetEKLZCode2Report()"});

    bench->driver.setResult(QStringLiteral("GetEKLZCode2Report()"), 160, QStringLiteral("Ошибка ЭКЛЗ"));
    QCOMPARE(bench->bridge.cashAmount(), QStringLiteral("-1"));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail invoke EKLZ method. GetEKLZCode2Report(): Ошибка ЭКЛЗ(error code = 160)"}));
}

void ShtrihFz54OperationsTest::checkInfoAndUnsentCount()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set({{"SessionNumber", 41}, {"OpenDocumentNumber", 7}, {"MessageCount", 3}});
    int session = 0;
    int document = 0;
    QVERIFY(bench->bridge.getCheckInfo(session, document));
    // The driver's session number is raised by one, 41 to 42, while the document number is passed
    // on unchanged.
    QCOMPARE(session, 42);
    QCOMPARE(document, 7);
    QCOMPARE(bench->bridge.countUnsynchronizedWithOFDPayments(), 3);
    QCOMPARE(bench->driver.calls(), (QStringList{"GetECRStatus()", "FNGetInfoExchangeStatus()"}));

    bench->driver.setResult(QStringLiteral("FNGetInfoExchangeStatus()"), -1, QStringLiteral("Нет связи"));
    // 0 is a valid count, meaning that nothing waits to be sent, so a failed query is reported as
    // -1.
    QCOMPARE(bench->bridge.countUnsynchronizedWithOFDPayments(), -1);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail get count unsynchronized payments with OFD. FNGetInfoExchangeStatus(): "
                       "Нет связи(error code = -1)"}));
}

// The last column counts lines of the input, not printed pieces. A line of 39 characters is
// printed whole, while one of 40 is already broken at its space, which moves to the start of the
// second piece: 20 and 20 characters. Without a space the cut falls at 40, so 45 gives 40 and 5.
// "\r\n" counts as one break, and an empty line is printed as a single space so that it still
// takes up a line.
void ShtrihFz54OperationsTest::printString_data()
{
    const QString twenty = QString(20, QLatin1Char('a'));
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("printed");
    QTest::addColumn<int>("lines");
    QTest::newRow("39 characters") << QString(39, QLatin1Char('x')) << QStringList{QString(39, QLatin1Char('x'))} << 1;
    QTest::newRow("40 with a space at 20") << twenty + QLatin1Char(' ') + QString(19, QLatin1Char('b'))
                                           << QStringList{twenty, QLatin1Char(' ') + QString(19, QLatin1Char('b'))} << 1;
    QTest::newRow("45 without spaces") << QString(45, QLatin1Char('y'))
                                       << QStringList{QString(40, QLatin1Char('y')), QString(5, QLatin1Char('y'))} << 1;
    QTest::newRow("line breaks and an empty line") << "a\r\n\nb" << QStringList{"a", " ", "b"} << 3;
    QTest::newRow("empty text") << "" << QStringList{" "} << 1;
}

void ShtrihFz54OperationsTest::printString()
{
    QFETCH(QString, text);
    QFETCH(QStringList, printed);
    QFETCH(int, lines);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());

    QVERIFY(bench->bridge.printString(text));

    QStringList pieces;
    for (const QVariant& piece : bench->driver.written(QStringLiteral("StringForPrinting")))
        pieces << piece.toString();
    QCOMPARE(pieces, printed);
    // One PrintString() for each piece, but the ribbon properties are set once for each input
    // line. For the 45 characters that is two calls and one write of each property.
    QCOMPARE(bench->driver.callCount(QStringLiteral("PrintString()")), printed.size());
    QCOMPARE(bench->driver.written(QStringLiteral("UseReceiptRibbon")).size(), lines);
    QCOMPARE(bench->driver.written(QStringLiteral("UseJournalRibbon")).size(), lines);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), prefixed({"Printing string", "String printed"}));
}

void ShtrihFz54OperationsTest::printStopsAtFailedLine()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // The third result is a success, so a bridge that carried on after the error would show up as
    // a count of 3.
    bench->driver.setResults(QStringLiteral("PrintString()"), {{0, ""}, {107, QStringLiteral("Нет бумаги")}, {0, ""}});
    QVERIFY(!bench->bridge.printString(QStringLiteral("one\ntwo\nthree")));
    // "one" is printed, "two" fails and "three" is not tried, so the text stops at the first error
    // and the lines before it stay on paper.
    QCOMPARE(bench->driver.callCount(QStringLiteral("PrintString()")), 2);
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::NoPaperError);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail print string. PrintString(): Нет бумаги(error code = 107)"}));
}

void ShtrihFz54OperationsTest::feedAndCut()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge.feed());
    QVERIFY(bench->bridge.cut());
    // Both operations write their properties and go straight to the command. There is no status
    // query in the sequence, so neither waits for a running print.
    QCOMPARE(bench->sent(), (QStringList{"StringQuantity = 5", "UseSlipDocument = false", "UseReceiptRibbon = true",
                                         "UseJournalRibbon = false", "FeedDocument()", "CutType = false",
                                         "FeedAfterCut = true", "FeedLineCount = 3", "CutCheck()"}));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), prefixed({"Feed", "Cut"}));
    QVERIFY(bench->fixture.waits().isEmpty());
}

// Both test files define their own main and a prefix of their own, so they are built as two
// separate programs.
QTEST_GUILESS_MAIN(ShtrihFz54OperationsTest)
#include "tst_shtrihfz54operations.moc"
