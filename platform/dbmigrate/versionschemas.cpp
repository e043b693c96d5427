/*
 * Stores the schema of each version as differences, so that a start need not run the steps. In the
 * build, build() works out the differences and text() writes them; later of() has read() take them
 * in and at() add them up again. The text carries the fingerprint of the steps it was made from,
 * and of() runs the steps itself when the text is missing, malformed or of other steps.
 */
#include "versionschemas.h"

#include "databasedescription.h"

#include <QFile>
#include <QFileInfo>
#include <QSet>

namespace DatabaseTools {

namespace {

// The space at the end belongs to the mark: read() cuts off or compares the whole of it.
const QByteArray StepsMark = QByteArrayLiteral("steps ");
const QByteArray VersionMark = QByteArrayLiteral("version ");

} // namespace

QString VersionSchemas::fileBeside(const QString &descriptionFile)
{
    const QFileInfo description(descriptionFile);
    return description.path() + QLatin1Char('/') + description.completeBaseName() + QStringLiteral(".schemas");
}

// Unusable stored schemas are no error, only slower; an error can come only from running the
// steps.
StepSchemas VersionSchemas::of(const DatabaseDescription &description, int version)
{
    QFile built(fileBeside(description.fileName()));
    VersionSchemas schemas;
    if (built.open(QIODevice::ReadOnly) && schemas.read(built.readAll(), description))
        return schemas.at(version);
    return StepSchemas::build(description, version);
}

bool VersionSchemas::build(const DatabaseDescription &description, QString &error)
{
    m_fingerprint = description.fingerprint();
    m_versions.clear();
    DatabaseSchema before;
    // Starts at 0, so that a version's number is also its index in m_versions.
    for (int version = 0; version <= description.latestVersion(); ++version) {
        const StepSchemas made = StepSchemas::build(description, version);
        if (!made.isBuilt()) {
            error = made.error;
            return false;
        }
        // Both directions are needed: if version 2 replaces part b by c, it stores c as added and
        // b as removed.
        m_versions << Version{made.digest, made.atVersion.without(before).parts(),
                              before.without(made.atVersion).parts()};
        before = made.atVersion;
    }
    return true;
}

// Parses into a local list and fills the members only at the end, so a refused text leaves the
// object empty, not half read.
bool VersionSchemas::read(const QByteArray &text, const DatabaseDescription &description)
{
    m_fingerprint.clear();
    m_versions.clear();
    const QByteArray fingerprint = description.fingerprint();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.first() != StepsMark + fingerprint)
        return false;
    QList<Version> versions;
    for (const QByteArray &line : lines.mid(1)) {
        if (line.startsWith(VersionMark)) {
            const QList<QByteArray> words = line.mid(VersionMark.size()).split(' ');
            bool numbered = false;
            // The number must equal the count read so far, which refuses gaps, repeats and a wrong
            // order.
            if (words.size() != 2 || words.first().toInt(&numbered) != versions.size() || !numbered
                || words.last().isEmpty())
                return false;
            versions << Version{words.last(), {}, {}};
        } else if (!versions.isEmpty() && line.startsWith('+')) {
            versions.last().added << QString::fromUtf8(line.mid(1));
        } else if (!versions.isEmpty() && line.startsWith('-')) {
            versions.last().removed << QString::fromUtf8(line.mid(1));
        } else if (!line.isEmpty()) {
            // Empty lines pass because the line break that ends the text leaves one after the
            // split.
            return false;
        }
    }
    // Version 0 counts too: a latest version of 4 needs five entries.
    if (versions.size() != description.latestVersion() + 1)
        return false;
    m_fingerprint = fingerprint;
    m_versions = versions;
    return true;
}

QByteArray VersionSchemas::text() const
{
    QByteArray text = StepsMark + m_fingerprint + '\n';
    for (int version = 0; version < m_versions.size(); ++version) {
        const Version &made = m_versions.at(version);
        text += VersionMark + QByteArray::number(version) + ' ' + made.digest + '\n';
        for (const QString &part : made.added)
            text += '+' + part.toUtf8() + '\n';
        for (const QString &part : made.removed)
            text += '-' + part.toUtf8() + '\n';
    }
    return text;
}

// Replays the differences from the empty schema. With a and b added by version 1, and c added and
// b removed by version 2, at(1) gives a and b as atVersion, a and c as latest.
StepSchemas VersionSchemas::at(int version) const
{
    StepSchemas schemas;
    QSet<QString> parts;
    for (int made = 0; made < m_versions.size(); ++made) {
        for (const QString &part : m_versions.at(made).added)
            parts.insert(part);
        for (const QString &part : m_versions.at(made).removed)
            parts.remove(part);
        // Takes a snapshot without leaving the loop, since latest needs the remaining versions
        // too.
        if (made == version) {
            schemas.atVersion = DatabaseSchema(parts);
            schemas.digest = m_versions.at(made).digest;
        }
    }
    schemas.latest = DatabaseSchema(parts);
    return schemas;
}

} // namespace DatabaseTools
