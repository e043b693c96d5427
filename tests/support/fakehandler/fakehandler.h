#pragma once

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/commandstate.h>
#include <common/commandtype.h>
#include <common/requestresultcode.h>

#include <QHash>
#include <QList>
#include <QPointer>
#include <QStringList>
#include <QTimer>

#include <functional>

class AbstractResponseResult;

namespace TestSupport {

// Stands for the gateway handler (registry name "handler"). Each cycle takes
// the next command queued for the handler, marks it sent and answers it at
// once: it applies the answer to the database, writes the command's final
// state and only then emits getResponse: with a null Response, as the
// handler does for the start-up commands, or with the Response parsed from
// the answer's reply. An error answer also raises requestResultError before
// getResponse.
//
// Init answers apply the operator data (updateOperator, then updateMaxId)
// and complete only when both writes succeed. Other types complete without
// touching the database unless an answer says otherwise.
//
// A command handed over directly (doCommand) of a type with direct replies
// gets those instead: Response objects under its id or a foreign one, as the
// handler hands a scheme the gateway's answer. The listener whose id matches
// deletes its Response; the handler deletes those left at its end.
class FakeHandler : public AbstractHandler
{
    Q_OBJECT

public:
    // The operator data the gateway returns for the init command.
    struct OperatorData {
        QString dealerName;
        QString pointName;
        QString userName;
        int currencyId = 643;
        qreal overdraft = 0;
        qreal balance = 0;
        int userId = 0;
        qlonglong maxId = 0;
    };

    // How a command of one type is answered.
    struct Answer {
        // Done or Error; Sent keeps the command in flight: nothing written
        // beyond state 2 and no signal, as when the gateway never answers.
        CommandState::StateId state = CommandState::Done;
        RequestResultCode::CodeId resultCode = RequestResultCode::Success;
        QString report;
        // Applied to the database for a Done answer; false turns it into an
        // error. Replaces the built-in init handling when set.
        std::function<bool(AbstractDb *, const Command &)> apply;
        // The gateway's reply document ("<response>...</response>"): when
        // set, getResponse carries the Response parsed from it, which the
        // listener whose command it is deletes (the fake frees it otherwise).
        QString reply;
    };

    // One answer emitted with getResponse for a command handed over directly.
    struct DirectReply {
        // Under a fresh id that no command carries, rather than the command's.
        bool foreignId = false;
        // Makes the Response; none, or a null one, reports a failed command.
        std::function<Response *()> response;
    };

    explicit FakeHandler(AbstractDb *database, QObject *parent = nullptr);
    ~FakeHandler() override;

    void setOperatorData(const OperatorData &data);
    void setAnswer(CommandType::TypeId type, const Answer &answer);
    // Runs a cycle every intervalMs like the main timer (only with an
    // operator bound, as the handler); 0 stops.
    void runEvery(int intervalMs);

    // The replies, in order, that a command of that type handed to doCommand
    // gets before doCommand returns; an empty list leaves it unanswered until
    // reply() is called.
    void setDirectReplies(CommandType::TypeId type, const QList<DirectReply> &replies);
    // Emits one reply to a command, as an answer that comes late does.
    void reply(const Command &command, const DirectReply &reply);
    // Per Response emitted by reply(), in order, whether a listener claimed
    // it by deleting it; the fake frees the others after the signal, as the
    // handler does.
    QList<bool> responsesClaimed() const { return m_responsesClaimed; }

    // A reply with that request result and data object (owned by it).
    static Response *makeResponse(RequestResultCode::CodeId code, AbstractResponseResult *result = nullptr);
    // A successful vouchers reply: per voucher its face value as the name and
    // its airtime as the value.
    static Response *vouchersResponse(const AttributeList &vouchers);

    // Every command taken from the queue or handed over, in order.
    QList<Command> takenCommands() const { return m_taken; }
    const UserInfo *boundUser() const { return m_user; }
    bool isFullMode() const { return m_fullMode; }
    int bindCount() const { return m_bindCount; }
    bool isStopped() const { return stopped; }
    QStringList sentCodes() const { return m_sentCodes; }
    int codeRequests() const { return m_codeRequests; }
    // As the handler is while the gateway waits for the one-time code.
    void setAwaitsDisposableCode(bool awaits) { m_awaitsCode = awaits; }
    bool awaitsDisposableCode() const override { return m_awaitsCode; }
    // As the handler learns from a reply whether the gateway answers.
    using AbstractHandler::setGatewayReachable;

    // AbstractHandler
    void initHandler() override;
    // Takes and answers one queued command.
    void runCycle() override;
    // runCycle(), telling whether a command was queued.
    bool runOnce();
    void requestBalance() override;
    void bindUser(const UserInfo *user, bool fullMode) override;
    void doCommand(Command &command) override;
    bool sendRequest(Command &command) override;
    void sendDisposableCode(QString code) override;
    void requestDisposableCode() override;
    void resetOldCommands() override;

public slots:
    void parseReply(Command &command, QString reply, qlonglong requestId, QString networkErrorMessage) override;
    void timerMainFunc() override;
    void timerBalanceFunc() override;

private:
    void answer(const Command &command);
    // Emits getResponse and frees the response if no listener claimed it;
    // tells whether one did.
    bool handOver(const QString &commandId, Response *response);
    bool applyInit();

    QPointer<AbstractDb> m_database;
    OperatorData m_operator;
    QHash<int, Answer> m_answers;
    QHash<int, QList<DirectReply>> m_directReplies;
    QList<bool> m_responsesClaimed;
    QList<Command> m_taken;
    QTimer m_timer;
    const UserInfo *m_user = nullptr;
    bool m_fullMode = false;
    int m_bindCount = 0;
    QStringList m_sentCodes;
    int m_codeRequests = 0;
    bool m_awaitsCode = false;
};

} // namespace TestSupport
