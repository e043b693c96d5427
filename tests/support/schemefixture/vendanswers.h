#pragma once

#include <common/attribute.h>

namespace SchemeTest {

// What the gateway answers about an electricity or water account: the
// customer's arrears, "||" and ";" separating the parts of a value.
AttributeList arrearsAnswer();

// A small vend as the gateway answers a paid electricity payment: the
// utility, the meter, one or two tokens (the first with two tariff blocks),
// the debts collected and the notes.
AttributeList vendAnswer(int tokens = 1, const QString& utility = QStringLiteral("Eskom"));

} // namespace SchemeTest
