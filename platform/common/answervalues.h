#pragma once

#include <common/common_global.h>
#include <common/customervalues.h>

#include <QString>

// What a peer's answer says of itself rather than of a customer, declared
// once for every reader of answers (the gateway's parameters, the check
// service's members): its notes and messages, headings, descriptions and
// tariffs, the kinds and units of what was sold, its own receipts and
// references, amounts and dates of its own, a voucher's face, airtime,
// expiry and instruction, a meter's technical codes. Such a value is never a
// customer's: every other value an answer gives for a payment is.
namespace AnswerValues {

// Whether the answer says of itself what it gives under the name (a
// parameter's or a JSON member's, letter case ignored; "Notes2" as "Notes").
COMMON_EXPORT bool isOwnName(const QString &name);

// Whether the text is JSON (an object or an array); if so, what of it is a
// customer's: the value, a string or a number, of every member at any depth
// but those under a name of the answer's own, and all that is inside them.
COMMON_EXPORT bool readJson(const QString &text, CustomerValues::Found *found);

} // namespace AnswerValues
