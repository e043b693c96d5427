/*
 * Runs the identity check with a real identification under it and a fake handler in place of the
 * gateway. The check finds the identification by name in the instance registry, passes its input
 * and user id down, and reports the outcome to its own caller. Some tests start the check directly
 * and read its signal and output; others start it through caller flows that share one check, to
 * show that a stopped or finished caller leaves nothing to the next. The registry outlives each
 * test, so entries put there have to be taken out again.
 */
#include <schemefixture/operatorscreen.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/identificationreplies.h>

#include <identification/identificationscheme.h>
#include <identitycheck/identitycheckprocess.h>

#include <common/instanceholder.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/dialogwidget.h>
#include <forms/paymentfieldlistview.h>

#include <QtTest>

using namespace IdentificationReplies;
using SchemeTest::OperatorScreen;
using SchemeTest::press;

namespace {

// What the money transfer pay-out hands in.
QVariantMap payoutInput()
{
    // "number" is no field of the identification. It is there to show that the check hands back
    // the caller's own data as well as the fields. The other three values are enough to enable
    // Next without typing.
    QVariantMap input;
    input.insert(QStringLiteral("number"), QStringLiteral("7700123"));
    input.insert(QStringLiteral("phone"), QStringLiteral("9161234567"));
    input.insert(QStringLiteral("fname"), QStringLiteral("Ivan"));
    input.insert(QStringLiteral("lname"), QStringLiteral("Petrov"));
    return input;
}

// A flow that asks for "checkidentification" as the money transfer flows
// do, and records how it ended.
class IdentityCaller : public OperationFlow
{
public:
    bool start() override
    {
        addProcess(QStringLiteral("checkidentification"));
        return true;
    }
    bool stop() override { return true; }
    void startSubProcess() override
    {
        // An invalid value skips the call altogether, so such a caller relies on the check holding
        // no input from anyone before it.
        if (handed.isValid())
            subProcess()->setInputData(handed);
        subProcess()->start();
    }
    void finishSubProcess(bool isSuccess) override
    {
        // Both lists grow together, one entry per finished check. The output is read inside this
        // callback, while the check still has it for this caller; an invalid output is recorded as
        // an empty map.
        finished << isSuccess;
        outputs << subProcess()->getOutputData().toMap();
    }

    // What it hands the identity check; nothing when invalid.
    QVariant handed = payoutInput();
    QList<bool> finished;
    QList<QVariantMap> outputs;
};

} // namespace

// The identity check the money transfer flows start by name: the real
// identification runs under it with its input, and only a person id from
// the gateway makes it succeed.
class TestIdentityCheckProcess : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void identifiedClient();
    void notIdentified_data();
    void notIdentified();
    void withoutIdentificationFails();
    void nextCallerAfterAStopIsCalledBack();
    void nextCallerGetsOnlyWhatItHands_data();
    void nextCallerGetsOnlyWhatItHands();

private:
    DialogWidget* form() const { return m_host->current<DialogWidget>(); }

    QScopedPointer<SchemeTest::SchemeFixture> m_fixture;
    QSharedPointer<TestSupport::FakeHandler> m_handler;
    QScopedPointer<SchemeTest::ProcessHost> m_host;
    QSharedPointer<IdentificationScheme> m_identification;
    QScopedPointer<IdentityCheckProcess> m_check;
    QScopedPointer<QSignalSpy> m_finished;
};

void TestIdentityCheckProcess::init()
{
    // The fixture comes first and its validity is checked before anything is built on it; a
    // failure here makes Qt Test skip the test function.
    m_fixture.reset(new SchemeTest::SchemeFixture);
    QVERIFY2(m_fixture->isValid(), qPrintable(m_fixture->error()));
    m_handler.reset(new TestSupport::FakeHandler(nullptr));
    keepIdentificationsWaiting(m_handler.data());
    m_identification.reset(new IdentificationScheme);
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("handler"), m_handler);
    // The name must match the one the check asks for, since the check is given no pointer to the
    // identification.
    registry->put(QStringLiteral("identification"), m_identification);
    m_check.reset(new IdentityCheckProcess);
    m_check->setUserId(SchemeTest::operatorId);
    m_host.reset(new SchemeTest::ProcessHost);
    m_host->attach(m_check.data());
    // The spy is set up before any start, so a finish signal cannot be missed.
    m_finished.reset(new QSignalSpy(m_check.data(), &OperationFlow::processFinished));
}

void TestIdentityCheckProcess::cleanup()
{
    // The spy and the check go before the host they were attached to.
    m_finished.reset();
    m_check.reset();
    m_host.reset();
    // An empty pointer takes the entry out of the registry, which goes on living between tests;
    // withoutIdentificationFails() uses the same step to make the name unknown.
    InstanceHolder::instance()->put(QStringLiteral("identification"), QSharedPointer<QObject>());
    m_identification.reset();
    m_fixture.reset();
    m_handler.reset();
}

void TestIdentityCheckProcess::identifiedClient()
{
    m_check->setInputData(payoutInput());
    QVERIFY(m_check->start());
    QCOMPARE(m_host->subProcesses, QStringList{QStringLiteral("identification")});
    // The test set this id on the check only, so the identification can have it from nowhere but
    // its parent.
    QCOMPARE(m_identification->userId(), SchemeTest::operatorId);
    answer(m_handler.data(), reply(personFields()));

    // The identification's form, with what the caller knows filled in.
    DialogWidget* input = form();
    QCOMPARE(input->title(), QStringLiteral("Identification"));
    auto* fields = qobject_cast<PaymentFieldListView*>(input->contentWidget());
    QCOMPARE(fields->getPaymentFieldViewByName(QStringLiteral("lname"))->value(), QStringLiteral("Petrov"));
    // Only the middle name is typed: the last name, first name and phone came with the input, so
    // the form is already valid.
    fields->getPaymentFieldViewByName(QStringLiteral("mname"))->setValue(QStringLiteral("Sergeevich"));
    QVERIFY(press(input, "pushButtonMain"));
    QCOMPARE(m_handler->takenCommands().size(), 2);
    // Sending the data is not the end. The check finishes after the person id has come and the
    // operator has closed the result form.
    QVERIFY(m_finished->isEmpty());

    answer(m_handler.data(), reply(FieldList(), QStringLiteral("P-1001")));
    QVERIFY(press(form(), "pushButtonMain"));
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), true);
    // The output is everything handed in, "number" included, plus the typed middle name and the
    // person id.
    QVariantMap expected = payoutInput();
    expected.insert(QStringLiteral("mname"), QStringLiteral("Sergeevich"));
    expected.insert(QStringLiteral("PersonId"), QStringLiteral("P-1001"));
    QCOMPARE(m_check->getOutputData().toMap(), expected);
}

// Each row names a way out of the identification without a person id; the test branches on the
// text.
void TestIdentityCheckProcess::notIdentified_data()
{
    QTest::addColumn<QString>("road");

    QTest::newRow("closed at the input form") << "closed";
    QTest::newRow("gateway error") << "gateway error";
    QTest::newRow("missing fields, then closed") << "missing fields";
}

void TestIdentityCheckProcess::notIdentified()
{
    QFETCH(QString, road);

    m_check->setInputData(payoutInput());
    QVERIFY(m_check->start());
    answer(m_handler.data(), reply(personFields()));
    if (road == QLatin1String("closed")) {
        QVERIFY(press(form(), "pushButtonClose"));
    } else {
        QVERIFY(press(form(), "pushButtonMain"));
        if (road == QLatin1String("gateway error")) {
            // A null response stands for the gateway error. One press closes the message and ends
            // the identification.
            answer(m_handler.data(), nullptr);
            QVERIFY(press(form(), "pushButtonMain"));
        } else {
            // Missing fields lead back to the input form, so this road takes two presses: one for
            // the error and one to close the form.
            answer(m_handler.data(), reply(FieldList() << field(QStringLiteral("doc"), QStringLiteral("Passport"))));
            QVERIFY(press(form(), "pushButtonMain"));
            QVERIFY(press(form(), "pushButtonClose"));
        }
    }
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
    // With no caller flow above it, a failed check gives back exactly what it was handed, without
    // a person id.
    QCOMPARE(m_check->getOutputData().toMap(), payoutInput());

    // The next check starts a new identification.
    m_finished->clear();
    QVERIFY(m_check->start());
    // The input form appears with no further reply, because the identification kept its field list
    // from the first run.
    QCOMPARE(form()->title(), QStringLiteral("Identification"));
    QCOMPARE(m_host->subProcesses.size(), 2);
}

void TestIdentityCheckProcess::withoutIdentificationFails()
{
    InstanceHolder::instance()->put(QStringLiteral("identification"), QSharedPointer<QObject>());
    m_check->setInputData(payoutInput());
    // start() returns true even though there is nothing to run; the failure arrives later through
    // the signal.
    QVERIFY(m_check->start());
    // The caller hears of it after its own start has returned.
    QVERIFY(m_finished->isEmpty());
    QVERIFY(m_finished->wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(m_finished->first().first().toBool(), false);
    QCOMPARE(m_check->getOutputData().toMap(), payoutInput());
}

void TestIdentityCheckProcess::nextCallerAfterAStopIsCalledBack()
{
    // One check serves both callers through the registry, so what it remembers of the first could
    // reach the second. It is declared before the callers and so is destroyed after them.
    QSharedPointer<IdentityCheckProcess> check(new IdentityCheckProcess);
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), check);
    IdentityCaller payOut;
    IdentityCaller creation;
    m_host->attach(&payOut);
    m_host->attach(&creation);

    QVERIFY(payOut.start());
    // The host records the whole chain: the caller starts the check, and the check starts the
    // identification.
    QCOMPARE(m_host->subProcesses, (QStringList{QStringLiteral("checkidentification"), QStringLiteral("identification")}));
    // The operator starts another payment while the client is identified.
    QVERIFY(payOut.stopWithSubProcesses());

    QVERIFY(creation.start());
    answer(m_handler.data(), reply(personFields()));
    QCOMPARE(form()->title(), QStringLiteral("Identification"));
    // This caller hands in the default input, so the form can be sent without typing.
    QVERIFY(press(form(), "pushButtonMain"));
    answer(m_handler.data(), reply(FieldList(), QStringLiteral("P-2002")));
    QVERIFY(press(form(), "pushButtonMain"));
    QCOMPARE(creation.finished, QList<bool>{true});
    // The stopped caller must hear nothing, not even a failure: the result belongs to the one that
    // started the check last.
    QVERIFY(payOut.finished.isEmpty());
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), QSharedPointer<QObject>());
}

// The ways in which the first caller can leave the shared check. What follows for the second
// caller is the same in each row.
void TestIdentityCheckProcess::nextCallerGetsOnlyWhatItHands_data()
{
    QTest::addColumn<QString>("left");

    QTest::newRow("identified") << "identified";
    QTest::newRow("closed at the identification form") << "closed";
    QTest::newRow("refused by the gateway") << "refused";
    QTest::newRow("stopped with its caller") << "stopped";
}

void TestIdentityCheckProcess::nextCallerGetsOnlyWhatItHands()
{
    QFETCH(QString, left);

    // The pay-out hands its recipient with the names fixed; the creation of
    // a transfer hands nothing: its sender is whoever stands at the desk.
    QSharedPointer<IdentityCheckProcess> check(new IdentityCheckProcess);
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), check);
    IdentityCaller payOut;
    QVariantMap recipient = payoutInput();
    recipient.insert(QStringLiteral("readOnlyFields"), QStringList{QStringLiteral("fname"), QStringLiteral("lname")});
    payOut.handed = recipient;
    IdentityCaller creation;
    // Invalid, so IdentityCaller does not set any input and whatever the check still held would
    // show up in the form.
    creation.handed = QVariant();
    m_host->attach(&payOut);
    m_host->attach(&creation);

    QVERIFY(payOut.start());
    answer(m_handler.data(), reply(personFields()));
    // The names are locked by "readOnlyFields", while the phone, handed in but not listed there,
    // stays open to change.
    QCOMPARE(OperatorScreen::fields(form()), (QStringList{"lname=Petrov (read-only)", "fname=Ivan (read-only)",
                                                          "mname=", "phone=9161234567"}));
    if (left == QLatin1String("stopped")) {
        QVERIFY(payOut.stopWithSubProcesses());
    } else if (left == QLatin1String("closed")) {
        QVERIFY(press(form(), "pushButtonClose"));
    } else {
        // Identified and refused both send the form first, and both end with one press, on the
        // result or on the error.
        QVERIFY(press(form(), "pushButtonMain"));
        if (left == QLatin1String("refused")) {
            answer(m_handler.data(), failed(RequestResultCode::AccessDenied));
            QCOMPARE(form()->text(), QStringLiteral("Process error"));
        } else {
            answer(m_handler.data(), reply(FieldList(), QStringLiteral("P-1001")));
        }
        QVERIFY(press(form(), "pushButtonMain"));
    }
    // A stopped caller has no entry, an identified one has a single true, and the closed and
    // refused ones a single false.
    QCOMPARE(payOut.finished, left == QLatin1String("stopped")
                                  ? QList<bool>()
                                  : QList<bool>{left == QLatin1String("identified")});
    // Taken before the second caller starts, so it shows what the first one left and not what the
    // next run made of it.
    const QVariant kept = check->getOutputData();

    // The sender gives his own names, typed as the operator types them.
    OperatorScreen screen(*m_host);
    QVERIFY(screen.open());
    QVERIFY(creation.start());
    QCOMPARE(form()->title(), QStringLiteral("Identification"));
    // Every field is empty and none is read-only: neither the first client's values nor the lock
    // on the names has come through.
    QCOMPARE(OperatorScreen::fields(form()), (QStringList{"lname=", "fname=", "mname=", "phone="}));
    QVERIFY(screen.fill({{"lname", "Sidorova"}, {"fname", "Anna"}, {"mname", "Petrovna"}, {"phone", "9035550101"}}));
    const QList<Command> taken = m_handler->takenCommands();
    // Filling the screen has also sent the form, so the last command is the one with the data. The
    // pointer is checked before it is used below.
    QVERIFY(taken.last().attachment.fields());
    QCOMPARE(taken.last().attachment.fields()->fieldValue(QStringLiteral("fname")), QStringLiteral("Anna"));
    answer(m_handler.data(), reply(FieldList(), QStringLiteral("P-2002")));
    QCOMPARE(form()->title(), QStringLiteral("Thank you"));
    screen.enter();
    QCOMPARE(creation.finished, QList<bool>{true});
    // Compared whole, so a leftover "number" or "readOnlyFields" from the first caller would fail
    // here.
    QCOMPARE(creation.outputs.last(),
             (QVariantMap{{"lname", "Sidorova"}, {"fname", "Anna"}, {"mname", "Petrovna"}, {"phone", "9035550101"},
                          {"PersonId", "P-2002"}}));
    // Nothing of either client stays with the check.
    QVERIFY(!kept.isValid());
    QVERIFY(!check->getOutputData().isValid());
    InstanceHolder::instance()->put(QStringLiteral("checkidentification"), QSharedPointer<QObject>());
}

QTEST_MAIN(TestIdentityCheckProcess)

#include "tst_identitycheckprocess.moc"
