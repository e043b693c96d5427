#include "namewords_p.h"

#include <algorithm>

namespace Log4Qt {

namespace {

// A stem shorter than this is no stem of a name.
const int shortestStem = 2;
// A word with a fleeting "е" before its last letter ("Павел", "Павла") is
// at least this long.
const int shortestFleeting = 5;

bool isCyrillic(QChar c)
{
    return c.unicode() >= 0x0400 && c.unicode() <= 0x04FF;
}

bool isCyrillicWord(const QString &key)
{
    for (const QChar c : key) {
        if (!isCyrillic(c))
            return false;
    }
    return !key.isEmpty();
}

} // namespace

QStringList NameWords::stemsOf(const QString &key)
{
    if (!isCyrillicWord(key))
        return {};
    // The endings of an adjective ("Толстая", "Достоевский"); "-ий" is also
    // a soft ending ("Дмитрий", "Дмитрия").
    static const QStringList adjectival{QStringLiteral("ий"), QStringLiteral("ый"), QStringLiteral("ой"),
                                        QStringLiteral("ая"), QStringLiteral("яя")};
    // The vowels and signs a name ends with in its first case ("Анна",
    // "Игорь", "Андрей"), and in another one it may be typed in
    // («Алевтины»).
    static const QStringList endsOfWords{QStringLiteral("а"), QStringLiteral("я"), QStringLiteral("ь"),
                                         QStringLiteral("й"), QStringLiteral("ы"), QStringLiteral("и")};
    QStringList stems;
    if (key.size() > shortestStem + 1 && adjectival.contains(key.right(2))) {
        stems << key.left(key.size() - 2);
        if (key.endsWith(QStringLiteral("ий")))
            stems << key.left(key.size() - 1);
    } else if (endsOfWords.contains(key.right(1))) {
        stems << key.left(key.size() - 1);
    } else {
        stems << key;
    }
    if (key.size() >= shortestFleeting && key.endsWith(QStringLiteral("ел")))
        stems << key.left(key.size() - 2) + key.right(1);
    const auto tooShort = [](const QString &stem) { return stem.size() < shortestStem; };
    stems.erase(std::remove_if(stems.begin(), stems.end(), tooShort), stems.end());
    return stems;
}

bool NameWords::isCaseEnding(QStringView letters)
{
    // Of a name of a man and of a woman, of a surname in "-ов" and "-ин"
    // and of one declined as an adjective, in the singular and the plural;
    // "ё" reads "е".
    static const char16_t *const endings[] = {
        u"",   u"а",  u"я",  u"у",  u"ю",  u"е",  u"и",   u"ы",   u"ь",   u"й",   u"ом",  u"ем",  u"ой",
        u"ей", u"ою", u"ею", u"ью", u"ым", u"им", u"ых",  u"их",  u"ую",  u"юю",  u"ая",  u"яя",  u"ий",
        u"ый", u"ие", u"ые", u"ия", u"ию", u"ии", u"ыми", u"ими", u"ого", u"его", u"ому", u"ему", u"ием"};
    return std::any_of(std::begin(endings), std::end(endings),
                       [letters](const char16_t *ending) { return letters == QStringView(ending); });
}

QString NameWords::latinOf(const QString &key)
{
    // The letters from "а" to "я", as a Russian passport writes them.
    static const char *const latin[] = {"a", "b", "v", "g",  "d",  "e",    "zh", "z", "i", "i", "k",
                                        "l", "m", "n", "o",  "p",  "r",    "s",  "t", "u", "f", "kh",
                                        "ts", "ch", "sh", "shch", "ie", "y", "",   "e", "iu", "ia"};
    QString written;
    bool cyrillic = false;
    for (const QChar c : key) {
        const int letter = c.unicode() - 0x0430;
        if (letter >= 0 && letter < int(sizeof latin / sizeof *latin)) {
            written += QLatin1String(latin[letter]);
            cyrillic = true;
        } else if (c.isDigit()) {
            written += c;
        } else {
            return QString();
        }
    }
    return cyrillic ? written : QString();
}

} // namespace Log4Qt
