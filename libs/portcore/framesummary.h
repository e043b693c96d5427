#pragma once

#include <QByteArray>
#include <QString>

namespace PortSystem {

// What the logs show of a frame: its length and leading byte only. Frames can
// carry access passwords and customers' phone numbers or e-mail addresses, so
// their contents never reach a log.
QString frameSummary(const QByteArray& frame);

} // namespace PortSystem
