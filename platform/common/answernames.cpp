#include <common/answernames.h>

#include <QSet>
#include <QStringList>

#include <algorithm>
#include <initializer_list>

namespace {

// Words of names, each whole or as the stem of longer words.
class Words
{
public:
    Words(std::initializer_list<const char *> whole, std::initializer_list<const char *> stems = {})
    {
        for (const char *word : whole)
            m_whole.insert(QString::fromUtf8(word));
        for (const char *stem : stems)
            m_stems << QString::fromUtf8(stem);
    }

    bool has(const QString &word) const
    {
        return m_whole.contains(word)
               || std::any_of(m_stems.begin(), m_stems.end(),
                              [&word](const QString &stem) { return word.startsWith(stem); });
    }

    bool hasAny(const QStringList &words) const
    {
        return std::any_of(words.begin(), words.end(), [this](const QString &word) { return has(word); });
    }

private:
    QSet<QString> m_whole;
    QStringList m_stems;
};

// What a result is called.
const Words &resultWords()
{
    static const Words words{{"msg", "err", "error", "errors", "status", "statuses", "detail"},
                             {"message", "result", "сообщени", "ошибк", "статус", "результат"}};
    return words;
}

// What is told of a result.
const Words &resultParts()
{
    static const Words words{{"description", "desc", "text", "code", "reason", "type", "title"},
                             {"описани", "текст", "код", "причин"}};
    return words;
}

// What a field holds when it tells of a value rather than holds it.
const Words &descriptors()
{
    static const Words words{{"type", "kind", "title", "caption", "label", "format", "mask", "hint", "count", "length",
                              "тип", "формат", "маска"}};
    return words;
}

// What a person's values are called, in English, in Russian and in Russian
// written in Latin letters.
const Words &personsWords()
{
    static const Words words{
        {"fio", "фио", "fname", "lname", "mname", "imya", "imia", "имя", "inn", "инн", "doc", "dob", "tel", "тел",
         "mail", "addr", "acc", "acct", "pan"},
        {"surname", "patronym", "familiya", "familia", "фамили", "otchestv", "отчеств", "passport", "pasport",
         "паспорт", "document", "документ", "snils", "снилс", "address", "adres", "adress", "адрес", "birth", "rozhd",
         "рожд", "phone", "telefon", "телефон", "mobile", "msisdn", "email", "mailbox", "почт", "account", "schet",
         "счет", "contract", "dogovor", "договор", "card", "карт"}};
    return words;
}

// The words that name a person whose values a field holds: a payer, a
// recipient, a client, an owner. Whatever else such a field's name says
// ("payer", "recipientName", "ownerAddress", «ПолучательФИО»), it holds that
// person's value; a word of them as the stem of longer words too
// («плательщика», "payername", "clients"). In English, in Russian and in
// Russian written in Latin letters.
const Words &personWords()
{
    static const Words words{
        {"receiver"},
        {"person", "client", "customer", "payer", "payee", "recipient", "sender", "owner", "holder", "beneficiar",
         "subscriber", "abonent", "buyer", "consumer", "debtor", "tenant", "applicant", "плательщ", "получател",
         "клиент", "абонент", "отправител", "владел", "держател", "бенефициар", "подписчик", "покупател",
         "потребител", "должник", "заявител", "собственник", "нанимател", "platelsh", "platelsch", "poluchatel",
         "klient", "otpravitel", "vladel", "pokupatel", "potrebitel", "dolzhnik", "sobstvennik"}};
    return words;
}

// The names of a person's name written as one word: "lastname", "fullname".
bool namesAName(const QString &glued)
{
    static const char *const names[] = {"lastname",   "firstname",  "middlename", "fullname",
                                        "givenname",  "familyname", "secondname"};
    return std::any_of(std::begin(names), std::end(names),
                       [&glued](const char *name) { return glued.contains(QLatin1String(name)); });
}

QChar folded(QChar c)
{
    const QChar small = c.toLower();
    return small == QChar(0x0451) ? QChar(0x0435) : small;
}

// The words of a name in small letters, "ё" as "е": "errorMessage" and
// "ERROR_MESSAGE" give "error" and "message", "clientINN" "client" and
// "inn", "INNNumber" "inn" and "number".
QStringList wordsOf(const QString &name)
{
    QStringList words;
    QString word;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool startsWord = !word.isEmpty() && c.isUpper()
                                && (name.at(i - 1).isLower() || (i + 1 < name.size() && name.at(i + 1).isLower()));
        if (!c.isLetter() || startsWord) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        }
        if (c.isLetter())
            word += folded(c);
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

} // namespace

namespace AnswerNames {

Holds whatHolds(const QString &name, const QString &within)
{
    const QStringList words = wordsOf(name);
    if (words.isEmpty())
        return Holds::Nothing;
    const QString &held = words.last();
    if ((resultWords().has(held) || resultParts().has(held))
        && (resultWords().hasAny(words) || resultWords().hasAny(wordsOf(within))))
        return Holds::Result;
    if (descriptors().has(held))
        return Holds::Nothing;
    // A field named by whose it is, or standing in such a member, holds
    // that person's value whatever its letters.
    if (personsWords().hasAny(words) || personWords().hasAny(words) || personWords().hasAny(wordsOf(within))
        || namesAName(words.join(QString())))
        return Holds::PersonsValue;
    return Holds::Nothing;
}

bool givesOwnCodes(const QString &name)
{
    static const QSet<QString> own{
        // The kinds and units of what was sold, and the order they are shown in.
        QStringLiteral("type"), QStringLiteral("unittype"), QStringLiteral("resourcetype"), QStringLiteral("units"),
        QStringLiteral("utility"), QStringLiteral("sortorder"), QStringLiteral("transactiontypeid"),
        // Its own receipts and references.
        QStringLiteral("receipt"), QStringLiteral("receiptnumber"), QStringLiteral("transref"),
        QStringLiteral("reference"),
        // Its amounts and dates.
        QStringLiteral("amount"), QStringLiteral("tax"), QStringLiteral("tenderamount"),
        QStringLiteral("costperunit"), QStringLiteral("chargeamount"), QStringLiteral("discountsize"),
        QStringLiteral("face"), QStringLiteral("rur_charge"), QStringLiteral("expire"), QStringLiteral("datetime"),
        QStringLiteral("billdate"), QStringLiteral("billexpired"), QStringLiteral("discountdate"),
        // A prepaid meter's technical codes.
        QStringLiteral("tt"), QStringLiteral("alg"), QStringLiteral("sgc"), QStringLiteral("krn"),
        QStringLiteral("ti")};
    return own.contains(name.trimmed().toLower());
}

} // namespace AnswerNames
