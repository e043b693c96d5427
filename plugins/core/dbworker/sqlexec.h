#pragma once

#include <QString>
#include <QVariantList>

class QSqlQuery;

// Prepares `statement` on `query`, binds `values` in order and runs it. False
// when either step fails; driverError(query) then tells why.
bool execPrepared(QSqlQuery &query, const QString &statement, const QVariantList &values = QVariantList());

// The driver's message for the query's last failure.
QString driverError(const QSqlQuery &query);
