/*
 * Loads the bank and card transfer plug-ins as built and takes each along one path:
 * identification, form, check, payment, receipt. One test uses a fake identification for both
 * plug-ins; the other loads the real identity check and identification and plays the gateway's
 * replies by hand. Both end in checkAndPay(), which expects the same stored payment and the same
 * receipt except for the person id. The processes find each other through the InstanceHolder, so
 * they have to be registered before the scheme starts.
 */
#include <schemefixture/fakeidentificationcheck.h>
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/identificationreplies.h>

#include <common/instanceholder.h>
#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QDoubleSpinBox>
#include <QSignalSpy>
#include <QtTest>

using namespace SchemeTest;
using namespace TestSupport;

namespace {

// Polls and the finish take real seconds, longer on a busy machine.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// A provider that takes the identified client into five fields of its own.
Provider identifiedClientProvider()
{
    // This provider has a check step, so its form first offers "Check" and only the form after it
    // offers "Pay"; checkAndPay() relies on that.
    Provider provider = checkProvider();
    // The receipt lists the fields in this order, and checkAndPay() compares its whole text, so a
    // reordering here has to be made there too.
    for (const char* name : {"fname", "lname", "mname", "phone", "PersonId"})
        provider = withField(provider, QLatin1String(name), QStringLiteral("text"));
    return provider;
}

// For the identification's dialog, whose content is a bare field list and not a payment form. A
// failed check leaves only this helper and the test goes on, though it is recorded as failed.
void enterInto(DialogWidget* form, const QString& name, const QString& value)
{
    auto* fields = qobject_cast<PaymentFieldListView*>(form->contentWidget());
    QVERIFY(fields);
    AbstractPaymentFieldView* view = fields->getPaymentFieldViewByName(name);
    QVERIFY2(view, qPrintable(name));
    view->setValue(value);
}

} // namespace

// The bank and the card transfer plug-ins as the program loads them: the
// same road, from the identification to the receipt.
class TestTransferPlugins : public QObject
{
    Q_OBJECT

private slots:
    void checkedTransferRoad_data();
    void checkedTransferRoad();
    void clientIdentifiedByTheGateway();

private:
    // From the identified client's form to the receipt: the account and 100
    // checked, then paid.
    void checkAndPay(SchemeRun<AbstractPaymentProcess>& run, const QString& personId);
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
    // The cast gives null both when the plug-in did not load and when its object is no payment
    // process, so one check covers the two.
    const auto scheme = loadBuiltPlugin(plugin).objectCast<AbstractPaymentProcess>();
    QVERIFY(scheme);
    // The run takes a function that supplies the scheme; here it hands over the plug-in object
    // already loaded.
    SchemeRun<AbstractPaymentProcess> run([&scheme] { return scheme; });
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    QSharedPointer<FakeIdentificationCheck> identification(new FakeIdentificationCheck);
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), identification);
    run.scheme->setProvider(identifiedClientProvider());

    QVERIFY(run.scheme->start());
    QTRY_VERIFY_WITH_TIMEOUT(run.host.current<PaymentWidget>(), outcomeWaitMs);
    // P-1001 is the id the fake identification gives by default, and it is expected at the end of
    // the receipt's fields.
    checkAndPay(run, QStringLiteral("P-1001"));
}

void TestTransferPlugins::clientIdentifiedByTheGateway()
{
    // The identity check and the identification as the program loads them;
    // the gateway's identification answers come through the handler.
    const auto scheme = loadBuiltPlugin(QStringLiteral("banktransfer")).objectCast<AbstractPaymentProcess>();
    QVERIFY(scheme);
    SchemeRun<AbstractPaymentProcess> run([&scheme] { return scheme; });
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.fixture.gateway()->checkAnswer.state = PaymentStateCode::PsChecked;
    QSharedPointer<FakeHandler> handler(new FakeHandler(nullptr));
    // Keeps the requests pending until answer() is called, so the test decides when each reply
    // comes.
    IdentificationReplies::keepIdentificationsWaiting(handler.data());
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("handler"), handler);
    // Both are needed: the identity check starts the identification by its registered name, and
    // would find none if only the first were put.
    for (const char* name : {"checkidentification", "identification"}) {
        const QSharedPointer<QObject> process = loadBuiltPlugin(QLatin1String(name));
        QVERIFY2(process, name);
        registry->put(QLatin1String(name), process);
    }
    run.scheme->setProvider(identifiedClientProvider());

    QVERIFY(run.scheme->start());
    // Both are asked for before start() returns, the second by the first, so the order of the
    // names is fixed.
    QCOMPARE(run.host.subProcesses, (QStringList{QStringLiteral("checkidentification"), QStringLiteral("identification")}));
    FieldList asked;
    asked << IdentificationReplies::field(QStringLiteral("lname"), QStringLiteral("Last name"))
          << IdentificationReplies::field(QStringLiteral("fname"), QStringLiteral("First name"))
          << IdentificationReplies::field(QStringLiteral("mname"), QStringLiteral("Middle name"))
          << IdentificationReplies::field(QStringLiteral("phone"), QStringLiteral("Phone"));
    IdentificationReplies::answer(handler.data(), IdentificationReplies::reply(asked));
    DialogWidget* input = run.host.current<DialogWidget>();
    QVERIFY(input);
    QCOMPARE(input->title(), QStringLiteral("Identification"));
    // These values have to match the receipt text in checkAndPay(), where only the person id is a
    // parameter.
    enterInto(input, QStringLiteral("lname"), QStringLiteral("Petrov"));
    enterInto(input, QStringLiteral("fname"), QStringLiteral("Ivan"));
    enterInto(input, QStringLiteral("mname"), QStringLiteral("Sergeevich"));
    enterInto(input, QStringLiteral("phone"), QStringLiteral("9161234567"));
    QVERIFY(press(input, "pushButtonMain"));
    // The first command asked which fields are wanted, the second sends the values just entered.
    QCOMPARE(handler->takenCommands().size(), 2);
    // No more fields and a person id: the client is identified. The id differs from the fake's
    // P-1001, so the receipt shows that it came from this reply.
    IdentificationReplies::answer(handler.data(), IdentificationReplies::reply(FieldList(), QStringLiteral("P-2002")));
    QCOMPARE(run.host.current<DialogWidget>()->title(), QStringLiteral("Thank you"));
    QVERIFY(press(run.host.current<DialogWidget>(), "pushButtonMain"));

    QTRY_VERIFY_WITH_TIMEOUT(run.host.current<PaymentWidget>(), outcomeWaitMs);
    checkAndPay(run, QStringLiteral("P-2002"));
    // Empties the name again so that the plug-in's object does not stay registered after the test.
    registry->put(QStringLiteral("identification"), QSharedPointer<QObject>());
}

void TestTransferPlugins::checkAndPay(SchemeRun<AbstractPaymentProcess>& run, const QString& personId)
{
    const int printedBefore = run.printed.count();
    PaymentWidget* checking = run.host.current<PaymentWidget>();
    // The identification may have shown windows of its own, so the new form is awaited as one more
    // than now and not as a fixed number.
    const int shownBefore = run.host.shown.size();
    // A locked last name shows that the form was filled by the identification before anything is
    // typed.
    QVERIFY(checking->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("lname"))->isReadOnly());
    enter(checking, QStringLiteral("account"), QStringLiteral("5550"));
    amountEditor(checking)->amountSpinBox()->setValue(100);
    QCOMPARE(checking->buttonText(), QStringLiteral("Check"));
    emit checking->buttonClicked();
    QTRY_COMPARE_WITH_TIMEOUT(run.host.shown.size(), shownBefore + 1, outcomeWaitMs);

    PaymentWidget* checked = run.host.current<PaymentWidget>();
    QVERIFY(checked);
    QCOMPARE(checked->buttonText(), QStringLiteral("Pay"));
    emit checked->buttonClicked();
    // The payment must finish through the event loop: wait() would miss a finish sent while the
    // button's signal was handled.
    QVERIFY(run.finished.wait(outcomeWaitMs));
    QCOMPARE(run.finished.count(), 1);
    QCOMPARE(run.finished.first().first().toBool(), true);
    // The 100 entered is stored as 95.00 and 5.00, which add up to the 100.00 printed on the
    // receipt.
    QCOMPARE(run.fixture.payments(), QStringList{QStringLiteral("1|0|PsChecked|95.00|5.00|")});
    QCOMPARE(run.printed.count(), printedBefore + 1);
    // The whole text is compared, so an additional line, a missing field or another order fails
    // for either plug-in.
    QCOMPARE(run.printed.last().first().value<PrintablePaymentReceipt>().text,
             QStringLiteral("Mobile top-up\nAccount: 5550\nfname: Ivan\nlname: Petrov\nmname: Sergeevich\n"
                            "phone: 9161234567\nPersonId: %1\n\nAmount: 100.00 RUB\n")
                 .arg(personId));
}

QTEST_MAIN(TestTransferPlugins)

#include "tst_transferplugins.moc"
