/*
 * Runs the openssl program as a child process and reduces its outcome to a bool. Key making and
 * signature checking both go through run(), which blocks until the tool has ended. verify() puts
 * the public key, the data and the signature on disk first, because the tool is given them as
 * paths.
 */
#include "opensslcli.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

namespace OpensslCli {

namespace {

bool writeFile(const QString& path, const QByteArray& data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

} // namespace

bool run(const QStringList& args, QByteArray* output)
{
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(QStringLiteral("openssl"), args);
    // -1 removes the time limit from both waits, so a slow key generation is not cut off; a
    // program that cannot be started still gives false.
    if (!process.waitForStarted(-1) || !process.waitForFinished(-1))
        return false;
    if (output)
        *output = process.readAll();
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

bool makeKey(const QString& path, int bits)
{
    return run({ QStringLiteral("genrsa"), QStringLiteral("-traditional"), QStringLiteral("-out"),
                 path, QString::number(bits) });
}

bool verify(const QString& folder, const QString& keyPath, const QString& digest,
            const QByteArray& data, const QByteArray& signature)
{
    const QDir dir(folder);
    const QString publicPath = keyPath + QStringLiteral(".pub.pem");
    const QString dataPath = dir.filePath(QStringLiteral("verify-data.bin"));
    const QString signaturePath = dir.filePath(QStringLiteral("verify-signature.bin"));
    // An existing public key file is reused as it is, so a new key written to the same keyPath
    // needs the old .pub.pem removed first.
    if (!QFileInfo::exists(publicPath)
        && !run({ QStringLiteral("rsa"), QStringLiteral("-in"), keyPath, QStringLiteral("-pubout"),
                  QStringLiteral("-out"), publicPath }))
        return false;
    if (!writeFile(dataPath, data) || !writeFile(signaturePath, signature))
        return false;
    QByteArray output;
    const bool ok = run({ QStringLiteral("dgst"), QLatin1Char('-') + digest, QStringLiteral("-verify"),
                          publicPath, QStringLiteral("-signature"), signaturePath, dataPath },
                        &output);
    // The exit code and the printed verdict must both agree.
    return ok && output.contains("Verified OK");
}

} // namespace OpensslCli
