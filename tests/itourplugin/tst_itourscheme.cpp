#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>

#include <itour/itourscheme.h>

#include <common/abstractdb.h>
#include <common/utillity.h>
#include <common/printablepaymentreceipt.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/labelfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>

#include <QDoubleSpinBox>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

QString answerFile(const char* name)
{
    // The macro has to be a string literal, as it is joined with "/" at compile time.
    return QStringLiteral(ITOUR_TEST_DATA "/") + QLatin1String(name);
}

// The fixture's plain provider with the limits of the case; its "account"
// field is what the gateway searches by.
Provider itourProvider(double minimum = 10, double maximum = 1000)
{
    // Only the limits change. The commission stays that of the plain provider, 2 % but at least 5,
    // and the expected sums below rest on it.
    Provider provider = plainProvider();
    provider.minAmount = minimum;
    provider.maxAmount = maximum;
    return provider;
}

// The receipt is the first argument of the printing signal. The index must be below spy.count().
PrintablePaymentReceipt receiptAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).first().value<PrintablePaymentReceipt>();
}

// Gives "caption=text" for each row in the order of the child widgets, so a comparison with a list
// checks the order of the rows too.
QStringList rowTexts(PaymentWidget* form)
{
    QStringList texts;
    for (LabelFieldView* row : form->paymentFieldListView()->findChildren<LabelFieldView*>())
        texts << row->caption() + QLatin1Char('=') + row->text();
    return texts;
}

} // namespace

// The Itour road against the real database worker and the stand-in gateway:
// the search as a check-only payment, the pay form from the gateway's
// answer, the pieces stored with a receipt each, and the ways out.
class TestItourScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void findPayAndStartAgain();
    void payStoresEveryPiece_data();
    void payStoresEveryPiece();
    void answerWithoutName();
    void nothingToPayIsRefused_data();
    void nothingToPayIsRefused();
    void formShowsWhatThePiecesPay_data();
    void formShowsWhatThePiecesPay();
    void wrongLimitsAreRefused_data();
    void wrongLimitsAreRefused();

private:
    // Starts on the provider, answers the search with the file's attributes
    // and returns the pay form.
    PaymentWidget* payFormFor(const Provider& provider, const char* answer);
    // Null while a form of another type is shown, such as the error dialog.
    PaymentWidget* form() const { return m_run->host.current<PaymentWidget>(); }
    void raiseBalance() const { QVERIFY(m_run->fixture.db()->updateBalance(643, 0, 100000, operatorId)); }

    QScopedPointer<SchemeRun<ItourScheme>> m_run;
};

void TestItourScheme::init()
{
    m_run.reset(new SchemeRun<ItourScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
}

void TestItourScheme::cleanup()
{
    // Runs after a failed test as well, so an unfinished scheme does not reach into the next test.
    m_run.reset();
}

// Reports failure as null because QVERIFY returns without a value and cannot be used in a function
// that has to return one. Callers verify the pointer. An error dialog in place of the pay form
// also ends the wait, and then gives null through form().
PaymentWidget* TestItourScheme::payFormFor(const Provider& provider, const char* answer)
{
    const AttributeList attributes = readAttributeFile(answerFile(answer));
    // An unreadable file would otherwise look like a gateway answer with nothing due, and the test
    // would fail far from the cause.
    if (attributes.isEmpty())
        return nullptr;
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), attributes};
    m_run->scheme->setProvider(provider);
    if (!m_run->scheme->start())
        return nullptr;
    PaymentWidget* find = form();
    enter(find, QStringLiteral("account"), QStringLiteral("123456"));
    emit find->buttonClicked();
    if (!QTest::qWaitFor([&] { return form() != find; }, outcomeWaitMs))
        return nullptr;
    return form();
}

void TestItourScheme::findPayAndStartAgain()
{
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(),
                                         readAttributeFile(answerFile("contract.json"))};
    QVERIFY(!m_run->fixture.gateway()->checkAnswer.attributes.isEmpty());
    m_run->scheme->setProvider(itourProvider());
    QVERIFY(m_run->scheme->start());

    // The search, as every scheme that finds first searches; the find form
    // waits for the answer no longer than the check.
    PaymentWidget* find = form();
    QVERIFY(find);
    enter(find, QStringLiteral("account"), QStringLiteral("123456"));
    emit find->buttonClicked();
    QVERIFY(find->isWaitTimeoutPending());
    QTRY_VERIFY_WITH_TIMEOUT(form() != find, outcomeWaitMs);

    // The pay form: the contract as plain text, as the largest amount the
    // one whose pieces pay the sum due, each with its own commission.
    PaymentWidget* pay = form();
    QVERIFY(pay);
    QCOMPARE(pay->buttonText(), QStringLiteral("Pay"));
    QVERIFY(!pay->secondButtonIsVisible());
    // The thousands separator is a no-break space, so an ordinary space here would not match. The
    // tags in the last name are expected as they came.
    QCOMPARE(rowTexts(pay), (QStringList{QStringLiteral("First name=Ivan"), QStringLiteral("Last name=<b>Petrov</b>"),
                                         QStringLiteral("To pay=1\u00a0000.00")}));
    for (LabelFieldView* row : pay->paymentFieldListView()->findChildren<LabelFieldView*>())
        QCOMPARE(row->textLabel()->textFormat(), Qt::PlainText);
    QDoubleSpinBox* amount = amountEditor(pay)->amountSpinBox();
    // The provider takes at most 1000 in one payment, and that pays 980.39 with 2 %, 19.61, on
    // top. Of the 1000 due, 19.61 is left, where 2 % would be 0.39, so the least commission of 5
    // applies and the second piece is 24.61. Together that makes 1024.61.
    QCOMPARE(amount->value(), 1024.61);
    QCOMPARE(amount->maximum(), 1024.61);
    QCOMPARE(amount->minimum(), 10.0);
    QCOMPARE(amountEditor(pay)->toPay(), 1000.0);
    // The two commissions added up, 19.61 and 5.00. A single commission on the whole sum would
    // come to 20.00.
    QCOMPARE(amountEditor(pay)->commission(), 24.61);

    // 1024.61 is above the provider's 1000: two pieces that pay the 1000 due
    // together, a fiscal receipt each, whatever the clicks.
    raiseBalance();
    emit pay->buttonClicked();
    emit pay->buttonClicked();
    emit pay->closeButtonClicked();
    // The parts of a row are the id, 1 for a search or 0 for a payment, the state, the sum paid
    // and the commission. Row 1 is the search. The second click and the close add no row and drop
    // none.
    QCOMPARE(m_run->fixture.payments(), (QStringList{QStringLiteral("1|1|PsChecked|10.00|0.00|"),
                                                     QStringLiteral("2|0|PsPrepared|980.39|19.61|"),
                                                     QStringLiteral("3|0|PsPrepared|19.61|5.00|")}));
    // Each piece has to say which contract it pays, so the field typed into the find form must
    // reach the last one as well.
    QCOMPARE(m_run->fixture.storedFields(3), QStringList{QStringLiteral("account=123456")});
    QVERIFY(pay->isWaitState());
    QCOMPARE(m_run->printed.count(), 2);
    QCOMPARE(receiptAt(m_run->printed, 0).paymentId, qint64(2));
    // A receipt shows what the payer hands over, commission included: 980.39 + 19.61 = 1000.00,
    // and 19.61 + 5.00 = 24.61.
    QCOMPARE(receiptAt(m_run->printed, 0).amount, QStringLiteral("1000.00"));
    QCOMPARE(receiptAt(m_run->printed, 1).paymentId, qint64(3));
    QCOMPARE(receiptAt(m_run->printed, 1).amount, QStringLiteral("24.61"));
    QVERIFY(receiptAt(m_run->printed, 0).isFiscal && receiptAt(m_run->printed, 1).isFiscal);
    // The finish must not come within the click. wait() needs a signal that arrives while it
    // waits, so one sent earlier would leave it to time out.
    QVERIFY(m_run->finished.isEmpty());
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), true);

    // The next run's search carries nothing of this one.
    QVERIFY(m_run->scheme->start());
    PaymentWidget* again = form();
    QVERIFY(again != pay);
    QCOMPARE(again->buttonText(), QStringLiteral("Find"));
    enter(again, QStringLiteral("account"), QStringLiteral("777"));
    emit again->buttonClicked();
    // Index 3 is the fourth row, the new search. It is still PsPrepared because no events have run
    // since the click. value() gives an empty string for a missing row, so the comparison fails
    // cleanly instead of stopping the program.
    QCOMPARE(m_run->fixture.payments().value(3), QStringLiteral("4|1|PsPrepared|10.00|0.00|"));

    const QStringList log = m_run->fixture.log();
    // The log lines hold whole signatures, so a changed name, parameter or return type in one of
    // these methods breaks this check. The test itself never calls stop(): that line has to come
    // from the run.
    for (const char* line : {"[virtual bool ItourScheme::start()]", "[void ItourScheme::showFindForm()]",
                             "[void ItourScheme::onFindClick()]",
                             "[virtual void ItourScheme::onCheckingComplete(AttributeList)]",
                             "[void ItourScheme::showPayForm(const AttributeList&, double)]",
                             "[void ItourScheme::onPayClick()]", "[virtual bool ItourScheme::stop()]"})
        QVERIFY2(log.contains(QLatin1String(line)), line);
}

void TestItourScheme::payStoresEveryPiece_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<QStringList>("pieces");

    // With a maximum of 400, 900 is filled up piece by piece: 400, 400 and the remaining 100.
    QTest::newRow("three pieces") << 900.0
                                  << QStringList{QStringLiteral("400.00"), QStringLiteral("400.00"),
                                                 QStringLiteral("100.00")};
    // A full first piece would leave 5, below the minimum of 10. The first piece gives up the
    // missing 5, so 405 becomes 395 and 10.
    QTest::newRow("the last piece at the minimum") << 405.0
                                                   << QStringList{QStringLiteral("395.00"), QStringLiteral("10.00")};
    // An amount equal to the maximum is still one piece and leaves no empty second one.
    QTest::newRow("one piece") << 400.0 << QStringList{QStringLiteral("400.00")};
}

void TestItourScheme::payStoresEveryPiece()
{
    QFETCH(double, amount);
    QFETCH(QStringList, pieces);

    PaymentWidget* pay = payFormFor(itourProvider(10, 400), "contract.json");
    QVERIFY(pay);
    amountEditor(pay)->amountSpinBox()->setValue(amount);
    // A spin box silently clamps a value outside its range, so this makes sure the amount of the
    // row is really the one being paid.
    QCOMPARE(amountEditor(pay)->amount(), amount);
    emit pay->buttonClicked();

    QStringList printed;
    for (int i = 0; i < m_run->printed.count(); ++i) {
        QVERIFY(receiptAt(m_run->printed, i).isFiscal);
        // Id 1 belongs to the search, so the first piece is 2. For the same reason the table holds
        // one row more than there are pieces.
        QCOMPARE(receiptAt(m_run->printed, i).paymentId, qint64(i + 2));
        printed << receiptAt(m_run->printed, i).amount;
    }
    QCOMPARE(printed, pieces);
    QCOMPARE(m_run->fixture.payments().size(), pieces.size() + 1);
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestItourScheme::answerWithoutName()
{
    PaymentWidget* pay = payFormFor(itourProvider(), "contract_without_name.json");
    QVERIFY(pay);
    // An absent first name leaves its row in place with an empty text, so the rows keep their
    // number and order.
    QCOMPARE(rowTexts(pay), (QStringList{QStringLiteral("First name="), QStringLiteral("Last name=Sidorova"),
                                         QStringLiteral("To pay=250.50")}));
    // 2 % of 250.50 is 5.01, just above the least commission of 5, so the amount is 250.50 + 5.01
    // = 255.51.
    QCOMPARE(amountEditor(pay)->amount(), 255.51);
}

void TestItourScheme::nothingToPayIsRefused_data()
{
    QTest::addColumn<QString>("charge");
    QTest::addColumn<QString>("shown");

    // The provider's commission is 2 % but at least 5, its least payment 10:
    // none of these may store a payment of commission alone, or more than due.
    // The gateway writes amounts as plain digits with at most two after a
    // point: any other text is no sum due, and the form shows what came.
    const QString nothingDue = QStringLiteral("Nothing is due on this contract");
    const QString unreadable = QStringLiteral("The gateway gives the sum due on this contract as \"%1\", which is not "
                                              "an amount in roubles and kopecks: the contract cannot be paid");
    for (const char* charge : {"paid", "1 000,50", "1000,50", "-12.50", "1e3", "1000.505"})
        QTest::addRow("sum due %s", charge) << charge << unreadable.arg(charge);
    QTest::newRow("0") << "0" << nothingDue;
    // A null string, unlike an empty one, makes the test leave the attribute out of the answer
    // altogether.
    QTest::newRow("missing") << QString() << nothingDue;
    QTest::newRow("below the least payment")
        << "3" << "The sum due, 3.00 RUB, is below the provider's least payment, 10.00 RUB: it cannot be paid";
}

void TestItourScheme::nothingToPayIsRefused()
{
    QFETCH(QString, charge);
    QFETCH(QString, shown);
    AttributeList answer{Attribute(QStringLiteral("dogovor_name"), QStringLiteral("Ivan")),
                         Attribute(QStringLiteral("dogovor_surname"), QStringLiteral("Petrov"))};
    if (!charge.isNull())
        answer << Attribute(QStringLiteral("rur_charge"), charge);
    m_run->fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), answer};
    m_run->scheme->setProvider(itourProvider());
    QVERIFY(m_run->scheme->start());
    PaymentWidget* find = form();
    enter(find, QStringLiteral("account"), QStringLiteral("123456"));
    emit find->buttonClicked();
    // The search is answered through the event loop, so the dialog has to be waited for. Until
    // then current() finds no DialogWidget and gives null.
    QTRY_VERIFY_WITH_TIMEOUT(m_run->host.current<DialogWidget>(), outcomeWaitMs);

    DialogWidget* error = m_run->host.current<DialogWidget>();
    QCOMPARE(error->text(), shown);
    // The run ends when the dialog is acknowledged. It ends as a failure, with the search as the
    // only stored payment and nothing printed.
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->fixture.payments().size(), 1);
    QCOMPARE(m_run->printed.count(), 0);
}

void TestItourScheme::formShowsWhatThePiecesPay_data()
{
    QTest::addColumn<bool>("typeToPay");
    QTest::addColumn<double>("entered");

    // Limits 10..400 on the sum due of 1000: every piece pays its own
    // commission of at least 5.
    QTest::newRow("amount in three pieces") << false << 900.0;
    // 405 goes out as 395 and 10, and the 10 alone charges 5 and pays 5. One commission of 2 % on
    // the whole sum would be about 8, so a form that reckoned it that way would show less than the
    // pieces charge.
    QTest::newRow("amount with a piece of the minimum") << false << 405.0;
    QTest::newRow("amount in one piece") << false << 300.0;
    QTest::newRow("the whole sum due as to-pay") << true << 1000.0;
    QTest::newRow("to-pay in two pieces") << true << 500.0;
}

void TestItourScheme::formShowsWhatThePiecesPay()
{
    QFETCH(bool, typeToPay);
    QFETCH(double, entered);
    PaymentWidget* pay = payFormFor(itourProvider(10, 400), "contract.json");
    QVERIFY(pay);
    CommissionCalculatorView* editor = amountEditor(pay);
    // The largest amount pays the sum due, no more.
    QCOMPARE(editor->toPay(), 1000.0);
    // Either box can be typed into. The form has to work out the other figure so that it matches
    // the pieces, not a single payment.
    if (typeToPay) {
        editor->toPaySpinBox()->setValue(entered);
        QCOMPARE(editor->toPay(), entered);
    } else {
        editor->amountSpinBox()->setValue(entered);
        QCOMPARE(editor->amount(), entered);
    }
    // The figures are taken before the click, while the form still shows them, and in whole cents,
    // so that the sums below compare exactly and not as rounded doubles.
    const qint64 shownToPay = Utillity::toCents(editor->toPay());
    const qint64 shownCommission = Utillity::toCents(editor->commission());
    raiseBalance();
    emit pay->buttonClicked();

    // What the stored pieces pay and charge is what the form showed.
    qint64 storedToPay = 0;
    qint64 storedCommission = 0;
    // The first row is the search and pays nothing towards the contract.
    const QStringList rows = m_run->fixture.payments().mid(1);
    QVERIFY(!rows.isEmpty());
    for (const QString& row : rows) {
        // Sections count from 0: in "2|0|PsPrepared|980.39|19.61|" section 3 is the sum paid and
        // section 4 the commission.
        storedToPay += Utillity::toCents(row.section(QLatin1Char('|'), 3, 3).toDouble());
        storedCommission += Utillity::toCents(row.section(QLatin1Char('|'), 4, 4).toDouble());
        // A total could still match with one piece that is nothing but commission, so each piece
        // is checked on its own.
        QVERIFY2(row.section(QLatin1Char('|'), 3, 3).toDouble() > 0, qPrintable(row));
    }
    QCOMPARE(storedToPay, shownToPay);
    QCOMPARE(storedCommission, shownCommission);
    QCOMPARE(m_run->printed.count(), rows.size());
}

void TestItourScheme::wrongLimitsAreRefused_data()
{
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("amount");

    // An amount of 0 means that the test leaves the one the form came up with. Wrong limits do not
    // keep the pay form from opening; they are refused at the click.
    QTest::newRow("maximum 0") << 10.0 << 0.0 << 0.0;
    QTest::newRow("maximum below the minimum") << 10.0 << 5.0 << 0.0;
    // No minimum: 103 splits into 100 and 3, and 3 is commission alone.
    QTest::newRow("a piece of commission alone") << 0.0 << 100.0 << 103.0;
}

void TestItourScheme::wrongLimitsAreRefused()
{
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, amount);

    PaymentWidget* pay = payFormFor(itourProvider(minimum, maximum), "contract.json");
    QVERIFY(pay);
    if (amount > 0)
        amountEditor(pay)->amountSpinBox()->setValue(amount);
    // With enough balance, the refusal below can only be about the limits.
    raiseBalance();
    emit pay->buttonClicked();
    DialogWidget* error = m_run->host.current<DialogWidget>();
    QVERIFY(error);
    QCOMPARE(error->text(), QStringLiteral("The provider's payment limits are wrong, the payment cannot be made"));
    // Only the search is stored. In the row of 103 not even the first piece of 100 remains,
    // although it could be paid by itself: a payment goes through with all its pieces or not at
    // all.
    QCOMPARE(m_run->fixture.payments().size(), 1);
    QCOMPARE(m_run->printed.count(), 0);
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.count(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

QTEST_MAIN(TestItourScheme)

#include "tst_itourscheme.moc"
