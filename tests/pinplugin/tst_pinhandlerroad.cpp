#include "pintest.h"

#include <handlerfixture.h>
#include <pin/pinscheme.h>
#include <pelmorahandler/pelmorahandler.h>

#include <common/instanceholder.h>
#include <forms/customcombobox.h>
#include <forms/dialogwidget.h>
#include <forms/listpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>

#include <QtTest>

using namespace SchemeTest;

// The vouchers question on the road a user has: the real handler signs it,
// the HTTP client carries it over loopback to the fake gateway, and the
// handler hands the parsed answer to the scheme.
class TestPinHandlerRoad : public QObject
{
    Q_OBJECT

private slots:
    void cleanup();

    void vouchersThroughTheGateway_data();
    void vouchersThroughTheGateway();
};

void TestPinHandlerRoad::cleanup()
{
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>());
}

void TestPinHandlerRoad::vouchersThroughTheGateway_data()
{
    QTest::addColumn<bool>("refused");
    QTest::addColumn<QStringList>("offered");

    QTest::newRow("vouchers on offer") << false << QStringList{"100", "500"};
    QTest::newRow("refused by the gateway") << true << QStringList();
}

void TestPinHandlerRoad::vouchersThroughTheGateway()
{
    QFETCH(bool, refused);
    QFETCH(QStringList, offered);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setDataReply(QStringLiteral("vouchers"),
                           QStringLiteral("<vouchers><voucher face=\"100\" airtime=\"100 min\"/>"
                                          "<voucher face=\"500\" airtime=\"500 min\"/></vouchers>"));
    if (refused)
        f.gateway.answerNextWithResult(1, RequestResultCode::AccessDenied, true, QStringLiteral("Refused"));
    // The fixture owns the handler; the registry only lends it.
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>(f.handler, [](QObject*) {}));

    PinScheme scheme;
    scheme.setUserId(11);
    scheme.setUserCurrencyId(643);
    scheme.setProvider(PinTest::voucherProvider());
    ProcessHost host;
    host.attach(&scheme);
    QVERIFY(scheme.start());
    QCOMPARE(host.shown.size(), 1);

    QVERIFY(f.flush(1));
    QCOMPARE(f.gateway.exchanges().size(), 1);
    QCOMPARE(f.gateway.exchanges().first().command, QStringLiteral("vouchers"));
    QCOMPARE(host.shown.size(), 2);
    if (refused) {
        auto* error = host.current<DialogWidget>();
        QVERIFY(error);
        QCOMPARE(error->text(), QStringLiteral("Process error"));
        return;
    }
    auto* form = host.current<PaymentWidget>();
    QVERIFY(form);
    auto* list = qobject_cast<ListPaymentFieldView*>(
        form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("nomination")));
    QVERIFY(list);
    QStringList shown;
    for (int i = 0; i < list->comboBox()->count(); ++i)
        shown << list->comboBox()->itemText(i);
    QCOMPARE(shown, offered);
    QCOMPARE(scheme.minAmount(), 105.0);
}

QTEST_MAIN(TestPinHandlerRoad)

#include "tst_pinhandlerroad.moc"
