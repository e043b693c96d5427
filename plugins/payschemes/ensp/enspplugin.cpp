/*
 * Gives the plug-in's name and type code; payments run in the inherited EnspScheme.
 */
#include "enspplugin.h"

QString EnspPlugin::pluginName() const
{
    return QStringLiteral("ensp");
}

int EnspPlugin::typeCode() const
{
    return 20;
}
