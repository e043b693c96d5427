#include <gatewire/gatewayvalues.h>

#include <QHash>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace {

using CustomerValues::Span;
using CustomerValues::Spans;

void addCaptured(Spans &spans, const QString &text, const QRegularExpression &expression, int group, int offset = 0)
{
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength(group) > 0)
            spans.append({offset + match.capturedStart(group), match.capturedLength(group)});
    }
}

bool isGatewayText(const QString &text)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return reader.name().compare(QLatin1String("response"), Qt::CaseInsensitive) == 0
           || reader.name().compare(QLatin1String("request"), Qt::CaseInsensitive) == 0;
}

QString meant(const QString &escaped);

// The names of the people an element tells of, each whole as a text
// echoes it with initials ("Петров Иван Сергеевич"), from the parts its
// tags give.
QStringList namesIn(const QString &element)
{
    static const QRegularExpression tag(QStringLiteral("<[\\w:-]+\\b([^>]*)>"));
    static const QRegularExpression attribute(QStringLiteral("([\\w:-]+)\\s*=\\s*([\"'])((?:(?!\\2).)*)\\2"));
    QStringList names;
    QRegularExpressionMatchIterator tags = tag.globalMatch(element);
    while (tags.hasNext()) {
        const QRegularExpressionMatch found = tags.next();
        QHash<QString, QString> parts;
        QRegularExpressionMatchIterator attributes = attribute.globalMatch(found.captured(1));
        while (attributes.hasNext()) {
            const QRegularExpressionMatch part = attributes.next();
            parts.insert(part.captured(1).toLower(), meant(part.captured(3)));
        }
        const QString last = parts.value(QStringLiteral("lname"), parts.value(QStringLiteral("lastname")));
        const QString first = parts.value(QStringLiteral("fname"), parts.value(QStringLiteral("firstname")));
        const QString middle = parts.value(QStringLiteral("mname"), parts.value(QStringLiteral("middlename")));
        if (!last.isEmpty() && !first.isEmpty())
            names << QStringList{last, first, middle}.join(QLatin1Char(' ')).trimmed();
    }
    return names;
}

Spans customerSpans(const QString &text, QStringList *names)
{
    // What was entered for a payment, and what the gateway tells of it,
    // belongs to the customer, whatever the field or parameter is called.
    static const QRegularExpression values(
        QStringLiteral("(<(field|parameter)\\b[^>]*(?<!/)>)(.*?)(</\\2\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valueAttributes(
        QStringLiteral("(<(?:field|parameter)\\b[^>]*\\svalue\\s*=\\s*)([\"'])((?:(?!\\2).)*)\\2"),
        QRegularExpression::CaseInsensitiveOption);
    // The elements of the transfer and identification commands. Everything
    // in them identifies a transfer or its customer, whatever element or
    // attribute carries it, but the fields an identification asks for.
    static const QRegularExpression customerElements(
        QStringLiteral("<(identification|findperson|moneytransfers|moneytransfercoderemind)\\b"
                       "(?:[^>]*/>|.*?</\\1\\s*>)"),
        QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression askedFields(QStringLiteral("<missingfields\\b(?:[^>]*/>|.*?</missingfields\\s*>)"),
                                                QRegularExpression::DotMatchesEverythingOption
                                                    | QRegularExpression::CaseInsensitiveOption);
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
        QString inside = element.captured(0);
        // The fields asked for keep their places, blanked.
        QRegularExpressionMatchIterator asked = askedFields.globalMatch(inside);
        while (asked.hasNext()) {
            const QRegularExpressionMatch fields = asked.next();
            inside.replace(fields.capturedStart(), fields.capturedLength(), QString(fields.capturedLength(), QLatin1Char(' ')));
        }
        addCaptured(spans, inside, customerAttributes, 3, element.capturedStart());
        addCaptured(spans, inside, customerTexts, 1, element.capturedStart());
        *names << namesIn(inside);
    }
    return spans;
}

// The text of an XML element or attribute as it was meant, its entities
// read.
QString meant(const QString &escaped)
{
    QXmlStreamReader reader(QStringLiteral("<v>") + escaped + QStringLiteral("</v>"));
    if (reader.readNextStartElement()) {
        const QString value = reader.readElementText(QXmlStreamReader::IncludeChildElements);
        if (!reader.hasError())
            return value;
    }
    return escaped;
}

} // namespace

namespace GatewayValues {

bool read(const QString &text, CustomerValues::Found *found)
{
    if (!isGatewayText(text))
        return false;
    static const QRegularExpression secrets(QStringLiteral("<(password|disposablecode)(?:\\s[^>]*)?>(.*?)</\\1\\s*>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    QStringList names;
    found->values = customerSpans(text, &names);
    found->meant.clear();
    for (const Span &span : qAsConst(found->values))
        found->meant << meant(text.mid(span.start, span.length));
    found->meant << names;
    found->secrets.clear();
    QRegularExpressionMatchIterator matches = secrets.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        found->secrets.append({match.capturedStart(2), match.capturedLength(2)});
    }
    return true;
}

void install()
{
    CustomerValues::setGatewayReader(&read);
}

} // namespace GatewayValues
