#pragma once

#include <QString>

// The log copy of a request body: field values longer than 100 characters
// (base64 images) cut to their first 5 characters and "...", the password
// and the one-time code masked. The request itself carries the whole body.
namespace RequestLogText {

QString shortened(const QString &body);

} // namespace RequestLogText
