/*
 * Names the identification process to the plug-in system and gives its type code.
 */
#include "identificationplugin.h"

IdentificationPlugin::IdentificationPlugin()
    : IdentificationScheme(nullptr)
{
}

QString IdentificationPlugin::pluginName() const
{
    return QStringLiteral("identification");
}

int IdentificationPlugin::typeCode() const
{
    return 20;
}
