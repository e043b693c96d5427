/*
 * Drives CreateMoneyTransfer through whole operator sessions against a real payment store and
 * looks at the forms, the stored rows and the printed receipts. A session goes from start, through
 * the identification running as a sub-process, to the input form, then to the sum form and, on
 * accept, to a closing dialog whose button finishes the scheme. Tests emit the widgets' signals
 * themselves and read the host for the view that came next. Provider and settings must be in place
 * before the start, and a new run is made for each test or data row.
 */
#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>

#include <createmoneytransfer/createmoneytransfer.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// Limits 10..1000, commission 2 % but at least 3: a minimum apart from the
// percent tells the calculators' arguments apart.
Provider transferProvider(const QString& presetPhone = QString())
{
    // With no preset phone the PhoneSender field starts empty, so a number found there later can
    // only have come from the identification. The scheme name in paySchemas is the one under test.
    Provider provider = plainProvider();
    provider.providerId = QStringLiteral("mt_create");
    provider.name = QStringLiteral("Money transfers");
    provider.paySchemas = QStringList{QStringLiteral("createmoneytransfer")};
    provider.commission.min = 3;
    return withField(provider, QStringLiteral("PhoneSender"), QStringLiteral("number"), presetPhone);
}

AbstractPaymentFieldView* fieldView(PaymentWidget* form, const QString& name)
{
    return form->paymentFieldListView()->getPaymentFieldViewByName(name);
}

PrintablePaymentReceipt receiptAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).first().value<PrintablePaymentReceipt>();
}

// Types into an amount editor as the operator would, replacing its text.
void type(QDoubleSpinBox* editor, const QString& text)
{
    // Key events pass through the editor's validator and leave unfinished text standing, while
    // setValue() would clamp the number at once. Selecting and deleting first makes the new digits
    // replace the old text instead of joining it.
    editor->selectAll();
    QTest::keyClick(editor, Qt::Key_Delete);
    QTest::keyClicks(editor, text);
}

} // namespace

// The creation of a transfer against the real database worker: the sender
// identified first, the input form, the amount with commission, the stored
// payment with its fiscal receipt.
class TestCreateMoneyTransfer : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identifiedSenderFillsTheForm_data();
    void identifiedSenderFillsTheForm();
    void failedIdentificationShowsNothing();
    void amountRangeAndCommission();
    void typedTextIsWhatIsPaid();
    void precheck_data();
    void precheck();
    void acceptStoresOnceAndPrints();
    void balanceTooLowKeepsTheForm();
    void failedStoreEndsWithFailure();

private:
    // From the start to the enter-sum form, with the account and comment.
    PaymentWidget* sumForm(const QString& comment = QStringLiteral("For Anna"));
    // Asked again after each step, because a step replaces the shown form and a pointer kept from
    // before still means the earlier one.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }
    CommissionCalculatorView* editor() const { return amountEditor(form()); }

    QScopedPointer<SchemeRun<CreateMoneyTransfer>> m_run;
    QSharedPointer<FakeIdentificationCheck> m_identification;
};

void TestCreateMoneyTransfer::init()
{
    m_run.reset(new SchemeRun<CreateMoneyTransfer>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_identification.reset(new FakeIdentificationCheck);
    // The scheme starts its sub-process by this name, so the fake has to be registered before
    // start(). The test keeps its own pointer to change the answer or to read the inputs received.
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), m_identification);
    m_run->scheme->setProvider(transferProvider());
}

void TestCreateMoneyTransfer::cleanup()
{
    m_identification.reset();
    m_run.reset();
}

PaymentWidget* TestCreateMoneyTransfer::sumForm(const QString& comment)
{
    // The identification answers later, through the event loop, so the input form is not there
    // when start() returns. Null is returned when the scheme does not start or no form comes in
    // time.
    if (!m_run->scheme->start() || !QTest::qWaitFor([this] { return form() != nullptr; }, outcomeWaitMs))
        return nullptr;
    PaymentWidget* input = form();
    enter(input, QStringLiteral("account"), QStringLiteral("40817810"));
    enter(input, QStringLiteral("TransferComment"), comment);
    emit input->buttonClicked();
    // "Next" swaps the form within the emit. If the input form is still current, the input was
    // refused, and null makes the caller's QVERIFY stop the test there.
    return form() != input ? form() : nullptr;
}

void TestCreateMoneyTransfer::identifiedSenderFillsTheForm_data()
{
    QTest::addColumn<bool>("answersPhone");
    QTest::addColumn<QString>("phone");

    QTest::newRow("phone from the identification") << true << "9161234567";
    QTest::newRow("no phone keeps the provider's") << false << "4951112233";
}

void TestCreateMoneyTransfer::identifiedSenderFillsTheForm()
{
    QFETCH(bool, answersPhone);
    QFETCH(QString, phone);

    if (!answersPhone)
        m_identification->client.remove(QStringLiteral("phone"));
    // Replaces the provider set in init() with one that has a phone of its own. With an answered
    // phone 9161234567 wins over 4951112233; without one the preset stays.
    m_run->scheme->setProvider(transferProvider(QStringLiteral("4951112233")));
    QVERIFY(m_run->scheme->start());
    // Nothing may be shown before the identification has ended: start() only launches the
    // sub-process, and the form follows its result.
    QVERIFY(m_run->host.shown.isEmpty());
    QCOMPARE(m_run->host.subProcesses, QStringList{QStringLiteral("checkidentification")});
    QTRY_VERIFY_WITH_TIMEOUT(form(), outcomeWaitMs);
    // One empty map means that the identification was run exactly once and got no input values.
    QCOMPARE(m_identification->inputs, QList<QVariantMap>{QVariantMap()});

    PaymentWidget* input = form();
    QCOMPARE(input->helpId(), 130);
    QCOMPARE(input->providerName(), QStringLiteral("Money transfer"));
    QCOMPARE(input->buttonText(), QStringLiteral("Next"));
    QVERIFY(input->closeButtonIsVisible());
    AbstractPaymentFieldView* sender = fieldView(input, QStringLiteral("PhoneSender"));
    QCOMPARE(sender->value(), phone);
    QVERIFY(sender->isReadOnly());
    AbstractPaymentFieldView* comment = fieldView(input, QStringLiteral("TransferComment"));
    QCOMPARE(comment->paymentField().caption, QStringLiteral("Comment"));
    QVERIFY(!comment->paymentField().required);
    QCOMPARE(comment->paymentField().maxLength, 255);

    // The required account blocks "Next"; the empty comment does not.
    QVERIFY(!input->isButtonEnable());
    // Emitting the signal goes past the disabled button, so this proves that the scheme checks the
    // fields itself and does not lean on the button's state.
    emit input->buttonClicked();
    QCOMPARE(form(), input);
    enter(input, QStringLiteral("account"), QStringLiteral("40817810"));
    QVERIFY(input->isButtonEnable());
    emit input->buttonClicked();
    QVERIFY(form() != input);
    QCOMPARE(m_run->scheme->provider().fields.fieldValue(QStringLiteral("PhoneSender")), phone);
}

void TestCreateMoneyTransfer::failedIdentificationShowsNothing()
{
    m_identification->succeed = false;
    QVERIFY(m_run->scheme->start());
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    // The outcome is the first argument of the finished signal. A refused identification ends the
    // whole scheme, with no error dialog.
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QVERIFY(m_run->host.shown.isEmpty());
}

void TestCreateMoneyTransfer::amountRangeAndCommission()
{
    PaymentWidget* sum = sumForm();
    QVERIFY(sum);
    QCOMPARE(sum->buttonText(), QStringLiteral("Accept"));
    QCOMPARE(sum->providerName(), QStringLiteral("Enter transfer sum"));
    QVERIFY(!sum->secondButtonIsVisible());

    // [minimum + its commission, maximum]; the form opens at the minimum.
    QDoubleSpinBox* amount = editor()->amountSpinBox();
    QDoubleSpinBox* toPay = editor()->toPaySpinBox();
    // The provider's minimum of 10 is what gets transferred: 2 % of it is 0.20, below the least
    // commission of 3, so the customer hands over 10 + 3 = 13. The maximum of 1000 limits the
    // total instead.
    QCOMPARE(amount->minimum(), 13.0);
    QCOMPARE(amount->maximum(), 1000.0);
    QCOMPARE(amount->value(), 13.0);
    QCOMPARE(toPay->value(), 10.0);
    QCOMPARE(toPay->minimum(), 10.0);
    // The most that fits into 1000 with 2 % on top: 1000 / 1.02 = 980.39, whose commission of
    // 19.61 brings the total back to 1000.
    QCOMPARE(toPay->maximum(), 980.39);
    QCOMPARE(m_run->scheme->minAmount(), 13.0);
    QCOMPARE(m_run->scheme->maxAmount(), 1000.0);

    amount->setValue(100);
    // Two percent would be about 2, so the minimum applies and 100 - 3 = 97. The 500 below costs
    // 10, more than the minimum, which gives 510.
    QCOMPARE(toPay->value(), 97.0);
    toPay->setValue(500);
    QCOMPARE(amount->value(), 510.0);
    toPay->setValue(980.39);
    QCOMPARE(amount->value(), 1000.0);
    // Values beyond the range are held at its ends.
    amount->setValue(5);
    QCOMPARE(amount->value(), 13.0);
    QCOMPARE(toPay->value(), 10.0);
    QVERIFY(sum->isButtonEnable());
}

void TestCreateMoneyTransfer::typedTextIsWhatIsPaid()
{
    PaymentWidget* sum = sumForm();
    QVERIFY(sum);
    QDoubleSpinBox* amount = editor()->amountSpinBox();
    editor()->amountSpinBox()->setValue(300);

    // "5" is below the range: the editor does not take it, and neither the
    // 300 it held nor the 13 it would correct it to is stored.
    type(amount, QStringLiteral("5"));
    QCOMPARE(amount->text(), QStringLiteral("5"));
    QVERIFY(!sum->isButtonEnable());
    // Emitted although the button is disabled: the scheme has to refuse by the typed text, since
    // the editor's value() is a valid number all along.
    emit sum->buttonClicked();
    QVERIFY(m_run->fixture.payments().isEmpty());
    QCOMPARE(form(), sum);

    type(amount, QStringLiteral("50"));
    QCOMPARE(amount->value(), 50.0);
    QVERIFY(sum->isButtonEnable());
    emit sum->buttonClicked();
    // The accepted 50 is split into 47 transferred and 3 commission, the minimum, as 2 % would be
    // less than 1.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|47.00|3.00|For Anna")});
}

void TestCreateMoneyTransfer::precheck_data()
{
    addPrecheckSettingRows();
}

void TestCreateMoneyTransfer::precheck()
{
    QFETCH(QString, setting);
    QFETCH(bool, offered);

    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, setting);
    PaymentWidget* sum = sumForm();
    QVERIFY(sum);
    QCOMPARE(sum->secondButtonIsVisible(), offered);
    if (!offered)
        return;
    QCOMPARE(sum->secondButtonText(), QStringLiteral("Print precheck"));

    editor()->amountSpinBox()->setValue(100);
    // A precheck may be printed repeatedly. It stores nothing, which is why its receipt carries
    // payment number 0, and it leaves "Accept" usable.
    emit sum->secondButtonClicked();
    emit sum->secondButtonClicked();
    QCOMPARE(m_run->printed.count(), 2);
    const PrintablePaymentReceipt receipt = receiptAt(m_run->printed, 0);
    QVERIFY(!receipt.isFiscal);
    QCOMPARE(receipt.paymentId, qint64(0));
    QCOMPARE(receipt.amount, QStringLiteral("100.00"));
    QVERIFY(m_run->fixture.payments().isEmpty());
    QVERIFY(sum->isButtonEnable());

    // "Accept" afterwards stores and prints the fiscal receipt.
    emit sum->buttonClicked();
    QCOMPARE(m_run->printed.count(), 3);
    QVERIFY(receiptAt(m_run->printed, 2).isFiscal);
    QCOMPARE(receiptAt(m_run->printed, 2).paymentId, qint64(1));
}

void TestCreateMoneyTransfer::acceptStoresOnceAndPrints()
{
    // Set before setProvider() and start(), so that the input form is built with the contact field
    // the cast below looks for.
    m_run->scheme->setNeedEnterCustomerPhone(true);
    m_run->scheme->setProvider(transferProvider());
    QVERIFY(m_run->scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(form(), outcomeWaitMs);
    PaymentWidget* input = form();
    auto* withContact = qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(input->paymentFieldListView());
    QVERIFY(withContact);
    withContact->customerPhoneOrEmailView()->setValue(QStringLiteral("anna@example.com"));
    enter(input, QStringLiteral("account"), QStringLiteral("40817810"));
    enter(input, QStringLiteral("TransferComment"), QStringLiteral("Rent"));
    emit input->buttonClicked();
    PaymentWidget* sum = form();
    QVERIFY(sum != input);

    editor()->toPaySpinBox()->setValue(500);
    emit sum->buttonClicked();
    // A second press must not store or print again: one row and one receipt are expected below.
    // Here 2 % of 500 is 10, above the minimum, so the receipt says 510.
    emit sum->buttonClicked();
    QVERIFY(!sum->isButtonEnable());
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|500.00|10.00|Rent")});
    QCOMPARE(m_run->fixture.storedFields(1),
             (QStringList{QStringLiteral("account=40817810"), QStringLiteral("PhoneSender=9161234567")}));

    QCOMPARE(m_run->printed.count(), 1);
    const PrintablePaymentReceipt receipt = receiptAt(m_run->printed, 0);
    QVERIFY(receipt.isFiscal);
    QCOMPARE(receipt.paymentId, qint64(1));
    QCOMPARE(receipt.amount, QStringLiteral("510.00"));
    QCOMPARE(receipt.customerPhoneOrEmail, QStringLiteral("anna@example.com"));

    auto* done = m_run->host.current<DialogWidget>();
    QVERIFY(done);
    QCOMPARE(done->title(), QStringLiteral("Done"));
    QCOMPARE(done->text(), QStringLiteral("Money transfer created"));
    QCOMPARE(done->buttonText(), QStringLiteral("Print receipt"));
    QVERIFY(!done->closeButtonIsVisible());
    emit done->buttonClicked();
    // Pressing the dialog's button twice still finishes the scheme once; the count after the wait
    // proves it.
    emit done->buttonClicked();
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);

    // The next transfer starts clean: nothing of this customer is kept.
    m_identification->client.remove(QStringLiteral("phone"));
    m_run->scheme->setNeedEnterCustomerPhone(false);
    m_run->scheme->setProvider(transferProvider());
    PaymentWidget* next = sumForm(QString());
    QVERIFY(next);
    emit next->buttonClicked();
    // The untouched form stands at its minimum of 13, stored as 10 + 3, and the last part is empty
    // because no comment was entered. The number 2 shows that the same store goes on.
    QCOMPARE(m_run->fixture.payments().value(1), QStringLiteral("2|0|PsPrepared|10.00|3.00|"));
    QVERIFY(receiptAt(m_run->printed, 1).customerPhoneOrEmail.isEmpty());
}

void TestCreateMoneyTransfer::balanceTooLowKeepsTheForm()
{
    QSignalSpy refused(m_run->fixture.gateway(), &GatewayStandIn::paymentResultError);
    QVERIFY(m_run->fixture.db()->updateBalance(643, 0, 50, operatorId));
    PaymentWidget* sum = sumForm();
    QVERIFY(sum);
    // One hundredth above the 50 that the operator has. The refusal must leave the form usable,
    // and exactly 50 is then accepted, so the limit itself is allowed.
    editor()->amountSpinBox()->setValue(50.01);
    emit sum->buttonClicked();
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
    QCOMPARE(form(), sum);
    QVERIFY(sum->isButtonEnable());
    QVERIFY(m_run->fixture.payments().isEmpty());
    QCOMPARE(m_run->printed.count(), 0);

    editor()->amountSpinBox()->setValue(50);
    emit sum->buttonClicked();
    QCOMPARE(m_run->fixture.payments().size(), 1);
}

void TestCreateMoneyTransfer::failedStoreEndsWithFailure()
{
    PaymentWidget* sum = sumForm();
    QVERIFY(sum);
    // Refused only after the sum form is open, so the scheme gets all the way to storing before it
    // fails.
    QVERIFY(m_run->fixture.refuseNewPayments());
    emit sum->buttonClicked();

    auto* error = m_run->host.current<DialogWidget>();
    QVERIFY(error);
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Payment was not stored"));
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    QCOMPARE(m_run->printed.count(), 0);
    // A late press on the form behind the error dialog must not try the payment again.
    emit sum->buttonClicked();
    QVERIFY(m_run->fixture.payments().isEmpty());
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

// The forms are widgets, so the test needs the full application object that this macro creates.
QTEST_MAIN(TestCreateMoneyTransfer)

#include "tst_createmoneytransfer.moc"
