#include "versionschemas.h"

#include "databasedescription.h"

#include <QFile>
#include <QFileInfo>

namespace DatabaseTools {

namespace {

const QByteArray StepsMark = QByteArrayLiteral("steps ");
const QByteArray VersionMark = QByteArrayLiteral("version ");

} // namespace

QString VersionSchemas::fileBeside(const QString &descriptionFile)
{
    const QFileInfo description(descriptionFile);
    return description.path() + QLatin1Char('/') + description.completeBaseName() + QStringLiteral(".schemas");
}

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
    for (int version = 0; version <= description.latestVersion(); ++version) {
        const StepSchemas made = StepSchemas::build(description, version);
        if (!made.isBuilt()) {
            error = made.error;
            return false;
        }
        m_versions << made.atVersion;
    }
    return true;
}

bool VersionSchemas::read(const QByteArray &text, const DatabaseDescription &description)
{
    m_fingerprint.clear();
    m_versions.clear();
    const QByteArray fingerprint = description.fingerprint();
    const QList<QByteArray> lines = text.split('\n');
    if (lines.first() != StepsMark + fingerprint)
        return false;
    QList<DatabaseSchema> versions{DatabaseSchema()};
    QSet<QString> parts;
    int version = 0;
    for (const QByteArray &line : lines.mid(1)) {
        if (line.startsWith(VersionMark)) {
            if (line.mid(VersionMark.size()).toInt() != version + 1)
                return false;
            if (version > 0)
                versions << DatabaseSchema(parts);
            ++version;
        } else if (version > 0 && line.startsWith('+')) {
            parts.insert(QString::fromUtf8(line.mid(1)));
        } else if (version > 0 && line.startsWith('-')) {
            parts.remove(QString::fromUtf8(line.mid(1)));
        } else if (!line.isEmpty()) {
            return false;
        }
    }
    versions << DatabaseSchema(parts);
    if (version != description.latestVersion())
        return false;
    m_fingerprint = fingerprint;
    m_versions = versions;
    return true;
}

QByteArray VersionSchemas::text() const
{
    QByteArray text = StepsMark + m_fingerprint + '\n';
    for (int version = 1; version < m_versions.size(); ++version) {
        const DatabaseSchema &before = m_versions.at(version - 1);
        const DatabaseSchema &after = m_versions.at(version);
        text += VersionMark + QByteArray::number(version) + '\n';
        for (const QString &part : after.without(before).parts())
            text += '+' + part.toUtf8() + '\n';
        for (const QString &part : before.without(after).parts())
            text += '-' + part.toUtf8() + '\n';
    }
    return text;
}

StepSchemas VersionSchemas::at(int version) const
{
    StepSchemas schemas;
    schemas.atVersion = m_versions.value(version);
    schemas.latest = m_versions.last();
    return schemas;
}

} // namespace DatabaseTools
