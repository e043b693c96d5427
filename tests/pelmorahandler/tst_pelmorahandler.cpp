// The handler's binding, timers and queued commands, the answers to them and
// the one-time code exchange, against the real database worker, the real
// HTTP client and the fake gateway.
#include "handlerfixture.h"

#include <dbworker/sqlitewrk.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/sqlitecli.h>

#include <common/commonmetatypes.h>
#include <common/utillity.h>
#include <gatewire/findmoneytransferresult.h>
#include <gatewire/findpersonresult.h>
#include <gatewire/getvouchersresult.h>
#include <gatewire/identificationresult.h>
#include <gatewire/moneytransfercoderemindresult.h>
#include <gatewire/response.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QPointer>
#include <QSignalSpy>
#include <QtTest>

#include <typeinfo>

// Lets a QVariant carry the pointer, so a test can read a spied response back with value<Response
// *>(), as the checks for null responses do.
Q_DECLARE_METATYPE(Response *)

using TestSupport::SqliteCli;

namespace {

// The name commands are addressed to. signalsConnectByTheirSignatures compares it with the
// handler's objectName, so changing one side alone fails there.
const QString Handler = QStringLiteral("vazoridivo");

// A command for the handler's queue, as the start-up processes queue them.
Command queued(CommandType::TypeId type, int runOrder = 1, const QString &params = QString())
{
    // No id is set here. The tests read the id only after addCommand has taken the command, and
    // balanceAnswerWithoutIdWritesNoState depends on a command from this helper that was never
    // added and so has none.
    Command command;
    command.type = type;
    command.runOrder = runOrder;
    command.params = params;
    command.who = QStringLiteral("tester");
    command.whom = Handler;
    return command;
}

// Reads the row from the database file itself, not through the worker under test, so a test sees
// what was really stored. The column name goes into the SQL as it is and must be a column of
// commandQueue. The two-argument arg() replaces both places in one pass, so a percent sign in one
// value is not expanded by the other.
QString commandValue(const HandlerFixture &f, const QString &id, const QString &column)
{
    return SqliteCli::value(f.file(QStringLiteral("command")),
                            QStringLiteral("SELECT %1 FROM commandQueue WHERE id='%2'").arg(column, id));
}

// The status comes back as text. In these tests "1" is a command waiting in the queue, "2" one
// that was sent and has no final answer yet, "3" one that was answered successfully and "4" one
// that failed or was given up.
QString commandState(const HandlerFixture &f, const QString &id)
{
    return commandValue(f, id, QStringLiteral("status"));
}

// Lists the command names in the order in which the gateway recorded the exchanges, so comparing
// the whole list checks the order of sending and also that nothing else was sent.
QStringList gatewayCommands(const HandlerFixture &f)
{
    QStringList names;
    for (const TestSupport::GatewayExchange &exchange : f.gateway.exchanges())
        names << exchange.command;
    return names;
}

// The real worker, telling which flag the rates answer disabled providers with.
class RatesWorker : public SQLiteWrk
{
public:
    // Records the flag and then lets the base class do its work, so the answer still goes through
    // the real database code and its result still decides the command's state.
    bool disableNoRateProviders(bool strict) override
    {
        flags << strict;
        return SQLiteWrk::disableNoRateProviders(strict);
    }
    // Holds one entry per call, so comparing it with a list of one flag also proves that the
    // method ran exactly once.
    QList<bool> flags;
};

// A receiver of getResponse: the owner of a command id deletes what it gets
// for it, any other receiver leaves the response alone.
class ResponseReceiver : public QObject
{
    Q_OBJECT
public:
    // Constructed without an id, a receiver only watches: it records what it gets and leaves the
    // deletion to somebody else.
    explicit ResponseReceiver(const QString &ownId = QString())
        : ownId(ownId)
    {
    }
    QString ownId;
    // A QPointer turns null when its object is destroyed, so a test can ask later whether a
    // response was deleted without touching freed memory.
    QList<QPair<QString, QPointer<Response>>> received;
    QString dataClass;

public slots:
    void onResponse(QString commandId, Response *response)
    {
        // The signal is recorded before the ownership check, so null responses and answers meant
        // for others are counted too.
        received.append(qMakePair(commandId, QPointer<Response>(response)));
        if (!response || commandId != ownId)
            return;
        // The class name has to be read before the delete below, because the result is reached
        // through the response. typeid on the dereferenced pointer names the object's dynamic
        // class, which the tests compare with the concrete result type they expect.
        if (response->result)
            dataClass = QString::fromLatin1(typeid(*response->result).name());
        // The response goes at once, in the middle of the signal's emission. A slot connected
        // later still gets the old pointer value, and even building a QPointer from it would read
        // the dead object. The tests therefore connect the owner after the other receivers.
        delete response;
    }
};

} // namespace

// Qt Test runs the private slots in the order of their declaration, initTestCase first, and a slot
// ending in _data supplies the rows for the slot of the same name. Each test builds its own
// HandlerFixture, so queued commands, payments and gateway settings do not carry over from one
// test to the next.
class TestPelmoraHandler : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void nothingIsSentBeforeABindOrAfterStop();
    void bindWithoutAndWithPaymentSending();
    void unbindingStopsSendingInTheOperatorsName();
    void oneQueuedCommandPerTickInRunOrder();
    void commandWithoutGatewayCommandFails();
    void staleSentCommandIsSentAgain();
    void fullModeBindMarksOldCatalogueCommands();
    void signalsConnectByTheirSignatures();

    void catalogueAndAccountAnswersUpdateTheDatabase();
    void providerListWithAFailingGroupUpdate();
    void ratesAnswerFollowsTheSetting_data();
    void ratesAnswerFollowsTheSetting();
    void balanceAnswerWithoutIdWritesNoState();
    void networkErrorOnAQueuedCommand_data();
    void networkErrorOnAQueuedCommand();
    void refusedQueuedCommand_data();
    void refusedQueuedCommand();
    void schemeAnswersAreHandedToTheirSender_data();
    void schemeAnswersAreHandedToTheirSender();
    void handedAnswerIsDeletedOnce_data();
    void handedAnswerIsDeletedOnce();
    void personalDataStaysOutOfTheLogs();

    void oneTimeCodeForAQueuedCommand();
};

void TestPelmoraHandler::initTestCase()
{
    // QSignalSpy looks up the argument types of a signal by name at run time. Without these
    // registrations it could not store the Response pointer or the result codes, and the checks on
    // spied arguments would have nothing to read.
    registerCommonMetaTypes();
    qRegisterMetaType<Response *>("Response*");
}

void TestPelmoraHandler::nothingIsSentBeforeABindOrAfterStop()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    // One queued command and one prepared payment are put in place, so the ticks below have
    // something they could send. Without them the absence of requests would prove nothing.
    QVERIFY(f.db->setActiveUser(11));
    Command balance = queued(CommandType::Balance);
    QVERIFY(f.db->addCommand(balance));
    const qlonglong ptId = f.storePayment(11);
    QVERIFY(ptId > 0);
    QSignalSpy responses(f.handler, SIGNAL(getResponse(QString,Response*)));

    // Not bound yet: no tick sends, and a scheme's command is refused.
    const int sent = f.sentRequests();
    // Both timer slots are called directly instead of through a running timer, which makes each
    // tick happen at a known moment.
    f.handler->timerMainFunc();
    f.handler->timerBalanceFunc();
    // This command never enters the queue, so it has no row that could show its failure. The
    // refusal reaches the sender through getResponse with the command's id: doCommand and the
    // direct sendRequest below together must give exactly one such signal.
    Command vouchers = Utillity::comGetVouchers(QStringLiteral("pin"), QStringLiteral("101"));
    f.handler->doCommand(vouchers);
    QVERIFY(!f.handler->sendRequest(vouchers));
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QVERIFY(f.gateway.httpRequests().isEmpty());
    // The refused tick must leave the stored work as it was: the command still waits with status 1
    // and the payment is still prepared, so both can go out after a later bind.
    QCOMPARE(commandState(f, balance.id), QStringLiteral("1"));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
    QCOMPARE(responses.count(), 1);
    QCOMPARE(responses.at(0).at(0).toString(), vouchers.id);

    // Bound but stopped: still nothing, and a late reply is not handled.
    f.handler->bindUser(&anna, true);
    // The handler is bound with payment sending on, so the stop flag is the only thing left that
    // can hold the two ticks back.
    f.handler->setStopped(true);
    f.handler->timerMainFunc();
    f.handler->timerBalanceFunc();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QVERIFY(f.gateway.httpRequests().isEmpty());

    // The second half stops the handler between a request and its answer. The gateway is told to
    // hold one answer, which keeps the request open for as long as the test needs.
    f.handler->setStopped(false);
    f.gateway.holdNextAnswers(1);
    f.handler->timerBalanceFunc();
    f.http->sendQueued();
    // Waits until the gateway has the request before the handler is stopped. Stopping sooner could
    // keep the request from leaving, and then there would be no late reply to test.
    QTRY_COMPARE_WITH_TIMEOUT(f.gateway.exchanges().size(), 1, TestSupport::untilTheTestTimesOut);
    f.handler->setStopped(true);
    QVERIFY(f.gateway.releaseHeldAnswer());
    QVERIFY(f.flush(1));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("stateId")), QStringLiteral("PsPrepared"));
    // The late reply carried a balance. Other tests here see 100000 stored for this operator after
    // a handled balance answer, so a value of 0 shows that the reply was dropped.
    QCOMPARE(SqliteCli::value(f.file(QStringLiteral("users")), QStringLiteral("SELECT balance FROM users WHERE userId=11"))
                 .toDouble(),
             0.0);
}

void TestPelmoraHandler::bindWithoutAndWithPaymentSending()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    Command balance = queued(CommandType::Balance);
    QVERIFY(f.db->addCommand(balance));
    const qlonglong ptId = f.storePayment(11);

    // Signing in: queued commands go out, payments wait.
    f.handler->bindUser(&anna, false);
    // One tick with both a queued command and a prepared payment at hand: only the command may go
    // out, because the second argument of bindUser was false.
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), QStringList{QStringLiteral("balance")});
    QCOMPARE(commandState(f, balance.id), QStringLiteral("3"));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
    // With the command finished, a second tick has nothing but the payment left. It must still
    // send nothing, which shows that the payment is held back by the bind and was not merely
    // behind the command in line.
    const int sent = f.sentRequests();
    f.handler->timerMainFunc();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.gateway.exchanges().size(), 1);

    // Signed in: the payment cycle runs.
    f.handler->bindUser(&anna, true);
    // Binding the same operator again with true is enough to release the payment; no unbind is
    // needed in between. The list of gateway commands grows by "cashin" alone, so the finished
    // balance command is not repeated.
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("balance"), QStringLiteral("cashin")}));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    // The payment is looked up at the gateway as well, so the complete state in the operator's
    // database is backed by a payment that really arrived.
    QVERIFY(f.gateway.findPayment(77, QStringLiteral("anna"), ptId));
}

void TestPelmoraHandler::unbindingStopsSendingInTheOperatorsName()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    // A first request while bound sets the baseline: it goes out under the operator's login with a
    // valid signature. The silence after the unbind is then due to the unbind and not to a setup
    // that never worked.
    f.handler->requestBalance();
    QVERIFY(f.flush(1));
    QCOMPARE(f.gateway.exchanges().size(), 1);
    QCOMPARE(f.gateway.exchanges().first().login, QStringLiteral("anna"));
    QVERIFY(f.gateway.exchanges().first().signatureValid);

    const int sent = f.sentRequests();
    // A null user unbinds the handler. After that each way of sending is tried: the balance
    // request, the code request, a command handed over directly and the main tick.
    f.handler->bindUser(nullptr, false);
    f.handler->requestBalance();
    f.handler->requestDisposableCode();
    // Built by hand with its own id and never stored, so it reaches the handler through doCommand
    // alone, the way a waiting scheme's command does.
    Command person;
    person.type = CommandType::FindPerson;
    person.id = QStringLiteral("person-1");
    person.params = QStringLiteral("79161234567");
    person.whom = Handler;
    f.handler->doCommand(person);
    f.handler->timerMainFunc();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    // The single request counted here is the balance request made before the unbind.
    QCOMPARE(f.gateway.httpRequests().size(), 1);
}

void TestPelmoraHandler::oneQueuedCommandPerTickInRunOrder()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    // The command with run order 2 is stored before the one with run order 1, so the order of
    // insertion and the run order disagree. Only a handler that follows runOrder sends getMaxId
    // first.
    Command second = queued(CommandType::Balance, 2);
    Command first = queued(CommandType::MaxId, 1);
    QVERIFY(f.db->addCommand(second));
    QVERIFY(f.db->addCommand(first));
    f.handler->bindUser(&anna, false);

    // After one tick the first command is finished and the second still has status 1, so a tick
    // takes one command even when more are ready.
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), QStringList{QStringLiteral("getMaxId")});
    QCOMPARE(commandState(f, first.id), QStringLiteral("3"));
    QCOMPARE(commandState(f, second.id), QStringLiteral("1"));
    // contains() on a string list compares whole entries, so the logged text must match exactly.
    // It includes the signature of the logging method, so changing the return type, the parameters
    // or the name of checkCommand or doCommand breaks these checks.
    QVERIFY(f.gateMessages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("[void PelmoraHandler::checkCommand()]\nRun command: MaxId")));
    QVERIFY(f.gateMessages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("[virtual void PelmoraHandler::doCommand(Command&)]\nDoing command with "
                                         "ID = %1 and TYPE = MaxId")
                              .arg(first.id)));

    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("getMaxId"), QStringLiteral("balance")}));
    QCOMPARE(commandState(f, second.id), QStringLiteral("3"));
}

void TestPelmoraHandler::commandWithoutGatewayCommandFails()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    // The handler has no gateway command for this type. It must settle the row itself, or the
    // command would stay at the head of the queue and be tried again on later ticks.
    Command logos = queued(CommandType::Logos);
    QVERIFY(f.db->addCommand(logos));
    f.handler->bindUser(&anna, false);
    const int sent = f.sentRequests();
    f.handler->timerMainFunc();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QVERIFY(f.gateway.httpRequests().isEmpty());
    // The failure is written during the tick, without any request: status 4 and a report that
    // tells why. Nothing has to be waited for, so there is no flush here.
    QCOMPARE(commandState(f, logos.id), QStringLiteral("4"));
    QCOMPARE(commandValue(f, logos.id, QStringLiteral("report")), QStringLiteral("Unknown command or is not Full Mode"));
}

void TestPelmoraHandler::staleSentCommandIsSentAgain()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    Command balance = queued(CommandType::Balance);
    QVERIFY(f.db->addCommand(balance));
    // The row is aged by rewriting it from outside, which spares the test the real waiting. The
    // two ages lie on either side of the handler's limit: at 60 seconds a sent command is left
    // alone, at 180 it is sent again. The exact limit between them is not pinned down here.
    f.handler->bindUser(&anna, false);

    // Sent a minute ago: its answer may still come.
    QVERIFY(f.exec(QStringLiteral("command"),
                   QStringLiteral("UPDATE commandQueue SET status=2, stateUpdate=datetime('now','localtime','-60 "
                                  "seconds') WHERE id='%1'")
                       .arg(balance.id)));
    // Sending again too early would repeat a request whose first answer is still on its way, so
    // the count must not move while the row is only a minute old.
    const int sent = f.sentRequests();
    f.handler->timerMainFunc();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QVERIFY(f.gateway.httpRequests().isEmpty());

    // Three minutes without an answer: sent again.
    QVERIFY(f.exec(QStringLiteral("command"),
                   QStringLiteral("UPDATE commandQueue SET stateUpdate=datetime('now','localtime','-180 seconds') "
                                  "WHERE id='%1'")
                       .arg(balance.id)));
    // Between the two ticks only stateUpdate changed and the status stayed 2, so it is the age
    // alone that makes this tick send the command.
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), QStringList{QStringLiteral("balance")});
    QCOMPARE(commandState(f, balance.id), QStringLiteral("3"));
}

void TestPelmoraHandler::fullModeBindMarksOldCatalogueCommands()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QList<Command> catalogue;
    // These five types are the ones a bind with payment sending gives up. The balance command
    // added after the loop is the counterexample that must survive.
    for (CommandType::TypeId type : {CommandType::ProviderList, CommandType::Commissions, CommandType::Rates,
                                     CommandType::Init, CommandType::MaxId}) {
        Command command = queued(type);
        QVERIFY(f.db->addCommand(command));
        catalogue << command;
    }
    Command balance = queued(CommandType::Balance);
    QVERIFY(f.db->addCommand(balance));
    // The first command is moved to status 2, so the test covers a command already sent as well as
    // those still waiting.
    QVERIFY(f.exec(QStringLiteral("command"),
                   QStringLiteral("UPDATE commandQueue SET status=2 WHERE id='%1'").arg(catalogue.first().id)));

    f.handler->bindUser(&anna, false);
    // Compared with "4" and not with "1", because one of the commands stands at 2. No tick has
    // run, so any change could only come from the bind itself.
    for (const Command &command : qAsConst(catalogue))
        QVERIFY(commandState(f, command.id) != QStringLiteral("4"));

    // The same operator is bound again, now with true, and the bind alone marks all five commands
    // as failed, whether they were waiting or sent.
    f.handler->bindUser(&anna, true);
    for (const Command &command : qAsConst(catalogue))
        QCOMPARE(commandState(f, command.id), QStringLiteral("4"));
    QCOMPARE(commandState(f, balance.id), QStringLiteral("1"));
}

void TestPelmoraHandler::signalsConnectByTheirSignatures()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    // Connections made with SIGNAL and SLOT are matched by their text at run time. A changed
    // parameter type still compiles, and connect merely returns false, so each connection is
    // verified here.
    ResponseReceiver receiver;
    QVERIFY(connect(f.handler, SIGNAL(getResponse(QString,Response*)), &receiver,
                    SLOT(onResponse(QString,Response*))));
    // deleteLater serves as a slot without arguments, to which a signal with any arguments may be
    // connected. Only the connection is tested; the receiver lives on the stack and must not be
    // deleted this way, so these signals must not be emitted in this test.
    QVERIFY(connect(f.handler, SIGNAL(paymentResultError(PaymentResultCode::CodeId,QString)), &receiver,
                    SLOT(deleteLater())));
    QVERIFY(connect(f.handler, SIGNAL(paymentRefused(qlonglong,qint32)), &receiver, SLOT(deleteLater())));
    QVERIFY(connect(f.handler, SIGNAL(paymentsChanged()), &receiver, SLOT(deleteLater())));
    QVERIFY(connect(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)), &receiver,
                    SLOT(deleteLater())));
    QVERIFY(connect(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)), &receiver,
                    SLOT(deleteLater())));
    QTimer timer;
    // The timer is never started. What counts is that the timer methods are declared as slots and
    // can be found by name.
    QVERIFY(connect(&timer, SIGNAL(timeout()), f.handler, SLOT(timerMainFunc()), Qt::QueuedConnection));
    QVERIFY(connect(&timer, SIGNAL(timeout()), f.handler, SLOT(timerBalanceFunc()), Qt::QueuedConnection));
    // Qt drops const and the reference from a const reference when it normalises a signature, but
    // it keeps a plain reference. Both sides therefore have to say Command& for this connection to
    // be made.
    QVERIFY(connect(f.http, SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), f.handler,
                    SLOT(parseReply(Command&,QString,qlonglong,QString))));
    QCOMPARE(f.handler->objectName(), Handler);
    // indexOfSignal returns -1 for a signal that does not exist, so 0 or more means it is declared
    // with exactly this signature.
    QVERIFY(f.handler->metaObject()->indexOfSignal("writeToLog(QString)") >= 0);
}

void TestPelmoraHandler::catalogueAndAccountAnswersUpdateTheDatabase()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    QSignalSpy responses(f.handler, SIGNAL(getResponse(QString,Response*)));

    QList<Command> commands;
    // The run order rises with the position in the list, so tick number i sends commands.at(i) and
    // the checks below can use the same index.
    int order = 1;
    for (CommandType::TypeId type : {CommandType::ProviderList, CommandType::Commissions, CommandType::Rates,
                                     CommandType::Init, CommandType::MaxId, CommandType::Balance}) {
        // Only the provider list gets a parameter. The value "png" must appear in its request as
        // the logos attribute, which is checked on the first exchange.
        Command command = queued(type, order++, type == CommandType::ProviderList ? QStringLiteral("png") : QString());
        QVERIFY(f.db->addCommand(command));
        commands << command;
    }
    // One tick and one answered request per command. The state is checked inside the loop, so a
    // failure points at the command whose answer was not stored.
    for (int i = 0; i < commands.size(); ++i) {
        f.handler->timerMainFunc();
        QVERIFY(f.flush(1));
        QCOMPARE(commandState(f, commands.at(i).id), QStringLiteral("3"));
    }
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("provlist"), QStringLiteral("commissions"),
                                              QStringLiteral("rates"), QStringLiteral("init"),
                                              QStringLiteral("getMaxId"), QStringLiteral("balance")}));
    QVERIFY(f.gateway.exchanges().first().request.contains("logos=\"png\""));

    // Every command but the balance is answered with a null response.
    QCOMPARE(responses.count(), 5);
    // The balance command is last in the list, so the first five responses line up with the first
    // five commands. The null pointer only says that the answer was handled; the data itself went
    // to the database.
    for (int i = 0; i < 5; ++i) {
        QCOMPARE(responses.at(i).at(0).toString(), commands.at(i).id);
        QVERIFY(!responses.at(i).at(1).value<Response *>());
    }

    const QString catalogue = f.file(QStringLiteral("static"));
    // These counts are those of the fake gateway's own catalogue and have to change with it.
    // Commissions and rates are counted for user 11 only, because they are stored per operator.
    QCOMPARE(SqliteCli::value(catalogue, QStringLiteral("SELECT count(*) FROM provider")), QStringLiteral("4"));
    QCOMPARE(SqliteCli::value(catalogue, QStringLiteral("SELECT count(*) FROM providerGroup")), QStringLiteral("3"));
    QVERIFY(SqliteCli::value(catalogue, QStringLiteral("SELECT count(*) FROM logos")).toInt() >= 2);
    QCOMPARE(SqliteCli::value(catalogue, QStringLiteral("SELECT count(*) FROM commission WHERE userId=11")),
             QStringLiteral("4"));
    QCOMPARE(SqliteCli::value(catalogue, QStringLiteral("SELECT count(*) FROM rates WHERE userId=11")),
             QStringLiteral("4"));

    const QString users = f.file(QStringLiteral("users"));
    // The dealer name and the balance arrive in different answers but end in the same row of
    // users, so the later update must not wipe out the earlier one.
    QCOMPARE(SqliteCli::value(users, QStringLiteral("SELECT dealerName FROM users WHERE userId=11")),
             QStringLiteral("Демо-дилер"));
    QCOMPARE(SqliteCli::value(users, QStringLiteral("SELECT balance FROM users WHERE userId=11")).toDouble(), 100000.0);
}

void TestPelmoraHandler::providerListWithAFailingGroupUpdate()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    // The trigger is stored in the database file, so it also applies to the worker's own
    // connection. Each insert into providerGroup then fails with an error, which makes one part of
    // the provider list update fail and leaves the others able to succeed.
    QVERIFY(SqliteCli::exec(f.file(QStringLiteral("static")),
                            QStringLiteral("CREATE TRIGGER refuseGroups BEFORE INSERT ON providerGroup "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;")));
    Command providers = queued(CommandType::ProviderList);
    QVERIFY(f.db->addCommand(providers));
    f.handler->bindUser(&anna, false);
    QSignalSpy responses(f.handler, SIGNAL(getResponse(QString,Response*)));

    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    // A partial failure counts as a failure of the whole command, yet the sender still gets its
    // null response and is not left waiting.
    QCOMPARE(commandState(f, providers.id), QStringLiteral("4"));
    QCOMPARE(responses.count(), 1);
    QCOMPARE(responses.first().at(0).toString(), providers.id);
    QVERIFY(!responses.first().at(1).value<Response *>());
    // The logo update still ran.
    QVERIFY(SqliteCli::value(f.file(QStringLiteral("static")), QStringLiteral("SELECT count(*) FROM logos")).toInt() >= 2);
}

void TestPelmoraHandler::ratesAnswerFollowsTheSetting_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("strict");
    // Of the three settings only "1" asks for the strict mode. The row without a value covers a
    // setting that was never filled in and must act like "0".
    QTest::newRow("1") << QStringLiteral("1") << true;
    QTest::newRow("0") << QStringLiteral("0") << false;
    QTest::newRow("empty") << QString() << false;
}

void TestPelmoraHandler::ratesAnswerFollowsTheSetting()
{
    QFETCH(QString, value);
    QFETCH(bool, strict);
    RatesWorker *worker = nullptr;
    // The fixture calls this factory to make its database worker. The lambda also keeps the
    // pointer, so the test can read the recorded flags; the test itself does not delete the
    // worker.
    HandlerFixture f([&worker] { return worker = new RatesWorker; });
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    // The setting is changed after the fixture was built and before the tick, so the handler has
    // to look it up when it needs it and may not rely on a value read at construction.
    f.settings->values[SettingKey::DisableNoRateProviders] = value;
    Command rates = queued(CommandType::Rates);
    QVERIFY(f.db->addCommand(rates));
    f.handler->bindUser(&anna, false);
    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(commandState(f, rates.id), QStringLiteral("3"));
    // One answer must lead to one call with the expected flag, for example a list holding just
    // true for the setting "1".
    QCOMPARE(worker->flags, QList<bool>{strict});
}

void TestPelmoraHandler::balanceAnswerWithoutIdWritesNoState()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    f.handler->bindUser(&anna, false);
    QSignalSpy responses(f.handler, SIGNAL(getResponse(QString,Response*)));
    // The number of rows is taken before the request and compared after it, so a state written for
    // a command that was never stored would show up as an extra row.
    const QString before =
        SqliteCli::value(f.file(QStringLiteral("command")), QStringLiteral("SELECT count(*) FROM commandQueue"));

    // The command goes straight to the handler without addCommand, so it has no id and no row. Its
    // answer must still store the balance, while there is no queued command to finish and nobody
    // to send a response to.
    Command balance = queued(CommandType::Balance);
    f.handler->doCommand(balance);
    QVERIFY(f.flush(1));
    QCOMPARE(SqliteCli::value(f.file(QStringLiteral("users")), QStringLiteral("SELECT balance FROM users WHERE userId=11"))
                 .toDouble(),
             100000.0);
    QCOMPARE(responses.count(), 0);
    QCOMPARE(SqliteCli::value(f.file(QStringLiteral("command")), QStringLiteral("SELECT count(*) FROM commandQueue")),
             before);
}

void TestPelmoraHandler::networkErrorOnAQueuedCommand_data()
{
    // The column shown tells whether requestResultError is expected. It is false for the types a
    // scheme waits for, so that the operator is not told twice.
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("shown");
    // The status of the page a server answered in the gateway's place; 0: none answered.
    QTest::addColumn<int>("httpStatus");
    QTest::newRow("provider list") << int(CommandType::ProviderList) << true << 0;
    // The scheme that waits for it tells the operator, while its run lasts.
    QTest::newRow("find money transfer") << int(CommandType::FindMoneyTransfer) << false << 0;
    QTest::newRow("identification") << int(CommandType::Identification) << false << 0;
    QTest::newRow("provider list, a wrong address") << int(CommandType::ProviderList) << true << 404;
    QTest::newRow("provider list, a front's page") << int(CommandType::ProviderList) << true << 502;
}

void TestPelmoraHandler::networkErrorOnAQueuedCommand()
{
    QFETCH(int, type);
    QFETCH(bool, shown);
    QFETCH(int, httpStatus);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    // Status 0 points the handler at a URL where nobody listens, so no HTTP answer exists at all.
    // Otherwise the gateway itself answers the next request with the given error status.
    if (httpStatus == 0)
        f.settings->values[SettingKey::GatewayUrl] = f.closedUrl();
    else
        f.gateway.failNextRequests(1, httpStatus);
    // The variable is named after the provider list, but it holds whichever type the data row asks
    // for.
    Command providers = queued(CommandType::TypeId(type));
    QVERIFY(f.db->addCommand(providers));
    f.handler->bindUser(&anna, false);
    QSignalSpy errors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QSignalSpy responses(f.handler, SIGNAL(getResponse(QString,Response*)));

    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(commandState(f, providers.id), QStringLiteral("4"));
    QCOMPARE(commandValue(f, providers.id, QStringLiteral("resultCode")), QStringLiteral("NetworkError"));
    // The response is sent in all the rows, also where no error is shown, because it is the only
    // way a waiting scheme learns that its request failed.
    QCOMPARE(responses.count(), 1);
    QCOMPARE(responses.first().at(0).toString(), providers.id);
    QCOMPARE(errors.count(), shown ? 1 : 0);
    // The remaining checks read the spied error, which does not exist in the rows with shown set
    // to false.
    if (!shown)
        return;
    QCOMPARE(errors.first().at(0).value<RequestResultCode::CodeId>(), RequestResultCode::NetworkError);
    const QString text = errors.first().at(1).toString();
    // The text has a fixed start and an end that depends on the row. For 404 it ends with the
    // status in brackets and a second line about the address; for 502 it ends with "[HTTP status
    // code 502])" and no such hint; with no answer at all it ends with the closing bracket.
    QVERIFY2(text.startsWith(QStringLiteral("Network error\n(")), qPrintable(text));
    if (httpStatus == 404)
        QVERIFY2(text.endsWith(QStringLiteral("[HTTP status code 404])\nThe gateway's address may be wrong.")),
                 qPrintable(text));
    else if (httpStatus != 0)
        QVERIFY2(text.endsWith(QStringLiteral("[HTTP status code %1])").arg(httpStatus)), qPrintable(text));
    else
        QVERIFY2(text.endsWith(QLatin1Char(')')), qPrintable(text));
    // A network error says nothing about the operator, so unlike a refusal with access denied it
    // must not put user 11 among the cached ids.
    QVERIFY(!f.db->hasCachedId(11));
    QVERIFY(!f.handler->isGatewayReachable());
    // The handler keeps the status of the page that came in the gateway's place, 0 standing for no
    // page, so that others can ask for it after the signal is gone.
    QCOMPARE(f.handler->unreachedHttpStatus(), httpStatus);
}

void TestPelmoraHandler::refusedQueuedCommand_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("excluded");
    // The column excluded is what hasCachedId must return afterwards: access denied and a server
    // error cache the operator's id, while a temporary error leaves it out.
    QTest::newRow("access denied") << int(RequestResultCode::AccessDenied) << true;
    QTest::newRow("server error") << int(RequestResultCode::ServerError) << true;
    QTest::newRow("temporary") << int(RequestResultCode::TemporaryError) << false;
}

void TestPelmoraHandler::refusedQueuedCommand()
{
    QFETCH(int, code);
    QFETCH(bool, excluded);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    Command init = queued(CommandType::Init);
    QVERIFY(f.db->addCommand(init));
    f.handler->bindUser(&anna, false);
    QSignalSpy errors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    // Apart from the code the gateway answers alike in the three rows, so a difference in the
    // outcome can only come from the code.
    f.gateway.answerNextWithResult(1, RequestResultCode::CodeId(code), true, QStringLiteral("Refused by the gateway"));

    f.handler->timerMainFunc();
    QVERIFY(f.flush(1));
    QCOMPARE(commandState(f, init.id), QStringLiteral("4"));
    // The gateway's own words are kept in the row's report and passed on in the signal, not
    // replaced by a general text for the code.
    QCOMPARE(commandValue(f, init.id, QStringLiteral("report")), QStringLiteral("Refused by the gateway"));
    QCOMPARE(errors.count(), 1);
    QCOMPARE(int(errors.first().at(0).value<RequestResultCode::CodeId>()), code);
    QCOMPARE(errors.first().at(1).toString(), QStringLiteral("Refused by the gateway"));
    QCOMPARE(f.db->hasCachedId(11), excluded);
}

void TestPelmoraHandler::schemeAnswersAreHandedToTheirSender_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("element");
    QTest::addColumn<QString>("data");
    QTest::addColumn<QString>("dataClass");
    // The element name serves twice: it selects the reply the gateway gives and it is the command
    // name expected in the exchange. Class names are taken from typeid on both sides, so the test
    // does not depend on how a compiler spells them.
    QTest::newRow("find money transfer")
        << int(CommandType::FindMoneyTransfer) << QStringLiteral("moneyTransfers")
        << QStringLiteral("<moneyTransfers><transfer id=\"5\"/></moneyTransfers>")
        << QString::fromLatin1(typeid(FindMoneyTransferResult).name());
    QTest::newRow("code reminder") << int(CommandType::MoneyTransferCodeRemind)
                                   << QStringLiteral("moneyTransferCodeRemind")
                                   << QStringLiteral("<moneyTransferCodeRemind>sent</moneyTransferCodeRemind>")
                                   << QString::fromLatin1(typeid(MoneyTransferCodeRemindResult).name());
    QTest::newRow("identification") << int(CommandType::Identification) << QStringLiteral("identification")
                                    << QStringLiteral("<identification><person id=\"77\"/></identification>")
                                    << QString::fromLatin1(typeid(IdentificationResult).name());
    QTest::newRow("find person") << int(CommandType::FindPerson) << QStringLiteral("findperson")
                                 << QStringLiteral("<findperson><person id=\"1\" name=\"Ivan\"/></findperson>")
                                 << QString::fromLatin1(typeid(FindPersonResult).name());
    QTest::newRow("vouchers") << int(CommandType::Vouchers) << QStringLiteral("vouchers")
                              << QStringLiteral("<vouchers><voucher face=\"100\" airtime=\"100\"/></vouchers>")
                              << QString::fromLatin1(typeid(GetVouchersResult).name());
}

void TestPelmoraHandler::schemeAnswersAreHandedToTheirSender()
{
    QFETCH(int, type);
    QFETCH(QString, element);
    QFETCH(QString, data);
    QFETCH(QString, dataClass);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    f.gateway.setDataReply(element, data);

    // The voucher helper is used because it yields a complete command with an id and a sender. The
    // type and the parameters are then replaced by those of the data row.
    Command command = Utillity::comGetVouchers(QStringLiteral("scheme"), QStringLiteral("101"));
    command.type = CommandType::TypeId(type);
    command.params = QStringLiteral("42");
    // Connected first, the bystander sees the response before the owner deletes it.
    ResponseReceiver bystander;
    ResponseReceiver owner(command.id);
    // Qt calls directly connected slots in the order in which they were connected. Swapping these
    // two connections would hand the bystander a pointer that the owner has already deleted.
    QVERIFY(connect(f.handler, SIGNAL(getResponse(QString,Response*)), &bystander,
                    SLOT(onResponse(QString,Response*))));
    QVERIFY(connect(f.handler, SIGNAL(getResponse(QString,Response*)), &owner, SLOT(onResponse(QString,Response*))));

    f.handler->doCommand(command);
    QVERIFY(f.flush(1));
    QCOMPARE(f.gateway.exchanges().size(), 1);
    QCOMPARE(f.gateway.exchanges().first().command, element);
    QCOMPARE(bystander.received.size(), 1);
    QCOMPARE(owner.received.size(), 1);
    QCOMPARE(bystander.received.first().first, command.id);
    // The class was noted by the owner before it deleted the response, so it can still be compared
    // now that the object is gone.
    QCOMPARE(owner.dataClass, dataClass);
    // Deleted once, by its owner.
    QVERIFY(bystander.received.first().second.isNull());
}

void TestPelmoraHandler::handedAnswerIsDeletedOnce_data()
{
    // Which of two receivers sent the command and claims the answer; -1: a
    // receiver that has gone, so nobody does. (A receiver after the claimant
    // must not touch the answer: its id tells it is not its own.)
    QTest::addColumn<int>("claimant");
    // With -1 neither receiver is given the command's id, so the handler has to delete the answer
    // itself once the signal has returned.
    QTest::newRow("nobody claims it") << -1;
    // Index 1 is the second and last of the two receivers, so no receiver is called after the
    // deletion.
    QTest::newRow("the last receiver claims it") << 1;
}

void TestPelmoraHandler::handedAnswerIsDeletedOnce()
{
    QFETCH(int, claimant);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    f.gateway.setDataReply(QStringLiteral("vouchers"),
                           QStringLiteral("<vouchers><voucher face=\"100\" airtime=\"100\"/></vouchers>"));
    Command command = Utillity::comGetVouchers(QStringLiteral("scheme"), QStringLiteral("101"));

    ResponseReceiver receivers[2];
    // The id is set before the receivers are connected; without it a receiver treats the answer as
    // somebody else's.
    if (claimant >= 0)
        receivers[claimant].ownId = command.id;
    int deleted = 0;
    int aliveForBoth = 0;
    // Before the receivers: counts the deletions, wherever they happen.
    connect(f.handler, &AbstractHandler::getResponse, f.handler, [&deleted](QString, Response *response) {
        // The destroyed signal is followed on the response itself, so a deletion by a receiver and
        // one by the handler are counted alike.
        if (response)
            QObject::connect(response, &QObject::destroyed, [&deleted] { ++deleted; });
    });
    for (ResponseReceiver &receiver : receivers) {
        QVERIFY(connect(f.handler, SIGNAL(getResponse(QString,Response*)), &receiver,
                        SLOT(onResponse(QString,Response*))));
    }
    // After them: the answer lives until every receiver had its turn.
    connect(f.handler, &AbstractHandler::getResponse, f.handler, [&](QString, Response *response) {
        // The order of the conditions matters. With a claimant the response is already deleted
        // when this slot runs, and testing claimant first keeps the pointer from being followed.
        // Without one, reading the result proves that the handler has not yet deleted the answer.
        if (claimant < 0 && response && response->result)
            ++aliveForBoth;
    });

    f.handler->doCommand(command);
    QVERIFY(f.flush(1));
    for (const ResponseReceiver &receiver : receivers) {
        QCOMPARE(receiver.received.size(), 1);
        // Both receivers recorded the same object and both pointers must be null, whoever was
        // responsible for the deletion.
        QVERIFY(receiver.received.first().second.isNull());
    }
    QCOMPARE(deleted, 1);
    // With claimant -1 the last slot finds the answer alive and the counter becomes 1; with
    // claimant 1 the slot skips the check and it stays 0. In both rows the answer is deleted once.
    QCOMPARE(aliveForBoth, claimant < 0 ? 1 : 0);
    if (claimant >= 0)
        QCOMPARE(receivers[claimant].dataClass, QString::fromLatin1(typeid(GetVouchersResult).name()));
}

void TestPelmoraHandler::personalDataStaysOutOfTheLogs()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    // The fixture gives access to the gateway log only. This appender collects what the default
    // and the SQL logger write, so personal data that leaks through a database statement is caught
    // as well.
    QSharedPointer<Log4Qt::MemoryAppender> otherLogs(new Log4Qt::MemoryAppender);
    for (const char *name : {"DefaultLogger", "SqlLogger"})
        Log4Qt::Logger::logger(QLatin1String(name))->addAppender(otherLogs);
    // Fields differ only in name and value; the type is always "text". Whatever decides that a
    // value is hidden can therefore not rely on the field's type.
    const auto field = [](const QString &name, const QString &value) {
        Field typed;
        typed.name = name;
        typed.type = QStringLiteral("text");
        typed.required = true;
        typed.value = value;
        return typed;
    };

    // An identification.
    f.gateway.setDataReply(QStringLiteral("identification"),
                           QStringLiteral("<identification><person id=\"P-77\"/></identification>"));
    FieldList person;
    person << field(QStringLiteral("lname"), QStringLiteral("Prokhorova")) << field(QStringLiteral("fname"), QStringLiteral("Zlata"))
           << field(QStringLiteral("birthDate"), QStringLiteral("1981-02-03")) << field(QStringLiteral("phone"), QStringLiteral("79165550011"))
           << field(QStringLiteral("doctype"), QStringLiteral("Passport")) << field(QStringLiteral("docnumber"), QStringLiteral("4510 778899"));
    // The command carries the personal data in its request, so this step covers what is logged on
    // the way out, while the pay-out search below covers a reply.
    Command identification = Utillity::comIdentification(QStringLiteral("scheme"), person);
    f.handler->doCommand(identification);
    QVERIFY(f.flush(1));

    // A pay-out: the transfer found, then its check with the SMS code.
    f.gateway.setDataReply(QStringLiteral("moneyTransfers"),
                           QStringLiteral("<moneyTransfers><moneyTransfer id=\"771240001\" code=\"created\">"
                                          "<amount currency=\"643\">1500.05</amount><recipient Fname=\"Yaroslav\" "
                                          "Mname=\"Gennadievich\" Lname=\"Kuzmichev\" Birthday=\"1975-06-07\">"
                                          "<attribute type=\"DocumentNumber\" value=\"4511 334455\"/></recipient>"
                                          "</moneyTransfer></moneyTransfers>"));
    // The reply prepared above holds personal data in attributes, of the recipient element and of
    // a nested one, whereas the requests hold it as the text of field elements. Both forms have to
    // be hidden.
    Command find = Utillity::comFindMoneyTransferQuestion(QStringLiteral("scheme"), QStringLiteral("771240001"));
    f.handler->doCommand(find);
    QVERIFY(f.flush(1));
    Provider payOut;
    payOut.providerId = QStringLiteral("grant");
    payOut.fields << field(QStringLiteral("number"), QStringLiteral("771240001"))
                  << field(QStringLiteral("code"), QStringLiteral("582917"));
    // The payment is stored as prepared and only then sent by the tick, so its fields pass through
    // the database worker as well as through the request.
    QVERIFY(f.db->addPayment(payOut, FieldShortInfoList(), 0, 0, 11, false, PaymentStateCode::PsPrepared,
                             PaymentResultCode::Undefined, true, QString(), 0, 0) > 0);
    QVERIFY(f.tick(1));

    // A Velmont payment with the identity check's answers.
    Provider velmont;
    velmont.providerId = QStringLiteral("velmont");
    velmont.fields << field(QStringLiteral("account"), QStringLiteral("40817810"))
                   << field(QStringLiteral("passport"), QStringLiteral("4512 990011"))
                   << field(QStringLiteral("fname"), QStringLiteral("Evdokiya"))
                   << field(QStringLiteral("lname"), QStringLiteral("Smirnitskaya"))
                   << field(QStringLiteral("birthDate"), QStringLiteral("1990-07-08"));
    QVERIFY(f.db->addPayment(velmont, FieldShortInfoList(), 102, 2, 11, false, PaymentStateCode::PsPrepared,
                             PaymentResultCode::Undefined, false, QString(), 0, 0) > 0);
    QVERIFY(f.tick(1));
    // Confirms that all four steps really reached the gateway. Without this check the logs could
    // be free of the values simply because nothing had been sent.
    QCOMPARE(gatewayCommands(f),
             (QStringList{QStringLiteral("identification"), QStringLiteral("moneyTransfers"), QStringLiteral("check"),
                          QStringLiteral("cashin")}));

    // The requests and replies are logged, with names and no values.
    QStringList logs = f.gateMessages(Log4Qt::Level::INFO_INT) + f.gateMessages(Log4Qt::Level::ERROR_INT)
                       + f.gateMessages(Log4Qt::Level::WARN_INT) + otherLogs->lines();
    // All collected logs are joined into one text, so the searches below find a value wherever it
    // was written.
    const QString all = logs.join(QLatin1Char('\n'));
    // A hidden value keeps its length, one asterisk per character, spaces included: the six-digit
    // code becomes six asterisks and the passport value of ten digits and a space becomes eleven.
    // Finding these also proves that the messages were logged at all.
    for (const char *shown : {"<field name=\"lname\">**********</field>", "<field name=\"code\">******</field>",
                              "<field name=\"passport\">***********</field>", "Lname=\"*********\"",
                              "<field name=\"account\">********</field>"})
        QVERIFY2(all.contains(QLatin1String(shown)), shown);
    // The opposite check: none of the values given above, from the requests or from the replies,
    // may appear in any of the logs.
    for (const char *typed : {"Prokhorova", "Zlata", "1981-02-03", "79165550011", "4510 778899", "Yaroslav",
                              "Gennadievich", "Kuzmichev", "1975-06-07", "4511 334455", "582917", "4512 990011",
                              "Evdokiya", "Smirnitskaya", "1990-07-08"})
        QVERIFY2(!all.contains(QLatin1String(typed)), typed);
    // The loggers belong to the whole process and outlive this test, so the appender is taken off
    // again and does not collect the messages of later tests.
    for (const char *name : {"DefaultLogger", "SqlLogger"})
        Log4Qt::Logger::logger(QLatin1String(name))->removeAppender(otherLogs);
}

void TestPelmoraHandler::oneTimeCodeForAQueuedCommand()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    QVERIFY(f.db->setActiveUser(11));
    // From here on the gateway refuses this operator's requests that lack the code 4321, which is
    // what starts the exchange.
    f.gateway.requireOneTimeCode(QStringLiteral("anna"));
    f.gateway.setOneTimeCode(QStringLiteral("4321"));
    Command init = queued(CommandType::Init);
    QVERIFY(f.db->addCommand(init));
    f.handler->bindUser(&anna, false);
    QSignalSpy asked(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)));
    QSignalSpy refused(f.handler, SIGNAL(disposableCodeRefused()));
    QSignalSpy errors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QVERIFY(!f.handler->awaitsDisposableCode());

    // Refused for want of a code: held, and a code is asked for.
    f.handler->timerMainFunc();
    // The first flush carries the refused init and the second one, below, the request for a code
    // that the refusal sets off. The command stays at status 2 in between, because it was only put
    // aside and has not failed.
    QVERIFY(f.flush(1));
    QCOMPARE(commandState(f, init.id), QStringLiteral("2"));
    QVERIFY(f.handler->awaitsDisposableCode());
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("init"), QStringLiteral("disposablecode")}));
    // The operator is asked once, after the gateway has accepted the code request, and no refusal
    // is reported, since no code has been entered yet.
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).value<DisposableCodeResultCode::CodeId>(), DisposableCodeResultCode::CodeRequested);
    QCOMPARE(refused.count(), 0);

    // A balance request of the balance timer waits for the exchange.
    f.handler->timerBalanceFunc();

    // A wrong code: said refused and asked again, no new code request.
    f.handler->sendDisposableCode(QStringLiteral("0000"));
    // The wrong code travels with a held request, and the gateway's answer to that request is what
    // tells the handler to ask again.
    QVERIFY(f.flush(1));
    QCOMPARE(refused.count(), 1);
    QCOMPARE(asked.count(), 2);
    QCOMPARE(asked.last().at(0).value<DisposableCodeResultCode::CodeId>(), DisposableCodeResultCode::CodeRequested);
    QVERIFY(f.handler->awaitsDisposableCode());
    // Still one issued code: the code already sent to the operator stays valid after a wrong
    // entry, so the second question is about the same one.
    QCOMPARE(f.gateway.issuedCodes().size(), 1);
    QCOMPARE(f.gateway.exchanges().last().disposableCode, QStringLiteral("0000"));

    // The right one: the oldest held request carries it, then the others go.
    f.handler->sendDisposableCode(QStringLiteral("4321"));
    // This flush covers only the request that carries the code. The balance request held since the
    // balance timer's tick goes out afterwards and is covered by the next flush.
    QVERIFY(f.flush(1));
    QCOMPARE(f.gateway.exchanges().last().disposableCode, QStringLiteral("4321"));
    QCOMPARE(f.gateway.exchanges().last().result, RequestResultCode::Success);
    QVERIFY(f.flush(1));
    QCOMPARE(commandState(f, init.id), QStringLiteral("3"));
    // Takes the last two exchanges and accepts them in either order; what matters is that both the
    // queued command and the timer's balance request were sent again.
    const QStringList last = gatewayCommands(f).mid(gatewayCommands(f).size() - 2);
    QVERIFY2(last.contains(QStringLiteral("init")) && last.contains(QStringLiteral("balance")),
             qPrintable(last.join(QLatin1Char(','))));
    QCOMPARE(f.gateway.exchanges().last().result, RequestResultCode::Success);
    QCOMPARE(SqliteCli::value(f.file(QStringLiteral("users")), QStringLiteral("SELECT balance FROM users WHERE userId=11"))
                 .toDouble(),
             100000.0);
    // Refusals for want of a code belong to the exchange. They must not be shown as request
    // errors, nor may they put the operator among the cached ids as access denied does.
    QCOMPARE(errors.count(), 0);
    QVERIFY(!f.db->hasCachedId(11));
    // The right code was not refused, and the exchange is over.
    QCOMPARE(refused.count(), 1);
    QVERIFY(!f.handler->awaitsDisposableCode());
}

// Supplies main with an application object, which the event loop behind signals, timers and HTTP
// needs. The classes marked with Q_OBJECT are declared in this source file, so the generated moc
// code has to be included after them.
QTEST_MAIN(TestPelmoraHandler)
#include "tst_pelmorahandler.moc"
