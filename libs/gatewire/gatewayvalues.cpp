#include <gatewire/gatewayvalues.h>

#include <common/answervalues.h>

#include <QHash>
#include <QRegularExpression>
#include <QVector>
#include <QXmlStreamReader>

namespace {

using CustomerValues::Found;
using CustomerValues::Span;

bool isGatewayText(const QString &text)
{
    QXmlStreamReader reader(text);
    if (!reader.readNextStartElement())
        return false;
    return reader.name().compare(QLatin1String("response"), Qt::CaseInsensitive) == 0
           || reader.name().compare(QLatin1String("request"), Qt::CaseInsensitive) == 0;
}

// The character an XML entity's name ("amp", "#1046", "#x43A") stands for;
// empty for none.
QString entityText(const QStringRef &entity)
{
    static const struct
    {
        const char *name;
        char character;
    } named[] = {{"amp", '&'}, {"lt", '<'}, {"gt", '>'}, {"quot", '"'}, {"apos", '\''}};
    for (const auto &entry : named) {
        if (entity == QLatin1String(entry.name))
            return QString(QLatin1Char(entry.character));
    }
    bool number = false;
    uint code = 0;
    if (entity.startsWith(QLatin1String("#x")) || entity.startsWith(QLatin1String("#X")))
        code = entity.mid(2).toUInt(&number, 16);
    else if (entity.startsWith(QLatin1Char('#')))
        code = entity.mid(1).toUInt(&number, 10);
    return number && code > 0 && code <= 0x10FFFF ? QString::fromUcs4(&code, 1) : QString();
}

// The text of an XML element or attribute as it was meant, its entities
// read; in `places`, where each of its characters is written, and the end.
QString meant(const QString &escaped, QVector<int> *places = nullptr)
{
    QString meant;
    meant.reserve(escaped.size());
    int i = 0;
    while (i < escaped.size()) {
        const int entityEnd = escaped.at(i) == QLatin1Char('&') ? escaped.indexOf(QLatin1Char(';'), i) : -1;
        const QString character = entityEnd > i ? entityText(escaped.midRef(i + 1, entityEnd - i - 1)) : QString();
        const int next = character.isEmpty() ? i + 1 : entityEnd + 1;
        meant += character.isEmpty() ? QString(escaped.at(i)) : character;
        if (places)
            places->insert(places->size(), character.isEmpty() ? 1 : character.size(), i);
        i = next;
    }
    if (places)
        places->append(escaped.size());
    return meant;
}

void addCaptured(Found *found, const QString &text, const QRegularExpression &expression, int group, int offset = 0)
{
    QRegularExpressionMatchIterator matches = expression.globalMatch(text);
    while (matches.hasNext()) {
        const QRegularExpressionMatch match = matches.next();
        if (match.capturedLength(group) > 0) {
            found->values.append({offset + match.capturedStart(group), match.capturedLength(group)});
            found->meant << meant(match.captured(group));
        }
    }
}

// What a field or a parameter holds at text[start, start + length): all of
// a field is what a customer typed; of a parameter, what the answer does
// not say of itself, and of its JSON text the members that carry a
// customer's values.
void addValue(Found *found, const QString &text, int start, int length, bool isParameter, const QString &name)
{
    if (length == 0)
        return;
    QVector<int> places;
    const QString value = meant(text.mid(start, length), &places);
    Found members;
    if (isParameter && AnswerValues::readJson(value, &members, name)) {
        for (int i = 0; i < members.values.size(); ++i) {
            const Span member = members.values.at(i);
            const int from = places.at(member.start);
            found->values.append({start + from, places.at(member.start + member.length) - from});
            found->meant << members.meant.at(i);
        }
        return;
    }
    if (isParameter && AnswerValues::isOwn(name, value))
        return;
    found->values.append({start, length});
    found->meant << value;
}

// Where the value of the attribute stands in a start tag's attributes (-1
// when absent), and its length.
int attributeIn(const QString &attributes, const QRegularExpression &attribute, int *length)
{
    const QRegularExpressionMatch match = attribute.match(attributes);
    if (!match.hasMatch())
        return -1;
    *length = match.capturedLength(2);
    return match.capturedStart(2);
}

// What was entered for a payment, and what the gateway tells of it.
void addFieldsAndParameters(Found *found, const QString &text)
{
    static const QRegularExpression startTags(QStringLiteral("<(field|parameter)\\b([^>]*)>"),
                                              QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression fieldEnd(QStringLiteral("</field\\s*>"), QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression parameterEnd(QStringLiteral("</parameter\\s*>"),
                                                 QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression nameAttribute(QStringLiteral("\\sname\\s*=\\s*([\"'])((?:(?!\\1).)*)\\1"),
                                                  QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression valueAttribute(QStringLiteral("\\svalue\\s*=\\s*([\"'])((?:(?!\\1).)*)\\1"),
                                                   QRegularExpression::CaseInsensitiveOption);
    QRegularExpressionMatchIterator tags = startTags.globalMatch(text);
    while (tags.hasNext()) {
        const QRegularExpressionMatch tag = tags.next();
        const bool isParameter = tag.captured(1).compare(QLatin1String("parameter"), Qt::CaseInsensitive) == 0;
        const QString attributes = tag.captured(2);
        int nameLength = 0;
        const int nameAt = attributeIn(attributes, nameAttribute, &nameLength);
        const QString name = nameAt < 0 ? QString() : meant(attributes.mid(nameAt, nameLength));
        int valueLength = 0;
        const int valueAt = attributeIn(attributes, valueAttribute, &valueLength);
        if (valueAt >= 0)
            addValue(found, text, tag.capturedStart(2) + valueAt, valueLength, isParameter, name);
        if (attributes.endsWith(QLatin1Char('/')))
            continue;
        // The text was checked once by the search of the start tags: each
        // end tag is looked for without checking it all again.
        const int end = (isParameter ? parameterEnd : fieldEnd)
                            .match(text, tag.capturedEnd(), QRegularExpression::NormalMatch,
                                   QRegularExpression::DontCheckSubjectStringMatchOption)
                            .capturedStart();
        if (end >= 0)
            addValue(found, text, tag.capturedEnd(), end - tag.capturedEnd(), isParameter, name);
    }
}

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

// The elements of the transfer and identification commands. Everything in
// them identifies a transfer or its customer, whatever element or attribute
// carries it, but the fields an identification asks for.
void addTransfersAndPeople(Found *found, const QString &text)
{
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
        addCaptured(found, inside, customerAttributes, 3, element.capturedStart());
        addCaptured(found, inside, customerTexts, 1, element.capturedStart());
        found->meant << namesIn(inside);
    }
}

} // namespace

namespace GatewayValues {

bool read(const QString &text, CustomerValues::Found *found)
{
    if (!isGatewayText(text))
        return false;
    static const QRegularExpression secrets(QStringLiteral("<(password|disposablecode)(?:\\s[^>]*)?>(.*?)</\\1\\s*>"),
                                            QRegularExpression::DotMatchesEverythingOption);
    *found = CustomerValues::Found();
    addFieldsAndParameters(found, text);
    addTransfersAndPeople(found, text);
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
