/*
 * Fills a receipt text tag by tag while remembering which parts of it are inserted values. The
 * public replacements ask findTag() for the next occurrence outside those parts and hand its span
 * to replaceSpan(), the one place that edits the text and moves the remembered ranges with it. The
 * two must change in one step: a stale range would hide real tags or expose inserted text to the
 * search.
 */
#include "receipttemplate.h"

#include <algorithm>

ReceiptTemplate::ReceiptTemplate(const QString& text)
    : m_text(text)
{
}

void ReceiptTemplate::replaceOrRemoveTag(const QString& tag, const QString& value,
                                         Qt::CaseSensitivity cs)
{
    const int position = findTag(tag, cs);
    if (position < 0)
        return;

    if (!value.isEmpty()) {
        replaceSpan(position, position + tag.size(), value, true);
        return;
    }

    // With "a\n%%t%%\nb" the tag is at 2, the line spans [2, 8) and "a\nb" remains. Position 0 is
    // handled apart because lastIndexOf() takes -1 as the last character and could find a break
    // behind the tag.
    const int lineBegin = position == 0 ? 0 : m_text.lastIndexOf(QLatin1Char('\n'), position - 1) + 1;
    const int lineBreak = m_text.indexOf(QLatin1Char('\n'), position + tag.size());
    const int lineEnd = lineBreak < 0 ? m_text.size() : lineBreak + 1;
    replaceSpan(lineBegin, lineEnd, QString(), false);
}

void ReceiptTemplate::replaceAll(const QString& tag, const QString& value,
                                 Qt::CaseSensitivity cs)
{
    for (int position = findTag(tag, cs); position >= 0; position = findTag(tag, cs))
        replaceSpan(position, position + tag.size(), value, true);
}

void ReceiptTemplate::replaceAllOrRemoveLines(const QString& tag, const QString& value,
                                              Qt::CaseSensitivity cs)
{
    if (!value.isEmpty()) {
        replaceAll(tag, value, cs);
        return;
    }
    while (findTag(tag, cs) >= 0)
        replaceOrRemoveTag(tag, QString(), cs);
}

QString ReceiptTemplate::text() const
{
    return m_text;
}

int ReceiptTemplate::findTag(const QString& tag, Qt::CaseSensitivity cs) const
{
    // An empty tag would match everywhere and overlap no range, so the loop in replaceAll() would
    // never end.
    if (tag.isEmpty())
        return -1;
    int from = 0;
    while (true) {
        const int position = m_text.indexOf(tag, from, cs);
        if (position < 0)
            return -1;
        const int end = position + tag.size();
        const auto overlapping = std::find_if(m_inserted.cbegin(), m_inserted.cend(),
                                              [position, end](const Range& range) {
                                                  return position < range.end && range.begin < end;
                                              });
        if (overlapping == m_inserted.cend())
            return position;
        from = position + 1;
    }
}

void ReceiptTemplate::replaceSpan(int begin, int end, const QString& value, bool inserted)
{
    m_text.replace(begin, end - begin, value);

    // Positions inside the replaced span collapse onto its start; positions
    // after it move by the change in length.
    const int shift = value.size() - (end - begin);
    // Replacing [5, 12) by three characters gives a shift of -4: 20 becomes 16, 8 becomes 5, and
    // 12 becomes 8, the end of the new value.
    const auto map = [begin, end, shift](int position) {
        if (position <= begin)
            return position;
        if (position < end)
            return begin;
        return position + shift;
    };

    QVector<Range> kept;
    kept.reserve(m_inserted.size() + 1);
    for (const Range& range : qAsConst(m_inserted)) {
        const Range moved{map(range.begin), map(range.end)};
        // A value that lay wholly inside the replaced span has collapsed to nothing and is
        // dropped.
        if (moved.begin < moved.end)
            kept.append(moved);
    }
    if (inserted && !value.isEmpty())
        kept.append(Range{begin, begin + value.size()});
    // The new range was appended last, though it may lie before others.
    std::sort(kept.begin(), kept.end(),
              [](const Range& a, const Range& b) { return a.begin < b.begin; });
    m_inserted = kept;
}
