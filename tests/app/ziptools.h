#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The Info-ZIP tools, to check archives independently of the code under test.
namespace ZipTools {

struct Result
{
    int exitCode = -1;
    QString output;
};

inline Result run(const QString& program, const QStringList& arguments, const QString& folder = QString())
{
    QProcess process;
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Result result;
    if (!process.waitForFinished(-1))
        return result;
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    result.output = QString::fromLocal8Bit(process.readAll());
    return result;
}

// The entry names of an archive, in archive order.
inline QStringList entryNames(const QString& archive)
{
    const Result result = run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), archive});
    if (result.exitCode != 0)
        return {};
    return result.output.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
}

// True when every entry of the archive tests good.
inline bool testArchive(const QString& archive)
{
    return run(QStringLiteral("unzip"), {QStringLiteral("-t"), QStringLiteral("-qq"), archive}).exitCode == 0;
}

inline bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    return file.write(data) == data.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace ZipTools
