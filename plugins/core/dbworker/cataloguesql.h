#pragma once

#include <QList>
#include <QSqlDatabase>
#include <QString>
#include <QVariant>
#include <QVariantList>

#include <functional>

class QSqlQuery;

// SQL pieces shared by the catalogue update and its queries. Lists of ids
// are compared in IN lists of bound values, at most InListLimit per
// statement, so that a catalogue of any size stays under SQLite's
// bound-parameter limit (999 in older builds, 32766 in newer ones).
namespace CatalogueSql {

constexpr int InListLimit = 500;

// "?,?,?" for `count` values.
QString placeholders(int count);

// A text bound as '' rather than as NULL when it is a null QString, so that
// it compares equal to itself in later statements.
inline QVariant text(const QString &value)
{
    return value.isNull() ? QVariant(QStringLiteral("")) : QVariant(value);
}

// The outcome of a statement that failed: its text and the driver's error.
struct Failure
{
    QString statement;
    QString error;
};

// Runs `statement`, whose "%1" stands for an IN list, once per piece of
// `values` of at most InListLimit, each run binding `leading` first and then
// the piece. `onRow` (when given) gets every row the runs answer. Stops at
// the first failure and describes it in `failure`.
bool execInChunks(const QSqlDatabase &db, const QString &statement, const QVariantList &values,
                  Failure &failure, const QVariantList &leading = QVariantList(),
                  const std::function<void(const QSqlQuery &)> &onRow = nullptr);

} // namespace CatalogueSql
