/*
 * Supplies the name and type code under which the check process serves as a plug-in.
 */
#include "schemecheckordalis.h"

QString SchemeCheckOrdalis::pluginName() const
{
    return QStringLiteral("checkordalis");
}

int SchemeCheckOrdalis::typeCode() const
{
    return 20;
}
