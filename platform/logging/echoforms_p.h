#pragma once

#include <QVector>
#include <QString>

namespace Log4Qt {

// One form a value is looked for in, as its key: its letters and digits in
// the form they are compared in (Characters::folded).
struct EchoKey
{
    QString key;
    // Digits that belong to an echo of the key when they are written just
    // before or after it, a word apart at most: a passport's series beside
    // its number ("серия 4510 номер 123456", "№ 123456 серия 4510"). Empty
    // for most keys.
    QString beside;
    // Whether the key is the stem of a word of a name: it is found as a
    // word of its own with a Russian case ending after it («Семёнову»).
    bool inflects = false;
};

// The forms in which peers echo a customer's value, as keys. Those too
// short to be told from the program's own numbers (fewer than three letters
// and fewer than five letters and digits in all) or too long to be echoed
// (an image) are left out: the masks that know where such a value stands
// hide it there.
//
// - The value whole, whatever separators and letter case it is written
//   with.
// - A phone of ten digits also with 7 and with 8 before them: "9161234567",
//   "89161234567", "+7 (916) 123-45-67".
// - A passport's number alone, its series with it ("4510 123456"); of ten
//   digits written together too ("4510123456"), as a document's number is
//   typed where the field does not say which document it is.
// - A date in each form peers write it: "1980-02-01", "1980-2-1",
//   "01.02.1980", "1.02.1980", "1.2.1980", "01/02/1980", "01.02.80",
//   "1.02.80", "01.2.80", "1 февраля 1980".
// - An e-mail also by its mailbox: "petr.semenov" of
//   "petr.semenov@mail.ru".
// - Of a word of letters, Cyrillic ones, alone or among the words of a name:
//   its stems, which it is found by with its Russian case endings
//   («Семёнову», «Петру», «Анной»), and the word in the Latin letters of a
//   Russian passport («SEMENOV»); of the value whole too («SEMENOV PETR
//   ILICH»). Each part of a double name is such a word of its own
//   («Петрову-Водкину», «Водкину К.С.»).
// - Of a text in parts, as an address is written, each part to the end
//   ("ул. Тверская, дом 7, кв. 12" of «г. Москва, ул. Тверская, дом 7, кв.
//   12»).
// - Of a text of several words that are mostly words of letters (a name, an
//   address, a name beside a date): each word of four letters or more
//   alone; one of three too when every word begins with a capital letter (a
//   name's: "Жук" of "Жук Оля"), found then only as a word of its own, with
//   its endings only when it begins with a capital («Жуку»). Of two to four
//   such words, each with the others as initials before or after it
//   ("Иванов И.И.", "И.И. Иванов"), in Latin letters too. A run of numbers
//   among the words with ten digits or more, as a value of its own (a phone
//   or a token beside a name or its units).
class EchoForms
{
public:
    static QVector<EchoKey> of(const QString &value);

    // The letters and digits of a text in the form they are compared in:
    // how a value is found, whatever letter case, spaces and separators it
    // is written with.
    static QString keyOf(const QString &text);
};

} // namespace Log4Qt
