#pragma once

#include "moneytransferinfo.h"

#include <QVariantMap>

// Whether a client is the recipient a transfer names, and what the operator
// is shown of that recipient.
namespace RecipientMatch {

// The client's data (field name to value, as entered or identified) names
// the recipient: first and last names equal, letter case ignored; where the
// transfer carries a birth date or a document number and the client showed
// any of that kind (a date; a number beside the transfer number and the
// phone), one of them must be the transfer's. Dates are compared as dates,
// document numbers by their digits.
bool matches(const MoneyTransferRecipient& recipient, const QVariantMap& client);

// The recipient as the transfer names him: full name, birth date and
// document, each only when the transfer has it.
QString describe(const MoneyTransferRecipient& recipient);

} // namespace RecipientMatch
