/*
 * Runs a statement over a value list of any length by cutting it into pieces, each with its own
 * placeholder text and query.
 */
#include "cataloguesql.h"
#include "sqlexec.h"

#include <QSqlQuery>
#include <QStringList>

namespace CatalogueSql {

QString placeholders(int count)
{
    QString text;
    text.reserve(count * 2);
    for (int i = 0; i < count; ++i) {
        if (i > 0)
            text += QLatin1Char(',');
        text += QLatin1Char('?');
    }
    return text;
}

bool execInChunks(const QSqlDatabase &db, const QString &statement, const QVariantList &values, Failure &failure,
                  const QVariantList &leading, const std::function<void(const QSqlQuery &)> &onRow)
{
    // With 1200 values the runs take 500, 500 and 200. An empty list runs nothing and succeeds.
    // The leading values are bound on top of each piece and count towards the driver's limit too.
    for (int first = 0; first < values.size(); first += InListLimit) {
        const int count = qMin(InListLimit, values.size() - first);
        QSqlQuery query(db);
        query.setForwardOnly(true);
        const QString text = statement.arg(placeholders(count));
        if (!execPrepared(query, text, leading + values.mid(first, count))) {
            // Runs before this one have already taken effect; undoing them is up to the caller.
            failure.statement = text;
            failure.error = driverError(query);
            return false;
        }
        if (onRow) {
            while (query.next())
                onRow(query);
        }
    }
    return true;
}

} // namespace CatalogueSql
