#pragma once

#include <QString>
#include <QStringView>
#include <QStringList>

namespace Log4Qt {

// The other forms a word of a person's name is written in, on the keys of
// the masking (letters in one case, "ё" as "е"): its Russian case endings
// («Семёнову», «Петра», «Анной») and the Latin letters of a Russian
// passport, which a bank card carries too («SEMENOV PETR ILICH»).
namespace NameWords {

// The stems a Russian word's case endings are written after: "семенов",
// "анн" of "анна", "мари" of "мария", "толст" of "толстая", and "павл" too
// of "павел". None for a word that holds other letters than Cyrillic ones.
QStringList stemsOf(const QString &key);

// Whether the letters, in the form keys are compared in, are a case ending
// of a name after its stem: "у", "ой", "ыми"; none too.
bool isCaseEnding(QStringView letters);
// The longest case ending, in letters.
const int longestCaseEnding = 3;

// The word in the Latin letters of a Russian passport: "semenov" of
// "семенов", "ilich" of "ильич"; digits stay. Empty when the word holds no
// Cyrillic letter or a letter of another script.
QString latinOf(const QString &key);

} // namespace NameWords

} // namespace Log4Qt
