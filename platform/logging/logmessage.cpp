#include "logmessage.h"

namespace Log4Qt {

QString logMessage(const char *signature, const QString &text)
{
    const QString function = QString::fromUtf8(signature);
    if (text.isEmpty())
        return QStringLiteral("[%1]").arg(function);
    // One pass: "%1" or "%2" inside either part is never replaced again.
    return QStringLiteral("[%1]\n%2").arg(function, text);
}

} // namespace Log4Qt
