#pragma once

#include <QString>

class Command;

// The log copy of a request body: field values longer than 100 characters
// (base64 images) cut to their first 5 characters and "...", then what the
// command's request carries for a customer and its secrets masked
// (CustomerValues::requestLogCopy). The request itself carries the whole
// body.
namespace RequestLogText {

QString shortened(const Command &command, const QString &body);

} // namespace RequestLogText
