#pragma once

#include "databaseschema.h"

#include <QByteArray>
#include <QList>
#include <QString>

namespace DatabaseTools {

class DatabaseDescription;

// The schema each version of a description makes of an empty database, as
// the build writes it beside the description ("base.xml", "base.schemas"):
// a start compares a file with its version's schema without running a step.
class VersionSchemas
{
public:
    // Where the build writes the schemas of the description file.
    static QString fileBeside(const QString &descriptionFile);
    // The schemas beside the description when they are of its steps, else
    // those its steps make in memory (StepSchemas::build).
    static StepSchemas of(const DatabaseDescription &description, int version);

    // Builds every version's schema as StepSchemas does; false with an
    // error text when a step does not run on what the steps before it made.
    bool build(const DatabaseDescription &description, QString &error);
    // Reads a text of text(); false when it is not one, or is of other steps.
    bool read(const QByteArray &text, const DatabaseDescription &description);
    // What each step adds and takes away, marked with the steps' fingerprint.
    QByteArray text() const;

    // What steps 1..version make, and what all of them make.
    StepSchemas at(int version) const;

private:
    QByteArray m_fingerprint;
    // By version, from the empty schema of version 0.
    QList<DatabaseSchema> m_versions;
};

} // namespace DatabaseTools
