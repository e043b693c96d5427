#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QStringList>

class QSqlDatabase;

namespace DatabaseTools {

class DatabaseDescription;

// A database's schema by name: its tables with each of their columns, its
// indexes, views and triggers ("table item", "column item.price", "index
// item_name"). SQLite's own objects are no part of it.
class DatabaseSchema
{
public:
    DatabaseSchema() = default;
    explicit DatabaseSchema(const QSet<QString> &parts);

    // The schema of an open database; false with an error text when it
    // cannot be read.
    bool read(const QSqlDatabase &db, QString &error);
    // The digest of the statements an open database keeps of its tables,
    // indexes, views and triggers, as SQLite wrote them: the same steps make
    // the same digest, and a change to any of them (a column added or taken
    // away) another. Empty with an error text when they cannot be read.
    static QByteArray digestOf(const QSqlDatabase &db, QString &error);

    // The parts of this schema that other lacks.
    DatabaseSchema without(const DatabaseSchema &other) const;
    // The parts of this schema that other has too.
    DatabaseSchema sharedWith(const DatabaseSchema &other) const;
    bool isEmpty() const { return m_parts.isEmpty(); }
    // The parts, sorted.
    QStringList parts() const;
    // The parts, sorted, parted by commas.
    QString describe() const;

private:
    QSet<QString> m_parts;
};

// What a description's steps make of an empty database, built in memory.
struct StepSchemas
{
    // Runs steps 1..version, then as many of the later ones as run there.
    static StepSchemas build(const DatabaseDescription &description, int version);

    bool isBuilt() const { return error.isEmpty(); }

    // The schema after step version, and the digest of its statements.
    DatabaseSchema atVersion;
    QByteArray digest;
    // The schema after the last step that runs there (a later one that does
    // not is the update's to tell).
    DatabaseSchema latest;
    // Why the schema of the version could not be built; empty when it was.
    QString error;
};

} // namespace DatabaseTools
