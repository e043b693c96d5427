// The handler's set-up, operator binding, timer entry points and the
// dispatch of queued commands. The payment cycle, reply handling and the
// answer steps live in pelmorahandler_cycle.cpp, pelmorahandler_replies.cpp,
// pelmorahandler_answers.cpp and pelmorahandler_payments.cpp.
#include "pelmorahandler.h"

#include "gatelog.h"
#include "paymentexporter.h"
#include "requestresultproxy.h"

#include <common/customervalues.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <gatewire/balancecommand.h>
#include <gatewire/commissioncommand.h>
#include <gatewire/disposablecodecommand.h>
#include <gatewire/findmoneytransfercommand.h>
#include <gatewire/findpersoncommand.h>
#include <gatewire/gatewayvalues.h>
#include <gatewire/getvoucherscommand.h>
#include <gatewire/identificationcommand.h>
#include <gatewire/initcommand.h>
#include <gatewire/maxidcommand.h>
#include <gatewire/moneytransfercoderemindcommand.h>
#include <gatewire/providerlistcommand.h>
#include <gatewire/ratescommand.h>
#include <gatewire/request.h>

PelmoraHandler::PelmoraHandler(QObject *parent)
    : AbstractHandler(parent)
{
    // The object name doubles as the recipient address: checkCommand asks the database for
    // commands under it, and the requests built here carry it.
    setObjectName(QLatin1String(Command::handlerName));
    // Its requests and replies are known before any of them is logged.
    GatewayValues::install();
}

PelmoraHandler::~PelmoraHandler()
{
    // The relay is created without a parent, so nothing else would delete it. Both pointers may
    // still be null if initHandler never ran, which delete accepts.
    delete exporter;
    delete proxy;
}

void PelmoraHandler::initHandler()
{
    // A repeated call only clears the stopped flag: the relay and the exporter are kept once made,
    // so the signals are not connected a second time.
    stopped = false;
    if (!proxy) {
        proxy = new RequestResultProxy(nullptr);
        // Direct: the relay judges the state of the one-time code exchange
        // once the handler has dealt with a reply.
        if (!connect(proxy, SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), this,
                     SLOT(parseReply(Command&,QString,qlonglong,QString)), Qt::DirectConnection))
            gateLog.error(Q_FUNC_INFO, QStringLiteral("The relay's replies cannot reach the handler"));
        // Held and released are a pair: the first marks the request's payments as held, the second
        // lifts the mark. Without the second they would stay out of the sweep of unanswered
        // payments.
        connect(proxy, &RequestResultProxy::requestHeld, this,
                [this](const Command &command) { setPaymentsHeld(command, true); });
        connect(proxy, &RequestResultProxy::heldRequestReleased, this,
                [this](const Command &command) { setPaymentsHeld(command, false); });
    }
    if (!exporter)
        exporter = new PaymentExporter;
}

void PelmoraHandler::runCycle()
{
    // Payments go before the queued command, and without full mode the tick serves commands only.
    if (fullMode)
        checkPayment();
    checkCommand();
}

void PelmoraHandler::timerMainFunc()
{
    if (!stopped && user)
        runCycle();
}

void PelmoraHandler::timerBalanceFunc()
{
    if (!stopped && user)
        requestBalance();
}

void PelmoraHandler::requestBalance()
{
    // Goes straight to sendRequest, so unlike doCommand it writes no sending state.
    Command command = Utillity::comUpdBallance(objectName());
    sendRequest(command);
}

void PelmoraHandler::bindUser(const UserInfo *user, bool fullMode)
{
    // Only the pointer is kept, so the caller's UserInfo must outlive the binding; boundUserId
    // reads through it later. The credentials in authInfo are built once here, and a change in the
    // operator's data reaches them only with a new bindUser.
    this->user = user;
    this->fullMode = fullMode;
    if (!user) {
        // Nothing may go out under the last operator's name once he is gone.
        authInfo = AuthInfo();
        return;
    }
    authInfo = AuthInfo(*user);
    // Runs after fullMode has been set above, because resetOldCommands decides by it.
    resetOldCommands();
}

void PelmoraHandler::resetOldCommands()
{
    if (!fullMode)
        return;
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->setOldCommandToError();
}

void PelmoraHandler::checkCommand()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return;
    // Works both ways: it goes in with the recipient's name and comes back filled with the command
    // to run.
    Command query;
    query.whom = objectName();
    if (!db->getCommand(query))
        return;
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Run command: ") + CommandType::toKey(query.type));
    doCommand(query);
}

void PelmoraHandler::doCommand(Command &command)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Doing command with ID = %1 and TYPE = %2")
                                  .arg(command.id, CommandType::toKey(command.type)));
    if (!user) {
        // Signing with the credentials of an operator who is no longer bound
        // would act in his name.
        gateLog.error(Q_FUNC_INFO, QStringLiteral("No operator is bound: the command with ID = %1 is not sent")
                                       .arg(command.id));
        // Whoever waits for this id gets a null response, rather than waiting for an answer to a
        // request that was not sent.
        if (!command.id.isEmpty())
            emit getResponse(command.id, nullptr);
        return;
    }
    // Sent means handed to the relay, not answered; the answer's handling writes the final state.
    // False covers a missing relay as well as a type for which no correct request could be built.
    if (sendRequest(command))
        writeCommandState(command, CommandState::Sent, RequestResultCode::Success, QString());
    else
        writeCommandState(command, CommandState::Error, RequestResultCode::Success,
                          QStringLiteral("Unknown command or is not Full Mode"));
}

bool PelmoraHandler::sendRequest(Command &command)
{
    if (!user || !proxy)
        return false;
    // Signed with the bound operator's credentials. The payment cycle signs for other operators
    // too, so it builds its own requests and calls post directly.
    Request request(authInfo);
    setRequestCommand(command, request);
    if (!request.isCorrect())
        return false;
    post(command, request);
    return true;
}

void PelmoraHandler::post(Command &command, Request &request)
{
    // Must come before the hand-over: once the request is out, its answer may echo customer values
    // that the logs have to mask.
    holdValuesOfUnsettledPayments();
    // The address is looked up for each request, not kept in the handler.
    proxy->SendPostQuery(command, Registry::setting(SettingKey::GatewayUrl), request.getXML());
}

void PelmoraHandler::holdValuesOfUnsettledPayments()
{
    if (unsettledValuesHeld)
        return;
    const QSharedPointer<AbstractDb> db = Registry::database();
    FindedPaymentList payments;
    // Leaving here keeps the flag false, so the next post tries again. A successful read that
    // finds no payments still sets the flag and ends the attempts.
    if (!db || !db->unsettledPayments(payments))
        return;
    for (const FindedPayment &payment : qAsConst(payments))
        CustomerValues::holdPayment(payment);
    unsettledValuesHeld = true;
}

void PelmoraHandler::setRequestCommand(Command &command, Request &request)
{
    // The single text command.params means something different for each type: the logos wanted, a
    // search text, a transfer id, a phone or a provider. Payment commands have no case here, as
    // checkPayment builds them itself.
    switch (command.type) {
    case CommandType::ProviderList: {
        auto *providers = new ProviderListCommand;
        providers->logos = command.params;
        request.setCommand(providers);
        break;
    }
    case CommandType::Commissions:
        request.setCommand(new CommissionCommand);
        break;
    case CommandType::MaxId:
        request.setCommand(new MaxIdCommand);
        break;
    case CommandType::Balance:
        request.setCommand(new BalanceCommand);
        break;
    case CommandType::Init:
        request.setCommand(new InitCommand);
        break;
    case CommandType::Rates:
        request.setCommand(new RatesCommand);
        break;
    case CommandType::DisposableCode:
        request.setCommand(new DisposableCodeCommand);
        break;
    case CommandType::FindMoneyTransfer: {
        auto *find = new FindMoneyTransferCommand;
        find->search = command.params;
        request.setCommand(find);
        break;
    }
    case CommandType::MoneyTransferCodeRemind: {
        auto *remind = new MoneyTransferCodeRemindCommand;
        remind->id = command.params;
        request.setCommand(remind);
        break;
    }
    case CommandType::Identification: {
        auto *identification = new IdentificationCommand;
        // An attachment without fields gives null, and the identification then keeps its initial
        // field list.
        if (const FieldList *fields = command.attachment.fields())
            identification->fields = *fields;
        request.setCommand(identification);
        break;
    }
    case CommandType::FindPerson: {
        auto *person = new FindPersonCommand;
        person->phone = command.params;
        request.setCommand(person);
        break;
    }
    case CommandType::Vouchers: {
        auto *vouchers = new GetVouchersCommand;
        vouchers->provider = command.params;
        request.setCommand(vouchers);
        break;
    }
    // No command is set for any other type; the isCorrect() check in sendRequest then decides
    // whether the request goes out.
    default:
        break;
    }
}

void PelmoraHandler::sendDisposableCode(QString code)
{
    if (proxy)
        proxy->verifyDisposableCode(code);
}

void PelmoraHandler::requestDisposableCode()
{
    // Checked first: a code request that cannot go out must not leave the
    // relay waiting for its answer.
    if (!user || !proxy)
        return;
    // The relay has to enter the exchange before the request is posted. When it declines, no code
    // request is sent.
    if (!proxy->beginCodeRequest())
        return;
    Command command = Utillity::comDisposableCodeRequest(objectName());
    sendRequest(command);
}

qint32 PelmoraHandler::boundUserId() const
{
    return user ? user->userId : 0;
}

void PelmoraHandler::writeCommandState(const Command &command, CommandState::StateId state,
                                       RequestResultCode::CodeId code, const QString &report)
{
    // A command without an id has no stored state to change, so callers need not check for it.
    if (command.id.isEmpty())
        return;
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->changeCommandState(command.id, state, code, report);
}
