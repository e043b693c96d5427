/*
 * Runs the front panel's ReportWidget and the sums of ReportSummary against a fake database, in Qt
 * Test. Before each data row of a test a fresh fake is put into InstanceHolder under "database". A
 * test fills the fake, makes a report, calls prepareToShow() with a mode, then reads the table,
 * the totals label, the signals or the queries the fake recorded. The clock stands still on
 * testDay and the rows built here are stamped on that day. Tests that measure geometry or click
 * rows show the widget first, and those that check row heights also wait for settles().
 */
#include "fakefrontpaneldb.h"
#include "signalrecorder.h"

#include <frontpanel/elidedlabel.h>
#include <frontpanel/reportsummary.h>
#include <frontpanel/reportwidget.h>

#include <common/instanceholder.h>
#include <common/utillity.h>
#include <support/eventwaits.h>
#include <support/testclock/testclock.h>
#include <support/layoutprobes.h>

#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTranslator>
#include <QWheelEvent>

#include <functional>

namespace {

// "Today" is the program's clock's, stopped on this day.
const QDate testDay(2026, 3, 5);

// Builds one history row of operator 5. The title is the id in capitals, so a check can tell which
// of the two is shown: "mts" reads "MTS" in the totals by provider. The time, 10:00, lies before
// the noon at which the clock is stopped.
FindedPayment payment(qlonglong ptId, const QString &providerId, PaymentStateCode::CodeId state, double amount,
                      double commission, const QString &account = QString())
{
    // Flags such as amountRead, commissionRead and payOut keep the defaults of FindedPayment, and
    // a test that needs others changes them on the returned copy.
    FindedPayment entry;
    entry.ptId = ptId;
    entry.userId = 5;
    entry.providerId = providerId;
    entry.providerTitle = providerId.toUpper();
    entry.stateId = state;
    entry.dealerToPay = amount;
    entry.dealerCommission = commission;
    entry.postDate = QDateTime(testDay, QTime(10, 0));
    // An empty account adds no field at all, so such a row has an empty fields list, not a field
    // with an empty value.
    if (!account.isEmpty()) {
        FieldShortInfo field;
        field.name = QStringLiteral("account");
        field.value = account;
        entry.fields << field;
    }
    return entry;
}

// Builds one cash movement. The amount is positive both ways and toBox alone gives its direction.
// Of ptId, encId and operationId a test sets at most the one its kind calls for, as that is the id
// the report sends out when the row is clicked.
CashOperation movement(qint64 id, int kind, bool toBox, double amount, qint64 ptId = 0, qint64 encId = 0,
                       qint64 operationId = 0, int userId = 5)
{
    return CashOperation(id, kind, toBox, ptId, QDateTime(testDay, QTime(9, 0)), amount, 0, encId,
                         operationId, userId);
}

// Clicks the middle of column 1 in the given row. visualRect() answers in the viewport's
// coordinates, so the click goes to the viewport and not to the table. The row must be laid out
// and in view, which is why the callers size and show the report first.
void clickRow(QTableWidget *table, int row)
{
    const QRect cell = table->visualRect(table->model()->index(row, 1));
    QTest::mouseClick(table->viewport(), Qt::LeftButton, {}, cell.center());
}

} // namespace

// Qt Test runs the private slots in order and calls init() and cleanup() around each data row, so
// nothing put into the fake by one row is left for the next. A slot named with _data supplies the
// rows of the test it is named after.
class TestReportWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void paymentTotalsByStateGroup();
    void payOutsTotalledApart();
    void paidByProviderLargestFirst();
    void cashByKindAddsUpInCents();
    // Movements the database could not read are said so: no list, no
    // totals, never "no movements" or 0.00.
    void cashNotReadIsNoReport_data();
    void cashNotReadIsNoReport();
    // A payment whose figure was not read says so in its row, is left out
    // of every total, which says it is incomplete; a history not read is no
    // history, never "Paid: 0 for 0.00".
    void paymentFiguresNotReadAreNotSummed_data();
    void paymentFiguresNotReadAreNotSummed();
    void paymentsReportReadsTheOperatorsDay();
    void historyHidesCardNumbers_data();
    void historyHidesCardNumbers();
    void longAccountLeavesTheFiguresInView();
    // On the point's screen, in Russian, every column of the history and
    // every button above it reads whole: figures on a line, a long state or
    // provider over more lines of its row, an account elided with its whole
    // in the tool tip; the title gives way, whole in its tool tip.
    void historyReadsWholeOnASmallScreen();
    // A long history measures the rows it shows, not all of them: whatever
    // scrolls it, the wheel, the scroll bar or the keys, however it is
    // resized or read again, every row in view is as tall as its words,
    // none is cut short of the end, the last is whole at the end and the
    // current row stays in view.
    void longHistoryReadsWholeWherever_data();
    void longHistoryReadsWholeWherever();
    void paymentRowAsksForItsDetails();
    void cashRowAsksForItsDetails_data();
    void cashRowAsksForItsDetails();
    void reversedPeriodIsPutRight();
    void backClosesTheReport_data();
    void backClosesTheReport();
    void enterOpensTheCurrentRow();
    void withoutDatabaseTheReportIsEmpty();

private:
    // Lives as long as the test object, so the directory named by TELLARY_HOME exists through all
    // the tests and is removed at the end.
    QTemporaryDir m_home;
    // Shared with InstanceHolder: the test changes the same object the report reads, even after
    // the report is made, as the "read again" road does.
    QSharedPointer<FakeFrontPanelDb> m_db;
};

void TestReportWidget::initTestCase()
{
    // A failure here stops the whole run, as Qt Test runs no test after a failed initTestCase().
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    // Noon is later than the 9:00 and 10:00 of the rows built above, so they are in the past of
    // the stopped day and inside a period that covers it.
    TestClock::set(QDateTime(testDay, QTime(12, 0)));
}

void TestReportWidget::cleanupTestCase()
{
    TestClock::release();
}

void TestReportWidget::init()
{
    // A new fake for each data row also starts with empty query lists, which is what lets tests
    // count queries from zero.
    m_db = QSharedPointer<FakeFrontPanelDb>::create();
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
}

void TestReportWidget::cleanup()
{
    // A null pointer takes the fake's place, so the holder no longer shares it. The reports are
    // locals of the tests and are gone by now.
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
}

void TestReportWidget::paymentTotalsByStateGroup()
{
    // One payment or more for each group, and one deleted whose 999 would stand out in whichever
    // sum took it in.
    const FindedPaymentList payments{
        payment(1, QStringLiteral("mts"), PaymentStateCode::PsComplete, 100, 2),
        payment(2, QStringLiteral("mts"), PaymentStateCode::PsComplete, 50.1, 1.05),
        payment(3, QStringLiteral("mts"), PaymentStateCode::PsPaying, 30, 0.5),
        payment(4, QStringLiteral("mts"), PaymentStateCode::PsStatus, 10, 0),
        payment(5, QStringLiteral("mts"), PaymentStateCode::PsCheckError, 20, 1),
        payment(6, QStringLiteral("mts"), PaymentStateCode::PsReturned, 40, 0),
        payment(7, QStringLiteral("mts"), PaymentStateCode::PsDeleted, 999, 9),
    };
    const QList<ReportItem> totals = ReportSummary::paymentTotals(payments);

    // The groups come in a fixed order, which other tests rely on by index: paid, in progress,
    // failed, returned. The deleted payment makes no fifth group.
    QCOMPARE(totals.size(), 4);
    QCOMPARE(totals.at(0).caption, QStringLiteral("Paid"));
    QCOMPARE(totals.at(0).count, 2);
    // 100 + 50.1, with commission 2 + 1.05 below. QCOMPARE allows doubles a tiny relative
    // difference, so the binary rounding of the sum does not matter.
    QCOMPARE(totals.at(0).amount, 150.1);
    QCOMPARE(totals.at(0).commission, 3.05);
    // Paying and status states are one group: 30 + 10 = 40 from two payments.
    QCOMPARE(totals.at(1).count, 2);
    QCOMPARE(totals.at(1).amount, 40.0);
    QCOMPARE(totals.at(2).count, 1);
    QCOMPARE(totals.at(2).amount, 20.0);
    QCOMPARE(totals.at(3).count, 1);
    QCOMPARE(totals.at(3).amount, 40.0);
}

void TestReportWidget::payOutsTotalledApart()
{
    // The base of all the pay-outs below, each a copy that changes only what sets it apart.
    // dealerToPay is 0 and the money is in payOutAmount, so a sum that took the wrong field would
    // show.
    FindedPayment paidOut = payment(2, QStringLiteral("grant"), PaymentStateCode::PsComplete, 0, 0);
    paidOut.payOut = true;
    paidOut.payOutAmount = 600;
    // Copied before any state is changed, so it stays complete. The cash flag is what makes it
    // count as paid out.
    FindedPayment handedOut = paidOut;
    handedOut.ptId = 3;
    handedOut.payOutAmount = 700.05;
    handedOut.cashHandedOut = true;
    FindedPayment refused = paidOut;
    refused.ptId = 4;
    refused.stateId = PaymentStateCode::PsPayError;
    FindedPayment paying = paidOut;
    paying.ptId = 5;
    paying.stateId = PaymentStateCode::PsPaying;
    // Copied from handedOut, not from paidOut, so its cash has left the box and it counts, whether
    // or not its order was printed.
    FindedPayment withoutOrder = handedOut;
    withoutOrder.ptId = 6;
    withoutOrder.payOutAmount = 100;
    withoutOrder.cashOutOrder = FindedPayment::CashOutOrder::NotPrinted;
    const FindedPaymentList payments{payment(1, QStringLiteral("mts"), PaymentStateCode::PsComplete, 100, 2), paidOut,
                                     handedOut, refused, paying, withoutOrder};

    // Payments taken leave the paid pay-outs out, the pay-outs count the cash
    // that left the box: paid by the gateway is not yet paid out. One on its
    // way or refused counts with the others, with no cash.
    const QList<ReportItem> totals = ReportSummary::paymentTotals(payments);
    // Three complete pay-outs are in the list, yet the only payment counted here is the mts one.
    QCOMPARE(totals.at(0).count, 1);
    QCOMPARE(totals.at(0).amount, 100.0);
    // The pay-out on its way is counted, but its 600 is not added, as that cash has not moved.
    QCOMPARE(totals.at(1).count, 1);
    QCOMPARE(totals.at(1).amount, 0.0);
    QCOMPARE(totals.at(2).caption, QStringLiteral("Failed"));
    QCOMPARE(totals.at(2).count, 1);
    QCOMPARE(totals.at(2).amount, 0.0);
    const ReportItem payOuts = ReportSummary::payOutTotal(payments);
    QCOMPARE(payOuts.caption, QStringLiteral("Paid out"));
    // 700.05 + 100 = 800.05 from the two whose cash was handed out. The 600 paid by the gateway
    // alone would make it three for 1400.05.
    QCOMPARE(payOuts.count, 2);
    QCOMPARE(payOuts.amount, 800.05);
    // The "grant" rows give no provider line, though three of them are complete: pay-outs are not
    // payments taken.
    QCOMPARE(ReportSummary::paidByProvider(payments).size(), 1);

    // The history reads so.
    m_db->payments = payments;
    // The same list now goes through the widget, so its label and state column are held to the
    // same split as the sums above.
    ReportWidget report;
    report.prepareToShow(ReportWidget::PaymentsReport);
    const QString shown = report.findChild<QLabel *>(QStringLiteral("reportTotals"))->text();
    for (const char *line : {"Paid: 1 for", "In progress: 1 for", "Failed: 1 for", "Paid out: 2 for"})
        QVERIFY2(shown.contains(QLatin1String(line)), qPrintable(shown));
    // The table keeps the order of the database's list, so the states can be compared as one list
    // in the order the payments were given.
    QTableWidget *table = report.table();
    QStringList states;
    for (int row = 0; row < table->rowCount(); ++row)
        states << table->item(row, 6)->text();
    QCOMPARE(states, (QStringList{"Paid", "Paid by the gateway, cash not handed out", "Paid out", "Payment failed",
                                  "Paying", "Paid out, cash-out order not printed"}));
}

void TestReportWidget::paidByProviderLargestFirst()
{
    // The largest amount belongs to a failed payment, and the largest single paid one to tele2, so
    // neither may decide the order.
    const FindedPaymentList payments{
        payment(1, QStringLiteral("mts"), PaymentStateCode::PsComplete, 100, 2),
        payment(2, QStringLiteral("tele2"), PaymentStateCode::PsComplete, 300, 3),
        payment(3, QStringLiteral("mts"), PaymentStateCode::PsComplete, 250, 2),
        payment(4, QStringLiteral("beeline"), PaymentStateCode::PsPayError, 1000, 0),
    };
    const ReportProviderItemList items = ReportSummary::paidByProvider(payments);

    // Two lines, not three: beeline's 1000 was never paid.
    QCOMPARE(items.size(), 2);
    // The order goes by the provider's sum: 100 + 250 = 350 for mts stands before 300 for tele2.
    QCOMPARE(items.at(0).providerId, QStringLiteral("mts"));
    QCOMPARE(items.at(0).providerName, QStringLiteral("MTS"));
    QCOMPARE(items.at(0).count, 2);
    QCOMPARE(items.at(0).amount, 350.0);
    QCOMPARE(items.at(0).commission, 4.0);
    QCOMPARE(items.at(1).providerId, QStringLiteral("tele2"));
}

void TestReportWidget::cashByKindAddsUpInCents()
{
    // One movement or more of each of four kinds, in both directions. The amounts are chosen so
    // that the whole comes to nothing, while 0.1 + 0.2 is not exactly 0.3 in a double.
    const QList<CashOperation> operations{
        movement(1, 0, true, 0.1, 11), movement(2, 0, true, 0.2, 12), movement(3, 1, false, 20, 13),
        movement(4, 4, true, 500, 0, 0, 3), movement(5, 5, false, 480.3, 0, 2),
    };
    const QList<ReportItem> items = ReportSummary::cashByKind(operations);

    // Five movements make four lines, as the two payments taken share kind 0.
    QCOMPARE(items.size(), 4);
    QCOMPARE(items.at(0).caption, QStringLiteral("Payments taken"));
    QCOMPARE(items.at(0).count, 2);
    QCOMPARE(items.at(0).amount, 0.3);
    QCOMPARE(items.at(1).caption, QStringLiteral("Refunds"));
    QCOMPARE(items.at(2).caption, QStringLiteral("Cash-ins"));
    QCOMPARE(items.at(3).caption, QStringLiteral("Encashments"));
    QCOMPARE(items.at(3).amount, 480.3);
    // 0.3 in, 20 out, 500 in, 480.3 out: nothing left over, to the cent.
    QCOMPARE(Utillity::toCents(ReportSummary::cashNet(operations)), qint64(0));
}

void TestReportWidget::cashNotReadIsNoReport_data()
{
    // The two reads fail apart from each other: the list of movements and the amount in the box
    // each have their own flag and their own text.
    QTest::addColumn<bool>("movementsRead");
    QTest::addColumn<bool>("boxRead");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("totals");

    // The box figure is not worked out from the movements: 500.00 came in, while 290.50 is what
    // the database says is there.
    QTest::newRow("read") << true << true << 1
                          << "Cash-ins: 1 for 500.00 ₽\n\nIn minus out: 500.00 ₽\nIn the cash box now: 290.50 ₽";
    QTest::newRow("movements not read")
        << false << true << 0
        << "The cash movements of this period could not be read from the database\n\nIn the cash box now: 290.50 ₽";
    // With neither figure read, both lines say so and the label holds no number at all.
    QTest::newRow("nothing read") << false << false << 0
                                  << "The cash movements of this period could not be read from the database\n\n"
                                     "In the cash box now: could not be read from the database";
}

void TestReportWidget::cashNotReadIsNoReport()
{
    QFETCH(bool, movementsRead);
    QFETCH(bool, boxRead);
    QFETCH(int, rows);
    QFETCH(QString, totals);
    // The same movement is there for each data row, and only the flags differ, so an empty table
    // comes from the failed read and not from an empty period.
    m_db->operations = {movement(1, 4, true, 500, 0, 0, 3)};
    m_db->cashReportsRead = movementsRead;
    m_db->amountInCashBox = 290.5;
    m_db->amountInCashBoxRead = boxRead;

    ReportWidget report;
    report.prepareToShow(ReportWidget::CashReport);

    QCOMPARE(report.table()->rowCount(), rows);
    // The list the report hands out must agree with the table: no movement may be kept there when
    // the read failed.
    QCOMPARE(report.cashOperations().size(), rows);
    QCOMPARE(report.findChild<QLabel *>(QStringLiteral("reportTotals"))->text(), totals);
}

void TestReportWidget::paymentFiguresNotReadAreNotSummed_data()
{
    QTest::addColumn<bool>("paymentsRead");
    QTest::addColumn<QStringList>("amounts");
    QTest::addColumn<QString>("totals");

    // The words added to a total that left payments out. The same text follows state, pay-out and
    // provider lines, with its own count in each.
    const auto incomplete = [](int count) {
        return QStringLiteral(" and %1 not counted: their amount or commission could not be read from the database, "
                              "the total is incomplete")
            .arg(count);
    };
    // A group with no payments at all is a plain zero with no warning, which keeps it apart from a
    // group whose figures were not read.
    const QString none = QStringLiteral(": 0 for 0.00 ₽\n    commission 0.00 ₽\n");
    // Of the three complete mts and tele2 payments, one has both figures, so "Paid" is 1 for
    // 100.00 and 2 are not counted. The 50.00 is left out too, since its commission is missing. By
    // provider the two fall apart: one is missing under MTS and one under TELE2. The pay-out is
    // missed only in its own line.
    QTest::newRow("rows not read") << true
                                   << QStringList{"100.00|2.00", "could not be read|0.00", "50.00|could not be read",
                                                  "could not be read|0.00"}
                                   << "Paid: 1 for 100.00 ₽" + incomplete(2) + "\n    commission 2.00 ₽\nIn progress"
                                          + none + "Failed" + none + "Returned" + none + "Paid out: 0 for 0.00 ₽"
                                          + incomplete(1) + "\n\nPaid by provider:\nMTS: 1 for 100.00 ₽"
                                          + incomplete(1) + "\nTELE2: 0 for 0.00 ₽" + incomplete(1);
    // An unread history gives one sentence in place of the group lines, and an empty table.
    QTest::newRow("history not read") << false << QStringList()
                                      << "The payments of this period could not be read from the database";
}

void TestReportWidget::paymentFiguresNotReadAreNotSummed()
{
    QFETCH(bool, paymentsRead);
    QFETCH(QStringList, amounts);
    QFETCH(QString, totals);
    // The amount is 0 and only the flag tells it from a real zero, so a cell reading 0.00 would
    // mean that the flag was ignored.
    FindedPayment unread = payment(2, QStringLiteral("tele2"), PaymentStateCode::PsComplete, 0, 0);
    unread.amountRead = false;
    FindedPayment commissionUnread = payment(3, QStringLiteral("mts"), PaymentStateCode::PsComplete, 50, 0);
    commissionUnread.commissionRead = false;
    // Complete and handed out, so it would be counted as paid out if its amount were known.
    FindedPayment payOut = payment(4, QStringLiteral("grant"), PaymentStateCode::PsComplete, 0, 0);
    payOut.payOut = true;
    payOut.cashHandedOut = true;
    payOut.amountRead = false;
    m_db->payments = {payment(1, QStringLiteral("mts"), PaymentStateCode::PsComplete, 100, 2), unread,
                      commissionUnread, payOut};
    m_db->paymentsRead = paymentsRead;

    ReportWidget report;
    report.prepareToShow(ReportWidget::PaymentsReport);
    // Each row is shown as "amount|commission", so one comparison covers both cells and the number
    // of rows.
    QStringList shown;
    for (int row = 0; row < report.table()->rowCount(); ++row)
        shown << report.table()->item(row, 4)->text() + '|' + report.table()->item(row, 5)->text();
    QCOMPARE(shown, amounts);
    // The unread payments stay in the report's own list, as they do in the table. Only the sums
    // leave them out.
    QCOMPARE(report.payments().size(), amounts.size());
    QCOMPARE(report.findChild<QLabel *>(QStringLiteral("reportTotals"))->text(), totals);
}

void TestReportWidget::paymentsReportReadsTheOperatorsDay()
{
    // Given with the newer id first. The rows are expected in this order, as the database gives
    // them.
    m_db->payments = {payment(2, QStringLiteral("mts"), PaymentStateCode::PsComplete, 100, 2, QStringLiteral("79161234567")),
                      payment(1, QStringLiteral("mts"), PaymentStateCode::PsPayError, 5, 0, QStringLiteral("79160000000"))};
    ReportWidget report;
    report.prepareToShow(ReportWidget::PaymentsReport);

    // One call of prepareToShow() reads the history once. A second read would show here as a
    // second query.
    QCOMPARE(m_db->paymentQueries.size(), 1);
    const FakeFrontPanelDb::PaymentQuery query = m_db->paymentQueries.first();
    QCOMPARE(query.userId, -1);
    QCOMPARE(query.onlyCheck, false);
    QCOMPARE(query.limit, 0);
    // The period starts at midnight of the stopped day. For its end only the date is checked, so
    // the time of day at which it closes is left open.
    QCOMPARE(query.from, QDateTime(QDate(2026, 3, 5), QTime(0, 0)));
    QCOMPARE(query.to.date(), QDate(2026, 3, 5));
    // At least one state of each group in the totals must be asked for, or that group would always
    // stand at zero. Deleted payments are not even read.
    for (PaymentStateCode::CodeId state : {PaymentStateCode::PsComplete, PaymentStateCode::PsPrepared,
                                           PaymentStateCode::PsStatus, PaymentStateCode::PsPayError,
                                           PaymentStateCode::PsReturned})
        QVERIFY(query.states.contains(state));
    QVERIFY(!query.states.contains(PaymentStateCode::PsDeleted));

    QTableWidget *table = report.table();
    QCOMPARE(table->rowCount(), 2);
    // The columns other tests use by number: 1 is the payment's id, 2 the provider, 3 the account,
    // 4 the amount, 5 the commission and 6 the state.
    QCOMPARE(table->item(0, 1)->text(), QStringLiteral("2"));
    QCOMPARE(table->item(0, 3)->text(), QStringLiteral("79161234567"));
    QCOMPARE(table->item(0, 4)->text(), QStringLiteral("100.00"));
    QCOMPARE(table->item(1, 6)->text(), QStringLiteral("Payment failed"));
    const QString totals = report.findChild<QLabel *>(QStringLiteral("reportTotals"))->text();
    QVERIFY(totals.contains(QStringLiteral("Paid: 1 for")));
    QVERIFY(totals.contains(QStringLiteral("Failed: 1 for")));
}

void TestReportWidget::historyHidesCardNumbers_data()
{
    QTest::addColumn<QString>("card");
    QTest::addColumn<QString>("masked");
    // Of 16 digits the first six and the last four stay and six stars stand for the rest: 6 + 6 +
    // 4 = 16. In the second row the spaces are dropped before the digits are counted.
    QTest::newRow("check digit right") << "4276123456781235" << "427612******1235";
    // A card typed wrong is hidden all the same.
    QTest::newRow("check digit wrong") << "4111 1111 1111 1112" << "411111******1112";
}

void TestReportWidget::historyHidesCardNumbers()
{
    QFETCH(QString, card);
    QFETCH(QString, masked);
    // The scheme belongs to the provider id the payment carries, and is put in before
    // prepareToShow() so that it is there when the history is read.
    m_db->schemes.insert(QStringLiteral("card"), {QStringLiteral("cardtransfer")});
    m_db->payments = {payment(3, QStringLiteral("card"), PaymentStateCode::PsComplete, 1000, 10, card)};
    ReportWidget report;
    report.prepareToShow(ReportWidget::PaymentsReport);

    QCOMPARE(report.table()->item(0, 3)->text(), masked);
    // The payments the report hands out are masked as well as the cell, so code that takes them
    // from the report does not get the whole number.
    QCOMPARE(report.payments().first().fields.first().value, masked);
}

void TestReportWidget::longAccountLeavesTheFiguresInView()
{
    // The 60 repeated digits have no break in them, so the account cannot be made to fit by
    // wrapping.
    const QString account = QStringLiteral("Account 40817810%1 of a customer with a long reference").arg(
        QString(QLatin1Char('7')).repeated(60));
    m_db->payments = {payment(4, QStringLiteral("bank"), PaymentStateCode::PsComplete, 1234.5, 12, account)};
    ReportWidget report;
    report.resize(1000, 600);
    report.show();
    report.prepareToShow(ReportWidget::PaymentsReport);
    QVERIFY(QTest::qWaitForWindowExposed(&report, TestSupport::untilTheTestTimesOut));

    QTableWidget *table = report.table();
    // The item holds the whole account. The cut is made only when the cell is painted, so text()
    // cannot show it and the column's width is measured below instead.
    QCOMPARE(table->item(0, 3)->text(), account);
    QCOMPARE(table->item(0, 3)->toolTip(), account);
    QCOMPARE(table->item(0, 2)->toolTip(), QStringLiteral("BANK"));
    // Amount, commission and state lie whole inside the list, with no scrolling.
    const int visible = table->viewport()->width();
    // The right edge of each column, in viewport coordinates, is its left edge plus its width. At
    // 1000 pixels the long account must take nothing from these three.
    for (int column : {4, 5, 6}) {
        const int right = table->columnViewportPosition(column) + table->columnWidth(column);
        QVERIFY2(right <= visible, qPrintable(QStringLiteral("column %1 ends at %2 of %3").arg(column).arg(right).arg(visible)));
    }
    // A range of 0 means that the columns together are no wider than the viewport.
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    // The account is elided, not cut.
    QVERIFY(table->columnWidth(3) < table->fontMetrics().horizontalAdvance(account));
    QCOMPARE(table->textElideMode(), Qt::ElideRight);
}

void TestReportWidget::historyReadsWholeOnASmallScreen()
{
    QTranslator russian;
    // The path is taken from the environment, so without TELLARY_BUILD_DIR, or without the built
    // translation in it, the test stops here.
    QVERIFY(russian.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    // Installed before the report is made, so that the captions it sets while it is being built
    // are already Russian.
    QCoreApplication::installTranslator(&russian);
    // A QVERIFY that fails returns from the function at once. The guard takes the translator away
    // on that path too, or the next tests would compare English texts with Russian ones.
    const auto uninstall = qScopeGuard([&russian] { QCoreApplication::removeTranslator(&russian); });
    FindedPayment paidOut = payment(6, QStringLiteral("grant"), PaymentStateCode::PsComplete, 0, 0);
    paidOut.payOut = true;
    paidOut.payOutAmount = 15000;
    FindedPayment water = payment(5, QStringLiteral("water"), PaymentStateCode::PsComplete, 12345.67, 123.45,
                                  QStringLiteral("408178100999100043121234"));
    water.providerTitle = QStringLiteral("Водоканал Гаврилов-Ям, холодное и горячее водоснабжение");
    // Makes the state text of this row another one than that of a plain paid payment, so the state
    // column has more than the shortest words to fit.
    water.receiptNotPrinted = true;
    m_db->payments = {paidOut, water, payment(4, QStringLiteral("mts"), PaymentStateCode::PsCheckError, 100, 0)};
    ReportWidget report;
    // The reports' page of a 1024 x 768 window.
    report.resize(1024, 720);
    report.show();
    report.prepareToShow(ReportWidget::PaymentsReport);
    // Their day, whenever the day turns.
    report.setPeriod(water.postDate.date(), water.postDate.date());
    QVERIFY(QTest::qWaitForWindowExposed(&report, TestSupport::untilTheTestTimesOut));
    // Column widths and row heights are read only once the layout has come to rest, as a value
    // taken earlier could still change.
    QVERIFY(settles(&report));

    QTableWidget *table = report.table();
    QCOMPARE(table->rowCount(), 3);
    QCOMPARE(table->horizontalScrollBar()->maximum(), 0);
    // The last column ends exactly at the viewport's edge: nothing is cut off and no strip is left
    // empty.
    QCOMPARE(table->columnViewportPosition(6) + table->columnWidth(6), table->viewport()->width());
    const QFontMetrics letters(table->font());
    // The room for words in a cell, as the style leaves it.
    const int margins = 2 * (table->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, table) + 1);
    // Three rules by column: the account (3) may be elided but has its whole in the tool tip, the
    // provider (2) and the state (6) may wrap, and the others must fit on one line.
    for (int column = 0; column < table->columnCount(); ++column) {
        const QString caption = table->horizontalHeaderItem(column)->text();
        QVERIFY2(table->columnWidth(column) >= table->horizontalHeader()->sectionSizeHint(column), qPrintable(caption));
        for (int row = 0; row < table->rowCount(); ++row) {
            const QString text = table->item(row, column)->text();
            const QString where = caption + QLatin1String(": ") + text;
            // The words get less than the column: with a style metric of 2, the margins are 2 * (2
            // + 1) = 6 pixels, so a column of 100 leaves 94.
            const int room = table->columnWidth(column) - margins;
            if (column == 3) {
                QVERIFY2(table->item(row, column)->toolTip() == text, qPrintable(where));
                continue;
            }
            if (column != 2 && column != 6) {
                QVERIFY2(letters.horizontalAdvance(text) <= room, qPrintable(where));
                continue;
            }
            // Wraps the text in a rectangle as wide as the cell and far higher than needed, so the
            // height that comes back is that of all its lines.
            const int lines = letters.boundingRect(QRect(0, 0, room, 10000), Qt::TextWordWrap, text).height();
            QVERIFY2(lines <= table->rowHeight(row), qPrintable(where));
        }
    }
    QCOMPARE(table->item(0, 6)->text(), QStringLiteral("Выплачено шлюзом, наличные не выданы"));
    // Long enough to need more than one line here, and given them.
    QVERIFY(letters.horizontalAdvance(table->item(1, 2)->text()) > table->columnWidth(2));
    // Guards the test itself: if the name fitted on one line, the checks of wrapped text above
    // would prove nothing.
    QVERIFY(table->rowHeight(1) >= 2 * letters.height());

    // A button narrower than its size hint would cut its caption, and Russian captions can be
    // longer than the English ones.
    for (const QPushButton *button : report.findChildren<QPushButton *>())
        QVERIFY2(button->width() >= button->sizeHint().width(), qPrintable(button->text()));
    const auto *title = report.findChild<ElidedLabel *>(QStringLiteral("reportTitle"));
    QVERIFY(title);
    QCOMPARE(title->text(), QStringLiteral("История платежей"));
    QCOMPARE(title->toolTip(), title->text());
    // The title may be elided, but not down to nothing: at least its first three letters must
    // still be seen, while text() and the tool tip keep the whole.
    QVERIFY(title->shownText().startsWith(QStringLiteral("Ист")));
}

void TestReportWidget::longHistoryReadsWholeWherever_data()
{
    QTest::addColumn<QString>("road");
    // Whether the road moves the current row, which it brings into view.
    QTest::addColumn<bool>("byKeys");
    // On these roads the current row may be left out of view: the wheel and the scroll bar move
    // only the view, and the others move neither on purpose.
    for (const char *road : {"wheel up", "wheel down to the end", "scroll bar to its end", "resized", "read again",
                             "sorted", "a row's words changed"})
        QTest::newRow(road) << QString::fromLatin1(road) << false;
    for (const char *road : {"down key", "up key", "page down to the end", "page up to the start", "ctrl+end",
                             "ctrl+home", "down key, the current row out of view"})
        QTest::newRow(road) << QString::fromLatin1(road) << true;
}

void TestReportWidget::longHistoryReadsWholeWherever()
{
    QFETCH(QString, road);
    QFETCH(bool, byKeys);
    const QString longName = QStringLiteral("Vodokanal Gavrilov-Yam, cold and hot water supply of the district");
    // Makes 400 payments where the one numbered n is in row n - 1. Each longEvery-th has a long
    // provider name, and each seventh is a pay-out with a long state, so tall and low rows are
    // mixed all through the list.
    const auto history = [&longName](int longEvery) {
        FindedPaymentList payments;
        for (int number = 1; number <= 400; ++number) {
            FindedPayment entry = payment(number, QStringLiteral("water"), PaymentStateCode::PsComplete, number, 1);
            if (number % longEvery == 0)
                entry.providerTitle = longName;
            if (number % 7 == 0) {
                entry.payOut = true;
                entry.payOutAmount = number;
            }
            payments << entry;
        }
        return payments;
    };
    // Long names are in rows 2, 5, 8 and so on. The "read again" road later moves them by using 2
    // in place of 3.
    m_db->payments = history(3);
    ReportWidget report;
    report.resize(1024, 720);
    report.show();
    report.prepareToShow(ReportWidget::PaymentsReport);
    QVERIFY(QTest::qWaitForWindowExposed(&report, TestSupport::untilTheTestTimesOut));
    QVERIFY(settles(&report));

    QTableWidget *table = report.table();
    QScrollBar *bar = table->verticalScrollBar();
    QCOMPARE(table->rowCount(), 400);
    // Row 2 holds payment 3, the first with a long name, and row 0 a short one. Equal heights
    // would mean that wrapping made no difference and the test had nothing to find.
    QVERIFY(table->rowHeight(2) > table->rowHeight(0));
    // What is wrong with the rows in view: a row not as tall as its words
    // need, a row cut at the top short of the end, the last row cut at the
    // end, the current row out of view.
    const auto faults = [table, bar, byKeys] {
        QStringList faults;
        const int height = table->viewport()->height();
        const int top = table->rowAt(0);
        // Walks from the row at the top edge to the last one that begins inside the viewport.
        // rowAt() gives -1 when there is no row, and the loop then does not run.
        for (int row = top; row >= 0 && row < table->rowCount() && table->rowViewportPosition(row) < height; ++row) {
            // As tall as the table makes a row it sizes to its contents.
            const int fitted = qMax(static_cast<QAbstractItemView *>(table)->sizeHintForRow(row),
                                    table->verticalHeader()->sectionSizeHint(row));
            if (table->rowHeight(row) != fitted)
                faults << QStringLiteral("row %1 %2 high, %3 fits").arg(row).arg(table->rowHeight(row)).arg(fitted);
        }
        // Short of the end a row must start exactly at the top edge. At the end the last row is
        // set against the bottom edge instead, and the top one may be cut.
        if (bar->value() < bar->maximum() && table->rowViewportPosition(top) != 0)
            faults << QStringLiteral("row %1 cut at the top").arg(top);
        const int last = table->rowCount() - 1;
        if (bar->value() == bar->maximum()) {
            if (table->rowViewportPosition(last) + table->rowHeight(last) != height)
                faults << QStringLiteral("the last row not at the end");
            // The scroll bar's last step shows the last page's rows whole,
            // and no step is spare.
            const int lastPageTop = bar->maximum();
            if (table->rowViewportPosition(lastPageTop) < 0
                || (lastPageTop > 0 && table->rowViewportPosition(lastPageTop - 1) >= 0))
                faults << QStringLiteral("the scroll bar ends at row %1").arg(lastPageTop);
        }
        // Asked only of the roads by keys. The whole rectangle has to lie inside the viewport, so
        // a current row that is half in view is a fault as well.
        const QRect current = table->visualRect(table->currentIndex());
        if (byKeys && table->currentRow() >= 0 && !table->viewport()->rect().contains(current))
            faults << QStringLiteral("current row %1 out of view").arg(table->currentRow());
        return faults.join(QStringLiteral("; "));
    };
    // Turns the wheel over the middle of the list. 120 is one notch, and a positive number of
    // notches goes up towards the first row.
    const auto wheel = [table](int notches) {
        const QPoint middle = table->viewport()->rect().center();
        QWheelEvent turn(middle, table->viewport()->mapToGlobal(middle), QPoint(), QPoint(0, 120 * notches),
                         Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(table->viewport(), &turn);
    };
    // Keys go to the table itself, which has the focus, while the wheel and the mouse are sent to
    // its viewport.
    const auto key = [table](Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(table, key, modifiers);
    };
    QCOMPARE(faults(), QString());

    // From the middle, the first row in view current, rows out of view
    // never measured yet.
    bar->setValue(bar->maximum() / 2);
    QVERIFY(settles(&report));
    table->setFocus();
    // The keys move on from the current row, so it is set in view first. Otherwise the first key
    // would also have to bring it back.
    table->setCurrentCell(table->rowAt(0), 1);
    QVERIFY(settles(&report));
    QCOMPARE(faults(), QString());
    const int last = table->rowCount() - 1;
    // Each step of the road, done until it says it is done.
    std::function<bool()> step;
    if (road == QLatin1String("wheel up")) {
        // The counter is kept inside the lambda and lives on from call to call in the
        // std::function, which is why the lambda is mutable. Each call is one notch, so the rows
        // are checked after every one and not only at the end.
        step = [&, turns = 0]() mutable { wheel(1); return ++turns == 30; };
    } else if (road == QLatin1String("wheel down to the end")) {
        step = [&] { wheel(-1); return bar->value() == bar->maximum(); };
    } else if (road == QLatin1String("scroll bar to its end")) {
        step = [&] { bar->triggerAction(QAbstractSlider::SliderToMaximum); return true; };
    } else if (road == QLatin1String("down key")) {
        step = [&, presses = 0]() mutable { key(Qt::Key_Down); return ++presses == 40; };
    } else if (road == QLatin1String("up key")) {
        step = [&, presses = 0]() mutable { key(Qt::Key_Up); return ++presses == 40; };
    } else if (road == QLatin1String("page down to the end")) {
        // How many pages it takes depends on the row heights, so the road ends when the last row
        // becomes current and not after a fixed number.
        step = [&] { key(Qt::Key_PageDown); return table->currentRow() == last; };
    } else if (road == QLatin1String("page up to the start")) {
        // Starts from the very end so that paging up crosses the whole history. This jump is not
        // checked by itself.
        key(Qt::Key_End, Qt::ControlModifier);
        step = [&] { key(Qt::Key_PageUp); return table->currentRow() == 0; };
    } else if (road == QLatin1String("ctrl+end")) {
        step = [&] { key(Qt::Key_End, Qt::ControlModifier); return true; };
    } else if (road == QLatin1String("ctrl+home")) {
        key(Qt::Key_End, Qt::ControlModifier);
        step = [&] { key(Qt::Key_Home, Qt::ControlModifier); return true; };
    } else if (road == QLatin1String("down key, the current row out of view")) {
        // The wheel takes the current row out of view below; narrower, the
        // rows above it take more lines; Down brings the next row into view.
        for (int turns = 0; turns < 20; ++turns)
            wheel(1);
        // A narrower window wraps more words, so the rows between the view and the current row
        // change height while they are out of sight.
        report.resize(700, 720);
        QVERIFY(settles(&report));
        // Checks the premise: the last row in view is still above the current one, or the Down key
        // would have nothing to bring back.
        QVERIFY(table->rowAt(table->viewport()->height() - 1) < table->currentRow());
        step = [&] { key(Qt::Key_Down); return true; };
    } else if (road == QLatin1String("resized")) {
        // Narrower, wider, then narrowest: one size for each call, done when the list is empty.
        // Rows must shrink back as well as grow.
        step = [&, sizes = QList<QSize>{{800, 600}, {1024, 720}, {700, 768}}]() mutable {
            report.resize(sizes.takeFirst());
            return sizes.isEmpty();
        };
    } else if (road == QLatin1String("sorted")) {
        step = [&] {
            // Sorting by state moves the items between rows, while the heights belong to the rows,
            // so a height kept from before would fit other words.
            table->sortItems(6);
            return true;
        };
    } else if (road == QLatin1String("a row's words changed")) {
        step = [&] {
            // Looks for a row in view with a short name. Only each third name is long, so the
            // search goes on by one row at most.
            int row = table->rowAt(0);
            while (table->item(row, 2)->text() == longName)
                ++row;
            table->item(row, 2)->setText(longName);
            return true;
        };
    } else if (road == QLatin1String("read again")) {
        // The long names on other rows.
        step = [&] {
            // Rows 1, 3, 5 and so on now have the long names. The number of rows is the same, so
            // only the words tell that the heights must be found again.
            m_db->payments = history(2);
            report.reload();
            return true;
        };
    }
    QVERIFY(step);
    // The rows in view are checked after each step and not only at the end, since a wrong height
    // could be put right by a later step. The limit of 200 turns a road that never reaches its end
    // into a failure instead of an endless loop.
    for (int steps = 1;; ++steps) {
        QVERIFY(steps <= 200);
        const bool done = step();
        QVERIFY(settles(&report));
        QVERIFY2(faults().isEmpty(), qPrintable(QStringLiteral("step %1: %2").arg(steps).arg(faults())));
        if (done)
            break;
    }
    // Row 1 holds payment 2, short in the first history and long in the second, so this shows that
    // the new list was read.
    if (road == QLatin1String("read again"))
        QCOMPARE(table->item(1, 2)->text(), longName);
}

void TestReportWidget::paymentRowAsksForItsDetails()
{
    FindedPayment other = payment(8, QStringLiteral("mts"), PaymentStateCode::PsComplete, 1, 0);
    // Unlike the 5 of the other row, so the signal has to carry the operator of the clicked
    // payment. The ids are 9 and 8, so a mix-up of the rows would show as well.
    other.userId = 9;
    m_db->payments = {payment(9, QStringLiteral("mts"), PaymentStateCode::PsComplete, 1, 0), other};
    ReportWidget report;
    SignalRecorder window;
    // The signal is named by its text, so a misspelt or changed signature is found only at run
    // time, and this check is what finds it.
    QVERIFY(SignalRecorder::link(&report, SIGNAL(showPaymentInfo(qlonglong, int)), &window,
                                 SLOT(onPayment(qlonglong, int))));
    report.resize(1280, 800);
    report.show();
    report.prepareToShow(ReportWidget::PaymentsReport);

    clickRow(report.table(), 1);

    QCOMPARE(window.calls, QStringList{QStringLiteral("payment")});
    QCOMPARE(window.id, 8);
    QCOMPARE(window.userId, 9);
}

void TestReportWidget::cashRowAsksForItsDetails_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("call");
    QTest::addColumn<qlonglong>("id");

    // The ids are those of what the movement belongs to, not of the movement: the rows are
    // movements 30, 29 and 28, and the signals must carry 4, 12 and 77.
    QTest::newRow("encashment") << 0 << "id" << 4LL;
    QTest::newRow("cash-in") << 1 << "id" << 12LL;
    QTest::newRow("payment") << 2 << "payment" << 77LL;
}

void TestReportWidget::cashRowAsksForItsDetails()
{
    QFETCH(int, row);
    QFETCH(QString, call);
    QFETCH(qlonglong, id);
    m_db->operations = {movement(30, 5, false, 700, 0, 4), movement(29, 4, true, 500, 0, 0, 12),
                        movement(28, 0, true, 200, 77, 0, 0, 6)};
    ReportWidget report;
    // One recorder for each signal, so it is seen which signal came and not only that one did.
    SignalRecorder encashments;
    SignalRecorder cashIns;
    SignalRecorder payments;
    QVERIFY(SignalRecorder::link(&report, SIGNAL(showEncashmentInfo(qlonglong)), &encashments, SLOT(onId(qlonglong))));
    QVERIFY(SignalRecorder::link(&report, SIGNAL(showCashRefillInfo(qlonglong)), &cashIns, SLOT(onId(qlonglong))));
    QVERIFY(SignalRecorder::link(&report, SIGNAL(showPaymentInfo(qlonglong, int)), &payments,
                                 SLOT(onPayment(qlonglong, int))));
    report.resize(1280, 800);
    report.show();
    report.prepareToShow(ReportWidget::CashReport);
    QCOMPARE(m_db->operationQueries.size(), 1);
    QCOMPARE(report.table()->rowCount(), 3);

    clickRow(report.table(), row);

    const SignalRecorder &expected = row == 0 ? encashments : row == 1 ? cashIns : payments;
    // Exactly one call over the three: a click that sent the right signal and another one besides
    // would fail here.
    QCOMPARE(encashments.calls.size() + cashIns.calls.size() + payments.calls.size(), 1);
    QCOMPARE(expected.calls, QStringList{call});
    QCOMPARE(expected.id, id);
    // Only the payment signal carries an operator. 6 is not the 5 that movement() gives by
    // default, so it must come from the row.
    if (row == 2)
        QCOMPARE(expected.userId, 6);
}

void TestReportWidget::reversedPeriodIsPutRight()
{
    ReportWidget report;
    report.prepareToShow(ReportWidget::CashReport);
    // Forgets the query of prepareToShow(), so that the count below is that of setPeriod() alone.
    m_db->operationQueries.clear();

    report.setPeriod(QDate(2024, 5, 10), QDate(2024, 5, 1));

    QCOMPARE(report.periodFrom(), QDate(2024, 5, 1));
    QCOMPARE(report.periodTo(), QDate(2024, 5, 10));
    // One read for the change of both dates. Setting them one after the other with a read each
    // would give two, the first for a period nobody asked for.
    QCOMPARE(m_db->operationQueries.size(), 1);
    // The database is asked for the days in the right order too, not only the report's own two
    // dates.
    QCOMPARE(m_db->operationQueries.first().first, QDateTime(QDate(2024, 5, 1), QTime(0, 0)));
    QCOMPARE(m_db->operationQueries.first().second.date(), QDate(2024, 5, 10));
}

void TestReportWidget::backClosesTheReport_data()
{
    QTest::addColumn<bool>("byKey");
    QTest::newRow("back button") << false;
    QTest::newRow("escape") << true;
}

void TestReportWidget::backClosesTheReport()
{
    QFETCH(bool, byKey);
    ReportWidget report;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&report, SIGNAL(closeReport()), &window, SLOT(onVoid())));
    report.show();

    // The key is pressed on the table, not on the report, so escape has to work while the list has
    // the focus.
    if (byKey)
        QTest::keyClick(report.table(), Qt::Key_Escape);
    else
        QTest::mouseClick(report.findChild<QPushButton *>(QStringLiteral("closeReportButton")), Qt::LeftButton);

    // Either way closeReport() comes once and only once.
    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
}

void TestReportWidget::enterOpensTheCurrentRow()
{
    m_db->payments = {payment(9, QStringLiteral("mts"), PaymentStateCode::PsComplete, 1, 0),
                      payment(8, QStringLiteral("mts"), PaymentStateCode::PsPayError, 1, 0)};
    ReportWidget report;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&report, SIGNAL(showPaymentInfo(qlonglong, int)), &window,
                                 SLOT(onPayment(qlonglong, int))));
    report.resize(1280, 800);
    report.show();
    // Waits for the window to be active, as a widget gets the keyboard focus only in an active
    // window.
    QVERIFY(QTest::qWaitForWindowActive(&report, TestSupport::untilTheTestTimesOut));
    report.prepareToShow(ReportWidget::PaymentsReport);
    report.table()->setFocus();
    report.table()->setCurrentCell(0, 0);

    // From row 0 Down makes row 1 current, and Return then asks for payment 8. The single call
    // recorded below shows that moving the current row asks for nothing by itself.
    QTest::keyClick(report.table(), Qt::Key_Down);
    QTest::keyClick(report.table(), Qt::Key_Return);

    QCOMPARE(window.calls, QStringList{QStringLiteral("payment")});
    QCOMPARE(window.id, 8);
}

void TestReportWidget::withoutDatabaseTheReportIsEmpty()
{
    // Takes away the fake that init() put in, before the report is made.
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
    ReportWidget report;
    report.prepareToShow(ReportWidget::PaymentsReport);
    QCOMPARE(report.table()->rowCount(), 0);
    // The same report changes its mode without a database, and must end in the new mode with its
    // own text, not with that of the payments.
    report.prepareToShow(ReportWidget::CashReport);
    QCOMPARE(report.table()->rowCount(), 0);
    QCOMPARE(report.mode(), ReportWidget::CashReport);
    QCOMPARE(report.findChild<QLabel *>(QStringLiteral("reportTotals"))->text(),
             QStringLiteral("The cash movements of this period could not be read from the database\n\n"
                            "In the cash box now: could not be read from the database"));
}

// Makes the main function with a QApplication, which widgets need. The moc file is included below
// because the class with Q_OBJECT is defined in this source and not in a header.
QTEST_MAIN(TestReportWidget)
#include "tst_reportwidget.moc"
