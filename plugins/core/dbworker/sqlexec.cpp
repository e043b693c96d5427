/*
 * Runs a statement with bound values in one call; when prepare() fails, nothing is bound or run.
 */
#include "sqlexec.h"

#include <QSqlError>
#include <QSqlQuery>

bool execPrepared(QSqlQuery &query, const QString &statement, const QVariantList &values)
{
    if (!query.prepare(statement))
        return false;
    for (const QVariant &value : values)
        query.addBindValue(value);
    return query.exec();
}

QString driverError(const QSqlQuery &query)
{
    return query.lastError().text();
}
