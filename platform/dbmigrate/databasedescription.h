#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace DatabaseTools {

// The schema of one database file as a list of migration steps. Step N
// brings a file from schema version N-1 to N; steps are numbered 1, 2, ...
// without gaps. Read from an XML file:
//   <database name="users">
//     <version number="1"><statement>CREATE TABLE ...</statement>...</version>
//   </database>
class DatabaseDescription
{
public:
    // Reads and checks a description file; false with an error text when the
    // file cannot be read or breaks the rules above.
    bool load(const QString &fileName, QString &error);

    // The file it was read from.
    QString fileName() const { return m_fileName; }
    // The stem of the database file name: [A-Za-z0-9_]+.
    QString name() const { return m_name; }
    // The newest schema version, the number of the last step.
    int latestVersion() const { return m_steps.size(); }
    // The statements of step `version` (1 .. latestVersion()), in order.
    QStringList statements(int version) const;
    // Differs between any two descriptions whose names or steps differ.
    QByteArray fingerprint() const;

private:
    QString m_fileName;
    QString m_name;
    QList<QStringList> m_steps;
};

} // namespace DatabaseTools
