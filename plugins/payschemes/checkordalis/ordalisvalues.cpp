#include "ordalisvalues.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace {

bool isPersonMember(const QString &name)
{
    static const QStringList members{QStringLiteral("passportNumber"), QStringLiteral("fio"),
                                     QStringLiteral("inn"),            QStringLiteral("snils"),
                                     QStringLiteral("birthDate"),      QStringLiteral("date")};
    return members.contains(name);
}

// A JSON string's text as it was meant, its escapes read.
QString meant(const QString &escaped)
{
    const QJsonDocument document =
        QJsonDocument::fromJson((QStringLiteral("[\"") + escaped + QStringLiteral("\"]")).toUtf8());
    return document.isArray() ? document.array().first().toString(escaped) : escaped;
}

bool isNumberCharacter(QChar c)
{
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')
           || c == QLatin1Char('e') || c == QLatin1Char('E');
}

} // namespace

namespace OrdalisValues {

bool read(const QString &text, CustomerValues::Found *found)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.trimmed().toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *found = CustomerValues::Found();
    // The member a value belongs to: the name read last, until its value.
    QString member;
    const auto take = [&](int start, int length, const QString &value) {
        if (isPersonMember(member) && length > 0) {
            found->values.append({start, length});
            found->meant << value;
        }
        member.clear();
    };
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            int end = i + 1;
            while (end < text.size() && text.at(end) != QLatin1Char('"'))
                end += text.at(end) == QLatin1Char('\\') ? 2 : 1;
            end = qMin(end, text.size());
            const QString content = text.mid(i + 1, end - i - 1);
            int next = end + 1;
            while (next < text.size() && text.at(next).isSpace())
                ++next;
            if (next < text.size() && text.at(next) == QLatin1Char(':'))
                member = meant(content);
            else
                take(i + 1, content.size(), meant(content));
            i = end + 1;
        } else if (c.isDigit() || c == QLatin1Char('-')) {
            int end = i;
            while (end < text.size() && isNumberCharacter(text.at(end)))
                ++end;
            take(i, end - i, text.mid(i, end - i));
            i = end;
        } else {
            ++i;
        }
    }
    return true;
}

void install()
{
    CustomerValues::setReader(CommandType::OrdalisCheckPassport, &read);
    CustomerValues::setReader(CommandType::OrdalisCheckFizBankrot, &read);
}

} // namespace OrdalisValues
