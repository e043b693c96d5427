#pragma once

#include <common/common_global.h>

#include <QString>

class Command;

// The values a customer typed, or the gateway or the check service returned
// for one, in what the program exchanges with them, found by what they are:
// - the parameter of a command and the query values of its address, unless
//   the command carries the program's own there (Command::carriesCustomerValues);
// - in a gateway request or reply, the value of every payment field or
//   parameter (element text or "value" attribute), whatever its name, and
//   every attribute value and text inside the elements of the transfer and
//   identification commands (a transfer search, the transfers found, a code
//   request, an identification, a person search), ids included, but the
//   descriptors such as "name", "type" and "title";
// - in an answer to a command that carries a customer's values that is not
//   the gateway's (the check service's), every value but true, false and
//   null when it is JSON, all of it when it is anything else (a page a
//   server sent instead).
// What is found is remembered as personal data (Log4Qt::PersonalData): every
// log masks it from then on, however a later text echoes it.
namespace CustomerValues {

// Remembers what a request carries for a customer: the command's values,
// those of its address's query and those of its body.
COMMON_EXPORT void rememberRequest(const Command &command, const QString &address, const QString &body);
// Remembers what the reply to the command carries for a customer.
COMMON_EXPORT void rememberReply(const Command &command, const QString &reply);

// A copy of a request or reply text fit for a log: passwords and one-time
// codes read "*****", a customer's values as many "*" as they had
// characters, the rest masked as every log masks it.
COMMON_EXPORT QString logCopy(const QString &text);
// The same of the reply to the command.
COMMON_EXPORT QString replyLogCopy(const Command &command, const QString &reply);

} // namespace CustomerValues
