#pragma once

#include <gatewire/gatewire_global.h>

#include <common/customervalues.h>

// What the gateway's requests and replies carry for a customer, as this
// library writes and reads them:
// - the value of every payment field (element text or "value" attribute),
//   whatever its name, and of every parameter but what an answer says of
//   itself (AnswerValues); of a parameter whose value is JSON, the values of
//   its members the same way;
// - everything inside the elements of the transfer and identification
//   commands (a transfer search, the transfers found, a code request, an
//   identification, a person search): every attribute value, ids included,
//   but those that say what a value is ("name", "type", "title" and the
//   like), and every text; not the fields an identification asks for
//   ("missingfields"), which are the gateway's own; a person's name given
//   in parts (last, first and middle name) is also met whole, as a text
//   echoes it with initials;
// - the password and the one-time code are secrets.
namespace GatewayValues {

// Whether the text is a request or reply of the gateway; if so, what of it
// is a customer's.
GATEWIRE_EXPORT bool read(const QString &text, CustomerValues::Found *found);

// Makes read the reader of every command without a reader of its own
// (CustomerValues::setGatewayReader).
GATEWIRE_EXPORT void install();

} // namespace GatewayValues
