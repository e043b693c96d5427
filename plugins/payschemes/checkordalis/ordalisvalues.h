#pragma once

#include <common/customervalues.h>

// What the check service's answers carry for a customer: the values of its
// JSON's members ("passportNumber", "fio", "inn", "snils", "birthDate", the
// "date" of a bankruptcy), wherever they stand, but what an answer says of
// itself (AnswerValues); "isInvalid" is no value but a yes or no.
namespace OrdalisValues {

// Whether the text is a JSON answer; if so, what of it is a customer's.
bool read(const QString &text, CustomerValues::Found *found);

// Makes read the reader of the service's checks (CustomerValues::setReader).
void install();

} // namespace OrdalisValues
