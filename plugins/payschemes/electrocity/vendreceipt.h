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
// numbered ("Token1.Units"), the notes joined into lines.
QMap<QString, QString> placeholders(const AttributeList& attributes);

// A token of 20 characters as three groups of four, a line break, five
// spaces and two groups of four; any other text unchanged.
QString groupedToken(const QString& token);

} // namespace VendReceipt
