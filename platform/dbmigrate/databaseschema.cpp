/*
 * Reduces a database's schema to two comparable forms: a set of part names, which supports
 * difference and intersection, and a digest of the stored SQL text, which also notices changes
 * that leave the names alone, such as another column type. StepSchemas::build() produces both for
 * a description by running its steps in a throwaway in-memory database, without touching a
 * database file.
 */
#include "databaseschema.h"

#include "databasedescription.h"

#include <QCryptographicHash>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace DatabaseTools {

namespace {

// Runs the statements of one step; false with an error text at the first
// that fails.
bool runStep(QSqlQuery &query, const DatabaseDescription &description, int step, QString &error)
{
    for (const QString &statement : description.statements(step)) {
        if (!query.exec(statement)) {
            error = QStringLiteral("cannot build the schema of '%1' at version %2: %3\n%4")
                        .arg(description.name(), QString::number(step), query.lastError().text(), statement);
            return false;
        }
    }
    return true;
}

} // namespace

DatabaseSchema::DatabaseSchema(const QSet<QString> &parts)
    : m_parts(parts)
{
}

bool DatabaseSchema::read(const QSqlDatabase &db, QString &error)
{
    m_parts.clear();
    // The underscore is a LIKE wildcard and has to be escaped; otherwise the filter would also
    // drop a table named sqlite3data.
    QSqlQuery query(db);
    // Every table's columns come with it; a view's columns are its query's.
    if (!query.exec(QStringLiteral("SELECT m.type, m.name, c.name FROM sqlite_master m "
                                   "LEFT JOIN pragma_table_info(m.name) c ON m.type = 'table' "
                                   "WHERE m.name NOT LIKE 'sqlite\\_%' ESCAPE '\\'"))) {
        error = QStringLiteral("cannot read the schema of '%1': %2").arg(db.databaseName(), query.lastError().text());
        return false;
    }
    while (query.next()) {
        const QString type = query.value(0).toString();
        const QString name = query.value(1).toString();
        // A table item with columns id and price arrives as two rows and becomes three parts, the
        // set absorbing the repeated "table item". An index, view or trigger comes as one row with
        // a null column name.
        m_parts << type + QLatin1Char(' ') + name;
        if (!query.value(2).isNull())
            m_parts << QStringLiteral("column %1.%2").arg(name, query.value(2).toString());
    }
    return true;
}

// Works on the text of the statements, so another spelling of the same table gives another digest.
// The sorted query keeps the order of creation out of it.
QByteArray DatabaseSchema::digestOf(const QSqlDatabase &db, QString &error)
{
    QSqlQuery query(db);
    query.setForwardOnly(true);
    if (!query.exec(QStringLiteral("SELECT type, name, sql FROM sqlite_master "
                                   "WHERE name NOT LIKE 'sqlite\\_%' ESCAPE '\\' ORDER BY type, name"))) {
        error = QStringLiteral("cannot read the schema of '%1': %2").arg(db.databaseName(), query.lastError().text());
        return QByteArray();
    }
    // Each text ends in a character no name or statement holds.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    while (query.next()) {
        for (int column = 0; column < 3; ++column)
            hash.addData(query.value(column).toString().toUtf8().append('\0'));
    }
    // Not empty even for a database without objects, so callers can take an empty digest as a
    // failed query.
    return hash.result().toHex();
}

DatabaseSchema DatabaseSchema::without(const DatabaseSchema &other) const
{
    DatabaseSchema rest;
    // One-sided: {a, b} without {b, c} is {a}; c shows up only when the call is made the other way
    // round.
    rest.m_parts = m_parts - other.m_parts;
    return rest;
}

DatabaseSchema DatabaseSchema::sharedWith(const DatabaseSchema &other) const
{
    DatabaseSchema shared;
    shared.m_parts = m_parts & other.m_parts;
    return shared;
}

QStringList DatabaseSchema::parts() const
{
    QStringList parts = m_parts.values();
    // A QSet has no fixed order; sorting keeps the list and the text of describe() repeatable.
    std::sort(parts.begin(), parts.end());
    return parts;
}

QString DatabaseSchema::describe() const
{
    return parts().join(QStringLiteral(", "));
}

// With version 2 of 4, steps 1 and 2 give atVersion and digest, then 3 and 4 run on top of them
// for latest. Version 0 runs no step and yields an empty schema that still has a digest.
StepSchemas StepSchemas::build(const DatabaseDescription &description, int version)
{
    StepSchemas built;
    const QString connectionName = QStringLiteral("DatabaseUpdater:schema:%1").arg(description.name());
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName);
        db.setDatabaseName(QStringLiteral(":memory:"));
        if (db.open()) {
            // One transaction, read back before its end and never kept:
            // SQLite makes the schema faster so.
            db.transaction();
            QSqlQuery query(db);
            bool ran = true;
            for (int step = 1; ran && step <= version; ++step)
                ran = runStep(query, description, step, built.error);
            if (ran && built.atVersion.read(db, built.error))
                built.digest = DatabaseSchema::digestOf(db, built.error);
            // The digest is set only if the steps ran and the schema was read, so it serves as the
            // sign of success.
            if (!built.digest.isEmpty()) {
                built.latest = built.atVersion;
                // Kept apart from built.error: a later step that fails ends the loop but does not
                // make isBuilt() false.
                QString laterError;
                for (int step = version + 1; step <= description.latestVersion(); ++step) {
                    if (!runStep(query, description, step, laterError))
                        break;
                }
                if (version < description.latestVersion())
                    built.latest.read(db, built.error);
            }
            query.finish();
            db.rollback();
        } else {
            built.error = QStringLiteral("cannot build the schema of '%1': %2")
                              .arg(description.name(), db.lastError().text());
        }
        db.close();
    }
    // The block above has ended db and query, as removeDatabase() requires; the in-memory database
    // went with its connection.
    QSqlDatabase::removeDatabase(connectionName);
    return built;
}

} // namespace DatabaseTools
