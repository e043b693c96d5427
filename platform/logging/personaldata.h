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
// echoes it (EchoForms): in another letter case, "ё" as "е", with other
// spaces or separators (or none), glued to other words, through XML
// entities ("&#1048;", "&amp;"), JSON escapes ("\u0418", "\n") or
// percent-encoding ("%D0%98"), one word of it alone, a name with its other
// words as initials ("Иванов И.И."), in its Russian case endings
// («Семёнову Петру», each part of a double surname: «Петрову-Водкину») or
// in the Latin letters of a passport («SEMENOV PETR»), a phone with its
// trunk prefix, a passport by its number with its series on either side, a
// date in its other forms, in words too ("1 февраля 1980"), an e-mail by
// its mailbox, an address from any of its parts to its end, a number of
// nine digits or more run into other digits, a shorter one padded with
// zeros («ЛС 000457781292»). Its letters and digits become "*", the
// separators stay.
//
// Card numbers need no remembering: a run of 13 to 19 digits, standing as a
// word or beside letters ("Карта4111…"), in groups however spaced, that
// passes the card check digit and does not begin with 0 keeps its first six
// and last four digits, the others become "*".
//
// The program's own words stay readable, though a customer's value read the
// same: the digits of a GUID are never taken for a card number or a
// customer's value, nor are the names a markup gives its parts (of its
// elements and attributes, the names, types and titles of its attributes:
// a field called "passport"), the member names of JSON, or a number named as
// an id ("ptId=…", "<pt_id>…") taken for a card, nor is the whole part of an
// amount ("15000" in "15000.00"). Amounts, moments and the words set with
// setOwnWords (what the catalogue says of itself) are never remembered, nor
// looked for alone as a word of a customer's value; where a text writes one
// of those words whole (a provider's name: «Водоканал Гаврилов-Ям», «ТСЖ
// «Малышева 51»»), an echo inside it is the program's word and stays,
// whoever is called alike («Гаврилова», «ул. Малышева») is masked
// everywhere else.
class LOGGING_EXPORT PersonalData
{
public:
    // A customer's values the program sent or a customer typed, met
    // together (a request, a form). The latest are kept within 4 MiB. One too
    // short to be told from the program's own numbers (fewer than three
    // letters and fewer than five letters and digits in all) is not looked
    // for in free text: the masks that know where it stands (a field of a
    // request) hide it there. So is one too long to be echoed (an image).
    static void remember(const QStringList &values);
    static void remember(const QString &value);
    // A customer's values a peer answered, met together (an answer). The
    // latest are kept within 12 MiB apart from what was sent or typed: an
    // answer, however many values it brings, never pushes out those of the
    // run in progress. Remembering costs the same however much is kept.
    static void rememberAnswer(const QStringList &values);
    // A customer's values kept apart from those bounds, whatever is met,
    // until released: those of the client at the counter, of a payment not
    // final. The holder names whom they are held for; values held for it
    // again join those held.
    static void hold(const QString &holder, const QStringList &values);
    // The values held for the holder are kept from now on as if just sent
    // or typed, within their bound, unless another holder holds them.
    static void release(const QString &holder);
    // About what the values kept take in memory, in bytes.
    static qint64 keptBytes();

    // What the program itself says that a peer may echo as a customer's
    // value (the providers' names and ids, the catalogue's list entries):
    // never remembered, and readable where a text writes them whole.
    // Replaces the words set before.
    static void setOwnWords(const QStringList &words);
    // Whether the value is the program's own: an amount ("1500.00",
    // "R 200.00"), a moment (a date with its time of day:
    // "2024-03-14 10:42") or one of its own words.
    static bool isOwn(const QString &value);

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
