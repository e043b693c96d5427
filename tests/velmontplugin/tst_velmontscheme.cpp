#include <schemefixture/dealprovider.h>
#include <schemefixture/schemefixture.h>
#include <support/printedreceipts.h>

#include <velmontscheme.h>

#include <deal/splitpaymentwidget.h>

#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentsfieldlistviewwithcustomerphone.h>
#include <forms/paymentwidget.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QSaveFile>
#include <QTableWidget>
#include <QtTest>

using namespace SchemeTest;

namespace {

const int outcomeWaitMs = 15000;

} // namespace

// Where the Velmont deal differs from the Dravik one: no checksum and no
// online check, the composite commission line, no phone editor, its one
// error page, and one receipt placeholder fewer.
class TestVelmontScheme : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void fieldsPageWithoutChecks_data();
    void fieldsPageWithoutChecks();
    void phoneShownOnlyOnConfirmation();
    void testPaymentErrorBackToConfirmation();
    void receiptKeepsAgreementDate();

private:
    PaymentWidget* fieldsPage(const Provider& provider);
    DialogWidget* confirmation(const Provider& provider, double deal);
    template<class T>
    T* current() const { return m_run->host.current<T>(); }

    QScopedPointer<SchemeRun<VelmontScheme>> m_run;
    QScopedPointer<PrintedReceipts> m_receipts;
};

void TestVelmontScheme::init()
{
    m_run.reset(new SchemeRun<VelmontScheme>);
    QVERIFY2(m_run->fixture.isValid(), qPrintable(m_run->fixture.error()));
    m_receipts.reset(new PrintedReceipts(m_run->scheme.data()));
    QVERIFY(m_receipts->connected);
}

void TestVelmontScheme::cleanup()
{
    m_receipts.reset();
    m_run.reset();
}

PaymentWidget* TestVelmontScheme::fieldsPage(const Provider& provider)
{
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
    enter(page, QStringLiteral("account"), QStringLiteral("81"));
    emit page->buttonClicked();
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

    QTest::newRow("fails the checksum") << QStringLiteral("81") << true;
    QTest::newRow("passes it") << QStringLiteral("18") << true;
    QTest::newRow("the field's own rule") << QString() << false;
}

void TestVelmontScheme::fieldsPageWithoutChecks()
{
    QFETCH(QString, account);
    QFETCH(bool, proceed);
    m_run->scheme->setNeedEnterCustomerPhone(true);
    const QString composite = dealProvider().getCommissionText(643) + QStringLiteral(". ")
                              + dealProvider().getAmountText(643);
    PaymentWidget* page = fieldsPage(dealProvider());
    QVERIFY(page);
    QCOMPARE(page->helpId(), 90);
    QCOMPARE(page->commissionText(), composite);
    QVERIFY(!qobject_cast<PaymentsFieldListViewWithCustomerPhone*>(page->paymentFieldListView()));
    enter(page, QStringLiteral("account"), QStringLiteral("1"));
    enter(page, QStringLiteral("account"), account);
    QCOMPARE(page->isButtonEnable(), proceed);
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
    QCOMPARE(values, (QStringList{QStringLiteral("81"), QStringLiteral("9161234567")}));

    emit page->buttonClicked();
    QCOMPARE(m_receipts->registeredAmounts(), QStringList{QStringLiteral("250.00")});
    QTRY_COMPARE_WITH_TIMEOUT(m_run->finished.count(), 1, outcomeWaitMs);
    QVERIFY(m_run->finished.first().first().toBool());
}

void TestVelmontScheme::testPaymentErrorBackToConfirmation()
{
    m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsPayError, QStringLiteral("Limit exceeded"), {}};
    DialogWidget* page = confirmation(dealProvider(), 250);
    QVERIFY(page);
    emit page->rightButtonClicked();
    QCOMPARE(m_receipts->registeredAmounts(), QStringList{QStringLiteral("60.00")});
    QTRY_VERIFY_WITH_TIMEOUT(current<DialogWidget>() && current<DialogWidget>()->title() == QLatin1String("Error"),
                             outcomeWaitMs);
    DialogWidget* errorPage = current<DialogWidget>();
    QCOMPARE(errorPage->text(), QStringLiteral("Limit exceeded"));
    emit errorPage->buttonClicked();
    QCOMPARE(current<DialogWidget>()->title(), QStringLiteral("Check input data"));
    QCOMPARE(m_run->finished.count(), 0);
}

void TestVelmontScheme::receiptKeepsAgreementDate()
{
    QSaveFile file(QDir(m_run->fixture.home()).filePath(QStringLiteral("templates/ru/p100_check_payment.tmp")));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("amount=%%amountNum%%\nagreement=%%AGREEMENT%%\ndate=%%agreement_date%%\n");
    QVERIFY(file.commit());
    Provider provider = withField(dealProvider(), QStringLiteral("agreement"), QStringLiteral("text"), QStringLiteral("A-77"));
    provider = withField(provider, QStringLiteral("agreement_date"), QStringLiteral("text"), QStringLiteral("01.02.2026"));
    DialogWidget* page = confirmation(provider, 100);
    QVERIFY(page);
    emit page->buttonClicked();
    QCOMPARE(m_receipts->fiscalTexts(),
             QStringList{QStringLiteral("amount=100.00\nagreement=A-77\ndate=%%agreement_date%%\n")});
}

QTEST_MAIN(TestVelmontScheme)

#include "tst_velmontscheme.moc"
