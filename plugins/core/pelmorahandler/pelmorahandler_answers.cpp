// Answers to the commands that are not payments: the catalogue, account and
// balance answers go into the database and the command's stored state; the
// answers that a scheme waits for are handed to it with getResponse.
#include "pelmorahandler.h"

#include "gatelog.h"
#include "requestresultproxy.h"

#include <gatewire/balanceresult.h>
#include <gatewire/commissionsresult.h>
#include <gatewire/disposablecoderesult.h>
#include <gatewire/initresult.h>
#include <gatewire/maxidresult.h>
#include <gatewire/providerlistresult.h>
#include <gatewire/ratesresult.h>
#include <gatewire/response.h>

#include <QMetaMethod>

namespace {

CommandState::StateId doneOrError(bool success)
{
    return success ? CommandState::Done : CommandState::Error;
}

} // namespace

void PelmoraHandler::parseProviderListAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Provider List coming. Start parse."));
    auto *result = dynamic_cast<ProviderListResult *>(response->result);
    bool success = false;
    if (!result) {
        gateLog.error(Q_FUNC_INFO,
                      QStringLiteral("Response.CommandResult isn't ProviderListResult. Unable to cast object."));
    } else if (const QSharedPointer<AbstractDb> db = database()) {
        // All three run, whatever the others did.
        const bool providers = db->updateProvider(result->providers, -1);
        const bool groups = db->updateGroup(result->groups);
        const bool logos = db->updateLogos(result->logos);
        success = providers && groups && logos;
    }
    writeCommandState(command, doneOrError(success), response->requestResult.code,
                      response->requestResult.description);
    emit getResponse(command.id, nullptr);
    delete response;
}

void PelmoraHandler::parseComissionAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Commissions coming"));
    auto *result = dynamic_cast<CommissionsResult *>(response->result);
    bool success = false;
    if (!result) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object"));
    } else if (const QSharedPointer<AbstractDb> db = database()) {
        success = db->updateCommission(result->commissions, -1);
        if (success)
            db->disableNoCommissionProviders();
    }
    writeCommandState(command, doneOrError(success), response->requestResult.code,
                      response->requestResult.description);
    emit getResponse(command.id, nullptr);
    delete response;
}

void PelmoraHandler::parseMaxIdAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("MaxId coming"));
    auto *result = dynamic_cast<MaxIdResult *>(response->result);
    bool success = false;
    if (!result) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object"));
    } else if (const QSharedPointer<AbstractDb> db = database()) {
        success = db->updateMaxId(result->maxId, -1);
    }
    writeCommandState(command, doneOrError(success), response->requestResult.code,
                      response->requestResult.description);
    emit getResponse(command.id, nullptr);
    delete response;
}

void PelmoraHandler::parseInitAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Init comming"));
    auto *result = dynamic_cast<InitResult *>(response->result);
    bool success = false;
    if (!result) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object"));
    } else if (const QSharedPointer<AbstractDb> db = database()) {
        success = db->updateOperator(result->dealerName, result->pointName, result->userName,
                                     result->balance.currencyId, result->balance.over, result->balance.balance,
                                     result->userId)
                  && db->updateMaxId(result->maxId, -1);
    }
    writeCommandState(command, doneOrError(success), response->requestResult.code,
                      response->requestResult.description);
    emit getResponse(command.id, nullptr);
    delete response;
}

void PelmoraHandler::parseRatesAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Rates coming"));
    auto *result = dynamic_cast<RatesResult *>(response->result);
    bool success = false;
    if (!result) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object"));
    } else if (const QSharedPointer<AbstractDb> db = database()) {
        success = db->updateRates(result->rates, -1);
        if (success)
            db->disableNoRateProviders(setting(SettingKey::DisableNoRateProviders).toInt() > 0);
    }
    writeCommandState(command, doneOrError(success), response->requestResult.code,
                      response->requestResult.description);
    emit getResponse(command.id, nullptr);
    delete response;
}

void PelmoraHandler::parseBalanceAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Balance coming"));
    auto *result = dynamic_cast<BalanceResult *>(response->result);
    bool success = false;
    if (!result) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Error assign object"));
    } else if (const QSharedPointer<AbstractDb> db = database()) {
        success = db->updateBalance(result->currencyId, result->over, result->balance, -1);
    }
    writeCommandState(command, doneOrError(success), response->requestResult.code,
                      response->requestResult.description);
    delete response;
}

void PelmoraHandler::parseFindMoneyTransferAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("FindMoneyTransfer coming"));
    writeCommandState(command, doneOrError(response->result != nullptr), response->requestResult.code,
                      response->requestResult.description);
    handOver(command, response);
}

void PelmoraHandler::parseMoneyTransferCodeRemindAnswer(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("MoneyTransferCodeRemind coming"));
    writeCommandState(command, CommandState::Done, response->requestResult.code, QString());
    handOver(command, response);
}

void PelmoraHandler::parseIdentification(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Identification coming"));
    handOver(command, response);
}

void PelmoraHandler::parseFindPerson(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("FindPerson coming"));
    handOver(command, response);
}

void PelmoraHandler::parseGetVouchers(Command &command, Response *response)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("GetVouchers command"));
    handOver(command, response);
}

void PelmoraHandler::handOver(Command &command, Response *response)
{
    // The receiver that sent the command deletes the response. With no
    // receiver at all nobody could, and it goes here.
    if (!isSignalConnected(QMetaMethod::fromSignal(&AbstractHandler::getResponse))) {
        delete response;
        return;
    }
    emit getResponse(command.id, response);
}

void PelmoraHandler::parseDisposableCodeAnswer(Command &command, Response *response)
{
    Q_UNUSED(command)
    if (auto *result = dynamic_cast<DisposableCodeResult *>(response->result)) {
        if (proxy)
            proxy->setCodeAwaited();
        emit askDisposableCode(result->code);
    } else {
        emit askDisposableCode(DisposableCodeResultCode::RequestError);
    }
    delete response;
}
