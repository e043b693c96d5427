/*
 * Names the worker object and answers its version text and stored table list without a query.
 */
#include "sqlitewrk.h"

SQLiteWrk::SQLiteWrk(QObject *parent)
    : AbstractDb(parent)
{
    setObjectName(QStringLiteral("sqliteWrk"));
}

SQLiteWrk::~SQLiteWrk() = default;

QString SQLiteWrk::getVersion()
{
    return QStringLiteral("v2.0.2.1");
}

QStringList SQLiteWrk::getExistingTables()
{
    return m_existingTables;
}
