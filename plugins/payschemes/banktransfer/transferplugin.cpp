/*
 * Gives the transfer scheme its plug-in identity: the name set by the build and a type code.
 */
#include "transferplugin.h"

TRANSFER_PLUGIN_CLASS::TRANSFER_PLUGIN_CLASS()
    : BankTransferScheme(nullptr)
{
}

QString TRANSFER_PLUGIN_CLASS::pluginName() const
{
    return QStringLiteral(TRANSFER_PLUGIN_NAME);
}

int TRANSFER_PLUGIN_CLASS::typeCode() const
{
    return 20;
}
