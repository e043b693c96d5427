#pragma once

#include <common/common_global.h>

#include <QString>

// A field's format "mask;keep;blank" (Field::format): Qt's input mask an
// editor shows the field with, whether the value keeps the mask's literal
// characters ("1") or only the characters typed ("0"), and the character
// that stands for a place still to fill.
class COMMON_EXPORT FieldMask
{
public:
    explicit FieldMask(const QString &format);

    bool isEmpty() const { return m_kinds.isEmpty(); }

    // The value as it was typed: only the characters typed into the mask's
    // places.
    QString typed(const QString &value) const;
    // The value as the editor shows it: the characters typed in the mask's
    // places among its literals, up to the last one typed.
    QString shown(const QString &value) const;

    // The input mask's character behind each display position: the kind of
    // character it takes there, or a null character where it shows a
    // literal.
    static QString kindsOf(const QString &inputMask);

private:
    QString m_kinds;
    QString m_literals;  // the character shown at each literal position
    bool m_keepLiterals = true;
};
