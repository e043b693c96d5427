/*
 * Writes a logo's members as one line of text.
 */
#include <common/logo.h>

QString Logo::getFields() const
{
    return QStringLiteral("itemId='%1' isProvider=%2 url='%3' hash='%4'")
        .arg(itemId, isProvider ? QStringLiteral("true") : QStringLiteral("false"), url, hash);
}
