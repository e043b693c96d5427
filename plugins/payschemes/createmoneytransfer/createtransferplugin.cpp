/*
 * Supplies the name and type code under which the transfer process serves as a plug-in.
 */
#include "createtransferplugin.h"

QString CreateTransferPlugin::pluginName() const
{
    return QStringLiteral("createmoneytransfer");
}

int CreateTransferPlugin::typeCode() const
{
    return 20;
}
