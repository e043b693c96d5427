/*
 * Gives the electricity and water token scheme its plug-in name and type code.
 */
#include "electrocityplugin.h"

QString ElectrocityPlugin::pluginName() const
{
    return QStringLiteral("electrocity");
}

int ElectrocityPlugin::typeCode() const
{
    return 20;
}
