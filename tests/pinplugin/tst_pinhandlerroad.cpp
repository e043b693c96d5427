#include "pintest.h"

#include <support/eventwaits.h>

#include <handlerfixture.h>
#include <pin/pinscheme.h>
#include <pelmorahandler/pelmorahandler.h>

#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <common/settingkey.h>
#include <forms/customcombobox.h>
#include <forms/dialogwidget.h>
#include <forms/listpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>

#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;

namespace {

// The receipt template in the fixture's folder, the program's folder beside
// it, as the standard template lookup reads "../templates/".
bool placeReceiptTemplate(HandlerFixture& f)
{
    QDir home(f.home());
    if (!home.mkpath(QStringLiteral("app")) || !home.mkpath(QStringLiteral("templates/ru")))
        return false;
    QFile file(home.filePath(QStringLiteral("templates/ru/check_payment.tmp")));
    if (!file.open(QIODevice::WriteOnly) || file.write(SchemeFixture::receiptTemplate().toUtf8()) < 0)
        return false;
    f.settings->values.insert(SettingKey::InterfaceLanguage, QStringLiteral("ru"));
    return QDir::setCurrent(home.filePath(QStringLiteral("app")));
}

} // namespace

// The vouchers question and the sale on the road a user has: the real
// handler signs the requests, the HTTP client carries them over loopback to
// the fake gateway, and the handler hands the parsed answers to the scheme
// and the database.
class TestPinHandlerRoad : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void vouchersThroughTheGateway_data();
    void vouchersThroughTheGateway();
    void voucherSoldThroughTheGateway();

private:
    QString m_current;
};

void TestPinHandlerRoad::initTestCase()
{
    m_current = QDir::currentPath();
}

void TestPinHandlerRoad::cleanup()
{
    QDir::setCurrent(m_current);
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

void TestPinHandlerRoad::voucherSoldThroughTheGateway()
{
    const QString pin = QStringLiteral("5521-7730-0419");
    PinTest::LogWatch logs;
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    QVERIFY(f.exec(QStringLiteral("users"), QStringLiteral("UPDATE users SET balance=1000 WHERE userId=11")));
    QVERIFY(placeReceiptTemplate(f));
    f.gateway.setDataReply(QStringLiteral("vouchers"),
                           QStringLiteral("<vouchers><voucher face=\"100\" airtime=\"100 min\"/></vouchers>"));
    f.gateway.setPaymentParameters(
        QStringLiteral("101"),
        {qMakePair(QStringLiteral("voucher"),
                   QStringLiteral("{\"airtime\":\"100 min\",\"PIN\":\"%1\",\"face\":\"100\"}").arg(pin))});
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>(f.handler, [](QObject*) {}));

    PinScheme scheme;
    scheme.setUserId(11);
    scheme.setUserCurrencyId(643);
    // A provider the gateway's catalogue has.
    Provider provider = PinTest::voucherProvider();
    provider.providerId = QStringLiteral("101");
    scheme.setProvider(provider);
    ProcessHost host;
    host.attach(&scheme);
    QSignalSpy printed(&scheme, &AbstractPaymentProcess::printReceipt);
    QSignalSpy finished(&scheme, &OperationFlow::processFinished);
    QVERIFY(scheme.start());
    QVERIFY(f.flush(1));
    auto* form = host.current<PaymentWidget>();
    QVERIFY(form);
    enter(form, QStringLiteral("account"), QStringLiteral("9161234567"));
    emit form->buttonClicked();
    QCOMPARE(f.state(1, 11), QStringLiteral("PsPrepared"));

    // The handler's next cycle sends the payment; the gateway pays it and
    // returns the voucher with it.
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(1, 11), QStringLiteral("PsComplete"));
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(printed.size(), 1);
    const auto receipt = printed.first().first().value<PrintablePaymentReceipt>();
    QVERIFY2(receipt.text.contains(QStringLiteral("\n   Voucher\nairtime:  100 min\nPIN:  %1\n").arg(pin)),
             qPrintable(receipt.text));
    // The request and reply bodies were logged, the PIN in none of them.
    // Its value shows as stars, as long as it was; what the voucher says of
    // itself stays.
    QVERIFY(logs.carries(QStringLiteral("<parameter name=\"voucher\">{&quot;airtime&quot;:&quot;100 min&quot;,"
                                        "&quot;PIN&quot;:&quot;**************&quot;,&quot;face&quot;:&quot;100&quot;}")));
    QVERIFY(!logs.carries(pin));
}

QTEST_MAIN(TestPinHandlerRoad)

#include "tst_pinhandlerroad.moc"
