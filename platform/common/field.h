#pragma once

#include <common/attribute.h>
#include <common/common_global.h>

#include <QMetaType>
#include <QString>

// One payment field of a provider, with the value entered for it.
class COMMON_EXPORT Field
{
public:
    // Validates the value; on failure fills error with a text for the operator.
    // A money field's value is read as money is typed (TypedAmount) and its
    // lengths and pattern are checked on the amount's plain form.
    bool check(QString &error) const;
    // The largest amount a money field takes: the largest whose plain form
    // fits the maximum length; 0 when the field sets no such limit.
    double largestAmount() const;
    // The name of the list entry the value selects (entries are matched by
    // their value, then by their name); the value itself when none matches.
    QString getCurrentAttributeName() const;
    // The value as the operator reads it: for a "list" field the text of the
    // entry the value selects (an entry's key is its name, its text its
    // value); for a money field the amount as money is shown; the value
    // itself otherwise, or when no entry matches or no amount is read.
    QString shownValue() const;

    QString name;
    QString caption;
    QString type;          // "number", "text", "list", "image", "date"...
    QString format;
    QString regexp;
    bool required = false;
    int minLength = 0;
    int maxLength = 0;     // 0: no limit
    QString defaultValue;
    int tabOrder = 0;
    AttributeList variants;
    QString value;
    // A scheme reads the value as an amount (MoneyFields::mark).
    bool money = false;
};

Q_DECLARE_METATYPE(Field)
