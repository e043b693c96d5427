#pragma once

#include <QString>

#include <utility>
#include <vector>

namespace Log4Qt {

class ValueNode;

// One text as a log would show it, with what echoes a customer's value or a
// card number hidden. The text is read once: the program's own words marked
// (GUIDs, the names of a markup's parts, JSON member names) and its escapes
// read (XML entities, JSON escapes such as "\u0418" and "\n",
// percent-encoding), so that a value is found however it is written.
class TextEchoes
{
public:
    explicit TextEchoes(const QString &text);

    // A card number is a run of 13 to 19 digits, in one group or in groups
    // however spaced, that passes the card check digit and does not begin
    // with 0: it keeps its first six and last four digits, whether it
    // stands as a word or beside letters ("Карта4111…", "…RUB"). The digits
    // of a hash (a word of hexadecimal digits) and the numbers named as ids
    // ("ptId=…", "<pt_id>…") are left.
    void hideCardNumbers();
    // The letters and digits of every echo of a key of the tree become "*".
    // An echo begins where a word does, where digits follow letters or
    // letters digits, or a capital letter a small one; a key of fewer than
    // six characters is found only as a word of its own, and a stem only
    // with a case ending that ends the word, if shorter than four letters in
    // a word that begins with a capital. A number is found inside a longer
    // one when it has nine digits or more, whatever digits stand beside it,
    // or when only zeros stand before it: a customer's account or phone run
    // into other digits ("000457781292"); never as the whole part of an
    // amount.
    void hide(const ValueNode &values);
    // An echo that stands wholly inside one of these texts of the program's
    // own, where the text writes it whole (a provider's name as the
    // catalogue writes it: «Водоканал Гаврилов-Ям»), is left: what stands
    // there is the program's word, whoever is called alike. Set before
    // hide(); kept alive by the caller until then.
    void spare(const ValueNode &ownTexts) { m_ownTexts = &ownTexts; }
    QString result() const { return m_masked; }

private:
    template<class Units>
    void hideEchoes(const Units &units, const ValueNode &values);
    // The echo of a key of that length from the unit first to last, unless
    // where it stands makes it another value.
    template<class Units>
    void hideEcho(const Units &units, int first, int last, int length, const QString &beside);
    // Hides the digits that belong to an echo when written beside it: before
    // its first unit, `from` (step -1), or after its last (step 1).
    template<class Units>
    void hideBeside(const Units &units, int from, int step, const QString &beside);
    // The echo of a stem of that length from the unit first to last, with
    // the case ending after it, when one follows.
    template<class Units>
    void hideInflected(const Units &units, int first, int last, int length);
    template<class Units>
    void hideWordUnits(const Units &units, int first, int last);
    // Whether the word units from first to last all stand inside texts of
    // the program's own (spare()).
    template<class Units>
    bool standsInOwnText(const Units &units, int first, int last);
    // Marks where the texts of the program's own stand, each from where a
    // word begins to where one ends.
    template<class Units>
    void markOwnTexts(const Units &units);
    void markOwnWords();
    void markGuid(int from);
    void markAttribute(int from);
    void markElementName(int from);
    void markMemberName(int from);
    // Reads the escapes: one unit per character meant.
    void readUnits();
    bool isDigitAt(int position) const;
    // Whether a letter or digit stands at the position, not as the letter
    // of an escape ("\n").
    bool isGluedAt(int position) const;
    bool namesAnId(int numberStart) const;
    // Whether the digits of text[from, to) are glued in a word of
    // hexadecimal digits only: a hash.
    bool standsInHash(int from, int to) const;
    // Hides the cards that begin and end with one of the groups of a run
    // (their first and end positions).
    void hideCardsAmong(const std::vector<std::pair<int, int>> &groups);
    void hideCard(int from, int to);
    // Hides the letters and digits of text[from, to).
    void hideLettersAndDigits(int from, int to);
    // Whether the letter or digit at the position is hidden.
    bool isHidden(int position) const;
    void detach();

    const QString m_text;
    QString m_masked;
    QChar *m_maskedData = nullptr;
    std::vector<char> m_own;
    const ValueNode *m_ownTexts = nullptr;
    // Where texts of the program's own stand (spare()), by position; read
    // once an echo is found.
    std::vector<char> m_inOwnText;
    // Whether the text holds anything that may be an escape.
    bool m_mayEscape = false;
    // The characters meant, each with the first position that writes it.
    std::vector<uint> m_units;
    std::vector<int> m_unitStart;
};

} // namespace Log4Qt
