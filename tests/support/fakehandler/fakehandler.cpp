/*
 * Plays a command handler with scripted outcomes. Commands come from the database through
 * runOnce(), called directly, by runCycle() or by the timer, or straight from a caller through
 * doCommand(); both paths record them in m_taken. answer() then looks up the outcome by command
 * type, stores it in the database and emits the signals. Direct replies, when set for a type,
 * replace that step for doCommand() only.
 */
#include "fakehandler.h"

#include <gatewire/getvouchersresult.h>
#include <gatewire/response.h>

#include <QUuid>

namespace TestSupport {

FakeHandler::FakeHandler(AbstractDb *database, QObject *parent)
    : AbstractHandler(parent)
    , m_database(database)
{
    connect(&m_timer, &QTimer::timeout, this, &FakeHandler::timerMainFunc);
}

FakeHandler::~FakeHandler() = default;

void FakeHandler::setOperatorData(const OperatorData &data)
{
    m_operator = data;
}

void FakeHandler::setAnswer(CommandType::TypeId type, const Answer &answer)
{
    m_answers.insert(int(type), answer);
}

void FakeHandler::runEvery(int intervalMs)
{
    // An interval of 0 or less stops the timer.
    if (intervalMs > 0)
        m_timer.start(intervalMs);
    else
        m_timer.stop();
}

void FakeHandler::initHandler()
{
    stopped = false;
}

void FakeHandler::runCycle()
{
    runOnce();
}

bool FakeHandler::runOnce()
{
    // initHandler() clears the stopped flag; while it is set, no command is fetched.
    if (stopped || !m_database)
        return false;
    Command command;
    command.whom = QLatin1String(Command::handlerName);
    if (!m_database->getCommand(command))
        return false;
    // Marked as sent before it is answered, so a command whose scripted state is Sent simply stays
    // that way.
    m_database->changeCommandState(command.id, CommandState::Sent, RequestResultCode::Success, QString());
    m_taken << command;
    answer(command);
    return true;
}

void FakeHandler::requestBalance()
{
}

void FakeHandler::bindUser(const UserInfo *user, bool fullMode)
{
    m_user = user;
    m_fullMode = fullMode;
    ++m_bindCount;
}

void FakeHandler::doCommand(Command &command)
{
    m_taken << command;
    const auto replies = m_directReplies.constFind(int(command.type));
    // Scripted replies bypass answer(), so the command's database state is not touched. An empty
    // list set for the type gives no reply at all.
    if (replies == m_directReplies.cend()) {
        answer(command);
        return;
    }
    for (const DirectReply &scripted : *replies)
        reply(command, scripted);
}

void FakeHandler::setDirectReplies(CommandType::TypeId type, const QList<DirectReply> &replies)
{
    m_directReplies.insert(int(type), replies);
}

void FakeHandler::reply(const Command &command, const DirectReply &reply)
{
    // A foreign reply carries a fresh id that belongs to no known command, so a receiver's
    // matching by id can be tested.
    const QString id = reply.foreignId ? QUuid::createUuid().toString(QUuid::WithoutBraces) : command.id;
    Response *response = reply.response ? reply.response() : nullptr;
    const bool claimed = handOver(id, response);
    // Only replies with a response are noted, so positions in this list count responses, not
    // replies.
    if (response)
        m_responsesClaimed << claimed;
}

bool FakeHandler::handOver(const QString &commandId, Response *response)
{
    // The pointer turns null if a receiver deletes the response during the signal, and that is
    // what counts as claimed. An unclaimed response is deleted here, so a receiver may not keep
    // the pointer without taking it over.
    const QPointer<Response> handed(response);
    emit getResponse(commandId, response);
    const bool claimed = response && handed.isNull();
    delete handed.data();
    return claimed;
}

Response *FakeHandler::makeResponse(RequestResultCode::CodeId code, AbstractResponseResult *result)
{
    auto *response = new Response;
    response->requestResult.code = code;
    response->requestResult.fatal = code != RequestResultCode::Success;
    response->result = result;
    return response;
}

Response *FakeHandler::vouchersResponse(const AttributeList &vouchers)
{
    auto *result = new GetVouchersResult;
    result->vouchers = vouchers;
    return makeResponse(RequestResultCode::Success, result);
}

bool FakeHandler::sendRequest(Command &command)
{
    m_taken << command;
    return true;
}

void FakeHandler::sendDisposableCode(QString code)
{
    m_sentCodes << code;
}

void FakeHandler::requestDisposableCode()
{
    ++m_codeRequests;
}

void FakeHandler::resetOldCommands()
{
}

void FakeHandler::parseReply(Command &, QString, qlonglong, QString)
{
}

void FakeHandler::timerMainFunc()
{
    // The timer takes commands only once a user is bound; a direct runOnce() does not ask for one.
    if (!stopped && m_user)
        runOnce();
}

void FakeHandler::timerBalanceFunc()
{
}

void FakeHandler::answer(const Command &command)
{
    Answer reply = m_answers.value(int(command.type));
    // Sent means no outcome yet: no state change and no signal, as if the gateway had not replied.
    if (reply.state == CommandState::Sent)
        return;

    if (reply.state == CommandState::Done) {
        bool applied = true;
        // A scripted apply takes precedence, even for Init. If applying fails, the scripted
        // success becomes an error before anything is stored or emitted.
        if (reply.apply)
            applied = reply.apply(m_database, command);
        else if (command.type == CommandType::Init)
            applied = applyInit();
        if (!applied) {
            reply.state = CommandState::Error;
            reply.resultCode = RequestResultCode::UnknownError;
            reply.report = QStringLiteral("Error assign object");
        }
    }

    // Stored before the signals go out, so receivers that read the database see the final state.
    m_database->changeCommandState(command.id, reply.state, reply.resultCode, reply.report);
    if (reply.state == CommandState::Error)
        emit requestResultError(reply.resultCode, reply.report);
    // Without reply text the signal is still emitted, with a null response.
    Response *response = nullptr;
    if (!reply.reply.isEmpty()) {
        response = new Response;
        response->init(command.type, reply.reply);
    }
    handOver(command.id, response);
}

bool FakeHandler::applyInit()
{
    const OperatorData &data = m_operator;
    const bool updated = m_database->updateOperator(data.dealerName, data.pointName, data.userName, data.currencyId,
                                                    data.overdraft, data.balance, data.userId);
    // The highest payment number is written only if the operator update succeeded.
    return updated && m_database->updateMaxId(data.maxId, data.userId);
}

} // namespace TestSupport
