/*
 * Drives the state-charges scheme through its forms by entering fields and emitting the buttons'
 * signals, then compares the forms, the stored payments, the printed receipts and the finish. A
 * SchemeRun made for each test holds the host with the current form, the scheme, the fixture and
 * the recorded signals. The gateway's answer must be set before the search button's signal, and
 * its outcome has to be waited for. The step from the information form to the pay form is
 * immediate, so the tests read the new form right after the click.
 */
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>

#include <gisgmp/gisgmpscheme.h>

#include <common/abstractdb.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/customcombobox.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/listpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// The data directory is a string literal from the build, joined to the slash at compile time; only
// the file name is added at run time.
QString answerFile(const QString& name)
{
    return QStringLiteral(GISGMP_TEST_DATA "/") + name;
}

// A state-charges provider: limits 10..1000, commission 2 % but at least 5,
// the document and payer fields as the catalogue has them (none required).
Provider gisProvider()
{
    Provider provider = plainProvider();
    provider.providerId = QStringLiteral("p400");
    provider.name = QStringLiteral("State charges");
    // The base provider's own fields must go first, or the count of five fields checked after the
    // search would not hold.
    provider.fields.clear();
    for (const char* name : {"doc_type", "doc_number", "fio", "birth_date", "bill_number"})
        provider = withField(provider, QLatin1String(name), QStringLiteral("text"));
    return provider;
}

// The receipt is the first argument of the recorded signal. The index must be below the spy's
// count, so the tests check the count first.
PrintablePaymentReceipt receiptAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).first().value<PrintablePaymentReceipt>();
}

// Gives null when the form's content is no field list. The form itself must not be null.
PaymentFieldListView* infoView(PaymentWidget* form)
{
    return qobject_cast<PaymentFieldListView*>(form->contentWidget());
}

// The information form's five rows: "caption=text", then the debt's
// description when there is one.
QStringList detailRows(PaymentWidget* form)
{
    QStringList rows;
    // The rows come in the order of the widget tree, so comparing the whole list also checks the
    // order in which the form shows them.
    for (LabelFieldView* row : infoView(form)->findChildren<LabelFieldView*>()) {
        rows << row->caption() + QLatin1Char('=') + row->text();
        // Added right after its own row, so its place in the list tells which row carries it; an
        // empty one adds nothing.
        if (!row->description().isEmpty())
            rows << QStringLiteral("description=") + row->description();
    }
    return rows;
}

} // namespace

// The GIS GMP road against the real database worker and the stand-in
// gateway: the search by document, the bills found, the payer and the
// payment of exactly the bill's amount, and the ways out.
class TestGisgmpScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findChooseAndPay();
    void discountInEitherOrder_data();
    void discountInEitherOrder();
    void eachBillStartsAnew();
    void unpayableBillIsRefused_data();
    void unpayableBillIsRefused();
    void noBillShowsWhy_data();
    void noBillShowsWhy();
    void notEnoughMoneyKeepsTheForm();

private:
    // Starts, enters a document and searches; the stand-in gateway answers
    // with the file's attributes.
    void search(const QString& answer);
    // search(), then the information form once it is shown.
    PaymentWidget* infoFormFor(const QString& answer);
    // The pay form after "Next", with the payer entered.
    PaymentWidget* payFormFor(const QString& answer);
    // Read anew after each step, since the scheme replaces the form. The waits test it for null
    // before they use it.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }

    QScopedPointer<SchemeRun<GisgmpScheme>> m_run;
};

void TestGisgmpScheme::init()
{
    m_run.reset(new SchemeRun<GisgmpScheme>);
    // A fixture that failed to set up ends the test here with its own error, before the scheme is
    // used.
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_run->scheme->setProvider(gisProvider());
}

// Qt Test calls this after a failed test too, so no run lives on into the next one.
void TestGisgmpScheme::cleanup()
{
    m_run.reset();
}

// May be called again within one test, as noBillShowsWhy() does, and starts the scheme anew each
// time. A failed check in here returns only from this method, so a caller that goes on must ask
// whether the test has failed. It returns before the outcome is shown.
void TestGisgmpScheme::search(const QString& answer)
{
    const AttributeList attributes = readAttributeFile(answerFile(answer));
    QVERIFY2(!attributes.isEmpty(), qPrintable(answer));
    // Set before the start and the click, so that the check which the click sets off finds this
    // answer.
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), attributes};
    QVERIFY(m_run->scheme->start());
    PaymentWidget* find = form();
    QVERIFY(find);
    enter(find, QStringLiteral("doc_type"), QStringLiteral("21"));
    enter(find, QStringLiteral("doc_number"), QStringLiteral("4500 123456"));
    emit find->buttonClicked();
}

PaymentWidget* TestGisgmpScheme::infoFormFor(const QString& answer)
{
    // Taken before search() starts the scheme, so this is the form of an earlier step, if there
    // was one. It keeps the wait from ending on an old information form.
    PaymentWidget* find = form();
    search(answer);
    const auto infoShown = [&] { return form() && form() != find && form()->buttonText() == QLatin1String("Next"); };
    // The failure is asked for first: without it, a search that broke off would still be waited
    // for until the time is up. Callers check for null.
    if (QTest::currentTestFailed() || !QTest::qWaitFor(infoShown, outcomeWaitMs))
        return nullptr;
    return form();
}

PaymentWidget* TestGisgmpScheme::payFormFor(const QString& answer)
{
    PaymentWidget* info = infoFormFor(answer);
    if (!info)
        return nullptr;
    emit info->buttonClicked();
    PaymentWidget* pay = form();
    // The same form after the click means that the bill was refused, and there is no pay form to
    // fill in.
    if (pay == info)
        return nullptr;
    // Both payer fields are needed before the pay button is enabled, so the form returned is ready
    // for the click.
    enter(pay, QStringLiteral("fio"), QStringLiteral("Ivanov Ivan"));
    enter(pay, QStringLiteral("birth_date"), QStringLiteral("01.02.1980"));
    return pay;
}

void TestGisgmpScheme::findChooseAndPay()
{
    QVERIFY(m_run->scheme->start());

    // The search by the document, as every scheme that finds first searches;
    // the provider keeps its catalogue fields.
    const AttributeList answer = readAttributeFile(answerFile(QStringLiteral("two_bills.json")));
    QVERIFY(!answer.isEmpty());
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), answer};
    PaymentWidget* find = form();
    QVERIFY(find);
    enter(find, QStringLiteral("doc_type"), QStringLiteral("21"));
    enter(find, QStringLiteral("doc_number"), QStringLiteral("4500 123456"));
    emit find->buttonClicked();
    QCOMPARE(m_run->scheme->provider().fields.size(), 5);
    // The number typed into the search form must not end up in the provider's own field.
    QCOMPARE(m_run->scheme->provider().fields.fieldValue(QStringLiteral("doc_number")), QString());
    // Waits for any other form, not for the right one; the checks below then tell which form came.
    QTRY_VERIFY_WITH_TIMEOUT(form() != find, outcomeWaitMs);

    // The information form: the bills by number, the first one's details.
    PaymentWidget* info = form();
    QCOMPARE(info->buttonText(), QStringLiteral("Next"));
    QVERIFY(info->isButtonEnable());
    QCOMPARE(info->helpId(), -1);
    PaymentFieldListView* list = infoView(info);
    QVERIFY(list);
    QCOMPARE(list->styleSheet(), QStringLiteral("#FieldView  #input {font-size: 26px; padding-left: 20px;}"));
    auto* bill = qobject_cast<ListPaymentFieldView*>(list->getPaymentFieldViewByName(QStringLiteral("bill_number")));
    QVERIFY(bill);
    QCOMPARE(bill->caption(), QStringLiteral("Номер задолженности"));
    QCOMPARE(bill->comboBox()->count(), 2);
    QCOMPARE(bill->comboBox()->itemText(0), QStringLiteral("A1"));
    QCOMPARE(bill->comboBox()->itemText(1), QStringLiteral("B2"));
    QCOMPARE(bill->value(), QStringLiteral("A1"));
    QCOMPARE(detailRows(info), (QStringList{QStringLiteral("Дата создания=20.05.2024"),
                                            QStringLiteral("Размер задолженности=100.00"),
                                            QStringLiteral("description=сумма с учетом скидки 10.00% при оплате до 01.06.2024"),
                                            QStringLiteral("Оплатить задолженность до=30.06.2024"),
                                            QStringLiteral("Назначение платежа=State duty"),
                                            QStringLiteral("Получатель платежа=UFK Tver")}));

    // Another bill: its own details, the gateway's texts as they are.
    bill->setValue(QStringLiteral("B2"));
    // Five rows where the first bill had six: this one has no discount, so the description must
    // vanish with the change. A date that cannot be read, "soon", is shown as it came.
    QCOMPARE(detailRows(info), (QStringList{QStringLiteral("Дата создания=01.04.2024"),
                                            QStringLiteral("Размер задолженности=250.50"),
                                            QStringLiteral("Оплатить задолженность до=soon"),
                                            QStringLiteral("Назначение платежа=<i>Traffic fine</i>"),
                                            QStringLiteral("Получатель платежа=UFK Moscow")}));
    // A QLabel left to detect the format would show the "<i>" of the purpose as italics instead of
    // as text.
    for (LabelFieldView* row : list->findChildren<LabelFieldView*>())
        QCOMPARE(row->textLabel()->textFormat(), Qt::PlainText);

    // The pay form: the payer, the bill read-only, the amount fixed to the
    // bill's total.
    emit info->buttonClicked();
    PaymentWidget* pay = form();
    QVERIFY(pay != info);
    QCOMPARE(pay->buttonText(), QStringLiteral("Pay"));
    QVERIFY(!pay->secondButtonIsVisible());
    PaymentFieldListView* payer = pay->paymentFieldListView();
    // The name, the birth date and the bill number; the two document fields served the search and
    // are not asked for again.
    QCOMPARE(payer->fields().size(), 3);
    AbstractPaymentFieldView* number = payer->getPaymentFieldViewByName(QStringLiteral("bill_number"));
    QCOMPARE(number->value(), QStringLiteral("B2"));
    QVERIFY(number->isReadOnly());
    QDoubleSpinBox* amount = amountEditor(pay)->amountSpinBox();
    // 2 % of 250.50 is 5.01, above the least commission of 5, so the total is 255.51. Equal limits
    // keep the customer from changing it.
    QCOMPARE(amount->value(), 255.51);
    QCOMPARE(amount->minimum(), 255.51);
    QCOMPARE(amount->maximum(), 255.51);
    // The part that goes to the bill, without the commission.
    QCOMPARE(amountEditor(pay)->toPay(), 250.5);
    // Although the provider requires none of its fields, the button waits for both payer fields:
    // it is still disabled after the name alone.
    QVERIFY(!pay->isButtonEnable());
    enter(pay, QStringLiteral("fio"), QStringLiteral("Ivanov Ivan"));
    QVERIFY(!pay->isButtonEnable());
    enter(pay, QStringLiteral("birth_date"), QStringLiteral("01.02.1980"));
    QVERIFY(pay->isButtonEnable());

    // "Pay": a new row, its fiscal receipt at once, whatever the clicks; the
    // check-only row stays as the gateway left it.
    emit pay->buttonClicked();
    // A second click and a close while the payment is under way must neither add a row nor print
    // again nor end the scheme.
    emit pay->buttonClicked();
    emit pay->closeButtonClicked();
    // The check row holds the provider's lower limit, 10.00. 2 % of that is only 0.20, so the
    // least commission of 5.00 applies.
    QCOMPARE(m_run->fixture.payments(), (QStringList{QStringLiteral("1|1|PsChecked|10.00|5.00|"),
                                                     QStringLiteral("2|0|PsPrepared|250.50|5.01|")}));
    QCOMPARE(m_run->fixture.storedFields(2), (QStringList{QStringLiteral("fio=Ivanov Ivan"),
                                                          QStringLiteral("birth_date=01.02.1980"),
                                                          QStringLiteral("bill_number=B2")}));
    QVERIFY(pay->isWaitState());
    QCOMPARE(m_run->printed.count(), 1);
    QVERIFY(receiptAt(m_run->printed, 0).isFiscal);
    QCOMPARE(receiptAt(m_run->printed, 0).paymentId, qint64(2));
    QCOMPARE(receiptAt(m_run->printed, 0).amount, QStringLiteral("255.51"));
    // Must stand before the wait: it shows that the receipt is printed first and that the finish
    // comes later, through the event loop.
    QVERIFY(m_run->finished.isEmpty());
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);

    const QStringList log = m_run->fixture.log();
    // Each entry must equal a whole log line, so a changed method name, argument type or return
    // type breaks this check. The order of the lines is not checked.
    for (const char* line : {"[virtual bool GisgmpScheme::start()]", "[void GisgmpScheme::showFindForm()]",
                             "[void GisgmpScheme::onFindClick()]",
                             "[virtual void GisgmpScheme::onCheckingComplete(AttributeList)]",
                             "[void GisgmpScheme::showBillInfo(BillInfo)]", "[void GisgmpScheme::showPayForm()]",
                             "[void GisgmpScheme::onPayClick()]", "[virtual bool GisgmpScheme::stop()]"})
        QVERIFY2(log.contains(QLatin1String(line)), line);
}

void TestGisgmpScheme::discountInEitherOrder_data()
{
    QTest::addColumn<QString>("answer");

    QTest::newRow("size first") << QStringLiteral("discount_size_first.json");
    QTest::newRow("date first") << QStringLiteral("discount_date_first.json");
}

void TestGisgmpScheme::discountInEitherOrder()
{
    QFETCH(QString, answer);

    PaymentWidget* info = infoFormFor(answer);
    QVERIFY(info);
    // Both files must give the same sentence, whichever of the two discount attributes comes
    // first. The other rows are not compared here.
    QVERIFY(detailRows(info).contains(
        QStringLiteral("description=сумма с учетом скидки 10.00% при оплате до 01.06.2024")));
}

void TestGisgmpScheme::eachBillStartsAnew()
{
    PaymentWidget* info = infoFormFor(QStringLiteral("bill_without_amount.json"));
    QVERIFY(info);
    // A discount without a date leaves out the "при оплате до" part. Details that are missing keep
    // their rows, with no text after the caption.
    QCOMPARE(detailRows(info), (QStringList{QStringLiteral("Дата создания="),
                                            QStringLiteral("Размер задолженности=100.00"),
                                            QStringLiteral("description=сумма с учетом скидки 5.00%"),
                                            QStringLiteral("Оплатить задолженность до="),
                                            QStringLiteral("Назначение платежа=State duty"),
                                            QStringLiteral("Получатель платежа=")}));

    // The bill without an amount shows nothing of the one before, not even
    // an amount to pay.
    infoView(info)->getPaymentFieldViewByName(QStringLiteral("bill_number"))->setValue(QStringLiteral("B2"));
    // The 100.00, the 5.00% and "State duty" of the first bill must all be gone.
    QCOMPARE(detailRows(info), (QStringList{QStringLiteral("Дата создания="),
                                            QStringLiteral("Размер задолженности="),
                                            QStringLiteral("description=The bill has no amount and cannot be paid"),
                                            QStringLiteral("Оплатить задолженность до="),
                                            QStringLiteral("Назначение платежа="),
                                            QStringLiteral("Получатель платежа=UFK Tver")}));
}

void TestGisgmpScheme::unpayableBillIsRefused_data()
{
    QTest::addColumn<QString>("bill");
    QTest::addColumn<QString>("amountRow");
    QTest::addColumn<QString>("reason");

    // The provider's commission is 2 % but at least 5: not one of them is
    // paid as commission alone or at an amount of the provider's range.
    QTest::newRow("no amount") << "B2" << "" << "The bill has no amount and cannot be paid";
    // Zero is a readable amount, so it gets a reason of its own instead of the one for a missing
    // amount.
    QTest::newRow("nothing due") << "C3" << "0.00" << "Nothing is due on this bill";
    QTest::newRow("unreadable amount") << "D4" << "n/a" << "The bill has no amount and cannot be paid";
    // Only plain digits with at most two after a point are money: the row
    // shows what came.
    QTest::newRow("a fraction of a kopeck") << "E5" << "100.555" << "The bill has no amount and cannot be paid";
    // An ordinary conversion to a number would read this as 1000, which lies within the provider's
    // limits, so it has to be refused by how it is written.
    QTest::newRow("an exponent") << "F6" << "1e3" << "The bill has no amount and cannot be paid";
}

void TestGisgmpScheme::unpayableBillIsRefused()
{
    QFETCH(QString, bill);
    QFETCH(QString, amountRow);
    QFETCH(QString, reason);
    PaymentWidget* info = infoFormFor(QStringLiteral("unpayable_bills.json"));
    QVERIFY(info);
    // Enabled for the bill shown first, so the disabled button below is the work of the bill
    // chosen.
    QVERIFY(info->isButtonEnable());
    AbstractPaymentFieldView* number = infoView(info)->getPaymentFieldViewByName(QStringLiteral("bill_number"));
    number->setValue(bill);
    const QStringList rows = detailRows(info);
    QVERIFY2(rows.contains(QStringLiteral("Размер задолженности=") + amountRow), qPrintable(rows.join('|')));
    QVERIFY2(rows.contains(QStringLiteral("description=") + reason), qPrintable(rows.join('|')));
    QVERIFY(!info->isButtonEnable());
    // Emitting the signal bypasses the disabled button, so this checks that the scheme itself
    // refuses the bill and stays on the form.
    emit info->buttonClicked();
    QCOMPARE(form(), info);

    // Another bill of the answer is paid as it stands.
    number->setValue(QStringLiteral("A1"));
    QVERIFY(info->isButtonEnable());
    emit info->buttonClicked();
    PaymentWidget* pay = form();
    QVERIFY(pay != info);
    // 2 % of 100 is 2, raised to the least commission of 5, which makes 105.
    QCOMPARE(amountEditor(pay)->amount(), 105.0);
    QCOMPARE(amountEditor(pay)->toPay(), 100.0);
    enter(pay, QStringLiteral("fio"), QStringLiteral("Ivanov Ivan"));
    enter(pay, QStringLiteral("birth_date"), QStringLiteral("01.02.1980"));
    emit pay->buttonClicked();
    // The refused click has left no row: there is the check's row and the one for the bill paid.
    QCOMPARE(m_run->fixture.payments(), (QStringList{QStringLiteral("1|1|PsChecked|10.00|5.00|"),
                                                     QStringLiteral("2|0|PsPrepared|100.00|5.00|")}));
}

void TestGisgmpScheme::noBillShowsWhy_data()
{
    QTest::addColumn<QString>("answer");
    QTest::addColumn<QString>("shown");

    QTest::newRow("description") << QStringLiteral("description_only.json")
                                 << QStringLiteral("No charges for this document");
    QTest::newRow("nothing") << QStringLiteral("no_bills.json") << QStringLiteral("Empty attributes received");
}

void TestGisgmpScheme::noBillShowsWhy()
{
    QFETCH(QString, answer);
    QFETCH(QString, shown);

    // An earlier answer's description is not shown for this one.
    search(QStringLiteral("two_bills.json"));
    // The first answer must be on the screen before the second search, so that its bills and
    // description could be carried over if they were kept.
    QTRY_VERIFY_WITH_TIMEOUT(form() && form()->buttonText() == QLatin1String("Next"), outcomeWaitMs);

    search(answer);
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), outcomeWaitMs);
    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), shown);
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    QVERIFY(!error->closeButtonIsVisible());
    emit error->buttonClicked();
    // Exactly one finish for two starts: starting again does not end the scheme, and only closing
    // the error does, as a failure.
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    // One check row for each of the two searches, and none for a payment.
    QCOMPARE(m_run->fixture.payments().size(), 2);
    QCOMPARE(m_run->printed.count(), 0);
}

void TestGisgmpScheme::notEnoughMoneyKeepsTheForm()
{
    QSignalSpy shortage(m_run->fixture.gateway(), &GatewayStandIn::paymentResultError);
    PaymentWidget* pay = payFormFor(QStringLiteral("two_bills.json"));
    QVERIFY(pay);
    // Changed only now, when the search is done, so that the shortage meets the payment and not
    // the check.
    QVERIFY(m_run->fixture.db()->updateBalance(643, 0, 50, operatorId));
    emit pay->buttonClicked();
    // Counted without a wait, as the refusal comes within the click itself.
    QCOMPARE(shortage.count(), 1);
    QCOMPARE(form(), pay);
    // The form has left the wait state and can be used again, with the payer still entered.
    QVERIFY(pay->isButtonEnable() && !pay->isWaitState());
    // Only the check's row is there; the refused payment leaves none.
    QCOMPARE(m_run->fixture.payments().size(), 1);
    QCOMPARE(m_run->printed.count(), 0);
    QVERIFY(m_run->finished.isEmpty());
}

// Creates the application object that the widgets and the event loop need.
QTEST_MAIN(TestGisgmpScheme)

#include "tst_gisgmpscheme.moc"
