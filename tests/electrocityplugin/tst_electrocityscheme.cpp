#include <schemefixture/schemefixture.h>
#include <schemefixture/vendanswers.h>
#include <support/eventwaits.h>

#include <electrocity/electrocityscheme.h>

#include <common/abstractdb.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <optional>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;
// The account that startChecking() enters and that the pay form has to show again.
const QString account = QStringLiteral("9161234567");
// The check-only row: the provider's minimum 10 with its commission 5.
const QString checkRow = QStringLiteral("1|1|PsChecked|10.00|5.00|");

// Each call works on the provider returned by the one before, so the fields are added in the order
// of the list. customerContact_data() builds its providers with this, including one with two
// contact fields.
Provider withFields(Provider provider, const QList<QPair<QString, QString>>& fields)
{
    for (const auto& field : fields)
        provider = withField(provider, field.first, QStringLiteral("text"), field.second);
    return provider;
}

} // namespace

// The electricity and water token scheme on the shared scheme fixture: the
// checking form, the online check, the pay form with the arrears, the stored
// payment followed until the vend, and the receipt only then.
class TestElectrocityScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void checkingForm();
    void wholeRoad();
    void arrears_data();
    void arrears();
    void amountEditor();
    void customerContact_data();
    void customerContact();
    void errors_data();
    void errors();
    void closingTheWaitFormPrintsNothing();
    void vendWithoutReceiptIsTold_data();
    void vendWithoutReceiptIsTold();
    void notEnoughMoneyStoresNothing();

private:
    PaymentWidget* startChecking(const Provider& provider = plainProvider());
    // Starts, checks the account and waits for the pay form; null when it
    // did not come.
    PaymentWidget* reachPayForm(const Provider& provider = plainProvider());
    bool writeTemplate(const QString& text) const;
    PrintablePaymentReceipt receipt(int index) const;

    // Holds the scheme, the fixture, the host that shows the forms and the spies for receipts and
    // finishes. The spies count from the start of the test, so their counts take in everything the
    // test has done so far.
    QScopedPointer<SchemeRun<ElectrocityScheme>> m_run;
};

// No provider is set here, because startChecking() sets the one its caller passes; checkingForm(),
// which starts the scheme itself, has to do it too. Both gateway answers are ready before anything
// is sent.
void TestElectrocityScheme::init()
{
    m_run.reset(new SchemeRun<ElectrocityScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), arrearsAnswer()};
    m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), vendAnswer(1)};
}

// A test may end with an operation still open, as wholeRoad() does after its last start(). The
// scheme is stopped while the fixture and the host still exist, and only then are they destroyed.
void TestElectrocityScheme::cleanup()
{
    m_run->scheme->stop();
    m_run.reset();
}

// Returns the checking form after the click, or null when start() refuses. The form may already
// have been replaced by then, for example by an error, so callers use the pointer mainly to tell
// when another form has come.
PaymentWidget* TestElectrocityScheme::startChecking(const Provider& provider)
{
    m_run->scheme->setProvider(provider);
    if (!m_run->scheme->start())
        return nullptr;
    PaymentWidget* form = m_run->host.current<PaymentWidget>();
    enter(form, QStringLiteral("account"), account);
    emit form->buttonClicked();
    return form;
}

PaymentWidget* TestElectrocityScheme::reachPayForm(const Provider& provider)
{
    PaymentWidget* checking = startChecking(provider);
    if (!checking)
        return nullptr;
    // Any other widget ends the wait, an error dialog included. A failed check therefore does not
    // use up the whole waiting time: the dialog is not a PaymentWidget, and the result is null.
    if (!QTest::qWaitFor([this, checking] { return m_run->host.current<QWidget>() != checking; }, outcomeWaitMs))
        return nullptr;
    return m_run->host.current<PaymentWidget>();
}

bool TestElectrocityScheme::writeTemplate(const QString& text) const
{
    const QString path = QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/en/electrocity_eskom_check_payment.tmp"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size();
}

// The index counts from 0 over all receipts of the test. at() requires a valid index, so the
// number of receipts has to be checked first.
PrintablePaymentReceipt TestElectrocityScheme::receipt(int index) const
{
    return m_run->printed.at(index).first().value<PrintablePaymentReceipt>();
}

void TestElectrocityScheme::checkingForm()
{
    m_run->scheme->setProvider(plainProvider());
    QVERIFY(m_run->scheme->start());
    PaymentWidget* form = m_run->host.current<PaymentWidget>();
    QVERIFY(form);
    QCOMPARE(form->buttonText(), QStringLiteral("Check"));
    QVERIFY(!form->leftButtonIsVisible());
    QVERIFY(!form->rightButtonIsVisible());
    QVERIFY(form->closeButtonIsVisible());
    QCOMPARE(form->providerName(), QStringLiteral("City water"));
    QVERIFY(!form->commissionCalculatorView());
    QVERIFY(!form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->isReadOnly());

    // "Check" follows every edit: only valid fields can be checked.
    QVERIFY(!form->isButtonEnable());
    enter(form, QStringLiteral("account"), account);
    QVERIFY(form->isButtonEnable());
    enter(form, QStringLiteral("account"), QString());
    QVERIFY(!form->isButtonEnable());
    // Emitting the signal goes past the disabled button, so this tests the scheme itself: even
    // when the click arrives, an empty account must not be stored.
    emit form->buttonClicked();
    QVERIFY(m_run->fixture.payments().isEmpty());

    // One payment at a time.
    QVERIFY(!m_run->scheme->start());
    QCOMPARE(m_run->host.shown.size(), 1);

    emit form->closeButtonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

// Follows one payment from the empty form to the receipt, then prints a copy and starts again on
// the same object. The later steps rely on the earlier ones: the check-only payment gets number 1,
// the real one number 2, and the copy is asked for by that 2.
void TestElectrocityScheme::wholeRoad()
{
    QVERIFY(writeTemplate(QStringLiteral("%%at.Token1.Token%%|%%at.Token1.AmtExcl%%|%%amount%%")));
    PaymentWidget* checking = startChecking();
    QVERIFY(checking);
    // Busy for 60 seconds while the check-only payment at the minimum is checked.
    QVERIFY(checking->isWaitState());
    QVERIFY(checking->isWaitTimeoutPending());
    // The event loop has not run since the click, so no answer can have come and the payment is
    // still PsPrepared. The same holds for payment 2 right after "Pay" is pressed.
    QCOMPARE(m_run->fixture.payments(), QStringList{"1|1|PsPrepared|10.00|5.00|"});

    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<PaymentWidget>() != checking, outcomeWaitMs);
    PaymentWidget* pay = m_run->host.current<PaymentWidget>();
    QVERIFY(pay);
    QCOMPARE(pay->buttonText(), QStringLiteral("Pay"));
    QVERIFY(pay->closeButtonIsVisible());
    QVERIFY(pay->isButtonEnable());

    AbstractPaymentFieldView* accountView = pay->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"));
    QCOMPARE(accountView->value(), account);
    QVERIFY(accountView->isReadOnly());
    // Greyed as the checked fields of the default scheme.
    QVERIFY(!accountView->isEnabled());
    // However many attributes the check returned, they share a single row; a second LabelFieldView
    // would mean a row per attribute.
    const QList<LabelFieldView*> rows = pay->paymentFieldListView()->findChildren<LabelFieldView*>();
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()->caption(), QStringLiteral("Arrears"));
    QCOMPARE(rows.first()->textLabel()->textFormat(), Qt::RichText);
    // The first value, "T. Nkosi||12 Main Rd;Soweto", is broken at "||" and at ";" and set in
    // bold; the next one follows in plain type. Since the label shows rich text, "<overdue>" and
    // "&" have to be escaped or they would be read as markup. The log keeps the value as it was
    // sent.
    QCOMPARE(rows.first()->text(), QStringLiteral("<b>T. Nkosi<br>12 Main Rd<br>Soweto</b>"
                                                  "<br>R 120.00 &lt;overdue&gt; &amp; rising"));
    QVERIFY(m_run->fixture.log().contains(QStringLiteral(
        "[virtual void ElectrocityScheme::onCheckingComplete(AttributeList)]\n"
        "--=[Attribute]=--:\n name=Customer\n value=T. Nkosi||12 Main Rd;Soweto\n")));

    CommissionCalculatorView* editor = SchemeTest::amountEditor(pay);
    // The editor opens at the minimum: 10 to pay and 5 commission make 15. Setting 100 below keeps
    // the commission at 5, so payment 2 is stored as 95.00 and 5.00.
    QCOMPARE(editor->amount(), 15.0);
    QCOMPARE(editor->toPay(), 10.0);
    editor->amountSpinBox()->setValue(100);
    emit pay->buttonClicked();

    // A new payment beside the check-only one, followed while the wait form shows.
    QCOMPARE(m_run->fixture.payments(), (QStringList{checkRow, "2|0|PsPrepared|95.00|5.00|"}));
    auto* wait = m_run->host.current<DialogWidget>();
    QVERIFY(wait);
    QCOMPARE(wait->title(), QStringLiteral("Processing of payment..."));
    QCOMPARE(wait->text(), QStringLiteral("Payment in process. Please, wait"));
    QVERIFY(wait->isWaitState());
    // The checking form had a time-out running at this point of its work; this dialog has none.
    QVERIFY(!wait->isWaitTimeoutPending());
    QVERIFY(wait->closeButtonIsVisible());
    QCOMPARE(m_run->printed.count(), 0);

    QTRY_COMPARE_WITH_TIMEOUT(m_run->printed.count(), 1, outcomeWaitMs);
    const PrintablePaymentReceipt printed = receipt(0);
    QVERIFY(printed.isFiscal);
    QCOMPARE(printed.paymentId, qlonglong(2));
    // The receipt shows the full 100.00 the customer handed over, while the row in the database
    // holds 95.00 and the commission apart.
    QCOMPARE(printed.text, QStringLiteral("1234 5678 9012\n     3456 7890|17.50|100.00 RUB"));
    // Closing after the receipt changes nothing: it ends with success.
    emit wait->closeButtonClicked();
    // The wait succeeds only if the finish arrives during it, so it was not the click on the close
    // button that ended the payment. The count of 1 then shows that the click did not add a second
    // finish. Before the receipt the same click ends the payment at once, without success, as
    // closingTheWaitFormPrintsNothing() shows.
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QCOMPARE(m_run->fixture.payments(), (QStringList{checkRow, "2|0|PsComplete|95.00|5.00|"}));

    // A copy rebuilds the same text from the stored vend.
    m_run->scheme->copyRecipe(m_run->fixture.db()->getPaymentById(2, operatorId), false);
    QCOMPARE(m_run->printed.count(), 2);
    QCOMPARE(receipt(1).text, printed.text);

    // The same object serves the next payment.
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    // The copy has a finish of its own, and the wait above lets it come before the scheme is asked
    // to start again.
    QVERIFY(m_run->scheme->start());
}

// An empty "shown" stands for no row at all, not for a row without text.
void TestElectrocityScheme::arrears_data()
{
    QTest::addColumn<AttributeList>("answer");
    QTest::addColumn<QString>("shown");

    QTest::newRow("no attributes: no row") << AttributeList() << QString();
    QTest::newRow("two separators, three lines")
        << AttributeList{Attribute("Debt", "R 10.00||R 5.00;R 2.50")} << "<b>R 10.00<br>R 5.00<br>R 2.50</b>";
    // Bold ends with the first value and not with its first line. "R 10.00;due" belongs to the
    // second attribute, so both of its lines are plain, and the values are joined by the same line
    // break that separates the lines within one.
    QTest::newRow("only the first value bold")
        << AttributeList{Attribute("Name", "T. Nkosi"), Attribute("Debt", "R 10.00;due"), Attribute("Note", "x")}
        << "<b>T. Nkosi</b><br>R 10.00<br>due<br>x";
    // The value is escaped but the tags put around and into it are not: "<i>" arrives as
    // "&lt;i&gt;", while "||" still becomes a real "<br>".
    QTest::newRow("markup shows as sent")
        << AttributeList{Attribute("Name", "<i>A&B</i>||\"C\"")} << "<b>&lt;i&gt;A&amp;B&lt;/i&gt;<br>&quot;C&quot;</b>";
}

void TestElectrocityScheme::arrears()
{
    QFETCH(AttributeList, answer);
    QFETCH(QString, shown);
    // Only the attributes are replaced; the state stays PsChecked from init(), so the check
    // succeeds and the pay form comes even when the list is empty.
    m_run->fixture.gateway()->checkAnswer.attributes = answer;
    PaymentWidget* pay = reachPayForm();
    QVERIFY(pay);
    QCOMPARE(pay->buttonText(), QStringLiteral("Pay"));

    const QList<LabelFieldView*> rows = pay->paymentFieldListView()->findChildren<LabelFieldView*>();
    if (shown.isEmpty()) {
        QVERIFY(rows.isEmpty());
        return;
    }
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows.first()->caption(), QStringLiteral("Arrears"));
    QCOMPARE(rows.first()->textLabel()->textFormat(), Qt::RichText);
    QCOMPARE(rows.first()->text(), shown);
}

// The two boxes follow each other, whichever is edited. An amount of 100 leaves 95 to pay, a
// commission of 5; 500 to pay asks for 510, a commission of 10, so the commission is not one fixed
// sum. A value of 5 is below the range and the spin box raises it to its minimum of 15, which
// leaves 10 to pay and a form that can still be paid.
void TestElectrocityScheme::amountEditor()
{
    PaymentWidget* pay = reachPayForm();
    QVERIFY(pay);
    CommissionCalculatorView* editor = SchemeTest::amountEditor(pay);
    // The minimum carries its commission, the maximum does not.
    QCOMPARE(editor->amountSpinBox()->minimum(), 15.0);
    QCOMPARE(editor->amountSpinBox()->maximum(), 1000.0);
    QCOMPARE(editor->toPaySpinBox()->minimum(), 10.0);

    editor->amountSpinBox()->setValue(100);
    QCOMPARE(editor->toPay(), 95.0);
    editor->toPaySpinBox()->setValue(500);
    QCOMPARE(editor->amount(), 510.0);
    QCOMPARE(editor->toPay(), 500.0);
    editor->amountSpinBox()->setValue(5);
    QCOMPARE(editor->amount(), 15.0);
    QCOMPARE(editor->toPay(), 10.0);
    QVERIFY(pay->isButtonEnable());
}

// The contact is taken from a provider field by its name: "phone", "Phone" and "EMail" are
// recognised here, "mobile" is not. With both an e-mail and a phone, the e-mail, which stands
// first, is used. The column "pay" tells whether the row goes on to the receipt.
void TestElectrocityScheme::customerContact_data()
{
    QTest::addColumn<Provider>("provider");
    QTest::addColumn<QString>("contact");
    QTest::addColumn<bool>("pay");

    QTest::newRow("phone") << withFields(plainProvider(), {{"phone", "+27825550100"}}) << "+27825550100" << true;
    QTest::newRow("first of e-mail and phone")
        << withFields(plainProvider(), {{"EMail", "t.nkosi@example.co.za"}, {"Phone", "+27825550100"}})
        << "t.nkosi@example.co.za" << false;
    QTest::newRow("none") << withFields(plainProvider(), {{"mobile", "+27825550100"}}) << "" << false;
}

void TestElectrocityScheme::customerContact()
{
    QFETCH(Provider, provider);
    QFETCH(QString, contact);
    QFETCH(bool, pay);
    QVERIFY(writeTemplate(QStringLiteral("%%at.Meter.MeterNum%%")));
    // Set before the form is reached, since it decides which kind of field list the form gets.
    // Without the contact field the cast below would give null.
    m_run->scheme->setNeedEnterCustomerPhone(true);
    PaymentWidget* form = reachPayForm(provider);
    QVERIFY(form);

    auto* fields = qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(form->paymentFieldListView());
    QVERIFY(fields);
    QCOMPARE(fields->customerPhoneOrEmail(), contact);
    // The checked fields are locked; the contact can still be entered.
    QVERIFY(fields->getPaymentFieldViewByName(QStringLiteral("account"))->isReadOnly());
    QVERIFY(!fields->customerPhoneOrEmailView()->isReadOnly());
    if (!pay)
        return;

    emit form->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(m_run->printed.count(), 1, outcomeWaitMs);
    QCOMPARE(receipt(0).customerPhoneOrEmail, contact);
    QCOMPARE(receipt(0).text, QStringLiteral("04123456789"));
}

// A row names the step that fails, the gateway's answer, whether the database refuses the payment,
// and what must be seen afterwards. PsUndefined stands for a gateway that gives no result, so the
// payment stays PsPrepared. A refused payment leaves no row of its own. The amount is not edited,
// so payment 2 has the minimum of 10.00 with 5.00 commission.
void TestElectrocityScheme::errors_data()
{
    QTest::addColumn<bool>("paying");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("gatewayError");
    QTest::addColumn<bool>("refuseStore");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("rows");
    QTest::addColumn<QString>("title");

    QTest::newRow("check error") << false << int(PaymentStateCode::PsCheckError) << "Account not found" << false
                                 << "Account not found" << QStringList{"1|1|PsCheckError|10.00|5.00|"} << "Error";
    QTest::newRow("check time-out") << false << int(PaymentStateCode::PsUndefined) << "" << false
                                    << "Response waiting timeout" << QStringList{"1|1|PsPrepared|10.00|5.00|"}
                                    << "Error";
    QTest::newRow("check not stored") << false << int(PaymentStateCode::PsChecked) << "" << true
                                      << "Payment was not stored" << QStringList() << "Error";
    QTest::newRow("pay error") << true << int(PaymentStateCode::PsPayError) << "Meter blocked" << false
                               << "Meter blocked" << QStringList{checkRow, "2|0|PsPayError|10.00|5.00|"} << "Error";
    // Stored and still on its way: nobody sells it again.
    QTest::newRow("pay time-out") << true << int(PaymentStateCode::PsUndefined) << "" << false
                                  << "The gateway has not confirmed payment No. 2 yet. It is stored and will be sent "
                                     "when the gateway answers; its state is shown in today's payments. The token "
                                     "will be in the payment's details once the sale is registered. Do not take this "
                                     "payment again."
                                  << QStringList{checkRow, "2|0|PsPrepared|10.00|5.00|"} << "Payment is being sent";
    QTest::newRow("pay not stored") << true << int(PaymentStateCode::PsComplete) << "" << true
                                    << "Payment was not stored" << QStringList{checkRow} << "Error";
}

void TestElectrocityScheme::errors()
{
    QFETCH(bool, paying);
    QFETCH(int, state);
    QFETCH(QString, gatewayError);
    QFETCH(bool, refuseStore);
    QFETCH(QString, shown);
    QFETCH(QStringList, rows);
    QFETCH(QString, title);
    QVERIFY(writeTemplate(QStringLiteral("%%amount%%")));
    GatewayStandIn::Answer& answer = paying ? m_run->fixture.gateway()->payAnswer : m_run->fixture.gateway()->checkAnswer;
    answer = {PaymentStateCode::CodeId(state), gatewayError, AttributeList()};
    // No answer in time: the time-out, without waiting its minutes.
    std::optional<QuickPolls> quickPolls;

    if (paying) {
        PaymentWidget* pay = reachPayForm();
        QVERIFY(pay);
        // Refusing starts only now, because the check-only payment had to be stored on the way to
        // this form. The quick polls also begin here, so the check before them runs at its usual
        // pace; the optional keeps them until the test ends.
        if (refuseStore)
            QVERIFY(m_run->fixture.refuseNewPayments());
        if (state == PaymentStateCode::PsUndefined)
            quickPolls.emplace();
        emit pay->buttonClicked();
    } else {
        if (refuseStore)
            QVERIFY(m_run->fixture.refuseNewPayments());
        if (state == PaymentStateCode::PsUndefined)
            quickPolls.emplace();
        QVERIFY(startChecking());
    }

    // While a payment runs, the wait form is a DialogWidget as well, so the type alone would match
    // too early. The title tells the final dialog from it.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>()
                                 && m_run->host.current<DialogWidget>()->title() == title,
                             outcomeWaitMs);
    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->text(), shown);
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    QVERIFY(!error->closeButtonIsVisible());
    QVERIFY(!error->leftButtonIsVisible());
    QVERIFY(!error->rightButtonIsVisible());
    QCOMPARE(m_run->fixture.payments(), rows);

    // The first click finishes the operation at once, as the count is read without waiting. The
    // second one must not finish it again.
    emit error->buttonClicked();
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->printed.count(), 0);
}

// Closing the wait form ends the operation for the operator, not the payment: it finishes without
// success, yet payment 2 stays stored as PsPrepared. The template is written so that a missing
// receipt cannot be put down to a missing template.
void TestElectrocityScheme::closingTheWaitFormPrintsNothing()
{
    // A default answer replaces the completed vend from init(), so the payment is still open when
    // the form is closed.
    m_run->fixture.gateway()->payAnswer = GatewayStandIn::Answer();
    QVERIFY(writeTemplate(QStringLiteral("%%amount%%")));
    PaymentWidget* pay = reachPayForm();
    QVERIFY(pay);
    emit pay->buttonClicked();
    auto* wait = m_run->host.current<DialogWidget>();
    QVERIFY(wait);

    emit wait->closeButtonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->printed.count(), 0);
    QCOMPARE(m_run->fixture.payments(), (QStringList{checkRow, "2|0|PsPrepared|10.00|5.00|"}));
}

void TestElectrocityScheme::vendWithoutReceiptIsTold_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("no template") << false;
    QTest::newRow("empty template") << true;
}

// A missing and an empty template must lead to the same notice. The operation still ends with
// success, because the payment is complete and only its printing failed.
void TestElectrocityScheme::vendWithoutReceiptIsTold()
{
    QFETCH(bool, emptyFile);
    if (emptyFile)
        QVERIFY(writeTemplate(QString()));
    PaymentWidget* pay = reachPayForm();
    QVERIFY(pay);
    SchemeTest::amountEditor(pay)->amountSpinBox()->setValue(100);
    emit pay->buttonClicked();

    // The vend is made and its tokens are the customer's: the operator is
    // told the receipt was not printed, that it stays due and where to print it.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>()
                                 && m_run->host.current<DialogWidget>()->title() == QLatin1String("Receipt not printed"),
                             outcomeWaitMs);
    DialogWidget* notice = m_run->host.current<DialogWidget>();
    QVERIFY(notice->text().contains(QStringLiteral("The receipt stays due: open the payment in today's payments or in "
                                                   "the notice above them and press \"Print the receipt\"")));
    QCOMPARE(m_run->printed.count(), 0);
    // The scheme has not finished while the notice is open; the finish comes only after the
    // operator has pressed its button. It arrives from the event loop, so the test waits for it
    // instead of reading the count at once.
    QVERIFY(m_run->finished.isEmpty());
    QVERIFY(press(notice, "pushButtonMain"));
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
    QCOMPARE(m_run->fixture.payments(), (QStringList{checkRow, "2|0|PsComplete|95.00|5.00|"}));
}

// The balance is set before the form is reached, and the check-only payment at the minimum still
// goes through. The refusal therefore falls on "Pay" with an amount of 100.
void TestElectrocityScheme::notEnoughMoneyStoresNothing()
{
    QVERIFY(m_run->fixture.db()->updateBalance(643, 0, 50, operatorId));
    PaymentWidget* pay = reachPayForm();
    QVERIFY(pay);
    SchemeTest::amountEditor(pay)->amountSpinBox()->setValue(100);
    // The spy is attached before the click because the refusal comes within it: the count is read
    // without running the event loop.
    QSignalSpy refused(m_run->fixture.gateway(), &GatewayStandIn::paymentResultError);
    emit pay->buttonClicked();

    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first().first().value<PaymentResultCode::CodeId>(), PaymentResultCode::NotEnoughMoney);
    QCOMPARE(m_run->fixture.payments(), QStringList{checkRow});
    // The same pay form stays open and its button enabled, so the operator can enter a smaller
    // amount without checking the account again. In the database only the check-only payment is
    // left.
    QCOMPARE(m_run->host.current<PaymentWidget>(), pay);
    QVERIFY(pay->isButtonEnable());
}

QTEST_MAIN(TestElectrocityScheme)

#include "tst_electrocityscheme.moc"
