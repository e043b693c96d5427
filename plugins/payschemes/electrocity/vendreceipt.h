#pragma once

#include <common/attribute.h>

#include <QMap>
#include <QString>

// What the receipt of an electricity or water vend prints, read from the
// attributes the gateway stored with the payment.
namespace VendReceipt {

// "ekurhuleni" or "water" when the first "Utility" attribute names that
// utility (Ekurhuleni first), else "eskom".
QString receiptType(const AttributeList& attributes);

// Receipt placeholders (the key between the "%%") and their texts:
// "payAttributes" (empty); for token N "at.TokenN.AmtExcl" and
// "at.TokenN.TotalAmount" (its amount less and plus its tax) and
// "at.TokenN.TariffBlocksStr" (its tariff blocks, one line pair each), Token1
// always; then "at." and the name of every attribute, the JSON ones ("Meter",
// "Token", "Debts", "FixedCosts", "Notes") by their paths: the tokens
// numbered ("Token1.Units"), the notes joined into lines; the N-th
// "TokenSMS" also as "at.TokenN.SMS".
QMap<QString, QString> placeholders(const AttributeList& attributes);

// The template laid out for a vend of these placeholders, before it is
// filled. The run of lines that names the first token ("%%at.Token1.…%%")
// is the token block: it is repeated for every token of the vend, in the
// vend's order, each copy naming its own token, unless the template names
// other tokens itself. A line whose vend values ("%%at.…%%") the vend lacks
// or leaves empty, every one of them, is left out; a vend value missing on
// a line that is kept prints as nothing.
QString layout(const QString& templateText, const QMap<QString, QString>& placeholders);

// A token of 20 characters as three groups of four, a line break, five
// spaces and two groups of four; any other text unchanged.
QString groupedToken(const QString& token);

} // namespace VendReceipt
