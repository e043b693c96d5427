/*
 * Builds a batch request twice over: as a "batch" element and as the text to be signed. Both are
 * read from the same four lists, each entry giving its own XML and its own signed part.
 */
#include "batchcommand.h"

namespace {

template<typename Entry>
void appendGroup(QDomDocument& doc, QDomElement& batch, const QString& name,
                 const QList<Entry>& entries)
{
    // An empty list adds no group element, so a batch of pay entries alone holds just "pay".
    if (entries.isEmpty())
        return;
    QDomElement group = doc.createElement(name);
    for (const Entry& entry : entries)
        group.appendChild(entry.getXML(doc));
    batch.appendChild(group);
}

template<typename Entry>
QString groupSign(const QList<Entry>& entries)
{
    QString sign;
    // Entries are joined with no separator, so their order in the list shapes the signed text.
    for (const Entry& entry : entries)
        sign += entry.getSign();
    return sign;
}

} // namespace

QDomElement BatchCommand::getXML(QDomDocument& doc)
{
    QDomElement element = doc.createElement(QStringLiteral("batch"));
    appendGroup(doc, element, QStringLiteral("check"), check);
    appendGroup(doc, element, QStringLiteral("cashin"), cashin);
    appendGroup(doc, element, QStringLiteral("pay"), pay);
    appendGroup(doc, element, QStringLiteral("status"), status);
    return element;
}

QString BatchCommand::getSign()
{
    return QStringLiteral("Batch") + groupSign(cashin) + groupSign(check) + groupSign(pay)
        + groupSign(status);
}
