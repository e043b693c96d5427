#pragma once

#include <QString>

class PaymentFieldListView;

namespace AccountCheck {

// The account number's digit checksum: counting from the leftmost digit,
// every other digit starting with the first is doubled (less 9 when the
// double reaches 10) and the sum must divide by 10. An empty number passes;
// anything but digits fails.
bool isValidAccount(const QString& account);

// The view's own verdict, each editor marked with its field's check message,
// and the field named exactly "account" also held to the checksum: a number
// that fails it is marked with notValidText and fails the whole check.
bool checkFields(PaymentFieldListView* view, const QString& notValidText);

} // namespace AccountCheck
