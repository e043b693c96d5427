/*
 * Turns loosely written JSON into flat pairs of name and value. A text that fails to parse is
 * repaired once by quoteJsonKeysAndValues() and parsed again; then the flatten functions walk the
 * tree by calling each other, handing the path down as the prefix. Leaves gather in a QMap, so
 * they come out sorted by name, and a later value replaces an earlier one of the same name.
 * readTopLevel() stands apart: it neither repairs the text nor descends into nested values.
 */
#include "attributejson.h"

#include <QJsonDocument>
#include <QJsonParseError>
#include <QLocale>
#include <QRegularExpression>

#include <cmath>

namespace AttributeJson {

namespace {

// Above this a double no longer holds every integer exactly.
const double largestExactInteger = 9007199254740992.0;

// Whole numbers go through an integer to avoid an exponent: 1500000 stays "1500000", where the 'g'
// format would give "1.5e+06". A fraction such as 1.48 takes the shortest text that reads back as
// the same double.
QString numberText(double number)
{
    if (std::trunc(number) == number && std::fabs(number) < largestExactInteger)
        return QString::number(static_cast<qint64>(number));
    return QString::number(number, 'g', QLocale::FloatingPointShortest);
}

QJsonDocument readDocument(const QString& text, QJsonParseError& error)
{
    return QJsonDocument::fromJson(text.toUtf8(), &error);
}

} // namespace

AttributeList readFlat(const QString& json, const QString& prefix)
{
    // A copy, because the parser may rewrite its text in place.
    QString text = json;
    QMap<QString, QString> map;
    parseJsonToMap(text, map, prefix, false);

    AttributeList attributes;
    // Paths sort as text, not by number: "Notes10" comes before "Notes2".
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        attributes << Attribute(it.key(), it.value());
    return attributes;
}

AttributeList readTopLevel(const QString& json)
{
    QJsonParseError error;
    const QJsonObject object = readDocument(json, error).object();
    AttributeList attributes;
    if (error.error != QJsonParseError::NoError)
        return attributes;
    // A number or nested value still yields its key, with an empty text, so the caller can see
    // that it was there.
    for (auto it = object.constBegin(); it != object.constEnd(); ++it)
        attributes << Attribute(it.key(), it.value().isString() ? it.value().toString() : QString());
    return attributes;
}

bool parseJsonToMap(QString& text, QMap<QString, QString>& map, const QString& prefix, bool retried)
{
    QJsonParseError error;
    const QJsonDocument document = readDocument(text, error);
    if (error.error != QJsonParseError::NoError) {
        if (retried || !quoteJsonKeysAndValues(text))
            return false;
        // Passing true limits the repair to one round; a text still broken after it gives false.
        return parseJsonToMap(text, map, prefix, true);
    }
    if (document.isNull() || document.isEmpty())
        return true;
    if (document.isArray()) {
        flattenJsonArray(document.array(), map, prefix);
        return true;
    }
    if (document.isObject()) {
        flattenJsonObject(document.object(), map, prefix);
        return true;
    }
    return false;
}

bool quoteJsonKeysAndValues(QString& text)
{
    bool changed = false;

    // A key already in quotes does not match, since a quote is no word character.
    static const QRegularExpression unquotedKey(QStringLiteral("[{,]{1,1}\\s*(\\w+)\\s*:"),
                                                QRegularExpression::CaseInsensitiveOption);
    // The 2 accounts for the quotes just added: in {Krn:1} the match is 5 long, and position 7 of
    // {"Krn":1} is the 1 behind the colon.
    for (QRegularExpressionMatch match = unquotedKey.match(text); match.hasMatch();
         match = unquotedKey.match(text, match.capturedStart() + match.capturedLength() + 2)) {
        text.replace(match.capturedStart(1), match.capturedLength(1),
                     QLatin1Char('"') + match.captured(1) + QLatin1Char('"'));
        changed = true;
    }

    // Matches only a value between a colon and a closing brace or comma. A text with a double
    // quote, a hyphen or a slash inside does not match and stays as it was.
    static const QRegularExpression singleQuoted(
        QStringLiteral(":\\s*'([\\w\\s!@#$%^&*\\(\\)<>?,.]*)'\\s*[},]{1,1}"),
        QRegularExpression::CaseInsensitiveOption);
    for (QRegularExpressionMatch match = singleQuoted.match(text); match.hasMatch();
         match = singleQuoted.match(text, match.capturedStart() + match.capturedLength() + 2)) {
        // The quotes around the text, not the text, change: the length stays.
        text.replace(match.capturedStart(1) - 1, match.capturedLength(1) + 2,
                     QLatin1Char('"') + match.captured(1) + QLatin1Char('"'));
        changed = true;
    }
    return changed;
}

void flattenJsonValue(const QJsonValue& value, QMap<QString, QString>& map, const QString& path, bool keepPath)
{
    switch (value.type()) {
    case QJsonValue::String:
        map.insert(path, value.toString());
        break;
    case QJsonValue::Double:
        map.insert(path, numberText(value.toDouble()));
        break;
    case QJsonValue::Bool:
        map.insert(path, value.toBool() ? QStringLiteral("true") : QStringLiteral("false"));
        break;
    case QJsonValue::Object:
        // Without keepPath the outer key is dropped: {"a":{"b":1}} gives "b", but under the prefix
        // P it gives "P.a.b".
        flattenJsonObject(value.toObject(), map, keepPath ? path : QString());
        break;
    case QJsonValue::Array:
        flattenJsonArray(value.toArray(), map, keepPath ? path : QString());
        break;
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        break;
    }
}

void flattenJsonObject(const QJsonObject& object, QMap<QString, QString>& map, const QString& prefix)
{
    const bool keepPath = !prefix.isEmpty();
    for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
        const QString path = keepPath ? prefix + QLatin1Char('.') + it.key() : it.key();
        flattenJsonValue(it.value(), map, path, keepPath);
    }
}

void flattenJsonArray(const QJsonArray& array, QMap<QString, QString>& map, const QString& prefix)
{
    const bool keepPath = !prefix.isEmpty();
    // The position follows the prefix without a dot, so an object in an array under Debts gives
    // names such as "Debts1.Reason".
    for (int i = 0; i < array.size(); ++i)
        flattenJsonValue(array.at(i), map, prefix + QString::number(i + 1), keepPath);
}

// The list is touched only after the whole text has parsed as an array; the text itself may have
// been rewritten even when the result is false.
bool parseJsonArrayToMaps(QString& text, QList<QMap<QString, QString>>& list, bool retried)
{
    QJsonParseError error;
    const QJsonDocument document = readDocument(text, error);
    if (error.error != QJsonParseError::NoError) {
        if (retried || !quoteJsonKeysAndValues(text))
            return false;
        return parseJsonArrayToMaps(text, list, true);
    }
    if (!document.isArray())
        return false;
    const QJsonArray array = document.array();
    for (const QJsonValue& element : array) {
        QMap<QString, QString> map;
        // A plain string or number has no key here and lands under the empty name. A null gives an
        // empty map, so list positions still match the array's.
        flattenJsonValue(element, map, QString(), false);
        list << map;
    }
    return true;
}

} // namespace AttributeJson
