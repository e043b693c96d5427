/*
 * Plays the operator's part by emitting the widgets' own signals, then compares what the scheme
 * stores, prints, shows and reports. A test works on one SchemeRun: its fixture gives access to
 * the stored rows and the gateway's answers, its host tells which forms were shown, and printed
 * and finished are signal spies. Gateway answers are set before the press that leads to them. What
 * a press does at once is checked right after the emit; poll results and the successful finish
 * need the event loop, so the tests wait for them.
 */
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>

#include <default/defaultpaymentscheme.h>

#include <common/abstractdb.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <forms/smartlayout.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// The receipt is the signal's first argument. The index must exist, as QList::at() requires, so
// compare the spy's count first; an argument of another type would come back as a
// default-constructed receipt.
PrintablePaymentReceipt receiptAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).first().value<PrintablePaymentReceipt>();
}

} // namespace

// The flow of the default scheme against the real database worker: the
// stored rows, the forms of checking and paying, the receipts and the ends.
class TestDefaultPaymentScheme : public QObject
{
    Q_OBJECT

private slots:
    // QtTest runs init() and cleanup() around each test function and each data row, so a test can
    // expect its first stored payment to be number 1.
    void init();
    void cleanup();

    void plainPaymentStoresOnceAndPrints();
    void checkedPaymentPaysTheSameRow();
    void checkErrorReturnsToTheForm();
    void checkErrorCloseButtonAbandons();
    void checkTimeout();
    void waitingPaymentCompletes();
    void waitingPaymentFails();
    void waitingPaymentTimesOut();
    void notEnoughMoney();
    void startWhileActive();
    // QtTest pairs this slot with the test by the _data suffix, so the two have to be renamed
    // together.
    void failedStoreShowsErrorAndPrintsNothing_data();
    void failedStoreShowsErrorAndPrintsNothing();
    void customerContactBelongsToOnePayment();

private:
    // Starts a payment on the provider and fills the account and the amount.
    PaymentWidget* startFilled(const Provider& provider, double amount = 100);
    // Asks the host anew on each call, because the scheme replaces its forms: the pointer taken
    // before a check is not the form shown after it.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }

    QScopedPointer<SchemeRun<DefaultPaymentScheme>> m_run;
};

void TestDefaultPaymentScheme::init()
{
    m_run.reset(new SchemeRun<DefaultPaymentScheme>);
    // A failure in init() makes QtTest skip the test function, so no test runs on a fixture that
    // could not be set up.
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
}

void TestDefaultPaymentScheme::cleanup()
{
    // Without this the old run would still exist while init() builds the new one, since reset()
    // deletes the old object only after its argument has been constructed.
    m_run.reset();
}

PaymentWidget* TestDefaultPaymentScheme::startFilled(const Provider& provider, double amount)
{
    m_run->scheme->setProvider(provider);
    // QVERIFY contains a plain return and cannot be used in a function with a result, so a refused
    // start() is reported as null.
    if (!m_run->scheme->start())
        return nullptr;
    PaymentWidget* shown = form();
    enter(shown, QStringLiteral("account"), QStringLiteral("123456"));
    // This is the whole sum, commission included: 100 entered here is stored as 95.00 with a
    // commission of 5.00.
    amountEditor(shown)->amountSpinBox()->setValue(amount);
    return shown;
}

void TestDefaultPaymentScheme::plainPaymentStoresOnceAndPrints()
{
    m_run->scheme->setProvider(plainProvider());
    QVERIFY(m_run->scheme->start());
    QVERIFY(m_run->scheme->isActive());
    PaymentWidget* shown = form();
    QVERIFY(shown);
    QCOMPARE(shown->buttonText(), QStringLiteral("Pay"));
    // The button is off until the form is filled; after the account and the amount are entered it
    // must be on without any further step.
    QVERIFY(!shown->isButtonEnable());
    enter(shown, QStringLiteral("account"), QStringLiteral("123456"));
    amountEditor(shown)->amountSpinBox()->setValue(100);
    QVERIFY(shown->isButtonEnable());

    // A double click, then the close button while the receipt is out.
    emit shown->buttonClicked();
    // The first press has already started the payment, so this one and the close must change
    // nothing: one row, one receipt and no finish yet.
    emit shown->buttonClicked();
    emit shown->closeButtonClicked();

    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|95.00|5.00|")});
    // Due from the moment the money moved until the receipt came out.
    QCOMPARE(m_run->fixture.receiptsDue(), QStringList{QStringLiteral("1")});
    QVERIFY(shown->isWaitState());
    QCOMPARE(m_run->printed.count(), 1);
    const PrintablePaymentReceipt receipt = receiptAt(m_run->printed, 0);
    QVERIFY(receipt.isFiscal);
    QVERIFY(receipt.isDueReceipt);
    QVERIFY(receipt.toDevice);
    QCOMPARE(receipt.amount, QStringLiteral("100.00"));
    QCOMPARE(receipt.paymentId, qint64(1));
    QCOMPARE(receipt.userId, operatorId);
    QCOMPARE(receipt.text, QStringLiteral("City water\nAccount: 123456\n\nAmount: 100.00 RUB\n"));
    // The finish must still be ahead, because QSignalSpy::wait() waits for a new emission and
    // would run into its timeout if the signal had already come.
    QVERIFY(m_run->finished.isEmpty());

    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QVERIFY(!m_run->scheme->isActive());
    // Success shows no further form; the payment form stays the only one of the run.
    QCOMPARE(m_run->host.shown.size(), 1);
    // The log is matched by the full method signature, so renaming these methods or changing their
    // parameters breaks the comparison.
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[virtual bool DefaultPaymentScheme::start()]")));
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[void DefaultPaymentScheme::onPaymentWidgetButtonClicked()]")));
}

void TestDefaultPaymentScheme::checkedPaymentPaysTheSameRow()
{
    m_run->fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    // Each attribute stands for one case: a value with markup has to be shown literally, a name
    // with a leading underscore has to stay off the form, and an ordinary pair is shown as it is.
    m_run->fixture.gateway()->checkAnswer.attributes = {Attribute(QStringLiteral("Customer"), QStringLiteral("<b>Ivanov</b>")),
                                                    Attribute(QStringLiteral("_session"), QStringLiteral("77")),
                                                    Attribute(QStringLiteral("Debt"), QStringLiteral("12.40"))};
    PaymentWidget* checking = startFilled(checkProvider());
    QVERIFY(checking);
    QCOMPARE(checking->buttonText(), QStringLiteral("Check"));

    emit checking->buttonClicked();
    emit checking->buttonClicked();
    // The second field is 1 while the row is stored for a check. Two presses still give one row.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|1|PsPrepared|95.00|5.00|")});
    QVERIFY(checking->isWaitState());
    QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 2, outcomeWaitMs);

    // The checked form: locked, "Pay", the gateway's shown answers on top.
    PaymentWidget* checked = form();
    QVERIFY(checked && checked != checking);
    QCOMPARE(checked->buttonText(), QStringLiteral("Pay"));
    QVERIFY(checked->isButtonEnable());
    PaymentFieldListView* list = checked->paymentFieldListView();
    // The fields are locked so that the sum and account paid are the ones the gateway has checked.
    QVERIFY(!list->isEnabled());
    QVERIFY(!amountEditor(checked)->isEnabled());
    QCOMPARE(amountEditor(checked)->amount(), 100.0);
    const QList<LabelFieldView*> rows = list->findChildren<LabelFieldView*>();
    // Three attributes came back but only two get a row: "_session" is left out.
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows.at(0)->caption(), QStringLiteral("Customer"));
    QCOMPARE(rows.at(0)->text(), QStringLiteral("<b>Ivanov</b>"));
    // Comparing the text alone would not show how the label draws it; only the plain text format
    // keeps QLabel from reading the tags as rich text.
    QCOMPARE(rows.at(0)->textLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(rows.at(1)->caption(), QStringLiteral("Debt"));
    QCOMPARE(rows.at(1)->text(), QStringLiteral("12.40"));
    QWidget* account = list->getPaymentFieldViewByName(QStringLiteral("account"));
    // Layout positions are compared: if the last gateway row comes before the account field, the
    // answers stand above the entered data.
    QVERIFY(list->fieldsLayout()->indexOf(rows.at(1)) < list->fieldsLayout()->indexOf(account));
    QCOMPARE(list->fields().fieldValue(QStringLiteral("account")), QStringLiteral("123456"));

    emit checked->buttonClicked();
    // The id is still 1 and the second field has gone from 1 to 0, so paying turns the checked row
    // into a payment instead of adding another.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|95.00|5.00|")});
    QCOMPARE(m_run->printed.count(), 1);
    QVERIFY(receiptAt(m_run->printed, 0).isFiscal);
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    // Counted again after the finish, to catch a receipt printed a second time at the end of the
    // run.
    QCOMPARE(m_run->printed.count(), 1);
}

void TestDefaultPaymentScheme::checkErrorReturnsToTheForm()
{
    m_run->fixture.gateway()->checkAnswer.state = PaymentStateCode::PsCheckError;
    m_run->fixture.gateway()->checkAnswer.error = QStringLiteral("Account <7> not found");
    // The amount differs from the default of startFilled(), so the value found on the returned
    // form can only be the one entered here.
    PaymentWidget* checking = startFilled(checkProvider(), 250);
    emit checking->buttonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), outcomeWaitMs);

    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Account <7> not found"));
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    // A failed check leaves two ways out: the button leads back to the form, while the close
    // button ends the run, as checkErrorCloseButtonAbandons() shows.
    QVERIFY(error->closeButtonIsVisible());
    QVERIFY(!error->leftButtonIsVisible());
    QVERIFY(!error->rightButtonIsVisible());
    QVERIFY(!error->icon().isNull());
    QVERIFY(m_run->fixture.log().contains(
        QStringLiteral("[void DefaultPaymentScheme::showErrorForm(const QString&)]\nAccount <7> not found")));

    // "Close": the form again, editable, with what was sent for the check.
    emit error->buttonClicked();
    PaymentWidget* again = form();
    QVERIFY(again && again != checking);
    QCOMPARE(again->buttonText(), QStringLiteral("Check"));
    QVERIFY(again->paymentFieldListView()->isEnabled());
    QVERIFY(amountEditor(again)->isEnabled());
    QCOMPARE(again->paymentFieldListView()->fields().fieldValue(QStringLiteral("account")), QStringLiteral("123456"));
    // The form gets back the entered 250, not the 245.00 stored without the commission.
    QCOMPARE(amountEditor(again)->amount(), 250.0);
    QVERIFY(again->isButtonEnable());

    // The next press checks a new row; the failed one stays as it was.
    m_run->fixture.gateway()->checkAnswer = GatewayStandIn::Answer();
    emit again->buttonClicked();
    QCOMPARE(m_run->fixture.payments(), (QStringList{QStringLiteral("1|1|PsCheckError|245.00|5.00|"),
                                                 QStringLiteral("2|1|PsPrepared|245.00|5.00|")}));
    QVERIFY(m_run->printed.isEmpty());
    QVERIFY(m_run->finished.isEmpty());
}

void TestDefaultPaymentScheme::checkErrorCloseButtonAbandons()
{
    // PsError has to lead to the same dialog as PsCheckError in the test above.
    m_run->fixture.gateway()->checkAnswer.state = PaymentStateCode::PsError;
    m_run->fixture.gateway()->checkAnswer.error = QStringLiteral("Service unavailable");
    PaymentWidget* checking = startFilled(checkProvider());
    emit checking->buttonClicked();
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), outcomeWaitMs);

    emit m_run->host.current<DialogWidget>()->closeButtonClicked();
    // Abandoning reports the finish within the signal itself, so there is nothing to wait for.
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(!m_run->scheme->isActive());
    QVERIFY(m_run->printed.isEmpty());
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|1|PsError|95.00|5.00|")});
}

void TestDefaultPaymentScheme::checkTimeout()
{
    // Has to be in place before polling starts and to stay in scope until the last poll. No check
    // answer is set, which leaves the row unanswered.
    QuickPolls quickPolls;
    PaymentWidget* checking = startFilled(checkProvider());
    emit checking->buttonClicked();
    QVERIFY(checking->isWaitState());

    // The 120th poll without an answer.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), outcomeWaitMs);
    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->text(), QStringLiteral("Response waiting timeout"));
    QVERIFY(error->closeButtonIsVisible());
    emit error->buttonClicked();
    // A timeout is handled like a refused check: the operator returns to the form and the run goes
    // on.
    QCOMPARE(form()->buttonText(), QStringLiteral("Check"));
    QVERIFY(m_run->finished.isEmpty());
}

void TestDefaultPaymentScheme::waitingPaymentCompletes()
{
    // This provider has no separate check, so the outcome is taken from payAnswer, not from
    // checkAnswer.
    m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsComplete;
    PaymentWidget* paying = startFilled(waitProvider());
    emit paying->buttonClicked();
    emit paying->buttonClicked();

    DialogWidget* wait = m_run->host.current<DialogWidget>();
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));
    QCOMPARE(wait->text(), QStringLiteral("Payment in process. Please, wait"));
    QCOMPARE(wait->buttonText(), QStringLiteral("Close"));
    // The row is already stored at this point, so the dialog offers no way to abandon the payment.
    QVERIFY(!wait->closeButtonIsVisible());
    QVERIFY(wait->isWaitState());
    QVERIFY(!wait->icon().isNull());
    // Unlike the plain provider, whose receipt comes with the press, this one prints only once the
    // gateway has answered.
    QVERIFY(m_run->printed.isEmpty());
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|95.00|5.00|")});
    // From its store on, whatever ends the run, until the receipt is out.
    QCOMPARE(m_run->fixture.receiptsDue(), QStringList{QStringLiteral("1")});

    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QCOMPARE(m_run->printed.count(), 1);
    QVERIFY(receiptAt(m_run->printed, 0).isFiscal);
    QVERIFY(receiptAt(m_run->printed, 0).isDueReceipt);
    // The payment form and the wait dialog; success adds no third form.
    QCOMPARE(m_run->host.shown.size(), 2);
}

void TestDefaultPaymentScheme::waitingPaymentFails()
{
    m_run->fixture.gateway()->payAnswer.state = PaymentStateCode::PsPayError;
    m_run->fixture.gateway()->payAnswer.error = QStringLiteral("Provider refused the payment");
    PaymentWidget* paying = startFilled(waitProvider());
    emit paying->buttonClicked();
    // Three forms: the payment form, the wait dialog and the error. The last two have the same
    // type, so the count tells that the error has arrived.
    QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 3, outcomeWaitMs);

    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Provider refused the payment"));
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    // Unlike a failed check there is no form to go back to, so the button is the only way out and
    // ends the run with false.
    QVERIFY(!error->closeButtonIsVisible());
    emit error->buttonClicked();
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->printed.isEmpty());
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPayError|95.00|5.00|")});
}

void TestDefaultPaymentScheme::waitingPaymentTimesOut()
{
    QuickPolls quickPolls;
    PaymentWidget* paying = startFilled(waitProvider());
    emit paying->buttonClicked();
    DialogWidget* wait = m_run->host.current<DialogWidget>();
    QVERIFY(wait);

    // The 120th poll without an answer: the payment stays with the handler,
    // and the operator is told not to take it again.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>() != wait, outcomeWaitMs);
    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->title(), QStringLiteral("Payment is being sent"));
    QCOMPARE(error->text(),
             QStringLiteral("The gateway has not confirmed payment No. 1 yet. It is stored and will be sent when the "
                            "gateway answers; its state is shown in today's payments. Do not take this payment "
                            "again."));
    QVERIFY(!error->closeButtonIsVisible());
    QVERIFY(m_run->printed.isEmpty());

    emit error->buttonClicked();
    emit error->buttonClicked();
    // The receipt comes out when the operator closes the message, and the second press must not
    // print another. The run then finishes with true although no answer has arrived.
    QCOMPARE(m_run->printed.count(), 1);
    QVERIFY(receiptAt(m_run->printed, 0).isFiscal);
    QCOMPARE(receiptAt(m_run->printed, 0).paymentId, qint64(1));
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QCOMPARE(m_run->printed.count(), 1);
}

void TestDefaultPaymentScheme::notEnoughMoney()
{
    QSignalSpy refused(m_run->fixture.gateway(), &GatewayStandIn::paymentResultError);
    // One hundredth above the balance of 1000, the smallest excess the two decimals allow.
    PaymentWidget* shown = startFilled(plainProvider(), 1000.01);
    emit shown->buttonClicked();

    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
    QVERIFY(m_run->fixture.payments().isEmpty());
    QCOMPARE(m_run->host.shown.size(), 1);
    // A refusal stores nothing and leaves the same form usable, so the amount can be corrected in
    // place.
    QVERIFY(!shown->isWaitState());
    QVERIFY(shown->isButtonEnable());
    QVERIFY(m_run->printed.isEmpty());

    // The balance covers exactly 1000.
    amountEditor(shown)->amountSpinBox()->setValue(1000);
    emit shown->buttonClicked();
    // The count stays at 1 because the second press is accepted: an amount equal to the balance is
    // enough.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(m_run->fixture.payments().size(), 1);
}

void TestDefaultPaymentScheme::startWhileActive()
{
    m_run->scheme->setProvider(plainProvider());
    QVERIFY(m_run->scheme->start());
    // A refused second start() leaves the running payment alone: no new form and no finish.
    QVERIFY(!m_run->scheme->start());
    QCOMPARE(m_run->host.shown.size(), 1);
    QVERIFY(m_run->finished.isEmpty());

    Payment source;
    source.ptId = 3;
    source.userId = operatorId;
    source.amount = 50;
    // A refused repeatPayment() behaves differently from a refused start(): it reports a finish
    // with false and leaves the scheme inactive.
    QVERIFY(!m_run->scheme->repeatPayment(source));
    QCOMPARE(m_run->host.shown.size(), 1);
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(!m_run->scheme->isActive());
}

void TestDefaultPaymentScheme::failedStoreShowsErrorAndPrintsNothing_data()
{
    QTest::addColumn<Provider>("provider");
    QTest::newRow("plain") << plainProvider();
    QTest::newRow("check") << checkProvider();
    QTest::newRow("waiting") << waitProvider();
}

void TestDefaultPaymentScheme::failedStoreShowsErrorAndPrintsNothing()
{
    QFETCH(Provider, provider);
    // Has to come before the press, since the press is what stores the row.
    QVERIFY(m_run->fixture.refuseNewPayments());
    PaymentWidget* shown = startFilled(provider);
    emit shown->buttonClicked();

    DialogWidget* error = m_run->host.current<DialogWidget>();
    QVERIFY(error);
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Payment was not stored"));
    // There is no close button even for the provider with a check, unlike the error after a check
    // that the gateway refused.
    QVERIFY(!error->closeButtonIsVisible());
    QVERIFY(m_run->printed.isEmpty());
    // The failure is only shown so far; the run ends when the operator closes the dialog.
    QVERIFY(m_run->finished.isEmpty());

    emit error->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->printed.isEmpty());
    QVERIFY(m_run->fixture.payments().isEmpty());
    // Nothing finishes it a second time: not even a finish a second later.
    QVERIFY(TestSupport::fireTimersDueWithin(1500));
    QCOMPARE(m_run->finished.count(), 1);
}

void TestDefaultPaymentScheme::customerContactBelongsToOnePayment()
{
    // Set before the start, because it decides which field list the form is built with.
    m_run->scheme->setNeedEnterCustomerPhone(true);
    PaymentWidget* shown = startFilled(plainProvider());
    auto* list = qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(shown->paymentFieldListView());
    QVERIFY(list);
    list->customerPhoneOrEmailView()->setValue(QStringLiteral("client@example.org"));
    emit shown->buttonClicked();
    QCOMPARE(receiptAt(m_run->printed, 0).customerPhoneOrEmail, QStringLiteral("client@example.org"));
    // The scheme refuses start() while it is active, so the second payment can begin only after
    // this finish.
    QVERIFY(m_run->finished.wait(outcomeWaitMs));

    // The next customer's form and receipt do not carry it.
    PaymentWidget* next = startFilled(plainProvider());
    list = qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(next->paymentFieldListView());
    // The setting still applies and the contact field is there again; only its value must be gone.
    QVERIFY(list->customerPhoneOrEmail().isEmpty());
    emit next->buttonClicked();
    QCOMPARE(m_run->printed.count(), 2);
    QVERIFY(receiptAt(m_run->printed, 1).customerPhoneOrEmail.isEmpty());
}

// With Qt Widgets in use QTEST_MAIN creates a QApplication, which the forms need. The moc output
// is included below because the Q_OBJECT class is defined in a source file.
QTEST_MAIN(TestDefaultPaymentScheme)

#include "tst_defaultpaymentscheme.moc"
