/*
 * Parses an input mask into two strings of equal length, one entry per display position: the kind
 * of input taken there, or the literal shown. The other methods walk these positions to strip
 * literals from a value or put them back.
 */
#include <common/fieldmask.h>

#include <QStringList>

namespace {

const QString inputCharacters = QStringLiteral("AaNnXx90DdHhBb#");

bool isModifier(QChar c)
{
    return c == QLatin1Char('>') || c == QLatin1Char('<') || c == QLatin1Char('!');
}

} // namespace

FieldMask::FieldMask(const QString &format)
{
    const QStringList parts = format.split(QLatin1Char(';'));
    const QString mask = parts.value(0);
    // Only an explicit "0" drops the literals; a missing second part keeps them.
    m_keepLiterals = parts.value(1) != QLatin1String("0");
    for (int i = 0; i < mask.size(); ++i) {
        QChar c = mask.at(i);
        // An escaped character is a literal even if it would otherwise take input: "\0" shows a 0.
        if (c == QLatin1Char('\\') && i + 1 < mask.size()) {
            c = mask.at(++i);
            m_kinds.append(QChar());
            m_literals.append(c);
        } else if (!isModifier(c)) {
            const bool input = inputCharacters.contains(c);
            m_kinds.append(input ? c : QChar());
            m_literals.append(input ? QChar() : c);
        }
    }
}

QString FieldMask::kindsOf(const QString &inputMask)
{
    return FieldMask(inputMask.section(QLatin1Char(';'), 0, 0)).m_kinds;
}

QString FieldMask::typed(const QString &value) const
{
    if (isEmpty() || !m_keepLiterals)
        return value;
    QString typed;
    // Positions pair up one to one: "(916)" under "(000)" gives "916".
    for (int i = 0; i < value.size() && i < m_kinds.size(); ++i) {
        if (!m_kinds.at(i).isNull())
            typed.append(value.at(i));
    }
    return typed;
}

QString FieldMask::shown(const QString &value) const
{
    const QString characters = typed(value);
    if (isEmpty() || characters.isEmpty())
        return value;
    QString shown;
    int next = 0;
    // Stops with the last typed character: "916" under "(000) 000" gives "(916", without the
    // closing bracket.
    for (int i = 0; i < m_kinds.size() && next < characters.size(); ++i)
        shown.append(m_kinds.at(i).isNull() ? m_literals.at(i) : characters.at(next++));
    return shown;
}
