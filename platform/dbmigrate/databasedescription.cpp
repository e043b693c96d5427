/*
 * Turns an XML description of a database into a name and a numbered list of migration steps, and
 * refuses the input as a whole when one of its checks fails. load() parses into local variables
 * and hands them to the object only after the last check, so the object holds either a complete
 * description or an empty one. statements() and fingerprint() work on that result alone and touch
 * no file.
 */
#include "databasedescription.h"

#include <QCryptographicHash>
#include <QFile>
#include <QRegularExpression>
#include <QXmlStreamReader>

namespace DatabaseTools {

bool DatabaseDescription::load(const QString &fileName, QString &error)
{
    // Cleared before anything can fail: after a failed load() the object has no steps and
    // latestVersion() is 0, with nothing left of an earlier file.
    m_fileName.clear();
    m_name.clear();
    m_steps.clear();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read database description '%1': %2")
                    .arg(fileName, file.errorString());
        return false;
    }

    // Read in one pass; a fault of the XML itself is told before any fault of
    // what it describes.
    QXmlStreamReader reader(&file);
    QString name;
    QList<QStringList> steps;
    // Holds the first fault of the content; the later checks test fault.isEmpty() so as not to
    // replace it. Parsing goes on meanwhile, since an XML error further down takes precedence.
    QString fault;
    if (reader.readNextStartElement()) {
        name = reader.attributes().value(QLatin1String("name")).toString();
        static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_]+$"));
        if (reader.name() != QLatin1String("database") || !safeName.match(name).hasMatch())
            fault = QStringLiteral("database description '%1' has no valid <database name=...> root").arg(fileName);
        while (reader.readNextStartElement()) {
            if (reader.name() != QLatin1String("version")) {
                // Skips the unknown element with all its children; otherwise the next
                // readNextStartElement() would step into it.
                reader.skipCurrentElement();
                continue;
            }
            const QStringRef numberText = reader.attributes().value(QLatin1String("number"));
            bool isNumber = false;
            const int number = numberText.toInt(&isNumber);
            // With two steps read, only number 3 is accepted: 2 would be a duplicate and 4 a gap.
            if (fault.isEmpty() && (!isNumber || number != steps.size() + 1))
                fault = QStringLiteral("database description '%1': version %2 found where %3 was expected")
                            .arg(fileName, numberText.toString(), QString::number(steps.size() + 1));
            QStringList statements;
            while (reader.readNextStartElement()) {
                if (reader.name() != QLatin1String("statement")) {
                    reader.skipCurrentElement();
                    continue;
                }
                const QString text =
                    reader.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
                if (!text.isEmpty())
                    statements.append(text);
            }
            if (fault.isEmpty() && statements.isEmpty())
                fault = QStringLiteral("database description '%1': version %2 has no statement")
                            .arg(fileName, QString::number(number));
            steps.append(statements);
        }
    }
    // The rest of the document must be well-formed too.
    while (!reader.atEnd())
        reader.readNext();
    if (reader.hasError()) {
        error = QStringLiteral("database description '%1' is not valid XML (line %2): %3")
                    .arg(fileName, QString::number(reader.lineNumber()), reader.errorString());
        return false;
    }
    if (fault.isEmpty() && steps.isEmpty())
        fault = QStringLiteral("database description '%1' has no version").arg(fileName);
    if (!fault.isEmpty()) {
        error = fault;
        return false;
    }

    m_fileName = fileName;
    m_name = name;
    m_steps = steps;
    return true;
}

QStringList DatabaseDescription::statements(int version) const
{
    // Version 1 is at index 0. Version 0 or one past the last step gives an empty list instead of
    // an access out of range.
    if (version < 1 || version > m_steps.size())
        return QStringList();
    return m_steps.at(version - 1);
}

QByteArray DatabaseDescription::fingerprint() const
{
    // Each text ends in a character no name or statement holds.
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(m_name.toUtf8().append('\0'));
    for (const QStringList &step : m_steps) {
        for (const QString &statement : step)
            hash.addData(statement.toUtf8().append('\0'));
        // Marks the end of a step, so that the division into steps counts too: A and B in one step
        // hash as A\0B\0\1, in two steps as A\0\1B\0\1.
        hash.addData("\1", 1);
    }
    return hash.result().toHex();
}

} // namespace DatabaseTools
