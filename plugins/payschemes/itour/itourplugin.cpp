/*
 * Gives the Itour scheme its plug-in name and type code.
 */
#include "itourplugin.h"

QString ItourPlugin::pluginName() const
{
    return QStringLiteral("itur");
}

int ItourPlugin::typeCode() const
{
    return 20;
}
