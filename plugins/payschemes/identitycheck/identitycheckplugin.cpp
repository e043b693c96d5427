/*
 * Gives the identity check process the plug-in name and type code, building it without a parent.
 */
#include "identitycheckplugin.h"

IdentityCheckPlugin::IdentityCheckPlugin()
    : IdentityCheckProcess(nullptr)
{
}

QString IdentityCheckPlugin::pluginName() const
{
    return QStringLiteral("checkidentification");
}

int IdentityCheckPlugin::typeCode() const
{
    return 20;
}
