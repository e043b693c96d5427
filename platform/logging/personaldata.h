#pragma once

#include <logging/logging_global.h>

#include <QString>
#include <QStringList>

namespace Log4Qt {

// What no log may show: a customer's values and card numbers. Every logger
// masks each message with it, and so does the copy that goes to Qt's debug
// output.
//
// A value is a customer's by where it came from: what a customer typed, or
// the gateway returned, for a payment's fields, a money transfer, an
// identification or a person check. The code that receives such a value
// remembers it here; from then on every log shows it masked wherever and
// however a text echoes it: in another letter case, with other spaces or
// separators (or none), inside a longer word. Its letters and digits become
// "*", the separators stay.
//
// Card numbers need no remembering: a run of 13 to 19 digits (single blanks
// or dashes between them allowed) that passes the card check digit keeps its
// first six and last four digits, the others become "*".
//
// The program's own words stay readable, though a customer's value read the
// same: the digits of a GUID are never taken for a card number or a
// customer's value, nor are the names a markup gives its parts (of its
// elements and attributes, and the names, types and titles of its
// attributes: a field called "passport").
class LOGGING_EXPORT PersonalData
{
public:
    // A customer's value. One too short to be told from the program's own
    // numbers (fewer than three letters and fewer than five letters and
    // digits in all) is not looked for in free text: the masks that know
    // where it stands (a field of a request) hide it there. So is one too
    // long to be echoed (an image). The latest thousand values are kept.
    static void remember(const QString &value);
    static void remember(const QStringList &values);

    // The text as a log may show it.
    static QString mask(const QString &text);
};

} // namespace Log4Qt
