/*
 * Gives the SQLite worker its plug-in name and type code.
 */
#include "sqlplugin.h"

SqlPlugin::SqlPlugin(QObject *parent)
    : SQLiteWrk(parent)
{
}

QString SqlPlugin::pluginName() const
{
    return QStringLiteral("database");
}

int SqlPlugin::typeCode() const
{
    return 20;
}
