#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>

#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;
using namespace TestSupport;

namespace {

// Polls and the finish take real seconds: generous limits for the waits.
const int outcomeWaitMs = 15000;

} // namespace

// The bank and the card transfer plug-ins as the program loads them: the
// same road, from the identification to the receipt.
class TestTransferPlugins : public QObject
{
    Q_OBJECT

private slots:
    void checkedTransferRoad_data();
    void checkedTransferRoad();
};

void TestTransferPlugins::checkedTransferRoad_data()
{
    QTest::addColumn<QString>("plugin");
    QTest::newRow("bank") << QStringLiteral("banktransfer");
    QTest::newRow("card") << QStringLiteral("cardtransfer");
}

void TestTransferPlugins::checkedTransferRoad()
{
    QFETCH(QString, plugin);
    SchemeFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
    fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    QSharedPointer<FakeIdentificationCheck> identification(new FakeIdentificationCheck);
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), identification);
    auto* scheme = qobject_cast<AbstractPaymentProcess*>(loadBuiltPlugin(plugin).data());
    QVERIFY(scheme);
    ProcessHost host;
    host.attach(scheme);
    QSignalSpy printed(scheme, &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(scheme, &OperationFlow::processFinished);
    Provider provider = checkProvider();
    for (const char* name : {"fname", "lname", "mname", "phone", "PersonId"})
        provider = withField(provider, QLatin1String(name), QStringLiteral("text"));
    scheme->setUserId(operatorId);
    scheme->setUserCurrencyId(643);
    scheme->setProvider(provider);

    QVERIFY(scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(host.current<PaymentWidget>(), outcomeWaitMs);
    PaymentWidget* checking = host.current<PaymentWidget>();
    QVERIFY(checking->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("lname"))->isReadOnly());
    enter(checking, QStringLiteral("account"), QStringLiteral("5550"));
    amountEditor(checking)->amountSpinBox()->setValue(100);
    QCOMPARE(checking->buttonText(), QStringLiteral("Check"));
    emit checking->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(host.shown.size(), 2, outcomeWaitMs);

    PaymentWidget* checked = host.current<PaymentWidget>();
    QVERIFY(checked);
    QCOMPARE(checked->buttonText(), QStringLiteral("Pay"));
    emit checked->buttonClicked();
    QVERIFY(finished.wait(outcomeWaitMs));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|95.00|5.00|")});
    QCOMPARE(printed.count(), 1);
    QCOMPARE(printed.first().first().value<PrintablePaymentReceipt>().text,
             QStringLiteral("Mobile top-up\nAccount: 5550\nfname: Ivan\nlname: Petrov\nmname: Sergeevich\n"
                            "phone: 9161234567\nPersonId: P-1001\n\nAmount: 100.00 RUB\n"));
}

QTEST_MAIN(TestTransferPlugins)

#include "tst_transferplugins.moc"
