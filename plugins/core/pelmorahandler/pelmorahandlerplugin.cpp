/*
 * Gives the gateway handler its plug-in identity: a fixed name and type code.
 */
#include "pelmorahandlerplugin.h"

PelmoraHandlerPlugin::PelmoraHandlerPlugin(QObject *parent)
    : PelmoraHandler(parent)
{
}

QString PelmoraHandlerPlugin::pluginName() const
{
    return QStringLiteral("handler");
}

int PelmoraHandlerPlugin::typeCode() const
{
    return 20;
}
