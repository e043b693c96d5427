#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace Log4Qt {

class ValueTrie;

// One text as a log would show it, with what echoes a customer's value or a
// card number hidden. The text is read once: the program's own words marked
// (GUIDs, the names of a markup's parts, JSON member names) and its escapes
// read (XML entities, JSON "\u" escapes, percent-encoding), so that a value
// is found however it is written.
class TextEchoes
{
public:
    explicit TextEchoes(const QString &text);

    // Card numbers keep their first six and last four digits; the numbers
    // named as ids ("ptId=…", "<pt_id>…") are left.
    void hideCardNumbers();
    // The letters and digits of every echo of a key of the tree become "*".
    void hide(const ValueTrie &values);
    QString result() const { return m_masked; }

    // The letters and digits of a text in one letter case: how a value is
    // compared, whatever case, spaces and separators it is written with.
    static QString keyOf(const QString &text);
    // The keys a value is looked for by: its own, each word of letters of
    // several (of four letters or more) and, of two to four such words (a
    // name), each of them with the others as initials before or after it. Those too short or too long to
    // be looked for in free text are left out.
    static QStringList echoKeys(const QString &value);
    // The length of the run of digits, single blanks or dashes between them,
    // at the place; 0 when no digit stands there.
    static int cardRunLength(const QString &text, int from);
    static QString digitsOf(const QString &text);
    // 13 to 19 digits that pass the card check digit.
    static bool isCardNumber(const QString &digits);

private:
    template<class Units>
    void hideEchoes(const Units &units, const ValueTrie &values);
    void markOwnWords();
    void markGuid(int from);
    void markAttribute(int from);
    void markElementName(int from);
    void markMemberName(int from);
    // Reads the escapes: one unit per character meant.
    void readUnits();
    bool isDigitAt(int position) const;
    bool namesAnId(int numberStart) const;
    void hideCard(int from, int to);
    // Hides the letters and digits of text[from, to).
    void hideLettersAndDigits(int from, int to);
    void detach();

    const QString m_text;
    QString m_masked;
    QChar *m_maskedData = nullptr;
    std::vector<char> m_own;
    // Whether the text holds anything that may be an escape.
    bool m_mayEscape = false;
    // The characters meant, each with the first position that writes it.
    std::vector<uint> m_units;
    std::vector<int> m_unitStart;
};

} // namespace Log4Qt
