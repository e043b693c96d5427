#pragma once

#include "databaseschema.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace DatabaseTools {

class DatabaseDescription;

// The schema each version of a description makes of an empty database, and
// the digest of its statements, as the build writes them beside the
// description ("base.xml", "base.schemas"): a start tells a file of its
// version by its statements' digest, and compares its tables with its
// version's schema only when the digests differ, without running a step.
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
    // The digest of each version's statements and what each step adds and
    // takes away, marked with the steps' fingerprint.
    QByteArray text() const;

    // What steps 1..version make, and what all of them make.
    StepSchemas at(int version) const;

private:
    // A version's statements' digest, and what its step added to and took
    // away from the version before.
    struct Version
    {
        QByteArray digest;
        QStringList added;
        QStringList removed;
    };

    QByteArray m_fingerprint;
    // By version, from the empty schema of version 0.
    QList<Version> m_versions;
};

} // namespace DatabaseTools
