/*
 * Drives the commission calculator view and the payment form through setters and simulated key
 * presses, then checks what they show, report and allow. A small QObject plays the payment scheme:
 * it listens to the two edit signals, works out the other figure with the commission calculators
 * and writes it back through setters that have to stay silent, or the editors would feed each
 * other. The test functions share no state, as each builds its own view or form on the stack.
 * Where the driver is used, it is declared after the view or form, so it is destroyed first and
 * its raw view pointer stays valid.
 */
#include <support/eventwaits.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/doublespinboxfieldsview.h>
#include <forms/lowercommissioncalculator.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <forms/uppercommissioncalculator.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>

#include <tuple>

namespace {

// The scheme side of the amount editor: clamps to the range and writes back
// only the other editor.
class AmountEditorDriver : public QObject
{
public:
    AmountEditorDriver(CommissionCalculatorView* view, double minimum, double maximum)
        : m_view(view)
        , m_minimum(minimum)
        , m_maximum(maximum)
    {
        // Both calculators need the same three figures, or an amount turned into a to-pay value
        // and back would not match. To pay 1000, the commission is 1 percent, 10, plus 0.5, so the
        // amount is 1010.5. To pay 100, 1 percent is below the least commission of 5, so the
        // amount is 105.5.
        m_lower.setCommission(1.0, 5.0, 0.5);
        m_upper.setCommission(1.0, 5.0, 0.5);
        // An edited amount is not written back, since that would replace the text while the
        // operator is still typing; only the to-pay editor is set. Passing this as the context
        // drops the connection when the driver is destroyed.
        connect(view, &AbstractCommissionCalculatorView::amountChanged, this,
                [this](double amount) { update(amount, false, true); });
        // The scheme works on amounts, so a to-pay edit is first turned into one by adding its
        // commission: 100 becomes 100 + 5.5 = 105.5.
        connect(view, &AbstractCommissionCalculatorView::toPayChanged, this,
                [this](double toPay) { update(toPay + m_upper.commissionFor(toPay), true, false); });
    }

    // Runs the scheme once for an amount; the flags choose which editors are written. Tests call
    // it with both flags set to give the view its first figures, while the signal handlers set
    // just the flag of the editor that was not edited.
    void update(double amount, bool writeAmount, bool writeToPay)
    {
        ++updates;
        // The ranges go in before the values, because the view shows a value outside its current
        // range but does not take it. For amounts from 10.5 to 5000 the to-pay range becomes 5 to
        // 4950.
        m_view->setAmountRange(m_minimum, m_maximum);
        m_view->setToPayRange(m_lower.toPayFor(m_minimum), m_lower.toPayFor(m_maximum));
        // An amount worked out from a to-pay value may land outside the limits, so the bounded
        // figure is what reaches both editors.
        const double clamped = qBound(m_minimum, amount, m_maximum);
        if (writeAmount)
            m_view->setAmount(clamped);
        if (writeToPay)
            m_view->setToPay(m_lower.toPayFor(clamped));
    }

    // Counts scheme runs, so that a test can tell one run per edit from a loop between the
    // editors.
    int updates = 0;

private:
    // Not owned; the view has to outlive the signals handled here.
    CommissionCalculatorView* m_view;
    // Turns an amount into the to-pay value, with the commission taken out of it.
    LowerCommissionCalculator m_lower;
    // Gives the commission to add on top of a to-pay value.
    UpperCommissionCalculator m_upper;
    double m_minimum;
    double m_maximum;
};

} // namespace

// QTest runs the private slots as tests, except that a slot ending in _data only supplies the rows
// for the slot of the same name without that ending. The order of the declarations does not affect
// this pairing.
class TestPaymentWidget : public QObject
{
    Q_OBJECT

private slots:
    void settersDoNotEmit();
    void operatorEditsAreReported();
    void amountEditorFollowsTheScheme();
    void rangesHoldTheValues();
    void providerTextsAndCommission();
    void formTakesItsViews();
    void busyFormLocksFieldsAndAmount();
    void payButtonsActOnAmountsAsShown();
    void noFigureBesideAnAmountOutOfRange_data();
    void noFigureBesideAnAmountOutOfRange();
    void formNamesTheFieldMissing_data();
    void fieldsStayWhenTheHintGoes();
    void formNamesTheFieldMissing();
};

void TestPaymentWidget::settersDoNotEmit()
{
    CommissionCalculatorView view(true);
    QSignalSpy amount(&view, SIGNAL(amountChanged(double)));
    QSignalSpy toPay(&view, SIGNAL(toPayChanged(double)));
    // String-based signal signatures are resolved at run time. With a misspelt one the spy would
    // stay empty and the zero counts below would pass without proving anything.
    QVERIFY(amount.isValid() && toPay.isValid());
    view.setAmountRange(10, 1000);
    view.setToPayRange(4.5, 989.6);
    view.setAmount(105.5);
    view.setToPay(100);
    // Raising the minimum above the current 105.5 moves the amount to 200, again without a signal.
    // The to-pay value stays at 100, so the commission, the difference of the two, reads 100.
    view.setAmountRange(200, 1000);
    QCOMPARE(amount.count(), 0);
    QCOMPARE(toPay.count(), 0);
    QCOMPARE(view.amount(), 200.0);
    QCOMPARE(view.totalAmount(), view.amount());
    QCOMPARE(view.toPay(), 100.0);
    QCOMPARE(view.commission(), 100.0);
}

void TestPaymentWidget::operatorEditsAreReported()
{
    CommissionCalculatorView view(true);
    view.setAmountRange(0, 1000);
    view.setToPayRange(0, 1000);
    QSignalSpy amount(&view, SIGNAL(amountChanged(double)));
    QSignalSpy toPay(&view, SIGNAL(toPayChanged(double)));
    view.show();
    // Selecting the old text first makes the typed digits replace it instead of being added to it.
    view.amountSpinBox()->selectAll();
    QTest::keyClicks(view.amountSpinBox(), QStringLiteral("150"));
    // A signal may come after each key, for 1, 15 and 150, so the count has only a lower bound and
    // the last report is the one compared.
    QVERIFY(amount.count() >= 1);
    QCOMPARE(amount.last().at(0).toDouble(), 150.0);
    QCOMPARE(toPay.count(), 0);
    view.toPaySpinBox()->selectAll();
    QTest::keyClicks(view.toPaySpinBox(), QStringLiteral("99"));
    QCOMPARE(toPay.last().at(0).toDouble(), 99.0);
}

void TestPaymentWidget::amountEditorFollowsTheScheme()
{
    CommissionCalculatorView view(true);
    AmountEditorDriver driver(&view, 10.5, 5000);
    // Starts at the minimum: 10.5 leaves 5 to pay, since 1 percent of 5 is under the least
    // commission and 5 + 0.5 is charged.
    driver.update(10.5, true, true);
    view.show();
    view.finishSetup();
    QCOMPARE(view.amount(), 10.5);
    QCOMPARE(view.toPay(), 5.0);

    view.amountSpinBox()->selectAll();
    QTest::keyClicks(view.amountSpinBox(), QStringLiteral("1010.5"));
    QCOMPARE(view.amount(), 1010.5);
    QCOMPARE(view.toPay(), 1000.0);
    QCOMPARE(view.commission(), 10.5);
    // Taken after the amount edits, so that the later comparison covers only the runs caused by
    // typing in the to-pay editor.
    const int updatesAfterAmount = driver.updates;

    QSignalSpy toPayEdits(&view, SIGNAL(toPayChanged(double)));
    QSignalSpy amountEdits(&view, SIGNAL(amountChanged(double)));
    view.toPaySpinBox()->selectAll();
    QTest::keyClicks(view.toPaySpinBox(), QStringLiteral("100"));
    QCOMPARE(view.toPay(), 100.0);
    QCOMPARE(view.amount(), 105.5);
    // Each edit runs the scheme once: the editors never feed each other.
    QVERIFY(toPayEdits.count() > 0);
    // The number of reports is not fixed at three for the three digits: the first, 1, is below the
    // to-pay minimum of 5. Had setAmount emitted amountChanged, the driver would have run more
    // often than toPayChanged was reported.
    QCOMPARE(driver.updates, updatesAfterAmount + toPayEdits.count());
    QCOMPARE(amountEdits.count(), 0);
    QCOMPARE(view.commissionText(), QStringLiteral("Commission: 5.50"));
}

void TestPaymentWidget::rangesHoldTheValues()
{
    // A figure set out of the range shows as it is and is not taken: the
    // value stays the last one within the range, and nothing can be paid.
    CommissionCalculatorView view(false);
    // A range of a single value moves the amount to 80, which is then the last value within the
    // range when 120 is refused.
    view.setAmountRange(80, 80);
    view.setAmount(120);
    QCOMPARE(view.amountSpinBox()->text(), QStringLiteral("120.00"));
    QCOMPARE(view.amount(), 80.0);
    QVERIFY(!view.hasAcceptableInput());
    // Puts the amount right again, so that the next refusal can come only from the to-pay editor.
    view.setAmount(80);
    view.setToPayRange(0, 50);
    view.setToPay(70);
    QCOMPARE(view.toPaySpinBox()->text(), QStringLiteral("70.00"));
    // No to-pay value had been accepted before 70, so the value is still 0 although the editor
    // shows 70.00.
    QCOMPARE(view.toPay(), 0.0);
    QVERIFY(!view.hasAcceptableInput());
    view.setToPay(50);
    QCOMPARE(view.toPay(), 50.0);
    QVERIFY(view.hasAcceptableInput());
}

void TestPaymentWidget::providerTextsAndCommission()
{
    CommissionCalculatorView view(true);
    view.setProviderAmountText(QStringLiteral("(1 200.00 KZT)"));
    view.setProviderToPayText(QStringLiteral("(1 100.00 KZT)"));
    // The labels are found by their object name, so renaming them in the view breaks this lookup.
    const auto descriptions = view.findChildren<QLabel*>(QStringLiteral("description"));
    QStringList texts;
    for (QLabel* label : descriptions)
        texts << label->text();
    QVERIFY(texts.contains(QStringLiteral("(1 200.00 KZT)")));
    QVERIFY(texts.contains(QStringLiteral("(1 100.00 KZT)")));
}

void TestPaymentWidget::formTakesItsViews()
{
    PaymentWidget form;
    form.setProviderName(QStringLiteral("Mobile operator"), true);
    form.setCommissionText(QStringLiteral("Commission 1%. Amount from 10 to 15000"));
    form.setProviderIcon(QPixmap(QStringLiteral(":/done.png")));
    form.setHelpId(90);
    QCOMPARE(form.providerName(), QStringLiteral("Mobile operator"));
    QCOMPARE(form.commissionText(), QStringLiteral("Commission 1%. Amount from 10 to 15000"));
    QVERIFY(!form.providerIcon().isNull());
    QCOMPARE(form.helpId(), 90);

    auto* calculator = new CommissionCalculatorView(true);
    // QPointer turns null when the object is deleted, which lets the test see the form dispose of
    // a view it has replaced.
    QPointer<PaymentFieldListView> list = new PaymentFieldListView;
    form.setCommissionCalculatorView(calculator);
    form.setPaymentFieldListView(list);
    QCOMPARE(form.commissionCalculatorView(), calculator);
    QCOMPARE(form.paymentFieldListView(), list.data());
    // Being an ancestor shows that the form has taken the views into its widget tree; the test
    // itself never deletes them.
    QVERIFY(form.isAncestorOf(calculator));
    QVERIFY(form.isAncestorOf(list));

    // Other content (an information list, a split page) replaces the list.
    auto* other = new PaymentFieldListView;
    form.setContentWidget(other, false);
    QCOMPARE(form.paymentFieldListView(), other);
    // The wait allows the form to delete the old list later from the event loop rather than inside
    // setContentWidget.
    QTRY_VERIFY_WITH_TIMEOUT(list.isNull(), TestSupport::untilTheTestTimesOut);
    // With content that is not a field list, the form has to answer null, so callers must check
    // the pointer.
    form.setContentWidget(new QLabel(QStringLiteral("plain")), false);
    QVERIFY(!form.paymentFieldListView());
}

void TestPaymentWidget::busyFormLocksFieldsAndAmount()
{
    PaymentWidget form;
    auto* calculator = new CommissionCalculatorView(true);
    auto* list = new PaymentFieldListView;
    form.setCommissionCalculatorView(calculator);
    form.setPaymentFieldListView(list);
    form.show();
    form.setWaitState(true, 0);
    // isEnabled is also false when only a parent is disabled, so this holds whether the form locks
    // the views directly or through a container.
    QVERIFY(!list->isEnabled());
    QVERIFY(!calculator->isEnabled());
    QVERIFY(!form.isButtonEnable());
    form.setWaitState(false, 0);
    QVERIFY(list->isEnabled());
    QVERIFY(calculator->isEnabled());
}

void TestPaymentWidget::payButtonsActOnAmountsAsShown()
{
    PaymentWidget form;
    auto* calculator = new CommissionCalculatorView(true);
    form.setCommissionCalculatorView(calculator);
    AmountEditorDriver driver(calculator, 1, 5000);
    // The form needs an acceptable amount before its buttons can be enabled. This 100 is also the
    // value the calculator keeps while later text is refused.
    driver.update(100, true, true);
    form.setButtonEnable(true);
    form.setSecondButtonEnable(true);
    form.setSecondButtonVisible(true);
    form.show();
    auto* pay = form.findChild<QPushButton*>(QStringLiteral("pushButtonMain"));
    // Both the form's answer and the real button are checked, since the two could drift apart.
    QVERIFY(form.isButtonEnable() && pay->isEnabled());
    QSignalSpy amounts(calculator, SIGNAL(amountChanged(double)));
    QDoubleSpinBox* amount = calculator->amountSpinBox();

    // Below the minimum: kept as typed, the pay buttons wait, the limits say why.
    amount->setFocus();
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("0.5"));
    // The text is 0.5 and not 0.50: the editor has not reformatted what was typed.
    QCOMPARE(amount->text(), QStringLiteral("0.5"));
    QVERIFY(!calculator->hasAcceptableInput());
    QVERIFY(!form.isButtonEnable() && !pay->isEnabled());
    QVERIFY(!form.isSecondButtonEnable());
    // ... and looks as if it cannot be pressed.
    QVERIFY(pay->palette().color(QPalette::Disabled, QPalette::Button)
            != pay->palette().color(QPalette::Active, QPalette::Button));
    QVERIFY(pay->palette().color(QPalette::Disabled, QPalette::ButtonText)
            != pay->palette().color(QPalette::Active, QPalette::ButtonText));
    // The limits message belongs to the row view that directly holds the spin box; the cast gives
    // null for any other kind of parent.
    const auto* row = qobject_cast<DoubleSpinBoxFieldsView*>(amount->parentWidget());
    // The thousands separator is a no-break space. The escape takes exactly four hex digits, so
    // the three zeros after it are plain text.
    QCOMPARE(row->message(), QStringLiteral("Enter an amount from 1.00 to 5\u00a0000.00"));

    // Neither leaving the editor nor a covered form puts it on a limit.
    QTest::keyClick(amount, Qt::Key_Enter);
    calculator->toPaySpinBox()->setFocus();
    form.hide();
    form.show();
    QCOMPARE(amount->text(), QStringLiteral("0.5"));
    // Typing 0, then 0. and then 0.5 never reached the minimum of 1, so the accepted amount is
    // still the 100 set at the start.
    QCOMPARE(calculator->amount(), 100.0);
    QVERIFY(!form.isButtonEnable());

    // Above the maximum: no digit is dropped.
    amount->setFocus();
    amount->selectAll();
    // The figures 2 to 2000 are within the limits on the way; only the last zero goes past 5000. A
    // stock spin box would refuse that key.
    QTest::keyClicks(amount, QStringLiteral("20000"));
    QCOMPARE(amount->text(), QStringLiteral("20000"));
    QVERIFY(!form.isButtonEnable());

    // Within the limits the editor takes it and the form may pay again.
    amount->selectAll();
    QTest::keyClicks(amount, QStringLiteral("250"));
    QCOMPARE(calculator->amount(), 250.0);
    QCOMPARE(amounts.last().at(0).toDouble(), 250.0);
    QVERIFY(form.isButtonEnable() && pay->isEnabled() && form.isSecondButtonEnable());
    QVERIFY(row->message().isEmpty());
    // An acceptable amount alone is not enough: the caller's own setting still switches the button
    // off.
    form.setButtonEnable(false);
    QVERIFY(!form.isButtonEnable());
}

void TestPaymentWidget::noFigureBesideAnAmountOutOfRange_data()
{
    // Chooses the editor that is typed into; the other one is the counterpart whose text is
    // checked.
    QTest::addColumn<bool>("toPayTyped");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QString>("counterpart");
    QTest::addColumn<QString>("commission");

    // Amounts from 10.50 to 5 000.00, to-pay values from 5.00 to 4 950.00:
    // the commission is 1 % but at least 5, and 0.50 on top. "\b" stands
    // for Backspace.
    QTest::newRow("amount below its minimum") << false << "5" << "0" << "44.50" << "5.50";
    // Backspace turns 50000 into 5000, the maximum itself, which is still accepted. Of that, 4950
    // is to pay: 1 percent of it is 49.50, and 0.50 on top makes 50.00.
    QTest::newRow("amount above its maximum") << false << "50000" << "\b" << "4\u00a0950.00" << "50.00";
    QTest::newRow("to pay below its minimum") << true << "1" << "00" << "105.50" << "5.50";
    // Backspace leaves 495. One percent is 4.95, just under the least commission, so 5.50 is added
    // and the amount is 500.50.
    QTest::newRow("to pay above its maximum") << true << "4951" << "\b" << "500.50" << "5.50";
}

void TestPaymentWidget::noFigureBesideAnAmountOutOfRange()
{
    QFETCH(bool, toPayTyped);
    QFETCH(QString, typed);
    QFETCH(QString, fix);
    QFETCH(QString, counterpart);
    QFETCH(QString, commission);
    CommissionCalculatorView view(true);
    AmountEditorDriver driver(&view, 10.5, 5000);
    driver.update(100, true, true);
    view.show();
    QDoubleSpinBox* editor = toPayTyped ? view.toPaySpinBox() : view.amountSpinBox();
    QDoubleSpinBox* other = toPayTyped ? view.amountSpinBox() : view.toPaySpinBox();
    // SIGNAL yields a string, so the signal to watch can be picked at run time to match the
    // editor.
    QSignalSpy edits(&view, toPayTyped ? SIGNAL(toPayChanged(double)) : SIGNAL(amountChanged(double)));
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, typed);

    // The amount stays as typed, the range under it; beside it nothing reads
    // as payable, and no edit carried it.
    QCOMPARE(editor->text(), typed);
    QVERIFY(!view.hasAcceptableInput());
    // The driver hears only the two edit signals and gets none for a refused figure, so the view
    // itself has to blank the counterpart.
    QCOMPARE(other->text(), QString());
    QCOMPARE(view.commissionText(), QString::fromUtf8("Commission: —"));
    // Figures on the way may well be reported: typing 50000 passes through 50, 500 and 5000. Only
    // reports outside the range are wrong, so an empty list passes too.
    for (const QList<QVariant>& edit : qAsConst(edits)) {
        const double reported = edit.at(0).toDouble();
        QVERIFY2(reported >= editor->minimum() && reported <= editor->maximum(), qPrintable(QString::number(reported)));
    }

    // Within the range again, the counterpart follows.
    for (const QChar key : fix) {
        if (key == QLatin1Char('\b'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, QString(key));
    }
    QVERIFY(view.hasAcceptableInput());
    QCOMPARE(other->text(), counterpart);
    QCOMPARE(view.commissionText(), QStringLiteral("Commission: ") + commission);
}

void TestPaymentWidget::formNamesTheFieldMissing_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("hint");

    QTest::newRow("nothing entered") << QString() << QString() << "Fill in the field \"Phone number\"";
    // Three characters of ten: a field that is begun but too short gets a different text from an
    // empty one.
    QTest::newRow("phone incomplete") << "916" << QString() << "The field \"Phone number\" needs at least 10 characters";
    // The phone number is complete here, so the hint moves on to the next field in list order.
    QTest::newRow("second field empty") << "9161234567" << QString() << "Fill in the field \"Account\"";
    QTest::newRow("all filled") << "9161234567" << "12345" << QString();
}

void TestPaymentWidget::formNamesTheFieldMissing()
{
    QFETCH(QString, phone);
    QFETCH(QString, account);
    QFETCH(QString, hint);

    PaymentWidget form;
    auto* list = new PaymentFieldListView;
    // make_tuple turns the literals into plain character pointers, so both tuples have the same
    // type, which the braced list needs for the loop.
    for (const auto& [name, caption, minimum] : {std::make_tuple("phone", "Phone number", 10),
                                                 std::make_tuple("account", "Account", 1)}) {
        Field field;
        field.name = QLatin1String(name);
        field.caption = QLatin1String(caption);
        field.type = QStringLiteral("text");
        field.required = true;
        field.minLength = minimum;
        list->addPaymentField(field);
    }
    form.setPaymentFieldListView(list);
    form.show();
    // The hint is there before any key is pressed, and of two empty fields it names the first.
    QCOMPARE(form.fieldHint(), QStringLiteral("Fill in the field \"Phone number\""));

    // Typed as the operator types.
    QTest::keyClicks(list->getPaymentFieldViewByName(QStringLiteral("phone"))->findChild<QLineEdit*>(), phone);
    QTest::keyClicks(list->getPaymentFieldViewByName(QStringLiteral("account"))->findChild<QLineEdit*>(), account);
    QCOMPARE(form.fieldHint(), hint);
    auto* shown = form.findChild<QLabel*>(QStringLiteral("fieldHint"));
    QVERIFY(shown);
    // isVisible is true only if the parents are visible as well, which is why the form was shown
    // before.
    QCOMPARE(shown->isVisible(), !hint.isEmpty());
}

void TestPaymentWidget::fieldsStayWhenTheHintGoes()
{
    PaymentWidget form;
    auto* list = new PaymentFieldListView;
    Field field;
    field.name = QStringLiteral("card");
    field.caption = QStringLiteral("Card number");
    field.type = QStringLiteral("text");
    field.required = true;
    list->addPaymentField(field);
    form.setPaymentFieldListView(list);
    form.show();
    // Positions and size hints are read only once the window is on screen, when its layout has
    // been carried out.
    QVERIFY(QTest::qWaitForWindowExposed(&form, TestSupport::untilTheTestTimesOut));
    QVERIFY(!form.fieldHint().isEmpty());
    const QSize asked = form.sizeHint();
    auto* edit = list->getPaymentFieldViewByName(QStringLiteral("card"))->findChild<QLineEdit*>();
    // The editor's top left corner in form coordinates, so moving the window itself would not
    // matter.
    const QPoint place = edit->mapTo(&form, QPoint());

    // The hint goes: the form asks for the same room, so a view stack that
    // centres it does not move it, and the field stays where it was.
    QTest::keyClicks(edit, QStringLiteral("4276"));
    QVERIFY(form.fieldHint().isEmpty());
    // Hiding or changing the hint may only post a layout request. Without handling it first, the
    // comparisons could see the old geometry and pass wrongly.
    QApplication::processEvents();
    QCOMPARE(form.sizeHint(), asked);
    QCOMPARE(edit->mapTo(&form, QPoint()), place);
}

// Supplies main with an application object, which widgets need. The moc output is included after
// it because the test class, with its Q_OBJECT, is defined in a source file and not in a header.
QTEST_MAIN(TestPaymentWidget)
#include "tst_paymentwidget.moc"
