#pragma once

#include <operationflow/operationflow_global.h>

#include <QString>
#include <QVector>

// A receipt template being filled. Placeholders are searched only in the
// template's own text: a value inserted by an earlier replacement is never
// taken for a placeholder, so a provider name or field value that happens to
// read "%%amount%%" stays as it is.
class OPERATIONFLOW_EXPORT ReceiptTemplate
{
public:
    explicit ReceiptTemplate(const QString& text = QString());

    // Replaces the first occurrence of tag by value. An empty value removes
    // the whole line that holds the occurrence, its line break included.
    // No occurrence: nothing changes.
    void replaceOrRemoveTag(const QString& tag, const QString& value,
                            Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Replaces every occurrence of tag by value, an empty value included;
    // lines stay where they are.
    void replaceAll(const QString& tag, const QString& value,
                    Qt::CaseSensitivity cs = Qt::CaseSensitive);
    // Replaces every occurrence of tag by value; an empty value removes every
    // line that holds the tag, as replaceOrRemoveTag() does for one.
    void replaceAllOrRemoveLines(const QString& tag, const QString& value,
                                 Qt::CaseSensitivity cs = Qt::CaseSensitive);

    QString text() const;

private:
    struct Range
    {
        int begin;
        int end;
    };

    int findTag(const QString& tag, Qt::CaseSensitivity cs) const;
    // Replaces [begin, end) of the text by value; inserted marks value as
    // inserted text.
    void replaceSpan(int begin, int end, const QString& value, bool inserted);

    QString m_text;
    // Spans of inserted values, in text order, never overlapping.
    QVector<Range> m_inserted;
};
