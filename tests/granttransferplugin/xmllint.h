#pragma once

#include <QDir>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryFile>

// The outside judge of the cash-out order: libxml2's HTML parser.
namespace XmlLint {

// True when "xmllint --html --noout" reads the text without a complaint;
// otherwise problems says what it reported.
inline bool acceptsHtml(const QString& html, QString* problems)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xmllint"));
    if (tool.isEmpty()) {
        *problems = QStringLiteral("xmllint is not installed (package libxml2-utils)");
        return false;
    }
    QTemporaryFile file(QDir::tempPath() + QStringLiteral("/cashout_XXXXXX.html"));
    if (!file.open() || file.write(html.toUtf8()) < 0 || !file.flush()) {
        *problems = QStringLiteral("the order could not be written");
        return false;
    }
    QProcess lint;
    lint.start(tool, {QStringLiteral("--html"), QStringLiteral("--noout"), file.fileName()});
    if (!lint.waitForFinished(-1)) {
        *problems = QStringLiteral("xmllint did not finish");
        return false;
    }
    *problems = QString::fromLocal8Bit(lint.readAllStandardError());
    return lint.exitStatus() == QProcess::NormalExit && lint.exitCode() == 0 && problems->isEmpty();
}

} // namespace XmlLint
