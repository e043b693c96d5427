#include "databasedescription.h"

#include <QDomDocument>
#include <QDomElement>
#include <QFile>
#include <QRegularExpression>

namespace DatabaseTools {

bool DatabaseDescription::load(const QString &fileName, QString &error)
{
    m_name.clear();
    m_steps.clear();

    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read database description '%1': %2")
                    .arg(fileName, file.errorString());
        return false;
    }

    QDomDocument document;
    QString parseError;
    int line = 0;
    if (!document.setContent(&file, &parseError, &line)) {
        error = QStringLiteral("database description '%1' is not valid XML (line %2): %3")
                    .arg(fileName, QString::number(line), parseError);
        return false;
    }

    const QDomElement root = document.documentElement();
    const QString name = root.attribute(QStringLiteral("name"));
    static const QRegularExpression safeName(QStringLiteral("^[A-Za-z0-9_]+$"));
    if (root.tagName() != QLatin1String("database") || !safeName.match(name).hasMatch()) {
        error = QStringLiteral("database description '%1' has no valid <database name=...> root")
                    .arg(fileName);
        return false;
    }

    QList<QStringList> steps;
    for (QDomElement version = root.firstChildElement(QStringLiteral("version"));
         !version.isNull();
         version = version.nextSiblingElement(QStringLiteral("version"))) {
        bool isNumber = false;
        const int number = version.attribute(QStringLiteral("number")).toInt(&isNumber);
        if (!isNumber || number != steps.size() + 1) {
            error = QStringLiteral("database description '%1': version %2 found where %3 was expected")
                        .arg(fileName, version.attribute(QStringLiteral("number")),
                             QString::number(steps.size() + 1));
            return false;
        }
        QStringList statements;
        for (QDomElement statement = version.firstChildElement(QStringLiteral("statement"));
             !statement.isNull();
             statement = statement.nextSiblingElement(QStringLiteral("statement"))) {
            const QString text = statement.text().trimmed();
            if (!text.isEmpty())
                statements.append(text);
        }
        if (statements.isEmpty()) {
            error = QStringLiteral("database description '%1': version %2 has no statement")
                        .arg(fileName, QString::number(number));
            return false;
        }
        steps.append(statements);
    }

    if (steps.isEmpty()) {
        error = QStringLiteral("database description '%1' has no version").arg(fileName);
        return false;
    }

    m_name = name;
    m_steps = steps;
    return true;
}

QStringList DatabaseDescription::statements(int version) const
{
    if (version < 1 || version > m_steps.size())
        return QStringList();
    return m_steps.at(version - 1);
}

} // namespace DatabaseTools
