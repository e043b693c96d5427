#include "payoutreplies.h"

#include <schemefixture/operatorscreen.h>
#include <schemefixture/schemefixture.h>
#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/identificationreplies.h>

#include <createmoneytransfer/createmoneytransfer.h>
#include <grantmoneytransfer/grantmoneytransfer.h>
#include <identification/identificationscheme.h>
#include <identitycheck/identitycheckprocess.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <common/requestresultcode.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>
#include <forms/paymentwidget.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QSignalSpy>
#include <QtTest>

#include <utility>

using namespace PayOutReplies;
using namespace SchemeTest;
using TestSupport::FakeHandler;

namespace {

// The pay-out's check and pay are followed by polls, and its end comes a
// second after the order.
const int outcomeWaitMs = TestSupport::untilTheTestTimesOut;

// A client at the desk: a transfer's recipient or a sender.
struct Client {
    QString transfer;
    QString phone;
    QString fname;
    QString lname;
    QString mname;
};

const Client ivan{transferNumber, QStringLiteral("79161234567"), QStringLiteral("Ivan"), QStringLiteral("Petrov"),
                  QStringLiteral("Sergeevich")};
const Client anna{QStringLiteral("771240002"), QStringLiteral("79035550101"), QStringLiteral("Anna"),
                  QStringLiteral("Sidorova"), QStringLiteral("Petrovna")};
const Client olga{QString(), QStringLiteral("79267770011"), QStringLiteral("Olga"), QStringLiteral("Smirnova"),
                  QStringLiteral("Ivanovna")};

// The creation's provider: an account, the sender's phone the
// identification fills, and the comment the form adds.
Provider creationProvider()
{
    Provider provider = plainProvider();
    provider.providerId = QStringLiteral("mt_create");
    provider.name = QStringLiteral("Money transfers");
    provider.paySchemas = QStringList{QStringLiteral("createmoneytransfer")};
    return withField(provider, QStringLiteral("PhoneSender"), QStringLiteral("number"));
}

} // namespace

// One client after another at the transfer tiles, as the operator serves
// them: the pay-out and the creation of transfers share the identity check
// and the identification, one object each, as the program's plug-ins do.
// Each run starts where the last one was left, and its forms open with
// nothing of the last client: empty, or with what this run handed on; the
// names are fixed only on a pay-out, to the recipient the transfer names.
class TestTransferClients : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void creationAfterAPayOut_data();
    void creationAfterAPayOut();
    void payOutAfterACreation_data();
    void payOutAfterACreation();
    void payOutAfterAPayOut_data();
    void payOutAfterAPayOut();

private:
    DialogWidget* form() const { return m_run->host.current<DialogWidget>(); }
    PaymentWidget* paymentForm() const { return m_run->host.current<PaymentWidget>(); }
    // Answers the queued command of that type with the reply.
    void answer(CommandType::TypeId type, const QString& reply);
    // Types the values into the fields the keyboard goes to, in this order,
    // with Enter after each.
    void typeFields(const QList<std::pair<QString, QString>>& fields);

    // The pay-out for the client, typed into its input form, to its search,
    // which the gateway answers with that reply (the client's transfer
    // found when none is given).
    void searchTransfer(const Client& recipient, const QString& reply = QString());
    // The identification form of the run, its field list asked for when the
    // identification has none yet.
    void awaitIdentificationForm();
    // On the identification form: the remaining fields typed, the gateway
    // names the person; then the result form's "Finish".
    void identify(const QList<std::pair<QString, QString>>& typed, const QString& personId);
    // Leaves the pay-out as it says: stopped or closed at a form, refused by
    // the gateway, or paid out to the end.
    void leavePayOut(const QString& where, const Client& recipient);
    // Leaves the creation as it says, the client being its sender.
    void leaveCreation(const QString& where, const Client& sender);
    // The next client's pay-out, from the empty input form to the code form.
    void payOutTo(const Client& recipient);
    // The next client's creation, from the empty identification form to the
    // input form with the sender's phone.
    void createFor(const Client& sender);

    QScopedPointer<QuickPolls> m_polls;
    QScopedPointer<SchemeRun<GrantMoneyTransfer>> m_run;
    QSharedPointer<CreateMoneyTransfer> m_creation;
    QScopedPointer<QSignalSpy> m_creationFinished;
    QSharedPointer<FakeHandler> m_handler;
    QSharedPointer<IdentityCheckProcess> m_check;
    QSharedPointer<IdentificationScheme> m_identification;
    QScopedPointer<OperatorScreen> m_screen;
};

void TestTransferClients::init()
{
    m_polls.reset(new QuickPolls);
    m_run.reset(new SchemeRun<GrantMoneyTransfer>);
    SchemeFixture& fixture = m_run->fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
    fixture.gateway()->checkAnswer = {PaymentStateCode::PsChecked, QString(), {}};
    fixture.gateway()->payAnswer = {PaymentStateCode::PsComplete, QString(), {}};

    m_handler.reset(new FakeHandler(fixture.db()));
    IdentificationReplies::keepIdentificationsWaiting(m_handler.data());
    m_check.reset(new IdentityCheckProcess);
    m_identification.reset(new IdentificationScheme);
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("handler"), m_handler);
    registry->put(QStringLiteral("checkidentification"), m_check);
    registry->put(QStringLiteral("identification"), m_identification);

    m_creation.reset(new CreateMoneyTransfer);
    m_creation->setUserId(operatorId);
    m_creation->setUserCurrencyId(643);
    m_run->host.attach(m_creation.data());
    m_creationFinished.reset(new QSignalSpy(m_creation.data(), &OperationFlow::processFinished));

    ProviderList catalogue{grantProvider()};
    QVERIFY(fixture.db()->updateProvider(catalogue, operatorId));
    QVERIFY(fixture.db()->registerCashIn(5000, QStringLiteral("Ivanov"), 0, operatorId) > 0);
    QVERIFY(QFile::copy(QStringLiteral(TELLARY_TEMPLATES "/ru/rko_template.html"),
                        QDir(fixture.home()).filePath(QStringLiteral("templates/ru/rko_template.html"))));

    m_screen.reset(new OperatorScreen(m_run->host));
    QVERIFY(m_screen->open());
}

void TestTransferClients::cleanup()
{
    m_screen.reset();
    m_creationFinished.reset();
    m_creation.reset();
    m_handler.reset();
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("checkidentification"), QSharedPointer<QObject>());
    registry->put(QStringLiteral("identification"), QSharedPointer<QObject>());
    m_check.reset();
    m_identification.reset();
    m_run.reset();
    m_polls.reset();
}

void TestTransferClients::answer(CommandType::TypeId type, const QString& reply)
{
    FakeHandler::Answer answer;
    answer.reply = reply;
    m_handler->setAnswer(type, answer);
    const int taken = m_handler->takenCommands().size();
    QVERIFY(m_handler->runOnce());
    // The reply may start the identification, which sends its own command.
    QCOMPARE(m_handler->takenCommands().at(taken).type, type);
}

void TestTransferClients::typeFields(const QList<std::pair<QString, QString>>& fields)
{
    QVERIFY2(m_screen->fill(fields), qPrintable("The keyboard is in \"" + m_screen->focusedField() + '"'));
}

void TestTransferClients::searchTransfer(const Client& recipient, const QString& reply)
{
    m_run->scheme->setProvider(grantProvider());
    QVERIFY(m_run->scheme->start());
    QCOMPARE(form()->title(), QStringLiteral("Transfer cashout"));
    // The last client's entries are gone.
    QCOMPARE(OperatorScreen::fields(form()), (QStringList{"number=", "phone=", "fname=", "lname="}));
    typeFields({{"number", recipient.transfer}, {"phone", recipient.phone}, {"fname", recipient.fname},
                {"lname", recipient.lname}});
    QVERIFY(form()->isWaitState());
    answer(CommandType::FindMoneyTransfer,
           reply.isEmpty() ? findReply(QStringLiteral("1500.05"), recipient.fname, recipient.lname, recipient.transfer)
                           : reply);
}

void TestTransferClients::awaitIdentificationForm()
{
    if (form() && form()->title() == QLatin1String("Initialization"))
        IdentificationReplies::answer(m_handler.data(),
                                      IdentificationReplies::reply(IdentificationReplies::personFields()));
    QVERIFY(form());
    QCOMPARE(form()->title(), QStringLiteral("Identification"));
}

void TestTransferClients::identify(const QList<std::pair<QString, QString>>& typed, const QString& personId)
{
    const int sent = m_handler->takenCommands().size();
    typeFields(typed);
    QCOMPARE(m_handler->takenCommands().size(), sent + 1);
    QCOMPARE(m_handler->takenCommands().last().type, CommandType::Identification);
    IdentificationReplies::answer(m_handler.data(), IdentificationReplies::reply(FieldList(), personId));
    QCOMPARE(form()->title(), QStringLiteral("Thank you"));
    m_screen->enter();
}

void TestTransferClients::leavePayOut(const QString& where, const Client& recipient)
{
    if (where == QLatin1String("stopped at the input form")) {
        m_run->scheme->setProvider(grantProvider());
        QVERIFY(m_run->scheme->start());
        typeFields({{"number", recipient.transfer}, {"phone", recipient.phone}});
        m_screen->type(recipient.fname);
        QVERIFY(m_run->scheme->stopWithSubProcesses());
        return;
    }
    if (where == QLatin1String("transfer not found")) {
        searchTransfer(recipient, QStringLiteral("<response>%1<moneyTransfers/></response>").arg(successResult()));
        QCOMPARE(form()->text(), QStringLiteral("Transfer not found"));
        m_screen->enter();
        QCOMPARE(m_run->finished.count(), 1);
        return;
    }
    searchTransfer(recipient);
    awaitIdentificationForm();
    if (QTest::currentTestFailed())
        return;
    if (where == QLatin1String("stopped at the identification form")) {
        // The operator picks another tile: the process manager stops the pay-out.
        QVERIFY(m_run->scheme->stopWithSubProcesses());
        return;
    }
    if (where == QLatin1String("closed at the identification form")) {
        m_screen->escape();
        QCOMPARE(m_run->finished.count(), 1);
        QCOMPARE(m_run->finished.last().first().toBool(), false);
        return;
    }
    if (where == QLatin1String("identification refused")) {
        typeFields({{"mname", recipient.mname}});
        IdentificationReplies::answer(m_handler.data(),
                                      IdentificationReplies::failed(RequestResultCode::AccessDenied));
        QCOMPARE(form()->text(), QStringLiteral("Process error"));
        m_screen->enter();
        QCOMPARE(m_run->finished.count(), 1);
        QCOMPARE(m_run->finished.last().first().toBool(), false);
        return;
    }
    identify({{"mname", recipient.mname}}, QStringLiteral("P-1001"));
    QTRY_COMPARE_WITH_TIMEOUT(form()->buttonText(), QStringLiteral("Cashout"), outcomeWaitMs);
    answer(CommandType::MoneyTransferCodeRemind, codeReply());
    if (where == QLatin1String("stopped at the code form")) {
        QVERIFY(m_run->scheme->stopWithSubProcesses());
        return;
    }
    typeFields({{"code", smsCode}});
    QTRY_COMPARE_WITH_TIMEOUT(form()->buttonText(), QStringLiteral("Print"), outcomeWaitMs);
    if (where == QLatin1String("pay refused")) {
        m_run->fixture.gateway()->payAnswer = {PaymentStateCode::PsPayError, QStringLiteral("Transfer already paid"),
                                               {}};
        m_screen->enter();
        QTRY_COMPARE_WITH_TIMEOUT(form()->text(), QStringLiteral("Transfer already paid"), outcomeWaitMs);
        m_screen->enter();
        QCOMPARE(m_run->finished.count(), 1);
        QCOMPARE(m_run->finished.last().first().toBool(), false);
        return;
    }
    m_screen->enter();
    QVERIFY(m_run->finished.wait(outcomeWaitMs));
    QCOMPARE(m_run->finished.last().first().toBool(), true);
    QCOMPARE(m_run->printed.count(), 1);
}

void TestTransferClients::leaveCreation(const QString& where, const Client& sender)
{
    m_creation->setProvider(creationProvider());
    QVERIFY(m_creation->start());
    awaitIdentificationForm();
    if (QTest::currentTestFailed())
        return;
    if (where == QLatin1String("stopped at the identification form")) {
        QVERIFY(m_creation->stopWithSubProcesses());
        return;
    }
    if (where == QLatin1String("closed at the identification form")) {
        m_screen->escape();
        QCOMPARE(m_creationFinished->count(), 1);
        return;
    }
    identify({{"lname", sender.lname}, {"fname", sender.fname}, {"mname", sender.mname}, {"phone", sender.phone}},
             QStringLiteral("P-3003"));
    QVERIFY(paymentForm());
    QCOMPARE(paymentForm()->providerName(), QStringLiteral("Money transfer"));
    if (where == QLatin1String("stopped at its input form")) {
        QVERIFY(m_creation->stopWithSubProcesses());
        return;
    }
    typeFields({{"account", "40817810"}, {"TransferComment", "For " + sender.fname}});
    QCOMPARE(paymentForm()->providerName(), QStringLiteral("Enter transfer sum"));
    m_screen->enter();
    QCOMPARE(form()->text(), QStringLiteral("Money transfer created"));
    m_screen->enter();
    QVERIFY(m_creationFinished->wait(outcomeWaitMs));
    QCOMPARE(m_creationFinished->last().first().toBool(), true);
}

void TestTransferClients::payOutTo(const Client& recipient)
{
    searchTransfer(recipient);
    awaitIdentificationForm();
    if (QTest::currentTestFailed())
        return;
    // This recipient as the transfer names him, the names fixed; the rest
    // the client gives.
    QCOMPARE(OperatorScreen::fields(form()),
             (QStringList{"lname=" + recipient.lname + " (read-only)", "fname=" + recipient.fname + " (read-only)",
                          "mname=", "phone=" + recipient.phone}));
    identify({{"mname", recipient.mname}}, QStringLiteral("P-2002"));
    QTRY_COMPARE_WITH_TIMEOUT(form()->buttonText(), QStringLiteral("Cashout"), outcomeWaitMs);
    answer(CommandType::MoneyTransferCodeRemind, codeReply());
    QCOMPARE(m_handler->takenCommands().last().params,
             Utillity::comMoneyTransferCodeRemindQuestion(QString(), recipient.transfer).params);
    const auto* named = form()->findChild<QLabel*>(QStringLiteral("grantRecipientLabel"));
    QVERIFY(named);
    QVERIFY2(named->text().startsWith("Recipient: " + recipient.lname + ' ' + recipient.fname),
             qPrintable(named->text()));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->focusedField(), QStringLiteral("code"), TestSupport::untilTheTestTimesOut);
}

void TestTransferClients::createFor(const Client& sender)
{
    m_creation->setProvider(creationProvider());
    QVERIFY(m_creation->start());
    awaitIdentificationForm();
    if (QTest::currentTestFailed())
        return;
    // Nobody's names: the sender is identified as who he is.
    QCOMPARE(OperatorScreen::fields(form()), (QStringList{"lname=", "fname=", "mname=", "phone="}));
    identify({{"lname", sender.lname}, {"fname", sender.fname}, {"mname", sender.mname}, {"phone", sender.phone}},
             QStringLiteral("P-4004"));
    const FieldList* sent = m_handler->takenCommands().last().attachment.fields();
    QVERIFY(sent);
    QCOMPARE(sent->fieldValue(QStringLiteral("lname")), sender.lname);
    QCOMPARE(sent->fieldValue(QStringLiteral("fname")), sender.fname);
    QVERIFY(paymentForm());
    QCOMPARE(OperatorScreen::fields(paymentForm()),
             (QStringList{"account=", "PhoneSender=" + sender.phone + " (read-only)", "TransferComment="}));
    QTRY_COMPARE_WITH_TIMEOUT(m_screen->focusedField(), QStringLiteral("account"), TestSupport::untilTheTestTimesOut);
}

void TestTransferClients::creationAfterAPayOut_data()
{
    QTest::addColumn<QString>("left");

    for (const char* left : {"paid out", "stopped at the input form", "transfer not found",
                             "stopped at the identification form", "closed at the identification form",
                             "identification refused", "stopped at the code form", "pay refused"})
        QTest::newRow(left) << left;
}

void TestTransferClients::creationAfterAPayOut()
{
    QFETCH(QString, left);

    leavePayOut(left, ivan);
    if (QTest::currentTestFailed())
        return;
    QStringList kept;
    for (const OperationFlow* process : {static_cast<OperationFlow*>(m_run->scheme.data()),
                                         static_cast<OperationFlow*>(m_check.data()),
                                         static_cast<OperationFlow*>(m_identification.data())}) {
        if (process->getOutputData().isValid())
            kept << QLatin1String(process->metaObject()->className());
    }

    createFor(anna);
    if (QTest::currentTestFailed())
        return;
    // Nor does anything of the recipient stay with the processes.
    QCOMPARE(kept, QStringList());
}

void TestTransferClients::payOutAfterACreation_data()
{
    QTest::addColumn<QString>("left");

    for (const char* left : {"created", "stopped at the identification form", "closed at the identification form",
                             "stopped at its input form"})
        QTest::newRow(left) << left;
}

void TestTransferClients::payOutAfterACreation()
{
    QFETCH(QString, left);

    leaveCreation(left, olga);
    if (QTest::currentTestFailed())
        return;
    payOutTo(anna);
}

void TestTransferClients::payOutAfterAPayOut_data()
{
    creationAfterAPayOut_data();
}

void TestTransferClients::payOutAfterAPayOut()
{
    QFETCH(QString, left);

    leavePayOut(left, ivan);
    if (QTest::currentTestFailed())
        return;
    payOutTo(anna);
}

QTEST_MAIN(TestTransferClients)

#include "tst_transferclients.moc"
