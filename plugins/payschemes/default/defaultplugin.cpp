/*
 * Gives the default payment scheme its plug-in name and type code.
 */
#include "defaultplugin.h"

DefaultPlugin::DefaultPlugin()
    : DefaultPaymentScheme(nullptr)
{
}

QString DefaultPlugin::pluginName() const
{
    return QStringLiteral("default");
}

int DefaultPlugin::typeCode() const
{
    return 20;
}
