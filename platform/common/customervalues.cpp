#include <common/customervalues.h>

#include <common/command.h>

#include <logging/personaldata.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>
#include <QVector>
#include <QXmlStreamReader>

namespace {

// Where a customer's value stands in a text: its first character and length.
struct Span
{
    int start;
    int length;
};
using Spans = QVector<Span>;

void addCaptured(Spans &spans, const QString &text, const QRegularExpression &expression, int group, int offset = 0)
{
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength(group) > 0)
            spans.append({offset + match.capturedStart(group), match.capturedLength(group)});
    }
}

Spans xmlSpans(const QString &text)
{
    // What was entered for a payment, and what the gateway tells of it,
    // belongs to the customer, whatever the field or parameter is called.
    static const QRegularExpression values(
        QStringLiteral("(<(field|parameter)\\b[^>]*(?<!/)>)(.*?)(</\\2\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valueAttributes(
        QStringLiteral("(<(?:field|parameter)\\b[^>]*\\svalue\\s*=\\s*)([\"'])((?:(?!\\2).)*)\\2"),
        QRegularExpression::CaseInsensitiveOption);
    // The elements of the transfer and identification commands, in requests
    // and replies: a money transfer, its search and code request, an
    // identification and a person search. Everything in them identifies a
    // transfer or its customer, whatever element or attribute carries it.
    static const QRegularExpression customerElements(
        QStringLiteral("<(identification|findperson|moneytransfers|moneytransfercoderemind)\\b"
                       "(?:[^>]*/>|.*?</\\1\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    // In them every attribute is the customer's but those that say what a
    // value is; the ids too, since they name the transfer or the person.
    static const QRegularExpression customerAttributes(
        QStringLiteral("(\\s(?!(?:name|type|title|currency|code|optional|min|max)\\s*=)[\\w:-]+\\s*=\\s*)([\"'])"
                       "((?:(?!\\2).)*)\\2"),
        QRegularExpression::CaseInsensitiveOption);
    // And every text between their tags.
    static const QRegularExpression customerTexts(QStringLiteral(">\\s*([^<\\s](?:[^<]*[^<\\s])?)\\s*<"));

    Spans spans;
    addCaptured(spans, text, values, 3);
    addCaptured(spans, text, valueAttributes, 3);
    QRegularExpressionMatchIterator elements = customerElements.globalMatch(text);
    while (elements.hasNext()) {
        const QRegularExpressionMatch element = elements.next();
        addCaptured(spans, element.captured(0), customerAttributes, 3, element.capturedStart());
        addCaptured(spans, element.captured(0), customerTexts, 1, element.capturedStart());
    }
    return spans;
}

bool isJson(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (!trimmed.startsWith(QLatin1Char('[')) && !trimmed.startsWith(QLatin1Char('{')))
        return false;
    QJsonParseError error;
    QJsonDocument::fromJson(trimmed.toUtf8(), &error);
    return error.error == QJsonParseError::NoError;
}

bool isNumberCharacter(QChar c)
{
    return c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('+') || c == QLatin1Char('.')
           || c == QLatin1Char('e') || c == QLatin1Char('E');
}

// Every string that is no member name (its text between the quotes) and
// every number of a JSON text.
Spans jsonSpans(const QString &text)
{
    Spans spans;
    int i = 0;
    while (i < text.size()) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            int end = i + 1;
            while (end < text.size() && text.at(end) != QLatin1Char('"'))
                end += text.at(end) == QLatin1Char('\\') ? 2 : 1;
            int next = end + 1;
            while (next < text.size() && text.at(next).isSpace())
                ++next;
            const bool memberName = next < text.size() && text.at(next) == QLatin1Char(':');
            if (!memberName && end > i + 1)
                spans.append({i + 1, qMin(end, text.size()) - i - 1});
            i = end + 1;
        } else if (c.isDigit() || c == QLatin1Char('-')) {
            int end = i;
            while (end < text.size() && isNumberCharacter(text.at(end)))
                ++end;
            spans.append({i, end - i});
            i = end;
        } else {
            ++i;
        }
    }
    return spans;
}

// What a text is, for what of it is a customer's.
enum class TextKind {
    Gateway,        // a request, or the answer of the gateway or to the program's own command
    CustomerJson,   // the check service's answer about a customer
    CustomerWhole   // any other answer about a customer (a page a server sent instead)
};

bool isGatewayResponse(const QString &text)
{
    QXmlStreamReader reader(text);
    return reader.readNextStartElement()
           && reader.name().compare(QLatin1String("response"), Qt::CaseInsensitive) == 0;
}

TextKind replyKind(const Command &command, const QString &reply)
{
    if (!command.carriesCustomerValues() || isGatewayResponse(reply))
        return TextKind::Gateway;
    return isJson(reply) ? TextKind::CustomerJson : TextKind::CustomerWhole;
}

Spans spansOf(const QString &text, TextKind kind)
{
    switch (kind) {
    case TextKind::Gateway:
        return xmlSpans(text);
    case TextKind::CustomerJson:
        return jsonSpans(text);
    case TextKind::CustomerWhole:
        break;
    }
    return text.isEmpty() ? Spans() : Spans{{0, text.size()}};
}

// The text of an XML element or attribute as it was meant, its entities
// read.
QString xmlValue(const QString &escaped)
{
    QXmlStreamReader reader(QStringLiteral("<v>") + escaped + QStringLiteral("</v>"));
    if (reader.readNextStartElement()) {
        const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!reader.hasError())
            return value;
    }
    return escaped;
}

// A JSON string's text as it was meant, its escapes read.
QString jsonValue(const QString &escaped)
{
    const QJsonDocument document =
        QJsonDocument::fromJson((QStringLiteral("[\"") + escaped + QStringLiteral("\"]")).toUtf8());
    return document.isArray() ? document.array().first().toString(escaped) : escaped;
}

// The values of a text, as they were meant. Of a text about a customer that
// is neither the gateway's nor JSON none can be told apart.
QStringList valuesOf(const QString &text, TextKind kind)
{
    QStringList values;
    if (kind == TextKind::CustomerWhole)
        return values;
    for (const Span &span : spansOf(text, kind)) {
        const QString value = text.mid(span.start, span.length);
        values << (kind == TextKind::CustomerJson ? jsonValue(value) : xmlValue(value));
    }
    return values;
}

QString hidden(const QString &text, TextKind kind)
{
    static const QRegularExpression secrets(
        QStringLiteral("(<(password|disposablecode)(?:\\s[^>]*)?>)(.*?)(</\\2\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption);
    QString masked = text;
    masked.replace(secrets, QStringLiteral("\\1*****\\4"));
    // The reader sees that there was a value, and its length, not the value.
    for (const Span &span : spansOf(masked, kind)) {
        for (int i = span.start; i < span.start + span.length; ++i)
            masked[i] = QLatin1Char('*');
    }
    return Log4Qt::PersonalData::mask(masked);
}

// A query value, and each word of it: a query writes a blank as "+".
QStringList queryValues(const QString &address)
{
    static const QRegularExpression blanks(QStringLiteral("[+\\s]+"));
    QStringList values;
    for (const auto &item : QUrlQuery(QUrl(address)).queryItems(QUrl::FullyDecoded)) {
        values << item.second;
        const QStringList words = item.second.split(blanks, Qt::SkipEmptyParts);
        if (words.size() > 1)
            values << words;
    }
    return values;
}

} // namespace

namespace CustomerValues {

void rememberRequest(const Command &command, const QString &address, const QString &body)
{
    if (command.carriesCustomerValues()) {
        Log4Qt::PersonalData::remember(command.params);
        Log4Qt::PersonalData::remember(queryValues(address));
    }
    Log4Qt::PersonalData::remember(valuesOf(body, TextKind::Gateway));
}

void rememberReply(const Command &command, const QString &reply)
{
    Log4Qt::PersonalData::remember(valuesOf(reply, replyKind(command, reply)));
}

QString logCopy(const QString &text)
{
    return hidden(text, TextKind::Gateway);
}

QString replyLogCopy(const Command &command, const QString &reply)
{
    return hidden(reply, replyKind(command, reply));
}

} // namespace CustomerValues
