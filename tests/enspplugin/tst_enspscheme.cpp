/*
 * Runs EnspScheme against a test host and gateway, filling in its forms as a user would and
 * comparing buttons, sums and stored payments. Each test sets a provider, starts the scheme, takes
 * the shown PaymentWidget from the host, enters its fields and in some tests sends the button's
 * signal. The provider must be set before start(), and the form fetched again whenever the scheme
 * shows a new one. A fresh SchemeRun for every data row keeps payments and penalties apart, so
 * what carries over within one test is the scheme's own doing.
 */
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>

#include <ensp/enspscheme.h>

#include <common/moneyfields.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/textpaymentfieldview.h>

#include <QDoubleSpinBox>
#include <QLineEdit>
#include <QSignalSpy>
#include <QtTest>

#include <limits>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// A utility provider paid by this scheme: the account, its check value and
// the penalty.
Provider billProvider(Provider provider = plainProvider())
{
    // The scheme id ties the provider to this plug-in; the money declaration of peni is looked up
    // under the same id.
    provider.paySchemas = QStringList{QStringLiteral("ensp")};
    provider = withField(provider, QStringLiteral("cs"), QStringLiteral("number"));
    // The provider brings a penalty of 7,00 of its own so that the tests can tell whether it slips
    // in: a new form must show 0.00, and a payment with the field untouched must cost only the
    // commission.
    return withField(provider, QStringLiteral("peni"), QStringLiteral("text"), QStringLiteral("7,00"));
}

// Works on its own copy, so the provider handed in keeps its id and can be used for further rows.
Provider withId(Provider provider, const QString& id)
{
    provider.providerId = id;
    return provider;
}

} // namespace

// The utility bill scheme: the account's check value, the penalty charged
// on top like the commission's fixed part, and its road.
class TestEnspScheme : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void checkValue_data();
    void checkValue();
    void buttons_data();
    void buttons();
    void checkValueThatDoesNotFitIsSaid_data();
    void checkValueThatDoesNotFitIsSaid();
    void penalty_data();
    void penalty();
    void penaltyIsDeclaredMoney();
    void penaltyStaysOnRebuiltForms_data();
    void penaltyStaysOnRebuiltForms();
    void penaltyBelongsToOnePayment_data();
    void penaltyBelongsToOnePayment();

private:
    // The form the host shows now. A pointer from an earlier call still means the old form after
    // the scheme has moved on, so tests call this again after each step.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }

    // Holds the scheme together with its fixture and host for one test row; init() fills it and
    // cleanup() empties it.
    QScopedPointer<SchemeRun<EnspScheme>> m_run;
};

void TestEnspScheme::initTestCase()
{
    // As the program starts: the plug-ins registered, and with them what
    // they declare.
    TestSupport::registerBuiltPlugins();
}

void TestEnspScheme::init()
{
    m_run.reset(new SchemeRun<EnspScheme>);
    // If the fixture could not be set up, the failure here keeps the test itself from running.
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
}

void TestEnspScheme::cleanup()
{
    // Ends the old run before init() makes the next. reset() there is handed a run already built,
    // so without this line two would exist at once for a moment.
    m_run.reset();
}

void TestEnspScheme::checkValue_data()
{
    QTest::addColumn<QString>("providerId");
    QTest::addColumn<qlonglong>("account");
    QTest::addColumn<qlonglong>("hash");

    // Names each row after provider and account, so that a failure shows which pair went wrong.
    const auto row = [](const char* providerId, qlonglong account, qlonglong hash) {
        QTest::addRow("%s %lld", providerId, account) << QString::fromLatin1(providerId) << account << hash;
    };
    // The same account gives 48 for p100 and 38 for oesp in the next row, so the value depends on
    // the provider as well. The id is matched in any case: OESP, oesp and OeSp all take the second
    // way.
    row("p100", 123, 48);
    row("OESP", 123, 38);
    row("p100", 12, 73);
    row("oesp", 12, 3);
    // Account 0 has a check value too. The form tests rely on this 63, because an account that is
    // no number counts as 0.
    row("p100", 0, 63);
    row("oesp", 0, 73);
    row("p100", 9, 72);
    row("OeSp", 9, 82);
    // A negative account: its last digit alone, with the sign.
    row("p100", -5, 56);
    // Both -5 and -15 end in the digit 5 and so give the same 56.
    row("p100", -15, 56);
    // This account is beyond a signed 32-bit number, and the last row is the largest a qlonglong
    // holds; the account must stay 64 bits wide all the way.
    row("p100", 4100558812, 48);
    row("oesp", std::numeric_limits<qlonglong>::max(), 4);
}

void TestEnspScheme::checkValue()
{
    QFETCH(QString, providerId);
    QFETCH(qlonglong, account);
    QFETCH(qlonglong, hash);
    // No form is needed here, but the provider is, since its id selects the way of reckoning.
    m_run->scheme->setProvider(withId(billProvider(), providerId));
    QCOMPARE(m_run->scheme->getEnergoHash(account), hash);
}

void TestEnspScheme::buttons_data()
{
    QTest::addColumn<Provider>("provider");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("checkValue");
    QTest::addColumn<bool>("enabled");

    const Provider bill = billProvider();
    QTest::newRow("right check value") << bill << "123" << "48" << true;
    // The values are compared as numbers, so 048 equals 48; the same holds for the zeros before
    // the account two rows on.
    QTest::newRow("check value with a leading zero") << bill << "123" << "048" << true;
    QTest::newRow("wrong check value") << bill << "123" << "84" << false;
    QTest::newRow("leading zeros of the account") << bill << "00123" << "48" << true;
    QTest::newRow("oesp in capitals") << withId(bill, QStringLiteral("OESP")) << "123" << "38" << true;
    QTest::newRow("oesp's value elsewhere") << bill << "123" << "38" << false;
    // 63 is the right value for account 0, yet an empty account must not pass as 0.
    QTest::newRow("missing account") << bill << "" << "63" << false;

    // An account that is no number counts as account 0.
    Provider lettersAllowed = bill;
    // The first field is the account. As text it accepts letters, so A-12 reaches the check,
    // counts as 0 and fits 63.
    lettersAllowed.fields.first().type = QStringLiteral("text");
    QTest::newRow("letters as the account") << lettersAllowed << "A-12" << "63" << true;
    // Without a cs field there is nothing to compare, so the account alone is enough.
    QTest::newRow("no check value field") << withField(plainProvider(), QStringLiteral("peni"), QStringLiteral("text"))
                                          << "123" << "" << true;

    Provider freeAmount = bill;
    // With no least amount the form has nothing to pay, and the right check value does not enable
    // the buttons by itself.
    freeAmount.minAmount = 0;
    QTest::newRow("nothing to pay") << freeAmount << "123" << "48" << false;
}

void TestEnspScheme::buttons()
{
    QFETCH(Provider, provider);
    QFETCH(QString, account);
    QFETCH(QString, checkValue);
    QFETCH(bool, enabled);
    // Set before start(), because the form is made there. The second button must then follow the
    // same rule as the first.
    m_run->fixture.settings()->values.insert(SettingKey::PrintPrecheck, QStringLiteral("1"));
    m_run->scheme->setProvider(provider);
    QVERIFY(m_run->scheme->start());
    PaymentWidget* shown = form();
    QVERIFY(!shown->isButtonEnable());

    enter(shown, QStringLiteral("account"), account);
    // One row has a provider without the cs field, where no view is found and nothing is to be
    // entered.
    if (AbstractPaymentFieldView* checkValueView = shown->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("cs")))
        checkValueView->setValue(checkValue);
    QCOMPARE(shown->isButtonEnable(), enabled);
    QCOMPARE(shown->isSecondButtonEnable(), enabled);
}

void TestEnspScheme::checkValueThatDoesNotFitIsSaid_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("checkValue");
    QTest::addColumn<bool>("said");

    QTest::newRow("fits") << "123" << "48" << false;
    QTest::newRow("does not fit") << "123" << "84" << true;
    QTest::newRow("another provider's value") << "123" << "38" << true;
    // While either field is empty the form stays silent, so nobody is told of a mistake before
    // having typed both values.
    QTest::newRow("check value not typed yet") << "123" << "" << false;
    QTest::newRow("account not typed yet") << "" << "48" << false;
}

void TestEnspScheme::checkValueThatDoesNotFitIsSaid()
{
    QFETCH(QString, account);
    QFETCH(QString, checkValue);
    QFETCH(bool, said);
    m_run->scheme->setProvider(billProvider());
    QVERIFY(m_run->scheme->start());
    PaymentWidget* shown = form();
    PaymentFieldListView* fields = shown->paymentFieldListView();
    AbstractPaymentFieldView* checkValueView = fields->getPaymentFieldViewByName(QStringLiteral("cs"));
    // Finds the line edit inside a field's view, so that the text arrives key by key as from a
    // user instead of being set at once.
    const auto editorOf = [fields](const QString& name) {
        return fields->getPaymentFieldViewByName(name)->findChild<QLineEdit*>();
    };
    QTest::keyClicks(editorOf(QStringLiteral("account")), account);
    QTest::keyClicks(editorOf(QStringLiteral("cs")), checkValue);

    // The field that keeps the buttons disabled says why.
    const QString refusal = QStringLiteral("\"cs\" does not fit \"Account\": compare both with the bill");
    QCOMPARE(checkValueView->isMarked(), said);
    QCOMPARE(checkValueView->message(), said ? refusal : QString());
    // The remaining steps mend a wrong value, which the silent rows do not have.
    if (!said)
        return;
    QVERIFY(!shown->isButtonEnable());

    // Typed right, the form can be paid and says nothing more.
    QLineEdit* checkValueEditor = editorOf(QStringLiteral("cs"));
    checkValueEditor->setFocus();
    // Deletes one character at a time, with the cursor still at the end of the typed text. The
    // loop ends only once the editor is empty, so it needs each Backspace to take effect.
    while (!checkValueEditor->text().isEmpty())
        QTest::keyClick(checkValueEditor, Qt::Key_Backspace);
    QTest::keyClicks(checkValueEditor, QStringLiteral("48"));
    QVERIFY(!checkValueView->isMarked());
    QCOMPARE(checkValueView->message(), QString());
    QVERIFY(shown->isButtonEnable());
}

void TestEnspScheme::penalty_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<double>("toPay");
    QTest::addColumn<double>("minAmount");

    // 2 % but at least 5 on top of the to-pay value; a penalty of 12.50 adds
    // to it: 100 pays 82.50, and the least amount is 10 + 5 + 12.50.
    QTest::newRow("decimal comma") << QStringList{"12,50"} << 82.5 << 27.5;
    QTest::newRow("decimal point") << QStringList{"12.50"} << 82.5 << 27.5;
    // Without a penalty only the commission counts. 2 % of 100 is 2, less than the least 5, so
    // 95.00 is left to pay and the least amount is 10 + 5 = 15.
    QTest::newRow("empty") << QStringList{""} << 95.0 << 15.0;
    QTest::newRow("letters") << QStringList{"abc"} << 95.0 << 15.0;
    // Text that is no number does not clear the penalty: 12.50 stays in force after abc. Only a
    // number replaces it, as the 0 in the next row does.
    QTest::newRow("letters keep the last penalty") << QStringList{"12,50", "abc"} << 82.5 << 27.5;
    QTest::newRow("penalty taken back") << QStringList{"12,50", "0"} << 95.0 << 15.0;
}

void TestEnspScheme::penalty()
{
    QFETCH(QStringList, entries);
    QFETCH(double, toPay);
    QFETCH(double, minAmount);
    m_run->scheme->setProvider(billProvider());
    QVERIFY(m_run->scheme->start());
    PaymentWidget* shown = form();
    // Every payment starts without the provider's penalty: the field shows
    // an amount of zero as money is shown and hands on its plain form.
    AbstractPaymentFieldView* penaltyView = shown->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("peni"));
    QCOMPARE(qobject_cast<TextPaymentFieldView*>(penaltyView)->lineEdit()->text(), QStringLiteral("0.00"));
    QCOMPARE(shown->paymentFieldListView()->fields().fieldValue(QStringLiteral("peni")), QStringLiteral("0.00"));
    // Before anything is entered, the to-pay value is the provider's least amount.
    QCOMPARE(amountEditor(shown)->toPay(), 10.0);
    amountEditor(shown)->amountSpinBox()->setValue(100);

    for (const QString& entry : qAsConst(entries))
        enter(shown, QStringLiteral("peni"), entry);
    // The amount handed over stays 100 whatever the penalty; only the to-pay value shrinks.
    QCOMPARE(amountEditor(shown)->amount(), 100.0);
    QCOMPARE(amountEditor(shown)->toPay(), toPay);
    QCOMPARE(m_run->scheme->minAmount(), minAmount);
}

// The plug-in's metadata says which of the scheme's fields is money: every
// reader of a payment's fields (details, receipts, forms) then takes the
// penalty so.
void TestEnspScheme::penaltyIsDeclaredMoney()
{
    QVERIFY(MoneyFields::isMoney(QStringLiteral("ensp"), QStringLiteral("peni")));
    Provider provider = billProvider();
    // Marks the fields of the provider it is given. The loop then checks that peni is marked and
    // that no other field is.
    MoneyFields::mark(provider);
    for (const Field& field : qAsConst(provider.fields))
        QCOMPARE(field.money, field.name == QLatin1String("peni"));
}

void TestEnspScheme::penaltyStaysOnRebuiltForms_data()
{
    QTest::addColumn<bool>("checkPasses");
    QTest::newRow("check complete") << true;
    QTest::newRow("check error done") << false;
}

void TestEnspScheme::penaltyStaysOnRebuiltForms()
{
    QFETCH(bool, checkPasses);
    // The answer must be in place before the button is pressed, since the check it starts decides
    // which form comes next.
    m_run->fixture.gateway()->checkAnswer.state = checkPasses ? PaymentStateCode::PsChecked : PaymentStateCode::PsCheckError;
    m_run->fixture.gateway()->checkAnswer.error = checkPasses ? QString() : QStringLiteral("Try again");
    QSignalSpy printed(m_run->scheme.data(), &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(m_run->scheme.data(), &OperationFlow::processFinished);
    m_run->scheme->setProvider(billProvider(checkProvider()));
    QVERIFY(m_run->scheme->start());
    PaymentWidget* checking = form();
    enter(checking, QStringLiteral("account"), QStringLiteral("123"));
    enter(checking, QStringLiteral("cs"), QStringLiteral("48"));
    amountEditor(checking)->amountSpinBox()->setValue(100);
    enter(checking, QStringLiteral("peni"), QStringLiteral("12,50"));
    QCOMPARE(amountEditor(checking)->toPay(), 82.5);
    emit checking->buttonClicked();
    // The stored payment splits the 100: 82.50 to pay and 17.50 on top, which is the commission of
    // 5.00 and the penalty of 12.50.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|1|PsPrepared|82.50|17.50|")});

    if (!checkPasses) {
        // A failed check shows a dialog first; its button leads back to the payment form. After a
        // passed check the second form comes without any press.
        QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), outcomeWaitMs);
        emit m_run->host.current<DialogWidget>()->buttonClicked();
    } else {
        QTRY_COMPARE_WITH_TIMEOUT(m_run->host.shown.size(), 2, outcomeWaitMs);
    }
    PaymentWidget* rebuilt = form();
    // The old form is only compared by address from here on and no longer read.
    QVERIFY(rebuilt && rebuilt != checking);
    // The new form must carry the penalty over, and the scheme must still count it: 100 - 5 -
    // 12.50 = 82.50, and 10 + 5 + 12.50 = 27.50 as the least amount.
    QCOMPARE(rebuilt->paymentFieldListView()->fields().fieldValue(QStringLiteral("peni")), QStringLiteral("12.50"));
    QCOMPARE(amountEditor(rebuilt)->amount(), 100.0);
    QCOMPARE(amountEditor(rebuilt)->toPay(), 82.5);
    QCOMPARE(m_run->scheme->minAmount(), 27.5);
    if (!checkPasses)
        return;

    QCOMPARE(rebuilt->buttonText(), QStringLiteral("Pay"));
    QVERIFY(rebuilt->isButtonEnable());
    emit rebuilt->buttonClicked();
    // Still a single payment with number 1: paying after the check continues the stored one and
    // adds no second, and the sums stay as they were.
    QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|82.50|17.50|")});
    QCOMPARE(printed.count(), 1);
    // The field keeps the penalty as typed; the receipt writes it as money.
    QCOMPARE(printed.first().first().value<PrintablePaymentReceipt>().text,
             QStringLiteral("Mobile top-up\nAccount: 123\ncs: 48\npeni: 12.50\n\nAmount: 100.00 RUB\n"));
    // wait() needs the signal to come after this call, so the finish must not have happened during
    // the press above.
    QVERIFY(finished.wait(outcomeWaitMs));
    QCOMPARE(finished.first().first().toBool(), true);
}

void TestEnspScheme::penaltyBelongsToOnePayment_data()
{
    QTest::addColumn<bool>("firstPaid");
    QTest::addColumn<Provider>("next");
    QTest::addColumn<QString>("stored");

    // The next payment is of a provider without a penalty field: 100 pays
    // 95.00 with the commission of 5.00 alone.
    const Provider noPenaltyField = withId(plainProvider(), QStringLiteral("p500"));
    // The number in front tells the two cases apart: a paid first form has used number 1, while a
    // closed one stored nothing, so the next payment is the first.
    QTest::newRow("after a paid penalty") << true << noPenaltyField << QStringLiteral("2|0|PsPrepared|95.00|5.00|");
    QTest::newRow("after a closed form") << false << noPenaltyField << QStringLiteral("1|0|PsPrepared|95.00|5.00|");
    // The field is there again but left untouched, so neither the 12.50 of the last payment nor
    // the provider's own 7,00 may be charged.
    QTest::newRow("provider with a penalty field")
        << true << billProvider() << QStringLiteral("2|0|PsPrepared|95.00|5.00|");
}

void TestEnspScheme::penaltyBelongsToOnePayment()
{
    QFETCH(bool, firstPaid);
    QFETCH(Provider, next);
    QFETCH(QString, stored);
    QSignalSpy finished(m_run->scheme.data(), &OperationFlow::processFinished);
    m_run->scheme->setProvider(billProvider());
    QVERIFY(m_run->scheme->start());
    PaymentWidget* first = form();
    enter(first, QStringLiteral("account"), QStringLiteral("123"));
    enter(first, QStringLiteral("cs"), QStringLiteral("48"));
    amountEditor(first)->amountSpinBox()->setValue(100);
    enter(first, QStringLiteral("peni"), QStringLiteral("12,50"));
    if (firstPaid) {
        emit first->buttonClicked();
        QCOMPARE(m_run->fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|82.50|17.50|")});
        // The scheme can take the next provider only when this payment is over, which takes real
        // time; closing the form below finishes at once.
        QVERIFY(finished.wait(outcomeWaitMs));
    } else {
        QVERIFY(press(first, "pushButtonClose"));
        QCOMPARE(finished.count(), 1);
    }

    // The same object serves the next payment, of another provider.
    m_run->scheme->setProvider(next);
    QVERIFY(m_run->scheme->start());
    PaymentWidget* second = form();
    QVERIFY(second != first);
    enter(second, QStringLiteral("account"), QStringLiteral("123"));
    // Only one of the next providers has a check value; where the field exists, the button would
    // stay disabled without it.
    if (second->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("cs")))
        enter(second, QStringLiteral("cs"), QStringLiteral("48"));
    amountEditor(second)->amountSpinBox()->setValue(100);
    QCOMPARE(amountEditor(second)->toPay(), 95.0);
    // Back to 10 + 5, so the least amount has dropped the first payment's penalty as well.
    QCOMPARE(m_run->scheme->minAmount(), 15.0);
    emit second->buttonClicked();
    // After a paid first form the list holds both payments, so only the last one is compared.
    QCOMPARE(m_run->fixture.payments().last(), stored);
}

// The forms are widgets, so these tests need a full GUI application.
QTEST_MAIN(TestEnspScheme)

#include "tst_enspscheme.moc"
