#include "paymenthash.h"

#include <common/utillity.h>

#include <QCryptographicHash>

namespace {

// Attribute values lose tabs and line breaks to blanks in XML, text values
// lose carriage returns: the hash sees them the way they read back.
QString asAttribute(QString text)
{
    text.replace(QLatin1Char('\t'), QLatin1Char(' '));
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(QLatin1Char('\r'), QLatin1Char(' '));
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return text;
}

QString asText(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Each piece carries its length, so that no two payments give one text.
void append(QString &out, const QString &piece)
{
    out += QString::number(piece.size());
    out += QLatin1Char(':');
    out += piece;
    out += QLatin1Char(';');
}

} // namespace

QString PaymentHash::make(qint64 ptId, qint32 userId, const QString &providerId, const QList<FieldPart> &fields,
                          double amount, double commission, const QDateTime &time)
{
    QString text;
    append(text, QString::number(ptId));
    append(text, QString::number(userId));
    append(text, providerId);
    append(text, QString::number(fields.size()));
    for (const FieldPart &field : fields) {
        append(text, asAttribute(field.name).trimmed());
        append(text, asAttribute(field.type));
        append(text, asText(field.value).trimmed());
    }
    append(text, QString::number(Utillity::toCents(amount)));
    append(text, QString::number(Utillity::toCents(commission)));
    append(text, time.isValid() ? time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : QString());
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

bool PaymentHash::matches(const QString &stored, const QString &computed)
{
    return !stored.isEmpty() && stored.trimmed().compare(computed, Qt::CaseInsensitive) == 0;
}
