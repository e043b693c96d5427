#include "personaldata.h"

#include "echoforms_p.h"
#include "namewords_p.h"
#include "rememberedvalues_p.h"
#include "textechoes_p.h"

#include <QMutex>
#include <QRegularExpression>
#include <QSet>

namespace Log4Qt {

namespace {

class OwnWords
{
public:
    void set(const QStringList &words)
    {
        QSet<QString> keys;
        ValueTree texts;
        for (const QString &word : words) {
            const QString key = EchoForms::keyOf(word);
            if (key.isEmpty())
                continue;
            keys.insert(key);
            texts.insert(EchoKey{key, QString(), false});
            // Nor is it looked for by its stem («Горэлектросети»).
            for (const QString &stem : NameWords::stemsOf(key))
                keys.insert(stem);
        }
        std::shared_ptr<const ValueNode> published = texts.publish();
        QMutexLocker locker(&m_mutex);
        m_keys.swap(keys);
        m_texts.swap(published);
    }

    bool contains(const QString &key) const
    {
        QMutexLocker locker(&m_mutex);
        return m_keys.contains(key);
    }

    // The words whole, as a text writes them.
    std::shared_ptr<const ValueNode> texts() const
    {
        QMutexLocker locker(&m_mutex);
        return m_texts;
    }

private:
    mutable QMutex m_mutex;
    QSet<QString> m_keys;
    std::shared_ptr<const ValueNode> m_texts = ValueTree().publish();
};

OwnWords &ownWords()
{
    // Never destroyed: loggers write until the process ends.
    static OwnWords *words = new OwnWords;
    return *words;
}

RememberedValues &remembered()
{
    static RememberedValues *values = new RememberedValues;
    return *values;
}

bool isAmount(const QString &value)
{
    // Digits in groups or not, a decimal point or comma and two decimals; a
    // currency before or after.
    static const QRegularExpression amount(
        QStringLiteral("^(?:[^\\d\\s]{1,4}\\s?)?[-+]?\\d{1,3}(?:[ \\x{00A0}\\x{202F}]?\\d{3})*[.,]\\d{2}"
                       "(?:\\s?[^\\d\\s]{1,4})?$"));
    return amount.match(value.trimmed()).hasMatch();
}

// A date with its time of day: when something happened, never a person's
// date.
bool isMoment(const QString &value)
{
    static const QRegularExpression moment(
        QStringLiteral("^(?:\\d{4}-\\d{2}-\\d{2}|\\d{2}\\.\\d{2}\\.\\d{4})[T ]\\d{2}:\\d{2}(?::\\d{2}(?:\\.\\d+)?)?"
                       "(?:Z|[+-]\\d{2}:?\\d{2})?$"));
    return moment.match(value.trimmed()).hasMatch();
}

// The keys of the values but the program's own.
QVector<EchoKey> keysOf(const QStringList &values)
{
    QVector<EchoKey> keys;
    for (const QString &value : values) {
        if (PersonalData::isOwn(value))
            continue;
        // Nor is a word of it that is the program's own looked for alone.
        for (const EchoKey &key : EchoForms::of(value)) {
            if (!ownWords().contains(key.key))
                keys << key;
        }
    }
    return keys;
}

} // namespace

void PersonalData::remember(const QStringList &values)
{
    remembered().add(keysOf(values), RememberedValues::Sent);
}

void PersonalData::remember(const QString &value)
{
    remember(QStringList{value});
}

void PersonalData::rememberAnswer(const QStringList &values)
{
    remembered().add(keysOf(values), RememberedValues::Answered);
}

void PersonalData::hold(const QString &holder, const QStringList &values)
{
    remembered().hold(holder, keysOf(values));
}

void PersonalData::release(const QString &holder)
{
    remembered().release(holder);
}

qint64 PersonalData::keptBytes()
{
    return remembered().keptBytes();
}

void PersonalData::setOwnWords(const QStringList &words)
{
    ownWords().set(words);
}

bool PersonalData::isOwn(const QString &value)
{
    return isAmount(value) || isMoment(value) || ownWords().contains(EchoForms::keyOf(value));
}

MaskedText PersonalData::masked(const QString &text)
{
    const std::shared_ptr<const ValueNode> ownTexts = ownWords().texts();
    TextEchoes echoes(text);
    echoes.hideCardNumbers();
    echoes.spare(*ownTexts);
    echoes.hide(*remembered().current());
    return MaskedText(echoes.result());
}

QString PersonalData::mask(const QString &text)
{
    return masked(text).text();
}

MaskedText::MaskedText(QString text)
    : m_text(std::move(text))
{
}

} // namespace Log4Qt
