/*
 * Gives the plug-in host the voucher sale's name and type code.
 */
#include "pinplugin.h"

QString PinPlugin::pluginName() const
{
    return QStringLiteral("pin");
}

int PinPlugin::typeCode() const
{
    return 20;
}
