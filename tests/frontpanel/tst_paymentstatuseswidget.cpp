/*
 * Feeds the list of today's payments with hand-made payments, waiting or refused operators and
 * open matters, and checks the rows, the totals below and the notices above. Most tests go one
 * way: payment() builds an entry, the widget or a single row takes it, and the texts, the
 * stateGroup property or the geometry are read back. Open matters come from a FakeFrontPanelDb
 * through OpenMatters::read and are then handed to the widget. The tests share the home directory
 * and a stopped clock; the translator and the database entry some of them install are taken out
 * again.
 */
#include "fakefrontpaneldb.h"
#include "signalrecorder.h"

#include <frontpanel/elidedlabel.h>
#include <frontpanel/noticelabel.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>

#include <common/instanceholder.h>
#include <common/openmatters.h>
#include <common/utillity.h>
#include <support/eventwaits.h>
#include <support/testclock/testclock.h>
#include <support/layoutprobes.h>

#include <QApplication>
#include <QLabel>
#include <QScopeGuard>
#include <QScrollArea>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextDocumentFragment>
#include <QTest>
#include <QToolButton>
#include <QTranslator>

#include <utility>

// Lets the enum travel in a QVariant, which a test data column of this type needs.
Q_DECLARE_METATYPE(FindedPayment::CashOutOrder)

namespace {

// The widgets tell "today" by the program's clock, stopped on this day.
const QDate testDay(2026, 3, 5);

// Builds an entry whose texts follow from its number: 12 gives provider id "prv12" and title
// "Provider 12". The user is 5 unless a test changes it, and amount goes to dealerToPay, so
// pay-outs pass 0 here and set payOutAmount themselves.
FindedPayment payment(qlonglong ptId, PaymentStateCode::CodeId state, const QString &account, double amount)
{
    FindedPayment entry;
    entry.ptId = ptId;
    entry.userId = 5;
    entry.providerId = QStringLiteral("prv%1").arg(ptId);
    entry.providerTitle = QStringLiteral("Provider %1").arg(ptId);
    entry.stateId = state;
    entry.dealerToPay = amount;
    // Posted on the day the clock is stopped at, so the entry belongs to today's list.
    entry.postDate = QDateTime(testDay, QTime(12, 30));
    FieldShortInfo field;
    field.name = QStringLiteral("account");
    field.value = account;
    entry.fields << field;
    return entry;
}

// The rows of entries shown in the column of a 1280 px window.
bool showInColumn(PaymentStatusesWidget &widget, const QList<FindedPayment> &entries)
{
    // Sized before it is filled and shown, so the rows are laid out at the narrow width from the
    // start. The result is false if the window does not appear, and geometry read then would mean
    // nothing.
    widget.resize(320, 600);
    widget.updatePaymentStatusWidgets(entries);
    widget.show();
    return QTest::qWaitForWindowExposed(&widget, TestSupport::untilTheTestTimesOut);
}

} // namespace

// The tests depend on initTestCase for the stopped clock and the home directory; apart from that
// each one builds its own widget or row and its own fake database.
class TestPaymentStatusesWidget : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();

    void rowsFollowTheList();
    void providerNameFromTheCatalogue();
    void maskedCardNumbersStayMasked();
    void rowClickAsksForDetails();
    void rowIsReachedAndOpenedByKeyboard_data();
    void rowIsReachedAndOpenedByKeyboard();
    void gearAsksForSettings();
    void emptyListReadsAsLoadingThenAsEmpty();
    // A row whose amount was not read says so, drawn apart from money, and
    // its total leaves it out and says it is incomplete; a list not read is
    // said so, never "no payments".
    void figuresNotReadAreToldAndNotSummed();
    void refreshReplacesTheRows();
    void paymentNoLongerSentSaysSo_data();
    void paymentNoLongerSentSaysSo();
    void stoppedPaymentStaysReadableInANarrowColumn_data();
    void stoppedPaymentStaysReadableInANarrowColumn();
    void fiscalCheckToldOnALineOfItsOwn_data();
    void fiscalCheckToldOnALineOfItsOwn();
    void failedPaymentSaysAtWhichStep_data();
    void failedPaymentSaysAtWhichStep();
    void dueDocumentToldInItsRow_data();
    void dueDocumentToldInItsRow();
    void gatewayNoticeTellsHowManyWait();
    void heldNoticeTellsWhoseHowManyAndWhy();
    void waitingPaymentsToldInRussian_data();
    void waitingPaymentsToldInRussian();
    void longNamesAreElidedWithTheWholeAtHand();
    void payOutsListedApartAndTheirCashAwaited();
    void payOutAtEachState_data();
    void payOutAtEachState();
    void openMattersNamedByPaymentNumber();
    void documentsNotPrintedToldInRussian_data();
    void documentsNotPrintedToldInRussian();
    void everyNoticeStandsInTheNoticeBox();
    // In a tall column the notices show whole; where they would not all fit
    // their third of it, each shows a line or two, all of them in view.
    void noticesFoldOnlyWhereTheyWouldNotFit();

private:
    // Removed together with the test object, after the last test has run.
    QTemporaryDir m_home;
};

void TestPaymentStatusesWidget::initTestCase()
{
    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    // Stops the clock at noon. Without it, rows and notices that depend on today would change with
    // the day the tests run.
    TestClock::set(QDateTime(testDay, QTime(12, 0)));
}

void TestPaymentStatusesWidget::cleanupTestCase()
{
    // Undoes the set() of initTestCase.
    TestClock::release();
}

void TestPaymentStatusesWidget::rowsFollowTheList()
{
    PaymentStatusesWidget widget;
    // One payment each that is done, under way and failed, with falling numbers, so that both the
    // order of the rows and the three groups of states can be checked.
    widget.updatePaymentStatusWidgets({payment(12, PaymentStateCode::PsComplete, QStringLiteral("79161234567"), 100.5),
                                       payment(11, PaymentStateCode::PsStatus, QStringLiteral("79160000000"), 20),
                                       payment(10, PaymentStateCode::PsPayError, QStringLiteral("123"), 7)});
    widget.setStatusesLoaded();

    const QList<PaymentStatusRow *> rows = widget.rows();
    QCOMPARE(rows.size(), 3);
    QCOMPARE(rows.at(0)->paymentId(), 12);
    QCOMPARE(rows.at(0)->providerText(), QStringLiteral("Provider 12"));
    // The value of the "account" field that payment() put into the entry.
    QCOMPARE(rows.at(0)->accountText(), QStringLiteral("79161234567"));
    QCOMPARE(rows.at(0)->amountText(), QStringLiteral("100.50"));
    QCOMPARE(rows.at(0)->stateText(), QStringLiteral("Paid"));
    QCOMPARE(rows.at(1)->stateText(), QStringLiteral("Awaiting result"));
    // The state is also kept as a property of the row, so its group can be told without reading
    // the translated text.
    QCOMPARE(rows.at(1)->property("stateGroup").toString(), QStringLiteral("progress"));
    QCOMPARE(rows.at(2)->stateText(), QStringLiteral("Payment failed"));
    QCOMPARE(rows.at(2)->property("stateGroup").toString(), QStringLiteral("failed"));
    // The widget was never shown, so isVisible() would be false in any case; isHidden() tells
    // whether the placeholder itself was hidden.
    QVERIFY(widget.findChild<QLabel *>(QStringLiteral("statusesPlaceholder"))->isHidden());
}

void TestPaymentStatusesWidget::providerNameFromTheCatalogue()
{
    // Payments keep no name of their own unless their scheme stored one.
    FindedPayment known = payment(30, PaymentStateCode::PsComplete, QStringLiteral("9161234567"), 150);
    // Without a title of its own, the payment has to be named by the catalogue.
    known.providerTitle.clear();
    // The second payment has no title either, and its provider is not in the catalogue.
    FindedPayment gone = payment(31, PaymentStateCode::PsComplete, QStringLiteral("9160000000"), 10);
    gone.providerTitle.clear();
    auto db = QSharedPointer<FakeFrontPanelDb>::create();
    Provider provider;
    provider.providerId = known.providerId;
    provider.name = QStringLiteral("Mobile One");
    db->providers.insert(provider.providerId, provider);
    // The widget is given no database by the test, so the name can come only from the one
    // registered here under "database".
    InstanceHolder::instance()->put(QStringLiteral("database"), db);

    PaymentStatusesWidget widget;
    widget.updatePaymentStatusWidgets({known, gone, payment(32, PaymentStateCode::PsComplete, QStringLiteral("1"), 1)});
    // Taken out before the first check, because a failing QCOMPARE returns at once and would leave
    // the fake registered for later tests. It also shows that the rows keep the names found during
    // the update.
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());

    const QList<PaymentStatusRow *> rows = widget.rows();
    QCOMPARE(rows.at(0)->providerText(), QStringLiteral("Mobile One"));
    // With neither a title nor a catalogue entry, the row falls back to the provider's id, here
    // "prv31".
    QCOMPARE(rows.at(1)->providerText(), gone.providerId);
    // A title stored with the payment is used as it stands.
    QCOMPARE(rows.at(2)->providerText(), QStringLiteral("Provider 32"));
}

void TestPaymentStatusesWidget::maskedCardNumbersStayMasked()
{
    // The look-up masks card transfers before handing them over.
    FindedPayment card = payment(20, PaymentStateCode::PsComplete, QStringLiteral("4276123456781235"), 1000);
    // Changes the entry in place before the widget gets it, so what is tested is that the row
    // passes the masked value on unchanged.
    Utillity::maskCardNumberForPayment(card, {QStringLiteral("cardtransfer")});
    PaymentStatusesWidget widget;
    widget.updatePaymentStatusWidgets({card});

    const QString shown = widget.rows().first()->accountText();
    QCOMPARE(shown, Utillity::getMaskedCardNumber(QStringLiteral("4276123456781235")));
    // The six digits in the middle, the seventh to the twelfth, must be gone from the shown text.
    QVERIFY(!shown.contains(QStringLiteral("345678")));
    // The other labels are searched too, so the full number cannot turn up in another part of the
    // widget.
    for (const QLabel *label : widget.findChildren<QLabel *>())
        QVERIFY(!label->text().contains(QStringLiteral("4276123456781235")));
}

void TestPaymentStatusesWidget::rowClickAsksForDetails()
{
    PaymentStatusesWidget widget;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(showPaymentInfo(qlonglong, int)), &window,
                                 SLOT(onPayment(qlonglong, int))));
    FindedPayment other = payment(31, PaymentStateCode::PsComplete, QStringLiteral("1"), 1);
    // A user other than the usual 5 proves that the signal carries the user of the clicked
    // payment.
    other.userId = 8;
    widget.updatePaymentStatusWidgets({payment(30, PaymentStateCode::PsComplete, QStringLiteral("1"), 1), other});
    widget.resize(320, 600);
    widget.show();

    // The second row is clicked, so a widget that answered with the first payment would fail.
    QTest::mouseClick(widget.rows().at(1), Qt::LeftButton);

    QCOMPARE(window.calls, QStringList{QStringLiteral("payment")});
    QCOMPARE(window.id, 31);
    QCOMPARE(window.userId, 8);
}

void TestPaymentStatusesWidget::rowIsReachedAndOpenedByKeyboard_data()
{
    // The key is stored as a plain int and turned back into Qt::Key in the test, which spares
    // registering the enum.
    QTest::addColumn<int>("key");
    QTest::newRow("enter") << int(Qt::Key_Return);
    QTest::newRow("space") << int(Qt::Key_Space);
}

void TestPaymentStatusesWidget::rowIsReachedAndOpenedByKeyboard()
{
    QFETCH(int, key);
    PaymentStatusesWidget widget;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(showPaymentInfo(qlonglong, int)), &window,
                                 SLOT(onPayment(qlonglong, int))));
    widget.updatePaymentStatusWidgets({payment(30, PaymentStateCode::PsComplete, QStringLiteral("1"), 1),
                                       payment(31, PaymentStateCode::PsPayError, QStringLiteral("2"), 1)});
    widget.resize(320, 600);
    widget.show();
    // Only an active window hands the keyboard to its children, so the focus checks below have to
    // wait for it.
    QVERIFY(QTest::qWaitForWindowActive(&widget, TestSupport::untilTheTestTimesOut));

    // Tab goes from the gear to the rows, one after the other.
    widget.findChild<QToolButton *>(QStringLiteral("settingsButton"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    // The cast gives both sides of QCOMPARE the same pointer type.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(widget.rows().at(0)));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(widget.rows().at(1)));
    // Walking over the rows must not open a payment.
    QVERIFY(window.calls.isEmpty());
    // A payment moves on meanwhile: the list is read again, and the row
    // keeps the keyboard.
    widget.updatePaymentStatusWidgets({payment(30, PaymentStateCode::PsComplete, QStringLiteral("1"), 1),
                                       payment(31, PaymentStateCode::PsPayError, QStringLiteral("2"), 1)});
    // rows() is asked again because the update may have put new row objects in place; the focus
    // has to be on the row now showing payment 31.
    QCOMPARE(QApplication::focusWidget(), static_cast<QWidget *>(widget.rows().at(1)));

    // Pressed after the refresh, so the row that took the focus over must also answer to the key.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
    QCOMPARE(window.calls, QStringList{QStringLiteral("payment")});
    QCOMPARE(window.id, 31);
}

void TestPaymentStatusesWidget::gearAsksForSettings()
{
    PaymentStatusesWidget widget;
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&widget, SIGNAL(showSettings()), &window, SLOT(onVoid())));
    widget.show();

    QTest::mouseClick(widget.findChild<QToolButton *>(QStringLiteral("settingsButton")), Qt::LeftButton);

    // Exactly one request for one click.
    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
}

void TestPaymentStatusesWidget::emptyListReadsAsLoadingThenAsEmpty()
{
    PaymentStatusesWidget widget;
    auto *placeholder = widget.findChild<QLabel *>(QStringLiteral("statusesPlaceholder"));
    // An empty list alone does not mean there are no payments: until setStatusesLoaded() is called
    // it reads as still loading.
    widget.updatePaymentStatusWidgets({});
    QVERIFY(!placeholder->isHidden());
    QVERIFY(placeholder->text().contains(QStringLiteral("Loading")));

    // The same empty list now reads as final, without another update.
    widget.setStatusesLoaded();
    QVERIFY(placeholder->text().contains(QStringLiteral("No payments")));
}

void TestPaymentStatusesWidget::figuresNotReadAreToldAndNotSummed()
{
    const FindedPayment taken = payment(1, PaymentStateCode::PsComplete, QStringLiteral("9161234567"), 99.01);
    // The amount is 0 and flagged as unread, so a row showing "0.00" would be wrong.
    FindedPayment unread = payment(2, PaymentStateCode::PsComplete, QStringLiteral("9161234568"), 0);
    unread.amountRead = false;
    // Here the amount of 50 is known and only the commission is missing: the row still shows
    // 50.00, but the total must leave it out.
    FindedPayment commissionUnread = payment(3, PaymentStateCode::PsComplete, QStringLiteral("9161234569"), 50);
    commissionUnread.commissionRead = false;
    // A pay-out whose cash is gone from the box but whose sum is unknown; it is missing from the
    // pay-outs' total, not from the paid one.
    FindedPayment payOut = payment(4, PaymentStateCode::PsComplete, QStringLiteral("771240001"), 0);
    payOut.payOut = true;
    payOut.cashHandedOut = true;
    payOut.amountRead = false;

    PaymentStatusesWidget widget;
    widget.setStatusesLoaded();
    widget.updatePaymentStatusWidgets({payOut, commissionUnread, unread, taken});
    const QList<PaymentStatusRow *> rows = widget.rows();
    QCOMPARE(rows.at(0)->amountText(), QStringLiteral("Amount could not be read from the database"));
    QCOMPARE(rows.at(1)->amountText(), QStringLiteral("50.00"));
    QCOMPARE(rows.at(2)->amountText(), QStringLiteral("Amount could not be read from the database"));
    QCOMPARE(rows.at(3)->amountText(), QStringLiteral("99.01"));
    // Reads the property on the amount label that sets words apart from money.
    const auto unreadMark = [](PaymentStatusRow *row) {
        return row->findChild<QLabel *>(QStringLiteral("statusAmount"))->property("unread").toBool();
    };
    QCOMPARE(unreadMark(rows.at(2)), true);
    QCOMPARE(unreadMark(rows.at(3)), false);
    auto *summary = widget.findChild<QLabel *>(QStringLiteral("statusesSummary"));
    // Shared by both lines of the totals, hence the leading space: it follows the count of what
    // was left out.
    const QString incomplete = QStringLiteral(
        " not counted: their amount or commission could not be read from the database, the total is incomplete");
    // Of the three payments taken in, only 99.01 counts; the two with an unread amount or
    // commission are told as 2. The single pay-out gives 0 for 0.00 and 1 left out.
    QCOMPARE(summary->text(), "In the list: 1 paid for 99.01 and 2" + incomplete + "\nPaid out: 0 for 0.00 and 1"
                                  + incomplete);

    auto *placeholder = widget.findChild<QLabel *>(QStringLiteral("statusesPlaceholder"));
    // A failed reading clears the rows and hides the totals, so figures of an older reading do not
    // pass for today's.
    widget.setPaymentsUnread();
    QVERIFY(widget.rows().isEmpty());
    QCOMPARE(placeholder->text(), QStringLiteral("Today's payments could not be read from the database"));
    QVERIFY(!placeholder->isHidden());
    QVERIFY(summary->isHidden());

    // An empty list that was read replaces the words about the failure. The widget was told
    // earlier that its list is loaded, so it does not go back to loading.
    widget.updatePaymentStatusWidgets({});
    QCOMPARE(placeholder->text(), QStringLiteral("No payments today yet"));
}

void TestPaymentStatusesWidget::refreshReplacesTheRows()
{
    PaymentStatusesWidget widget;
    widget.updatePaymentStatusWidgets({payment(1, PaymentStateCode::PsStatus, QStringLiteral("1"), 1),
                                       payment(2, PaymentStateCode::PsStatus, QStringLiteral("2"), 2)});
    // The second list holds payment 1 in a new state and lacks payment 2, so one row must change
    // and the other must go.
    widget.updatePaymentStatusWidgets({payment(1, PaymentStateCode::PsComplete, QStringLiteral("1"), 1)});

    QCOMPARE(widget.rows().size(), 1);
    QCOMPARE(widget.rows().first()->stateText(), QStringLiteral("Paid"));
    auto *summary = widget.findChild<QLabel *>(QStringLiteral("statusesSummary"));
    // Payment 2 must have left the total along with its row.
    QVERIFY(summary->text().contains(QStringLiteral("1 paid for 1.00")));
}

void TestPaymentStatusesWidget::paymentNoLongerSentSaysSo_data()
{
    QTest::addColumn<int>("state");
    // Attempts are counted against a limit of 50: the rows below try 49, 50 and 57.
    QTest::addColumn<int>("failedAttempts");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");

    const int failed = PaymentResultCode::RequestFailed;
    const int unreachable = PaymentResultCode::GatewayUnreachable;
    // One attempt short of the limit, the payment is still told by its state.
    QTest::newRow("still tried") << int(PaymentStateCode::PsPrepared) << 49 << failed << "Checking" << "progress";
    QTest::newRow("checks given up") << int(PaymentStateCode::PsPrepared) << 50 << failed
                                     << "Not sent: 50 failed attempts" << "failed";
    // The text names the limit and not the count: 57 attempts still read as 50.
    QTest::newRow("payment given up") << int(PaymentStateCode::PsChecked) << 57 << failed
                                      << "Not sent: 50 failed attempts" << "failed";
    // A payment that failed for good keeps its own words, although its attempts have reached the
    // limit.
    QTest::newRow("failed for good") << int(PaymentStateCode::PsPayError) << 50 << failed << "Payment failed"
                                     << "failed";
    // An unreachable gateway replaces the words of the state but leaves the payment in progress,
    // for it will still be sent.
    QTest::newRow("waiting to be registered") << int(PaymentStateCode::PsPrepared) << 0 << unreachable
                                              << "Waiting for the connection to the gateway" << "progress";
    QTest::newRow("waiting to be paid") << int(PaymentStateCode::PsChecked) << 3 << unreachable
                                        << "Waiting for the connection to the gateway" << "progress";
    QTest::newRow("waiting for its final state") << int(PaymentStateCode::PsStatus) << 0 << unreachable
                                                 << "Waiting for the connection to the gateway" << "progress";
    // The last result is an unreachable gateway, yet the state is final, so nothing is waiting for
    // a connection.
    QTest::newRow("reached, then failed for good") << int(PaymentStateCode::PsPayError) << 0 << unreachable
                                                   << "Payment failed" << "failed";
    // Held back by a refusal of its operator: nothing is sent.
    const int held = -1;
    QTest::newRow("held back") << int(PaymentStateCode::PsPrepared) << 0 << held
                               << "Held back: the gateway refused the operator" << "progress";
    // Being held back outranks the missing connection as the reason told.
    QTest::newRow("held back after an outage") << int(PaymentStateCode::PsStatus) << 2 << held
                                               << "Held back: the gateway refused the operator" << "progress";
    // Having used up its attempts outranks being held back, since the payment will not go even
    // when the operator is accepted again.
    QTest::newRow("held back, given up") << int(PaymentStateCode::PsChecked) << 50 << held
                                         << "Not sent: 50 failed attempts" << "failed";
}

void TestPaymentStatusesWidget::paymentNoLongerSentSaysSo()
{
    QFETCH(int, state);
    QFETCH(int, failedAttempts);
    QFETCH(int, result);
    QFETCH(QString, text);
    QFETCH(QString, group);

    FindedPayment entry = payment(12, PaymentStateCode::CodeId(state), QStringLiteral("79161234567"), 100);
    entry.failedAttempts = failedAttempts;
    // -1: held back, its last attempt unreached.
    entry.heldBack = result == -1;
    // The -1 of the data rows is no result code, so it is replaced here before the cast.
    entry.payResultCode = entry.heldBack ? PaymentResultCode::GatewayUnreachable : PaymentResultCode::CodeId(result);
    entry.fatalError = true;
    // Two lines of error text, which the state's tool tip must give unchanged, however the state
    // itself is worded.
    entry.errorMsg = QStringLiteral("Network error\n(Connection refused)");
    // The row is built on its own, without the list, because its words depend on the entry alone.
    PaymentStatusRow row(entry);
    QCOMPARE(row.stateText(), text);
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("statusState"))->property("stateGroup").toString(), group);
    QCOMPARE(row.findChild<QLabel *>(QStringLiteral("statusState"))->toolTip(), entry.errorMsg);
}

void TestPaymentStatusesWidget::stoppedPaymentStaysReadableInANarrowColumn_data()
{
    QTest::addColumn<int>("failedAttempts");
    QTest::addColumn<int>("result");
    // Two of the longer state texts, each of which has to fit beside the amount in the narrow
    // column.
    QTest::newRow("not sent any more") << 50 << int(PaymentResultCode::RequestFailed);
    QTest::newRow("waiting for the connection") << 0 << int(PaymentResultCode::GatewayUnreachable);
}

void TestPaymentStatusesWidget::stoppedPaymentStaysReadableInANarrowColumn()
{
    QFETCH(int, failedAttempts);
    QFETCH(int, result);
    FindedPayment entry = payment(12, PaymentStateCode::PsPrepared, QStringLiteral("79161234567"), 15000);
    // A short title, so the provider's label has no cause to be elided and its full width can be
    // asked for.
    entry.providerTitle = QStringLiteral("Mobile One");
    entry.failedAttempts = failedAttempts;
    entry.payResultCode = PaymentResultCode::CodeId(result);

    PaymentStatusesWidget widget;
    QVERIFY(showInColumn(widget, {entry}));
    PaymentStatusRow *row = widget.rows().first();
    QVERIFY(!row->stateText().isEmpty());
    // Each label has to lie inside the row and show its text uncut.
    for (const char *name : {"statusProvider", "statusAccount", "statusAmount", "statusState"}) {
        const QLabel *label = row->findChild<QLabel *>(QLatin1String(name));
        QVERIFY2(row->contentsRect().contains(label->geometry()), name);
        // A wrapping label needs enough height for its width, while one on a single line needs the
        // width of its size hint; testing a wrapping one by its size hint would say little.
        if (label->wordWrap())
            QVERIFY2(label->height() >= label->heightForWidth(label->width()), name);
        else
            QVERIFY2(label->width() >= label->sizeHint().width(), name);
    }
}

void TestPaymentStatusesWidget::fiscalCheckToldOnALineOfItsOwn_data()
{
    QTest::addColumn<FiscalCheckOutcome::State>("check");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("group");

    // With no record of a check there is no line at all, which the empty text stands for.
    QTest::newRow("nothing recorded") << FiscalCheckOutcome::NoRecord << QString() << QString();
    QTest::newRow("being printed") << FiscalCheckOutcome::UnderWay << "Fiscal check being printed" << "progress";
    // An outcome that is not known counts as in progress, not as failed: the operator still has to
    // look.
    QTest::newRow("may have been issued") << FiscalCheckOutcome::Unknown
                                          << "Fiscal check may have been issued: see the details" << "progress";
    QTest::newRow("left to the operator") << FiscalCheckOutcome::Unsettled
                                          << "Fiscal check not settled: see the details" << "progress";
    QTest::newRow("not issued") << FiscalCheckOutcome::NotIssued << "Fiscal check not issued, can be printed again"
                                << "failed";
    QTest::newRow("issued") << FiscalCheckOutcome::Issued << "Fiscal check issued" << "completed";
}

void TestPaymentStatusesWidget::fiscalCheckToldOnALineOfItsOwn()
{
    QFETCH(FiscalCheckOutcome::State, check);
    QFETCH(QString, text);
    QFETCH(QString, group);
    FindedPayment entry = payment(12, PaymentStateCode::PsComplete, QStringLiteral("79161234567"), 15000);
    entry.providerTitle = QStringLiteral("Mobile One");
    entry.fiscalCheck.state = check;

    PaymentStatusesWidget widget;
    QVERIFY(showInColumn(widget, {entry}));
    PaymentStatusRow *row = widget.rows().first();
    QCOMPARE(row->stateText(), QStringLiteral("Paid"));
    QCOMPARE(row->fiscalCheckText(), text);
    const QLabel *label = row->findChild<QLabel *>(QStringLiteral("statusFiscalCheck"));
    // The label must exist exactly when a text is expected, so an empty label taking up room fails
    // too.
    QCOMPARE(label != nullptr, !text.isEmpty());
    // A row without a fiscal check ends here, as there is no label to measure.
    if (!label)
        return;
    QCOMPARE(label->property("stateGroup").toString(), group);
    // Whole in the narrow column, under the provider, account and amount.
    QVERIFY(row->contentsRect().contains(label->geometry()));
    QVERIFY(label->height() >= label->heightForWidth(label->width()));
    for (const char *name : {"statusProvider", "statusAccount", "statusAmount", "statusState"})
        QVERIFY2(label->geometry().top() >= row->findChild<QLabel *>(QLatin1String(name))->geometry().bottom(), name);
}

void TestPaymentStatusesWidget::failedPaymentSaysAtWhichStep_data()
{
    QTest::addColumn<int>("state");
    // Tells a mere check from a cash-in: the first two rows below share state, result and number
    // and differ only in this flag.
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<int>("result");
    // Typed as qint64, so the rows wrap their literals in qint64(): Qt Test requires the type of
    // the value to match the column.
    QTest::addColumn<qint64>("gatewayNumber");
    QTest::addColumn<QString>("text");

    const int refused = PaymentResultCode::WrongAccount;
    const int success = PaymentResultCode::Success;
    const int checkError = PaymentStateCode::PsCheckError;
    const int payError = PaymentStateCode::PsPayError;
    QTest::newRow("its check") << checkError << true << refused << qint64(0) << "Check failed";
    // Not just a check, and without a number from the gateway: the gateway did not take the
    // payment.
    QTest::newRow("its cash-in") << checkError << false << refused << qint64(0) << "Not accepted by the gateway";
    // The payment has a gateway number, yet its own pay request was refused, so it reads as failed
    // and not as accepted first.
    QTest::newRow("its pay request") << payError << false << refused << qint64(7000001) << "Payment failed";
    // The gateway's answer succeeded and its state is a failure: the
    // gateway's final word on a payment it had taken.
    QTest::newRow("its final state, stored as state 3")
        << checkError << false << success << qint64(7000001) << "Accepted, then refused by the gateway";
    QTest::newRow("its final state, stored as state 6")
        << payError << false << success << qint64(7000001) << "Accepted, then refused by the gateway";
    // Neither the result nor the state alone tells this case: the number shows that the gateway
    // had taken the payment before the refusal came.
    QTest::newRow("a status request refused")
        << checkError << false << refused << qint64(7000001) << "Accepted, then refused by the gateway";
    QTest::newRow("another reason") << int(PaymentStateCode::PsError) << false << refused << qint64(0) << "Error";
}

void TestPaymentStatusesWidget::failedPaymentSaysAtWhichStep()
{
    QFETCH(int, state);
    QFETCH(bool, onlyCheck);
    QFETCH(int, result);
    QFETCH(qint64, gatewayNumber);
    QFETCH(QString, text);
    FindedPayment entry = payment(12, PaymentStateCode::CodeId(state), QStringLiteral("79161234567"), 145);
    entry.onlyCheck = onlyCheck;
    entry.payResultCode = PaymentResultCode::CodeId(result);
    // A number other than 0 means that the gateway has registered the payment.
    entry.serverPtId = gatewayNumber;

    PaymentStatusRow row(entry);
    QCOMPARE(row.stateText(), text);
    // The wording differs from step to step, but the group is the same for each of them.
    QCOMPARE(row.property("stateGroup").toString(), QStringLiteral("failed"));
}

void TestPaymentStatusesWidget::dueDocumentToldInItsRow_data()
{
    // Chooses the state of the payment and the fake's list it is put into: receipts not printed or
    // return checks not printed.
    QTest::addColumn<bool>("refunded");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("document");
    QTest::newRow("receipt") << false << "Paid" << "Receipt not printed";
    QTest::newRow("return check") << true << "Returned" << "Return check not printed";
}

// The row of a payment whose document the customer has not had says so, as
// the open matters read from the database tell, and no more once printed.
void TestPaymentStatusesWidget::dueDocumentToldInItsRow()
{
    QFETCH(bool, refunded);
    QFETCH(QString, state);
    QFETCH(QString, document);
    const FindedPayment due = payment(4, refunded ? PaymentStateCode::PsReturned : PaymentStateCode::PsComplete,
                                      QStringLiteral("79161234567"), 145);
    auto db = QSharedPointer<FakeFrontPanelDb>::create();
    (refunded ? db->unprintedReturnList : db->unprintedReceiptList) = {due};

    PaymentStatusesWidget widget;
    // Payment 3 has nothing due and stands by to show that the document is told only in the row it
    // belongs to.
    QVERIFY(showInColumn(widget, {due, payment(3, PaymentStateCode::PsComplete, QStringLiteral("1"), 1)}));
    // The list alone says nothing of a document; that comes with the open matters handed over
    // next.
    QCOMPARE(widget.rows().first()->fiscalCheckText(), QString());
    widget.setOpenMatters(OpenMatters::read(db.data()));
    const PaymentStatusRow *row = widget.rows().first();
    QCOMPARE(row->stateText(), state);
    QCOMPARE(row->fiscalCheckText(), document);
    // Even a paid payment counts as in progress while its document is due.
    QCOMPARE(row->property("stateGroup").toString(), QStringLiteral("progress"));
    QCOMPARE(widget.rows().last()->fiscalCheckText(), QString());
    // The next refresh keeps it.
    widget.updatePaymentStatusWidgets({due, payment(3, PaymentStateCode::PsComplete, QStringLiteral("1"), 1)});
    QCOMPARE(widget.rows().first()->fiscalCheckText(), document);

    (refunded ? db->unprintedReturnList : db->unprintedReceiptList).clear();
    // Clearing the fake's list changes nothing on screen by itself; the matters have to be read
    // and handed over again.
    widget.setOpenMatters(OpenMatters::read(db.data()));
    QCOMPARE(widget.rows().first()->fiscalCheckText(), QString());
}

void TestPaymentStatusesWidget::longNamesAreElidedWithTheWholeAtHand()
{
    // Both texts are longer than the 320 px column can show on one line, so both labels are forced
    // to shorten them.
    const QString name = QStringLiteral("Альфа Мобайл: пополнение счёта и оплата услуг связи");
    const QString account = QStringLiteral("40817810099910004312 / договор 77-2026-000123");
    FindedPayment entry = payment(13, PaymentStateCode::PsComplete, account, 150);
    entry.providerTitle = name;

    PaymentStatusesWidget widget;
    QVERIFY(showInColumn(widget, {entry}));
    PaymentStatusRow *row = widget.rows().first();
    // The row's accessors give the full text, whatever the labels have room for.
    QCOMPARE(row->providerText(), name);
    QCOMPARE(row->accountText(), account);
    for (const char *labelName : {"statusProvider", "statusAccount"}) {
        auto *label = row->findChild<ElidedLabel *>(QLatin1String(labelName));
        QVERIFY2(label, labelName);
        // Shown elided, never cut at the edge, and whole in the tool tip.
        QVERIFY2(label->shownText().endsWith(QChar(0x2026)), qPrintable(label->shownText()));
        // Measures the shortened text in the label's own font: it must fit the space inside the
        // label, ellipsis included.
        QVERIFY(label->fontMetrics().horizontalAdvance(label->shownText()) <= label->contentsRect().width());
        QCOMPARE(label->toolTip(), label->text());
    }
    // The labels let the pointer through: the row itself offers the whole.
    QVERIFY(row->toolTip().contains(name));
    QVERIFY(row->toolTip().contains(account));
    // Long names may not squeeze the amount, which keeps at least the width it asks for.
    auto *amount = row->findChild<QLabel *>(QStringLiteral("statusAmount"));
    QVERIFY(amount->width() >= amount->sizeHint().width());
}

void TestPaymentStatusesWidget::gatewayNoticeTellsHowManyWait()
{
    PaymentStatusesWidget widget;
    // Shown before the notice is looked at, because isVisible() is false for a child as long as
    // its window is not shown.
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestSupport::untilTheTestTimesOut));
    const QLabel *notice = widget.findChild<QLabel *>(QStringLiteral("gatewayNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());

    // Whose: by login, or by id when the account is not stored.
    WaitingPayments anna;
    // An operator with a stored login is named by it, as in "anna: 2".
    anna.userId = 11;
    anna.login = QStringLiteral("anna");
    anna.count = 2;
    WaitingPayments unknown;
    // No login is set here, so the notice has to use the id, as in "14: 1".
    unknown.userId = 14;
    unknown.count = 1;
    widget.setGatewayUnreachable(true, {anna, unknown});
    QVERIFY(notice->isVisible());
    // Plain text keeps a login from being taken for markup.
    QCOMPARE(notice->textFormat(), Qt::PlainText);
    // The total is the sum over the operators: 2 and 1 make 3.
    QCOMPARE(notice->text(), QStringLiteral("No connection to the gateway. Payments waiting to be sent: 3 (anna: 2, "
                                            "14: 1). They go as soon as the gateway answers."));
    anna.count = 3;
    widget.setGatewayUnreachable(true, {anna});
    QVERIFY(notice->text().contains(QStringLiteral(": 3 (anna: 3).")));
    // The connection can be missing while nothing waits: the notice stays with a count of 0 and
    // drops the brackets with the names.
    widget.setGatewayUnreachable(true, {});
    QVERIFY(notice->text().contains(QStringLiteral(": 0.")));
    // Three calls in a row must have refilled the one label and not added others.
    QCOMPARE(widget.findChildren<QLabel *>(QStringLiteral("gatewayNotice")).size(), 1);

    // The list of operators may be left out once the gateway answers.
    widget.setGatewayUnreachable(false);
    QVERIFY(!notice->isVisible());
}

void TestPaymentStatusesWidget::heldNoticeTellsWhoseHowManyAndWhy()
{
    PaymentStatusesWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestSupport::untilTheTestTimesOut));
    // One label of this name exists from the start, hidden, before any operator is held.
    const QLabel *notice = widget.findChild<QLabel *>(QStringLiteral("heldNotice"));
    QVERIFY(notice);
    QVERIFY(!notice->isVisible());

    // One notice per operator; one whose account is not stored is named by
    // his id, and a login is shown as typed, never as markup.
    HeldOperator boris;
    boris.userId = 12;
    // A login that looks like markup: in a rich text label the tags would vanish and the name
    // would turn bold.
    boris.login = QStringLiteral("<b>boris</b>");
    boris.refusal = RequestResultCode::AccessDenied;
    boris.waitingPayments = 2;
    HeldOperator unknown;
    unknown.userId = 14;
    unknown.refusal = RequestResultCode::NeedDisposableCode;
    unknown.waitingPayments = 1;
    // Collects the texts of the visible notices only, since a label no longer needed may still
    // exist. One not in plain text adds an extra entry, which makes the comparison with the
    // expected list fail.
    const auto told = [&widget] {
        QStringList texts;
        for (const QLabel *held : widget.findChildren<QLabel *>(QStringLiteral("heldNotice"))) {
            if (held->isVisible()) {
                texts << held->text();
                if (held->textFormat() != Qt::PlainText)
                    texts << QStringLiteral("<not plain text>");
            }
        }
        return texts;
    };
    widget.setHeldOperators({boris, unknown});
    QVERIFY(notice->isVisible());
    // One notice for each operator, in the order given, with the reason in words and the gateway's
    // code behind it.
    QCOMPARE(told(),
             QStringList({QStringLiteral("Payments of operator <b>boris</b> are held back: the gateway refused the "
                                         "operator (Access denied for this operator or point, code 3). Waiting to be "
                                         "sent: 2. They are sent again at the next start of the program, or sooner "
                                         "if the gateway accepts a request of the operator already on its way."),
                          QStringLiteral("Payments of operator 14 are held back: the gateway refused the operator (A "
                                         "one-time password is required, code 7). Waiting to be sent: 1. They are "
                                         "sent again at the next start of the program, or sooner if the gateway "
                                         "accepts a request of the operator already on its way.")}));

    // With one operator fewer, the notice of the other must go and not stay behind with its old
    // text.
    widget.setHeldOperators({unknown});
    QCOMPARE(told().size(), 1);
    widget.setHeldOperators({});
    QVERIFY(told().isEmpty());
}

void TestPaymentStatusesWidget::waitingPaymentsToldInRussian_data()
{
    // What is shown: "row", "held", "inFlight" or "outage".
    QTest::addColumn<QString>("shown");
    // Its meaning depends on what is shown: a refusal code for "held", an HTTP status for
    // "outage", and unused for the rest.
    QTest::addColumn<int>("refusal");
    // For the operator signed in, the notice says the payments go once a request of his is
    // accepted; for another one it speaks of the next start of the program.
    QTest::addColumn<bool>("signedIn");
    QTest::addColumn<QString>("text");
    // When payments in flight go: that many days from today, at 14:05:40.
    QTest::addColumn<int>("daysAhead");

    QTest::newRow("held row") << "row" << 0 << true << "Задержан: шлюз отказал оператору" << 0;
    // The gateway gives code 2 to an operator it blocked as well.
    QTest::newRow("signed-in operator held") << "held" << int(RequestResultCode::AuthorizationError) << true
        << "Платежи оператора anna задержаны: шлюз отказал оператору (Отказ в авторизации: неверный логин, пароль "
           "или пункт либо оператор заблокирован, код 2). Ждут отправки платежей: 2. Они уйдут, как только шлюз "
           "примет запрос этого оператора; баланс запрашивается каждые пять минут. Если логин или пароль "
           "оператора изменился, оператору нужно войти снова с верными данными: закройте программу, запустите её "
           "снова и, если пароль новый, зарегистрируйтесь с ним («Регистрация» в окне входа)." << 0;
    QTest::newRow("another operator's login or password refused")
        << "held" << int(RequestResultCode::AuthorizationError) << false
        << "Платежи оператора anna задержаны: шлюз отказал оператору (Отказ в авторизации: неверный логин, пароль "
           "или пункт либо оператор заблокирован, код 2). Ждут отправки платежей: 2. Они будут отправлены снова при "
           "следующем запуске программы или раньше, если шлюз примет уже отправленный запрос этого оператора. Если "
           "логин или пароль оператора изменился, оператору нужно войти снова с верными данными: закройте "
           "программу, запустите её снова и, если пароль новый, зарегистрируйтесь с ним («Регистрация» в окне "
           "входа)." << 0;
    // The refusal with code 3 has nothing to do with a changed login or password, so the advice to
    // sign in again is left out.
    QTest::newRow("another operator held") << "held" << int(RequestResultCode::AccessDenied) << false
        << "Платежи оператора anna задержаны: шлюз отказал оператору (Доступ запрещён для этого оператора или "
           "пункта, код 3). Ждут отправки платежей: 2. Они будут отправлены снова при следующем запуске программы "
           "или раньше, если шлюз примет уже отправленный запрос этого оператора." << 0;
    // A status of 0 stands for no answer at all, so the notice names no HTTP code.
    QTest::newRow("outage") << "outage" << 0 << true
        << "Нет связи со шлюзом. Ждут отправки платежей: 2 (anna: 2). Они уйдут, как только шлюз ответит." << 0;
    // For an outage, the refusal column holds the HTTP status a server answered in the gateway's place.
    QTest::newRow("outage, a front's page") << "outage" << 502 << true
        << "Нет связи со шлюзом: вместо шлюза сервер ответил HTTP 502. Ждут отправки платежей: 2 (anna: 2). Они "
           "уйдут, как только шлюз ответит." << 0;
    // A 404 is worded apart from the 502 above, because it hints at a wrong address and not at a
    // server standing in for the gateway.
    QTest::newRow("outage, a wrong address") << "outage" << 404 << true
        << "Нет связи со шлюзом: сервер по его адресу ответил HTTP 404 (такой страницы нет), возможно, адрес шлюза "
           "указан неверно. Ждут отправки платежей: 2 (anna: 2). Они уйдут, как только шлюз ответит." << 0;
    QTest::newRow("another operator's in flight") << "inFlight" << 0 << false
        << "Платежи оператора anna ждут ответа шлюза: 2. Если к 14:05:40 ответа не будет, программа отправит их сама."
        << 0;
    // The same time on the following day: the date is added, because the time alone would be taken
    // for today's.
    QTest::newRow("in flight past midnight") << "inFlight" << 0 << false
        << "Платежи оператора anna ждут ответа шлюза: 2. Если к 06.03.2026 14:05:40 ответа не будет, программа "
           "отправит их сама." << 1;
}

void TestPaymentStatusesWidget::waitingPaymentsToldInRussian()
{
    QFETCH(QString, shown);
    QFETCH(int, refusal);
    QFETCH(bool, signedIn);
    QFETCH(QString, text);
    QFETCH(int, daysAhead);
    QTranslator language;
    // The translation is loaded from the build directory named in the environment; without the
    // variable or the built file the test stops here.
    QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&language);
    // Declared after the translator, so it runs first on leaving and takes the translator out
    // while it still exists. It does so on each return below, that of a failing check included.
    const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });

    // Created once the translator is installed, so texts set while the widget is built are
    // translated too.
    PaymentStatusesWidget widget;
    if (shown == QLatin1String("row")) {
        FindedPayment entry = payment(12, PaymentStateCode::PsPrepared, QStringLiteral("79161234567"), 100);
        entry.heldBack = true;
        widget.updatePaymentStatusWidgets({entry});
        QCOMPARE(widget.rows().first()->stateText(), text);
        return;
    }
    if (shown == QLatin1String("held")) {
        HeldOperator anna;
        anna.userId = 11;
        anna.login = QStringLiteral("anna");
        anna.refusal = RequestResultCode::CodeId(refusal);
        anna.waitingPayments = 2;
        anna.signedIn = signedIn;
        widget.setHeldOperators({anna});
        QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("heldNotice"))->text(), text);
        return;
    }
    if (shown == QLatin1String("inFlight")) {
        PaymentsInFlight anna;
        anna.userId = 11;
        anna.login = QStringLiteral("anna");
        anna.count = 2;
        // The time by which the gateway should have answered, counted from the day of the stopped
        // clock so that the expected text is fixed.
        anna.sentAgainAt = QDateTime(testDay.addDays(daysAhead), QTime(14, 5, 40));
        widget.setPaymentsInFlight({anna});
        QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("inFlightNotice"))->text(), text);
        return;
    }
    WaitingPayments anna;
    anna.userId = 11;
    anna.login = QStringLiteral("anna");
    anna.count = 2;
    // The refusal column is passed on as the HTTP status here.
    widget.setGatewayUnreachable(true, {anna}, refusal);
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("gatewayNotice"))->text(), text);
}

void TestPaymentStatusesWidget::payOutsListedApartAndTheirCashAwaited()
{
    FindedPayment awaiting = payment(3, PaymentStateCode::PsComplete, QStringLiteral("771240001"), 0);
    // For a pay-out the sum is in payOutAmount; the amount given to payment() is 0.
    awaiting.payOut = true;
    awaiting.payOutAmount = 600;
    // Copied from the first pay-out, so the two differ only in number, sum and whether the cash
    // was handed out.
    FindedPayment handedOut = awaiting;
    handedOut.ptId = 2;
    handedOut.payOutAmount = 300;
    handedOut.cashHandedOut = true;
    // The gateway refused this one: nothing left the box.
    FindedPayment refused = awaiting;
    refused.ptId = 4;
    refused.payOutAmount = 200;
    refused.stateId = PaymentStateCode::PsPayError;
    const FindedPayment taken = payment(1, PaymentStateCode::PsComplete, QStringLiteral("9161234567"), 100.5);

    PaymentStatusesWidget widget;
    widget.show();
    QVERIFY(QTest::qWaitForWindowExposed(&widget, TestSupport::untilTheTestTimesOut));
    // Looked up before the list is filled, to see at the end that the rows alone did not bring the
    // notice up.
    const QLabel *notice = widget.findChild<QLabel *>(QStringLiteral("handOutNotice"));
    const QLabel *summary = widget.findChild<QLabel *>(QStringLiteral("statusesSummary"));
    QVERIFY(notice && summary);
    widget.updatePaymentStatusWidgets({refused, awaiting, handedOut, taken});

    const QList<PaymentStatusRow *> rows = widget.rows();
    QCOMPARE(rows.at(0)->stateText(), QStringLiteral("Payment failed"));
    // Money going out of the box is shown with a minus.
    QCOMPARE(rows.at(1)->amountText(), QStringLiteral("-600.00"));
    QCOMPARE(rows.at(1)->stateText(), QStringLiteral("Paid by the gateway, cash not handed out"));
    // Paid by the gateway is not the end of a pay-out: until the cash is handed out it counts as
    // in progress.
    QCOMPARE(rows.at(1)->property("stateGroup").toString(), QStringLiteral("progress"));
    QCOMPARE(rows.at(2)->amountText(), QStringLiteral("-300.00"));
    QCOMPARE(rows.at(2)->stateText(), QStringLiteral("Paid out"));
    QCOMPARE(rows.at(3)->amountText(), QStringLiteral("100.50"));
    // Only the cash that left the box counts as paid out; the refused
    // pay-out counts as failed, as any refused payment does.
    QCOMPARE(summary->text(), QStringLiteral("In the list: 1 paid for 100.50\nPaid out: 1 for 300.00\nFailed: 1"));
    // What is owed is told from the database, not from the rows a list holds.
    QVERIFY(!notice->isVisible());

    // Handed out: the pay-out counts as paid out.
    awaiting.cashHandedOut = true;
    // The widget has its own list, so the changed entry has to be handed over again. Now 300 and
    // 600 make 900 over two pay-outs, while the refused one still counts as failed.
    widget.updatePaymentStatusWidgets({refused, awaiting, handedOut, taken});
    QCOMPARE(summary->text(), QStringLiteral("In the list: 1 paid for 100.50\nPaid out: 2 for 900.00\nFailed: 1"));
}

void TestPaymentStatusesWidget::payOutAtEachState_data()
{
    using Order = FindedPayment::CashOutOrder;
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("handedOut");
    // A column of this enum is possible because the type is declared as a metatype at the top.
    QTest::addColumn<Order>("order");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("summary");

    // The first line of the totals is the same in each row, as the ordinary payment of 100.50
    // beside the pay-out does not change.
    const QString taken = QStringLiteral("In the list: 1 paid for 100.50");
    // Neither paid out nor failed yet, so the pay-out adds no line to the totals.
    QTest::newRow("awaiting the gateway") << int(PaymentStateCode::PsPaying) << false << Order::NotRecorded << "Paying"
                                          << "progress" << taken;
    QTest::newRow("refused") << int(PaymentStateCode::PsPayError) << false << Order::NotRecorded << "Payment failed"
                             << "failed" << taken + "\nFailed: 1";
    // The gateway has paid, but the cash is still in the box, so the totals say nothing of it.
    QTest::newRow("paid, cash in the box")
        << int(PaymentStateCode::PsComplete) << false << Order::NotRecorded
        << "Paid by the gateway, cash not handed out" << "progress" << taken;
    // The cash is gone and is counted, yet the row stays in progress because its order is still
    // due.
    QTest::newRow("handed out, order never printed")
        << int(PaymentStateCode::PsComplete) << true << Order::NotPrinted << "Paid out, cash-out order not printed"
        << "progress" << taken + "\nPaid out: 1 for 600.00";
    QTest::newRow("handed out, order printed") << int(PaymentStateCode::PsComplete) << true << Order::Printed
                                               << "Paid out" << "completed" << taken + "\nPaid out: 1 for 600.00";
    // With no record about the order, nothing is claimed to be missing and the pay-out reads as
    // finished.
    QTest::newRow("handed out by an earlier version")
        << int(PaymentStateCode::PsComplete) << true << Order::NotRecorded << "Paid out" << "completed"
        << taken + "\nPaid out: 1 for 600.00";
}

void TestPaymentStatusesWidget::payOutAtEachState()
{
    QFETCH(int, state);
    QFETCH(bool, handedOut);
    QFETCH(FindedPayment::CashOutOrder, order);
    QFETCH(QString, stateText);
    QFETCH(QString, group);
    QFETCH(QString, summary);

    FindedPayment payOut = payment(2, PaymentStateCode::CodeId(state), QStringLiteral("771240001"), 0);
    payOut.payOut = true;
    payOut.payOutAmount = 600;
    payOut.cashHandedOut = handedOut;
    payOut.cashOutOrder = order;
    PaymentStatusesWidget widget;
    // An ordinary payment goes along, so the totals show that the two kinds are not added
    // together.
    QVERIFY(showInColumn(widget, {payOut, payment(1, PaymentStateCode::PsComplete, QStringLiteral("9161234567"), 100.5)}));

    const PaymentStatusRow *row = widget.rows().first();
    QCOMPARE(row->stateText(), stateText);
    // The sum is the same in each state, even for a refused pay-out, where no cash moved.
    QCOMPARE(row->amountText(), QStringLiteral("-600.00"));
    QCOMPARE(row->property("stateGroup").toString(), group);
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("statusesSummary"))->text(), summary);
}

void TestPaymentStatusesWidget::documentsNotPrintedToldInRussian_data()
{
    // The notice and the document it tells of: "receipt", "return" or "order".
    QTest::addColumn<QString>("notice");
    // Compared after the markup is taken out, so the link around the number does not appear here.
    QTest::addColumn<QString>("text");

    QTest::newRow("receipt") << "receiptNotice"
                             << "Чек не напечатан: № 4. Программа помнит, что его нужно напечатать: откройте "
                                "платёж и нажмите «Напечатать чек».";
    QTest::newRow("return check") << "returnNotice"
                                  << "Чек возврата не напечатан: № 6. Программа помнит, что его нужно напечатать: "
                                     "откройте платёж и нажмите «Напечатать чек возврата».";
    QTest::newRow("cash-out order") << "orderNotice"
                                    << "Не напечатан расходный ордер: № 2. Программа помнит, что его нужно "
                                       "напечатать: откройте выплату и нажмите «Напечатать расходный ордер».";
}

void TestPaymentStatusesWidget::documentsNotPrintedToldInRussian()
{
    // Serves twice: it chooses which list of the fake is filled and is the object name of the
    // label to look for.
    QFETCH(QString, notice);
    QFETCH(QString, text);
    QTranslator language;
    // The test stops here if the built translation cannot be loaded, since English texts would
    // fail the comparison without telling why.
    QVERIFY(language.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru")));
    QCoreApplication::installTranslator(&language);
    // Takes the translator out on each way of leaving the test, before the translator itself is
    // destroyed.
    const auto uninstall = qScopeGuard([&language] { QCoreApplication::removeTranslator(&language); });

    auto db = QSharedPointer<FakeFrontPanelDb>::create();
    if (notice == QLatin1String("receiptNotice")) {
        FindedPayment receiptDue = payment(4, PaymentStateCode::PsComplete, QStringLiteral("79161234567"), 100);
        receiptDue.receiptNotPrinted = true;
        db->unprintedReceiptList = {receiptDue};
    } else if (notice == QLatin1String("returnNotice")) {
        FindedPayment returnDue = payment(6, PaymentStateCode::PsReturned, QStringLiteral("79161234567"), 100);
        returnDue.returnNotPrinted = true;
        db->unprintedReturnList = {returnDue};
    } else {
        // An unprinted order needs a pay-out whose cash was handed out; without that flag it would
        // be the cash that is due and not the paper.
        FindedPayment unprinted = payment(2, PaymentStateCode::PsComplete, QStringLiteral("771240001"), 0);
        unprinted.payOut = true;
        unprinted.payOutAmount = 600;
        unprinted.cashHandedOut = true;
        unprinted.cashOutOrder = FindedPayment::CashOutOrder::NotPrinted;
        db->openPayOutList = {unprinted};
    }
    PaymentStatusesWidget widget;
    // The widget is not given any payments: the notice rests on the open matters alone.
    widget.setOpenMatters(OpenMatters::read(db.data()));
    const auto* label = widget.findChild<QLabel *>(notice);
    QVERIFY(label);
    // The widget is not shown in this test, so the label's own hidden state is asked for.
    QVERIFY(!label->isHidden());
    QCOMPARE(QTextDocumentFragment::fromHtml(label->text()).toPlainText(), text);
}

void TestPaymentStatusesWidget::openMattersNamedByPaymentNumber()
{
    // A pay-out of user 5 that the gateway has paid and whose cash is still due; the other
    // pay-outs are copies of it.
    FindedPayment owed = payment(3, PaymentStateCode::PsComplete, QStringLiteral("771240001"), 0);
    owed.payOut = true;
    owed.payOutAmount = 600;
    FindedPayment othersOwed = owed;
    // The same number under another user: the notice has to tell the two apart by adding the
    // operator.
    othersOwed.userId = 7;
    // Here the cash is gone and only the order is due, so the entry belongs to another notice
    // although it comes from the same list.
    FindedPayment unprinted = owed;
    unprinted.ptId = 2;
    unprinted.cashHandedOut = true;
    unprinted.cashOutOrder = FindedPayment::CashOutOrder::NotPrinted;
    FiscalCheckOutcome unknown;
    unknown.ptId = 9;
    unknown.userId = 5;
    unknown.state = FiscalCheckOutcome::Unknown;
    FiscalCheckOutcome unsettled = unknown;
    unsettled.ptId = 11;
    unsettled.state = FiscalCheckOutcome::Unsettled;
    // Shares number 9 with the first check but is not a sale, so the notice adds "(return)" to it.
    FiscalCheckOutcome returned = unknown;
    returned.isSale = false;
    FindedPayment receiptDue = payment(4, PaymentStateCode::PsComplete, QStringLiteral("79161234567"), 100);
    receiptDue.receiptNotPrinted = true;
    FindedPayment othersReceiptDue = receiptDue;
    othersReceiptDue.userId = 7;
    FindedPayment returnDue = payment(6, PaymentStateCode::PsReturned, QStringLiteral("79161234567"), 100);
    returnDue.returnNotPrinted = true;
    // A document on its way to the fiscal register; it is put into the matters directly and not
    // through the fake database.
    PrintingDocument printing;
    printing.ptId = 8;
    printing.userId = 5;
    printing.isSale = false;
    printing.onFiscalRegister = true;
    FindedPayment refused = payment(5, PaymentStateCode::PsPayError, QStringLiteral("79161234567"), 100);
    refused.errorMsg = QStringLiteral("Account closed");
    FindedPayment othersRefused = refused;
    othersRefused.userId = 7;
    // Without an answer of the gateway, the notice must leave out that part of the sentence and
    // not show an empty one.
    othersRefused.errorMsg.clear();
    auto db = QSharedPointer<FakeFrontPanelDb>::create();
    db->openPayOutList = {owed, othersOwed, unprinted};
    db->unprintedReceiptList = {receiptDue, othersReceiptDue};
    db->unprintedReturnList = {returnDue};
    db->openFiscalCheckList = {unknown, unsettled, returned};
    db->refusedCashOwedList = {refused, othersRefused};

    PaymentStatusesWidget widget;
    QVERIFY(showInColumn(widget, {}));
    // The links are walked with the keyboard below, which needs this window to be the active one.
    QApplication::setActiveWindow(&widget);
    QVERIFY(QTest::qWaitForWindowActive(&widget, TestSupport::untilTheTestTimesOut));
    QSignalSpy details(&widget, &PaymentStatusesWidget::showPaymentInfo);
    const auto notice = [&widget](const char *name) { return widget.findChild<QLabel *>(QLatin1String(name)); };
    // Gives the text without markup, or an empty string for a hidden notice, so a text left in a
    // hidden label cannot pass.
    const auto shown = [&notice](const char *name) {
        return notice(name)->isVisible() ? QTextDocumentFragment::fromHtml(notice(name)->text()).toPlainText()
                                         : QString();
    };
    // Kept in a variable, because the document being printed has to be added before the widget
    // gets the matters.
    OpenMatters matters = OpenMatters::read(db.data());
    matters.printing = {printing};
    widget.setOpenMatters(matters);
    // Payments of user 5 are named by number alone, those of user 7 with their operator.
    QCOMPARE(shown("handOutNotice"), QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. 3, "
                                                    "No. 3 of operator 7. Open a pay-out and hand out its cash."));
    QCOMPARE(shown("orderNotice"), QStringLiteral("Cash-out order not printed: No. 2. It stays due: open the pay-out "
                                                  "and press \"Print the cash-out order\"."));
    QCOMPARE(shown("receiptNotice"), QStringLiteral("Receipt not printed: No. 4, No. 4 of operator 7. It stays due: "
                                                    "open the payment and press \"Print the receipt\"."));
    QCOMPARE(shown("returnNotice"), QStringLiteral("Return check not printed: No. 6. It stays due: open the payment "
                                                   "and press \"Print the return check\"."));
    QCOMPARE(shown("printingNotice"), QStringLiteral("Being printed on the fiscal register: No. 8 (return)."));
    QCOMPARE(shown("fiscalCheckNotice"), QStringLiteral("Fiscal check not settled: No. 9, No. 11, No. 9 (return). "
                                                        "Open the payment: "
                                                        "its details say what to look for on the fiscal register."));
    QCOMPARE(shown("refusedNotice"), QStringLiteral("Refused by the gateway: No. 5 (Provider 5, 100.00), the gateway's "
                                                    "answer: Account closed; No. 5 of operator 7 (Provider 5, 100.00). "
                                                    "Open a payment to return its money to the customer or to repeat "
                                                    "it."));
    // The reading succeeded, so the notice about matters that could not be read stays away.
    QVERIFY(!notice("openMattersUnread")->isVisible());

    // Tab goes from name to name and Enter opens the payment.
    const QList<std::pair<const char *, QList<QList<QVariant>>>> opened{{"handOutNotice", {{3, 5}, {3, 7}}},
                                                                        {"orderNotice", {{2, 5}}},
                                                                        {"receiptNotice", {{4, 5}, {4, 7}}},
                                                                        {"returnNotice", {{6, 5}}},
                                                                        {"printingNotice", {{8, 5}}},
                                                                        {"fiscalCheckNotice", {{9, 5}, {11, 5}, {9, 5}}},
                                                                        {"refusedNotice", {{5, 5}, {5, 7}}}};
    // Each pair names a notice and the payments its links must open, in order, as number and user:
    // {3, 7} is No. 3 of operator 7. For the fiscal checks, {9, 5} comes twice, for the sale and
    // for the return.
    for (const auto &[name, payments] : opened) {
        // Puts the focus on the notice itself, so the first Tab reaches its first link.
        notice(name)->setFocus(Qt::TabFocusReason);
        for (const QList<QVariant> &payment : payments) {
            QTest::keyClick(notice(name), Qt::Key_Tab);
            QTest::keyClick(notice(name), Qt::Key_Return);
            QCOMPARE(details.size(), 1);
            // Takes the signal out, so the count of one above holds again for the next link.
            QCOMPARE(details.takeFirst(), payment);
        }
    }

    // Done, a matter leaves its line; the rows of the list change nothing.
    db->openPayOutList = {owed};
    db->unprintedReceiptList.clear();
    db->unprintedReturnList.clear();
    db->openFiscalCheckList.clear();
    db->refusedCashOwedList = {othersRefused};
    // The document being printed is not added this time, so its notice has to go as well.
    widget.setOpenMatters(OpenMatters::read(db.data()));
    // These rows carry the marks of an unprinted order, an unprinted receipt and a refusal; the
    // checks below show that they do not bring the notices back.
    widget.updatePaymentStatusWidgets({unprinted, receiptDue, refused});
    QCOMPARE(shown("handOutNotice"), QStringLiteral("Cash not handed out for pay-outs paid by the gateway: No. 3. "
                                                    "Open a pay-out and hand out its cash."));
    QVERIFY(!notice("orderNotice")->isVisible());
    QVERIFY(!notice("receiptNotice")->isVisible());
    QVERIFY(!notice("returnNotice")->isVisible());
    QVERIFY(!notice("printingNotice")->isVisible());
    QVERIFY(!notice("fiscalCheckNotice")->isVisible());
    QCOMPARE(shown("refusedNotice"), QStringLiteral("Refused by the gateway: No. 5 of operator 7 (Provider 5, 100.00). "
                                                    "Open a payment to return its money to the customer or to repeat "
                                                    "it."));

    // The database cannot tell: nothing is said open or done.
    db->openMattersRead = false;
    // The lists still hold entries, but the failed reading outranks them: one notice says that
    // nothing is known.
    widget.setOpenMatters(OpenMatters::read(db.data()));
    QCOMPARE(shown("openMattersUnread"),
             QStringLiteral("Whether cash is owed to pay-outs, a cash-out order or a receipt is not printed, a fiscal "
                            "check is not settled or money is owed to the customer of a refused payment could not be "
                            "read from the database."));
    // Notices left standing would pass for what the database says now.
    for (const char *name : {"handOutNotice", "orderNotice", "receiptNotice", "fiscalCheckNotice", "refusedNotice"})
        QVERIFY2(!notice(name)->isVisible(), name);
}

// Each notice above the list in the box the notices share, whatever it
// tells: its own background and words, apart from the column's and the
// totals'.
void TestPaymentStatusesWidget::everyNoticeStandsInTheNoticeBox()
{
    PaymentStatusesWidget widget;
    // Applies the style to the widget and its children without showing them; before that the
    // palettes would not hold the drawn colours.
    widget.ensurePolished();
    // Serves as the pattern the other notices are compared with.
    const QLabel *gateway = widget.findChild<QLabel *>(QStringLiteral("gatewayNotice"));
    const QColor box = gateway->palette().color(QPalette::Window);
    const QColor words = gateway->palette().color(QPalette::WindowText);
    const QColor column = widget.palette().color(QPalette::Window);
    // If box and column had the same colour, the comparisons below would prove nothing.
    QVERIFY(box != column);

    // The totals below the list are none.
    QCOMPARE(widget.findChild<QLabel *>(QStringLiteral("statusesSummary"))->palette().color(QPalette::Window), column);
    QStringList notices;
    const QWidget *area = widget.findChild<QWidget *>(QStringLiteral("noticesContent"));
    // Only the direct children are taken, as labels nested deeper are parts of a notice and not
    // notices.
    for (const QLabel *label : area->findChildren<QLabel *>(QString(), Qt::FindDirectChildrenOnly)) {
        const QString name = label->objectName();
        const QPalette shown = label->palette();
        notices << name;
        // Held and refused payments are told in a box of their own colour,
        // apart too.
        if (name == QLatin1String("heldNotice") || name == QLatin1String("refusedNotice")) {
            // For these two it is enough that the colour differs from both the column and the
            // common box; they are not compared with each other.
            QVERIFY(shown.color(QPalette::Window) != column);
            QVERIFY(shown.color(QPalette::Window) != box);
            continue;
        }
        QVERIFY2(shown.color(QPalette::Window) == box, qPrintable(name));
        QVERIFY2(shown.color(QPalette::WindowText) == words, qPrintable(name));
    }
    // Makes sure the loop above has met these labels. If the area were empty or a name had
    // changed, the loop would pass without having compared them.
    for (const char *told : {"inFlightNotice", "receiptNotice", "returnNotice", "printingNotice", "fiscalCheckNotice",
                             "refusedNotice", "openMattersUnread"})
        QVERIFY2(notices.contains(QLatin1String(told)), told);
}

void TestPaymentStatusesWidget::noticesFoldOnlyWhereTheyWouldNotFit()
{
    // Two operators with long refusal texts and one short receipt notice make up the three notices
    // counted below.
    QList<HeldOperator> held;
    for (const char *login : {"anna", "boris"}) {
        HeldOperator refused;
        // The size of the list before adding gives the ids 11 and 12.
        refused.userId = held.size() + 11;
        refused.login = QLatin1String(login);
        refused.refusal = RequestResultCode::AuthorizationError;
        refused.waitingPayments = 2;
        held << refused;
    }
    auto db = QSharedPointer<FakeFrontPanelDb>::create();
    FindedPayment receiptDue = payment(4, PaymentStateCode::PsComplete, QStringLiteral("79161234567"), 100);
    db->unprintedReceiptList = {receiptDue};
    PaymentStatusesWidget widget;
    widget.setHeldOperators(held);
    widget.setOpenMatters(OpenMatters::read(db.data()));
    // Asked afresh after each change of size; hidden labels, such as those with nothing to tell,
    // are left out.
    const auto notices = [&widget] {
        QList<NoticeLabel *> shown;
        for (NoticeLabel *notice : widget.findChildren<NoticeLabel *>()) {
            if (notice->isVisible())
                shown << notice;
        }
        return shown;
    };

    QVERIFY(showInColumn(widget, {}));
    // Far taller than a screen: a third of 2400 px is room enough for the three notices to stand
    // whole.
    widget.resize(320, 2400);
    // Folding depends on the height the layout gives, so it has to be at rest before the notices
    // are asked.
    QVERIFY(settles(&widget));
    QCOMPARE(notices().size(), 3);
    for (const NoticeLabel *notice : notices()) {
        QVERIFY2(!notice->folds(), qPrintable(notice->shownText()));
        // Measured by QLabel's own rule, so the notice must have the height its full text needs.
        QVERIFY(notice->height() >= notice->QLabel::heightForWidth(notice->width()));
    }

    // The same widget made small: a third of 600 px is 200 px, too little for the whole texts.
    widget.resize(320, 600);
    QVERIFY(settles(&widget));
    const auto *area = widget.findChild<QScrollArea *>(QStringLiteral("statusesNotices"));
    for (const NoticeLabel *notice : notices()) {
        const QString shown = notice->shownText();
        // Less than three times the letters' height leaves room for two lines at most.
        QVERIFY2(notice->contentsRect().height() < 3 * notice->fontMetrics().height(), qPrintable(shown));
        // Turned into the viewport's coordinates, where the check that follows means in view
        // without scrolling.
        const QRect where(notice->mapTo(area->viewport(), QPoint()), notice->size());
        QVERIFY2(area->viewport()->rect().contains(where), qPrintable(shown));
    }
    // The first notice is one of the long ones, so it must have folded; the short receipt notice
    // may fit as it is.
    QVERIFY(notices().first()->folds());
    QVERIFY(notices().first()->shownText().endsWith(QChar(0x2026)));
}

QTEST_MAIN(TestPaymentStatusesWidget)
#include "tst_paymentstatuseswidget.moc"
