#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>

namespace TestSupport {

// The sqlite3 command-line tool on a database file: tests read and write rows
// with it so that what they check does not go through the code under test.
class SqliteCli
{
public:
    // Runs the SQL and answers one line per row, columns joined by '|'.
    // `ok` (when given) tells whether sqlite3 succeeded; `error` gets its
    // error output.
    static QStringList run(const QString &file, const QString &sql, bool *ok = nullptr,
                           QString *error = nullptr)
    {
        QProcess process;
        process.start(QStringLiteral("sqlite3"),
                      {QStringLiteral("-batch"), QStringLiteral("-noheader"), QStringLiteral("-bail"),
                       QStringLiteral("-separator"), QStringLiteral("|"), QStringLiteral("-cmd"),
                       QStringLiteral(".timeout 10000"), file, sql});
        const bool finished = process.waitForFinished(-1);
        const bool success = finished && process.exitStatus() == QProcess::NormalExit
                             && process.exitCode() == 0;
        if (ok)
            *ok = success;
        if (error)
            *error = QString::fromUtf8(process.readAllStandardError());
        QStringList rows =
            QString::fromUtf8(process.readAllStandardOutput()).split(QLatin1Char('\n'));
        if (!rows.isEmpty() && rows.last().isEmpty())
            rows.removeLast();
        return rows;
    }

    // The single value of a one-row, one-column query; empty when none.
    static QString value(const QString &file, const QString &sql)
    {
        const QStringList rows = run(file, sql);
        return rows.isEmpty() ? QString() : rows.first();
    }

    // Whether statements that answer no rows ran.
    static bool exec(const QString &file, const QString &sql, QString *error = nullptr)
    {
        bool ok = false;
        run(file, sql, &ok, error);
        return ok;
    }
};

} // namespace TestSupport
