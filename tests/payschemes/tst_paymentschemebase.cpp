#include <schemefixture/schemefixture.h>

#include <createmoneytransfer/createmoneytransfer.h>
#include <electrocity/electrocityscheme.h>
#include <gisgmp/gisgmpscheme.h>
#include <grantmoneytransfer/grantmoneytransfer.h>
#include <itour/itourscheme.h>
#include <pin/pinscheme.h>

#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace SchemeTest;

using MakeScheme = std::function<PaymentSchemeBase*()>;
Q_DECLARE_METATYPE(MakeScheme)

// What the schemes built on the shared base do alike, one data row per
// scheme, each in the shared scheme fixture.
class TestPaymentSchemeBase : public QObject
{
    Q_OBJECT

private slots:
    // A stored payment is neither repeated nor duplicated by the schemes
    // that find first, sell once or move money for an identified client:
    // nothing is shown, stored, asked of the gateway or ended.
    void storedPaymentNeitherRepeatedNorDuplicated_data();
    void storedPaymentNeitherRepeatedNorDuplicated();
};

void TestPaymentSchemeBase::storedPaymentNeitherRepeatedNorDuplicated_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<qlonglong>("ptId");
    QTest::addColumn<double>("amount");

    QTest::newRow("gisgmp") << MakeScheme([] { return new GisgmpScheme; }) << 12LL << 105.0;
    QTest::newRow("itour") << MakeScheme([] { return new ItourScheme; }) << 12LL << 100.0;
    QTest::newRow("pin") << MakeScheme([] { return new PinScheme; }) << 1LL << 105.0;
    QTest::newRow("electrocity") << MakeScheme([] { return new ElectrocityScheme; }) << 7LL << 100.0;
    QTest::newRow("createmoneytransfer") << MakeScheme([] { return new CreateMoneyTransfer; }) << 4LL << 0.0;
    QTest::newRow("grantmoneytransfer") << MakeScheme([] { return new GrantMoneyTransfer; }) << 3LL << 0.0;
}

void TestPaymentSchemeBase::storedPaymentNeitherRepeatedNorDuplicated()
{
    QFETCH(MakeScheme, make);
    QFETCH(qlonglong, ptId);
    QFETCH(double, amount);

    SchemeFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
    ProcessHost host;
    QScopedPointer<PaymentSchemeBase> scheme(make());
    scheme->setUserId(operatorId);
    scheme->setUserCurrencyId(643);
    scheme->setProvider(plainProvider());
    host.attach(scheme.data());
    QSignalSpy finished(scheme.data(), &OperationFlow::processFinished);

    Payment stored;
    stored.ptId = ptId;
    stored.userId = operatorId;
    stored.amount = amount;
    stored.provider = plainProvider();
    QVERIFY(!scheme->repeatPayment(stored));
    QVERIFY(!scheme->duplicatePayment(stored));
    QVERIFY(host.shown.isEmpty());
    QVERIFY(fixture.payments().isEmpty());
    QVERIFY(fixture.gateway()->takenCommands().isEmpty());
    QCOMPARE(finished.count(), 0);
    QVERIFY(scheme->stop());
}

QTEST_MAIN(TestPaymentSchemeBase)

#include "tst_paymentschemebase.moc"
