#pragma once

#include <common/attribute.h>

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QString>

// Reads the structured attributes of a vend (meter, tokens, debts, notes):
// JSON texts, not always strict (unquoted keys, single-quoted texts), made
// flat as dotted paths under a prefix. Below a prefix P an object's key k is
// "P.k" and an array's element i (from 1) is "Pi"; without a prefix every
// value is named by its own key or position alone. Nulls give nothing,
// numbers and booleans their text.
namespace AttributeJson {

// Every leaf of the text under prefix, in path order; nothing when the text
// cannot be read even after the lenient rewrite.
AttributeList readFlat(const QString& json, const QString& prefix);
// One attribute per top-level key of an object, in key order: its text, or
// an empty text for a value that is not a string.
AttributeList readTopLevel(const QString& json);

// Flattens the text (read as UTF-8) into map under prefix; true for an empty
// document, an object or an array. On a syntax error the text is rewritten
// leniently in place and read once more, unless retried is already set.
bool parseJsonToMap(QString& text, QMap<QString, QString>& map, const QString& prefix, bool retried);
// Quotes unquoted keys and turns single-quoted texts into double-quoted ones,
// in place; true when anything changed. Each search goes on behind the last
// match, so it always ends.
bool quoteJsonKeysAndValues(QString& text);
// A scalar goes under path; the children of an object or array get path as
// their prefix when keepPath is set, else none.
void flattenJsonValue(const QJsonValue& value, QMap<QString, QString>& map, const QString& path, bool keepPath);
void flattenJsonObject(const QJsonObject& object, QMap<QString, QString>& map, const QString& prefix);
void flattenJsonArray(const QJsonArray& array, QMap<QString, QString>& map, const QString& prefix);
// Each element of an array text flattened without a prefix into a map of its
// own, appended in order; true when the text is an array.
bool parseJsonArrayToMaps(QString& text, QList<QMap<QString, QString>>& list, bool retried);

} // namespace AttributeJson
