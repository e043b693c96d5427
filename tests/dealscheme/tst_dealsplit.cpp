/*
 * Checks how DealScheme cuts a sum into payments and how that result reaches the user. Some tests
 * start the scheme and call splitPaymentsByLimit() directly; others use amountPage() to get
 * through the account fields to the SplitPaymentWidget, change its two spin boxes and read its
 * payments and table. Expected pieces are mostly amounts to pay without commission, while a
 * Payment's amount includes it. The payments table and AccountCheck are also tested on their own,
 * without a running scheme.
 */
#include <support/eventwaits.h>

#include <schemefixture/dealprovider.h>
#include <schemefixture/schemefixture.h>

#include <schemeparts/accountcheck.h>

#include <deal/dealscheme.h>
#include <deal/multipaymentstable.h>
#include <deal/splitpaymentwidget.h>

#include <common/utillity.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>

#include <QDoubleSpinBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableWidget>
#include <QtTest>

using namespace SchemeTest;

namespace {

using Pieces = QVector<double>;

// Spells out the long runs of equal pieces that small limits produce.
Pieces repeated(int times, double piece)
{
    return Pieces(times, piece);
}

// Payment::amount includes the commission, so payment(1500, 30) has an amount of 1530, and the
// table has to subtract the 30 again to show 1 500.00.
Payment payment(double toPay, double commission)
{
    Payment result;
    result.amount = toPay + commission;
    result.commission = commission;
    return result;
}

// A cell without an item reads as an empty text, so a missing cell shows up as a difference in the
// comparison rather than as a null access.
QStringList rowTexts(QTableWidget* table, int row)
{
    QStringList texts;
    for (int column = 0; column < table->columnCount(); ++column)
        texts << (table->item(row, column) ? table->item(row, column)->text() : QString());
    return texts;
}

} // namespace

// The split of a deal into payments, the amount page that drives it, the
// payments table and the account checksum.
class TestDealSplit : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void splitByLimit_data();
    void splitByLimit();
    void splitWithCommissionAndRate_data();
    void splitWithCommissionAndRate();
    void everyPiecePaysTheProvider_data();
    void everyPiecePaysTheProvider();
    void amountPageRefusesALimitOfNothing();
    void tableTexts_data();
    void tableTexts();
    void amountPageRangesAndStart();
    void amountPageDrivesSplit();
    void noSplitBesideARefusedAmount_data();
    void noSplitBesideARefusedAmount();
    void amountPageSelectNext();
    void accountChecksum_data();
    void accountChecksum();
    void accountFieldMarked();

private:
    // Leads the scheme to its amount page, or returns null if it does not get there; callers check
    // the result before using it.
    SplitPaymentWidget* amountPage(const Provider& provider);

    // Owns the fixture, the scheme and the host. The two pointers below only borrow from it.
    QScopedPointer<SchemeRun<DealScheme>> m_run;
    // The run's scheme and the host of its pages.
    DealScheme* m_scheme = nullptr;
    ProcessHost* m_host = nullptr;
};

// The borrowed pointers are taken after the fixture has proved valid, and they are renewed for
// every test function and data row, so no amounts carry over from one to the next.
void TestDealSplit::init()
{
    m_run.reset(new SchemeRun<DealScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_scheme = m_run->scheme.data();
    m_host = &m_run->host;
}

// The borrowed pointers are cleared first so that they never point into a run that is already
// gone.
void TestDealSplit::cleanup()
{
    m_scheme = nullptr;
    m_host = nullptr;
    m_run.reset();
}

// The provider takes no commission here and accepts no payment below 60. A piece is as large as
// the limit allows, unless that would leave a rest below 60; then the piece gives up part of its
// amount.
void TestDealSplit::splitByLimit_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("limit");
    QTest::addColumn<Pieces>("pieces");

    // After 100 there are 150 left. Another 100 would leave 50, too little for a payment, so the
    // second piece shrinks to 90 and the last one is exactly 60.
    QTest::newRow("250 by 100") << 250.0 << 100.0 << Pieces{100, 90, 60};
    // A full 100 would leave 40, so the first piece is cut to 80 to leave 60.
    QTest::newRow("140 by 100") << 140.0 << 100.0 << Pieces{80, 60};
    // Leaving 60 would cut the first piece to 50, itself below the minimum. Neither part could be
    // paid alone, so one payment of 110 goes over the limit.
    QTest::newRow("110 by 100: the rest joins") << 110.0 << 100.0 << Pieces{110};
    QTest::newRow("100 by 100") << 100.0 << 100.0 << Pieces{100};
    QTest::newRow("75 by 100") << 75.0 << 100.0 << Pieces{75};
    // A rest of exactly 60 is enough, so the first piece stays at the full limit.
    QTest::newRow("rest equal to the minimum") << 160.0 << 100.0 << Pieces{100, 60};
    QTest::newRow("shortened to the minimum") << 180.0 << 120.0 << Pieces{120, 60};
    QTest::newRow("0") << 0.0 << 100.0 << Pieces{};
    QTest::newRow("10070: a 101st takes the rest") << 10070.0 << 100.0 << repeated(100, 100) + Pieces{70};
    // The number of payments is bounded: after 100 pieces of 100, the 101st takes all of the
    // remaining 500, whatever the limit says.
    QTest::newRow("10500: a 101st above the limit") << 10500.0 << 100.0 << repeated(100, 100) + Pieces{500};
    // After 99 pieces 105 are left. Taking 100 would leave 5, and leaving 60 would make a piece of
    // 45, so the 100th takes all 105.
    QTest::newRow("10005: the rest joins the 100th") << 10005.0 << 100.0 << repeated(99, 100) + Pieces{105};
}

// With no commission the amount and the sum to pay are equal. Besides the sizes, the test checks
// what each payment carries before it is sent: the operator, the provider, no transaction id yet,
// and the prepared state.
void TestDealSplit::splitByLimit()
{
    QFETCH(double, total);
    QFETCH(double, limit);
    QFETCH(Pieces, pieces);
    m_scheme->setProvider(dealProvider());
    QVERIFY(m_scheme->start());

    const QList<Payment> payments = m_scheme->splitPaymentsByLimit(total, limit);
    Pieces toPay;
    for (const Payment& payment : payments) {
        toPay << payment.amount - payment.commission;
        QCOMPARE(payment.commission, 0.0);
        QCOMPARE(payment.userId, operatorId);
        QCOMPARE(payment.provider.providerId, QStringLiteral("p100"));
        QCOMPARE(payment.ptId, 0);
        QCOMPARE(payment.stateId, PaymentStateCode::PsPrepared);
        QVERIFY(!payment.onlyCheck);
    }
    QCOMPARE(toPay, pieces);
}

// At rate 1 the commissions follow from the pieces: 2 % of 300 is 6, 2 % of 280 is 5.6, and 2 % of
// 60 is 1.2, which the lower bound raises to 5. Each amount is the piece plus its commission, so
// 60 becomes 65.
void TestDealSplit::splitWithCommissionAndRate_data()
{
    QTest::addColumn<double>("dealerRate");
    QTest::addColumn<Pieces>("amounts");
    QTest::addColumn<Pieces>("commissions");

    // 640 by 300 with 2 % but at least 5 on top of each piece. Rate 1: the
    // to-pay minimum is 60, the pieces 300, 280 and 60. Rate 2: the
    // provider's 60 are 120 dealer units, the pieces 300, 220 and 120, and
    // the payments carry half of each in the gateway currency.
    QTest::newRow("rate 1") << 1.0 << Pieces{306, 285.6, 65} << Pieces{6, 5.6, 5};
    // After 300 there are 340 left; another 300 would leave 40, below the 120 needed, so the piece
    // becomes 220. The commission's lower bound applies before the conversion: 2 % of 220 is 4.4,
    // raised to 5, and (220 + 5) / 2 gives 112.5 with a commission of 2.5.
    QTest::newRow("rate 2") << 2.0 << Pieces{153, 112.5, 62.5} << Pieces{3, 2.5, 2.5};
}

void TestDealSplit::splitWithCommissionAndRate()
{
    QFETCH(double, dealerRate);
    QFETCH(Pieces, amounts);
    QFETCH(Pieces, commissions);
    // The arguments are the commission in percent and its lower bound.
    Provider provider = dealProvider(2, 5);
    provider.rate.dealerRate = dealerRate;
    m_scheme->setProvider(provider);
    QVERIFY(m_scheme->start());

    Pieces actualAmounts;
    Pieces actualCommissions;
    for (const Payment& payment : m_scheme->splitPaymentsByLimit(640, 300)) {
        actualAmounts << payment.amount;
        actualCommissions << payment.commission;
    }
    // The sizes are compared first, since the loop reads both lists by the same index. The figures
    // are then compared one by one, because QCOMPARE on two doubles tolerates the rounding of
    // values such as 285.6.
    QCOMPARE(actualAmounts.size(), amounts.size());
    for (int i = 0; i < amounts.size(); ++i) {
        QCOMPARE(actualAmounts.at(i), amounts.at(i));
        QCOMPARE(actualCommissions.at(i), commissions.at(i));
    }
}

void TestDealSplit::everyPiecePaysTheProvider_data()
{
    QTest::addColumn<double>("total");
    QTest::addColumn<double>("limit");
    QTest::addColumn<Pieces>("pieces");

    // A provider without a minimum and a commission of at least 5: no piece
    // may carry its commission alone.
    QTest::newRow("limit 0") << 250.0 << 0.0 << Pieces{};
    // Less than half a cent comes to no cents at all, so it is treated like a limit of 0 and gives
    // no payments.
    QTest::newRow("limit below a cent") << 250.0 << 0.004 << Pieces{};
    // The same sum and limit give 100, 90 and 60 in splitByLimit_data(). With no minimum to
    // respect, a rest of 50 is fine and no piece is shortened.
    QTest::newRow("250 by 100") << 250.0 << 100.0 << Pieces{100, 100, 50};
    // Taking 0.1 from 0.3 three times does not end at exactly 0 in doubles. The remainder must not
    // become a fourth payment that consists of commission alone.
    QTest::newRow("in cents, no rest of nothing") << 0.3 << 0.1 << Pieces{0.1, 0.1, 0.1};
    // 100 pieces of a cent make 1.00, and the 101st payment takes the remaining 0.50.
    QTest::newRow("a cent as the limit") << 1.5 << 0.01 << repeated(100, 0.01) + Pieces{0.5};
}

// A commission of 0 % with a lower bound of 5 costs 5 per payment whatever its size, so a piece of
// nothing would still charge the customer.
void TestDealSplit::everyPiecePaysTheProvider()
{
    QFETCH(double, total);
    QFETCH(double, limit);
    QFETCH(Pieces, pieces);
    // Both settings are needed: the provider's minimum of 60 would otherwise rule out the tiny
    // pieces this test is about.
    Provider provider = dealProvider(0, 5);
    provider.minAmount = 0;
    m_scheme->setProvider(provider);
    QVERIFY(m_scheme->start());

    Pieces toPay;
    for (const Payment& payment : m_scheme->splitPaymentsByLimit(total, limit)) {
        toPay << payment.amount - payment.commission;
        QCOMPARE(payment.commission, 5.0);
        QVERIFY(Utillity::toCents(payment.amount - payment.commission) >= 1);
    }
    QCOMPARE(toPay.size(), pieces.size());
    for (int i = 0; i < pieces.size(); ++i)
        QCOMPARE(toPay.at(i), pieces.at(i));
}

// Two barriers keep the limit above zero: the spin box does not go below a cent, and the scheme
// gives no payments for a limit of 0 that arrives all the same.
void TestDealSplit::amountPageRefusesALimitOfNothing()
{
    Provider provider = dealProvider(0, 5);
    provider.minAmount = 0;
    SplitPaymentWidget* page = amountPage(provider);
    QVERIFY(page);
    // The to-pay minimum is nothing: the largest payment still pays a cent.
    QCOMPARE(page->dealAmountSpinBox()->minimum(), 0.0);
    QCOMPARE(page->maxPaymentAmountSpinBox()->minimum(), 0.01);
    page->dealAmountSpinBox()->setValue(250);
    // The spin box raises the 0 to its minimum of 0.01. Cutting 250 into cents then runs into the
    // bound on the number of payments: 100 of a cent and one for the rest, 101 in all.
    page->maxPaymentAmountSpinBox()->setValue(0);
    QCOMPARE(page->maxPaymentAmountSpinBox()->value(), 0.01);
    QCOMPARE(page->payments().size(), 101);

    // A limit of nothing that reaches the scheme from its editor splits
    // nothing to pay.
    emit page->maxPaymentAmountSpinBox()->valueChanged(0.0);
    // The signal was emitted by hand, past the spin box's own range. With no payments left there
    // is nothing to proceed with, so the button is disabled as well.
    QVERIFY(page->payments().isEmpty());
    QVERIFY(!page->isButtonEnable());
}

// A row holds the number, the sum to pay and the commission. The total line appears from two
// payments on.
void TestDealSplit::tableTexts_data()
{
    QTest::addColumn<QList<Payment>>("payments");
    QTest::addColumn<QList<QStringList>>("rows");

    // Every figure as money is written, to the cent, large ones too, with
    // no-break spaces between the thousands.
    const QString nbsp(QChar(0x00a0));
    QTest::newRow("two with a total")
        << QList<Payment>{payment(1234567.5, 0), payment(1500, 30)}
        << QList<QStringList>{{"1", "1" + nbsp + "234" + nbsp + "567.50", "0.00"},
                              {"2", "1" + nbsp + "500.00", "30.00"},
                              {"Total", "1" + nbsp + "236" + nbsp + "067.50", "30.00"}};
    // In doubles 0.1 + 0.2 is slightly more than 0.3, both in the payments' amounts and in the
    // sums. None of that may show in the texts.
    QTest::newRow("sums to the cent")
        << QList<Payment>{payment(0.1, 0.2), payment(0.2, 0.1)}
        << QList<QStringList>{{"1", "0.10", "0.20"}, {"2", "0.20", "0.10"}, {"Total", "0.30", "0.30"}};
    QTest::newRow("one without a total")
        << QList<Payment>{payment(99.5, 2.25)} << QList<QStringList>{{"1", "99.50", "2.25"}};
    QTest::newRow("none") << QList<Payment>{} << QList<QStringList>{};
}

// The table is filled twice, first with three payments, which give four lines with the total. A
// line left over from them would show in the row count, above all in the case without payments.
void TestDealSplit::tableTexts()
{
    QFETCH(QList<Payment>, payments);
    QFETCH(QList<QStringList>, rows);
    MultiPaymentsTable table;
    // What was shown before goes.
    table.setPayments({payment(1, 0), payment(2, 0), payment(3, 0)});
    table.setPayments(payments);

    QCOMPARE(table.objectName(), QStringLiteral("MultiPaymentsTable"));
    QTableWidget* view = table.findChild<QTableWidget*>(QStringLiteral("tableView"));
    QVERIFY(view);
    QVERIFY(table.findChild<QLabel*>(QStringLiteral("tableCaption")));
    QCOMPARE(view->horizontalHeaderItem(0)->text(), QStringLiteral("\u2116"));
    QCOMPARE(view->horizontalHeaderItem(1)->text(), QStringLiteral("Amount (rub)"));
    QCOMPARE(view->horizontalHeaderItem(2)->text(), QStringLiteral("Commission (rub)"));
    QCOMPARE(view->editTriggers(), QAbstractItemView::NoEditTriggers);
    QCOMPARE(view->rowCount(), rows.size());
    for (int row = 0; row < rows.size(); ++row)
        QCOMPARE(rowTexts(view, row), rows.at(row));
}

// Enters an account and presses the main button of the fields page by emitting its signal. If the
// scheme refuses to go on, the fields page stays current and the cast yields null.
SplitPaymentWidget* TestDealSplit::amountPage(const Provider& provider)
{
    m_scheme->setProvider(provider);
    if (!m_scheme->start())
        return nullptr;
    PaymentWidget* fields = m_host->current<PaymentWidget>();
    if (!fields)
        return nullptr;
    // The account has to pass the checksum or the scheme does not move on; 18 does, as 1 doubled
    // plus 8 is 10.
    enter(fields, QStringLiteral("account"), QStringLiteral("18"));
    emit fields->buttonClicked();
    return dynamic_cast<SplitPaymentWidget*>(m_host->current<PaymentWidget>());
}

// The spin boxes hold sums to pay, while the provider's maximum applies to the amount with
// commission. 20000 / 1.02 is 19607.84, whose 2 % are 392.16, and together they make exactly
// 20000.
void TestDealSplit::amountPageRangesAndStart()
{
    SplitPaymentWidget* page = amountPage(dealProvider(2, 5));
    QVERIFY(page);
    // The to-pay minimum is the provider's 60 (65 with commission taken
    // off again); the maximum's to-pay part is 20000 less 2 %.
    const double high = 20000 - 392.16;
    QCOMPARE(page->dealAmountSpinBox()->minimum(), 60.0);
    QCOMPARE(page->maxPaymentAmountSpinBox()->minimum(), 60.0);
    QCOMPARE(page->dealAmountSpinBox()->maximum(), high);
    QCOMPARE(page->maxPaymentAmountSpinBox()->maximum(), high);
    // The page starts with the smallest deal and the largest limit, hence with one payment: 60 and
    // the commission of at least 5 make 65.
    QCOMPARE(page->dealAmountSpinBox()->value(), 60.0);
    QCOMPARE(page->maxPaymentAmountSpinBox()->value(), high);
    QCOMPARE(page->payments().size(), 1);
    QCOMPARE(page->payments().first().amount, 65.0);
    QCOMPARE(page->providerName(), QStringLiteral("Enter amount"));
    QCOMPARE(page->buttonText(), QStringLiteral("Proceed"));
    QCOMPARE(page->leftButtonText(), QStringLiteral("Back"));
    QVERIFY(page->leftButtonIsVisible());
    QVERIFY(!page->rightButtonIsVisible());
    QVERIFY(page->isButtonEnable());
}

// Follows the page through its ways of getting an amount: values set in the editors, signals
// emitted by hand, typed text, and a return to the page.
void TestDealSplit::amountPageDrivesSplit()
{
    SplitPaymentWidget* page = amountPage(dealProvider());
    QVERIFY(page);
    page->maxPaymentAmountSpinBox()->setValue(100);
    page->dealAmountSpinBox()->setValue(250);
    QTableWidget* view = page->findChild<QTableWidget*>(QStringLiteral("tableView"));
    // Three payments, 100, 90 and 60, and the total line.
    QCOMPARE(view->rowCount(), 4);
    QCOMPARE(rowTexts(view, 3), (QStringList{"Total", "250.00", "0.00"}));
    QCOMPARE(page->payments().size(), 3);

    // Negative values from the editors never become amounts.
    emit page->dealAmountSpinBox()->valueChanged(-1.0);
    emit page->maxPaymentAmountSpinBox()->valueChanged(-1.0);
    QCOMPARE(page->payments().size(), 3);

    // Text the editor would correct is no amount: "Proceed" waits for it.
    auto* typed = page->dealAmountSpinBox()->findChild<QLineEdit*>();
    QVERIFY(typed);
    // 5 is below the deal minimum of 60. The text is set in the inner line edit because setValue()
    // would bring the number into range at once.
    typed->setText(QStringLiteral("5"));
    QVERIFY(!page->isButtonEnable());
    typed->setText(QStringLiteral("140"));
    QVERIFY(page->isButtonEnable());
    // Split once the amount is finished.
    QTest::keyClick(page->dealAmountSpinBox(), Qt::Key_Enter);
    // 140 by 100 gives 80 and 60. Before Enter the text was acceptable and the button enabled, but
    // the split was still the one for 250.
    QCOMPARE(page->payments().size(), 2);

    // Back on the fields and on to the page again, the amounts are kept.
    emit page->leftButtonClicked();
    PaymentWidget* fields = m_host->current<PaymentWidget>();
    QVERIFY(fields && fields != page);
    emit fields->buttonClicked();
    auto* again = dynamic_cast<SplitPaymentWidget*>(m_host->current<PaymentWidget>());
    // The scheme builds a new page on the way forward, so the amounts must have been kept outside
    // the old one.
    QVERIFY(again && again != page);
    QCOMPARE(again->dealAmountSpinBox()->value(), 140.0);
    QCOMPARE(again->maxPaymentAmountSpinBox()->value(), 100.0);
}

void TestDealSplit::noSplitBesideARefusedAmount_data()
{
    // Chooses the editor to type into: true for the largest payment, false for the deal amount.
    QTest::addColumn<bool>("largestTyped");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("fix");
    QTest::addColumn<QStringList>("payment");

    // The Velmont deal: 1 % but at least 20, amounts to pay from 100.00 to
    // 29 702.97. "\b" stands for Backspace.
    QTest::newRow("deal above its maximum") << false << "45000" << "\b" << QStringList{"1", "4\u00a0500.00", "45.00"};
    // "50" becomes "500" with the added digit. 1 % of that is 5, so the commission is raised to
    // 20. The limit is still at its maximum, which makes it a single payment.
    QTest::newRow("deal below its minimum") << false << "50" << "0" << QStringList{"1", "500.00", "20.00"};
    QTest::newRow("largest payment above its maximum")
        << true << "30000" << "\b" << QStringList{"1", "100.00", "20.00"};
}

// Types real keys, since the state under test exists only while an editor holds text that it would
// not accept. The table has to be empty in that state, and it stays empty until the corrected
// amount is confirmed.
void TestDealSplit::noSplitBesideARefusedAmount()
{
    QFETCH(bool, largestTyped);
    QFETCH(QString, typed);
    QFETCH(QString, fix);
    QFETCH(QStringList, payment);
    Provider provider = dealProvider(1, 20);
    provider.minAmount = 100;
    provider.maxAmount = 30000;
    SplitPaymentWidget* page = amountPage(provider);
    QVERIFY(page);
    page->show();
    page->activateWindow();
    // Key events and focus depend on an active window, so the test waits for it before typing.
    QVERIFY(QTest::qWaitForWindowActive(page, TestSupport::untilTheTestTimesOut));
    QTableWidget* view = page->findChild<QTableWidget*>(QStringLiteral("tableView"));
    QCOMPARE(view->rowCount(), 1);
    QCOMPARE(rowTexts(view, 0), (QStringList{"1", "100.00", "20.00"}));
    QDoubleSpinBox* editor = largestTyped ? page->maxPaymentAmountSpinBox() : page->dealAmountSpinBox();
    editor->setFocus();
    // Selects the old text so that the typed digits replace it instead of being added to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, typed);

    // Beside the refused amount no payment reads as what is paid.
    QCOMPARE(editor->text(), typed);
    QVERIFY(!editor->hasAcceptableInput());
    QCOMPARE(view->rowCount(), 0);
    QVERIFY(!page->isButtonEnable());

    // Corrected, the amount splits once taken; until then the table waits.
    for (const QChar key : fix) {
        // Backspace has to be sent as a key; keyClicks() is for characters that are typed as text.
        if (key == QLatin1Char('\b'))
            QTest::keyClick(editor, Qt::Key_Backspace);
        else
            QTest::keyClicks(editor, QString(key));
    }
    QVERIFY(editor->hasAcceptableInput());
    // An acceptable text enables the button at once, but the payments come back only when Enter
    // finishes the amount.
    QCOMPARE(view->rowCount(), 0);
    QVERIFY(page->isButtonEnable());
    QTest::keyClick(editor, Qt::Key_Enter);
    QCOMPARE(view->rowCount(), 1);
    QCOMPARE(rowTexts(view, 0), payment);
}

// selectNext(false) moves forward from the deal amount to the largest payment and then presses the
// main button; selectNext(true) moves back. The window has to be active, or hasFocus() would be
// false whatever the page does.
void TestDealSplit::amountPageSelectNext()
{
    SplitPaymentWidget* page = amountPage(dealProvider());
    QVERIFY(page);
    page->show();
    page->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(page, TestSupport::untilTheTestTimesOut));
    QSignalSpy pressed(page, &BaseWidget::buttonClicked);

    page->selectNext(false);
    QVERIFY(page->dealAmountSpinBox()->hasFocus());
    page->selectNext(false);
    QVERIFY(page->maxPaymentAmountSpinBox()->hasFocus());
    page->selectNext(true);
    QVERIFY(page->dealAmountSpinBox()->hasFocus());
    page->selectNext(false);
    // The last step moved from the deal amount to the largest payment, so nothing is pressed yet.
    // The next one leaves the last editor and presses the button.
    QCOMPARE(pressed.count(), 0);
    page->selectNext(false);
    QCOMPARE(pressed.count(), 1);

    // A main button that cannot be pressed is not.
    page->setButtonEnable(false);
    page->selectNext(false);
    QCOMPARE(pressed.count(), 1);
}

// Every other digit, starting with the first, is doubled, less 9 if the result is above 9, and the
// sum must be divisible by 10. 18 gives 2 + 8 = 10; 81 gives 7 + 1 = 8.
void TestDealSplit::accountChecksum_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("valid");

    QTest::newRow("18") << QStringLiteral("18") << true;
    QTest::newRow("81") << QStringLiteral("81") << false;
    // From the left the sum is 0 + 5 + 9 = 14. Counted from the right, as Luhn numbers usually
    // are, it would be 10 and pass. The leading zero in the next row shifts the doubling: 0 + 0 +
    // 1 + 9 = 10.
    QTest::newRow("059: doubling starts at the left") << QStringLiteral("059") << false;
    QTest::newRow("0059") << QStringLiteral("0059") << true;
    // An empty account passes the checksum, so this check alone does not make the field mandatory.
    QTest::newRow("empty") << QString() << true;
    // In this row and the next two the digits alone would form the valid 18, so foreign characters
    // must be refused and not skipped.
    QTest::newRow("a letter") << QStringLiteral("1a8") << false;
    QTest::newRow("a space") << QStringLiteral("1 8") << false;
    QTest::newRow("a sign") << QStringLiteral("-18") << false;
    QTest::newRow("long valid") << QStringLiteral("4561261212345467") << true;
}

void TestDealSplit::accountChecksum()
{
    QFETCH(QString, account);
    QFETCH(bool, valid);
    QCOMPARE(AccountCheck::isValidAccount(account), valid);
}

// Two fields whose names differ only in letter case both hold 81, which fails the checksum. One
// check marks the wrong field with the message, and the next one has to remove mark and message
// once the value is right.
void TestDealSplit::accountFieldMarked()
{
    Provider provider = withField(plainProvider(), QStringLiteral("Account"), QStringLiteral("text"), QStringLiteral("81"));
    provider.fields.setFieldValue(QStringLiteral("account"), QStringLiteral("81"));
    PaymentFieldListView view;
    view.addPaymentFieldList(provider.fields);
    AbstractPaymentFieldView* account = view.getPaymentFieldViewByName(QStringLiteral("account"));
    AbstractPaymentFieldView* other = view.getPaymentFieldViewByName(QStringLiteral("Account"));

    QVERIFY(!AccountCheck::checkFields(&view, QStringLiteral("Not valid account")));
    QVERIFY(account->isMarked());
    QCOMPARE(account->message(), QStringLiteral("Not valid account"));
    // Only the field named exactly "account" is held to the checksum.
    QVERIFY(!other->isMarked());
    QCOMPARE(other->message(), QString());

    // Checking again is what clears the mark, so the corrected field has to pass through
    // checkFields() once more.
    account->setValue(QStringLiteral("18"));
    QVERIFY(AccountCheck::checkFields(&view, QStringLiteral("Not valid account")));
    QVERIFY(!account->isMarked());
    QCOMPARE(account->message(), QString());
}

// The tests create widgets, so they need the full application object that this macro sets up.
QTEST_MAIN(TestDealSplit)

#include "tst_dealsplit.moc"
