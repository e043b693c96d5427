/*
 * Drives the Velmont scheme through its pages against a fixture and compares what each page shows
 * and what gets registered for the receipt. Each test starts from a new SchemeRun and a
 * PrintedReceipts bound to its scheme. The helper methods walk the common path: provider, fields
 * page, amount page, confirmation. Tests move on by emitting the pages' button signals or by real
 * key presses, then look up the host's current page again, since a step may replace it. The scheme
 * finishes asynchronously, so its end and the error page are polled for.
 */
#include <schemefixture/dealprovider.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/layoutprobes.h>
#include <support/printedreceipts.h>

#include <velmontscheme.h>

#include <deal/splitpaymentwidget.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>
#include <forms/transparentwidget.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QSaveFile>
#include <QTableWidget>
#include <QtTest>

using namespace SchemeTest;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

} // namespace

// Where the Velmont deal differs from the Dravik one: no checksum and no
// online check, the composite commission line, no phone editor, its one
// error page, and one receipt placeholder fewer.
class TestVelmontScheme : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this pair around every test function and every data row, so no row sees the
    // pages or payments of another.
    void init();
    void cleanup();

    void fieldsPageWithoutChecks_data();
    void fieldsPageWithoutChecks();
    void phoneShownOnlyOnConfirmation();
    void testPaymentErrorBackToConfirmation();
    void receiptKeepsAgreementDate();
    void amountPageKeepsItsPlaceWhileTyping_data();
    void amountPageKeepsItsPlaceWhileTyping();

private:
    // Both helpers return null when a step fails, because QVERIFY expands to a bare return and
    // can't be used in a function with a result. The caller has to check the pointer.
    PaymentWidget* fieldsPage(const Provider& provider);
    DialogWidget* confirmation(const Provider& provider, double deal);
    template<class T>
    T* current() const { return m_run->host.current<T>(); }

    // Members are destroyed in reverse order, so the receipts declared below go before the run
    // they were built on, as in cleanup().
    QScopedPointer<SchemeRun<VelmontScheme>> m_run;
    QScopedPointer<PrintedReceipts> m_receipts;
};

void TestVelmontScheme::init()
{
    m_run.reset(new SchemeRun<VelmontScheme>);
    // A failure here leaves m_receipts null and the test function is not run.
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_receipts.reset(new PrintedReceipts(m_run->scheme.data()));
    QVERIFY(m_receipts->connected);
}

void TestVelmontScheme::cleanup()
{
    // The receipts hold a pointer to the run's scheme, so they go first. Resetting an empty
    // pointer does nothing, which covers an init() that stopped early.
    m_receipts.reset();
    m_run.reset();
}

PaymentWidget* TestVelmontScheme::fieldsPage(const Provider& provider)
{
    // The provider has to be set before start(), which builds the first page from it.
    m_run->scheme->setProvider(provider);
    if (!m_run->scheme->start())
        return nullptr;
    return current<PaymentWidget>();
}

DialogWidget* TestVelmontScheme::confirmation(const Provider& provider, double deal)
{
    PaymentWidget* page = fieldsPage(provider);
    if (!page)
        return nullptr;
    // The account is "81", which fails the checksum, so each test that comes this way also relies
    // on the scheme not checking it.
    enter(page, QStringLiteral("account"), QStringLiteral("81"));
    emit page->buttonClicked();
    // The amount page is a PaymentWidget too; only the cast tells it from a fields page that did
    // not let the user on.
    auto* amounts = dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>());
    if (!amounts)
        return nullptr;
    amounts->dealAmountSpinBox()->setValue(deal);
    emit amounts->buttonClicked();
    return current<DialogWidget>();
}

void TestVelmontScheme::fieldsPageWithoutChecks_data()
{
    QTest::addColumn<QString>("account");
    QTest::addColumn<bool>("proceed");

    // "81" and its reverse "18" expect the same result, so a checksum applied by mistake would
    // fail just the first row.
    QTest::newRow("fails the checksum") << QStringLiteral("81") << true;
    QTest::newRow("passes it") << QStringLiteral("18") << true;
    QTest::newRow("the field's own rule") << QString() << false;
}

void TestVelmontScheme::fieldsPageWithoutChecks()
{
    QFETCH(QString, account);
    QFETCH(bool, proceed);
    // The phone is asked for on purpose: the fields page must still come without the phone editor.
    m_run->scheme->setNeedEnterCustomerPhone(true);
    const QString composite = dealProvider().getCommissionText(643) + QStringLiteral(". ")
                              + dealProvider().getAmountText(643);
    PaymentWidget* page = fieldsPage(dealProvider());
    QVERIFY(page);
    QCOMPARE(page->helpId(), 90);
    QCOMPARE(page->commissionText(), composite);
    QVERIFY(!qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(page->paymentFieldListView()));
    // Filled first, so that the empty row clears a field that had a value instead of leaving an
    // untouched one.
    enter(page, QStringLiteral("account"), QStringLiteral("1"));
    enter(page, QStringLiteral("account"), account);
    QCOMPARE(page->isButtonEnable(), proceed);
    // Holds for the empty account too: the button is disabled, but no message appears at the
    // field.
    QCOMPARE(page->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->message(), QString());
    if (!proceed)
        return;

    // Straight to the amount page: no check is stored or asked for.
    emit page->buttonClicked();
    auto* amounts = dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>());
    QVERIFY(amounts);
    QCOMPARE(amounts->commissionText(), composite);
    QVERIFY(amounts->findChild<QWidget*>(QStringLiteral("VelmontPaymentsTable")));
    QVERIFY(m_run->fixture.payments().isEmpty());
}

void TestVelmontScheme::phoneShownOnlyOnConfirmation()
{
    m_run->scheme->setNeedEnterCustomerPhone(true);
    m_run->scheme->setCustomerPhoneOrEmail(QStringLiteral("9161234567"));
    DialogWidget* page = confirmation(dealProvider(), 250);
    QVERIFY(page);
    QVERIFY(page->findChild<QWidget*>(QStringLiteral("VelmontPaymentsTable")));
    QStringList values;
    for (AbstractPaymentFieldView* row : page->findChildren<AbstractPaymentFieldView*>())
        values << row->value();
    // The whole list is compared, so an extra row or another order fails as well as a missing
    // phone.
    QCOMPARE(values, (QStringList{QStringLiteral("81"), QStringLiteral("9161234567")}));

    emit page->buttonClicked();
    // Compared without waiting: the amount must be registered by the time the signal returns,
    // while the finish comes later.
    QCOMPARE(m_receipts->registeredAmounts(), QStringList{QStringLiteral("250.00")});
    QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, outcomeWaitMs);
    QVERIFY(m_run->finished.first().first().toBool());
}

void TestVelmontScheme::testPaymentErrorBackToConfirmation()
{
    // Set before the payment is sent, so the gateway already has the refusal to give.
    m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsPayError, QStringLiteral("Limit exceeded"), {}};
    DialogWidget* page = confirmation(dealProvider(), 250);
    QVERIFY(page);
    emit page->rightButtonClicked();
    // The right button registers 60.00, not the 250.00 entered as the deal.
    QCOMPARE(m_receipts->registeredAmounts(), QStringList{QStringLiteral("60.00")});
    // The confirmation is a DialogWidget as well, so the title has to be checked. The null check
    // comes first because the page may change between polls.
    QTRY_VERIFY_WITH_TIMEOUT(current<DialogWidget>() && current<DialogWidget>()->title() == QLatin1String("Error"),
                             outcomeWaitMs);
    DialogWidget* errorPage = current<DialogWidget>();
    QCOMPARE(errorPage->text(), QStringLiteral("Limit exceeded"));
    emit errorPage->buttonClicked();
    QCOMPARE(current<DialogWidget>()->title(), QStringLiteral("Check input data"));
    // The error leads back to the confirmation and leaves the scheme running.
    QCOMPARE(m_run->finished.count(), 0);
}

void TestVelmontScheme::receiptKeepsAgreementDate()
{
    QSaveFile file(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/p100_check_payment.tmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("amount=%%amountNum%%\nagreement=%%AGREEMENT%%\ndate=%%agreement_date%%\n");
    // QSaveFile puts the file in place only on commit(); without it the template would not change.
    QVERIFY(file.commit());
    Provider provider = withField(dealProvider(), QStringLiteral("agreement"), QStringLiteral("text"), QStringLiteral("A-77"));
    // Added to the provider returned above, so both fields are present. The date has a value and
    // yet its placeholder must stay in the text as written, while %%AGREEMENT%% becomes A-77.
    provider = withField(provider, QStringLiteral("agreement_date"), QStringLiteral("text"), QStringLiteral("01.02.2026"));
    DialogWidget* page = confirmation(provider, 100);
    QVERIFY(page);
    emit page->buttonClicked();
    QCOMPARE(m_receipts->fiscalTexts(),
             QStringList{QStringLiteral("amount=100.00\nagreement=A-77\ndate=%%agreement_date%%\n")});
}

void TestVelmontScheme::amountPageKeepsItsPlaceWhileTyping_data()
{
    QTest::addColumn<bool>("byProceed");

    QTest::newRow("taken as the keyboard leaves") << false;
    QTest::newRow("taken by Proceed") << true;
}

void TestVelmontScheme::amountPageKeepsItsPlaceWhileTyping()
{
    QFETCH(bool, byProceed);
    PaymentWidget* fields = fieldsPage(dealProvider());
    QVERIFY(fields);
    enter(fields, QStringLiteral("account"), QStringLiteral("81"));
    emit fields->buttonClicked();
    auto* page = dynamic_cast<SplitPaymentWidget*>(current<PaymentWidget>());
    QVERIFY(page);
    // Laid over the window as the program shows it.
    QWidget window;
    window.resize(1024, 768);
    auto* overlay = new TransparentWidget(&window);
    overlay->setFixedSize(window.size());
    window.show();
    overlay->addToStack(page);
    QVERIFY(QTest::qWaitForWindowExposed(&window, TestSupport::untilTheTestTimesOut));
    auto* table = page->findChild<QTableWidget*>(QStringLiteral("tableView"));
    QVERIFY(table);

    // The deal, typed and taken with Enter: the keyboard goes on to the
    // largest payment.
    QDoubleSpinBox* deal = page->dealAmountSpinBox();
    QDoubleSpinBox* largest = page->maxPaymentAmountSpinBox();
    deal->setFocus();
    // Selected so that the typed digits replace the old value instead of joining it.
    deal->selectAll();
    QTest::keyClicks(deal, QStringLiteral("20000"));
    QTest::keyClick(deal, Qt::Key_Enter);
    QVERIFY(largest->hasFocus());
    QCOMPARE(page->payments().size(), 1);
    // The position is read only after the layout settles, or a late layout pass would look like a
    // move.
    QVERIFY(settles(page));
    const QPoint place = page->pos();

    // The largest payment, key by key: "8", "80" and "800" on the way to
    // "8000" split nothing, and the page stays where it is. The split of the
    // amount taken before is not shown beside them.
    largest->selectAll();
    // Taken at once, "8" would cut 20000 into 2500 payments, "80" into 250 and "800" into 25, and
    // the table would grow with each key.
    for (const QChar key : QStringLiteral("8000")) {
        QTest::keyClick(largest, key.toLatin1());
        QVERIFY(settles(page));
        QCOMPARE(page->pos(), place);
        QCOMPARE(page->payments().size(), 1);
        QCOMPARE(table->rowCount(), 0);
    }
    QCOMPARE(largest->text(), QStringLiteral("8000"));

    // "Proceed" pressed while the keyboard is still in the editor: the
    // deal is shown split by what the editor shows.
    if (byProceed) {
        QVERIFY(press(page, "pushButtonMain"));
        DialogWidget* confirmation = current<DialogWidget>();
        QVERIFY(confirmation);
        QCOMPARE(confirmation->title(), QStringLiteral("Check input data"));
        // The same four rows as on the amount page below: three payments and one row more.
        QCOMPARE(confirmation->findChild<QTableWidget*>(QStringLiteral("tableView"))->rowCount(), 4);
        return;
    }
    // Taken as the keyboard leaves it: the deal splits by it, and the page
    // grows downwards by its rows.
    QTest::keyClick(largest, Qt::Key_Tab);
    // Two payments of 8000 cover only 16000 of the 20000, so a third is needed.
    QCOMPARE(page->payments().size(), 3);
    QCOMPARE(table->rowCount(), 4);
    QVERIFY(settles(page));
    QCOMPARE(page->pos(), place);
}

// The Q_OBJECT class is defined in this .cpp, so the moc output has to be included after it for
// the slots to be found and run.
QTEST_MAIN(TestVelmontScheme)

#include "tst_velmontscheme.moc"
