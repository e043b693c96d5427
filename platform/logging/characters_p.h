#pragma once

#include <QChar>

#include <array>
#include <atomic>

namespace Log4Qt {

// What the masking asks of a character, for the Basic Multilingual Plane
// from a table: whether it is a letter or digit, and the form a value is
// compared in: one letter case, and "ё" read as "е", as peers write it.
// The table is filled a block of 256 characters at a time, when a character
// of the block is first asked about: the program's first log line does not
// wait for the whole plane.
class Characters
{
public:
    static const Characters &table()
    {
        static const Characters characters;
        return characters;
    }

    bool isWord(uint c) const { return c < 65536 ? block(c).word[c & 0xff] != 0 : QChar::isLetterOrNumber(c); }
    uint folded(uint c) const { return c < 65536 ? block(c).folded[c & 0xff] : QChar::toCaseFolded(c); }

private:
    struct Block
    {
        std::array<uchar, 256> word;
        std::array<ushort, 256> folded;
    };

    Characters() = default;
    ~Characters()
    {
        for (std::atomic<const Block *> &block : m_blocks)
            delete block.load(std::memory_order_relaxed);
    }

    const Block &block(uint c) const
    {
        const Block *filled = m_blocks[c >> 8].load(std::memory_order_acquire);
        return filled ? *filled : fill(c >> 8);
    }

    // Threads that ask about the same new block at once each fill it; the
    // first to publish its copy wins.
    const Block &fill(uint index) const
    {
        const uint yo = 0x0451;
        const uint ye = 0x0435;
        Block *fresh = new Block;
        for (uint low = 0; low < 256; ++low) {
            const uint c = (index << 8) | low;
            fresh->word[low] = QChar::isLetterOrNumber(c) ? 1 : 0;
            const uint folded = QChar::toCaseFolded(c);
            fresh->folded[low] = static_cast<ushort>(folded == yo ? ye : folded);
        }
        const Block *expected = nullptr;
        if (m_blocks[index].compare_exchange_strong(expected, fresh, std::memory_order_acq_rel))
            return *fresh;
        delete fresh;
        return *expected;
    }

    mutable std::array<std::atomic<const Block *>, 256> m_blocks {};
};

} // namespace Log4Qt
