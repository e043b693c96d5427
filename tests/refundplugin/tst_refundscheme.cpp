/*
 * Runs the refund scheme against a real database with a scripted host, and follows a refund from
 * the question to its finish. A test stores a payment with storeFailed(), passes it to
 * repeatPayment() for a refund or copyRecipe() for its documents, and answers the form shown by
 * emitting its button signals. The outcome is then read from the stored payments, the cash box,
 * the receipts caught in printed and the result caught in finished. The order counts: a question
 * changes nothing stored, pressing Yes books the cash-out at once, and the finish follows later or
 * when a notice is closed.
 */
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/testclock/testclock.h>

#include <refund/refundscheme.h>

#include <common/abstractdb.h>
#include <common/printablepaymentreceipt.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace SchemeTest;

namespace {

// The finish takes a real second, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// The refund question: the cash handed back, as amounts are written, and
// the payment's number.
QString question(const QString& amount, qlonglong paymentId)
{
    // The amount comes in already formatted, with its currency sign if there is one. The scheme's
    // text must match this sentence to the letter.
    return QStringLiteral("Hand back %1 to the customer for payment No. %2?").arg(amount).arg(paymentId);
}
// The operator's currency in these runs.
const QString roubles = QStringLiteral(" \u20bd");
// In a table: the question for the row's payment.
const QString askedForThePayment = QStringLiteral("<the refund question>");
const QString notEnough = QStringLiteral("Not enough money for payment refund");
const QString notOnRegister = QStringLiteral("Payment is not registered on KKM");

// Every placeholder of the refund template, some in other letter case, one
// twice.
const QString refundTemplate = QStringLiteral(
    "%%POINTID%%|%%pointName%%|%%userid%%|%%userName%%|%%DEALERNAME%%|%%inn%%|%%officeAddress%%|"
    "%%supportEMail%%|%%SUPPORTPHONE%%|%%pointAddress%%|%%Amount%%|%%transactionID%%|%%providerName%%|%%amount%%");

bool writeFile(const QString& path, const QByteArray& bytes)
{
    // QFile::open() creates no directories, and the template and document folders may not exist
    // yet. Empty bytes count as success: zero written equals zero asked for, which the tests with
    // empty files use.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

// An entry of the spy is the argument list of one emission, with the receipt as first argument.
// The index must exist, so callers compare the spy's size first.
PrintablePaymentReceipt receiptAt(const QSignalSpy& spy, int index)
{
    return spy.at(index).first().value<PrintablePaymentReceipt>();
}

} // namespace

// The refund against the real database worker: which payments can be
// refunded, the cash box and the fiscal record, the cash-out with its fiscal
// return, and the documents of a refunded payment.
class TestRefundScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void entry_data();
    void entry();
    void questionNamesTheCashAndThePayment_data();
    void questionNamesTheCashAndThePayment();
    // A refund that would take cash owed to pay-outs the gateway has paid,
    // or maybe owed to pay-outs not final yet, names them in its question.
    void questionNamesOwedPayOutsItWouldTake_data();
    void questionNamesOwedPayOutsItWouldTake();
    // A box whose cash, or a payment whose amount, cannot be read refunds
    // nothing and says why.
    void boxThatCannotBeReadRefundsNothing_data();
    void boxThatCannotBeReadRefundsNothing();
    void refundTakesTheCashOut_data();
    void refundTakesTheCashOut();
    void shippedTemplateIsFilled();
    void refundWithoutReturnIsTold_data();
    void refundWithoutReturnIsTold();
    void refusedCashOutShowsAnError_data();
    void refusedCashOutShowsAnError();
    void printsTheRefundDocuments();
    void noDocumentsIsSaid_data();
    void noDocumentsIsSaid();
    void closingAnyFormEndsAtOnce_data();
    void closingAnyFormEndsAtOnce();
    void onlyRefundsAndDocumentsAreOffered();

private:
    // A failed payment as the payment history hands it over: stored, in the
    // given state, registered with the fiscal register as document
    // `document` (none below 0); its provider's rate is `rate`.
    Payment storeFailed(double amount, PaymentStateCode::CodeId state, bool onlyCheck = false, int document = 12,
                        double rate = 1.0);
    // Looked up at each call, so after a press it gives the form shown now, which may be another
    // one than before.
    DialogWidget* form() const { return m_run->host.current<DialogWidget>(); }
    // The refund question answered "Yes" for a stored payment at the rate 1.
    bool refund(const Payment& payment);

    // Built anew for each row. Payment numbers therefore start again at 1, which the notice text
    // in refundWithoutReturnIsTold() counts on.
    QScopedPointer<SchemeRun<RefundScheme>> m_run;
};

void TestRefundScheme::init()
{
    m_run.reset(new SchemeRun<RefundScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    // These values come back in the printed return through the template's placeholders, so a
    // change here has to be followed in the expected receipt text.
    TestSupport::FakeSettings* settings = m_run->fixture.settings();
    settings->values.insert(SettingKey::DealerName, QStringLiteral("Dealer"));
    settings->values.insert(SettingKey::DealerInn, QStringLiteral("7701234567"));
    settings->values.insert(SettingKey::OfficeAddress, QStringLiteral("Office"));
    settings->values.insert(SettingKey::PointAddress, QStringLiteral("Point"));
    settings->values.insert(SettingKey::SupportEmail, QStringLiteral("help@example.com"));
    settings->values.insert(SettingKey::SupportPhone, QStringLiteral("8-800"));
    // Goes where the scheme looks for its template. Later tests overwrite or remove this very file
    // to get the shipped, the empty and the missing template.
    QVERIFY(writeFile(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/refund_payment.tmp")),
                      refundTemplate.toUtf8()));

    // As the payment service hands it over: a provider whose only scheme is
    // the refund.
    Provider refundProvider;
    refundProvider.paySchemas = QStringList{QStringLiteral("refund")};
    m_run->scheme->setProvider(refundProvider);
}

void TestRefundScheme::cleanup()
{
    m_run.reset();
}

// When a step fails a default Payment comes back, and the tests catch it by checking ptId before
// they go on.
Payment TestRefundScheme::storeFailed(double amount, PaymentStateCode::CodeId state, bool onlyCheck, int document,
                                      double rate)
{
    Payment payment;
    payment.userId = operatorId;
    payment.provider = plainProvider();
    payment.amount = amount;
    payment.commission = 5;
    payment.stateId = PaymentStateCode::PsPrepared;
    payment.onlyCheck = onlyCheck;
    AbstractDb* db = m_run->fixture.db();
    payment.ptId = db->addPayment(payment);
    if (payment.ptId <= 0
        || !db->changePaymentState(payment.ptId, state, PaymentResultCode::RequestFailed, QStringLiteral("Wrong"),
                                   operatorId))
        return Payment();
    // Document 0 is still written to the database, and a negative number leaves the payment
    // without a fiscal record. The scheme has to treat both as not registered.
    if (document >= 0 && !db->addFiscalPayment(payment.ptId, operatorId, 3, document))
        return Payment();
    // Brings the local copy in line with the row just changed; the scheme is handed this copy, as
    // the history would hand it over.
    payment.stateId = state;
    // Set after storing, so it affects the refund but not what the payment put into the box. At a
    // rate of 1.5 a payment of 10.01 leaves 10.01 in the box, while 15.02 has to be handed back.
    payment.provider.rate.dealerRate = rate;
    return payment;
}

bool TestRefundScheme::refund(const Payment& payment)
{
    // False when the payment is refused or when another text than the expected question is shown,
    // such as a lack of cash. Nothing is pressed in that case.
    if (!m_run->scheme->repeatPayment(payment) || !form()
        || form()->text() != question(Utillity::toAmountText(payment.amount) + roubles, payment.ptId))
        return false;
    // Stands for a click on the main button. Callers look at the stored payment right after this
    // call, so the cash-out has to happen while the signal is being handled.
    emit form()->buttonClicked();
    return true;
}

void TestRefundScheme::entry_data()
{
    QTest::addColumn<PaymentStateCode::CodeId>("state");
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<int>("document");
    // Cash put into the box beside the payment's own.
    QTest::addColumn<double>("cashIn");
    // The form shown; empty: repeatPayment() refuses without one.
    QTest::addColumn<QString>("shown");

    QTest::newRow("payment refused") << PaymentStateCode::PsPayError << false << 12 << 0.0 << askedForThePayment;
    QTest::newRow("payment failed its check") << PaymentStateCode::PsCheckError << false << 12 << 0.0
                                              << askedForThePayment;
    // The same state as the row above with the check-only mark set: no money was taken, so there
    // is nothing to refund.
    QTest::newRow("check failed") << PaymentStateCode::PsCheckError << true << 12 << 0.0 << QString();
    QTest::newRow("paid") << PaymentStateCode::PsComplete << false << 12 << 0.0 << QString();
    QTest::newRow("refunded") << PaymentStateCode::PsReturned << false << 12 << 0.0 << QString();
    QTest::newRow("waiting") << PaymentStateCode::PsPrepared << false << 12 << 0.0 << QString();
    // -1 stores no fiscal record and 0 stores one without a usable document number. Both are
    // answered with a message instead of a silent refusal.
    QTest::newRow("not on the register") << PaymentStateCode::PsPayError << false << -1 << 0.0 << notOnRegister;
    QTest::newRow("register document 0") << PaymentStateCode::PsPayError << false << 0 << 0.0 << notOnRegister;
}

void TestRefundScheme::entry()
{
    QFETCH(PaymentStateCode::CodeId, state);
    QFETCH(bool, onlyCheck);
    QFETCH(int, document);
    QFETCH(double, cashIn);
    QFETCH(QString, shown);
    const Payment payment = storeFailed(100, state, onlyCheck, document);
    QVERIFY(payment.ptId > 0);
    if (cashIn > 0)
        QVERIFY(m_run->fixture.db()->registerCashIn(cashIn, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    const QStringList before = m_run->fixture.payments();

    // The return value says whether a form was shown, not whether a refund is possible: it is true
    // for the message about the register too.
    QCOMPARE(m_run->scheme->repeatPayment(payment), !shown.isEmpty());
    // Asking must not touch the payments; they change only once Yes is pressed.
    QCOMPARE(m_run->fixture.payments(), before);
    if (shown.isEmpty()) {
        QVERIFY(m_run->host.shown.isEmpty());
        return;
    }
    DialogWidget* shownForm = form();
    QVERIFY(shownForm);
    QCOMPARE(shownForm->title(), QStringLiteral("Payment refund"));
    const QString asked = question(QStringLiteral("100.00") + roubles, payment.ptId);
    QCOMPARE(shownForm->text(), shown == askedForThePayment ? asked : shown);
    QVERIFY(shownForm->closeButtonIsVisible());
    QVERIFY(!shownForm->rightButtonIsVisible());
    if (shown == askedForThePayment) {
        QCOMPARE(shownForm->buttonText(), QStringLiteral("Yes"));
        QVERIFY(shownForm->leftButtonIsVisible());
        QCOMPARE(shownForm->leftButtonText(), QStringLiteral("No"));
        QCOMPARE(shownForm->helpId(), 350);
        // A question, not an error.
        QCOMPARE(shownForm->icon().toImage(), QPixmap(QStringLiteral(":/question.png")).toImage());
    } else {
        // A message leaves nothing to choose: the main button turns into Close and the left one
        // disappears.
        QCOMPARE(shownForm->buttonText(), QStringLiteral("Close"));
        QVERIFY(!shownForm->leftButtonIsVisible());
    }
}

void TestRefundScheme::questionNamesTheCashAndThePayment_data()
{
    QTest::addColumn<int>("currency");
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    // Cash put into the box beside the payment's own, in dealer units.
    QTest::addColumn<double>("cashIn");
    QTest::addColumn<QString>("named");

    QTest::newRow("roubles") << 643 << 100.0 << 1.0 << 0.0 << QStringLiteral("100.00") + roubles;
    // The cash the payment brought at its provider's rate: 10.01 * 1.5.
    QTest::newRow("provider's rate") << 643 << 10.01 << 1.5 << 5.01 << QStringLiteral("15.02") + roubles;
    // Without a known currency the amount stands alone, with no sign and no trailing space.
    QTest::newRow("currency unknown") << -1 << 100.0 << 1.0 << 0.0 << QStringLiteral("100.00");
}

void TestRefundScheme::questionNamesTheCashAndThePayment()
{
    QFETCH(int, currency);
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, cashIn);
    QFETCH(QString, named);
    // A payment stored before, so that its number is not the first.
    QVERIFY(storeFailed(50, PaymentStateCode::PsComplete, false, -1).ptId > 0);
    const Payment payment = storeFailed(amount, PaymentStateCode::PsPayError, false, 12, rate);
    QVERIFY(payment.ptId > 1);
    // At the rate 1.5 the refund needs 15.02 and the payment brought 10.01. The 5.01 added here
    // closes the gap; without it the scheme would report a lack of money instead of asking.
    if (cashIn > 0)
        QVERIFY(m_run->fixture.db()->registerCashIn(cashIn, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    // Has to come before repeatPayment(), which builds the question with the currency set at that
    // moment.
    m_run->scheme->setUserCurrencyId(currency);

    QVERIFY(m_run->scheme->repeatPayment(payment));
    QCOMPARE(form()->title(), QStringLiteral("Payment refund"));
    QCOMPARE(form()->text(), question(named, payment.ptId));
}

void TestRefundScheme::questionNamesOwedPayOutsItWouldTake_data()
{
    // The pay-out's state: paid by the gateway, or sent and not final yet.
    QTest::addColumn<int>("state");
    // Cash put into the box beside the refunded payment's 100.00.
    QTest::addColumn<double>("cashIn");
    // Which providers pay out can be read.
    QTest::addColumn<bool>("readable");
    // Said after the question; %1 is the pay-out's number.
    QTest::addColumn<QString>("said");

    // The refunded payment brings 100, so the box holds 100 plus cashIn. With 300 put in, 300 are
    // left after the refund, just what the pay-out is owed. With 250 put in, 250 are left, 50 too
    // little, and the question gets its warning.
    const int paid = PaymentStateCode::PsComplete;
    const int paying = PaymentStateCode::PsPaying;
    QTest::newRow("the box keeps what it owes") << paid << 300.0 << true << QString();
    QTest::newRow("the refund takes owed cash")
        << paid << 250.0 << true
        << QStringLiteral("Pay-outs paid by the gateway and not handed out yet are owed 300.00 ₽: No. %1. After this "
                          "refund they can be handed out only once that cash has been brought in again.");
    QTest::newRow("the box keeps what it may owe") << paying << 300.0 << true << QString();
    QTest::newRow("the refund takes cash that may be owed")
        << paying << 250.0 << true
        << QStringLiteral("Pay-outs sent and not confirmed by the gateway yet may be owed 300.00 ₽: No. %1. After "
                          "this refund they can be handed out only once that cash has been brought in again.");
    // The cash is the same as in the row that says nothing, so the added sentence can come from
    // the failed read alone.
    QTest::newRow("owed cash unreadable")
        << paid << 300.0 << false
        << QStringLiteral("Whether cash in the box is owed to pay-outs paid by the gateway could not be read from the "
                          "database.");
}

void TestRefundScheme::questionNamesOwedPayOutsItWouldTake()
{
    QFETCH(int, state);
    QFETCH(double, cashIn);
    QFETCH(bool, readable);
    QFETCH(QString, said);
    AbstractDb* db = m_run->fixture.db();
    // A pay-out whose 300.00 is still in the box.
    Provider payOut;
    // The pay-out's provider has to be in the stored catalogue with its pay scheme, because it is
    // from there that the scheme learns which payments are pay-outs.
    payOut.providerId = QStringLiteral("mt_grant");
    payOut.name = QStringLiteral("Transfer pay-out");
    payOut.active = true;
    payOut.paySchemas = QStringList{QStringLiteral("grantmoneytransfer")};
    ProviderList catalogue{payOut};
    QVERIFY(db->updateProvider(catalogue, operatorId));
    FieldShortInfo amount;
    amount.name = QStringLiteral("amount");
    amount.value = QStringLiteral("300");
    amount.type = QStringLiteral("text");
    const qlonglong owed = db->addPayment(payOut, {amount}, 0, 0, operatorId, false, PaymentStateCode::PsPrepared,
                                          PaymentResultCode::Success, true, QString(), 0, 0);
    QVERIFY(owed > 0);
    // Clears the check-only mark, so that the payment stands for money that is owed and not for a
    // mere check.
    QVERIFY(db->resetOnlyCheck(owed, operatorId, false));
    QVERIFY(db->changePaymentState(owed, PaymentStateCode::CodeId(state), PaymentResultCode::Success, QString(),
                                   operatorId));
    const Payment payment = storeFailed(100, PaymentStateCode::PsPayError);
    QVERIFY(payment.ptId > 0);
    QVERIFY(db->registerCashIn(cashIn, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    // Uses the connection the fixture already has under this name; false keeps Qt from opening it
    // if it is closed.
    QSqlQuery rename(QSqlDatabase::database(QStringLiteral("static"), false));
    // Renaming the table makes the lookup of pay-out providers fail while the rest of the database
    // stays readable.
    if (!readable)
        QVERIFY(rename.exec(QStringLiteral("ALTER TABLE providerPaySchemas RENAME TO unreadable")));

    QVERIFY(m_run->scheme->repeatPayment(payment));
    // Put back as soon as the question has been built, ahead of the text check, which returns from
    // the test when it fails.
    if (!readable)
        QVERIFY(rename.exec(QStringLiteral("ALTER TABLE unreadable RENAME TO providerPaySchemas")));
    const QString asked = question(QStringLiteral("100.00") + roubles, payment.ptId);
    // The pay-out's number goes into the added sentence, and the refunded payment's number into
    // the question before it.
    QCOMPARE(form()->text(), said.isEmpty() ? asked : asked + QLatin1Char(' ') + said.arg(owed));
}

void TestRefundScheme::boxThatCannotBeReadRefundsNothing_data()
{
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("repair");
    QTest::addColumn<QString>("said");
    const QString boxNotRead =
        QStringLiteral("How much cash the box holds could not be read from the database: the payment is not refunded.");
    // Each damage comes with the statement that undoes it, so the test can compare the stored data
    // afterwards.
    QTest::newRow("movements unreadable") << "ALTER TABLE cashbox RENAME TO unreadable"
                                          << "ALTER TABLE unreadable RENAME TO cashbox" << boxNotRead;
    // Limits the damage to the latest movement, the row whose balance is the current content of
    // the box.
    const QString newest = QStringLiteral(" WHERE id=(SELECT max(id) FROM cashbox)");
    // Puts an x in front, turning a balance of 100.0 into the text x100.0. The repair takes the
    // text from its second character on, SQLite counting from 1, and casts it back to a number.
    QTest::newRow("balance no number") << "UPDATE cashbox SET balance='x'||balance" + newest
                                       << "UPDATE cashbox SET balance=CAST(substr(balance, 2) AS REAL)" + newest
                                       << boxNotRead;
    QTest::newRow("payment's amount no number")
        << "UPDATE payTransaction SET dealerToPay='x'||dealerToPay"
        << "UPDATE payTransaction SET dealerToPay=CAST(substr(dealerToPay, 2) AS REAL)"
        << "The amount of this payment could not be read from the database: it is not refunded.";
}

void TestRefundScheme::boxThatCannotBeReadRefundsNothing()
{
    QFETCH(QString, damage);
    QFETCH(QString, repair);
    QFETCH(QString, said);
    const Payment payment = storeFailed(100, PaymentStateCode::PsPayError);
    QVERIFY(payment.ptId > 0);
    const QStringList stored = m_run->fixture.payments();
    const double box = m_run->fixture.db()->getAmountInCashBox();
    // The payment's own 100 is in the box, so there is cash enough and the refusal below is not
    // about a lack of money.
    QVERIFY(box >= 100);
    QSqlQuery base(QSqlDatabase::database(QStringLiteral("base"), false));
    // The database is damaged just for the one call to the scheme. The comparisons below need it
    // readable again, and the untouched payments and balance show that nothing was booked on a
    // failed read.
    QVERIFY(base.exec(damage));
    QVERIFY(m_run->scheme->repeatPayment(payment));
    QVERIFY(base.exec(repair));

    QCOMPARE(form()->title(), QStringLiteral("Payment refund"));
    QCOMPARE(form()->text(), said);
    QCOMPARE(form()->buttonText(), QStringLiteral("Close"));
    QCOMPARE(m_run->fixture.payments(), stored);
    QCOMPARE(m_run->fixture.db()->getAmountInCashBox(), box);
}

void TestRefundScheme::refundTakesTheCashOut_data()
{
    QTest::addColumn<double>("amount");
    QTest::addColumn<double>("rate");
    // Cash put into the box beside the payment's own, in dealer units.
    QTest::addColumn<double>("cashIn");
    // The plain amount, as the fiscal register gets it; empty where the refund must be refused for
    // lack of cash.
    QTest::addColumn<QString>("refunded");

    // The box holds the payment's 1500 and nothing else, so a refund that takes the whole content
    // has to be allowed.
    QTest::newRow("the whole box") << 1500.0 << 1.0 << 0.0 << QStringLiteral("1500.00");
    QTest::newRow("large amount") << 1234567.5 << 1.0 << 0.0 << QStringLiteral("1234567.50");
    // The payment's provider's rate, to the cent: 10.01 * 1.5 = 15.015.
    QTest::newRow("provider's rate, box exactly enough") << 10.01 << 1.5 << 5.01 << QStringLiteral("15.02");
    // 10.01 and 5.00 make 15.01 against the 15.02 to hand back. One cent decides, so the
    // comparison has to be made on the rounded amount.
    QTest::newRow("provider's rate, a cent short") << 10.01 << 1.5 << 5.0 << QString();
}

void TestRefundScheme::refundTakesTheCashOut()
{
    QFETCH(double, amount);
    QFETCH(double, rate);
    QFETCH(double, cashIn);
    QFETCH(QString, refunded);
    const Payment payment = storeFailed(amount, PaymentStateCode::PsPayError, false, 12, rate);
    QVERIFY(payment.ptId > 0);
    if (cashIn > 0)
        QVERIFY(m_run->fixture.db()->registerCashIn(cashIn, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    const double box = m_run->fixture.db()->getAmountInCashBox();

    QVERIFY(m_run->scheme->repeatPayment(payment));
    // The lack of cash is told in place of the question, so there is no Yes to press.
    if (refunded.isEmpty()) {
        QCOMPARE(form()->text(), notEnough);
        return;
    }
    QCOMPARE(form()->text(), question(Utillity::toAmountText(refunded.toDouble()) + roubles, payment.ptId));
    // Fixes the time that goes into the payment's remark. The remark keeps hours and minutes and
    // drops the 59 seconds without rounding up to the next day.
    TestClock::set(QDateTime(QDate(2026, 3, 5), QTime(23, 59, 59)));
    // Releases the clock on every way out, including the early return of a failed check; a fixed
    // clock would otherwise reach into later tests.
    const auto release = qScopeGuard([] { TestClock::release(); });
    emit form()->buttonClicked();
    // Pressed again while it finishes: one cash-out.
    emit form()->buttonClicked();

    // A stored payment comes as text with its fields parted by bars: field 2 is the state and
    // field 5 the remark.
    const QStringList row = m_run->fixture.payments().value(0).split(QLatin1Char('|'));
    QCOMPARE(row.value(2), QStringLiteral("PsReturned"));
    QCOMPARE(row.value(5), QStringLiteral("Refund time 05.03.2026 23:59"));
    // Compared in whole cents, because a difference of doubles such as 15.02 taken from a larger
    // balance need not come out exact.
    QCOMPARE(Utillity::toCents(m_run->fixture.db()->getAmountInCashBox()),
             Utillity::toCents(box) - Utillity::toCents(refunded.toDouble()));
    // The folder for the refund's documents is made along with the cash-out;
    // printsTheRefundDocuments() fills it and prints from it.
    QVERIFY(QFileInfo(QDir(m_run->fixture.documents()).filePath(QStringLiteral("refund_%1").arg(payment.ptId))).isDir());
    QVERIFY(form()->isWaitState());

    // A single return check in spite of the two presses above.
    QCOMPARE(m_run->printed.size(), 1);
    const PrintablePaymentReceipt receipt = receiptAt(m_run->printed, 0);
    // Marks the return for the fiscal register: fiscal, sent to the device, and neither a document
    // nor a sale. The refund documents printed later carry the opposite flags.
    QVERIFY(receipt.isFiscal);
    QVERIFY(receipt.toDevice);
    QVERIFY(!receipt.isDocument);
    QVERIFY(!receipt.isSale);
    // The return check is named by its payment, and kept and settled with it.
    QCOMPARE(receipt.paymentId, payment.ptId);
    QCOMPARE(receipt.userId, operatorId);
    QCOMPARE(receipt.providerName, QStringLiteral("City water"));
    QCOMPARE(receipt.amount, refunded);
    // The register takes the plain amount; the document shows it as money
    // is written.
    const QString shown = Utillity::toAmountText(refunded.toDouble());
    // The fields stand in the order of refundTemplate. The amount appears twice because the
    // template names it in two letter cases, and both have to be filled.
    QCOMPARE(receipt.text, QStringLiteral("31|Kiosk 31|5|Anna|Dealer|7701234567|Office|help@example.com|8-800|Point|")
                               + shown + QStringLiteral("|%1|City water|").arg(payment.ptId) + shown);

    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.size(), 1);
    // True reports a completed refund; closing a form without a refund reports false.
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestRefundScheme::shippedTemplateIsFilled()
{
    // Takes the template from the build's output, so a placeholder that the scheme does not know
    // shows up here and not at the printer.
    QFile shipped(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath(QStringLiteral("templates/ru/refund_payment.tmp")));
    QVERIFY(shipped.open(QIODevice::ReadOnly));
    const QByteArray text = shipped.readAll();
    // Two marks enclose a placeholder, so 26 marks make 13 placeholders. An odd number would mean
    // one that is never closed.
    QCOMPARE(text.count("%%"), 26);
    QVERIFY(writeFile(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/refund_payment.tmp")), text));
    Payment payment = storeFailed(1500, PaymentStateCode::PsPayError);
    QVERIFY(payment.ptId > 0);
    // A provider without a name is known by its id.
    payment.provider.name.clear();

    QVERIFY(refund(payment));
    QCOMPARE(m_run->printed.size(), 1);
    const PrintablePaymentReceipt receipt = receiptAt(m_run->printed, 0);
    QCOMPARE(receipt.providerName, QStringLiteral("p100"));
    // The amount is looked for with a no-break space between the thousands, the way amounts are
    // written in the text; receipt.amount has no such space.
    for (const QString& value : {QStringLiteral("Dealer"), QStringLiteral("7701234567"), QStringLiteral("Kiosk 31"),
                                 QStringLiteral("Anna"), QStringLiteral("1\u00a0500.00"), QStringLiteral("p100"),
                                 QStringLiteral("8-800"), QStringLiteral("help@example.com")})
        QVERIFY2(receipt.text.contains(value), qPrintable(value));
    QVERIFY2(!receipt.text.contains(QStringLiteral("%%")), qPrintable(receipt.text));
    QVERIFY(receipt.text.contains(QStringLiteral("ВОЗВРАТ")));
}

void TestRefundScheme::refundWithoutReturnIsTold_data()
{
    QTest::addColumn<bool>("emptyFile");
    QTest::newRow("no template") << false;
    QTest::newRow("empty template") << true;
}

void TestRefundScheme::refundWithoutReturnIsTold()
{
    QFETCH(bool, emptyFile);
    const QString path = QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/refund_payment.tmp"));
    // Takes away the template that init() wrote; the second row then puts an empty file in its
    // place, and both must lead to the same notice.
    QVERIFY(QFile::remove(path));
    if (emptyFile)
        QVERIFY(writeFile(path, QByteArray()));
    const Payment payment = storeFailed(1500, PaymentStateCode::PsPayError);
    QVERIFY(payment.ptId > 0);

    // The cash-out stands: the missing fiscal return is said, not dropped.
    QVERIFY(refund(payment));
    QCOMPARE(m_run->fixture.payments().value(0).section(QLatin1Char('|'), 2, 2), QStringLiteral("PsReturned"));
    QCOMPARE(m_run->printed.size(), 0);
    DialogWidget* notice = form();
    QVERIFY(notice);
    QCOMPARE(notice->title(), QStringLiteral("Return check not printed"));
    // The number is written out because the test's only payment is the first one in a new
    // database.
    QCOMPARE(notice->text(), QStringLiteral("The refund is registered, but its fiscal return could not be built: the "
                                            "refund template is missing or cannot be read. The return was not "
                                            "printed. The return check stays due: open payment No. 1 in today's "
                                            "payments or in the notice above them and press \"Print the return "
                                            "check\"."));
    // The finish waits for the notice to be closed, so the cashier cannot miss that the return
    // check is still due.
    QVERIFY(m_run->finished.isEmpty());
    QVERIFY(press(notice, "pushButtonMain"));
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.size(), 1);
    // Still a success: the money has been handed back, whatever became of the check.
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestRefundScheme::refusedCashOutShowsAnError_data()
{
    QTest::addColumn<bool>("boxEmptied");

    QTest::newRow("box emptied meanwhile") << true;
    QTest::newRow("payment completed meanwhile") << false;
}

void TestRefundScheme::refusedCashOutShowsAnError()
{
    QFETCH(bool, boxEmptied);
    const Payment payment = storeFailed(100, PaymentStateCode::PsPayError);
    QVERIFY(payment.ptId > 0);
    QVERIFY(m_run->scheme->repeatPayment(payment));
    QCOMPARE(form()->text(), question(QStringLiteral("100.00") + roubles, payment.ptId));
    // What the question was asked on no longer holds when "Yes" is pressed.
    if (boxEmptied)
        QVERIFY(m_run->fixture.db()->registerEncashment(QStringLiteral("Sidorov"), 0, operatorId) > 0);
    else
        QVERIFY(m_run->fixture.db()->changePaymentState(payment.ptId, PaymentStateCode::PsComplete,
                                                    PaymentResultCode::Success, QString(), operatorId));
    // Taken after the change made above, so a difference found later can come from the press
    // alone.
    const QStringList before = m_run->fixture.payments();
    const double box = m_run->fixture.db()->getAmountInCashBox();
    emit form()->buttonClicked();

    QCOMPARE(m_run->fixture.payments(), before);
    QCOMPARE(m_run->fixture.db()->getAmountInCashBox(), box);
    // A refused cash-out leaves no document folder behind.
    QVERIFY(!QFileInfo::exists(QDir(m_run->fixture.documents()).filePath(QStringLiteral("refund_%1").arg(payment.ptId))));
    QVERIFY(m_run->fixture.log().contains(QStringLiteral("[void RefundScheme::onRefundAccept()]\nrefund apply error")));
    DialogWidget* error = form();
    QCOMPARE(error->text(), QStringLiteral("Refund was not registered"));
    // The run ends when the error form is closed and not before, and its result is then false.
    QCOMPARE(m_run->finished.size(), 0);
    emit error->buttonClicked();
    QCOMPARE(m_run->finished.size(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->printed.size(), 0);
}

void TestRefundScheme::printsTheRefundDocuments()
{
    const Payment payment = storeFailed(100, PaymentStateCode::PsPayError);
    QVERIFY(payment.ptId > 0);
    // The refund is carried out first because it creates the document folder and leaves the
    // payment refunded in the database.
    QVERIFY(refund(payment));
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    const QDir folder(QDir(m_run->fixture.documents()).filePath(QStringLiteral("refund_%1").arg(payment.ptId)));
    // Written in the order b, A to show that printing goes by file name and not by age. Of the
    // four files two are printed: the empty one and the one in the inner folder are left out.
    QVERIFY(writeFile(folder.filePath(QStringLiteral("b.html")), QByteArrayLiteral("second")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("A.html")), QByteArrayLiteral("first")));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("empty.html")), QByteArray()));
    QVERIFY(writeFile(folder.filePath(QStringLiteral("inner/c.html")), QByteArrayLiteral("inner")));
    // Drops the return check and the finish of the refund above, so the counts below belong to
    // printing the documents.
    m_run->printed.clear();
    m_run->finished.clear();

    // The copy still says that the payment failed; copyRecipe() takes a payment that says
    // refunded.
    Payment refunded = payment;
    refunded.stateId = PaymentStateCode::PsReturned;
    QVERIFY(m_run->scheme->copyRecipe(refunded, false));
    DialogWidget* print = form();
    QCOMPARE(print->title(), QStringLiteral("Payment refunded"));
    QCOMPARE(print->text(), QStringLiteral("Do you want to print documents for refund?"));
    QCOMPARE(print->buttonText(), QStringLiteral("Yes"));
    QCOMPARE(print->leftButtonText(), QStringLiteral("No"));
    // Compared as images because QPixmap has no comparison of its own.
    QCOMPARE(print->icon().toImage(), QPixmap(QStringLiteral(":/question.png")).toImage());
    emit print->buttonClicked();

    QCOMPARE(m_run->printed.size(), 2);
    QCOMPARE(receiptAt(m_run->printed, 0).text, QStringLiteral("first"));
    QCOMPARE(receiptAt(m_run->printed, 1).text, QStringLiteral("second"));
    const PrintablePaymentReceipt document = receiptAt(m_run->printed, 0);
    // A document goes out as a plain printout, without provider or amount, so nothing reaches the
    // fiscal register a second time.
    QVERIFY(document.isDocument);
    QVERIFY(!document.isFiscal);
    QVERIFY(!document.toDevice);
    QVERIFY(document.isSale);
    QVERIFY(document.providerName.isEmpty());
    QVERIFY(document.amount.isEmpty());
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.first().first().toBool(), true);
}

void TestRefundScheme::noDocumentsIsSaid_data()
{
    // Whether the folder held a document when the question was asked, gone
    // by "Yes".
    QTest::addColumn<bool>("goneMeanwhile");
    QTest::newRow("none to ask for") << false;
    QTest::newRow("gone before Yes") << true;
}

void TestRefundScheme::noDocumentsIsSaid()
{
    QFETCH(bool, goneMeanwhile);
    // Stored as refunded without running a refund, so no document folder comes into being on the
    // way.
    const Payment payment = storeFailed(100, PaymentStateCode::PsReturned);
    QVERIFY(payment.ptId > 0);
    const QString folder = QDir(m_run->fixture.documents()).filePath(QStringLiteral("refund_%1").arg(payment.ptId));
    if (goneMeanwhile)
        QVERIFY(writeFile(QDir(folder).filePath(QStringLiteral("claim.html")), QByteArrayLiteral("claim")));
    QVERIFY(m_run->scheme->copyRecipe(payment, true));
    if (goneMeanwhile) {
        QCOMPARE(form()->text(), QStringLiteral("Do you want to print documents for refund?"));
        // The file vanishes between the question and the answer, so the scheme has to look into
        // the folder again when Yes is pressed.
        QVERIFY(QFile::remove(QDir(folder).filePath(QStringLiteral("claim.html"))));
        emit form()->buttonClicked();
    }

    // Both rows end here: with nothing to print the message comes at once, otherwise after Yes.
    DialogWidget* told = form();
    QVERIFY(told);
    QCOMPARE(told->title(), QStringLiteral("Payment refund"));
    QCOMPARE(told->text(), QStringLiteral("Payment No. %1 has no refund documents to print: its folder %2 holds none.")
                               .arg(payment.ptId)
                               .arg(QDir::toNativeSeparators(folder)));
    QCOMPARE(told->buttonText(), QStringLiteral("Close"));
    QCOMPARE(m_run->printed.size(), 0);
    QVERIFY(m_run->finished.isEmpty());
    emit told->buttonClicked();
    QCOMPARE(m_run->finished.size(), 1);
    // Nothing was printed, so the run ends with false, as soon as the message is closed and
    // without a wait.
    QCOMPARE(m_run->finished.first().first().toBool(), false);
}

void TestRefundScheme::closingAnyFormEndsAtOnce_data()
{
    QTest::addColumn<PaymentStateCode::CodeId>("state");
    QTest::addColumn<int>("document");
    QTest::addColumn<bool>("leftButton");

    QTest::newRow("question, No") << PaymentStateCode::PsPayError << 12 << true;
    QTest::newRow("question, close button") << PaymentStateCode::PsPayError << 12 << false;
    // Register document 0 brings up the error message in place of the question, so a message is
    // covered as well as the questions.
    QTest::newRow("error, close button") << PaymentStateCode::PsPayError << 0 << false;
    QTest::newRow("print question, No") << PaymentStateCode::PsReturned << 12 << true;
    QTest::newRow("print question, close button") << PaymentStateCode::PsReturned << 12 << false;
}

void TestRefundScheme::closingAnyFormEndsAtOnce()
{
    QFETCH(PaymentStateCode::CodeId, state);
    QFETCH(int, document);
    QFETCH(bool, leftButton);
    const Payment payment = storeFailed(100, state, false, document);
    QVERIFY(payment.ptId > 0);
    const QStringList before = m_run->fixture.payments();
    // The print question is asked of documents there are.
    if (state == PaymentStateCode::PsReturned)
        QVERIFY(writeFile(QDir(m_run->fixture.documents())
                              .filePath(QStringLiteral("refund_%1/claim.html").arg(payment.ptId)),
                          QByteArrayLiteral("claim")));
    QVERIFY(state == PaymentStateCode::PsReturned ? m_run->scheme->copyRecipe(payment, false)
                                                  : m_run->scheme->repeatPayment(payment));
    DialogWidget* shown = form();
    QVERIFY(shown);
    if (leftButton)
        emit shown->leftButtonClicked();
    else
        emit shown->closeButtonClicked();
    // A second close of the same form must not end the run again; the count below stays at one.
    emit shown->closeButtonClicked();

    // Checked without waiting: a form closed without a refund or a printout has to finish inside
    // the signal, unlike a completed refund.
    QCOMPARE(m_run->finished.size(), 1);
    QCOMPARE(m_run->finished.first().first().toBool(), false);
    QCOMPARE(m_run->fixture.payments(), before);
    QCOMPARE(m_run->printed.size(), 0);
}

void TestRefundScheme::onlyRefundsAndDocumentsAreOffered()
{
    const Payment failed = storeFailed(100, PaymentStateCode::PsPayError);
    QVERIFY(failed.ptId > 0);
    // The print road is for refunded payments only.
    QVERIFY(!m_run->scheme->copyRecipe(failed, false));
    // Repeating a payment under a new number is not this scheme's work, so even a refundable
    // payment is turned down.
    QVERIFY(!m_run->scheme->duplicatePayment(failed));
    // Another operator's payment of the same number is not this operator's.
    Payment another = failed;
    // Keeps the payment number and changes its owner, so a lookup by number alone would wrongly
    // accept it.
    another.userId = operatorId + 1;
    QVERIFY(!m_run->scheme->repeatPayment(another));
    another.stateId = PaymentStateCode::PsReturned;
    QVERIFY(!m_run->scheme->copyRecipe(another, false));
    // The history's copy may be stale: the state is read from the database.
    Payment stale = failed;
    // The database now has the payment completed while the copy in stale still says failed.
    // Trusting the copy would refund a payment that went through.
    QVERIFY(m_run->fixture.db()->changePaymentState(failed.ptId, PaymentStateCode::PsComplete,
                                                PaymentResultCode::Success, QString(), operatorId));
    QVERIFY(!m_run->scheme->repeatPayment(stale));
    // The refusals above are silent: none of them may leave a form behind.
    QVERIFY(m_run->host.shown.isEmpty());
    QCOMPARE(m_run->scheme->minAmount(), 0.0);
    QCOMPARE(m_run->scheme->maxAmount(), 0.0);
    // Starting and stopping succeed without showing anything; forms come from repeatPayment() and
    // copyRecipe().
    QVERIFY(m_run->scheme->start());
    QVERIFY(m_run->scheme->stop());
    QVERIFY(m_run->host.shown.isEmpty());
}

QTEST_MAIN(TestRefundScheme)

#include "tst_refundscheme.moc"
