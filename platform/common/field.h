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
    bool check(QString &error) const;
    // The name of the list entry the value selects (entries are matched by
    // their value, then by their name); the value itself when none matches.
    QString getCurrentAttributeName() const;
    // The value as the operator reads it: for a "list" field the text of the
    // entry the value selects (an entry's key is its name, its text its
    // value); the value itself otherwise, or when no entry matches.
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
};

Q_DECLARE_METATYPE(Field)
