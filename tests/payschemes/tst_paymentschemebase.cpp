#include <schemefixture/dealprovider.h>
#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>

#include <banktransfer/banktransferscheme.h>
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
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/basewidget.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/identifiedclient.h>

#include <QDate>
#include <QDir>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QScopedPointer>
#include <QSignalSpy>
#include <QtTest>

#include <functional>
#include <optional>

using namespace SchemeTest;

using MakeScheme = std::function<PaymentSchemeBase*()>;
Q_DECLARE_METATYPE(MakeScheme)
// Drives a run from its start to the step that moves the money and ends
// the run, as the operator does.
using PayRoad = std::function<void(SchemeRun<PaymentSchemeBase>&)>;
Q_DECLARE_METATYPE(PayRoad)
// Drives a run from its start to the form that pays; null when it did not
// come.
using PayFormRoad = std::function<PaymentWidget*(SchemeRun<PaymentSchemeBase>&)>;
Q_DECLARE_METATYPE(PayFormRoad)

namespace {

// Polls take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;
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

// Waits for the first form shown after the first `shown` ones; null when
// none came.
QWidget* nextShown(SchemeRun<PaymentSchemeBase>& run, int shown)
{
    const auto came = [&] { return run.host.shown.size() > shown; };
    return QTest::qWaitFor(came, outcomeWaitMs) ? run.host.shown.at(shown).data() : nullptr;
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

// The provider of the state charges: the document and payer fields as the
// catalogue has them.
Provider stateChargeProvider()
{
    Provider provider = plainProvider();
    provider.fields.clear();
    for (const char* name : {"doc_type", "doc_number", "fio", "birth_date", "bill_number"})
        provider = withField(provider, QLatin1String(name), QStringLiteral("text"));
    return provider;
}

// Searches by a document, takes the first of the two bills found and enters
// the payer: the pay form of 105 (100 and 5 commission); null when it did not
// come.
PaymentWidget* billPayForm(SchemeRun<PaymentSchemeBase>& run)
{
    run.scheme->setProvider(stateChargeProvider());
    const AttributeList bills = readAttributeFile(QStringLiteral(GISGMP_TEST_DATA "/two_bills.json"));
    if (bills.isEmpty())
        return nullptr;
    run.fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), bills};
    if (!run.scheme->start())
        return nullptr;
    PaymentWidget* find = paymentForm(run);
    if (!find)
        return nullptr;
    enter(find, QStringLiteral("doc_type"), QStringLiteral("21"));
    enter(find, QStringLiteral("doc_number"), QStringLiteral("4500 123456"));
    emit find->buttonClicked();
    PaymentWidget* info = nextPaymentForm(run, find);
    if (!info)
        return nullptr;
    emit info->buttonClicked();
    PaymentWidget* pay = paymentForm(run);
    if (!pay || pay == info)
        return nullptr;
    enter(pay, QStringLiteral("fio"), QStringLiteral("Ivanov Ivan"));
    enter(pay, QStringLiteral("birth_date"), QStringLiteral("01.02.1980"));
    return pay;
}

// Searches for a contract whose sum due is 1000 on the provider given: the
// pay form; null when it did not come.
PaymentWidget* contractPayForm(SchemeRun<PaymentSchemeBase>& run, const Provider& provider)
{
    run.scheme->setProvider(provider);
    const AttributeList contract = readAttributeFile(QStringLiteral(ITOUR_TEST_DATA "/contract.json"));
    if (contract.isEmpty())
        return nullptr;
    run.fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), contract};
    if (!run.scheme->start())
        return nullptr;
    PaymentWidget* find = paymentForm(run);
    if (!find)
        return nullptr;
    enter(find, QStringLiteral("account"), QStringLiteral("123456"));
    emit find->buttonClicked();
    return nextPaymentForm(run, find);
}

// The contract provider with its limits.
Provider contractProvider(double minimum, double maximum)
{
    Provider provider = plainProvider();
    provider.minAmount = minimum;
    provider.maxAmount = maximum;
    return provider;
}

void payStateCharge(SchemeRun<PaymentSchemeBase>& run)
{
    PaymentWidget* pay = billPayForm(run);
    QVERIFY(pay);
    emit pay->buttonClicked();
}

void payContract(SchemeRun<PaymentSchemeBase>& run)
{
    QVERIFY(run.fixture.db()->updateBalance(643, 0, 100000, operatorId));
    PaymentWidget* pay = contractPayForm(run, plainProvider());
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
    // The search form of the schemes that find first: "Find" once its fields
    // are valid; a search stores one check-only payment of the provider's
    // minimum with the fields searched, whatever the clicks, and the form
    // waits for the answer.
    void searchStoresOneCheck_data();
    void searchStoresOneCheck();
    // A stored payment repeated or duplicated starts at once on its form, with
    // nobody identified again and the identity it carries locked: a repeat
    // pays the amount as it was, with its own receipt, a duplicate is a new
    // payment whose amount may change.
    void storedPaymentRepeatedOrDuplicated_data();
    void storedPaymentRepeatedOrDuplicated();
    // The precheck of a found debt is offered as the setting says; each press
    // prints it as the form stands, and nothing is stored or locked.
    void precheckStoresNothing_data();
    void precheckStoresNothing();
    // A payment that cannot be stored ends the run: the payments stored
    // before it stand, printed, and are named; nothing is paid again.
    void failedStoreKeepsEarlierPieces_data();
    void failedStoreKeepsEarlierPieces();
    // A client identified for a run (handed over by the process whose
    // payment the scheme makes) goes with every payment the run stores, its
    // checks too, as service fields; a run stopped forgets him.
    void identifiedClientGoesWithTheRunsPayments_data();
    void identifiedClientGoesWithTheRunsPayments();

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
    // No answer comes: the poller's time-out is what the scheme hears, at once.
    std::optional<QuickPolls> quickPolls;
    if (state == PaymentStateCode::PsUndefined)
        quickPolls.emplace();

    QVERIFY(run.scheme->start());
    PaymentWidget* find = run.host.current<PaymentWidget>();
    QVERIFY(find);
    for (auto it = entries.cbegin(); it != entries.cend(); ++it)
        enter(find, it.key(), it.value().toString());
    emit find->buttonClicked();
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
    QWidget* stopped = nextShown(run, 0);
    QVERIFY(stopped);
    QVERIFY(run.scheme->stop());
    // The stopped run's form, closed afterwards.
    QVERIFY(press(stopped, "pushButtonClose"));
    QCOMPARE(run.finished.count(), 0);

    const int shownBefore = run.host.shown.size();
    QVERIFY(run.scheme->start());
    QVERIFY(run.host.shown.size() > shownBefore || !run.host.subProcesses.isEmpty());
    QWidget* next = nextShown(run, shownBefore);
    QVERIFY(next);
    QVERIFY(press(next, "pushButtonClose"));
    QVERIFY(press(next, "pushButtonClose"));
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
    const int shownBefore = run.host.shown.size();
    if (startAgain)
        QVERIFY(run.scheme->start());
    QVERIFY(TestSupport::fireTimersDueWithin(pastTheFinishMs));
    QCOMPARE(run.finished.count(), 0);
    QCOMPARE(run.scheme->isActive(), startAgain);
    if (!startAgain)
        return;
    QVERIFY(press(nextShown(run, shownBefore), "pushButtonClose"));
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
    QCOMPARE(notice->text(), QStringLiteral("The payment is stored, but its receipt was not printed: the receipt "
                                            "template is missing or cannot be read. The receipt stays due: open the "
                                            "payment in today's payments or in the notice above them and press "
                                            "\"Print the receipt\"; the button is there once the gateway has made "
                                            "the payment."));
    QCOMPARE(notice->buttonText(), QStringLiteral("Close"));
    QVERIFY(!notice->closeButtonIsVisible());
    // Nothing but the operator's "Close" ends the run, not a late close of a
    // form shown before.
    for (const QPointer<QWidget>& shown : qAsConst(run.host.shown)) {
        auto* form = qobject_cast<BaseWidget*>(shown.data());
        if (form && form != notice)
            emit form->closeButtonClicked();
    }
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
    QVERIFY(TestSupport::fireTimersDueWithin(100));
    QCOMPARE(run.host.shown.size(), shown);
    QCOMPARE(run.fixture.payments().size(), 1);

    emit error->buttonClicked();
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), false);
}

void TestPaymentSchemeBase::searchStoresOneCheck_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<Provider>("provider");
    // The fields the form asks for, all required, in order.
    QTest::addColumn<QStringList>("fields");
    // "name=value" typed in order: only the last one makes the form valid.
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QString>("checkRow");
    QTest::addColumn<QStringList>("storedFields");

    QTest::newRow("gisgmp") << MakeScheme([] { return new GisgmpScheme; }) << stateChargeProvider()
                            << QStringList{QStringLiteral("doc_type"), QStringLiteral("doc_number")}
                            << QStringList{QStringLiteral("doc_type=21"), QStringLiteral("doc_number=4500 123456")}
                            << QStringLiteral("1|1|PsPrepared|10.00|5.00|")
                            << QStringList{QStringLiteral("doc_type=21"), QStringLiteral("doc_number=4500 123456")};
    QTest::newRow("itour") << MakeScheme([] { return new ItourScheme; }) << contractProvider(10, 1000)
                           << QStringList{QStringLiteral("account")}
                           << QStringList{QStringLiteral("account=12ab"), QStringLiteral("account=123456")}
                           << QStringLiteral("1|1|PsPrepared|10.00|0.00|")
                           << QStringList{QStringLiteral("account=123456")};
}

void TestPaymentSchemeBase::searchStoresOneCheck()
{
    QFETCH(MakeScheme, make);
    QFETCH(Provider, provider);
    QFETCH(QStringList, fields);
    QFETCH(QStringList, typed);
    QFETCH(QString, checkRow);
    QFETCH(QStringList, storedFields);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(provider);
    QVERIFY(run.scheme->start());
    PaymentWidget* find = paymentForm(run);
    QVERIFY(find);
    QCOMPARE(find->buttonText(), QStringLiteral("Find"));
    QCOMPARE(find->helpId(), 90);
    QVERIFY(find->closeButtonIsVisible());
    const FieldList asked = find->paymentFieldListView()->fields();
    QCOMPARE(asked.size(), fields.size());
    for (int i = 0; i < fields.size(); ++i) {
        QCOMPARE(asked.at(i).name, fields.at(i));
        QVERIFY2(asked.at(i).required, qPrintable(fields.at(i)));
    }
    QVERIFY(!find->isButtonEnable());
    for (int i = 0; i < typed.size(); ++i) {
        enter(find, typed.at(i).section(QLatin1Char('='), 0, 0), typed.at(i).section(QLatin1Char('='), 1));
        QCOMPARE(find->isButtonEnable(), i == typed.size() - 1);
    }

    emit find->buttonClicked();
    emit find->buttonClicked();
    QCOMPARE(run.fixture.payments(), QStringList{checkRow});
    QCOMPARE(run.fixture.storedFields(1), storedFields);
    QVERIFY(find->isWaitState());
    // Nobody answers: the check stops with the run.
    QVERIFY(run.scheme->stop());
}

void TestPaymentSchemeBase::storedPaymentRepeatedOrDuplicated_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<bool>("repeat");
    QTest::addColumn<Provider>("stored");
    // Field values the form shows, the fields it locks and those it leaves
    // to the operator.
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QStringList>("locked");
    QTest::addColumn<QStringList>("editable");
    // What the operator then types: an account and an amount, none when empty or 0.
    QTest::addColumn<QString>("typedAccount");
    QTest::addColumn<double>("typedAmount");
    QTest::addColumn<QString>("storedRow");

    Provider plain = plainProvider();
    plain.setFieldValue(QStringLiteral("account"), QStringLiteral("777"));
    // A transfer's: the client's five fields, three of them identified, and a scan.
    Provider transfer = plain;
    for (const char* name : {"fname", "lname", "mname", "phone", "PersonId"})
        transfer = withField(transfer, QLatin1String(name), QStringLiteral("text"));
    transfer = withField(transfer, QStringLiteral("passport"), QStringLiteral("image"));
    transfer.setFieldValue(QStringLiteral("fname"), QStringLiteral("Olga"));
    transfer.setFieldValue(QStringLiteral("lname"), QStringLiteral("Smirnova"));
    transfer.setFieldValue(QStringLiteral("PersonId"), QStringLiteral("P-77"));

    const MakeScheme byDefault([] { return new DefaultPaymentScheme; });
    const MakeScheme byTransfer([] { return new BankTransferScheme; });
    const QVariantMap plainValues{{QStringLiteral("account"), QStringLiteral("777")}};
    const QVariantMap transferValues{{QStringLiteral("account"), QStringLiteral("777")},
                                     {QStringLiteral("fname"), QStringLiteral("Olga")}};
    const QStringList identity{QStringLiteral("fname"), QStringLiteral("lname"), QStringLiteral("PersonId")};
    const QStringList typedByOperator{QStringLiteral("mname"), QStringLiteral("phone"), QStringLiteral("account")};
    const QString repeated = QStringLiteral("1|0|PsPrepared|245.00|5.00|repeat payment 1234");

    QTest::newRow("default repeat") << byDefault << true << plain << plainValues << QStringList()
                                    << QStringList{QStringLiteral("account")} << QString() << 0.0 << repeated;
    QTest::newRow("default duplicate") << byDefault << false << plain << plainValues << QStringList()
                                       << QStringList{QStringLiteral("account")} << QStringLiteral("42") << 300.0
                                       << QStringLiteral("1|0|PsPrepared|294.12|5.88|");
    QTest::newRow("bank transfer repeat") << byTransfer << true << transfer << transferValues << identity
                                          << typedByOperator << QString() << 0.0 << repeated;
    QTest::newRow("bank transfer duplicate") << byTransfer << false << transfer << transferValues << identity
                                             << typedByOperator << QString() << 0.0
                                             << QStringLiteral("1|0|PsPrepared|245.00|5.00|");
}

void TestPaymentSchemeBase::storedPaymentRepeatedOrDuplicated()
{
    QFETCH(MakeScheme, make);
    QFETCH(bool, repeat);
    QFETCH(Provider, stored);
    QFETCH(QVariantMap, values);
    QFETCH(QStringList, locked);
    QFETCH(QStringList, editable);
    QFETCH(QString, typedAccount);
    QFETCH(double, typedAmount);
    QFETCH(QString, storedRow);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(stored);
    Payment source;
    source.ptId = 1234;
    source.userId = operatorId;
    source.amount = 250;
    source.provider = stored;

    QVERIFY(repeat ? run.scheme->repeatPayment(source) : run.scheme->duplicatePayment(source));
    QVERIFY(run.host.subProcesses.isEmpty());
    QVERIFY(m_identification->inputs.isEmpty());
    PaymentWidget* shown = paymentForm(run);
    QVERIFY(shown);
    PaymentFieldListView* fields = shown->paymentFieldListView();
    QVERIFY(fields->isEnabled());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        QCOMPARE(fields->getPaymentFieldViewByName(it.key())->value(), it.value().toString());
    for (const QString& name : qAsConst(locked))
        QVERIFY2(fields->getPaymentFieldViewByName(name)->isReadOnly(), qPrintable(name));
    for (const QString& name : qAsConst(editable))
        QVERIFY2(!fields->getPaymentFieldViewByName(name)->isReadOnly(), qPrintable(name));
    QCOMPARE(amountEditor(shown)->isEnabled(), !repeat);
    QCOMPARE(amountEditor(shown)->amount(), 250.0);
    QCOMPARE(amountEditor(shown)->toPay(), 245.0);

    if (!typedAccount.isEmpty())
        enter(shown, QStringLiteral("account"), typedAccount);
    if (typedAmount > 0)
        amountEditor(shown)->amountSpinBox()->setValue(typedAmount);
    QVERIFY(shown->isButtonEnable());
    emit shown->buttonClicked();
    QCOMPARE(run.fixture.payments(), QStringList{storedRow});
    QCOMPARE(run.fixture.repeats(), repeat ? QStringList{QStringLiteral("1|1234|5")} : QStringList());
    // A repeat's receipt is not fiscal: the first payment's was.
    QCOMPARE(run.printed.count(), 1);
    QCOMPARE(run.printed.first().first().value<PrintablePaymentReceipt>().isFiscal, !repeat);
    QVERIFY(run.finished.wait(outcomeWaitMs));
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), true);
}

void TestPaymentSchemeBase::precheckStoresNothing_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<PayFormRoad>("reach");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<bool>("offered");
    // The amount typed before the precheck (0: the form's own) and the
    // amount it prints.
    QTest::addColumn<double>("amount");
    QTest::addColumn<QString>("printedAmount");
    // A payer field without which no precheck is offered; none when empty.
    QTest::addColumn<QString>("required");
    // Then either an amount above the balance, which prints nothing, or,
    // where the amount is the bill's, the row "Pay" stores after the precheck.
    QTest::addColumn<double>("aboveBalance");
    QTest::addColumn<QString>("paidRow");

    const MakeScheme gisgmp([] { return new GisgmpScheme; });
    const PayFormRoad bill(billPayForm);
    const MakeScheme itour([] { return new ItourScheme; });
    const PayFormRoad contract([](SchemeRun<PaymentSchemeBase>& run) {
        return contractPayForm(run, contractProvider(10, 1000));
    });
    for (const PrecheckSetting& setting : precheckSettings()) {
        QTest::addRow("gisgmp %s", setting.name)
            << gisgmp << bill << setting.value << setting.offered << 0.0 << QStringLiteral("105.00")
            << QStringLiteral("fio") << 0.0 << QStringLiteral("2|0|PsPrepared|100.00|5.00|");
        // The opening 1024.61 pays the sum due of 1000.
        QTest::addRow("itour %s", setting.name) << itour << contract << setting.value << setting.offered << 300.0
                                                << QStringLiteral("300.00") << QString() << 1020.0 << QString();
    }
}

void TestPaymentSchemeBase::precheckStoresNothing()
{
    QFETCH(MakeScheme, make);
    QFETCH(PayFormRoad, reach);
    QFETCH(QString, setting);
    QFETCH(bool, offered);
    QFETCH(double, amount);
    QFETCH(QString, printedAmount);
    QFETCH(QString, required);
    QFETCH(double, aboveBalance);
    QFETCH(QString, paidRow);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.fixture.settings()->values.insert(SettingKey::PrintPrecheck, setting);
    PaymentWidget* pay = reach(run);
    QVERIFY(pay);
    QCOMPARE(pay->secondButtonIsVisible(), offered);
    if (!offered)
        return;
    QCOMPARE(pay->secondButtonText(), QStringLiteral("Print precheck"));
    if (!required.isEmpty()) {
        QVERIFY(pay->isSecondButtonEnable());
        const QString entered = pay->paymentFieldListView()->getPaymentFieldViewByName(required)->value();
        enter(pay, required, QString());
        QVERIFY(!pay->isSecondButtonEnable());
        enter(pay, required, entered);
    }

    // Within the balance: each press prints, nothing is stored or locked.
    if (amount > 0)
        amountEditor(pay)->amountSpinBox()->setValue(amount);
    emit pay->secondButtonClicked();
    emit pay->secondButtonClicked();
    QCOMPARE(run.printed.count(), 2);
    const PrintablePaymentReceipt receipt = run.printed.first().first().value<PrintablePaymentReceipt>();
    QVERIFY(!receipt.isFiscal);
    QCOMPARE(receipt.paymentId, qint64(0));
    QCOMPARE(receipt.amount, printedAmount);
    QCOMPARE(run.fixture.payments().size(), 1);
    QCOMPARE(pay->secondButtonText(), QStringLiteral("Print precheck"));
    QVERIFY(pay->isButtonEnable() && !pay->isWaitState());
    QCOMPARE(paymentForm(run), pay);

    if (aboveBalance > 0) {
        amountEditor(pay)->amountSpinBox()->setValue(aboveBalance);
        emit pay->secondButtonClicked();
        QCOMPARE(run.printed.count(), 2);
        QVERIFY(run.finished.isEmpty());
    }
    if (!paidRow.isEmpty()) {
        emit pay->buttonClicked();
        QCOMPARE(run.fixture.payments().value(1), paidRow);
        QCOMPARE(run.printed.count(), 3);
        QVERIFY(run.printed.last().first().value<PrintablePaymentReceipt>().isFiscal);
    }
}

void TestPaymentSchemeBase::failedStoreKeepsEarlierPieces_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<PayFormRoad>("reach");
    // The amount typed before "Pay" (0: the form's own).
    QTest::addColumn<double>("amount");
    // Rows stored before the refusal, the check-only one first.
    QTest::addColumn<int>("storedRows");
    QTest::addColumn<int>("receipts");
    QTest::addColumn<QString>("message");

    const QString nothingStored = QStringLiteral("Payment was not stored");
    QTest::newRow("gisgmp") << MakeScheme([] { return new GisgmpScheme; }) << PayFormRoad(billPayForm) << 0.0 << 1
                            << 0 << nothingStored;

    // Limits 10..400: 900 is paid in three pieces.
    const MakeScheme itour([] { return new ItourScheme; });
    const PayFormRoad contract([](SchemeRun<PaymentSchemeBase>& run) {
        return contractPayForm(run, contractProvider(10, 400));
    });
    QTest::newRow("itour first piece") << itour << contract << 900.0 << 1 << 0 << nothingStored;
    QTest::newRow("itour second piece") << itour << contract << 900.0 << 2 << 1
                                        << QStringLiteral("Payment 2 of 3 was not stored.\n"
                                                          "Stored, printed and being sent to the provider: No. 2 "
                                                          "(400.00 RUB). Do not take them again.\n"
                                                          "Not paid: 500.00 RUB.");
    QTest::newRow("itour third piece") << itour << contract << 900.0 << 3 << 2
                                       << QStringLiteral("Payment 3 of 3 was not stored.\n"
                                                         "Stored, printed and being sent to the provider: No. 2 "
                                                         "(400.00 RUB), No. 3 (400.00 RUB). Do not take them again.\n"
                                                         "Not paid: 100.00 RUB.");
}

void TestPaymentSchemeBase::failedStoreKeepsEarlierPieces()
{
    QFETCH(MakeScheme, make);
    QFETCH(PayFormRoad, reach);
    QFETCH(double, amount);
    QFETCH(int, storedRows);
    QFETCH(int, receipts);
    QFETCH(QString, message);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    PaymentWidget* pay = reach(run);
    QVERIFY(pay);
    if (amount > 0)
        amountEditor(pay)->amountSpinBox()->setValue(amount);
    QVERIFY(run.fixture.refuseNewPayments(storedRows));
    emit pay->buttonClicked();

    DialogWidget* error = run.host.current<DialogWidget>();
    QVERIFY(error);
    QCOMPARE(error->text(), message);
    QCOMPARE(run.printed.count(), receipts);
    QCOMPARE(run.fixture.payments().size(), storedRows);
    emit pay->buttonClicked();
    QCOMPARE(run.fixture.payments().size(), storedRows);

    // Pieces that stand moved money: the run ends with success.
    emit error->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(run.finished.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(run.finished.first().first().toBool(), receipts > 0);
    QCOMPARE(run.printed.count(), receipts);
}

void TestPaymentSchemeBase::identifiedClientGoesWithTheRunsPayments_data()
{
    QTest::addColumn<MakeScheme>("make");
    QTest::addColumn<PayRoad>("pay");
    QTest::addColumn<bool>("stoppedFirst");
    // The money transfer identifies its own sender.
    for (const PayRoadRow& road : payRoads()) {
        if (qstrcmp(road.name, "createmoneytransfer") == 0)
            continue;
        QTest::addRow("%s", road.name) << road.make << road.pay << false;
        QTest::addRow("%s after a stop", road.name) << road.make << road.pay << true;
    }
}

void TestPaymentSchemeBase::identifiedClientGoesWithTheRunsPayments()
{
    QFETCH(MakeScheme, make);
    QFETCH(PayRoad, pay);
    QFETCH(bool, stoppedFirst);

    SchemeRun<PaymentSchemeBase> run(make);
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    // The names of the fields the identification kept fixed are none of his.
    run.scheme->setIdentifiedClient(IdentifiedClient::fromAnswer(
        {{QStringLiteral("lname"), QStringLiteral("Petrov")},
         {QStringLiteral("birthDate"), QDate(1980, 2, 1)},
         {QStringLiteral("passport"), QStringLiteral(" 4510 123456 ")},
         {QStringLiteral("mname"), QString()},
         {QStringLiteral("readOnlyFields"), QStringList{QStringLiteral("lname")}}}));
    if (stoppedFirst)
        QVERIFY(run.scheme->stop());
    pay(run);
    if (QTest::currentTestFailed())
        return;

    const QStringList identified = stoppedFirst ? QStringList()
                                                : QStringList{"identification.birthDate=1980-02-01",
                                                              "identification.lname=Petrov",
                                                              "identification.passport=4510 123456"};
    const QStringList payments = run.fixture.payments();
    QVERIFY(!payments.isEmpty());
    for (const QString& payment : payments) {
        const qlonglong ptId = payment.section(QLatin1Char('|'), 0, 0).toLongLong();
        QCOMPARE(run.fixture.storedServiceFields(ptId).filter(QStringLiteral("identification.")), identified);
    }
}

QTEST_MAIN(TestPaymentSchemeBase)

#include "tst_paymentschemebase.moc"
