#pragma once

#include <common/customervalues.h>

// What the check service's answers carry for a customer: the values of the
// members that tell of a person ("passportNumber", "fio", "inn", "snils",
// "birthDate" and the "date" of a bankruptcy), wherever they stand in its
// JSON; its other words ("isInvalid", a status) are the service's own.
namespace OrdalisValues {

// Whether the text is a JSON answer; if so, what of it is a customer's.
bool read(const QString &text, CustomerValues::Found *found);

// Makes read the reader of the service's checks (CustomerValues::setReader).
void install();

} // namespace OrdalisValues
