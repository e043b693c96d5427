/*
 * Stands between the handler and the HTTP client and records requests, so that those refused for
 * want of a one-time code can be sent again. While m_codeState is Idle a request is noted as
 * pending and sent; in other states it is held, except for posted DisposableCode commands. A
 * refused request moves from pending to held, verifyDisposableCode sends the first held POST with
 * the code, and releaseHeld returns to Idle and sends the rest in order. Replies pass through
 * relayReply, which ends an exchange that got stuck. m_mutex guards both lists.
 */
#include "requestresultproxy.h"

#include "gatelog.h"

#include <common/registry.h>

#include <QRegularExpression>

namespace {

// Where the code element goes: right behind the header's signature element
// (end tag or self-closed) and the line break that follows it; -1 when the
// body has no signature element.
int codePosition(const QString &body)
{
    static const QString endTag = QStringLiteral("</signature>");
    static const QRegularExpression selfClosed(QStringLiteral("<signature(\\s[^>]*)?/>"));
    int end = body.indexOf(endTag);
    if (end >= 0) {
        end += endTag.size();
    } else {
        const QRegularExpressionMatch match = selfClosed.match(body);
        if (!match.hasMatch())
            return -1;
        end = match.capturedEnd();
    }
    // Example: in "<signature>ab</signature>" plus a line break, the end tag starts at 13 and ends
    // at 25; the break at 25 is skipped and the result is 26.
    if (end < body.size() && body.at(end) == QLatin1Char('\n'))
        ++end;
    return end;
}

} // namespace

RequestResultProxy::RequestResultProxy(QObject *parent)
    : QObject(parent)
{
    // The connection is made only here, so the client must be registered before the relay is
    // created.
    const QSharedPointer<AbstractHttpClient> client = Registry::httpClient();
    if (client) {
        connect(client.data(), &AbstractHttpClient::queryReplyRecived, this,
                [this](Command &command, QString reply, qlonglong requestId, QString error) {
                    relayReply(command, reply, requestId, error);
                });
    }
}

void RequestResultProxy::relayReply(Command &command, const QString &reply, qlonglong requestId,
                                    const QString &error)
{
    // Copied before the signal, because the handler's slots may start a new exchange request and
    // overwrite the member.
    const ExchangeRequest exchange = m_exchangeRequest;
    const bool ofExchange = !exchange.commandId.isEmpty() && command.id == exchange.commandId
                         && command.type == exchange.type;

    emit queryReplyRecived(command, reply, requestId, error);

    // The handler has dealt with the reply by now. Unless it sent another
    // exchange request meanwhile, this one has come back.
    if (!ofExchange || m_exchangeSerial != exchange.serial)
        return;
    m_exchangeRequest = ExchangeRequest();
    // A changed state means the handler moved the exchange on: a refused code has set CodeAwaited,
    // a good answer has set Idle. An unchanged one, as after a network error, would leave the held
    // requests waiting with nothing to release them.
    if (m_codeState != exchange.sentIn)
        return;
    gateLog.error(Q_FUNC_INFO,
                  QStringLiteral("The one-time code exchange ends: the %1 command id=%2 came back without an "
                                 "answer to go on with%3; the held requests are sent again")
                      .arg(CommandType::toKey(command.type), command.id,
                           error.isEmpty() ? QString() : QStringLiteral(" (") + error + QLatin1Char(')')));
    releaseHeld();
}

void RequestResultProxy::trackExchangeRequest(const Command &command, CodeState state)
{
    m_exchangeRequest.commandId = command.id;
    m_exchangeRequest.type = command.type;
    m_exchangeRequest.sentIn = state;
    // The growing serial tells two exchange requests apart even if their command id and type are
    // equal.
    m_exchangeRequest.serial = ++m_exchangeSerial;
}

void RequestResultProxy::SendPostQuery(Command &aCommand, QString url, QString body)
{
    // Goes out in any state and is not recorded: holding the request that asks for the code would
    // block the exchange it serves.
    if (aCommand.type == CommandType::DisposableCode) {
        if (m_codeState == CodeRequested)
            trackExchangeRequest(aCommand, CodeRequested);
        if (const QSharedPointer<AbstractHttpClient> client = Registry::httpClient())
            client->SendPostQuery(aCommand, url, body);
        return;
    }

    ProxyRequest record;
    record.command = aCommand;
    record.url = url;
    record.body = body;
    record.isPost = true;

    {
        QMutexLocker locker(&m_mutex);
        if (m_codeState == Idle) {
            // Recorded before it is sent, so that holdRequest can find the url and body if the
            // gateway asks for a code.
            m_pendingRequests.append(record);
            if (const QSharedPointer<AbstractHttpClient> client = Registry::httpClient())
                client->SendPostQuery(aCommand, url, body);
            return;
        }
        m_heldRequests.append(record);
    }
    emit requestHeld(aCommand);
}

void RequestResultProxy::SendGetQuery(Command &aCommand, QString url)
{
    ProxyRequest record;
    record.command = aCommand;
    record.url = url;
    record.isPost = false;

    bool held = false;
    {
        // The state test and the matching append share one lock; the signal and the client call
        // follow once it is released.
        QMutexLocker locker(&m_mutex);
        held = m_codeState != Idle;
        if (held)
            m_heldRequests.append(record);
        else
            m_pendingRequests.append(record);
    }
    if (held) {
        emit requestHeld(aCommand);
        return;
    }
    if (const QSharedPointer<AbstractHttpClient> client = Registry::httpClient())
        client->SendGetQuery(aCommand, url);
}

void RequestResultProxy::removeRequest(Command &command)
{
    QMutexLocker locker(&m_mutex);
    for (int i = 0; i < m_pendingRequests.size(); ++i) {
        if (m_pendingRequests.at(i).matches(command)) {
            m_pendingRequests.removeAt(i);
            return;
        }
    }
}

// Moves the recorded request, not just the command, from pending to held, since resending needs
// its url and body. A command with no pending record changes nothing and raises no signal.
void RequestResultProxy::holdRequest(Command &command)
{
    if (command.type == CommandType::DisposableCode)
        return;
    bool newlyHeld = false;
    {
        QMutexLocker locker(&m_mutex);
        for (int i = 0; i < m_pendingRequests.size(); ++i) {
            const ProxyRequest &pending = m_pendingRequests.at(i);
            if (!pending.matches(command))
                continue;
            bool alreadyHeld = false;
            // Guards against the same command being held twice, which would send it twice on
            // release; the pending record is removed either way.
            for (const ProxyRequest &held : qAsConst(m_heldRequests))
                alreadyHeld = alreadyHeld || held.matches(pending);
            if (!alreadyHeld)
                m_heldRequests.append(pending);
            newlyHeld = !alreadyHeld;
            m_pendingRequests.removeAt(i);
            break;
        }
    }
    if (newlyHeld)
        emit requestHeld(command);
}

bool RequestResultProxy::beginCodeRequest()
{
    // In CodeRequested or CodeSent the caller gets false and the state stays, so a running step is
    // not started again.
    if (m_codeState == Idle || m_codeState == CodeAwaited) {
        m_codeState = CodeRequested;
        return true;
    }
    return false;
}

bool RequestResultProxy::isCodeSent() const
{
    return m_codeState == CodeSent;
}

void RequestResultProxy::setCodeAwaited()
{
    m_codeState = CodeAwaited;
}

void RequestResultProxy::verifyDisposableCode(QString code)
{
    // Set before any request goes out, because the handling of the reply tells a refused code from
    // a first demand by this state.
    m_codeState = CodeSent;
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Send point activation code"));

    ProxyRequest taken;
    bool found = false;
    {
        QMutexLocker locker(&m_mutex);
        for (int i = 0; i < m_heldRequests.size(); ++i) {
            // A GET has no body and so no signature element to put the code behind; it stays held
            // until the release.
            if (!m_heldRequests.at(i).isPost)
                continue;
            taken = m_heldRequests.takeAt(i);
            found = true;
            bool alreadyPending = false;
            for (const ProxyRequest &pending : qAsConst(m_pendingRequests))
                alreadyPending = alreadyPending || pending.matches(taken);
            // The pending copy keeps the body without the code, so that a
            // second refusal holds it again as it was.
            if (!alreadyPending)
                m_pendingRequests.append(taken);
            break;
        }
    }

    if (!found) {
        // Nothing can carry the code: the exchange cannot go on.
        gateLog.error(Q_FUNC_INFO, QStringLiteral("No held request to carry the one-time code; the held "
                                                  "requests are sent again"));
        releaseHeld();
        return;
    }

    const int at = codePosition(taken.body);
    if (at < 0) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("The %1 command id=%2 has no signature element to put the "
                                                  "one-time code after; it is not sent")
                                       .arg(CommandType::toKey(taken.command.type), taken.command.id));
        // It will get no reply that could clear its pending record, so the record is removed here.
        removeRequest(taken.command);
        emit heldRequestReleased(taken.command);
        releaseHeld();
        return;
    }

    // The code is not part of the signed text: the signature stays as it is.
    QString body = taken.body;
    // Escaped because the code is typed text placed inside markup: "a<b" goes out as "a&lt;b".
    body.insert(at, QStringLiteral("\n<disposablecode>") + code.toHtmlEscaped() + QStringLiteral("</disposablecode>"));
    trackExchangeRequest(taken.command, CodeSent);
    // Sent directly to the client: SendPostQuery would hold the request again, as the state is
    // CodeSent.
    if (const QSharedPointer<AbstractHttpClient> client = Registry::httpClient())
        client->SendPostQuery(taken.command, taken.url, body);
    emit heldRequestReleased(taken.command);
}

void RequestResultProxy::resendHeldRequests()
{
    // Other states have no verified code behind them, so an unrelated answer arriving then must
    // not release anything.
    if (m_codeState != CodeSent)
        return;
    releaseHeld();
}

void RequestResultProxy::releaseHeld()
{
    m_codeState = Idle;
    // The state is tested again on each round because a slot or a reply may start a new exchange.
    // The send functions then put requests back on the held list, and a loop that ran only until
    // the list was empty would never end.
    while (m_codeState == Idle) {
        ProxyRequest record;
        {
            // The lock covers only the removal; the send functions below take the same mutex
            // themselves.
            QMutexLocker locker(&m_mutex);
            if (m_heldRequests.isEmpty())
                return;
            record = m_heldRequests.takeFirst();
        }
        emit heldRequestReleased(record.command);
        if (record.isPost)
            SendPostQuery(record.command, record.url, record.body);
        else
            SendGetQuery(record.command, record.url);
    }
}

RequestResultProxy::CodeState RequestResultProxy::codeState() const
{
    return m_codeState;
}

QList<ProxyRequest> RequestResultProxy::heldRequests() const
{
    // Returns a copy made under the lock, so callers can walk it while the relay changes its own
    // list.
    QMutexLocker locker(&m_mutex);
    return m_heldRequests;
}

QList<ProxyRequest> RequestResultProxy::pendingRequests() const
{
    QMutexLocker locker(&m_mutex);
    return m_pendingRequests;
}
