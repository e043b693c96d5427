#pragma once

#include <QChar>

#include <vector>

namespace Log4Qt {

// What the masking asks of a character, for the Basic Multilingual Plane
// from a table: whether it is a letter or digit, and the form a value is
// compared in: one letter case, and "ё" read as "е", as peers write it.
class Characters
{
public:
    static const Characters &table()
    {
        static const Characters characters;
        return characters;
    }

    bool isWord(uint c) const { return c < 65536 ? m_word[c] != 0 : QChar::isLetterOrNumber(c); }
    uint folded(uint c) const { return c < 65536 ? m_folded[c] : QChar::toCaseFolded(c); }

private:
    Characters()
        : m_word(65536)
        , m_folded(65536)
    {
        const uint yo = 0x0451;
        const uint ye = 0x0435;
        for (uint c = 0; c < 65536; ++c) {
            m_word[c] = QChar::isLetterOrNumber(c) ? 1 : 0;
            const uint folded = QChar::toCaseFolded(c);
            m_folded[c] = static_cast<ushort>(folded == yo ? ye : folded);
        }
    }

    std::vector<uchar> m_word;
    std::vector<ushort> m_folded;
};

} // namespace Log4Qt
