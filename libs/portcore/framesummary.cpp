/*
 * Builds the one-line text that describes a frame by its size and first byte.
 */
#include "framesummary.h"

namespace PortSystem {

QString frameSummary(const QByteArray& frame)
{
    if (frame.isEmpty())
        return QStringLiteral("0 bytes");
    // The cast keeps a byte above 0x7F from turning negative where char is signed; bytes 05 31
    // give "2 bytes, code 0x05".
    return QStringLiteral("%1 bytes, code 0x%2")
        .arg(frame.size())
        .arg(static_cast<quint8>(frame.at(0)), 2, 16, QLatin1Char('0'));
}

} // namespace PortSystem
