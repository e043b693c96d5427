#include <schemefixture/dealprovider.h>
#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>

#include <createmoneytransfer/createmoneytransfer.h>
#include <deal/dealscheme.h>
#include <deal/splitpaymentwidget.h>
#include <default/defaultpaymentscheme.h>
#include <electrocity/electrocityscheme.h>
#include <ensp/enspscheme.h>
#include <gisgmp/gisgmpscheme.h>
#include <grantmoneytransfer/grantmoneytransfer.h>
#include <itour/itourscheme.h>
#include <pin/pinscheme.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/paymentstatecode.h>
#include <forms/basewidget.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentwidget.h>

#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>

using namespace SchemeTest;

using MakeScheme = std::function<PaymentSchemeBase*()>;
Q_DECLARE_METATYPE(MakeScheme)
// Drives a run from its start to the step that moves the money and ends
// the run, as the operator does.
using PayRoad = std::function<void(SchemeRun<PaymentSchemeBase>&)>;
Q_DECLARE_METATYPE(PayRoad)

namespace {

// Polls take real seconds: a generous limit for the waits.
const int outcomeWaitMs = 15000;
// Longer than the second after which a paid run ends.
const int pastTheFinishMs = 1500;

PaymentWidget* paymentForm(SchemeRun<PaymentSchemeBase>& run)
{
    return run.host.current<PaymentWidget>();
}

// Waits for a payment form other than the one given; null when none came.
PaymentWidget* nextPaymentForm(SchemeRun<PaymentSchemeBase>& run, PaymentWidget* last)
{
    const auto changed = [&] { return paymentForm(run) && paymentForm(run) != last; };
    return QTest::qWaitFor(changed, outcomeWaitMs) ? paymentForm(run) : nullptr;
}

void payPlain(SchemeRun<PaymentSchemeBase>& run)
{
    run.scheme->setProvider(plainProvider());
    QVERIFY(run.scheme->start());
    PaymentWidget* form = paymentForm(run);
    QVERIFY(form);
    enter(form, QStringLiteral("account"), QStringLiteral("123456"));
    amountEditor(form)->amountSpinBox()->setValue(100);
    emit form->buttonClicked();
}

void payStateCharge(SchemeRun<PaymentSchemeBase>& run)
{
    Provider provider = plainProvider();
    provider.fields.clear();
    for (const char* name : {"doc_type", "doc_number", "fio", "birth_date", "bill_number"})
        provider = withField(provider, QLatin1String(name), QStringLiteral("text"));
    run.scheme->setProvider(provider);
    const AttributeList bills = readAttributeFile(QStringLiteral(GISGMP_TEST_DATA "/two_bills.json"));
    QVERIFY(!bills.isEmpty());
    run.fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), bills};

    QVERIFY(run.scheme->start());
    PaymentWidget* find = paymentForm(run);
    QVERIFY(find);
    enter(find, QStringLiteral("doc_type"), QStringLiteral("21"));
    enter(find, QStringLiteral("doc_number"), QStringLiteral("4500 123456"));
    emit find->buttonClicked();
    PaymentWidget* info = nextPaymentForm(run, find);
    QVERIFY(info);
    emit info->buttonClicked();
    PaymentWidget* pay = paymentForm(run);
    QVERIFY(pay && pay != info);
    enter(pay, QStringLiteral("fio"), QStringLiteral("Ivanov Ivan"));
    enter(pay, QStringLiteral("birth_date"), QStringLiteral("01.02.1980"));
    emit pay->buttonClicked();
}

void payContract(SchemeRun<PaymentSchemeBase>& run)
{
    run.scheme->setProvider(plainProvider());
    const AttributeList contract = readAttributeFile(QStringLiteral(ITOUR_TEST_DATA "/contract.json"));
    QVERIFY(!contract.isEmpty());
    run.fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), contract};
    QVERIFY(run.fixture.db()->updateBalance(643, 0, 100000, operatorId));

    QVERIFY(run.scheme->start());
    PaymentWidget* find = paymentForm(run);
    QVERIFY(find);
    enter(find, QStringLiteral("account"), QStringLiteral("123456"));
    emit find->buttonClicked();
    PaymentWidget* pay = nextPaymentForm(run, find);
    QVERIFY(pay);
    emit pay->buttonClicked();
}

void payDeal(SchemeRun<PaymentSchemeBase>& run)
{
    run.scheme->setProvider(dealProvider());
    QVERIFY(run.scheme->start());
    PaymentWidget* fields = paymentForm(run);
    QVERIFY(fields);
    enter(fields, QStringLiteral("account"), QStringLiteral("18"));
    emit fields->buttonClicked();
    auto* amounts = dynamic_cast<SplitPaymentWidget*>(paymentForm(run));
    QVERIFY(amounts);
    amounts->dealAmountSpinBox()->setValue(250);
    emit amounts->buttonClicked();
    auto* confirmation = run.host.current<DialogWidget>();
    QVERIFY(confirmation);
    emit confirmation->buttonClicked();
}

void createTransfer(SchemeRun<PaymentSchemeBase>& run)
{
    Provider provider = plainProvider();
    provider.paySchemas = QStringList{QStringLiteral("createmoneytransfer")};
    run.scheme->setProvider(withField(provider, QStringLiteral("PhoneSender"), QStringLiteral("number")));
    QVERIFY(run.scheme->start());
    PaymentWidget* input = nextPaymentForm(run, nullptr);
    QVERIFY(input);
    enter(input, QStringLiteral("account"), QStringLiteral("40817810"));
    emit input->buttonClicked();
    PaymentWidget* sum = paymentForm(run);
    QVERIFY(sum && sum != input);
    amountEditor(sum)->toPaySpinBox()->setValue(500);
    emit sum->buttonClicked();
    auto* done = run.host.current<DialogWidget>();
    QVERIFY(done);
    emit done->buttonClicked();
}

struct PayRoadRow {
    const char* name;
    MakeScheme make;
    PayRoad pay;
};

// The schemes that move money: how each is made and paid.
QList<PayRoadRow> payRoads()
{
    return {{"default", [] { return new DefaultPaymentScheme; }, payPlain},
            {"ensp", [] { return new EnspScheme; }, payPlain},
            {"gisgmp", [] { return new GisgmpScheme; }, payStateCharge},
            {"itour", [] { return new ItourScheme; }, payContract},
            {"deal", [] { return new DealScheme; }, payDeal},
            {"createmoneytransfer", [] { return new CreateMoneyTransfer; }, createTransfer}};
}

// One row per scheme that moves money.
void addPayRoadRows()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<PayRoad>("pay");
    for (const PayRoadRow& road : payRoads())
        QTest::newRow(road.name) << road.make << road.pay;
}

} // namespace

// What the schemes built on the shared base do alike, one data row per
// scheme, each in the shared scheme fixture.
class TestPaymentSchemeBase : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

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
    // A paid run's success belongs to it: stopped within the second before
    // it ends, it never reports success, and a run started then on the same
    // object is not ended by it.
    void finishBelongsToItsRun_data();
    void finishBelongsToItsRun();
    // A run that moved money but whose receipt could not be built (no
    // template) tells it; "Close" ends it with success, once.
    void missingReceiptIsTold_data();
    void missingReceiptIsTold();
    // A search whose form waits while the gateway does not answer ends when
    // the wait runs out, once: the error form, whose "Close" ends the run.
    void unansweredSearchEndsWithTheWait_data();
    void unansweredSearchEndsWithTheWait();

private:
    // The stand-in "checkidentification" of the money-transfer creation.
    QSharedPointer<FakeIdentificationCheck> m_identification;
};

void TestPaymentSchemeBase::init()
{
    m_identification.reset(new FakeIdentificationCheck);
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), m_identification);
}

void TestPaymentSchemeBase::cleanup()
{
    BaseWidget::setWaitSecondLength(1000);
    m_identification.reset();
}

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

void TestPaymentSchemeBase::finishBelongsToItsRun_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<PayRoad>("pay");
    QTest::addColumn<bool>("startAgain");
    for (const PayRoadRow& road : payRoads()) {
        QTest::addRow("%s stopped", road.name) << road.make << road.pay << false;
        QTest::addRow("%s started again", road.name) << road.make << road.pay << true;
    }
}

void TestPaymentSchemeBase::finishBelongsToItsRun()
{
    QFETCH(MakeScheme, make);
    QFETCH(PayRoad, pay);
    QFETCH(bool, startAgain);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    pay(run);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!run.fixture.payments().isEmpty());
    QVERIFY(run.printed.count() > 0);
    QCOMPARE(run.finished.count(), 0);

    QVERIFY(run.scheme->stop());
    if (startAgain)
        QVERIFY(run.scheme->start());
    QTest::qWait(pastTheFinishMs);
    QCOMPARE(run.finished.count(), 0);
    QCOMPARE(run.scheme->isActive(), startAgain);
    if (!startAgain)
        return;
    run.scheme->onClose();
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), false);
}

void TestPaymentSchemeBase::missingReceiptIsTold_data()
{
    addPayRoadRows();
}

void TestPaymentSchemeBase::missingReceiptIsTold()
{
    QFETCH(MakeScheme, make);
    QFETCH(PayRoad, pay);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    QVERIFY(QDir(QDir(run.fixture.home()).filePath(QStringLiteral("templates"))).removeRecursively());
    pay(run);
    if (QTest::currentTestFailed())
        return;
    QVERIFY(!run.fixture.payments().isEmpty());
    QCOMPARE(run.printed.count(), 0);

    auto* notice = run.host.current<DialogWidget>();
    QVERIFY(notice);
    QCOMPARE(notice->title(), QStringLiteral("Receipt not printed"));
    QCOMPARE(notice->text(), QStringLiteral("The payment is made, but its receipt was not printed: the receipt "
                                            "template is missing or cannot be read. Print its copy from the "
                                            "payment's details."));
    QCOMPARE(notice->buttonText(), QStringLiteral("Close"));
    QVERIFY(!notice->closeButtonIsVisible());
    // Nothing but the operator's "Close" ends the run.
    run.scheme->onClose();
    QCOMPARE(run.finished.count(), 0);

    emit notice->buttonClicked();
    emit notice->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, outcomeWaitMs);
    QCOMPARE(run.finished.first().first().toBool(), true);
    QVERIFY(!run.scheme->isActive());
}

void TestPaymentSchemeBase::unansweredSearchEndsWithTheWait_data()
{
    QTest::addColumn<MakeScheme>("make");

    QTest::newRow("itour") << MakeScheme([] { return new ItourScheme; });
    QTest::newRow("electrocity") << MakeScheme([] { return new ElectrocityScheme; });
}

void TestPaymentSchemeBase::unansweredSearchEndsWithTheWait()
{
    QFETCH(MakeScheme, make);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(plainProvider());
    // The form's seconds are short; the check's polls are not.
    BaseWidget::setWaitSecondLength(2);
    QVERIFY(run.scheme->start());
    PaymentWidget* find = paymentForm(run);
    QVERIFY(find);
    enter(find, QStringLiteral("account"), QStringLiteral("123456"));
    emit find->buttonClicked();
    QVERIFY(find->isWaitState() && find->isWaitTimeoutPending());

    QTRY_VERIFY_WITH_TIMEOUT(run.host.current<DialogWidget>(), outcomeWaitMs);
    DialogWidget* error = run.host.current<DialogWidget>();
    QCOMPARE(error->title(), QStringLiteral("Error"));
    QCOMPARE(error->text(), QStringLiteral("Response waiting timeout"));
    const int shown = run.host.shown.size();
    QTest::qWait(100);
    QCOMPARE(run.host.shown.size(), shown);
    QCOMPARE(run.fixture.payments().size(), 1);

    emit error->buttonClicked();
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), false);
}

QTEST_MAIN(TestPaymentSchemeBase)

#include "tst_paymentschemebase.moc"
