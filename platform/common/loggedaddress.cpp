/*
 * Cuts queries out by QUrl for a known address and by pattern for others within a text.
 */
#include <common/loggedaddress.h>

#include <QRegularExpression>

namespace LoggedAddress {

QString of(const QUrl &address)
{
    return address.toString(QUrl::RemoveQuery);
}

QString scrub(const QString &text, const QUrl &address)
{
    QString scrubbed = text;
    for (const QUrl::ComponentFormattingOption spelling : { QUrl::PrettyDecoded, QUrl::FullyEncoded, QUrl::FullyDecoded }) {
        const QString query = address.query(spelling);
        // With an empty query the removal below would take every "?" out of the text.
        if (query.isEmpty())
            continue;
        // Goes before the bare form, which would leave a lone "?" behind.
        scrubbed.remove(QLatin1Char('?') + query);
        scrubbed.remove(query);
    }
    static const QRegularExpression absoluteQuery(
        QStringLiteral("(\\b[A-Za-z][A-Za-z0-9+.-]*://[^\\s?#]*)\\?[^\\s#]*"));
    scrubbed.replace(absoluteQuery, QStringLiteral("\\1"));
    return scrubbed;
}

} // namespace LoggedAddress
