#include <fakegateway/demogateway.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/layoutprobes.h>
#include <schemefixture/dealprovider.h>
#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/fakehandler/fakehandler.h>

#include <createmoneytransfer/createmoneytransfer.h>

#include <deal/dealscheme.h>
#include <deal/splitpaymentwidget.h>
#include <default/defaultpaymentscheme.h>
#include <ensp/enspscheme.h>
#include <electrocity/electrocityscheme.h>
#include <frontpanel/cashboxoperations.h>
#include <itour/itourscheme.h>
#include <pin/pinscheme.h>
#include <velmontscheme.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/typedamount.h>
#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/doublespinboxfieldsview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/textpaymentfieldview.h>
#include <forms/typedamountvalidator.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QtTest>

#include <functional>

using namespace SchemeTest;

namespace {

// The one table of texts an operator types where money is taken, with the
// amount each holds, or what keeps it from being one and the words the field
// says under it. Whatever the locale, "," and "." are both the decimal point
// and neither separates groups; spaces between groups of three digits do.
void addTypedRows()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("fault");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal");

    const auto amount = [](const char* name, const char* typed, double value) {
        QTest::newRow(name) << QString::fromUtf8(typed) << int(TypedAmount::NoFault) << value << QString();
    };
    const auto refused = [](const char* name, const char* typed, TypedAmount::Fault fault, const char* reason) {
        QTest::newRow(name) << QString::fromUtf8(typed) << int(fault) << 0.0
                            << QString::fromUtf8(reason) + QStringLiteral(" For example: 1\u00a0000,50");
    };
    const char* const sign = "An amount is written without a sign.";
    const char* const character = "An amount holds only digits, a comma or a point before the kopecks and spaces "
                                  "between thousands.";
    const char* const secondMark = "A comma or a point comes once, before the kopecks; thousands are parted by spaces.";
    const char* const spacing = "A space only parts groups of three digits.";
    amount("whole", "12", 12);
    amount("decimal comma", "12,3", 12.3);
    amount("decimal point", "12.3", 12.3);
    amount("comma and cents", "1000,50", 1000.5);
    amount("thousands with a decimal comma", "2500,5", 2500.5);
    amount("point and a cent", "2500.05", 2500.05);
    amount("point last, on its way", "15,", 15);
    amount("spaces around", " 40.10 ", 40.1);
    amount("space as a group separator", "1 000,50", 1000.5);
    amount("no-break space as a group separator", "1\u00a0000,50", 1000.5);
    amount("narrow space as a group separator", "1\u202f000,50", 1000.5);
    amount("groups without cents", "2 000", 2000);
    amount("groups and a decimal comma", "2 000,50", 2000.5);
    amount("five digits in groups and a comma", "12 345,50", 12345.5);
    amount("two groups and a point", "1 234 567.89", 1234567.89);
    refused("comma as a group separator", "1,000.50", TypedAmount::SecondMark, secondMark);
    refused("point as a group separator", "1.234,5", TypedAmount::SecondMark, secondMark);
    refused("second separator", "12,3,4", TypedAmount::SecondMark, secondMark);
    refused("space in a group", "12 3", TypedAmount::Spacing, spacing);
    refused("short last group", "2 00", TypedAmount::Spacing, spacing);
    refused("long first group", "1234 567", TypedAmount::Spacing, spacing);
    refused("two spaces", "1  000", TypedAmount::Spacing, spacing);
    refused("space among the cents", "1 000,5 0", TypedAmount::Spacing, spacing);
    refused("exponent", "1e3", TypedAmount::Character, character);
    refused("minus", "-5", TypedAmount::Sign, sign);
    refused("plus", "+50", TypedAmount::Sign, sign);
    refused("a tenth of a cent", "12,345", TypedAmount::Cents, "At most two digits come after the comma or the point.");
    refused("separator alone", ",", TypedAmount::NoWholePart, "Digits come before the comma or the point.");
    refused("no whole part", ",5", TypedAmount::NoWholePart, "Digits come before the comma or the point.");
    refused("letters", "abc", TypedAmount::Character, character);
    refused("fourteen whole digits", "12345678901234", TypedAmount::TooLong, "The amount has too many digits.");
}

bool isAmount(int fault)
{
    return fault == TypedAmount::NoFault;
}

// Types the text key by key, as the operator does. keyClicks sends the
// Latin-1 characters; any other (the narrow space) goes as a key of its own
// that types it.
void type(QWidget* editor, const QString& text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x100)
            QTest::keyClicks(editor, QString(c));
        else
            QTest::sendKeyEvent(QTest::Click, editor, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

// Types the keys: "\b" stands for Backspace, any other character types
// itself.
void typeEdits(QWidget* editor, const QString& keys)
{
    for (const QChar c : keys) {
        if (c == QLatin1Char('\b'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            type(editor, QString(c));
    }
}

// Empties an editor as the operator does: all of it selected, then erased.
void clearByKeys(QWidget* editor)
{
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Backspace);
}

// Gives the editor the keyboard, empties it and types the text, as the
// operator does.
void retype(QWidget* editor, const QString& text)
{
    editor->setFocus();
    clearByKeys(editor);
    type(editor, text);
}

QLineEdit* lineOf(QWidget* editor)
{
    return qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor) : editor->findChild<QLineEdit*>();
}

// The message under a money editor of the forms, or under the cash-in.
QString messageUnder(QWidget* editor)
{
    for (QWidget* parent = editor->parentWidget(); parent; parent = parent->parentWidget()) {
        if (auto* view = qobject_cast<DoubleSpinBoxFieldsView*>(parent))
            return view->message();
    }
    if (auto* refusal = editor->window()->findChild<QLabel*>(QStringLiteral("cashInRefusal")))
        return refusal->isVisibleTo(editor->window()) ? refusal->text() : QString();
    return QStringLiteral("no money field");
}

bool showActive(QWidget* form)
{
    form->show();
    form->activateWindow();
    return QTest::qWaitForWindowActive(form, TestSupport::untilTheTestTimesOut);
}


QStringList labelTexts(QWidget* form)
{
    QStringList texts;
    for (QLabel* label : form->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

// A provider of the tests with the fields, the limits and the schemes of a
// provider of the demo's catalogue.
Provider withDemoFields(const QString& demoId)
{
    const Provider demo = TestSupport::DemoGateway::provider(demoId);
    Provider provider = plainProvider();
    provider.fields = demo.fields;
    provider.paySchemas = demo.paySchemas;
    return provider;
}

// The Ensp form with its account and check value entered; null when it did
// not open. Its fields are those of the demo's Ensp provider: the penalty a
// text of at most ten characters that the catalogue's pattern checks.
PaymentWidget* enspForm(SchemeRun<EnspScheme>& run)
{
    if (!run.fixture.db()->updateBalance(643, 0, 100000000, operatorId))
        return nullptr;
    run.scheme->setProvider(withDemoFields(QStringLiteral("203")));
    if (!run.scheme->start())
        return nullptr;
    auto* form = run.host.current<PaymentWidget>();
    if (form) {
        enter(form, QStringLiteral("account"), QStringLiteral("123"));
        enter(form, QStringLiteral("cs"), QStringLiteral("48"));
    }
    return form;
}

// The line the Ensp penalty is typed into.
QLineEdit* penaltyLine(PaymentWidget* form)
{
    auto* view = qobject_cast<TextPaymentFieldView*>(
        form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("peni")));
    return view ? view->lineEdit() : nullptr;
}

// The provider of the payment form: amounts from 1 to 10 000 000.
Provider wideProvider()
{
    Provider provider = plainProvider();
    provider.minAmount = 1;
    provider.maxAmount = 10000000;
    return provider;
}

// A provider of the demo's catalogue on the terms of its "Водоканал": 1 %
// but at least 10, amounts to pay from 10 to 50 000.
Provider onWaterTerms(const QString& demoId)
{
    Provider provider = withDemoFields(demoId);
    provider.minAmount = 10;
    provider.maxAmount = 50000;
    provider.commission.percent = 1;
    provider.commission.min = 10;
    return provider;
}

Provider waterProvider()
{
    return onWaterTerms(QStringLiteral("202"));
}

// The pay form of a scheme that asks the gateway first, on the terms of
// "Водоканал", once the gateway answered; null when it did not open.
template<class Scheme>
PaymentWidget* payFormAfterCheck(SchemeRun<Scheme>& run, const QString& demoId, const QString& field,
                                 const QString& value, const AttributeList& answer)
{
    if (!run.fixture.db()->updateBalance(643, 0, 100000000, operatorId))
        return nullptr;
    run.fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), answer};
    run.scheme->setProvider(onWaterTerms(demoId));
    if (!run.scheme->start())
        return nullptr;
    PaymentWidget* asked = run.host.template current<PaymentWidget>();
    if (!asked)
        return nullptr;
    enter(asked, field, value);
    emit asked->buttonClicked();
    const auto answered = [&run, asked] {
        PaymentWidget* shown = run.host.template current<PaymentWidget>();
        return shown && shown != asked;
    };
    return QTest::qWaitFor(answered, TestSupport::untilTheTestTimesOut) ? run.host.template current<PaymentWidget>()
                                                                        : nullptr;
}

// The voucher form on the terms of "Водоканал", a voucher of 100 offered;
// null when it did not open.
PaymentWidget* voucherForm(SchemeRun<PinScheme>& run)
{
    if (!run.fixture.db()->updateBalance(643, 0, 100000000, operatorId))
        return nullptr;
    auto handler = QSharedPointer<TestSupport::FakeHandler>::create(run.fixture.db());
    TestSupport::FakeHandler::DirectReply offer;
    offer.response = [] {
        return TestSupport::FakeHandler::vouchersResponse({Attribute(QStringLiteral("100"), QStringLiteral("100 минут"))});
    };
    handler->setDirectReplies(CommandType::Vouchers, {offer});
    InstanceHolder::instance()->put(QStringLiteral("handler"), handler);
    run.scheme->setProvider(onWaterTerms(QStringLiteral("104")));
    run.scheme->start();
    return run.host.current<PaymentWidget>();
}

// The payment form of the default scheme, with its account entered; null
// when it did not open.
PaymentWidget* paymentForm(SchemeRun<DefaultPaymentScheme>& run, const Provider& provider = wideProvider())
{
    if (!run.fixture.db()->updateBalance(643, 0, 100000000, operatorId))
        return nullptr;
    run.scheme->setProvider(provider);
    if (!run.scheme->start())
        return nullptr;
    auto* form = run.host.current<PaymentWidget>();
    if (form)
        enter(form, QStringLiteral("account"), QStringLiteral("123456"));
    return form;
}

// The transfer form's sum page, the client identified and the fields
// filled, amounts from 1 to 10 000 000; null when it did not open.
PaymentWidget* transferSumPage(SchemeRun<CreateMoneyTransfer>& run)
{
    if (!run.fixture.db()->updateBalance(643, 0, 100000000, operatorId))
        return nullptr;
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"),
                                    QSharedPointer<FakeIdentificationCheck>::create());
    Provider provider = plainProvider();
    provider.providerId = QStringLiteral("mt_create");
    provider.paySchemas = QStringList{QStringLiteral("createmoneytransfer")};
    provider.minAmount = 1;
    provider.maxAmount = 10000000;
    run.scheme->setProvider(withField(provider, QStringLiteral("PhoneSender"), QStringLiteral("number")));
    if (!run.scheme->start())
        return nullptr;
    // The identification answers on the next pass of the event loop.
    for (int pass = 0; pass < 100 && !run.host.current<PaymentWidget>(); ++pass)
        QCoreApplication::processEvents();
    PaymentWidget* input = run.host.current<PaymentWidget>();
    if (!input)
        return nullptr;
    enter(input, QStringLiteral("account"), QStringLiteral("40817810"));
    emit input->buttonClicked();
    PaymentWidget* form = run.host.current<PaymentWidget>();
    return form != input ? form : nullptr;
}

// Every editor an amount is shown in, each in its form, the form shown and
// active: both of the payment form, both of the transfer's sum page, both
// of the deal page, and the cash-in of the cash box. The check runs on one
// at a time; false when a form did not open.
bool forEveryAmountEditor(const std::function<void(const char* name, QDoubleSpinBox* editor, QWidget* form)>& checkOne)
{
    // The first failure ends the row.
    const auto check = [&checkOne](const char* name, QDoubleSpinBox* editor, QWidget* form) {
        if (!QTest::currentTestFailed())
            checkOne(name, editor, form);
    };
    {
        SchemeRun<DefaultPaymentScheme> run;
        PaymentWidget* form = run.fixture.isValid() ? paymentForm(run) : nullptr;
        if (!form || !showActive(form))
            return false;
        check("payment form, amount", amountEditor(form)->amountSpinBox(), form);
        check("payment form, to pay", amountEditor(form)->toPaySpinBox(), form);
    }
    {
        SchemeRun<CreateMoneyTransfer> run;
        PaymentWidget* form = run.fixture.isValid() ? transferSumPage(run) : nullptr;
        if (!form || !showActive(form))
            return false;
        check("transfer, amount", amountEditor(form)->amountSpinBox(), form);
        check("transfer, to pay", amountEditor(form)->toPaySpinBox(), form);
    }
    {
        SplitPaymentWidget page;
        if (!showActive(&page))
            return false;
        check("deal amount", page.dealAmountSpinBox(), &page);
        check("largest payment", page.maxPaymentAmountSpinBox(), &page);
    }
    CashBoxOperations cashBox;
    auto* cashIn = cashBox.findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount"));
    if (!cashIn || !showActive(&cashBox))
        return false;
    check("cash-in", cashIn, &cashBox);
    return true;
}

// What an editor holds as the form takes it: the deal page takes an amount
// once the operator has finished it, with Enter.
double takenAmount(QDoubleSpinBox* editor)
{
    if (!editor->keyboardTracking())
        QTest::keyClick(editor, Qt::Key_Enter);
    return editor->value();
}

} // namespace

// Every field that takes money reads the table alike, typed key by key, under
// the locale the test runs in (registered once under C.UTF-8 and once under
// ru_RU.UTF-8): the amount editors of the payment forms, the deal pages and
// the Velmont amount step, the cash-in of the cash box and the Ensp penalty.
// Nothing typed is dropped or corrected: a text that is no amount stays as
// typed, the field says why, and nothing is paid, stored or cashed in.
class TestTypedMoney : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void reading_data() { addTypedRows(); }
    void reading();
    void dealPageEditors_data() { addTypedRows(); }
    void dealPageEditors();
    void dealAmountStep_data() { addTypedRows(); }
    void dealAmountStep();
    void velmontAmountStep_data() { addTypedRows(); }
    void velmontAmountStep();
    void paymentFormPays_data() { addTypedRows(); }
    void paymentFormPays();
    void transferSumForm_data() { addTypedRows(); }
    void transferSumForm();
    void cashIn_data() { addTypedRows(); }
    void cashIn();
    void enspPenalty_data() { addTypedRows(); }
    void enspPenalty();
    void enspPenaltyLimits_data();
    void enspPenaltyLimits();
    void enspPenaltyShownAsMoney();
    void figuresWaitForThePenalty_data();
    void figuresWaitForThePenalty();
    void noFigureBesideARefusedAmount_data();
    void noFigureBesideARefusedAmount();
    void textFieldAtItsLength_data();
    void textFieldAtItsLength();
    void shownAmountEdits_data();
    void shownAmountEdits();
    void amountEditorsShowEveryAmount();
    void editorKeepsTypedTextOnRangeChange();
    void handedOverAmountFillsField_data();
    void handedOverAmountFillsField();

private:
    template<class Scheme>
    void amountStep();
    // Another window takes the keyboard from the form, as a message box or
    // another program would.
    bool takeActivation();

    QWidget m_otherWindow;
};

void TestTypedMoney::initTestCase()
{
    // The registration names the locale it runs under; Qt reads it from the
    // environment even where the system has no such locale installed.
    const QByteArray expected = qgetenv("TELLARY_TEST_LOCALE");
    if (!expected.isEmpty())
        QCOMPARE(QLocale().name(), QString::fromLatin1(expected));
    // As the program starts: the plug-ins registered, and with them the
    // fields their schemes read as money.
    TestSupport::registerBuiltPlugins();
    qInfo("locale %s, decimal point '%s'", qPrintable(QLocale().name()), qPrintable(QString(QLocale().decimalPoint())));
}

bool TestTypedMoney::takeActivation()
{
    m_otherWindow.show();
    m_otherWindow.activateWindow();
    return QTest::qWaitForWindowActive(&m_otherWindow, TestSupport::untilTheTestTimesOut);
}

void TestTypedMoney::reading()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QCOMPARE(int(TypedAmount::read(typed).fault()), fault);
    bool ok = !isAmount(fault);
    QCOMPARE(Utillity::readTypedAmount(typed, &ok), amount);
    QCOMPARE(ok, isAmount(fault));

    // A refusal says what is wrong and shows an amount as it may be typed.
    QFETCH(QString, refusal);
    QCOMPARE(TypedAmountValidator::refusal(typed), refusal);
    if (!isAmount(fault)) {
        const QString example = refusal.section(QStringLiteral("For example: "), 1);
        QVERIFY2(Utillity::readTypedAmount(example, &ok) > 0 && ok, qPrintable(refusal));
    }
}

void TestTypedMoney::dealPageEditors()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    // The deal pages and the Velmont amount step.
    SplitPaymentWidget page;
    QVERIFY(showActive(&page));
    for (QDoubleSpinBox* editor : {page.dealAmountSpinBox(), page.maxPaymentAmountSpinBox()}) {
        QLineEdit* edit = lineOf(editor);
        QVERIFY(edit);
        retype(editor, typed);
        // Nothing typed is dropped.
        QCOMPARE(edit->text(), typed);
        QCOMPARE(editor->hasAcceptableInput(), isAmount(fault));
        QCOMPARE(messageUnder(editor), refusal);
        if (!isAmount(fault)) {
            // Neither Enter, a step, leaving the editor nor another window
            // corrects the text.
            QTest::keyClick(editor, Qt::Key_Enter);
            QTest::keyClick(editor, Qt::Key_Up);
            QVERIFY(takeActivation());
            QVERIFY(showActive(&page));
            editor->setFocus();
            QTest::keyClick(editor, Qt::Key_Tab);
            QVERIFY(!editor->hasFocus());
            QCOMPARE(edit->text(), typed);
            QVERIFY(!editor->hasAcceptableInput());
            continue;
        }
        // Enter takes the amount and shows it in the one format of money.
        QTest::keyClick(editor, Qt::Key_Enter);
        QCOMPARE(editor->value(), amount);
        QCOMPARE(edit->text(), Utillity::toAmountText(amount));
        QCOMPARE(editor->value(), amount);
    }
    QCOMPARE(page.hasAcceptableAmounts(), isAmount(fault));
}

template<class Scheme>
void TestTypedMoney::amountStep()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    SchemeRun<Scheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    Provider provider = dealProvider();
    provider.minAmount = 0;
    provider.maxAmount = 10000000;
    run.scheme->setProvider(provider);
    QVERIFY(run.scheme->start());
    auto* fields = run.host.template current<PaymentWidget>();
    QVERIFY(fields);
    enter(fields, QStringLiteral("account"), QStringLiteral("18"));
    emit fields->buttonClicked();
    auto* page = dynamic_cast<SplitPaymentWidget*>(run.host.template current<PaymentWidget>());
    QVERIFY(page);
    QVERIFY(showActive(page));
    QDoubleSpinBox* editor = page->dealAmountSpinBox();
    retype(editor, typed);

    QCOMPARE(lineOf(editor)->text(), typed);
    QCOMPARE(messageUnder(editor), refusal);
    QCOMPARE(page->isButtonEnable(), isAmount(fault));
    if (!isAmount(fault)) {
        // Enter from either editor goes no further than the page.
        QTest::keyClick(editor, Qt::Key_Return);
        QTest::keyClick(page->maxPaymentAmountSpinBox(), Qt::Key_Return);
        QCOMPARE(run.host.template current<PaymentWidget>(), page);
        QCOMPARE(lineOf(editor)->text(), typed);
        QVERIFY(!press(page, "pushButtonMain"));
        return;
    }
    // The deal goes on with the amount the page shows.
    QVERIFY(press(page, "pushButtonMain"));
    auto* check = run.host.template current<DialogWidget>();
    QVERIFY(check);
    QVERIFY2(labelTexts(check).contains(Utillity::currencyToString(643, amount, false, false)),
             qPrintable(labelTexts(check).join(QLatin1Char('|'))));
}

void TestTypedMoney::dealAmountStep()
{
    amountStep<DealScheme>();
}

void TestTypedMoney::velmontAmountStep()
{
    amountStep<VelmontScheme>();
}

void TestTypedMoney::paymentFormPays()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    SchemeRun<DefaultPaymentScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = paymentForm(run);
    QVERIFY(form);
    QVERIFY(showActive(form));
    QDoubleSpinBox* editor = amountEditor(form)->amountSpinBox();
    QLineEdit* edit = lineOf(editor);
    retype(editor, typed);

    // What is paid is what the editor shows.
    QCOMPARE(edit->text(), typed);
    QCOMPARE(messageUnder(editor), refusal);
    QCOMPARE(form->isButtonEnable(), isAmount(fault));
    if (!isAmount(fault)) {
        // Enter neither pays nor corrects the text, and neither does leaving
        // the editor for the other one.
        QTest::keyClick(editor, Qt::Key_Return);
        amountEditor(form)->toPaySpinBox()->setFocus();
        QTest::keyClick(amountEditor(form)->toPaySpinBox(), Qt::Key_Return);
        QCOMPARE(edit->text(), typed);
        QVERIFY(!press(form, "pushButtonMain"));
        QCOMPARE(run.fixture.payments(), QStringList());
        QCOMPARE(run.printed.count(), 0);
        return;
    }
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    const qint64 toPay = Utillity::toCents(payments.first().section(QLatin1Char('|'), 3, 3).toDouble());
    const qint64 commission = Utillity::toCents(payments.first().section(QLatin1Char('|'), 4, 4).toDouble());
    QCOMPARE(toPay + commission, Utillity::toCents(amount));
    QTRY_COMPARE_WITH_TIMEOUT(run.printed.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(run.printed.first().first().value<PrintablePaymentReceipt>().amount, Utillity::toPlainAmountText(amount));
}

void TestTypedMoney::transferSumForm()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    SchemeRun<CreateMoneyTransfer> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = transferSumPage(run);
    QVERIFY(form);
    QVERIFY(showActive(form));
    QDoubleSpinBox* editor = amountEditor(form)->amountSpinBox();
    retype(editor, typed);

    QCOMPARE(lineOf(editor)->text(), typed);
    QCOMPARE(messageUnder(editor), refusal);
    QCOMPARE(form->isButtonEnable(), isAmount(fault));
    if (!isAmount(fault)) {
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(lineOf(editor)->text(), typed);
        QVERIFY(!press(form, "pushButtonMain"));
        QCOMPARE(run.fixture.payments(), QStringList());
        return;
    }
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    const qint64 toPay = Utillity::toCents(payments.first().section(QLatin1Char('|'), 3, 3).toDouble());
    const qint64 commission = Utillity::toCents(payments.first().section(QLatin1Char('|'), 4, 4).toDouble());
    QCOMPARE(toPay + commission, Utillity::toCents(amount));
}

void TestTypedMoney::cashIn()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    SchemeFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
    const double before = fixture.db()->getAmountInCashBox();
    const int lastCashIn = fixture.db()->getMaxCashInId();
    CashBoxOperations form;
    QVERIFY(showActive(&form));
    auto* edit = form.findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount"));
    auto* button = form.findChild<QPushButton*>(QStringLiteral("cashInButton"));
    auto* refusalLabel = form.findChild<QLabel*>(QStringLiteral("cashInRefusal"));
    QVERIFY(edit && button && refusalLabel);
    QTest::keyClicks(form.findChild<QLineEdit*>(QStringLiteral("cashInInspector")), QStringLiteral("Ivanov"));
    edit->setFocus();
    type(edit, typed);

    QCOMPARE(edit->text(), typed);
    QCOMPARE(button->isEnabled(), isAmount(fault));
    QCOMPARE(refusalLabel->isVisibleTo(&form), !isAmount(fault));
    QCOMPARE(refusalLabel->text(), refusal);
    // Enter in the amount cashes in what it shows, and only an amount.
    QTest::keyClick(edit, Qt::Key_Return);
    if (!isAmount(fault)) {
        QCOMPARE(edit->text(), typed);
        QCOMPARE(fixture.db()->getMaxCashInId(), lastCashIn);
        QCOMPARE(fixture.db()->getAmountInCashBox(), before);
        return;
    }
    QCOMPARE(edit->text(), QString());
    QCOMPARE(Utillity::toCents(fixture.db()->getAmountInCashBox() - before), Utillity::toCents(amount));
    QCOMPARE(Utillity::toCents(fixture.db()->getCashRefillInfo(fixture.db()->getMaxCashInId()).amount),
             Utillity::toCents(amount));
}

void TestTypedMoney::enspPenalty()
{
    QFETCH(QString, typed);
    QFETCH(int, fault);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    SchemeRun<EnspScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = enspForm(run);
    QVERIFY(form);
    amountEditor(form)->amountSpinBox()->setValue(100);
    QVERIFY(form->isButtonEnable());
    QVERIFY(showActive(form));

    AbstractPaymentFieldView* penalty = form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("peni"));
    QLineEdit* edit = qobject_cast<TextPaymentFieldView*>(penalty)->lineEdit();
    retype(edit, typed);

    QCOMPARE(edit->text(), typed);
    QCOMPARE(form->isButtonEnable(), isAmount(fault));
    QCOMPARE(form->isSecondButtonEnable(), isAmount(fault));
    QCOMPARE(penalty->message(), refusal);
    QCOMPARE(penalty->isMarked(), !isAmount(fault));
    if (!isAmount(fault)) {
        QTest::keyClick(edit, Qt::Key_Return);
        QVERIFY(!press(form, "pushButtonMain"));
        QCOMPARE(run.fixture.payments(), QStringList());
        return;
    }
    // The least amount: the provider's 10, its commission of at least 5 and
    // the penalty on top.
    QCOMPARE(Utillity::toCents(run.scheme->minAmount()), Utillity::toCents(15 + amount));
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    // What goes to the gateway is the amount's plain form, which the
    // catalogue's pattern takes.
    const QString sent = QStringLiteral("peni=") + QString::number(amount, 'f', 2);
    QVERIFY2(run.fixture.storedFields(payments.first().section(QLatin1Char('|'), 0, 0).toLongLong()).contains(sent),
             qPrintable(sent));
    // The receipt writes the penalty as money is written, however typed.
    QTRY_COMPARE_WITH_TIMEOUT(run.printed.count(), 1, TestSupport::untilTheTestTimesOut);
    const QString receipt = run.printed.first().first().value<PrintablePaymentReceipt>().text;
    QVERIFY2(receipt.contains(QString::fromUtf8("Пени, руб.: ") + Utillity::toAmountText(amount) + QLatin1Char('\n')),
             qPrintable(receipt));
}

void TestTypedMoney::enspPenaltyLimits_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<QString>("paid");

    // The demo's penalty takes ten characters: its plain form, which is
    // what goes to the gateway, holds up to 9 999 999.99. Nothing typed is
    // dropped: the eleventh key of "00000000012" stays and 12.00 is charged.
    QTest::newRow("eleven characters, twelve roubles") << "00000000012" << "" << "83.00|17.00";
    QTest::newRow("ten characters, one rouble") << "0000000001" << "" << "94.00|6.00";
    QTest::newRow("the largest penalty") << "9 999 999,99" << "" << "10.00|10000004.99";
    QTest::newRow("none") << "" << "" << "95.00|5.00";
    QTest::newRow("eleven nines") << "99999999999" << "At most 9\u00a0999\u00a0999.99" << "";
    QTest::newRow("ten million") << "10 000 000" << "At most 9\u00a0999\u00a0999.99" << "";
}

void TestTypedMoney::enspPenaltyLimits()
{
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    QFETCH(QString, paid);
    SchemeRun<EnspScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = enspForm(run);
    QVERIFY(form);
    QVERIFY(showActive(form));
    QDoubleSpinBox* amount = amountEditor(form)->amountSpinBox();
    retype(amount, QStringLiteral("100"));

    AbstractPaymentFieldView* penalty = form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("peni"));
    QLineEdit* edit = qobject_cast<TextPaymentFieldView*>(penalty)->lineEdit();
    retype(edit, typed);

    QCOMPARE(edit->text(), typed);
    QCOMPARE(penalty->message(), refusal);
    QCOMPARE(penalty->isMarked(), !refusal.isEmpty());
    QCOMPARE(form->isButtonEnable(), refusal.isEmpty());
    if (!refusal.isEmpty()) {
        QVERIFY(!press(form, "pushButtonMain"));
        QCOMPARE(run.fixture.payments(), QStringList());
        return;
    }
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.first().section(QLatin1Char('|'), 3, 4), paid);
}

void TestTypedMoney::enspPenaltyShownAsMoney()
{
    // The preset of every new form is an amount of zero, written as money is
    // written; so is the penalty the checked form shows locked.
    SchemeRun<EnspScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    QVERIFY(run.fixture.db()->updateBalance(643, 0, 100000000, operatorId));
    run.fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    const Provider demo = TestSupport::DemoGateway::provider(QStringLiteral("203"));
    Provider provider = checkProvider();
    provider.fields = demo.fields;
    provider.paySchemas = demo.paySchemas;
    run.scheme->setProvider(provider);
    QVERIFY(run.scheme->start());
    auto* form = run.host.current<PaymentWidget>();
    QVERIFY(form);
    QVERIFY(showActive(form));
    QCOMPARE(penaltyLine(form)->text(), QStringLiteral("0.00"));

    enter(form, QStringLiteral("account"), QStringLiteral("123"));
    enter(form, QStringLiteral("cs"), QStringLiteral("48"));
    retype(amountEditor(form)->amountSpinBox(), QStringLiteral("2000"));
    retype(penaltyLine(form), QStringLiteral("1000,5"));
    QVERIFY(press(form, "pushButtonMain"));
    QTRY_VERIFY_WITH_TIMEOUT(run.host.current<PaymentWidget>() && run.host.current<PaymentWidget>() != form,
                             TestSupport::untilTheTestTimesOut);
    PaymentWidget* checked = run.host.current<PaymentWidget>();
    QCOMPARE(penaltyLine(checked)->text(), QStringLiteral("1\u00a0000.50"));
    QVERIFY(!penaltyLine(checked)->isEnabled() || penaltyLine(checked)->isReadOnly());
    QCOMPARE(amountEditor(checked)->amountSpinBox()->text(), QStringLiteral("2\u00a0000.00"));
}

void TestTypedMoney::figuresWaitForThePenalty_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("penalty");
    QTest::addColumn<QString>("kept");
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("amountShown");
    QTest::addColumn<QString>("toPayShown");
    QTest::addColumn<QString>("commission");

    // The commission is 2 % but at least 5, with the penalty on top. While
    // the penalty is no amount the amount the operator typed stays and the
    // to-pay value waits; corrected, the figures follow the amount. Every
    // figure of the program's was computed for a penalty typed on the way
    // ("1" before "1e3"): it waits too, and comes back once the penalty reads.
    QTest::newRow("exponent, the amount typed")
        << "100" << "1e3" << "100.00" << "\b\b" << "100.00" << "94.00" << "6.00";
    QTest::newRow("exponent, nothing typed") << "" << "1e3" << "" << "\b\b" << "16.00" << "10.00" << "6.00";
    QTest::newRow("a tenth of a kopeck")
        << "100" << "1,234" << "100.00" << "\b" << "100.00" << "93.77" << "6.23";
    QTest::newRow("a comma too many") << "100" << "1,5,0" << "100.00" << "\b\b" << "100.00" << "93.50" << "6.50";
    // "1234567" and "9999999" were penalties the field took: the amount
    // moved up to the least the form then took, a figure of the program's.
    QTest::newRow("more than the field takes") << "100" << "12345678" << "" << "" << "" << "" << "";
    QTest::newRow("eleven nines") << "100" << "99999999999" << "" << "" << "" << "" << "";
}

void TestTypedMoney::figuresWaitForThePenalty()
{
    QFETCH(QString, amount);
    QFETCH(QString, penalty);
    QFETCH(QString, kept);
    QFETCH(QString, fix);
    QFETCH(QString, amountShown);
    QFETCH(QString, toPayShown);
    QFETCH(QString, commission);
    SchemeRun<EnspScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = enspForm(run);
    QVERIFY(form);
    QVERIFY(showActive(form));
    CommissionCalculatorView* amounts = amountEditor(form);
    if (!amount.isEmpty())
        retype(amounts->amountSpinBox(), amount);
    QLineEdit* field = penaltyLine(form);
    retype(field, penalty);

    // Nothing that hangs on the penalty: no commission, no counterpart, no
    // range; what waits says so.
    const QString waits = QString::fromUtf8("Waits for \"Пени, руб.\"");
    QCOMPARE(field->text(), penalty);
    QCOMPARE(lineOf(amounts->amountSpinBox())->text(), kept);
    QCOMPARE(messageUnder(amounts->amountSpinBox()), kept.isEmpty() ? waits : QString());
    QCOMPARE(lineOf(amounts->toPaySpinBox())->text(), QString());
    QCOMPARE(messageUnder(amounts->toPaySpinBox()), waits);
    QCOMPARE(amounts->commissionText(), QString::fromUtf8("Commission: —"));
    QVERIFY(!form->isButtonEnable());
    QVERIFY(!press(form, "pushButtonMain"));
    if (fix.isEmpty())
        return;

    // The amount typed meanwhile waits too.
    if (!kept.isEmpty()) {
        retype(amounts->amountSpinBox(), QStringLiteral("100"));
        QCOMPARE(lineOf(amounts->toPaySpinBox())->text(), QString());
        QCOMPARE(amounts->commissionText(), QString::fromUtf8("Commission: —"));
    }

    field->setFocus();
    typeEdits(field, fix);
    QCOMPARE(lineOf(amounts->amountSpinBox())->text(), amountShown);
    QCOMPARE(lineOf(amounts->toPaySpinBox())->text(), toPayShown);
    QCOMPARE(messageUnder(amounts->amountSpinBox()), QString());
    QCOMPARE(messageUnder(amounts->toPaySpinBox()), QString());
    QCOMPARE(amounts->commissionText(), QStringLiteral("Commission: ") + commission);
    // What is paid is what the form shows.
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.first().section(QLatin1Char('|'), 3, 4), toPayShown + QLatin1Char('|') + commission);
}

void TestTypedMoney::noFigureBesideARefusedAmount_data()
{
    QTest::addColumn<QString>("form");
    QTest::addColumn<bool>("toPayTyped");
    QTest::addColumn<QString>("otherFirst");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("commission");

    // The commission is 2 % but at least 5; that of "Водоканал" 1 % but at
    // least 10, its amounts from 20.00 to 50 500.00; "Энергосбыт" charges a
    // penalty of 1 000,50 on top, its amounts from 1 015.50.
    const QString fourteenBackspaces(14, QLatin1Char('\b'));
    QTest::newRow("amount, a tenth of a cent") << "payment" << false << "50" << "12,345" << "\b" << "7.34" << "5.00";
    QTest::newRow("amount, exponent") << "payment" << false << "50" << "100e" << "\b" << "95.00" << "5.00";
    QTest::newRow("amount erased") << "payment" << false << "50" << "" << "100" << "95.00" << "5.00";
    QTest::newRow("to pay, a tenth of a cent") << "payment" << true << "50" << "12,345" << "\b" << "17.34" << "5.00";
    QTest::newRow("to pay, a space in a group")
        << "payment" << true << "50" << "1 00" << "0" << "1\u00a0020.00" << "20.00";
    // An amount out of the editor's range is refused as well.
    QTest::newRow("to pay, the largest amount")
        << "payment" << true << "50" << "9 999 999 999 999.99" << fourteenBackspaces << "10\u00a0198.98"
        << "199.98";
    QTest::newRow("Водоканал, amount below its minimum")
        << "water" << false << "50" << "5" << "0" << "40.00" << "10.00";
    // Refused in one editor, then typed out of range in the other.
    QTest::newRow("Водоканал, amount above, then to pay below")
        << "water" << true << "123456" << "5" << "0" << "60.00" << "10.00";
    QTest::newRow("Энергосбыт, amount below the penalty's minimum")
        << "ensp" << false << "50" << "100" << "\b\b050" << "44.50" << "1\u00a0005.50";
    // The schemes that ask the gateway first and the voucher sale, on the
    // terms of "Водоканал": the tour's sum due is 1 000.00, the voucher 110.00.
    QTest::newRow("Эском, amount below its minimum")
        << "electrocity" << false << "50" << "5" << "0" << "40.00" << "10.00";
    QTest::newRow("Итур, amount above the sum due")
        << "itour" << false << "50" << "2000" << "\b" << "190.00" << "10.00";
    QTest::newRow("Итур, to pay above the sum due")
        << "itour" << true << "50" << "1500" << "\b\b\b1" << "21.00" << "10.00";
    QTest::newRow("Теле Плюс, amount above the voucher's price")
        << "pin" << false << "50" << "1100" << "\b" << "100.00" << "10.00";
    QTest::newRow("transfer, to pay, the largest amount")
        << "transfer" << true << "50" << "9999999999999,99" << "" << "" << "";
    QTest::newRow("transfer, amount, a tenth of a cent") << "transfer" << false << "50" << "12,345" << "" << "" << "";
}

void TestTypedMoney::noFigureBesideARefusedAmount()
{
    QFETCH(QString, form);
    QFETCH(bool, toPayTyped);
    QFETCH(QString, otherFirst);
    QFETCH(QString, typed);
    QFETCH(QString, fix);
    QFETCH(QString, counterpart);
    QFETCH(QString, commission);
    QScopedPointer<SchemeRun<DefaultPaymentScheme>> payment;
    QScopedPointer<SchemeRun<CreateMoneyTransfer>> transfer;
    QScopedPointer<SchemeRun<EnspScheme>> bill;
    QScopedPointer<SchemeRun<ElectrocityScheme>> vend;
    QScopedPointer<SchemeRun<ItourScheme>> tour;
    QScopedPointer<SchemeRun<PinScheme>> voucher;
    PaymentWidget* shown = nullptr;
    if (form == QLatin1String("electrocity")) {
        vend.reset(new SchemeRun<ElectrocityScheme>);
        QVERIFY2(vend->fixture.isValid(), qPrintable(vend->fixture.error()));
        shown = payFormAfterCheck(*vend, QStringLiteral("204"), QStringLiteral("meter"), QStringLiteral("04123456789"),
                                  {Attribute(QStringLiteral("Customer"), QStringLiteral("T. Nkosi"))});
    } else if (form == QLatin1String("itour")) {
        tour.reset(new SchemeRun<ItourScheme>);
        QVERIFY2(tour->fixture.isValid(), qPrintable(tour->fixture.error()));
        shown = payFormAfterCheck(*tour, QStringLiteral("501"), QStringLiteral("contract"), QStringLiteral("700123"),
                                  {Attribute(QStringLiteral("dogovor_surname"), QStringLiteral("Петров")),
                                   Attribute(QStringLiteral("rur_charge"), QStringLiteral("1000"))});
    } else if (form == QLatin1String("pin")) {
        voucher.reset(new SchemeRun<PinScheme>);
        QVERIFY2(voucher->fixture.isValid(), qPrintable(voucher->fixture.error()));
        shown = voucherForm(*voucher);
        if (shown)
            enter(shown, QStringLiteral("account"), QStringLiteral("9161234567"));
    } else if (form == QLatin1String("transfer")) {
        transfer.reset(new SchemeRun<CreateMoneyTransfer>);
        QVERIFY2(transfer->fixture.isValid(), qPrintable(transfer->fixture.error()));
        shown = transferSumPage(*transfer);
    } else if (form == QLatin1String("ensp")) {
        bill.reset(new SchemeRun<EnspScheme>);
        QVERIFY2(bill->fixture.isValid(), qPrintable(bill->fixture.error()));
        shown = enspForm(*bill);
    } else {
        payment.reset(new SchemeRun<DefaultPaymentScheme>);
        QVERIFY2(payment->fixture.isValid(), qPrintable(payment->fixture.error()));
        shown = paymentForm(*payment, form == QLatin1String("water") ? waterProvider() : wideProvider());
    }
    QVERIFY(shown);
    QVERIFY(showActive(shown));
    if (bill)
        retype(penaltyLine(shown), QStringLiteral("1000,50"));
    CommissionCalculatorView* amounts = amountEditor(shown);
    QDoubleSpinBox* editor = toPayTyped ? amounts->toPaySpinBox() : amounts->amountSpinBox();
    QDoubleSpinBox* other = toPayTyped ? amounts->amountSpinBox() : amounts->toPaySpinBox();
    retype(other, otherFirst);
    retype(editor, typed);

    // Beside the text no figure reads as payable: the other editor shows
    // nothing, not even a range, and the commission no figure.
    QCOMPARE(lineOf(editor)->text(), typed);
    QVERIFY(!messageUnder(editor).isEmpty() || typed.isEmpty());
    QCOMPARE(lineOf(other)->text(), QString());
    QCOMPARE(messageUnder(other), QString());
    QCOMPARE(amounts->commissionText(), QString::fromUtf8("Commission: —"));
    QVERIFY(!shown->isButtonEnable());
    QVERIFY(!press(shown, "pushButtonMain"));
    if (fix.isEmpty())
        return;

    // Once it reads as an amount its counterpart is back.
    typeEdits(editor, fix);
    QCOMPARE(lineOf(other)->text(), counterpart);
    QCOMPARE(messageUnder(editor), QString());
    QCOMPARE(messageUnder(other), QString());
    QCOMPARE(amounts->commissionText(), QStringLiteral("Commission: ") + commission);
    QVERIFY(shown->isButtonEnable());
}

void TestTypedMoney::textFieldAtItsLength_data()
{
    QTest::addColumn<QString>("demoProvider");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("refusal");

    // The demo's account of "Водоканал" (digits, at most twelve) and the
    // contract of "Домашний интернет" (text, at most twenty).
    QTest::newRow("account") << "202" << "account" << "1234567890123" << "At most 12 characters";
    QTest::newRow("contract") << "301" << "contract" << "ДГ-2024/000123456-7X" << "";
    QTest::newRow("contract past its length")
        << "301" << "contract" << "ДГ-2024/000123456-7XY" << "At most 20 characters";
}

void TestTypedMoney::textFieldAtItsLength()
{
    QFETCH(QString, demoProvider);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, refusal);
    SchemeRun<DefaultPaymentScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(withDemoFields(demoProvider));
    QVERIFY(run.scheme->start());
    auto* form = run.host.current<PaymentWidget>();
    QVERIFY(form);
    QVERIFY(showActive(form));
    AbstractPaymentFieldView* view = form->paymentFieldListView()->getPaymentFieldViewByName(field);
    QLineEdit* edit = qobject_cast<TextPaymentFieldView*>(view)->lineEdit();
    edit->setFocus();
    type(edit, typed);

    // No key is dropped: a text longer than the field takes stays, is said
    // wrong under the field and is not paid.
    QCOMPARE(edit->text(), typed);
    QCOMPARE(view->message(), refusal);
    QCOMPARE(form->isButtonEnable(), refusal.isEmpty());
    QString shown = typed;
    if (!refusal.isEmpty()) {
        QVERIFY(!press(form, "pushButtonMain"));
        QCOMPARE(run.fixture.payments(), QStringList());
        // One key taken back, the field takes what it shows.
        QTest::keyClick(edit, Qt::Key_Backspace);
        shown.chop(1);
        QCOMPARE(view->message(), QString());
    }
    // What is paid is what the field shows.
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    QVERIFY(run.fixture.storedFields(payments.first().section(QLatin1Char('|'), 0, 0).toLongLong())
                .contains(field + QLatin1Char('=') + shown));
}

void TestTypedMoney::editorKeepsTypedTextOnRangeChange()
{
    // A penalty typed after the amount moves the amount's range; the amount
    // the operator typed, an amount or not yet, stays as typed.
    SchemeRun<EnspScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = enspForm(run);
    QVERIFY(form);
    QVERIFY(showActive(form));
    CommissionCalculatorView* amounts = amountEditor(form);
    QDoubleSpinBox* editor = amounts->amountSpinBox();
    QLineEdit* penalty = penaltyLine(form);

    retype(editor, QStringLiteral("1 0"));
    retype(penalty, QStringLiteral("50"));
    QCOMPARE(lineOf(editor)->text(), QStringLiteral("1 0"));
    QVERIFY(!form->isButtonEnable());
    QVERIFY(!press(form, "pushButtonMain"));

    // Finished, the amount is taken as typed, with the penalty charged.
    editor->setFocus();
    type(editor, QStringLiteral("00"));
    QCOMPARE(lineOf(editor)->text(), QStringLiteral("1 000"));
    QCOMPARE(editor->value(), 1000.0);
    QVERIFY(form->isButtonEnable());
    QVERIFY(Utillity::toCents(amounts->commission()) > 5000);

    // An amount below the penalty's range waits; without the penalty the
    // range takes it in, and its to-pay value follows.
    clearByKeys(editor);
    type(editor, QStringLiteral("20"));
    QVERIFY(!form->isButtonEnable());
    QVERIFY(messageUnder(editor).contains(Utillity::toAmountText(65)));
    penalty->setFocus();
    clearByKeys(penalty);
    QCOMPARE(lineOf(editor)->text(), QStringLiteral("20"));
    QCOMPARE(editor->value(), 20.0);
    QCOMPARE(amounts->toPay(), 15.0);
    QCOMPARE(messageUnder(editor), QString());
    QVERIFY(press(form, "pushButtonMain"));
    const QStringList payments = run.fixture.payments();
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments.first().section(QLatin1Char('|'), 3, 4), QStringLiteral("15.00|5.00"));
}

void TestTypedMoney::shownAmountEdits_data()
{
    QTest::addColumn<QString>("edit");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("refusal");

    // The editor shows 15 000.00, the program's way: "15", a no-break space,
    // "000.00". An edit reads as the digits the operator sees, regrouped;
    // Backspace or Delete at the space takes the digit beyond it.
    const QString cents = QStringLiteral("At most two digits come after the comma or the point. For example: 1\u00a0000,50");
    const QString spacing = QStringLiteral("A space only parts groups of three digits. For example: 1\u00a0000,50");
    const auto row = [](const char* edit, int position, const char* text, double amount, const QString& refusal) {
        QTest::addRow("%s at %d", edit, position) << QString::fromLatin1(edit) << position << QString::fromUtf8(text)
                                                  << amount << refusal;
    };
    const auto retyped = [](const char* text, double amount, const QString& refusal) {
        QTest::addRow("all retyped as %s", text) << QStringLiteral("retyped") << -1 << QString::fromUtf8(text)
                                                 << amount << refusal;
    };
    const char* const backspace[] = {"15\u00a0000.00", "5\u00a0000.00", "1\u00a0000.00", "1\u00a0000.00",
                                     "1\u00a0500.00",  "1\u00a0500.00", "1\u00a0500.00", "1\u00a0500\u00a0000",
                                     "15\u00a0000.0",  "15\u00a0000.0"};
    const double backspaceAmounts[] = {15000, 5000, 1000, 1000, 1500, 1500, 1500, 1500000, 15000, 15000};
    const char* const erase[] = {"5\u00a0000.00", "1\u00a0000.00", "1\u00a0500.00", "1\u00a0500.00",
                                 "1\u00a0500.00", "1\u00a0500.00", "1\u00a0500\u00a0000", "15\u00a0000.0",
                                 "15\u00a0000.0", "15\u00a0000.00"};
    const double eraseAmounts[] = {5000, 1000, 1500, 1500, 1500, 1500, 1500000, 15000, 15000, 15000};
    const char* const digit[] = {"715\u00a0000.00", "175\u00a0000.00", "157\u00a0000.00", "157\u00a0000.00",
                                 "150\u00a0700.00", "150\u00a0070.00", "150\u00a0007.00"};
    const double digitAmounts[] = {715000, 175000, 157000, 157000, 150700, 150070, 150007};
    for (int position = 0; position <= 9; ++position) {
        row("Backspace", position, backspace[position], backspaceAmounts[position], QString());
        row("Delete", position, erase[position], eraseAmounts[position], QString());
    }
    for (int position = 0; position <= 6; ++position)
        row("7 typed", position, digit[position], digitAmounts[position], QString());
    row("7 typed", 7, "15\u00a0000.700", 0, cents);
    row("7 typed", 8, "15\u00a0000.070", 0, cents);
    row("7 typed", 9, "15\u00a0000.007", 0, cents);
    // A space the operator types is his, and read as typed.
    row("space typed", 4, "15\u00a00 00.00", 0, spacing);
    retyped("2 000", 2000, QString());
    retyped("20 00", 0, spacing);
}

void TestTypedMoney::shownAmountEdits()
{
    QFETCH(QString, edit);
    QFETCH(int, position);
    QFETCH(QString, text);
    QFETCH(double, amount);
    QFETCH(QString, refusal);
    const bool taken = refusal.isEmpty();
    QVERIFY(forEveryAmountEditor([&](const char* name, QDoubleSpinBox* editor, QWidget*) {
        // The program shows the amount; the operator puts the cursor in it
        // and edits.
        editor->setFocus();
        editor->setValue(15000);
        QLineEdit* line = lineOf(editor);
        QCOMPARE(line->text(), QStringLiteral("15\u00a0000.00"));
        if (position >= 0)
            line->setCursorPosition(position);
        if (edit == QLatin1String("Backspace")) {
            QTest::keyClick(editor, Qt::Key_Backspace);
        } else if (edit == QLatin1String("Delete")) {
            QTest::keyClick(editor, Qt::Key_Delete);
        } else if (edit == QLatin1String("7 typed")) {
            type(editor, QStringLiteral("7"));
        } else if (edit == QLatin1String("space typed")) {
            type(editor, QStringLiteral(" "));
        } else {
            QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
            type(editor, text);
        }
        QVERIFY2(line->text() == text, qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), line->text())));
        QVERIFY2(messageUnder(editor) == refusal, name);
        QVERIFY2(editor->hasAcceptableInput() == taken, name);
        if (taken)
            QVERIFY2(takenAmount(editor) == amount, name);
    }));
}

void TestTypedMoney::amountEditorsShowEveryAmount()
{
    // Every amount editor, at the narrowest its form allows, shows the
    // largest amount of its range and the largest amount there is, as the
    // operator types them, without a digit clipped.
    QVERIFY(forEveryAmountEditor([&](const char* name, QDoubleSpinBox* editor, QWidget* form) {
        form->resize(form->minimumSizeHint().width(), form->height());
        QVERIFY2(settles(form), name);
        QLineEdit* line = lineOf(editor);
        for (const double largest : {editor->maximum(), TypedAmount::largest()}) {
            retype(editor, Utillity::toAmountText(largest));
            QVERIFY2(showsWholeText(line), qPrintable(QStringLiteral("%1: %2").arg(QLatin1String(name), line->text())));
            // Nor does the form cut the editor.
            QVERIFY2(line->visibleRegion() == QRegion(line->rect()), name);
        }
    }));

    // The exact counterpart of the largest amount the transfer takes, shown
    // whole in its to-pay editor (one far over the limit has none: it is
    // refused).
    SchemeRun<CreateMoneyTransfer> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* form = transferSumPage(run);
    QVERIFY(form);
    QVERIFY(showActive(form));
    form->resize(form->minimumSizeHint().width(), form->height());
    QVERIFY(settles(form));
    QDoubleSpinBox* amount = amountEditor(form)->amountSpinBox();
    retype(amount, QStringLiteral("10 000 000"));
    QLineEdit* toPay = lineOf(amountEditor(form)->toPaySpinBox());
    QVERIFY2(Utillity::readTypedAmount(toPay->text(), nullptr) > 9000000.0, qPrintable(toPay->text()));
    QVERIFY2(showsWholeText(toPay), qPrintable(toPay->text()));
}

void TestTypedMoney::handedOverAmountFillsField_data()
{
    QTest::addColumn<QVariant>("handed");
    QTest::addColumn<QString>("text");
    QTest::newRow("amount with a fraction") << QVariant(5000.5) << QStringLiteral("5000.50");
    QTest::newRow("a million") << QVariant(1e6) << QStringLiteral("1000000.00");
    QTest::newRow("sum of tenths") << QVariant(0.1 + 0.2) << QStringLiteral("0.30");
    QTest::newRow("text as typed") << QVariant(QStringLiteral("12,5")) << QStringLiteral("12,5");
    QTest::newRow("whole number") << QVariant(7) << QStringLiteral("7");
}

void TestTypedMoney::handedOverAmountFillsField()
{
    // An amount another process hands over fills its field to the cent, as
    // the gateway takes it.
    QFETCH(QVariant, handed);
    QFETCH(QString, text);
    SchemeRun<DealScheme> run;
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(withField(dealProvider(), QStringLiteral("debt"), QStringLiteral("text")));
    run.scheme->setInputData(QVariantMap{{QStringLiteral("debt"), handed}});
    QVERIFY(run.scheme->start());
    auto* fields = run.host.current<PaymentWidget>();
    QVERIFY(fields);
    QCOMPARE(fields->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("debt"))->value(), text);
}

QTEST_MAIN(TestTypedMoney)
#include "tst_typedmoney.moc"
