/*
 * Gives the pay-out plug-in its fixed name and type code.
 */
#include "granttransferplugin.h"

QString GrantTransferPlugin::pluginName() const
{
    return QStringLiteral("grantmoneytransfer");
}

int GrantTransferPlugin::typeCode() const
{
    return 20;
}
