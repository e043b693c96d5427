#pragma once

#include <common/command.h>
#include <common/common_global.h>
#include <common/disposablecoderesultcode.h>
#include <common/payment.h>
#include <common/paymentresultcode.h>
#include <common/requestresultcode.h>
#include <common/userinfo.h>

#include <QList>
#include <QObject>
#include <QString>

// A parsed gateway reply; it belongs to the gateway library.
class Response;
Q_DECLARE_OPAQUE_POINTER(Response *)

// The gateway handler. Registry name "handler". Its signals are connected by
// their signature texts.
class COMMON_EXPORT AbstractHandler : public QObject
{
    Q_OBJECT
public:
    explicit AbstractHandler(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    virtual void initHandler() = 0;
    virtual void runCycle() = 0;
    virtual void requestBalance() = 0;
    virtual void setStopped(bool value) { stopped = value; }
    virtual void bindUser(const UserInfo *user, bool fullMode) = 0;
    virtual void doCommand(Command &command) = 0;
    virtual bool sendRequest(Command &command) = 0;
    virtual void sendDisposableCode(QString code) = 0;
    virtual void requestDisposableCode() = 0;
    // The payments whose requests are held back until the operator gives
    // the one-time code; none by default.
    virtual QList<Payment> paymentsAwaitingCode() const { return {}; }
    // Whether the gateway asked for the one-time code and the exchange for it
    // is not over (the code asked for, awaited or sent); false by default.
    virtual bool awaitsDisposableCode() const { return false; }

public slots:
    virtual void parseReply(Command &command, QString reply, qlonglong requestId, QString networkErrorMessage) = 0;
    virtual void timerMainFunc() = 0;
    virtual void timerBalanceFunc() = 0;

public:
    virtual void resetOldCommands() = 0;

    // Whether the last of the handler's requests that came back was
    // answered by the gateway: false after one that got no answer at all
    // (refused, reset, unreachable, timed out) or an error status without
    // the gateway's document, true again with the next answer.
    bool isGatewayReachable() const { return gatewayReachable; }
    // While the gateway cannot be reached: the HTTP status a server answered
    // in its place (a front server's error page, 404 at a wrong address); 0
    // when no server answered, and while the gateway is reachable.
    int unreachedHttpStatus() const { return unreachedStatus; }

signals:
    // The listener whose command id matches owns the response and deletes it.
    void getResponse(QString commandId, Response *response);
    // Raised by the process that checks the balance before a payment (code
    // 4); the handler tells a refusal of a stored payment by paymentRefused.
    void paymentResultError(PaymentResultCode::CodeId code, QString message);
    // The gateway refused a stored payment for good (its stored state says
    // so, with the gateway's text): the operator is told which payment.
    void paymentRefused(qlonglong ptId, qint32 userId);
    // Stored payments moved on (taken up for a request, answered, put back)
    // or an operator's payments were held back or let go: whatever shows
    // them reads them again.
    void paymentsChanged();
    void requestResultError(RequestResultCode::CodeId code, QString message);
    void askDisposableCode(DisposableCodeResultCode::CodeId code);
    // The gateway refused the one-time code the operator typed: the
    // askDisposableCode that follows asks for it again.
    void disposableCodeRefused();
    // The gateway stopped answering, answers again, or another server
    // answers in its place.
    void gatewayReachabilityChanged(bool reachable);

protected:
    // Records what the last request showed; emits on a change.
    void setGatewayReachable(bool reachable, int httpStatus = 0)
    {
        const int status = reachable ? 0 : httpStatus;
        if (gatewayReachable == reachable && unreachedStatus == status)
            return;
        gatewayReachable = reachable;
        unreachedStatus = status;
        emit gatewayReachabilityChanged(reachable);
    }

    bool stopped = false;

private:
    bool gatewayReachable = true;
    int unreachedStatus = 0;
};
