#pragma once

#include <common/common_global.h>

#include <QString>

// Money as an operator types it, read the same in every locale: digits with
// at most one decimal mark, "," and "." alike, and at most two digits after
// it ("12,3" and "12.3" are 12.30; "12," is 12 on its way to "12,5"). Spaces,
// also the no-break and the narrow one, separate groups of three digits of
// the whole part ("1 000,50" is 1000.50); spaces around the amount are
// ignored. Neither mark separates groups, so "1,000.50" is no amount, and
// neither is a text with a sign, an exponent or a fraction of a cent.
class COMMON_EXPORT TypedAmount
{
public:
    // What keeps a text from being one amount.
    enum Fault {
        NoFault,
        // Nothing but spaces.
        Empty,
        // "-5", "+5".
        Sign,
        // A letter or a mark that money has not: "1e3", "5$".
        Character,
        // A second decimal mark: "1.234,5", "12,3,4".
        SecondMark,
        // More than two digits after the mark: "12,345".
        Cents,
        // A space that does not separate groups of three digits: "12 3".
        Spacing,
        // A mark before any digit: ",5".
        NoWholePart,
        // More whole digits than an amount can have.
        TooLong
    };

    // The most whole digits an amount has: more do not stay exact with
    // their cents in a double.
    static const int maxWholeDigits = 13;

    static TypedAmount read(const QString &text);
    // The largest amount a text holds: 9 999 999 999 999.99.
    static double largest();
    // A space that parts groups: the plain, the no-break and the narrow
    // no-break one.
    static bool isGroupSpace(QChar c);

    bool isAmount() const { return m_fault == NoFault; }
    Fault fault() const { return m_fault; }
    // The amount; 0 when the text is not one.
    double amount() const { return m_amount; }

private:
    TypedAmount(Fault fault, double amount);

    Fault m_fault = Empty;
    double m_amount = 0;
};
