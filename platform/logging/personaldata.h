#pragma once

#include <logging/logging_global.h>

#include <QString>
#include <QStringList>

namespace Log4Qt {

class MaskedText;

// What no log may show: a customer's values and card numbers. Every logger
// masks each message with it, once, and the copy that goes to Qt's debug
// output is that same masked text.
//
// A value is a customer's by where it came from: what a customer typed, or
// a peer returned for a customer's field, in each form the program knows it
// takes (CustomerValues). The code that receives such a value remembers it
// here; from then on every log shows it masked wherever and however a text
// echoes it: in another letter case, with other spaces or separators (or
// none), inside a longer word, through XML entities ("&#1048;", "&amp;"),
// JSON escapes ("\u0418") or percent-encoding ("%D0%98"), one word of it
// alone, or a name with its other words as initials ("Иванов И.И."). Its
// letters and digits become "*", the separators stay.
//
// Card numbers need no remembering: a run of 13 to 19 digits (single blanks
// or dashes between them allowed) that passes the card check digit keeps its
// first six and last four digits, the others become "*".
//
// The program's own words stay readable, though a customer's value read the
// same: the digits of a GUID are never taken for a card number or a
// customer's value, nor are the names a markup gives its parts (of its
// elements and attributes, the names, types and titles of its attributes:
// a field called "passport"), the member names of JSON, or a number named as
// an id ("ptId=…", "<pt_id>…") taken for a card, nor is the whole part of an
// amount ("15000" in "15000.00"). Amounts and the words set with setOwnWords
// (the providers' names and ids) are never remembered.
class LOGGING_EXPORT PersonalData
{
public:
    // A customer's values, met together (a request, an answer, a form). One
    // too short to be told from the program's own numbers (fewer than three
    // letters and fewer than five letters and digits in all) is not looked
    // for in free text: the masks that know where it stands (a field of a
    // request) hide it there. So is one too long to be echoed (an image). A
    // name of several words is remembered with each of its words and with
    // its other words as initials.
    //
    // The values of the latest hundred meetings are kept, and at least the
    // thousand values met last: an answer, however many values it brings,
    // never pushes out those of the run in progress, and what is kept does
    // not grow with the life of the program.
    static void remember(const QStringList &values);
    static void remember(const QString &value);

    // What the program itself says that a peer may echo as a customer's
    // value (the providers' names and ids): never remembered. Replaces the
    // words set before.
    static void setOwnWords(const QStringList &words);
    // Whether the value is the program's own: an amount ("1500.00",
    // "R 200.00") or one of its own words.
    static bool isOwn(const QString &value);

    // Whether the text, leading and trailing blanks aside, is a card number:
    // 13 to 19 digits, single blanks or dashes between them allowed, passing
    // the card check digit.
    static bool isCardNumber(const QString &text);

    // The text as a log may show it.
    static MaskedText masked(const QString &text);
    static QString mask(const QString &text);
};

// A text masked by PersonalData, fit for any log as it is.
class LOGGING_EXPORT MaskedText
{
public:
    const QString &text() const { return m_text; }

private:
    friend class PersonalData;
    explicit MaskedText(QString text);

    QString m_text;
};

} // namespace Log4Qt
