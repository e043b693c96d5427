#pragma once

#include "proxyrequest.h"

#include <common/command.h>

#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>

// The handler's way to the HTTP client (registry name "httpclient"). It
// relays every reply of the client, records the requests it forwards until
// the handler has dealt with their answers, and carries the one-time code
// exchange: while the gateway waits for a code, every request but the code
// request is held, and the held requests go out afterwards oldest first.
// It says when it holds a request and when a held one goes, so that what a
// held request carries is not put into another one meanwhile.
//
// An exchange request that comes back without moving the exchange on (a
// network error, an answer that does not parse, a refusal other than the
// code demand) ends the exchange: the relay returns to Idle and sends what it
// held, so requests never stay held for good. It judges that once its
// listeners have dealt with the reply, so the handler's slot must be
// connected directly (both live on the GUI thread).
class RequestResultProxy : public QObject
{
    Q_OBJECT

public:
    enum CodeState {
        Idle = 0,           // no exchange: requests are forwarded
        CodeRequested = 1,  // a code request is on its way
        CodeAwaited = 2,    // the operator is being asked for the code
        CodeSent = 3        // the held request went again with the code
    };
    Q_ENUM(CodeState)

    explicit RequestResultProxy(QObject *parent = nullptr);

    // The handler has dealt with the answer to this command.
    void removeRequest(Command &command);
    // The gateway refused this command for want of a one-time code.
    void holdRequest(Command &command);
    // Whether the handler may send a code request now (then CodeRequested).
    bool beginCodeRequest();
    bool isCodeSent() const;
    void setCodeAwaited();
    // Posts the oldest held POST request again with the operator's code.
    void verifyDisposableCode(QString code);
    // The exchange has ended: only in CodeSent.
    void resendHeldRequests();

    CodeState codeState() const;
    QList<ProxyRequest> heldRequests() const;
    QList<ProxyRequest> pendingRequests() const;

signals:
    // Every reply of the HTTP client, for every caller of the client.
    void queryReplyRecived(Command &aCommand, QString aReply, qlonglong requestId, QString networkErrorMessage);
    // A request is held back for the exchange: it has not left.
    void requestHeld(const Command &command);
    // A held request has gone out, or was dropped: it is held no more.
    void heldRequestReleased(const Command &command);

public slots:
    void SendPostQuery(Command &aCommand, QString url, QString body);
    void SendGetQuery(Command &aCommand, QString url);

private:
    // The request of the exchange on its way: the code request, or the
    // request that carries the code.
    struct ExchangeRequest
    {
        QString commandId;
        CommandType::TypeId type = CommandType::Unknown;
        CodeState sentIn = Idle;
        quint64 serial = 0;
    };

    void relayReply(Command &command, const QString &reply, qlonglong requestId, const QString &error);
    void trackExchangeRequest(const Command &command, CodeState state);
    // Back to Idle, every held request sent again oldest first.
    void releaseHeld();

    CodeState m_codeState = Idle;
    QList<ProxyRequest> m_heldRequests;
    QList<ProxyRequest> m_pendingRequests;
    mutable QMutex m_mutex;
    ExchangeRequest m_exchangeRequest;
    quint64 m_exchangeSerial = 0;
};
