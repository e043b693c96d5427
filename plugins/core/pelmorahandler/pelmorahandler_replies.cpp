// Reply handling: every reply of the HTTP client reaches parseReply through
// the relay; failures go through onRequestError, which also keeps the
// exclusion list of operators whose payments are no longer sent. An answered
// request takes its operator off that list again.
#include "pelmorahandler.h"

#include "gatelog.h"
#include "requestresultproxy.h"

#include <common/registry.h>
#include <gatewire/initresult.h>
#include <gatewire/requestresult.h>
#include <gatewire/response.h>

#include <QMap>

#include <memory>

namespace {

bool isPaymentCommand(CommandType::TypeId type)
{
    return type == CommandType::Cashin || type == CommandType::Pay || type == CommandType::Status
           || type == CommandType::Check;
}

// Commands a scheme queued and waits for through getResponse: their
// failure is the scheme's to tell, while its run lasts.
bool isSchemeCommand(CommandType::TypeId type)
{
    return type == CommandType::FindMoneyTransfer || type == CommandType::MoneyTransferCodeRemind
           || type == CommandType::Identification || type == CommandType::FindPerson
           || type == CommandType::Vouchers;
}

// The payments a payment or batch request carries; none for other commands.
QList<Payment> paymentsOf(const Command &command)
{
    if (command.type == CommandType::Batch) {
        if (const QList<Payment> *list = command.attachment.payments())
            return *list;
    } else if (isPaymentCommand(command.type)) {
        if (const Payment *payment = command.attachment.payment())
            return {*payment};
    }
    return {};
}

// Whether a reply is a document of the gateway: a "response" with its
// request result. An error page a server made in its place is none.
bool isGatewayDocument(const QString &reply)
{
    return RequestResult().initFromReply(reply);
}

// The operator whose key signed a request for these payments: the first
// non-zero operator id among them, 0 when there is none.
qint32 ownerOf(const QList<Payment> &payments)
{
    for (const Payment &payment : payments) {
        if (payment.userId != 0)
            return payment.userId;
    }
    return 0;
}

} // namespace

void PelmoraHandler::parseReply(Command &aCommand, QString aReply, qlonglong requestId, QString networkErrorMessage)
{
    Q_UNUSED(requestId)
    if (stopped)
        return;
    if (aCommand.whom != objectName())
        return;
    if (!networkErrorMessage.isEmpty()) {
        if (!isGatewayDocument(aReply)) {
            onGatewayNotReached(aCommand, networkErrorMessage);
            return;
        }
        // The gateway's own word, whatever the status it came with.
        gateLog.info(Q_FUNC_INFO, QStringLiteral("The gateway answered the %1 command id=%2 with HTTP status %3: its "
                                                 "document is read as its answer")
                                      .arg(CommandType::toKey(aCommand.type), aCommand.id,
                                           QString::number(aCommand.httpStatus)));
    }
    noteGatewayReached(true);

    // Freed after the error handling, or when the answer step is done,
    // unless a step hands it over.
    auto response = std::make_unique<Response>();
    if (!response->init(aCommand.type, aReply)) {
        onRequestError(RequestResultCode::NetworkError, false, tr("Error parsing server response."), aCommand);
        return;
    }
    if (response->requestResult.code != RequestResultCode::Success) {
        const RequestResultCode::CodeId code = response->requestResult.code;
        const bool fatal = response->requestResult.fatal;
        const QString text = response->requestResult.description.isEmpty()
                                 ? RequestResultCode::getCodeDescription(code)
                                 : response->requestResult.description;
        onRequestError(code, fatal, text, aCommand);
        return;
    }
    readmit(requestOwner(aCommand, *response));

    switch (aCommand.type) {
    case CommandType::Cashin:
    case CommandType::Pay:
    case CommandType::Status:
    case CommandType::Check:
        parsePaymentAnswer(aCommand, *response);
        break;
    case CommandType::Batch:
        parseBatchAnswer(aCommand, *response);
        break;
    case CommandType::Balance:
        parseBalanceAnswer(aCommand, *response);
        break;
    case CommandType::ProviderList:
        parseProviderListAnswer(aCommand, *response);
        break;
    case CommandType::Commissions:
        parseComissionAnswer(aCommand, *response);
        break;
    case CommandType::MaxId:
        parseMaxIdAnswer(aCommand, *response);
        break;
    case CommandType::Init:
        parseInitAnswer(aCommand, *response);
        break;
    case CommandType::Rates:
        parseRatesAnswer(aCommand, *response);
        break;
    case CommandType::FindMoneyTransfer:
        parseFindMoneyTransferAnswer(aCommand, std::move(response));
        break;
    case CommandType::MoneyTransferCodeRemind:
        parseMoneyTransferCodeRemindAnswer(aCommand, std::move(response));
        break;
    case CommandType::Identification:
        parseIdentification(aCommand, std::move(response));
        break;
    case CommandType::FindPerson:
        parseFindPerson(aCommand, std::move(response));
        break;
    case CommandType::Vouchers:
        parseGetVouchers(aCommand, std::move(response));
        break;
    case CommandType::DisposableCode:
        parseDisposableCodeAnswer(*response);
        break;
    default:
        // Response::init accepts no other type.
        break;
    }

    if (!proxy)
        return;
    proxy->removeRequest(aCommand);
    // An answer that came through while the code was being verified ends
    // the exchange: what was held goes out.
    if (proxy->isCodeSent() && aCommand.type != CommandType::DisposableCode)
        proxy->resendHeldRequests();
}

void PelmoraHandler::onGatewayNotReached(Command &command, const QString &networkError)
{
    QString message = tr("Network error") + QStringLiteral("\n(") + networkError + QLatin1Char(')');
    if (command.httpStatus == 404)
        message += QLatin1Char('\n') + tr("The gateway's address may be wrong.");
    if (isPaymentCommand(command.type) || command.type == CommandType::Batch) {
        // An attempt the gateway never saw says nothing about the payments:
        // they wait for it without counting, and nobody is refused.
        putBack(paymentsOf(command), message, PaymentResultCode::GatewayUnreachable);
        if (proxy)
            proxy->removeRequest(command);
        command.attachment.reset();
    } else {
        onRequestError(RequestResultCode::NetworkError, false, message, command);
    }
    // Told once the request's payments wait again.
    noteGatewayReached(false, command.httpStatus);
}

void PelmoraHandler::noteGatewayReached(bool reached, int httpStatus)
{
    if (reached == isGatewayReachable() && (reached || httpStatus == unreachedHttpStatus()))
        return;
    if (reached) {
        gateLog.info(Q_FUNC_INFO, QStringLiteral("The gateway answers again"));
        // What waited for it goes with the next cycle, not a minute later.
        if (const QSharedPointer<AbstractDb> db = Registry::database())
            db->retryUnreachedPayments();
    } else if (httpStatus != 0) {
        gateLog.info(Q_FUNC_INFO, QStringLiteral("The gateway cannot be reached: a server answers HTTP status %1 "
                                                 "without the gateway's document; payments wait for the gateway")
                                      .arg(httpStatus));
    } else {
        gateLog.info(Q_FUNC_INFO, QStringLiteral("The gateway cannot be reached: payments wait for the connection"));
    }
    setGatewayReachable(reached, httpStatus);
}

void PelmoraHandler::setPaymentsHeld(const Command &command, bool held)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    const QList<Payment> payments = paymentsOf(command);
    if (!db || payments.isEmpty())
        return;
    QMap<qint32, QList<qlonglong>> byOperator;
    for (const Payment &payment : payments)
        byOperator[payment.userId].append(payment.ptId);
    for (auto it = byOperator.cbegin(); it != byOperator.cend(); ++it) {
        if (held)
            db->holdPayments(it.key(), it.value());
        else
            db->releasePayments(it.key(), it.value());
    }
    // Their rows and the notices say it at once, and so does the password
    // window that names them.
    emit paymentsChanged();
}

void PelmoraHandler::onRequestError(RequestResultCode::CodeId code, bool fatal, QString message, Command &command)
{
    Q_UNUSED(fatal)
    const qint32 bound = boundUserId();

    if (isPaymentCommand(command.type) || command.type == CommandType::Batch) {
        const QList<Payment> payments = paymentsOf(command);
        const qint32 owner = ownerOf(payments);

        if (!payments.isEmpty()) {
            if (code == RequestResultCode::NeedDisposableCode && owner == bound && bound != 0) {
                // Held with its payments until the exchange ends.
                requireDisposableCode(command);
                return;
            }
            const bool ownerExcluded = code == RequestResultCode::NeedDisposableCode
                                       || (code != RequestResultCode::NetworkError && owner != bound);
            if (ownerExcluded)
                exclude(owner, code);
            putBack(payments, message, PaymentResultCode::RequestFailed);
        }

        if (proxy)
            proxy->removeRequest(command);
        command.attachment.reset();
        if ((owner != 0 && owner != bound) || code == RequestResultCode::NeedDisposableCode
            || code == RequestResultCode::NetworkError)
            return;
        if (code != RequestResultCode::TemporaryError)
            exclude(bound, code);
        emit requestResultError(code, message);
        return;
    }

    if (code == RequestResultCode::NeedDisposableCode) {
        requireDisposableCode(command);
        return;
    }
    processErrorResult(command, code, message);
    if (proxy)
        proxy->removeRequest(command);
    if (code != RequestResultCode::NetworkError && code != RequestResultCode::TemporaryError)
        exclude(bound, code);
    // Logged by processErrorResult; a run that has ended meanwhile must not
    // find it over the next run's form.
    if (isSchemeCommand(command.type))
        return;
    // The balance is asked for in the background every few minutes: a
    // window for each failed refresh would pile up during an outage.
    if (command.type == CommandType::Balance && code == RequestResultCode::NetworkError) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("The balance was not refreshed: ") + message);
        return;
    }
    emit requestResultError(code, message);
}

void PelmoraHandler::processErrorResult(Command &command, RequestResultCode::CodeId code, QString message)
{
    if (code == RequestResultCode::Success || command.id.isEmpty())
        return;
    if (message.isEmpty())
        message = RequestResultCode::getCodeDescription(code);
    // The gateway's text may repeat what was asked for (a transfer number):
    // the log masks it as it masks every customer's value.
    gateLog.error(Q_FUNC_INFO, QStringLiteral("error command id=") + command.id + QStringLiteral(" type=")
                                   + CommandType::toKey(command.type) + QStringLiteral(" description=") + message);
    writeCommandState(command, CommandState::Error, code, message);
    emit getResponse(command.id, nullptr);
}

void PelmoraHandler::requireDisposableCode(Command &command)
{
    if (!proxy)
        return;
    proxy->holdRequest(command);
    if (proxy->isCodeSent()) {
        // The code just sent was refused: the operator is asked again.
        proxy->setCodeAwaited();
        emit disposableCodeRefused();
        emit askDisposableCode(DisposableCodeResultCode::CodeRequested);
    } else {
        requestDisposableCode();
    }
}

bool PelmoraHandler::awaitsDisposableCode() const
{
    return proxy && proxy->codeState() != RequestResultProxy::Idle;
}

QList<Payment> PelmoraHandler::paymentsAwaitingCode() const
{
    QList<Payment> waiting;
    if (proxy) {
        for (const ProxyRequest &held : proxy->heldRequests())
            waiting += paymentsOf(held.command);
    }
    return waiting;
}

void PelmoraHandler::putBack(const QList<Payment> &payments, const QString &message,
                             PaymentResultCode::CodeId result)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return;
    // By operator, each payment to the state the cycle read it in; one the
    // operator has deleted meanwhile stays deleted.
    QMap<qint32, QList<QPair<qlonglong, PaymentStateCode::CodeId>>> moves;
    for (const Payment &payment : payments) {
        if (db->getPaymentState(payment.ptId, payment.userId) != PaymentStateCode::PsDeleted)
            moves[payment.userId].append(qMakePair(payment.ptId, payment.stateId));
    }
    for (auto it = moves.cbegin(); it != moves.cend(); ++it)
        db->changePaymentStates(it.value(), result, message, it.key());
    emit paymentsChanged();
}

qint32 PelmoraHandler::requestOwner(const Command &command, const Response &response) const
{
    if (isPaymentCommand(command.type) || command.type == CommandType::Batch)
        return ownerOf(paymentsOf(command));
    // A registration's init goes out before the account has its id: the
    // gateway's answer names the operator it accepted.
    if (const auto *init = dynamic_cast<const InitResult *>(response.result); init && init->userId > 0)
        return init->userId;
    return boundUserId();
}

void PelmoraHandler::exclude(qint32 userId, RequestResultCode::CodeId refusal)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (userId == 0 || !db)
        return;
    gateLog.info(Q_FUNC_INFO, QStringLiteral("The gateway refused user %1 (%2): his payments are held back until it "
                                             "accepts him again")
                                  .arg(QString::number(userId), RequestResultCode::toKey(refusal)));
    db->addCachedId(userId, refusal);
    emit paymentsChanged();
}

void PelmoraHandler::readmit(qint32 userId)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (userId == 0 || !db || !db->hasCachedId(userId))
        return;
    gateLog.info(Q_FUNC_INFO, QStringLiteral("The gateway accepts user %1 again: his payments are sent again")
                                  .arg(userId));
    db->removeCachedId(userId);
    // What his refusal put back goes with the next cycle.
    db->retryRefusedPayments(userId);
    emit paymentsChanged();
}
