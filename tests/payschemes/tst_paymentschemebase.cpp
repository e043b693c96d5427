#include <schemefixture/schemefixture.h>

#include <createmoneytransfer/createmoneytransfer.h>
#include <default/defaultpaymentscheme.h>
#include <electrocity/electrocityscheme.h>
#include <ensp/enspscheme.h>
#include <gisgmp/gisgmpscheme.h>
#include <grantmoneytransfer/grantmoneytransfer.h>
#include <itour/itourscheme.h>
#include <pin/pinscheme.h>

#include <common/paymentstatecode.h>
#include <forms/dialogwidget.h>
#include <forms/paymentwidget.h>

#include <QLabel>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace SchemeTest;

using MakeScheme = std::function<PaymentSchemeBase*()>;
Q_DECLARE_METATYPE(MakeScheme)

namespace {

// Polls take real seconds: a generous limit for the waits.
const int outcomeWaitMs = 15000;

} // namespace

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
    // A search that the gateway answers with nothing, refuses or leaves
    // unanswered ends in the error form; its "Close" ends the run without
    // success, with nothing printed and the check-only payment stored.
    void failedSearchEndsWithClose_data();
    void failedSearchEndsWithClose();
    // A run stopped halfway leaves nothing to the next one on the same
    // object: a close after the stop ends nothing, the next run starts and
    // its close ends it once without success; nothing is stored or printed.
    void stoppedRunLeavesTheNextOneClean_data();
    void stoppedRunLeavesTheNextOneClean();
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

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(plainProvider());

    Payment stored;
    stored.ptId = ptId;
    stored.userId = operatorId;
    stored.amount = amount;
    stored.provider = plainProvider();
    QVERIFY(!run.scheme->repeatPayment(stored));
    QVERIFY(!run.scheme->duplicatePayment(stored));
    QVERIFY(run.host.shown.isEmpty());
    QVERIFY(run.fixture.payments().isEmpty());
    QVERIFY(run.fixture.gateway()->takenCommands().isEmpty());
    QCOMPARE(run.finished.count(), 0);
    QVERIFY(run.scheme->stop());
}

void TestPaymentSchemeBase::failedSearchEndsWithClose_data()
{
    QTest::addColumn<MakeScheme>("make");
    // The find form's fields with what the operator enters.
    QTest::addColumn<QVariantMap>("entries");
    QTest::addColumn<int>("state");
    QTest::addColumn<QString>("gatewayText");
    QTest::addColumn<QString>("shown");

    const MakeScheme gisgmp([] { return new GisgmpScheme; });
    const QVariantMap document{{QStringLiteral("doc_type"), QStringLiteral("21")},
                               {QStringLiteral("doc_number"), QStringLiteral("4500 123456")}};
    const MakeScheme itour([] { return new ItourScheme; });
    const QVariantMap contract{{QStringLiteral("account"), QStringLiteral("123456")}};

    const QString nothing = QStringLiteral("Empty attributes received");
    const QString timeout = QStringLiteral("Response waiting timeout");
    QTest::newRow("gisgmp empty attributes") << gisgmp << document << int(PaymentStateCode::PsChecked) << QString()
                                             << nothing;
    QTest::newRow("gisgmp gateway error") << gisgmp << document << int(PaymentStateCode::PsCheckError)
                                          << QStringLiteral("Document <21> unknown")
                                          << QStringLiteral("Document <21> unknown");
    QTest::newRow("gisgmp time-out") << gisgmp << document << int(PaymentStateCode::PsUndefined) << QString()
                                     << timeout;
    QTest::newRow("itour empty attributes") << itour << contract << int(PaymentStateCode::PsChecked) << QString()
                                            << nothing;
    QTest::newRow("itour gateway error") << itour << contract << int(PaymentStateCode::PsCheckError)
                                         << QStringLiteral("Contract <7> not found")
                                         << QStringLiteral("Contract <7> not found");
    QTest::newRow("itour time-out") << itour << contract << int(PaymentStateCode::PsUndefined) << QString()
                                    << timeout;
}

void TestPaymentSchemeBase::failedSearchEndsWithClose()
{
    QFETCH(MakeScheme, make);
    QFETCH(QVariantMap, entries);
    QFETCH(int, state);
    QFETCH(QString, gatewayText);
    QFETCH(QString, shown);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    Provider provider = plainProvider();
    provider.fields.clear();
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        provider = withField(provider, it.key(), QStringLiteral("text"));
    run.scheme->setProvider(provider);
    run.fixture.gateway()->checkAnswer = {PaymentStateCode::CodeId(state), gatewayText, {}};

    QVERIFY(run.scheme->start());
    PaymentWidget* find = run.host.current<PaymentWidget>();
    QVERIFY(find);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        enter(find, it.key(), it.value().toString());
    emit find->buttonClicked();
    // No answer comes: the poller's time-out is what the scheme hears.
    if (state == PaymentStateCode::PsUndefined)
        run.scheme->onCheckingTimeout();
    QTRY_VERIFY_WITH_TIMEOUT(run.host.current<DialogWidget>(), outcomeWaitMs);

    DialogWidget* error = run.host.current<DialogWidget>();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), shown);
    QCOMPARE(error->getTextLabel()->textFormat(), Qt::PlainText);
    QCOMPARE(error->buttonText(), QStringLiteral("Close"));
    QVERIFY(!error->closeButtonIsVisible());
    QVERIFY(!error->leftButtonIsVisible() && !error->rightButtonIsVisible());

    emit error->buttonClicked();
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), false);
    QCOMPARE(run.printed.count(), 0);
    QCOMPARE(run.fixture.payments().size(), 1);
}

void TestPaymentSchemeBase::stoppedRunLeavesTheNextOneClean_data()
{
    QTest::addColumn<MakeScheme>("make");

    QTest::newRow("default") << MakeScheme([] { return new DefaultPaymentScheme; });
    QTest::newRow("ensp") << MakeScheme([] { return new EnspScheme; });
    QTest::newRow("gisgmp") << MakeScheme([] { return new GisgmpScheme; });
    QTest::newRow("itour") << MakeScheme([] { return new ItourScheme; });
    QTest::newRow("pin") << MakeScheme([] { return new PinScheme; });
    QTest::newRow("electrocity") << MakeScheme([] { return new ElectrocityScheme; });
    QTest::newRow("createmoneytransfer") << MakeScheme([] { return new CreateMoneyTransfer; });
    QTest::newRow("grantmoneytransfer") << MakeScheme([] { return new GrantMoneyTransfer; });
}

void TestPaymentSchemeBase::stoppedRunLeavesTheNextOneClean()
{
    QFETCH(MakeScheme, make);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(plainProvider());

    QVERIFY(run.scheme->start());
    QVERIFY(run.scheme->stop());
    run.scheme->onClose();
    QCOMPARE(run.finished.count(), 0);

    QVERIFY(run.scheme->start());
    QVERIFY(!run.host.shown.isEmpty() || !run.host.subProcesses.isEmpty());
    run.scheme->onClose();
    run.scheme->onClose();
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), false);
    QCOMPARE(run.printed.count(), 0);
    QVERIFY(run.fixture.payments().isEmpty());
}

QTEST_MAIN(TestPaymentSchemeBase)

#include "tst_paymentschemebase.moc"
