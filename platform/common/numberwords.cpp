/*
 * Spells a whole number in Russian by splitting its magnitude into groups of three digits and
 * wording them from the highest down, each with its scale name. appendTriad words a group in the
 * gender of its scale, and scaleForm fits the scale name to the group's last digits. The word
 * tables are indexed by digit, so their order and their empty entries must stay. For example,
 * 21002 splits into 21 and 2 and reads "двадцать одна тысяча два".
 */
#include "numberwords.h"

#include <QStringList>

namespace {

const char *const unitsMale[] = {"", "один", "два", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const char *const unitsFemale[] = {"", "одна", "две", "три", "четыре", "пять", "шесть", "семь", "восемь", "девять"};
const char *const teens[] = {"десять", "одиннадцать", "двенадцать", "тринадцать", "четырнадцать",
                             "пятнадцать", "шестнадцать", "семнадцать", "восемнадцать", "девятнадцать"};
const char *const tens[] = {"", "", "двадцать", "тридцать", "сорок", "пятьдесят",
                            "шестьдесят", "семьдесят", "восемьдесят", "девяносто"};
const char *const hundreds[] = {"", "сто", "двести", "триста", "четыреста", "пятьсот",
                                "шестьсот", "семьсот", "восемьсот", "девятьсот"};

// Holds the name as it stands after counts such as 1, 2 and 5; female selects "одна" and "две" for
// the units before it.
struct Scale {
    const char *one;
    const char *few;
    const char *many;
    bool female;
};

// Thousands are feminine; the larger scales are masculine.
const Scale scales[] = {
    {"", "", "", false},
    {"тысяча", "тысячи", "тысяч", true},
    {"миллион", "миллиона", "миллионов", false},
    {"миллиард", "миллиарда", "миллиардов", false},
    {"триллион", "триллиона", "триллионов", false},
    {"квадриллион", "квадриллиона", "квадриллионов", false},
    {"квинтиллион", "квинтиллиона", "квинтиллионов", false},
};

QString word(const char *text)
{
    return QString::fromUtf8(text);
}

void appendTriad(QStringList &words, int triad, bool female)
{
    if (triad >= 100)
        words << word(hundreds[triad / 100]);
    const int rest = triad % 100;
    // 10 to 19 are single words, so no units word may follow.
    if (rest >= 10 && rest < 20) {
        words << word(teens[rest - 10]);
        return;
    }
    if (rest >= 20)
        words << word(tens[rest / 10]);
    if (rest % 10)
        words << word(female ? unitsFemale[rest % 10] : unitsMale[rest % 10]);
}

const char *scaleForm(const Scale &scale, int triad)
{
    const int lastTwo = triad % 100;
    const int last = triad % 10;
    // Tested before the last digit, because 11 to 14 take the many form whatever they end in: 112
    // gives "тысяч", but 121 gives "тысяча".
    if (lastTwo >= 11 && lastTwo <= 14)
        return scale.many;
    if (last == 1)
        return scale.one;
    if (last >= 2 && last <= 4)
        return scale.few;
    return scale.many;
}

} // namespace

QString NumberWords::number(qint64 value)
{
    if (value == 0)
        return word("ноль");
    QStringList words;
    // Work with the magnitude as unsigned so that the lowest qint64 fits.
    quint64 magnitude = value < 0 ? quint64(-(value + 1)) + 1 : quint64(value);
    QList<int> triads;
    while (magnitude > 0) {
        // Prepending puts the highest group first: 1234567 becomes 1, 234, 567.
        triads.prepend(int(magnitude % 1000));
        magnitude /= 1000;
    }
    if (value < 0)
        words << word("минус");
    for (int i = 0; i < triads.size(); ++i) {
        // A qint64 has at most 19 digits, so at most seven groups, one for each entry of scales.
        const int scaleIndex = triads.size() - 1 - i;
        const int triad = triads.at(i);
        // An empty group drops its scale name too: 1000005 reads "один миллион пять".
        if (triad == 0)
            continue;
        const Scale &scale = scales[scaleIndex];
        appendTriad(words, triad, scale.female);
        if (scaleIndex > 0)
            words << word(scaleForm(scale, triad));
    }
    return words.join(QLatin1Char(' '));
}

QString NumberWords::monthGenitive(int month)
{
    static const char *const months[] = {"января", "февраля", "марта", "апреля", "мая", "июня", "июля",
                                         "августа", "сентября", "октября", "ноября", "декабря"};
    // Checked first, since month - 1 indexes the table directly.
    if (month < 1 || month > 12)
        return QString();
    return word(months[month - 1]);
}
