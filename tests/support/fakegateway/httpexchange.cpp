/*
 * Looks up headers in a recorded request by walking its list in the order sent.
 */
#include "httpexchange.h"

namespace TestSupport {

QByteArray HttpRequestRecord::header(const QByteArray &name) const
{
    // When a header is repeated, the first one sent wins.
    for (const auto &header : headers) {
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return header.second;
    }
    return QByteArray();
}

QList<QByteArray> HttpRequestRecord::headerNames() const
{
    QList<QByteArray> names;
    for (const auto &header : headers)
        names << header.first;
    return names;
}

} // namespace TestSupport
