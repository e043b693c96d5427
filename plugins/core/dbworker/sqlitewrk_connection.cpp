#include "sqlexec.h"
#include "sqllog.h"
#include "sqlitewrk.h"

#include <common/clock.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>

namespace {

// The database files hold password digests, key paths, payments and cash:
// read and write for the owner only, never anything for other users. The
// -wal and -shm files of an open database hold the same data.
void restrictToOwner(const QString &path)
{
    const QFileDevice::Permissions ownerOnly =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser;
    for (const QString &file : {path, path + QStringLiteral("-wal"), path + QStringLiteral("-shm")}) {
        if (QFileInfo(file).isFile())
            QFile::setPermissions(file, ownerOnly);
    }
}

} // namespace

bool SQLiteWrk::connectDB(const QString &folder)
{
    for (const QString &name : {m_usersConnection, m_commandConnection, m_baseConnection, m_staticConnection}) {
        QString error;
        if (!openDatabase(folder, name, error)) {
            sqlLog.error(Q_FUNC_INFO, error);
            return false;
        }
        sqlLog.info(Q_FUNC_INFO, QStringLiteral("Success connect to database '%1'").arg(name));
    }

    m_existingTables.clear();
    for (const QString &name : {m_usersConnection, m_commandConnection, m_baseConnection, m_staticConnection})
        m_existingTables += QSqlDatabase::database(name, false).tables(QSql::Tables);
    sqlLog.info(Q_FUNC_INFO,
                QStringLiteral("Existing tables: '%1'").arg(m_existingTables.join(QStringLiteral("', '"))));

    // A request dated before now was made by a run that ended; the
    // database's clock dates them.
    QSqlQuery now(QSqlDatabase::database(m_baseConnection, false));
    const bool dated = now.exec(QStringLiteral("SELECT datetime('now','localtime')")) && now.next();
    m_requests.begin(dated ? now.value(0).toString()
                           : Clock::now().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));

    // A failed purge only leaves old rows behind; it is logged and must not
    // keep the program from working with databases that did open.
    deleteOldCommand(3);
    return true;
}

void SQLiteWrk::disconnectDB()
{
    for (const QString &name : {m_usersConnection, m_commandConnection, m_baseConnection, m_staticConnection})
        closeConnection(name);
}

bool SQLiteWrk::openDatabase(const QString &folder, const QString &connectionName, QString &error)
{
    const QString path = QStringLiteral("%1/%2.dat").arg(folder, connectionName);
    if (!QFile::exists(path)) {
        error = QStringLiteral("database '%1' not found").arg(path);
        return false;
    }
    // Also makes a file that was left read-only writable again.
    restrictToOwner(path);

    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (!db.isValid()) {
            db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
            db.setHostName(QStringLiteral("localhost"));
            db.setDatabaseName(path);
        }
        if (db.isValid()) {
            if (db.open())
                return true;
            error = db.lastError().text();
        } else {
            error = QStringLiteral("connection '%1' is not valid: %2").arg(connectionName, db.lastError().text());
        }
    }
    closeConnection(connectionName);
    return false;
}

void SQLiteWrk::closeConnection(const QString &connectionName)
{
    m_repeatedQueries.remove(connectionName);
    {
        QSqlDatabase db = QSqlDatabase::database(connectionName, false);
        if (db.isOpen())
            db.close();
    }
    // Also a connection whose driver could not be loaded: it is not valid
    // but its name is taken.
    if (QSqlDatabase::contains(connectionName))
        QSqlDatabase::removeDatabase(connectionName);
}

QSqlQuery *SQLiteWrk::repeatedQuery(const QString &connectionName, const QString &statement,
                                    const QVariantList &values, QString &error)
{
    QHash<QString, QSqlQuery> &prepared = m_repeatedQueries[connectionName];
    auto query = prepared.find(statement);
    if (query == prepared.end()) {
        QSqlQuery fresh(QSqlDatabase::database(connectionName, false));
        fresh.setForwardOnly(true);
        if (!fresh.prepare(statement)) {
            error = driverError(fresh);
            return nullptr;
        }
        query = prepared.insert(statement, fresh);
    }
    for (int i = 0; i < values.size(); ++i)
        query->bindValue(i, values.at(i));
    if (!query->exec()) {
        error = driverError(*query);
        query->finish();
        return nullptr;
    }
    return &*query;
}
