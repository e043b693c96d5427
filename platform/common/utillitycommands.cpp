/*
 * Turns a sender and the data of one request into a filled Command, which is returned by value and
 * not dispatched here. Each public builder picks a CommandType and goes through makeCommand().
 * What the request carries is then added in one of two places: a plain string goes into params,
 * while payments and field lists are wrapped in a CommandAttachment. Builders without such data
 * return the command just as makeCommand() left it. No state is shared between calls.
 */
#include <common/utillity.h>

#include <QUuid>

// The command builders of Utillity.

namespace {

// The one place where a command gets its id and addresses, so a new builder should start here too.
// Without a recipient the command is addressed to Command::handlerName; params and attachment stay
// as Command's constructor made them.
Command makeCommand(CommandType::TypeId type, const QString &sender,
                    const QString &recipient = QLatin1String(Command::handlerName))
{
    Command command;
    // A new id on each call: two commands built for the same payment have different ids, so the id
    // names one request, not the payment.
    command.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    command.type = type;
    command.who = sender;
    command.whom = recipient;
    return command;
}

} // namespace

Command Utillity::comUpdInit(const QString &sender)
{
    return makeCommand(CommandType::Init, sender);
}

Command Utillity::comUpdProviderList(const QString &sender, const QString &logoType)
{
    Command command = makeCommand(CommandType::ProviderList, sender);
    command.params = logoType;
    return command;
}

Command Utillity::comUpdComission(const QString &sender)
{
    return makeCommand(CommandType::Commissions, sender);
}

Command Utillity::comUpdRates(const QString &sender)
{
    return makeCommand(CommandType::Rates, sender);
}

Command Utillity::comUpdBallance(const QString &sender)
{
    return makeCommand(CommandType::Balance, sender);
}

Command Utillity::comUpdLogos(const QString &sender)
{
    // Addressed to "downloadLogos" rather than the default handler; dropping this argument would
    // readdress the command and still compile.
    return makeCommand(CommandType::Logos, sender, QStringLiteral("downloadLogos"));
}

Command Utillity::comDisposableCodeRequest(const QString &sender)
{
    return makeCommand(CommandType::DisposableCode, sender);
}

Command Utillity::comCheckPayment(const QString &sender, const Payment &payment)
{
    Command command = makeCommand(CommandType::Check, sender);
    command.attachment = CommandAttachment(payment);
    return command;
}

Command Utillity::comCashin(const QString &sender, const Payment &payment)
{
    Command command = makeCommand(CommandType::Cashin, sender);
    command.attachment = CommandAttachment(payment);
    return command;
}

Command Utillity::comPayPayment(const QString &sender, const Payment &payment)
{
    Command command = makeCommand(CommandType::Pay, sender);
    command.attachment = CommandAttachment(payment);
    return command;
}

Command Utillity::comStatusPayment(const QString &sender, const Payment &payment)
{
    Command command = makeCommand(CommandType::Status, sender);
    command.attachment = CommandAttachment(payment);
    return command;
}

Command Utillity::comBatch(const QString &sender, const QList<Payment> &payments)
{
    Command command = makeCommand(CommandType::Batch, sender);
    // Unlike the single-payment builders, puts the entire list under one command id. An empty list
    // is not turned away here.
    command.attachment = CommandAttachment(payments);
    return command;
}

Command Utillity::comGetVouchers(const QString &sender, const QString &providerId)
{
    Command command = makeCommand(CommandType::Vouchers, sender);
    command.params = providerId;
    return command;
}

Command Utillity::comFindMoneyTransferQuestion(const QString &sender, const QString &number)
{
    Command command = makeCommand(CommandType::FindMoneyTransfer, sender);
    command.params = number;
    return command;
}

Command Utillity::comMoneyTransferCodeRemindQuestion(const QString &sender, const QString &transferId)
{
    Command command = makeCommand(CommandType::MoneyTransferCodeRemind, sender);
    command.params = transferId;
    return command;
}

Command Utillity::comIdentification(const QString &sender, const FieldList &fields)
{
    Command command = makeCommand(CommandType::Identification, sender);
    command.attachment = CommandAttachment(fields);
    return command;
}

Command Utillity::comOrdalis_CheckPassport(const QString &sender, const QString &passportNumber)
{
    // Both ordalis checks name their recipient explicitly and so bypass the default handler.
    Command command = makeCommand(CommandType::OrdalisCheckPassport, sender, QStringLiteral("ordalis"));
    command.params = passportNumber;
    return command;
}

Command Utillity::comOrdalis_CheckFizBankrot(const QString &sender, const QString &person)
{
    Command command = makeCommand(CommandType::OrdalisCheckFizBankrot, sender, QStringLiteral("ordalis"));
    command.params = person;
    return command;
}
