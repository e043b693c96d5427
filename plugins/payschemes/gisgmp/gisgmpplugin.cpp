/*
 * Supplies the name and type code this plug-in answers with.
 */
#include "gisgmpplugin.h"

QString GisgmpPlugin::pluginName() const
{
    return QStringLiteral("gisgmp");
}

int GisgmpPlugin::typeCode() const
{
    return 20;
}
