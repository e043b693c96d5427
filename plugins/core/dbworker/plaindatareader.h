#pragma once

#include <common/fieldshortinfo.h>

#include <QString>
#include <QVector>

// A payment's `data` text read by hand, when it has the plain shape the
// worker writes (PaymentXml::dataToXml): a root element holding, between
// spaces, tabs and line feeds, child elements with attributes and text or
// empty ones, nothing nested in them, and no references but &amp;, &lt;,
// &gt;, &quot; and &apos;. The main window reads the data of every open
// payment at each refresh, and an XML parser costs several times the rest of
// a payment's row. Anything else (a declaration, a comment, a character
// reference, CDATA, a carriage return, a nested element, a duplicate
// attribute, text that is no XML) is not read here: it is the XML parser's
// to read or refuse.
class PlainDataReader
{
public:
    enum class Kind { Field, ServiceField, Other };
    struct Entry
    {
        Kind kind = Kind::Other;
        // Its attributes "name", "type" and "caption" (empty when missing)
        // and its text, as an XML parser reads them: a text of white space
        // alone is empty.
        FieldShortInfo info;
    };

    // The root's child elements in order: "field" and "service_field" as
    // such, any other as Other. False when the text is not of the plain
    // shape; entries is then left as it is.
    static bool read(const QString &xml, QVector<Entry> &entries);

private:
    explicit PlainDataReader(const QString &xml);

    bool readDocument(QVector<Entry> &entries);
    // A start tag from its "<": its name and attributes; empty when it
    // closes itself ("/>").
    bool readStartTag(QString &name, FieldShortInfo &attributes, bool &empty);
    // Up to the next `stop`, which is not taken; references decoded.
    bool readUntil(QChar stop, QString &text);
    bool readEndTag(const QString &name);
    bool readName(QString &name);
    bool skip(QLatin1String literal);
    void skipSpace();
    bool atEnd() const { return m_at == m_end; }

    const QChar *m_at;
    const QChar *m_end;
};
