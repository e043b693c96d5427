#include <common/answervalues.h>

#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QSet>

namespace {

using CustomerValues::Found;

// Reads a well-formed JSON text once, taking the customer's values with
// their places.
class JsonValues
{
public:
    JsonValues(const QString &text, Found *found)
        : m_text(text)
        , m_found(found)
    {
    }

    // The value at the place read; a customer's unless the answer's own.
    void readValue(bool own);

private:
    void readObject(bool own);
    void readArray(bool own);
    // The string at the place read, as meant (its escapes read); where its
    // text is written in `start` and `length`.
    QString readString(int *start, int *length);
    void skipBlanks();
    void take(int start, int length, const QString &meant, bool own);

    const QString &m_text;
    Found *m_found;
    int m_at = 0;
};

void JsonValues::readValue(bool own)
{
    skipBlanks();
    if (m_at >= m_text.size())
        return;
    const QChar c = m_text.at(m_at);
    if (c == QLatin1Char('{')) {
        readObject(own);
    } else if (c == QLatin1Char('[')) {
        readArray(own);
    } else if (c == QLatin1Char('"')) {
        int start = 0;
        int length = 0;
        const QString meant = readString(&start, &length);
        take(start, length, meant, own);
    } else {
        // A number, true, false or null.
        const int start = m_at;
        while (m_at < m_text.size() && !m_text.at(m_at).isSpace() && m_text.at(m_at) != QLatin1Char(',')
               && m_text.at(m_at) != QLatin1Char('}') && m_text.at(m_at) != QLatin1Char(']'))
            ++m_at;
        const QString word = m_text.mid(start, m_at - start);
        if (word.at(0).isDigit() || word.at(0) == QLatin1Char('-'))
            take(start, word.size(), word, own);
    }
}

void JsonValues::readObject(bool own)
{
    ++m_at;
    for (;;) {
        skipBlanks();
        if (m_at >= m_text.size() || m_text.at(m_at) == QLatin1Char('}')) {
            ++m_at;
            return;
        }
        if (m_text.at(m_at) == QLatin1Char(',')) {
            ++m_at;
            continue;
        }
        int start = 0;
        int length = 0;
        const QString name = readString(&start, &length);
        skipBlanks();
        ++m_at;  // the colon
        readValue(own || AnswerValues::isOwnName(name));
    }
}

void JsonValues::readArray(bool own)
{
    ++m_at;
    for (;;) {
        skipBlanks();
        if (m_at >= m_text.size() || m_text.at(m_at) == QLatin1Char(']')) {
            ++m_at;
            return;
        }
        if (m_text.at(m_at) == QLatin1Char(','))
            ++m_at;
        else
            readValue(own);
    }
}

QString JsonValues::readString(int *start, int *length)
{
    ++m_at;
    *start = m_at;
    QString meant;
    while (m_at < m_text.size() && m_text.at(m_at) != QLatin1Char('"')) {
        const QChar c = m_text.at(m_at);
        if (c != QLatin1Char('\\') || m_at + 1 >= m_text.size()) {
            meant += c;
            ++m_at;
            continue;
        }
        const char escaped = m_text.at(m_at + 1).toLatin1();
        if (escaped == 'u') {
            meant += QChar(m_text.mid(m_at + 2, 4).toUShort(nullptr, 16));
            m_at += 6;
            continue;
        }
        switch (escaped) {
        case 'n': meant += QLatin1Char('\n'); break;
        case 't': meant += QLatin1Char('\t'); break;
        case 'r': meant += QLatin1Char('\r'); break;
        case 'b': meant += QLatin1Char('\b'); break;
        case 'f': meant += QLatin1Char('\f'); break;
        default: meant += m_text.at(m_at + 1); break;
        }
        m_at += 2;
    }
    *length = m_at - *start;
    ++m_at;
    return meant;
}

void JsonValues::skipBlanks()
{
    while (m_at < m_text.size() && m_text.at(m_at).isSpace())
        ++m_at;
}

void JsonValues::take(int start, int length, const QString &meant, bool own)
{
    if (own || length == 0)
        return;
    m_found->values.append({start, length});
    m_found->meant << meant;
}

} // namespace

namespace AnswerValues {

bool isOwnName(const QString &name)
{
    // The names the gateway's answers use for what they say of themselves:
    // those of a vend of electricity or water, of a state bill and of a
    // voucher.
    static const QSet<QString> own{
        // What is written for the receipt and the form.
        QStringLiteral("notes"), QStringLiteral("custmsg"), QStringLiteral("receiptheading"),
        QStringLiteral("description"), QStringLiteral("desc"), QStringLiteral("reason"), QStringLiteral("tariff"),
        QStringLiteral("instruction"), QStringLiteral("billfor"), QStringLiteral("treasurebranch"),
        QStringLiteral("utility"), QStringLiteral("vatno"), QStringLiteral("debt"), QStringLiteral("fixed"),
        // The kinds and units of what was sold, and the order they are shown in.
        QStringLiteral("type"), QStringLiteral("unittype"), QStringLiteral("resourcetype"), QStringLiteral("units"),
        QStringLiteral("airtime"), QStringLiteral("sortorder"), QStringLiteral("transactiontypeid"),
        // Its own receipts and references.
        QStringLiteral("receipt"), QStringLiteral("receiptnumber"), QStringLiteral("transref"),
        QStringLiteral("reference"),
        // Its amounts and dates.
        QStringLiteral("amount"), QStringLiteral("tax"), QStringLiteral("tenderamount"),
        QStringLiteral("costperunit"), QStringLiteral("chargeamount"), QStringLiteral("discountsize"),
        QStringLiteral("face"), QStringLiteral("expire"), QStringLiteral("datetime"), QStringLiteral("billdate"),
        QStringLiteral("billexpired"), QStringLiteral("discountdate"),
        // A prepaid meter's technical codes.
        QStringLiteral("tt"), QStringLiteral("alg"), QStringLiteral("sgc"), QStringLiteral("krn"),
        QStringLiteral("ti")};
    static const QRegularExpression numberedNotes(QStringLiteral("^notes\\d+$"));
    const QString key = name.trimmed().toLower();
    return own.contains(key) || numberedNotes.match(key).hasMatch();
}

bool readJson(const QString &text, Found *found)
{
    QJsonParseError error;
    QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        return false;
    *found = Found();
    JsonValues(text, found).readValue(false);
    return true;
}

} // namespace AnswerValues
