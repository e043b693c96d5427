/*
 * Turns tagged text into printer bytes by a run of in-place passes over one byte array. Fixed tags
 * become commands or vanish first, then each line-end tag gives way to the spaces that push the
 * rest of its line to the right, and fill tags come last. Positions and widths are counted in
 * bytes, so the text must hold one byte per character.
 */
#include "citizenmarkup.h"

#include <initializer_list>

namespace CitizenMarkup {

namespace {

constexpr char lineFeed = '\n';
constexpr int wideLine = 48;
constexpr int narrowLine = 63;
constexpr int wideFill = 46;
constexpr int narrowFill = 61;

// Built from numbers because some commands hold zero bytes, at which a plain string literal would
// be cut short.
QByteArray bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

struct Replacement
{
    const char* tag;
    QByteArray command;
};

// Replaced in this order.
const Replacement replacements[] = {
    {"[br]", QByteArray()},
    {"[b]", bytes({0x1B, 0x45, 0x01})},
    {"[/b]", bytes({0x1B, 0x45, 0x00, 0x1B, 0x47, 0x00})},
    {"[i]", QByteArray()},
    {"[/i]", QByteArray()},
    {"[u]", bytes({0x1B, 0x2D, 0x01})},
    {"[/u]", bytes({0x1B, 0x2D, 0x00})},
    {"[s]", QByteArray()},
    {"[/s]", QByteArray()},
    {"[ss]", bytes({0x1B, 0x4D, 0x01})},
    {"[bs]", QByteArray()},
    {"[sb]", QByteArray()},
    {"[bb]", bytes({0x1B, 0x4D, 0x00})},
    {"[l]", bytes({0x1B, 0x61, 0x00})},
    {"[c]", bytes({0x1B, 0x61, 0x01})},
    {"[r]", bytes({0x1B, 0x61, 0x02})},
};

// Spaces at p that bring the line's end to the width.
void padLineEnd(QByteArray& text, int p, int width)
{
    // A line without a line feed ends with the text.
    int next = text.indexOf(lineFeed, p);
    if (next < 0)
        next = text.size();
    int previous = 0;
    if (p < text.size() && text.at(p) == lineFeed)
        previous = p;
    else if (p > 0)
        previous = qMax(0, text.lastIndexOf(lineFeed, p - 1));
    // In a text that starts "Sum:1.00" and a line feed, with p at 4, previous is 0 and next is 8:
    // 0 - 8 + 48 puts 40 spaces before "1.00". A line already too long gets none.
    const int count = previous - next + width;
    if (count > 0)
        text.insert(p, QByteArray(count, ' '));
}

void alignLineEnds(QByteArray& text, const char* tag, int width)
{
    int p;
    while ((p = text.indexOf(tag)) != -1) {
        text.remove(p, 4);
        padLineEnd(text, p, width);
    }
}

// "[jb" or "[js", two characters of a number and "]".
void alignLineEndsWithCount(QByteArray& text, const char* tagStart, int width)
{
    int p;
    while ((p = text.indexOf(tagStart)) != -1) {
        text.remove(p, 3);
        bool isNumber = false;
        // "[jb05]" pads to 48 + 5 = 53; two characters that are no number add nothing but are
        // removed all the same.
        const int more = text.mid(p, 2).toInt(&isNumber);
        text.remove(p, 3);
        padLineEnd(text, p, width + (isNumber ? more : 0));
    }
}

void fill(QByteArray& text, const char* tag, int copies)
{
    int p;
    while ((p = text.indexOf(tag)) != -1) {
        text.remove(p, 4);
        // The character after the tag stays, so the copies come on top of it; a tag that ends the
        // text has nothing to repeat.
        if (p < text.size())
            text.insert(p, QByteArray(copies, text.at(p)));
    }
}

} // namespace

QByteArray toEscPos(QByteArray text)
{
    for (const Replacement& replacement : replacements)
        text.replace(replacement.tag, replacement.command);
    // The plain tags must go before the counted ones: "[jb" also matches the start of "[jb]", and
    // would then eat two characters of the text behind it.
    alignLineEnds(text, "[jb]", wideLine);
    alignLineEnds(text, "[js]", narrowLine);
    alignLineEndsWithCount(text, "[jb", wideLine);
    alignLineEndsWithCount(text, "[js", narrowLine);
    fill(text, "[fb]", wideFill);
    fill(text, "[fs]", narrowFill);
    return text;
}

} // namespace CitizenMarkup
