/*
 * Gives the plug-in host the refund's name and type code.
 */
#include "refundplugin.h"

QString RefundPlugin::pluginName() const
{
    return QStringLiteral("refund");
}

int RefundPlugin::typeCode() const
{
    return 20;
}
