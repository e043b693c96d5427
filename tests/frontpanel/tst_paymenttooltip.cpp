/*
 * Checks what the payment details widget and the copy-confirmation dialog show, offer and signal,
 * using hand-built records and a fake database. Most tests are pairs: a _data function fills a
 * table by column name, and QtTest runs the body once per row with QFETCH reading those names. A
 * body builds a record, changes the fields under test, hands it to a widget and then reads the
 * label texts and the offered action names, or clicks a button and looks at what a recorder
 * caught. The fake database is replaced before each row, and anything the widget is to look up
 * there has to be inserted before the widget is given its record.
 */
#include "fakefrontpaneldb.h"
#include "signalrecorder.h"

#include <support/builtplugins.h>

#include <frontpanel/copycheckconfirm.h>
#include <frontpanel/paymenttooltip.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>

#include <QHash>
#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

// The metatype declarations let these enums be column types for addColumn() and QFETCH, which find
// a column's type through Qt's metatype system. The macro has to stand outside any namespace, so
// it comes before the anonymous one.
Q_DECLARE_METATYPE(FindedPayment::CashOutOrder)
Q_DECLARE_METATYPE(BusyPrinter)

namespace {

FindedPayment payment(PaymentStateCode::CodeId state)
{
    FindedPayment entry;
    entry.ptId = 41;
    entry.userId = 5;
    entry.providerId = QStringLiteral("mts");
    entry.providerTitle = QStringLiteral("MTS");
    entry.stateId = state;
    entry.dealerToPay = 150;
    entry.dealerCommission = 1.5;
    // Filled whatever the state is, so a test that wants no error text, or another one, has to
    // overwrite it.
    entry.errorMsg = QStringLiteral("Account is blocked");
    // The caption is filled here for convenience; the test of catalogue captions clears it again
    // to force the lookup in the provider.
    FieldShortInfo field;
    field.name = QStringLiteral("account");
    field.caption = QStringLiteral("Phone number");
    field.value = QStringLiteral("79161234567");
    entry.fields << field;
    // A pair for the details test: the first attribute's value must appear on a label, the second,
    // whose name starts with an underscore, must not.
    entry.attributes << Attribute(QStringLiteral("receiptNumber"), QStringLiteral("R-77"))
                     << Attribute(QStringLiteral("_service"), QStringLiteral("hidden-value"));
    return entry;
}

// Collects label texts at any depth, in the order findChildren() meets them. Tests lean on that
// order: a row's value is read as the text right after its caption, so a label created between the
// two would break them. Visibility plays no part, so the widget need not be shown first.
QStringList labelTexts(const QWidget *widget)
{
    QStringList texts;
    for (const QLabel *label : widget->findChildren<QLabel *>())
        texts << label->text();
    return texts;
}

} // namespace

// QtTest runs the private slots in order of declaration. It does not run the _data slots as tests;
// it calls them to fill the table for the slot of the same name without the suffix. A body whose
// name no longer matches its _data slot loses its rows, and its QFETCH calls fail.
class TestPaymentTooltip : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void actionsFollowTheState_data();
    void actionsFollowTheState();
    void payOutOffersOnlyItsCashAndOrder_data();
    void payOutOffersOnlyItsCashAndOrder();
    // A figure the database could not read is said so, never 0.00; a
    // pay-out whose amount was not read offers no hand-out and no order.
    void figureNotReadIsSaidSo_data();
    void figureNotReadIsSaidSo();
    // What is left to do with another operator's pay-out is his: it is
    // said so, and nothing is offered.
    void anotherOperatorsPayOutIsLeftToHim_data();
    void anotherOperatorsPayOutIsLeftToHim();
    void actionNamesThePaymentAndLocksTheOthers_data();
    void actionNamesThePaymentAndLocksTheOthers();
    void detailsShowWhatWasHandedOver();
    void fieldsReadWithTheirCatalogueCaptions();
    void moneyFieldsShownAsMoney_data();
    void moneyFieldsShownAsMoney();
    void vouchersShownReadably_data();
    void vouchersShownReadably();
    // A paid payment whose receipt never came out says so and offers it.
    void unprintedReceiptOffersItsPrint_data();
    void unprintedReceiptOffersItsPrint();
    void nothingOfferedThatThePrinterWouldRefuse_data();
    void nothingOfferedThatThePrinterWouldRefuse();
    void paymentOnItsWayTellsWhy_data();
    void paymentOnItsWayTellsWhy();
    void fiscalCheckTold_data();
    void fiscalCheckTold();
    void missingPaymentOffersNothing();
    void closeButtonClosesTheDetails();
    void encashmentDetailsPrint();
    void cashInDetailsPrint();
    // Its operator by login, as every other text names him.
    void cashInDetailsNameTheOperatorByLogin();
    void missingEncashmentCannotBePrinted();
    // An encashment or cash-in the database could not read is said so,
    // never "not found", and offers nothing to print.
    void unreadEncashmentCannotBePrinted();
    void copyAnswerNamesThePayment_data();
    void copyAnswerNamesThePayment();
    void copyCloseButtonDeclines();

private:
    // Lives as long as the test object and deletes the directory with it, so the path in
    // TELLARY_HOME stays valid for the whole run.
    QTemporaryDir m_home;
    // Shared with InstanceHolder under the name "database". This typed pointer is what the tests
    // use to fill providers, logins and cash reports.
    QSharedPointer<FakeFrontPanelDb> m_db;
};

// Runs once, before the other slots. A failed check here makes QtTest skip the tests altogether,
// so none of them runs without a usable home directory.
void TestPaymentTooltip::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the plug-ins are registered and before a widget exists, so code that reads the
    // variable from then on gets the temporary directory and not the user's own.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    registerCommonMetaTypes();
    // As the program starts: the plug-ins registered, none loaded.
    TestSupport::registerBuiltPlugins();
}

// QtTest calls this before each data row, not just before each test function, so rows of one table
// do not see each other's database either.
void TestPaymentTooltip::init()
{
    // A new object also drops changed flags: cashReportsRead, which one test sets to false, would
    // otherwise spoil a later test that reads an encashment.
    m_db = QSharedPointer<FakeFrontPanelDb>::create();
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
}

// Runs after a failed check too, since QVERIFY and QCOMPARE merely return from the test body.
void TestPaymentTooltip::cleanup()
{
    // Storing a null pointer takes the fake out of the holder. The object itself lives on in m_db
    // until the next init() replaces it.
    InstanceHolder::instance()->put(QStringLiteral("database"), QSharedPointer<QObject>());
}

void TestPaymentTooltip::actionsFollowTheState_data()
{
    QTest::addColumn<int>("state");
    // Where its gateway request stands.
    QTest::addColumn<int>("request");
    // Button object names in the order availableActions() gives them. The lists are compared
    // element by element, so a changed order fails as well as a missing button.
    QTest::addColumn<QStringList>("actions");

    // Kept as an int because the column is an int; streaming the enum itself into the row would be
    // a type mismatch that QtTest stops on.
    const int none = PaymentInRequest::NotInRequest;
    QTest::newRow("paid") << int(PaymentStateCode::PsComplete) << none
                          << QStringList{"copyButton", "duplicateButton"};
    QTest::newRow("awaiting result") << int(PaymentStateCode::PsStatus) << none << QStringList{"refreshStateButton"};
    QTest::newRow("checking") << int(PaymentStateCode::PsPrepared) << none << QStringList{"refreshStateButton"};
    // A request held or on its way is never doubled.
    QTest::newRow("cash-in on its way") << int(PaymentStateCode::PsChecking) << int(PaymentInRequest::Sent)
                                        << QStringList{};
    QTest::newRow("held for the one-time password")
        << int(PaymentStateCode::PsPaying) << int(PaymentInRequest::Held) << QStringList{};
    // The counterpart of the two rows above: a hanging status request may be asked again, while a
    // sent or held one offers nothing.
    QTest::newRow("status request unanswered") << int(PaymentStateCode::PsStatusChecking)
                                               << int(PaymentInRequest::Hanging) << QStringList{"refreshStateButton"};
    // Compare with the next row: both failure states offer a repeat and a duplicate, but the
    // refund comes with PsPayError and not with PsError.
    QTest::newRow("payment failed") << int(PaymentStateCode::PsPayError) << none
                                    << QStringList{"retryButton", "duplicateButton", "returnButton"};
    QTest::newRow("failed for another reason") << int(PaymentStateCode::PsError) << none
                                               << QStringList{"retryButton", "duplicateButton"};
    QTest::newRow("returned") << int(PaymentStateCode::PsReturned) << none << QStringList{"returnButton"};
    QTest::newRow("cancelled") << int(PaymentStateCode::PsDeleted) << none << QStringList{};
}

void TestPaymentTooltip::actionsFollowTheState()
{
    QFETCH(int, state);
    QFETCH(int, request);
    QFETCH(QStringList, actions);
    // The table carries plain ints, so both enums are cast back here. The stage has to be set
    // before setPayment(), as the record is handed over as it stands at that moment.
    FindedPayment shown = payment(PaymentStateCode::CodeId(state));
    shown.request.stage = PaymentInRequest::Stage(request);
    PaymentTooltip details(nullptr);
    details.setPayment(shown);
    QCOMPARE(details.availableActions(), actions);
}

// A pay-out is money given to the customer, so its rows turn on two further facts: whether the
// cash has left the box, and what became of the cash-out order. The expected caption follows from
// them: "Transfer amount" until the gateway has paid, "To hand out in cash" once it has, "Paid out
// in cash" after the hand-out.
void TestPaymentTooltip::payOutOffersOnlyItsCashAndOrder_data()
{
    using Order = FindedPayment::CashOutOrder;
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("handedOut");
    QTest::addColumn<Order>("order");
    QTest::addColumn<QString>("stateText");
    QTest::addColumn<QStringList>("actions");
    // The caption of the cash's row, and what is left to do about the cash
    // or its order ("Cash-out order" row).
    QTest::addColumn<QString>("cashCaption");
    QTest::addColumn<QString>("cashNote");
    QTest::addColumn<QString>("orderNote");

    QTest::newRow("paid, cash in the box")
        << int(PaymentStateCode::PsComplete) << false << Order::NotRecorded << "Paid by the gateway, cash not handed out"
        << QStringList{"handOutButton"} << "To hand out in cash"
        << "Press \"Hand out the cash\", then give the recipient the cash and the cash-out order it prints."
        << QString();
    // A printed order can be printed again: the button is the same as in the next row, and the
    // state text and the note tell the two apart.
    QTest::newRow("handed out, order printed")
        << int(PaymentStateCode::PsComplete) << true << Order::Printed << "Paid out" << QStringList{"printOrderButton"}
        << "Paid out in cash" << QString() << "Printed";
    QTest::newRow("handed out, order never printed")
        << int(PaymentStateCode::PsComplete) << true << Order::NotPrinted << "Paid out, cash-out order not printed"
        << QStringList{"printOrderButton"} << "Paid out in cash" << QString()
        << "Never printed: press \"Print the cash-out order\" and have the recipient sign it.";
    // Handed out before orders were recorded: nothing is said of its order.
    QTest::newRow("handed out by an earlier version")
        << int(PaymentStateCode::PsComplete) << true << Order::NotRecorded << "Paid out"
        << QStringList{"printOrderButton"} << "Paid out in cash" << QString() << QString();
    QTest::newRow("paying") << int(PaymentStateCode::PsPaying) << false << Order::NotRecorded << "Paying"
                            << QStringList{"refreshStateButton"} << "Transfer amount"
                            << "Awaits the gateway's confirmation: hand out nothing yet. The cash is handed out once "
                               "the gateway has paid the transfer."
                            << QString();
    QTest::newRow("checking") << int(PaymentStateCode::PsPrepared) << false << Order::NotRecorded << "Checking"
                              << QStringList{"refreshStateButton"} << "Transfer amount"
                              << "Awaits the gateway's confirmation: hand out nothing yet. The cash is handed out "
                                 "once the gateway has paid the transfer."
                              << QString();
    QTest::newRow("refused") << int(PaymentStateCode::PsPayError) << false << Order::NotRecorded << "Payment failed"
                             << QStringList{} << "Transfer amount"
                             << "Nothing is handed out: the gateway did not pay the transfer." << QString();
    // Refused at an earlier step than the row above. The state text differs, the caption and the
    // note about the cash stay the same.
    QTest::newRow("cash-in refused") << int(PaymentStateCode::PsCheckError) << false << Order::NotRecorded
                                     << "Not accepted by the gateway" << QStringList{} << "Transfer amount"
                                   << "Nothing is handed out: the gateway did not pay the transfer." << QString();
}

// First checks the texts against the row, then clicks the row's single action twice and expects
// one signal with the pay-out's own ids.
void TestPaymentTooltip::payOutOffersOnlyItsCashAndOrder()
{
    QFETCH(int, state);
    QFETCH(bool, handedOut);
    QFETCH(FindedPayment::CashOutOrder, order);
    QFETCH(QString, stateText);
    QFETCH(QStringList, actions);
    QFETCH(QString, cashCaption);
    QFETCH(QString, cashNote);
    QFETCH(QString, orderNote);
    FindedPayment payOut = payment(PaymentStateCode::CodeId(state));
    // Clears the base record's 150 and 1.50, so the figure shown can come from payOutAmount alone.
    payOut.dealerToPay = 0;
    payOut.dealerCommission = 0;
    payOut.payOut = true;
    payOut.payOutAmount = 600;
    payOut.cashHandedOut = handedOut;
    payOut.cashOutOrder = order;
    PaymentTooltip details(nullptr);
    details.setPayment(payOut);
    QCOMPARE(details.availableActions(), actions);
    QStringList texts;
    for (const QLabel *label : details.findChildren<QLabel *>())
        texts << label->text();
    QVERIFY2(texts.contains(stateText), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.contains(QStringLiteral("Commission")));
    // filter() matches substrings, so the amount is found whatever currency sign follows it.
    // Exactly one label may hold it: a second would show the same cash twice.
    QVERIFY(texts.filter(QStringLiteral("600.00")).size() == 1);
    // The cash is said to be handed out only once it has left the box, and
    // to be handed out only once the gateway has paid.
    QVERIFY2(texts.contains(cashCaption), qPrintable(texts.join(QLatin1Char('|'))));
    // Compared as booleans, so the caption must be there when the cash has been handed out and
    // must be absent when it has not. The next check ties "To hand out in cash" to the hand-out
    // button in the same two-way manner.
    QCOMPARE(texts.contains(QStringLiteral("Paid out in cash")), handedOut);
    QCOMPARE(texts.contains(QStringLiteral("To hand out in cash")), actions.contains(QStringLiteral("handOutButton")));
    if (!cashNote.isEmpty())
        QVERIFY2(texts.contains(cashNote), qPrintable(texts.join(QLatin1Char('|'))));
    // The order row exists exactly when the table has a note for it. For "handed out by an earlier
    // version" the note is empty, so even the caption must be missing.
    QCOMPARE(texts.contains(QStringLiteral("Cash-out order")), !orderNote.isEmpty());
    if (!orderNote.isEmpty())
        QVERIFY2(texts.contains(orderNote), qPrintable(texts.join(QLatin1Char('|'))));

    // Its one action asks once for this pay-out.
    const QHash<QString, const char *> askedBy{{"handOutButton", SIGNAL(handOutPayOut(qlonglong, int))},
                                               {"printOrderButton", SIGNAL(printCashOutOrder(qlonglong, int))},
                                               {"refreshStateButton", SIGNAL(updatePaymentState(qlonglong, int))}};
    // The two refused rows end here. Going on would call first() on an empty list, which is not
    // allowed.
    if (actions.isEmpty())
        return;
    SignalRecorder window;
    // The button's object name selects the signal to listen to. An action added to the table but
    // not to the hash gives a null signature here.
    QVERIFY(SignalRecorder::link(&details, askedBy.value(actions.first()), &window, SLOT(onPayment(qlonglong, int))));
    details.show();
    QPushButton *action = details.findChild<QPushButton *>(actions.first());
    QVERIFY(action);
    QTest::mouseClick(action, Qt::LeftButton);
    // The second click stands for an impatient user. The recorder must still hold one call, as a
    // second one would ask for the cash or the order twice.
    QTest::mouseClick(action, Qt::LeftButton);
    QCOMPARE(window.calls, QStringList{QStringLiteral("payment")});
    QCOMPARE(window.id, 41);
    QCOMPARE(window.userId, 5);
}

void TestPaymentTooltip::figureNotReadIsSaidSo_data()
{
    QTest::addColumn<bool>("payOut");
    QTest::addColumn<bool>("handedOut");
    QTest::addColumn<bool>("amountRead");
    // Caption and value of each row that shows a figure or what to do with it.
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QStringList>("actions");

    const QString unread = QStringLiteral("could not be read");
    QTest::newRow("amount") << false << false << false << QStringList{"Amount", unread, "Commission", "1.50 ₽"}
                            << QStringList{"copyButton", "duplicateButton"};
    // Mirrors the row above: here the amount is known and the commission is not, and the known
    // figure must still be shown.
    QTest::newRow("commission") << false << false << true << QStringList{"Amount", "150.00 ₽", "Commission", unread}
                                << QStringList{"copyButton", "duplicateButton"};
    // An unread amount takes away the hand-out button that a paid pay-out with its cash in the box
    // has otherwise, so the operator is not led to pay out an unknown sum.
    QTest::newRow("pay-out's cash in the box")
        << true << false << false
        << QStringList{"To hand out in cash", unread, "To do",
                       "Hand out no cash: the amount could not be read from the database. Call support."}
        << QStringList();
    QTest::newRow("pay-out handed out")
        << true << true << false
        << QStringList{"Paid out in cash", unread, "Cash-out order",
                       "Cannot be printed: the pay-out's amount could not be read from the database. Call support."}
        << QStringList();
}

void TestPaymentTooltip::figureNotReadIsSaidSo()
{
    QFETCH(bool, payOut);
    QFETCH(bool, handedOut);
    QFETCH(bool, amountRead);
    QFETCH(QStringList, rows);
    QFETCH(QStringList, actions);
    FindedPayment shown = payment(PaymentStateCode::PsComplete);
    shown.payOut = payOut;
    shown.cashHandedOut = handedOut;
    // With a known amount, a handed-out pay-out in this state offers "printOrderButton". The last
    // row expects an empty list, so it proves that the unread amount is what withholds it.
    shown.cashOutOrder = FindedPayment::CashOutOrder::NotPrinted;
    // As the database gives a figure it could not read: 0, and not read.
    shown.amountRead = amountRead;
    // Exactly one of the two figures is unread in each row. For "commission", amountRead is true,
    // so commissionRead becomes false: dealerToPay stays 150 and the condition below sets
    // dealerCommission to 0.
    shown.commissionRead = !amountRead;
    if (!amountRead || payOut)
        shown.dealerToPay = 0;
    if (!shown.commissionRead || payOut)
        shown.dealerCommission = 0;
    PaymentTooltip details(nullptr);
    details.setPayment(shown);

    QCOMPARE(details.availableActions(), actions);
    const QStringList texts = labelTexts(&details);
    // Steps two at a time over the pairs. A caption that is missing gives indexOf() -1, so the
    // text compared is the first label; value() gives an empty string past the end instead of
    // failing.
    for (int row = 0; row < rows.size(); row += 2)
        QVERIFY2(texts.value(texts.indexOf(rows.at(row)) + 1) == rows.at(row + 1),
                 qPrintable(texts.join(QLatin1Char('|'))));
    // Compares whole labels, so a figure such as "150.00 ₽" does not trip it although it ends in
    // the same characters.
    QVERIFY2(!texts.contains(QStringLiteral("0.00 ₽")), qPrintable(texts.join(QLatin1Char('|'))));
}

void TestPaymentTooltip::anotherOperatorsPayOutIsLeftToHim_data()
{
    using Order = FindedPayment::CashOutOrder;
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("handedOut");
    QTest::addColumn<Order>("order");
    // The row that tells what is left, by its caption.
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("said");

    QTest::newRow("order never printed")
        << int(PaymentStateCode::PsComplete) << true << Order::NotPrinted << "Cash-out order"
        << "Never printed: printing it and having the recipient sign it is left to the pay-out's operator.";
    // The amount is shown as for the operator himself, but the body checks that no "To do" row
    // comes with it.
    QTest::newRow("cash not handed out") << int(PaymentStateCode::PsComplete) << false << Order::NotRecorded
                                         << "To hand out in cash" << "600.00 ₽";
    // The caption is "Cash" here, while the operator's own pay-out in this state is checked for a
    // "Transfer amount" caption.
    QTest::newRow("not final yet") << int(PaymentStateCode::PsPaying) << false << Order::NotRecorded << "Cash"
                                   << "Awaits the gateway's confirmation: hand out nothing yet. The cash is handed "
                                      "out once the gateway has paid the transfer.";
}

void TestPaymentTooltip::anotherOperatorsPayOutIsLeftToHim()
{
    QFETCH(int, state);
    QFETCH(bool, handedOut);
    QFETCH(FindedPayment::CashOutOrder, order);
    QFETCH(QString, caption);
    QFETCH(QString, said);
    FindedPayment payOut = payment(PaymentStateCode::CodeId(state));
    // Differs from the 5 that payment() sets, and that alone makes this another operator's
    // pay-out. The login goes into the database before setPayment(), so that the operator row can
    // name him.
    payOut.userId = 7;
    m_db->logins.insert(7, QStringLiteral("boris"));
    payOut.payOut = true;
    payOut.payOutAmount = 600;
    payOut.cashHandedOut = handedOut;
    payOut.cashOutOrder = order;
    PaymentTooltip details(nullptr);
    details.setPayment(payOut);

    QCOMPARE(details.availableActions(), QStringList());
    const QStringList texts = labelTexts(&details);
    // Joined so that the last loop finds a phrase inside a longer label too. The search is
    // case-sensitive, and has to be: the operator's sentence contains "left to do", which must not
    // count as the forbidden "To do".
    const QString all = texts.join(QLatin1Char('|'));
    QVERIFY2(texts.value(texts.indexOf(caption) + 1) == said, qPrintable(all));
    // The login and the explanation share one label, so the whole sentence is compared.
    QCOMPARE(texts.value(texts.indexOf(QStringLiteral("Operator")) + 1),
             QStringLiteral("boris. What is left to do with this payment is done by that operator, once signed in."));
    // Nothing the signed-in operator would do himself.
    for (const QString &toDo : {QStringLiteral("To do"), QStringLiteral("print it and have the recipient sign it"),
                                QStringLiteral("Hand out the cash")})
        QVERIFY2(!all.contains(toDo), qPrintable(all));
}

void TestPaymentTooltip::actionNamesThePaymentAndLocksTheOthers_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("button");
    // Holds the text that the SIGNAL macro makes of a signature. A QByteArray keeps its own copy,
    // and the body passes it on as a C string while the fetched array is alive.
    QTest::addColumn<QByteArray>("signal");

    QTest::newRow("repeat") << int(PaymentStateCode::PsPayError) << "retryButton"
                            << QByteArray(SIGNAL(retryPayment(qlonglong, int)));
    // Uses the same state as "receipt copy" below. Two buttons are offered together there, so the
    // two rows show that each sends its own signal.
    QTest::newRow("duplicate") << int(PaymentStateCode::PsComplete) << "duplicateButton"
                               << QByteArray(SIGNAL(duplicatePayment(qlonglong, int)));
    QTest::newRow("receipt copy") << int(PaymentStateCode::PsComplete) << "copyButton"
                                  << QByteArray(SIGNAL(makeCheckCopy(qlonglong, int)));
    QTest::newRow("refund") << int(PaymentStateCode::PsPayError) << "returnButton"
                            << QByteArray(SIGNAL(returnPayment(qlonglong, int)));
    QTest::newRow("refresh") << int(PaymentStateCode::PsStatusChecking) << "refreshStateButton"
                             << QByteArray(SIGNAL(updatePaymentState(qlonglong, int)));
}

// Clicks one action and checks three things: one signal with the right ids, the other offered
// buttons locked as well, and the lock surviving a second setPayment() for the same payment.
void TestPaymentTooltip::actionNamesThePaymentAndLocksTheOthers()
{
    QFETCH(int, state);
    QFETCH(QString, button);
    QFETCH(QByteArray, signal);
    PaymentTooltip details(nullptr);
    details.setPayment(payment(PaymentStateCode::CodeId(state)));
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&details, signal.constData(), &window, SLOT(onPayment(qlonglong, int))));
    details.show();
    auto *action = details.findChild<QPushButton *>(button);
    QVERIFY(action);

    QTest::mouseClick(action, Qt::LeftButton);
    // Arrives after the first click has locked the buttons, so it must not reach the recorder.
    QTest::mouseClick(action, Qt::LeftButton);

    QCOMPARE(window.calls, QStringList{QStringLiteral("payment")});
    QCOMPARE(window.id, 41);
    QCOMPARE(window.userId, 5);
    // availableActions() still names the locked buttons. Being offered and being enabled are
    // separate things, and a caller that wants to know whether a click will work has to look at
    // the button.
    for (const QString &name : details.availableActions())
        QVERIFY(!details.findChild<QPushButton *>(name)->isEnabled());

    // Handed over again while its action runs, as the window follows a
    // print, the payment still offers no second one.
    details.setPayment(payment(PaymentStateCode::CodeId(state)));
    // No event loop runs between the two calls, so widgets released with deleteLater() would still
    // be children here, and findChild() could return a button from the first showing. This deletes
    // them at once.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Without this check an empty list would let the loop below pass without looking at a single
    // button.
    QVERIFY(!details.availableActions().isEmpty());
    for (const QString &name : details.availableActions())
        QVERIFY(!details.findChild<QPushButton *>(name)->isEnabled());
}

// PsPayError is chosen because its details include the gateway's error text beside the ordinary
// rows.
void TestPaymentTooltip::detailsShowWhatWasHandedOver()
{
    PaymentTooltip details(nullptr);
    details.setPayment(payment(PaymentStateCode::PsPayError));
    const QStringList texts = labelTexts(&details);

    for (const QString &text : {QStringLiteral("Payment No. 41"), QStringLiteral("MTS"), QStringLiteral("Phone number"),
                                QStringLiteral("79161234567"), QStringLiteral("Payment failed"),
                                QStringLiteral("Account is blocked"), QStringLiteral("R-77")})
        QVERIFY2(texts.contains(text), qPrintable(text));
    QVERIFY(!texts.contains(QStringLiteral("hidden-value")));
}

void TestPaymentTooltip::fieldsReadWithTheirCatalogueCaptions()
{
    // A stored field carries no caption; the catalogue names it.
    Provider provider;
    // The same id as in payment(), as the provider is looked up by the record's providerId.
    provider.providerId = QStringLiteral("mts");
    Field phone;
    phone.name = QStringLiteral("account");
    phone.caption = QStringLiteral("Phone number");
    provider.fields.addField(phone);
    m_db->providers.insert(provider.providerId, provider);
    FindedPayment entry = payment(PaymentStateCode::PsComplete);
    // With the stored caption gone, "Phone number" can come from the catalogue alone. The value
    // and the name "account", which links the two, stay.
    entry.fields.first().caption.clear();
    // A field that the provider above does not define, for the case of a catalogue that changed
    // after the payment was made.
    FieldShortInfo gone;
    gone.name = QStringLiteral("region");
    gone.value = QStringLiteral("77");
    entry.fields << gone;

    PaymentTooltip details(nullptr);
    details.setPayment(entry);
    QStringList captions;
    // Picks labels by object name, so captions alone are collected. A value label with the same
    // text cannot make the checks pass.
    for (const QLabel *label : details.findChildren<QLabel *>(QStringLiteral("detailCaption")))
        captions << label->text();
    QVERIFY2(captions.contains(QStringLiteral("Phone number")), qPrintable(captions.join(QLatin1Char('|'))));
    // Seeing the name as a caption would mean that the lookup failed or that the field was listed
    // twice.
    QVERIFY(!captions.contains(QStringLiteral("account")));
    // A field the catalogue no longer knows keeps its name.
    QVERIFY(captions.contains(QStringLiteral("region")));
}

void TestPaymentTooltip::moneyFieldsShownAsMoney_data()
{
    QTest::addColumn<QString>("scheme");
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");

    // The Ensp penalty, as stored by the program and as stored before, is
    // shown as money is shown everywhere, before any Ensp run; the same name
    // elsewhere, or a value that is no amount, as it was stored.
    QTest::newRow("plain form") << "ensp" << "12.50" << "12.50";
    // 1250.5 becomes 1 250.50: the decimals are filled up to two and the thousands are set off by
    // a no-break space (U+00A0). An ordinary space in the expected text would not match.
    QTest::newRow("plain form with one decimal") << "ensp" << "1250.5" << "1\u00a0250.50";
    // The comma is read as the decimal sign: 1000,5 is one thousand and a half, shown as 1 000.50.
    QTest::newRow("typed with a comma") << "ensp" << "1000,5" << "1\u00a0000.50";
    QTest::newRow("leading zeros") << "ensp" << "0000000001" << "1.00";
    // An ordinary space between the groups is accepted on reading and comes out as a no-break one.
    QTest::newRow("groups") << "ensp" << "2 000" << "2\u00a0000.00";
    QTest::newRow("no amount") << "ensp" << "abc" << "abc";
    // The same stored text as in "typed with a comma". The provider's scheme is what differs, and
    // here the text must stay untouched.
    QTest::newRow("another scheme") << "default" << "1000,5" << "1000,5";
}

// Builds a provider with one penalty field and a payment that stores a value for it, then looks
// for the formatted value among the labels.
void TestPaymentTooltip::moneyFieldsShownAsMoney()
{
    QFETCH(QString, scheme);
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    Provider provider;
    provider.providerId = QStringLiteral("203");
    provider.paySchemas = QStringList{scheme};
    Field penalty;
    penalty.name = QStringLiteral("peni");
    penalty.caption = QStringLiteral("Penalty");
    // Declared as plain text, so the field's type gives no hint of money. Between the rows only
    // the provider's scheme and the stored value change.
    penalty.type = QStringLiteral("text");
    provider.fields.addField(penalty);
    m_db->providers.insert(provider.providerId, provider);
    FindedPayment entry = payment(PaymentStateCode::PsComplete);
    // Replaces the "mts" of the base record, as the provider inserted above has another id.
    entry.providerId = provider.providerId;
    FieldShortInfo field;
    // The name links the stored value to the provider's field. The caption is left out, so
    // "Penalty" has to come from the provider.
    field.name = penalty.name;
    field.value = stored;
    entry.fields << field;

    PaymentTooltip details(nullptr);
    details.setPayment(entry);
    const QStringList texts = labelTexts(&details);
    QVERIFY2(texts.contains(QStringLiteral("Penalty")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('|'))));
    // Known from the plug-in's registration alone.
    QVERIFY(!TestSupport::isMapped(TestSupport::builtPluginPath(QStringLiteral("libenspplugin.so"))));
}

void TestPaymentTooltip::vouchersShownReadably_data()
{
    QTest::addColumn<QString>("voucher");
    QTest::addColumn<QString>("shown");

    // Of the four entries, the face value and the serial are shown and the PIN is masked. The
    // airtime does not appear in the expected line.
    QTest::newRow("voucher") << QStringLiteral("{\"face\":\"100\",\"airtime\":\"100 min\",\"serial\":\"S-77\","
                                               "\"PIN\":\"7314-0052-9981\"}")
                             << QStringLiteral("face value 100, serial S-77, PIN *****");
    // Text that is not a JSON object is replaced by a fixed sentence. Showing it as stored would
    // put the PIN on the screen.
    QTest::newRow("unreadable") << QStringLiteral("PIN 7314-0052-9981") << QStringLiteral("The voucher cannot be read");
}

void TestPaymentTooltip::vouchersShownReadably()
{
    QFETCH(QString, voucher);
    QFETCH(QString, shown);
    FindedPayment sale = payment(PaymentStateCode::PsComplete);
    sale.attributes << Attribute(QStringLiteral("Voucher"), voucher);

    PaymentTooltip details(nullptr);
    details.setPayment(sale);
    const QStringList texts = labelTexts(&details);
    QVERIFY2(texts.contains(shown), qPrintable(texts.join(QLatin1Char('|'))));
    // 7314 is the first group of the PIN in both rows, so part of it showing up in any label is
    // caught. A brace would mean that the raw JSON was shown.
    for (const QString &text : texts) {
        QVERIFY2(!text.contains(QStringLiteral("7314")), qPrintable(text));
        QVERIFY2(!text.contains(QLatin1Char('{')), qPrintable(text));
    }
    // Hiding the PIN from the details takes nothing from the receipt: a copy is offered as for
    // other paid payments.
    QVERIFY(details.availableActions().contains(QStringLiteral("copyButton")));
}

void TestPaymentTooltip::unprintedReceiptOffersItsPrint_data()
{
    QTest::addColumn<int>("userId");
    QTest::addColumn<bool>("refunded");
    QTest::addColumn<QStringList>("actions");

    // The customer has had no receipt: a copy of it is not offered.
    QTest::newRow("own receipt") << 5 << false << QStringList{"printReceiptButton", "duplicateButton"};
    // The due return check adds its print button in front of the "returnButton" that a returned
    // payment offers anyway.
    QTest::newRow("own return check") << 5 << true << QStringList{"printReturnButton", "returnButton"};
    // Left to that operator, as his other open matters are.
    QTest::newRow("another operator's") << 7 << false << QStringList{};
}

void TestPaymentTooltip::unprintedReceiptOffersItsPrint()
{
    QFETCH(int, userId);
    QFETCH(bool, refunded);
    QFETCH(QStringList, actions);
    // The state and the flag have to agree: a refunded payment owes the return check, a completed
    // one the receipt. Exactly one of the two flags below is true.
    FindedPayment paid = payment(refunded ? PaymentStateCode::PsReturned : PaymentStateCode::PsComplete);
    paid.userId = userId;
    paid.receiptNotPrinted = !refunded;
    paid.returnNotPrinted = refunded;
    // Not issued, it is the document still due: nothing else is said of it.
    (refunded ? paid.returnCheck : paid.fiscalCheck).state = FiscalCheckOutcome::NotIssued;
    // Marks this outcome as belonging to a return. It is set in the other rows too, where
    // returnCheck plays no part.
    paid.returnCheck.isSale = false;

    PaymentTooltip details(nullptr);
    QSignalSpy print(&details, &PaymentTooltip::printDueReceipt);
    details.setPayment(paid);
    const QStringList texts = labelTexts(&details);
    const int caption = texts.indexOf(refunded ? QStringLiteral("Return check") : QStringLiteral("Receipt"));
    // Stops a missing row here. With indexOf() at -1 the next comparison would read the first
    // label and give a misleading message.
    QVERIFY2(caption >= 0, qPrintable(texts.join(QLatin1Char('|'))));
    QCOMPARE(texts.value(caption + 1),
             refunded ? QStringLiteral("Never printed: the cash was handed back without it. Press \"Print the "
                                       "return check\" and give it to the customer.")
                      : QStringLiteral("Never printed: press \"Print the receipt\" and give it to the customer."));
    // The outcome is NotIssued, which has a text of its own elsewhere, but the due document's row
    // already covers it. So "Return check" may stand once, not twice, and "Fiscal check" not at
    // all.
    QCOMPARE(texts.count(refunded ? QStringLiteral("Return check") : QStringLiteral("Fiscal check")), refunded ? 1 : 0);
    QCOMPARE(details.availableActions(), actions);
    // For another operator's payment the row is still expected, but there is no button to press.
    if (actions.isEmpty())
        return;
    auto *button = details.findChild<QPushButton *>(actions.first());
    QCOMPARE(button->text(), refunded ? QStringLiteral("Print the return check") : QStringLiteral("Print the receipt"));
    QTest::mouseClick(button, Qt::LeftButton);
    QCOMPARE(print.size(), 1);
    // The signal carries the payment's id first and its operator's id second, the order the other
    // payment signals use as well.
    QCOMPARE(print.first(), (QList<QVariant>{paid.ptId, userId}));
}

void TestPaymentTooltip::nothingOfferedThatThePrinterWouldRefuse_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("documentDue");
    QTest::addColumn<BusyPrinter>("busy");
    QTest::addColumn<bool>("itsOwnDocument");
    QTest::addColumn<QStringList>("actions");
    // What the details say of the printer; empty when they say nothing.
    QTest::addColumn<QString>("printing");

    const QString onRegister = QStringLiteral("The fiscal register is printing another document: printing is offered "
                                              "again once it is done.");
    const QString onPrinter = QStringLiteral("The receipt printer is printing another document: printing is offered "
                                             "again once it is done.");
    // Ints again, to match the column type. The names keep the rows below short.
    const int paid = PaymentStateCode::PsComplete;
    const int returned = PaymentStateCode::PsReturned;
    // The copy needs the printer and goes; the duplicate stays, though a document is being
    // printed.
    QTest::newRow("copy, register busy") << paid << false << BusyPrinter::FiscalRegister << false
                                         << QStringList{"duplicateButton"} << onRegister;
    // A due receipt is withheld like a copy. Which printer is named in the notice follows the busy
    // one, here the receipt printer.
    QTest::newRow("due receipt, printer busy") << paid << true << BusyPrinter::ReceiptPrinter << false
                                               << QStringList{"duplicateButton"} << onPrinter;
    QTest::newRow("due return check, register busy") << returned << true << BusyPrinter::FiscalRegister << false
                                                     << QStringList{"returnButton"} << onRegister;
    // The payment's own document is the one under way: the copy is withheld as before, but no
    // notice speaks of "another document".
    QTest::newRow("its own receipt printing") << paid << false << BusyPrinter::FiscalRegister << true
                                              << QStringList{"duplicateButton"} << QString();
    // The reference row: with no printer busy, the usual two actions and no notice.
    QTest::newRow("printer free") << paid << false << BusyPrinter::None << false
                                  << QStringList{"copyButton", "duplicateButton"} << QString();
}

// One document at a time on the default printer: while it takes one,
// nothing it would refuse is offered, and the details say which printer.
void TestPaymentTooltip::nothingOfferedThatThePrinterWouldRefuse()
{
    QFETCH(int, state);
    QFETCH(bool, documentDue);
    QFETCH(BusyPrinter, busy);
    QFETCH(bool, itsOwnDocument);
    QFETCH(QStringList, actions);
    QFETCH(QString, printing);
    FindedPayment shown = payment(PaymentStateCode::CodeId(state));
    // One table column serves both documents, and the state decides which is due. For a returned
    // payment this is false and the line below is true.
    shown.receiptNotPrinted = documentDue && state == PaymentStateCode::PsComplete;
    shown.returnNotPrinted = documentDue && state == PaymentStateCode::PsReturned;
    shown.busyPrinter = busy;
    // The document counts as this payment's own when both ids match. In the other rows the
    // printing entry keeps its defaults.
    if (itsOwnDocument) {
        shown.printing.ptId = shown.ptId;
        shown.printing.userId = shown.userId;
        shown.printing.onFiscalRegister = true;
    }
    PaymentTooltip details(nullptr);
    details.setPayment(shown);

    QCOMPARE(details.availableActions(), actions);
    const QStringList texts = labelTexts(&details);
    const int caption = texts.indexOf(QStringLiteral("Printing"));
    // A missing row and an empty expectation compare as equal, so one check covers both the
    // notice's text and its absence.
    QCOMPARE(caption < 0 ? QString() : texts.value(caption + 1), printing);
}

void TestPaymentTooltip::paymentOnItsWayTellsWhy_data()
{
    QTest::addColumn<int>("state");
    QTest::addColumn<int>("failedAttempts");
    QTest::addColumn<int>("result");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QStringList>("notShown");

    // The line break is part of the expected text, as the error is compared as one whole label.
    const QString network = QStringLiteral("Network error\n(Connection refused)");
    const QString stopped = QStringLiteral("Stopped after 50 failed attempts. \"Refresh state\" sends the payment again.");
    const QString waits =
        QStringLiteral("Waits for the connection to the gateway; it goes as soon as the gateway answers.");
    const int failed = PaymentResultCode::RequestFailed;
    const int unreachable = PaymentResultCode::GatewayUnreachable;
    // The gateway was reached and refused, so waiting for the connection would be the wrong
    // explanation: the error is shown without a "Sending" row.
    QTest::newRow("waiting, gateway refused") << int(PaymentStateCode::PsPrepared) << 3 << failed << network
                                              << QStringList{"Last attempt", network} << QStringList{stopped, waits};
    QTest::newRow("waiting, gateway not reached")
        << int(PaymentStateCode::PsPrepared) << 3 << unreachable << network
        << QStringList{"Last attempt", network, "Sending", waits} << QStringList{stopped};
    // Zero failed attempts and an empty error: the row lists nothing it must find, only texts that
    // must be absent.
    QTest::newRow("waiting, no attempt failed") << int(PaymentStateCode::PsStatus) << 0 << int(PaymentResultCode::Success)
                                                << QString() << QStringList{}
                                                << QStringList{"Last attempt", stopped, waits};
    // With 50 failed attempts the stop notice takes the place of the waiting one, and the body
    // expects "Refresh state" as the action that starts it again.
    QTest::newRow("given up") << int(PaymentStateCode::PsChecked) << 50 << failed << network
                              << QStringList{"Last attempt", network, "Sending", stopped} << QStringList{waits};
    // The same count and error as a payment that was given up, but in a final state. Nothing more
    // will be sent, so old attempts must not be mentioned.
    QTest::newRow("final") << int(PaymentStateCode::PsComplete) << 50 << unreachable << network << QStringList{}
                           << QStringList{"Last attempt", network, stopped, waits};
    // -1: held back by a refusal of its operator, its last attempt unreached.
    const QString held = QStringLiteral("Held back: the gateway refused the operator. It goes once the gateway "
                                        "accepts the operator again; the notice above today's list tells when.");
    QTest::newRow("held back") << int(PaymentStateCode::PsPrepared) << 2 << -1 << network
                               << QStringList{"Last attempt", network, "Sending", held} << QStringList{stopped, waits};
}

void TestPaymentTooltip::paymentOnItsWayTellsWhy()
{
    QFETCH(int, state);
    QFETCH(int, failedAttempts);
    QFETCH(int, result);
    QFETCH(QString, error);
    QFETCH(QStringList, shown);
    QFETCH(QStringList, notShown);

    FindedPayment entry = payment(PaymentStateCode::CodeId(state));
    entry.failedAttempts = failedAttempts;
    // Translates the table's marker: for "held back", -1 sets the flag and the result code becomes
    // GatewayUnreachable. The held text must win over the waiting text that this code gives in the
    // second row.
    entry.heldBack = result == -1;
    entry.payResultCode = entry.heldBack ? PaymentResultCode::GatewayUnreachable : PaymentResultCode::CodeId(result);
    // Follows the count, so the row without failed attempts also carries no fatal error.
    entry.fatalError = failedAttempts > 0;
    entry.errorMsg = error;
    PaymentTooltip details(nullptr);
    details.setPayment(entry);
    const QStringList texts = labelTexts(&details);
    // Each expected text must be a complete label. The loop after it checks that the explanations
    // meant for other situations are absent.
    for (const QString &text : shown)
        QVERIFY2(texts.contains(text), qPrintable(text));
    for (const QString &text : notShown)
        QVERIFY2(!texts.contains(text), qPrintable(text));
    // The action that sends it again stays beside what is said.
    if (shown.contains(QStringLiteral("Sending")))
        QCOMPARE(details.availableActions(), QStringList{QStringLiteral("refreshStateButton")});
}

void TestPaymentTooltip::fiscalCheckTold_data()
{
    QTest::addColumn<FiscalCheckOutcome::State>("check");
    // The counter the register showed when it answered again; -1 for one
    // that cannot tell it.
    QTest::addColumn<int>("seenReceipt");
    QTest::addColumn<QString>("text");

    // A payment without a record has no "Fiscal check" row, although the body fills in the
    // counters for it as well.
    QTest::newRow("nothing recorded") << FiscalCheckOutcome::NoRecord << 14 << QString();
    QTest::newRow("being printed") << FiscalCheckOutcome::UnderWay << -1
                                   << "Being printed now: the fiscal register has not finished it yet.";
    QTest::newRow("may have been issued")
        << FiscalCheckOutcome::Unknown << -1
        << "May have been issued: the fiscal register did not confirm it. The register is asked again before its "
           "next document and when the program starts; until then no fiscal copy is offered. Look at the "
           "register's last document: if it is this payment's check, give it to the customer.";
    // The text compares two readings: 12 in session 7 before the close, 14 in session 7
    // afterwards. Two more receipts might include this one or not, so the operator is sent to look
    // after No. 12.
    QTest::newRow("left to the operator")
        << FiscalCheckOutcome::Unsettled << 14
        << "Not known: the register's receipt counter stood at 12 in session 7 before the close and at 14 in session "
           "7 when the register answered again. Look at the register's receipts after No. 12 of session 7 for this "
           "payment's amount; no fiscal copy is offered.";
    // No number it does not know.
    QTest::newRow("left to the operator by a register without a counter")
        << FiscalCheckOutcome::Unsettled << -1
        << "Not known: the register's receipt counter stood at 12 in session 7 before the close, and the register "
           "cannot tell it now. Look at the register's receipts after No. 12 of session 7 for this payment's amount; "
           "no fiscal copy is offered.";
    // The counter still stands at 12, the value from before the close, so no receipt was added.
    QTest::newRow("not issued") << FiscalCheckOutcome::NotIssued << 12
                                << "Not issued, can be printed again: \"Receipt copy\" prints a fiscal copy.";
    // No. 14 is the counter seen afterwards, not the 12 from before the close.
    QTest::newRow("issued") << FiscalCheckOutcome::Issued << 14 << "Issued: receipt No. 14 of session 7.";
}

void TestPaymentTooltip::fiscalCheckTold()
{
    QFETCH(FiscalCheckOutcome::State, check);
    QFETCH(int, seenReceipt);
    QFETCH(QString, text);
    FindedPayment paid = payment(PaymentStateCode::PsComplete);
    paid.fiscalCheck.state = check;
    // The reading from before the close is the same in each row: receipt 12 of session 7. What
    // varies is the state and the later reading.
    paid.fiscalCheck.sessionNumber = 7;
    paid.fiscalCheck.lastReceipt = 12;
    // The session is unknown together with the counter: -1 for both when the register cannot tell,
    // otherwise session 7 again.
    paid.fiscalCheck.seenSession = seenReceipt < 0 ? -1 : 7;
    paid.fiscalCheck.seenReceipt = seenReceipt;
    PaymentTooltip details(nullptr);
    details.setPayment(paid);
    const QStringList texts = labelTexts(&details);
    // An empty text in the table means that even the caption must be missing.
    QCOMPARE(texts.contains(QStringLiteral("Fiscal check")), !text.isEmpty());
    if (!text.isEmpty())
        QVERIFY2(texts.contains(text), qPrintable(texts.join(QLatin1Char('|'))));
    // The copy stays: whether it may be fiscal is asked when it is made;
    // nothing is printed while the check is.
    const QStringList actions = check == FiscalCheckOutcome::UnderWay
                                    ? QStringList{"duplicateButton"}
                                    : QStringList{"copyButton", "duplicateButton"};
    QCOMPARE(details.availableActions(), actions);
}

void TestPaymentTooltip::missingPaymentOffersNothing()
{
    PaymentTooltip details(nullptr);
    // A default-constructed record stands for a payment that was not found. It must give a message
    // and no buttons instead of a table of empty rows.
    details.setPayment(FindedPayment());
    QVERIFY(details.availableActions().isEmpty());
    QVERIFY(labelTexts(&details).contains(QStringLiteral("The payment was not found")));
    QVERIFY(!details.buttonIsVisible());
}

void TestPaymentTooltip::closeButtonClosesTheDetails()
{
    PaymentTooltip details(nullptr);
    details.setPayment(payment(PaymentStateCode::PsComplete));
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&details, SIGNAL(closeTooltip()), &window, SLOT(onVoid())));
    details.show();

    // findChild() finds the button by object name, so renaming it in the form would leave a null
    // pointer here.
    QTest::mouseClick(details.findChild<QPushButton *>(QStringLiteral("pushButtonClose")), Qt::LeftButton);

    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
}

void TestPaymentTooltip::encashmentDetailsPrint()
{
    Encashment encashment;
    encashment.ecId = 4;
    encashment.userId = 5;
    encashment.inspector = QStringLiteral("Petrov");
    encashment.amount = 2500;
    // Ten payments for 2500 in total, which the label must show as "10 / 2 500.00".
    encashment.statistic.add({0, 10, 2500}, 5);
    // Stored under its own ecId, the number that setEncashment() is given below.
    m_db->encashments.insert(4, encashment);
    PaymentTooltip details(nullptr);
    details.setEncashment(4);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&details, SIGNAL(printText(PrintablePaymentReceipt)), &window,
                                 SLOT(onReceipt(PrintablePaymentReceipt))));
    details.show();
    QVERIFY(details.buttonIsVisible());
    // The line is one of several in the report, so it is searched for inside the joined text and
    // not as a whole label.
    QVERIFY(labelTexts(&details).join(QLatin1Char('\n')).contains(QStringLiteral("Payments taken: 10 / 2\u00a0500.00 RUB")));

    QTest::mouseClick(details.findChild<QPushButton *>(QStringLiteral("pushButtonMain")), Qt::LeftButton);

    QCOMPARE(window.calls, QStringList{QStringLiteral("receipt")});
    QVERIFY(window.receipt.text.contains(QStringLiteral("ENCASHMENT No. 4")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("Taken by: Petrov")));
    // The amount goes out as a plain number, without the no-break space that the label text has
    // between the groups.
    QCOMPARE(window.receipt.amount, QStringLiteral("2500.00"));
    // The report goes straight to the printer and must not be registered as a fiscal document.
    QVERIFY(window.receipt.toDevice);
    QVERIFY(!window.receipt.isFiscal);
}

void TestPaymentTooltip::cashInDetailsPrint()
{
    CashRefillInfo cashIn;
    cashIn.id = 7;
    cashIn.userId = 5;
    cashIn.amount = 300;
    cashIn.inspector = QStringLiteral("Ivanov");
    // A fixed local time, expected on paper as "03.05.2024 11:00", with the day first.
    cashIn.postDate = QDateTime(QDate(2024, 5, 3), QTime(11, 0));
    m_db->cashIns.insert(7, cashIn);
    PaymentTooltip details(nullptr);
    details.setCashRefill(7);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&details, SIGNAL(printText(PrintablePaymentReceipt)), &window,
                                 SLOT(onReceipt(PrintablePaymentReceipt))));
    QVERIFY(labelTexts(&details).contains(QStringLiteral("Ivanov")));
    details.show();

    QTest::mouseClick(details.findChild<QPushButton *>(QStringLiteral("pushButtonMain")), Qt::LeftButton);

    QVERIFY(window.receipt.text.contains(QStringLiteral("CASH-IN No. 7")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("03.05.2024 11:00")));
    QVERIFY(window.receipt.text.contains(QStringLiteral("Amount: 300.00 RUB")));
}

void TestPaymentTooltip::cashInDetailsNameTheOperatorByLogin()
{
    CashRefillInfo cashIn;
    // The number is 8 while the operator is 7, so a bare "7" on a label could be nothing but the
    // operator's id shown in place of his login.
    cashIn.id = 8;
    cashIn.userId = 7;
    cashIn.amount = 300;
    cashIn.inspector = QStringLiteral("Ivanov");
    m_db->cashIns.insert(8, cashIn);
    // Must be in the database before setCashRefill(), which is where the details are put together.
    m_db->logins.insert(7, QStringLiteral("boris"));
    PaymentTooltip details(nullptr);
    details.setCashRefill(8);
    const QStringList texts = labelTexts(&details);
    QVERIFY2(texts.contains(QStringLiteral("boris")), qPrintable(texts.join(QLatin1Char('|'))));
    QVERIFY(!texts.contains(QStringLiteral("7")));
}

void TestPaymentTooltip::missingEncashmentCannotBePrinted()
{
    PaymentTooltip details(nullptr);
    // The database is new for this test, so neither 99 nor 98 exists in it.
    details.setEncashment(99);
    QVERIFY(!details.buttonIsVisible());
    QVERIFY(labelTexts(&details).contains(QStringLiteral("The encashment was not found")));
    // The same widget is used again: the second call must leave the print button hidden too.
    details.setCashRefill(98);
    QVERIFY(!details.buttonIsVisible());
}

void TestPaymentTooltip::unreadEncashmentCannotBePrinted()
{
    Encashment encashment;
    encashment.ecId = 4;
    encashment.amount = 700;
    m_db->encashments.insert(4, encashment);
    // The encashment is present, but reading the reports now fails. This separates "could not be
    // read" from "not found", which the test above covers.
    m_db->cashReportsRead = false;

    PaymentTooltip details(nullptr);
    details.setEncashment(4);
    QVERIFY(!details.buttonIsVisible());
    QVERIFY(labelTexts(&details).contains(
        QStringLiteral("The encashment's report could not be read from the database")));
    // No cash-in with this number was inserted, and still the failed read is what must be told:
    // after a failed read nobody can say that the record is missing.
    details.setCashRefill(12);
    QVERIFY(!details.buttonIsVisible());
    QVERIFY(labelTexts(&details).contains(QStringLiteral("The cash-in could not be read from the database")));
}

// The two answers differ in one flag of the same signal: the main button asks for a fiscal
// receipt, the second for a plain copy.
void TestPaymentTooltip::copyAnswerNamesThePayment_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<bool>("fiscal");
    QTest::newRow("fiscal receipt") << "pushButtonMain" << true;
    QTest::newRow("plain copy") << "pushButtonSecond" << false;
}

void TestPaymentTooltip::copyAnswerNamesThePayment()
{
    QFETCH(QString, button);
    QFETCH(bool, fiscal);
    CopyCheckConfirm confirm;
    // The dialog is told which payment it asks about. The numbers differ from payment()'s 41 and 5
    // and must come back unchanged in the signal.
    confirm.init(55, 6);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&confirm, SIGNAL(copyCheck(qlonglong, int, bool)), &window,
                                 SLOT(onCopy(qlonglong, int, bool))));
    confirm.show();
    auto *answer = confirm.findChild<QPushButton *>(button);

    QTest::mouseClick(answer, Qt::LeftButton);
    // An answer counts once: a second copy would otherwise be printed on a double click.
    QTest::mouseClick(answer, Qt::LeftButton);

    QCOMPARE(window.calls, QStringList{QStringLiteral("copy")});
    QCOMPARE(window.id, 55);
    QCOMPARE(window.userId, 6);
    QCOMPARE(window.flag, fiscal);
}

// Closing the dialog must send its own signal and must not be taken for one of the two answers.
void TestPaymentTooltip::copyCloseButtonDeclines()
{
    CopyCheckConfirm confirm;
    confirm.init(55, 6);
    SignalRecorder window;
    QVERIFY(SignalRecorder::link(&confirm, SIGNAL(closeButtonClicked()), &window, SLOT(onVoid())));
    // Both signals go to one recorder, so the comparison at the end proves two things at once: the
    // close arrived and no copy was asked for.
    QVERIFY(SignalRecorder::link(&confirm, SIGNAL(copyCheck(qlonglong, int, bool)), &window,
                                 SLOT(onCopy(qlonglong, int, bool))));
    confirm.show();

    QTest::mouseClick(confirm.findChild<QPushButton *>(QStringLiteral("pushButtonClose")), Qt::LeftButton);

    QCOMPARE(window.calls, QStringList{QStringLiteral("void")});
}

// Supplies main() with the application object that widgets need. The moc include must follow the
// class, since Q_OBJECT is used in a .cpp file and the generated code needs the full definition.
QTEST_MAIN(TestPaymentTooltip)
#include "tst_paymenttooltip.moc"
