#include "pintest.h"

#include <support/eventwaits.h>

#include <fakehandler/fakehandler.h>
#include <pin/pinscheme.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <forms/commissioncalculatorview.h>
#include <forms/customcombobox.h>
#include <forms/dialogwidget.h>
#include <forms/listpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/response.h>
#include <operationflow/paymentstatechecker.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace SchemeTest;
using namespace PinTest;
using TestSupport::FakeHandler;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// Goes into the gateway's voucher and is then looked for in the receipt, where it must appear, and
// in the logs, where it must not.
const QString voucherPin = QStringLiteral("7314-0052-9981");

// The name is the face value and the value its airtime. The order matters, since payForm() picks
// by index: 0 is 100, 1 is 500, and 2 is "abc", a face value that cannot be read as a number.
AttributeList offer()
{
    return {Attribute(QStringLiteral("100"), QStringLiteral("100 min")),
            Attribute(QStringLiteral("500"), QStringLiteral("500 min")),
            Attribute(QStringLiteral("abc"), QString())};
}

// The reply of a kind the tables name.
FakeHandler::DirectReply replyOf(const QString& kind)
{
    FakeHandler::DirectReply reply;
    // The prefix and the ending are tested apart, so "foreign vouchers" gets both: a foreign id
    // and a full offer. The response is given as a function that builds a new object when called.
    reply.foreignId = kind.startsWith(QLatin1String("foreign"));
    if (kind.endsWith(QLatin1String("vouchers")))
        reply.response = [] { return FakeHandler::vouchersResponse(offer()); };
    else if (kind == QLatin1String("none on offer"))
        reply.response = [] { return FakeHandler::vouchersResponse(AttributeList()); };
    else if (kind == QLatin1String("refused"))
        reply.response = [] { return FakeHandler::makeResponse(RequestResultCode::AccessDenied, new GetVouchersResult); };
    else if (kind == QLatin1String("no data"))
        reply.response = [] { return FakeHandler::makeResponse(RequestResultCode::Success); };
    // "failed": no Response, as the handler reports a failed command.
    return reply;
}

} // namespace

// The voucher sale against the real database worker, with a handler that
// answers the vouchers question as the test says and the gateway stand-in
// that completes the stored payments.
class TestPinScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void vouchersAreAskedOnStart();
    void answers_data();
    void answers();
    void lateAnswerStillOpensThePayForm();
    void payForm_data();
    void payForm();
    void saleStoresThePriceAndPrintsOnce();
    void notEnoughMoneyStoresNothing();
    void unstoredSaleGetsNoReceipt();
    void failedSale_data();
    void failedSale();
    void closingTheWaitFormAbandonsTheFollowing();
    void missingTemplateIsToldAfterTheSale_data();
    void missingTemplateIsToldAfterTheSale();

private:
    // Looked up on each call, because the form on show changes as the sale goes on. A pointer kept
    // from an earlier step may belong to a form already replaced.
    PaymentWidget* shownPayForm() const { return m_run->host.current<PaymentWidget>(); }
    DialogWidget* dialog() const { return m_run->host.current<DialogWidget>(); }
    CustomComboBox* nominations() const;
    // Starts a sale answered with the offer; the pay form, phone entered.
    PaymentWidget* startToPayForm();

    QScopedPointer<SchemeRun<PinScheme>> m_run;
    // Held as a shared pointer because it is also registered with InstanceHolder under the name
    // "handler".
    QSharedPointer<FakeHandler> m_handler;
};

void TestPinScheme::init()
{
    // The run comes first, since the handler is built on its database.
    m_run.reset(new SchemeRun<PinScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    // The stand-in goes on completing payments; the handler answers commands.
    m_handler.reset(new FakeHandler(m_run->fixture.db()));
    // The handler is registered before any test calls start(), which sends the vouchers question
    // to it.
    InstanceHolder::instance()->put(QStringLiteral("handler"), m_handler);
    m_run->scheme->setProvider(voucherProvider());
}

void TestPinScheme::cleanup()
{
    // The length of a wait second is a static setting that outlives the run. It is put back here
    // and not in the test that shortens it, because a failed check leaves that test early.
    BaseWidget::setWaitSecondLength(1000);
    m_run.reset();
    m_handler.reset();
}

// The pay form has to be on show, as its pointer is used unchecked. Null means the field is there
// in another kind of view, or not at all.
CustomComboBox* TestPinScheme::nominations() const
{
    auto* list = qobject_cast<ListPaymentFieldView*>(
        shownPayForm()->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("nomination")));
    return list ? list->comboBox() : nullptr;
}

// The scripted reply arrives inside start(), so the form can be fetched right after it. The
// QVERIFY macros return without a value and cannot be used in this method; it returns null when no
// pay form came, and the callers check that.
PaymentWidget* TestPinScheme::startToPayForm()
{
    m_handler->setDirectReplies(CommandType::Vouchers, {replyOf(QStringLiteral("vouchers"))});
    m_run->scheme->start();
    PaymentWidget* form = shownPayForm();
    if (form)
        enter(form, QStringLiteral("account"), QStringLiteral("9161234567"));
    return form;
}

void TestPinScheme::vouchersAreAskedOnStart()
{
    // An empty script leaves the question unanswered, so the wait form stays and can be examined.
    m_handler->setDirectReplies(CommandType::Vouchers, {});
    QVERIFY(m_run->scheme->start());

    DialogWidget* wait = dialog();
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Initialization..."));
    QCOMPARE(wait->text(), QStringLiteral("Checking available vouchers. Please, wait"));
    QVERIFY(wait->isWaitState());
    // This wait has a time-out running, unlike the wait for the payment in
    // saleStoresThePriceAndPrintsOnce().
    QVERIFY(wait->isWaitTimeoutPending());
    QCOMPARE(m_handler->takenCommands().size(), 1);
    const Command asked = m_handler->takenCommands().first();
    QCOMPARE(asked.type, CommandType::Vouchers);
    QCOMPARE(asked.params, QStringLiteral("p400"));
    QCOMPARE(asked.whom, QString::fromLatin1(Command::handlerName));
    QVERIFY(!asked.id.isEmpty());
    // Nothing is queued in the database: the handler sends it at once.
    Command queued;
    // The search is for a command addressed to the handler, the same address the question carried,
    // so finding none shows that it was not queued.
    queued.whom = QString::fromLatin1(Command::handlerName);
    QVERIFY(!m_run->fixture.db()->getCommand(queued));

    // The next sale asks anew; the old answer no longer matches.
    QVERIFY(m_run->scheme->start());
    QCOMPARE(m_handler->takenCommands().size(), 2);
    QVERIFY(m_handler->takenCommands().last().id != asked.id);
    // The first question is answered after the second was asked. The count stays at the two wait
    // forms and the response is left unclaimed, because its id is no longer the one awaited.
    m_handler->reply(asked, replyOf(QStringLiteral("vouchers")));
    QCOMPARE(m_run->host.shown.size(), 2);
    QVERIFY(!m_handler->responsesClaimed().first());
    m_handler->reply(m_handler->takenCommands().last(), replyOf(QStringLiteral("vouchers")));
    QVERIFY(shownPayForm());
}

void TestPinScheme::answers_data()
{
    QTest::addColumn<QStringList>("replies");
    // What the operator sees at the end: the pay form, an error text, or the
    // wait form still.
    QTest::addColumn<QString>("shown");
    // Per Response handed out: whether the scheme deleted it.
    QTest::addColumn<QList<bool>>("deleted");

    const QString payFormShown = QStringLiteral("pay form");
    const QString waiting = QStringLiteral("waiting");
    const QString processError = QStringLiteral("Process error");
    QTest::newRow("vouchers") << QStringList{"vouchers"} << payFormShown << QList<bool>{true};
    // An empty offer is a valid answer with its own message, kept apart from the refusals and
    // failures that give "Process error".
    QTest::newRow("none on offer") << QStringList{"none on offer"}
                                   << QStringLiteral("Sorry, currently there are no available voucher")
                                   << QList<bool>{true};
    // A failed command comes without a Response, so the list of deletions is empty.
    QTest::newRow("failed command") << QStringList{"failed"} << processError << QList<bool>();
    QTest::newRow("refused by the gateway") << QStringList{"refused"} << processError << QList<bool>{true};
    QTest::newRow("no data") << QStringList{"no data"} << processError << QList<bool>{true};
    // A foreign answer must be left alone, neither used nor deleted, since it belongs to someone
    // else. The scheme goes on waiting and takes its own answer after it.
    QTest::newRow("another listener's answer first")
        << QStringList{"foreign vouchers", "vouchers"} << payFormShown << QList<bool>{false, true};
    QTest::newRow("another listener's answer only") << QStringList{"foreign vouchers"} << waiting
                                                    << QList<bool>{false};
    // The first answer uses up the id. The second, though it carries the same id, is not claimed
    // and does not replace the pay form with the message about an empty offer.
    QTest::newRow("own id twice") << QStringList{"vouchers", "none on offer"} << payFormShown
                                  << QList<bool>{true, false};
    // A failure uses up the id as well: the vouchers that follow come too late, and their
    // Response, the one object handed out, stays unclaimed.
    QTest::newRow("own failure twice") << QStringList{"failed", "vouchers"} << processError << QList<bool>{false};
}

void TestPinScheme::answers()
{
    QFETCH(QStringList, replies);
    QFETCH(QString, shown);
    QFETCH(QList<bool>, deleted);
    QList<FakeHandler::DirectReply> scripted;
    for (const QString& kind : qAsConst(replies))
        scripted << replyOf(kind);
    m_handler->setDirectReplies(CommandType::Vouchers, scripted);

    QVERIFY(m_run->scheme->start());
    // A QPointer turns null if the form is deleted. The check below thus proves that the wait form
    // still exists after the answer, before its signal is emitted by hand.
    const QPointer<DialogWidget> wait = qobject_cast<DialogWidget*>(m_run->host.shown.first().data());
    QVERIFY(wait);
    const QList<bool> claimed = m_handler->responsesClaimed();
    // The sizes are compared first, which keeps the index in the loop within both lists.
    QCOMPARE(claimed.size(), deleted.size());
    for (int i = 0; i < claimed.size(); ++i)
        QVERIFY2(claimed.at(i) == deleted.at(i), qPrintable(QString::number(i)));

    // One form follows the wait at most, and the wait's time-out no longer
    // reaches a scheme that took its answer.
    emit wait->waitTimeout();
    // With a foreign answer only, the scheme is still waiting, so the time-out does reach it and
    // puts up the second form.
    if (shown == QLatin1String("waiting")) {
        QCOMPARE(m_run->host.shown.size(), 2);
        QCOMPARE(dialog()->text(), QStringLiteral("Response waiting timeout"));
        return;
    }
    // The count is the wait form and the outcome. A third form would mean that the time-out still
    // had an effect.
    QCOMPARE(m_run->host.shown.size(), 2);
    if (shown == QLatin1String("pay form")) {
        QVERIFY(shownPayForm());
        // The entry "abc" is listed too: a face value that is no number is not filtered out of the
        // offer.
        QCOMPARE(nominations()->count(), offer().size());
        return;
    }
    DialogWidget* error = dialog();
    QVERIFY(error);
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), shown);
    QVERIFY(!error->closeButtonIsVisible());
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    // Pressed twice on purpose: the process must report its end once, as unsuccessful.
    emit error->buttonClicked();
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.size(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->printed.size(), 0);
}

void TestPinScheme::lateAnswerStillOpensThePayForm()
{
    // The 120 s of the wait form pass in a moment.
    BaseWidget::setWaitSecondLength(2);
    // No reply is scripted, so the time-out comes first and the answer is sent by hand below.
    m_handler->setDirectReplies(CommandType::Vouchers, {});
    QVERIFY(m_run->scheme->start());
    // The second form is the time-out message. With a second cut to 2 ms, the 120 s take about 240
    // ms.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 2, outcomeWaitMs);
    QCOMPARE(dialog()->text(), QStringLiteral("Response waiting timeout"));

    // The command's id is still good after the time-out, unlike after a new start(). The pay form
    // becomes the third form, and the sale has not been reported as finished.
    m_handler->reply(m_handler->takenCommands().first(), replyOf(QStringLiteral("vouchers")));
    QCOMPARE(m_run->host.shown.size(), 3);
    QVERIFY(shownPayForm());
    QCOMPARE(m_run->finished.size(), 0);
}

void TestPinScheme::payForm_data()
{
    QTest::addColumn<int>("chosen");
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("toPay");

    // Commission 2 % but at least 5.
    QTest::newRow("first voucher chosen already") << -1 << 105.0 << 100.0;
    // 2 % of 500 is 10, above the minimum, so the price is 510. For 100 it would be 2, so the
    // minimum of 5 applies and the price is 105.
    QTest::newRow("another face value") << 1 << 510.0 << 500.0;
    // "abc" counts as a face value of 0, which leaves just the minimum commission of 5 as the
    // price.
    QTest::newRow("face value that is no number") << 2 << 5.0 << 0.0;
}

void TestPinScheme::payForm()
{
    QFETCH(int, chosen);
    QFETCH(double, price);
    QFETCH(double, toPay);
    m_handler->setDirectReplies(CommandType::Vouchers, {replyOf(QStringLiteral("vouchers"))});
    QVERIFY(m_run->scheme->start());
    PaymentWidget* form = shownPayForm();
    QVERIFY(form);

    QCOMPARE(form->buttonText(), QStringLiteral("Pay"));
    QVERIFY(form->closeButtonIsVisible());
    QVERIFY(!form->leftButtonIsVisible());
    QVERIFY(!form->secondButtonIsVisible());
    QCOMPARE(form->providerName(), QStringLiteral("Mobile vouchers"));
    // The scheme's list stands in for the provider's own field of that name.
    const QList<AbstractPaymentFieldView*> views = form->paymentFieldListView()->fieldViews();
    // The provider has two fields and the form shows two, so the scheme's list replaced
    // "nomination" and was not added beside it. The caption tells them apart: "Nomination" is the
    // scheme's, "Face value" the provider's.
    QCOMPARE(views.size(), 2);
    QCOMPARE(views.first()->fieldName(), QStringLiteral("nomination"));
    QCOMPARE(views.first()->caption(), QStringLiteral("Nomination"));
    QCOMPARE(views.last()->fieldName(), QStringLiteral("account"));
    CustomComboBox* list = nominations();
    QVERIFY(list);
    QCOMPARE(list->count(), 3);
    QCOMPARE(list->itemText(1), QStringLiteral("500"));
    // The first voucher is chosen from the start, which the row with -1 relies on.
    QCOMPARE(list->currentIndex(), 0);
    // The phone is required: nothing to pay yet.
    QVERIFY(!form->isButtonEnable());

    // -1 leaves the choice the form made by itself.
    if (chosen >= 0)
        list->setCurrentIndex(chosen);
    enter(form, QStringLiteral("account"), QStringLiteral("9161234567"));
    QVERIFY(form->isButtonEnable());
    // The lower and upper limits are both the price, so the sum cannot be varied. For the first
    // voucher both are 105.
    QCOMPARE(m_run->scheme->minAmount(), price);
    QCOMPARE(m_run->scheme->maxAmount(), price);
    CommissionCalculatorView* amount = amountEditor(form);
    QCOMPARE(amount->amount(), price);
    QCOMPARE(amount->toPay(), toPay);

    // Whatever is typed, the editor comes back to the voucher's price.
    amount->amountSpinBox()->setValue(price + 300);
    // Both boxes are tried, since either can drive the other. For the first voucher 405 and 400
    // are typed, and the editor must show 105 and 100 again.
    amount->toPaySpinBox()->setValue(toPay + 300);
    QCOMPARE(amount->amount(), price);
    QCOMPARE(amount->toPay(), toPay);
}

void TestPinScheme::saleStoresThePriceAndPrintsOnce()
{
    // Created before the sale starts, so the messages of every later step are caught.
    LogWatch logs;
    m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsComplete;
    m_run->fixture.gateway()->payAnswer.attributes = {
        Attribute(QStringLiteral("voucher"),
                  QStringLiteral("{\"face\":\"500\",\"airtime\":\"500 min\",\"PIN\":\"%1\"}").arg(voucherPin))};
    PaymentWidget* form = startToPayForm();
    QVERIFY(form);
    // Index 1 is the voucher of 500, whose commission is 10 and whose price is 510.
    nominations()->setCurrentIndex(1);

    emit form->buttonClicked();
    // The second press must not sell again: the list of payments below holds a single entry.
    emit form->buttonClicked();
    // Until the voucher is on paper, its receipt is due.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|500.00|10.00|")});
    QCOMPARE(m_run->fixture.receiptsDue(), QStringList{QStringLiteral("1")});
    // The run's database is new, so the first payment stored is number 1.
    const FindedPayment stored = m_run->fixture.db()->findPaymentById(1, operatorId);
    QCOMPARE(stored.fields.size(), 2);
    QCOMPARE(stored.fields.first().name, QStringLiteral("nomination"));
    // The chosen face value is stored as an ordinary field of the payment, which lets the receipt
    // print it among the fields.
    QCOMPARE(stored.fields.first().value, QStringLiteral("500"));
    DialogWidget* wait = dialog();
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));
    QCOMPARE(wait->text(), QStringLiteral("Payment in process. Please, wait"));
    QVERIFY(wait->isWaitState());
    // No time-out runs on this form; the sale ends through the payment's state or when its polls
    // run out.
    QVERIFY(!wait->isWaitTimeoutPending());

    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QCOMPARE(m_run->printed.size(), 1);
    const auto receipt = m_run->printed.first().first().value<PrintablePaymentReceipt>();
    QVERIFY(receipt.isFiscal);
    QVERIFY(receipt.isSale);
    QCOMPARE(receipt.amount, QStringLiteral("510.00"));
    // The field lines use the provider's captions, so "Face value" stands here and not the
    // "Nomination" of the form. The voucher's own face value is left out of its block.
    QCOMPARE(receipt.text, QStringLiteral("Mobile vouchers\nFace value: 500\nPhone: 9161234567\n"
                                          "\n   Voucher\nairtime:  500 min\nPIN:  %1\n\nAmount: 510.00 RUB\n")
                               .arg(voucherPin));
    // The PIN is printed for the customer and written nowhere else.
    QVERIFY(logs.size() > 0);
    // The size is checked first because an empty log would pass this test without proving
    // anything.
    QVERIFY(!logs.carries(voucherPin));
    // The same single payment, now complete: the sum is kept without commission, 500.00, and the
    // commission of 10.00 beside it.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsComplete|500.00|10.00|")});
}

void TestPinScheme::notEnoughMoneyStoresNothing()
{
    // The refusal is reported through the handler's signal, so the spy sits on the handler and not
    // on the scheme.
    QSignalSpy refused(m_handler.data(), &AbstractHandler::paymentResultError);
    m_handler->setDirectReplies(CommandType::Vouchers,
                                {FakeHandler::DirectReply{false, [] {
                                     // The offer is one voucher of 1000, chosen by default. The
                                     // false before it means that the reply carries the command's
                                     // own id.
                                     return FakeHandler::vouchersResponse(
                                         {Attribute(QStringLiteral("1000"), QStringLiteral("1000 min"))});
                                 }}});
    QVERIFY(m_run->scheme->start());
    PaymentWidget* form = shownPayForm();
    QVERIFY(form);
    enter(form, QStringLiteral("account"), QStringLiteral("9161234567"));

    // 1000 and its 20 of commission are more than the balance of 1000.
    emit form->buttonClicked();
    QVERIFY(m_run->fixture.payments().isEmpty());
    QCOMPARE(refused.size(), 1);
    QCOMPARE(refused.first().first().value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
    // Still the voucher wait and the pay form: the refusal opens no further form, and the button
    // stays usable.
    QCOMPARE(m_run->host.shown.size(), 2);
    QVERIFY(form->isButtonEnable());
}

void TestPinScheme::unstoredSaleGetsNoReceipt()
{
    // Set before the pay button is pressed, so the insert itself fails while everything up to it
    // works as usual.
    QVERIFY(m_run->fixture.refuseNewPayments());
    PaymentWidget* form = startToPayForm();
    QVERIFY(form);
    emit form->buttonClicked();

    QVERIFY(m_run->fixture.payments().isEmpty());
    DialogWidget* error = dialog();
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("Payment was not stored"));
    // Closing the message ends the sale as unsuccessful. Without a stored payment there must be no
    // receipt either.
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.size(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->printed.size(), 0);
}

void TestPinScheme::failedSale_data()
{
    QTest::addColumn<bool>("timeout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");

    // This text serves twice: failedSale() gives it to the gateway as its error and expects to
    // read it unchanged in the dialog.
    QTest::newRow("gateway refused the payment") << false << QStringLiteral("Error")
                                                 << QStringLiteral("Wrong phone number");
    // Stored and still on its way: nobody sells it again.
    QTest::newRow("no final state in time")
        << true << QStringLiteral("Payment is being sent")
        << QStringLiteral("The gateway has not confirmed payment No. 1 yet. It is stored and will be sent when the "
                          "gateway answers; its state is shown in today's payments. The voucher will be in the "
                          "payment's details once the sale is registered. Do not take this payment again.");
}

void TestPinScheme::failedSale()
{
    QFETCH(bool, timeout);
    QFETCH(QString, title);
    QFETCH(QString, text);
    // In the time-out row payAnswer is left as it is, so the payment gets no final state.
    if (!timeout) {
        m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsPayError;
        m_run->fixture.gateway()->payAnswer.error = text;
    }
    PaymentWidget* form = startToPayForm();
    QVERIFY(form);
    // Unanswered, the payment's polls run out at once.
    std::optional<QuickPolls> quickPolls;
    // The object is made in the time-out row alone and lives to the end of the test. It has to
    // exist before the button is pressed, as the polling starts after that.
    if (timeout)
        quickPolls.emplace();
    emit form->buttonClicked();
    // Both rows store the payment; they differ in what becomes of it afterwards.
    QCOMPARE(m_run->fixture.payments().size(), 1);

    // The fourth form is the outcome, after the voucher wait, the pay form and the payment wait.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 4, outcomeWaitMs);
    DialogWidget* error = dialog();
    QCOMPARE(error->title(), title);
    QCOMPARE(error->text(), text);
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.size(), 1);
    // The sale is reported as unsuccessful in both rows, even where the payment is stored and may
    // still go through.
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->printed.size(), 0);
}

void TestPinScheme::closingTheWaitFormAbandonsTheFollowing()
{
    m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsComplete;
    m_run->fixture.gateway()->payAnswer.attributes = {
        Attribute(QStringLiteral("voucher"), QStringLiteral("{\"face\":\"100\",\"PIN\":\"%1\"}").arg(voucherPin))};
    PaymentWidget* form = startToPayForm();
    QVERIFY(form);
    emit form->buttonClicked();
    DialogWidget* wait = dialog();
    // Closing the form ends the sale for the operator at once, but the payment is already stored
    // and goes on to the gateway.
    emit wait->closeButtonClicked();
    QCOMPARE(m_run->finished.size(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);

    // The gateway completes the stored payment; the sale has ended, and
    // its receipt is still due.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->fixture.payments().value(0).section(QLatin1Char('|'), 2, 2),
                              QStringLiteral("PsComplete"), outcomeWaitMs);
    // Lets the polling interval go by once the payment is complete. A poll still running would
    // print or finish a second time, and the counts below would show it.
    QVERIFY(statePollsCameRound(PaymentStateChecker::pollInterval()));
    QCOMPARE(m_run->printed.size(), 0);
    QCOMPARE(m_run->finished.size(), 1);
    // Nothing was printed, so the receipt has to stay marked as due; printing it later depends on
    // that mark.
    QVERIFY(m_run->fixture.db()->isReceiptNotPrinted(1, operatorId));

    // Its details print the sale's own receipt with the voucher.
    QVERIFY(m_run->scheme->printDueReceipt(m_run->fixture.db()->getPaymentById(1, operatorId)));
    QCOMPARE(m_run->printed.size(), 1);
    const auto receipt = m_run->printed.first().first().value<PrintablePaymentReceipt>();
    QVERIFY(receipt.text.contains(voucherPin));
    // Marked as a due receipt, and still fiscal: it is the sale's first receipt, printed late, and
    // not a copy.
    QVERIFY(receipt.isDueReceipt);
    QVERIFY(receipt.isFiscal);
    // The wait is for one more signal after the one from closing the form, so late printing
    // reports its own end, and does so through the event loop.
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
}

void TestPinScheme::missingTemplateIsToldAfterTheSale_data()
{
    QTest::addColumn<QByteArray>("templateText");
    // The test tells a null array from an empty one: null means that the file stays away, while ""
    // makes one without content.
    QTest::newRow("no template") << QByteArray();
    QTest::newRow("empty template") << QByteArray("");
}

void TestPinScheme::missingTemplateIsToldAfterTheSale()
{
    QFETCH(QByteArray, templateText);
    const QString path = QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/check_payment.tmp"));
    QVERIFY(QFile::remove(path));
    if (!templateText.isNull()) {
        QFile file(path);
        // Opening for writing creates the file, and nothing is written, so the template exists
        // with a length of zero.
        QVERIFY(file.open(QIODevice::WriteOnly));
    }
    // No voucher attributes are set: the case is about the template and not about what the receipt
    // would hold.
    m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsComplete;
    PaymentWidget* form = startToPayForm();
    QVERIFY(form);
    emit form->buttonClicked();

    // The money moved: the operator is told where the receipt is.
    QTRY_VERIFY_WITH_TIMEOUT(dialog() && dialog()->title() == QLatin1String("Receipt not printed"), outcomeWaitMs);
    DialogWidget* notice = dialog();
    QCOMPARE(notice->text(), QStringLiteral("The payment is stored, but its receipt was not printed: the receipt "
                                            "template is missing or cannot be read. The receipt stays due: open the "
                                            "payment in today's payments or in the notice above them and press "
                                            "\"Print the receipt\"; the button is there once the gateway has made "
                                            "the payment."));
    QCOMPARE(notice->getTextLabel()->textFormat(), Qt::PlainText);
    QVERIFY(!notice->closeButtonIsVisible());
    QCOMPARE(m_run->printed.size(), 0);
    // The sale is not over until the operator has confirmed the notice, so the message cannot be
    // passed by unread.
    QVERIFY(m_run->finished.isEmpty());
    QVERIFY(press(notice, "pushButtonMain"));
    // The button goes dead after the press, while the end is still on its way through the event
    // loop.
    QVERIFY(!notice->isButtonEnable());
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.size(), 1);
    // The sale counts as successful although nothing was printed, because the payment itself went
    // through. The receipt stays due for printing later.
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QVERIFY(m_run->fixture.db()->isReceiptNotPrinted(1, operatorId));
}

// The test class is declared in this source file, so its moc output has to be included below,
// after the class.
QTEST_MAIN(TestPinScheme)

#include "tst_pinscheme.moc"
