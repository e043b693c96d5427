#pragma once

#include "dbfixture.h"

#include <QString>
#include <QStringList>

// The cash box recomputed by the sqlite3 tool from the movements alone: the
// running sum of the amounts in the order of the ids, in and out by `toBox`.
namespace CashBook {

inline QString chain()
{
    return QStringLiteral("SELECT id, balance, SUM(CASE WHEN toBox=1 THEN amount ELSE -amount END) "
                          "OVER (ORDER BY id) AS chain FROM cashbox");
}

// The movements whose stored balance is not the running sum (to the cent):
// "id|balance|chain".
inline QStringList mismatches(const DbFixture &db)
{
    return db.rows(QStringLiteral("base"),
                   QStringLiteral("SELECT id, balance, chain FROM (%1) WHERE abs(balance - chain) >= 0.005")
                       .arg(chain()));
}

// The running sum after movement `id` (after the newest one when `id` is
// 0), in cents; 0 before the first movement.
inline qint64 cents(const DbFixture &db, qlonglong id = 0)
{
    const QString where = id > 0 ? QStringLiteral("WHERE id<=%1").arg(id) : QString();
    return db.value(QStringLiteral("base"),
                    QStringLiteral("SELECT coalesce(CAST(round(chain*100) AS INTEGER), 0) FROM (%1) %2 "
                                   "ORDER BY id DESC LIMIT 1")
                        .arg(chain(), where))
        .toLongLong();
}

// The smallest running sum, in cents (0 for an empty box).
inline qint64 lowestCents(const DbFixture &db)
{
    return db.value(QStringLiteral("base"),
                    QStringLiteral("SELECT coalesce(MIN(CAST(round(chain*100) AS INTEGER)), 0) FROM (%1)").arg(chain()))
        .toLongLong();
}

} // namespace CashBook
