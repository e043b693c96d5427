// Answers to the commands that are not payments: the catalogue, account and
// balance answers go into the database and the command's stored state; the
// answers that a scheme waits for are handed to it with getResponse.
#include "pelmorahandler.h"

#include "gatelog.h"
#include "requestresultproxy.h"

#include <common/registry.h>
#include <gatewire/balanceresult.h>
#include <gatewire/commissionsresult.h>
#include <gatewire/disposablecoderesult.h>
#include <gatewire/initresult.h>
#include <gatewire/maxidresult.h>
#include <gatewire/providerlistresult.h>
#include <gatewire/ratesresult.h>
#include <gatewire/response.h>

#include <QPointer>

namespace {

QString assignError()
{
    return QStringLiteral("Error assign object");
}

} // namespace

// Shared path of the stored answers: cast the response's data to Result, let apply write it to the
// database, then record Done or Error. A wrong data type, missing data, a missing database and a
// failed write all count as failure. Result is named by the caller, while Apply is deduced from
// the lambda.
template <class Result, class Apply>
void PelmoraHandler::storeAnswer(Command &command, const Response &response, const char *signature,
                                 const QString &castError, Apply apply)
{
    // A null result casts to null as well, so an answer without data takes the same error branch
    // as one of the wrong type.
    auto *result = dynamic_cast<Result *>(response.result);
    bool success = false;
    if (!result)
        gateLog.error(signature, castError);
    else if (const QSharedPointer<AbstractDb> db = Registry::database())
        success = apply(*db, *result);
    // The code and description are the gateway's own even when the local write failed, so a
    // command in state Error can still carry the gateway's success code.
    writeCommandState(command, success ? CommandState::Done : CommandState::Error, response.requestResult.code,
                      response.requestResult.description);
}

void PelmoraHandler::parseProviderListAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Provider List coming. Start parse."));
    storeAnswer<ProviderListResult>(
        command, response, Q_FUNC_INFO,
        QStringLiteral("Response.CommandResult isn't ProviderListResult. Unable to cast object."),
        [](AbstractDb &db, ProviderListResult &result) {
            // All three run, whatever the others did.
            const bool providers = db.updateProvider(result.providers, -1);
            const bool groups = db.updateGroup(result.groups);
            const bool logos = db.updateLogos(result.logos);
            // One failed update makes the command an Error, but what the other two wrote is not
            // undone here.
            return providers && groups && logos;
        });
    // Sent after the database was updated, so a listener can read the new catalogue there. It is
    // also sent when storing failed; null means only that no response object comes with it.
    emit getResponse(command.id, nullptr);
}

void PelmoraHandler::parseComissionAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Commissions coming"));
    storeAnswer<CommissionsResult>(command, response, Q_FUNC_INFO, assignError(),
                                   [](AbstractDb &db, CommissionsResult &result) {
                                       const bool stored = db.updateCommission(result.commissions, -1);
                                       // Providers without a commission are disabled only on the
                                       // basis of a freshly stored table. After a failed update
                                       // the old table may still be in place, and judging by it
                                       // could switch off the wrong providers.
                                       if (stored)
                                           db.disableNoCommissionProviders();
                                       return stored;
                                   });
    emit getResponse(command.id, nullptr);
}

void PelmoraHandler::parseMaxIdAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("MaxId coming"));
    // Stores a single number; the command is Done only if updateMaxId succeeds.
    storeAnswer<MaxIdResult>(command, response, Q_FUNC_INFO, assignError(),
                             [](AbstractDb &db, MaxIdResult &result) { return db.updateMaxId(result.maxId, -1); });
    emit getResponse(command.id, nullptr);
}

void PelmoraHandler::parseInitAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Init comming"));
    storeAnswer<InitResult>(command, response, Q_FUNC_INFO, assignError(),
                            [](AbstractDb &db, InitResult &result) {
                                // The && makes the order matter: if the operator's data cannot be
                                // stored, updateMaxId is not called at all. This differs from the
                                // provider list, where each update runs regardless of the others.
                                return db.updateOperator(result.dealerName, result.pointName, result.userName,
                                                         result.balance.currencyId, result.balance.over,
                                                         result.balance.balance, result.userId)
                                       && db.updateMaxId(result.maxId, -1);
                            });
    emit getResponse(command.id, nullptr);
}

void PelmoraHandler::parseRatesAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Rates coming"));
    storeAnswer<RatesResult>(command, response, Q_FUNC_INFO, assignError(),
                             [](AbstractDb &db, RatesResult &result) {
                                 const bool stored = db.updateRates(result.rates, -1);
                                 // As with commissions, the follow-up needs the new rates in
                                 // place. The setting is read as a number: "1" passes true, while
                                 // "0", an empty text or one that is not a number passes false.
                                 if (stored)
                                     db.disableNoRateProviders(
                                         Registry::setting(SettingKey::DisableNoRateProviders).toInt() > 0);
                                 return stored;
                             });
    emit getResponse(command.id, nullptr);
}

void PelmoraHandler::parseBalanceAnswer(Command &command, const Response &response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Balance coming"));
    // Only the database and the command's state are updated; no getResponse follows, unlike the
    // other stored answers.
    storeAnswer<BalanceResult>(command, response, Q_FUNC_INFO, assignError(),
                               [](AbstractDb &db, BalanceResult &result) {
                                   return db.updateBalance(result.currencyId, result.over, result.balance, -1);
                               });
}

void PelmoraHandler::parseFindMoneyTransferAnswer(Command &command, std::unique_ptr<Response> response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("FindMoneyTransfer coming"));
    // Written before the hand-over, because handOver gives the response away and a listener may
    // delete it. Here the presence of data decides between Done and Error.
    writeCommandState(command, response->result ? CommandState::Done : CommandState::Error,
                      response->requestResult.code, response->requestResult.description);
    handOver(command, std::move(response));
}

void PelmoraHandler::parseMoneyTransferCodeRemindAnswer(Command &command, std::unique_ptr<Response> response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("MoneyTransferCodeRemind coming"));
    // Done whether or not the response carries data: the gateway's code is stored, the report is
    // left empty, and the listener judges the response itself.
    writeCommandState(command, CommandState::Done, response->requestResult.code, QString());
    handOver(command, std::move(response));
}

void PelmoraHandler::parseIdentification(Command &command, std::unique_ptr<Response> response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Identification coming"));
    // No command state is written for this answer, nor for the person and voucher answers below;
    // the response goes to the listeners as it came.
    handOver(command, std::move(response));
}

void PelmoraHandler::parseFindPerson(Command &command, std::unique_ptr<Response> response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("FindPerson coming"));
    handOver(command, std::move(response));
}

void PelmoraHandler::parseGetVouchers(Command &command, std::unique_ptr<Response> response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("GetVouchers command"));
    handOver(command, std::move(response));
}

void PelmoraHandler::handOver(Command &command, std::unique_ptr<Response> response)
{
    // The listener that sent the command claims the response by deleting
    // it; one nobody claimed goes here, after every listener had its turn.
    const QPointer<Response> handed(response.release());
    // Listeners must be connected directly. A queued one would run after the delete below and
    // receive a dangling pointer.
    emit getResponse(command.id, handed.data());
    // QPointer turns null when a listener has deleted the response, and deleting null does
    // nothing, so the object is freed exactly once either way.
    delete handed.data();
}

void PelmoraHandler::parseDisposableCodeAnswer(const Response &response)
{
    if (const auto *result = dynamic_cast<const DisposableCodeResult *>(response.result)) {
        // The relay is told first, because a listener of askDisposableCode may pass the code on at
        // once through sendDisposableCode, and the relay must be expecting it by then.
        if (proxy)
            proxy->setCodeAwaited();
        emit askDisposableCode(result->code);
    } else {
        // Missing or unexpected data is reported as a request error, and the relay is not told to
        // await a code.
        emit askDisposableCode(DisposableCodeResultCode::RequestError);
    }
}
