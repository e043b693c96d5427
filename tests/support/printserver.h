#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

namespace TestSupport {

// A CUPS scheduler of the test's own, with one queue that writes every job
// into a file: Qt prints PDF to it, so the queue is a PDF printer that the
// program finds among the system's printers. Start it before anything asks
// Qt for printers (libcups reads CUPS_SERVER once per thread); the queue is
// also the system's default printer unless asked otherwise, so that a
// program with no printer of its own set finds none.
class PrintServer
{
public:
    explicit PrintServer(const QString& printerName = QStringLiteral("TellaryPDF"), bool systemDefault = true)
        : m_printerName(printerName)
        , m_systemDefault(systemDefault)
    {
    }

    ~PrintServer()
    {
        if (m_scheduler.state() != QProcess::NotRunning) {
            m_scheduler.terminate();
            if (!m_scheduler.waitForFinished(5000))
                m_scheduler.kill();
            m_scheduler.waitForFinished(5000);
        }
    }

    // False, with the reason, when the scheduler is not installed or did not start.
    bool start(QString* error)
    {
        const QString cupsd = QStandardPaths::findExecutable(QStringLiteral("cupsd"), {"/usr/sbin", "/sbin"});
        const QString lpadmin = QStandardPaths::findExecutable(QStringLiteral("lpadmin"), {"/usr/sbin", "/usr/bin"});
        if (cupsd.isEmpty() || lpadmin.isEmpty())
            return fail(error, QStringLiteral("cupsd or lpadmin is not installed"));
        if (!m_dir.isValid())
            return fail(error, QStringLiteral("no temporary folder"));

        const QString root = m_dir.filePath(QStringLiteral("root"));
        for (const char* folder : {"root", "spool", "cache", "state", "log", "out", "bin/backend"})
            QDir(m_dir.path()).mkpath(QString::fromLatin1(folder));
        // A raw queue hands the job to its back end untouched: this one copies
        // it into the output file. The scheduler's own helpers stay where they are.
        const QString backend = m_dir.filePath(QStringLiteral("bin/backend/tofile"));
        writeFile(backend, QStringLiteral("#!/bin/sh\n"
                                          "[ $# -eq 0 ] && { echo 'direct tofile \"Unknown\" \"Test file\"'; exit 0; }\n"
                                          "out=\"${DEVICE_URI#tofile:}\"\n"
                                          "if [ -n \"$6\" ]; then cat \"$6\" > \"$out\"; else cat > \"$out\"; fi\n"));
        QFile::setPermissions(backend, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                           | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                           | QFileDevice::ReadOther | QFileDevice::ExeOther);
        for (const char* helper : {"daemon", "notifier"})
            QFile::link(QStringLiteral("/usr/lib/cups/") + QLatin1String(helper),
                        m_dir.filePath(QStringLiteral("bin/") + QLatin1String(helper)));
        // The queue's back end writes as the scheduler's unprivileged user.
        QFile::setPermissions(m_dir.path(), QFile::permissions(m_dir.path()) | QFileDevice::ExeOther);
        QFile::setPermissions(m_dir.filePath(QStringLiteral("out")),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                  | QFileDevice::ReadOther | QFileDevice::WriteOther | QFileDevice::ExeOther);
        writeFile(root + QStringLiteral("/cupsd.conf"),
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                 "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n</Policy>\n")
                      .arg(socketPath()));
        writeFile(root + QStringLiteral("/cups-files.conf"),
                  QStringLiteral("User nobody\nGroup nogroup\nSystemGroup root\n"
                                 "ServerRoot %1\nRequestRoot %2/spool\nCacheDir %2/cache\nStateDir %2/state\n"
                                 "TempDir %2/spool\nAccessLog %2/log/access_log\nErrorLog %2/log/error_log\n"
                                 "PageLog %2/log/page_log\nServerBin %2/bin\nDataDir /usr/share/cups\n")
                      .arg(root, m_dir.path()));

        m_scheduler.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_scheduler.start(cupsd, {QStringLiteral("-f"), QStringLiteral("-c"), root + QStringLiteral("/cupsd.conf"),
                                  QStringLiteral("-s"), root + QStringLiteral("/cups-files.conf")});
        if (!m_scheduler.waitForStarted(-1))
            return fail(error, QStringLiteral("cupsd did not start"));
        // However long a busy machine takes: it opens the socket or it ends.
        while (!QFileInfo::exists(socketPath()) && m_scheduler.state() == QProcess::Running)
            QThread::msleep(20);
        if (!QFileInfo::exists(socketPath()))
            return fail(error, QStringLiteral("cupsd did not open its socket"));

        qputenv("CUPS_SERVER", socketPath().toLocal8Bit());
        if (!run(lpadmin, {QStringLiteral("-p"), m_printerName, QStringLiteral("-E"), QStringLiteral("-v"),
                           QStringLiteral("tofile:") + outputFile(), QStringLiteral("-m"), QStringLiteral("raw")})
            || (m_systemDefault && !run(lpadmin, {QStringLiteral("-d"), m_printerName})))
            return fail(error, QStringLiteral("lpadmin could not add the printer"));
        return true;
    }

    QString printerName() const { return m_printerName; }
    // Where the queue writes what it is sent.
    QString outputFile() const { return m_dir.filePath(QStringLiteral("out/printed.pdf")); }

private:
    QString socketPath() const { return m_dir.filePath(QStringLiteral("cups.sock")); }

    static bool fail(QString* error, const QString& reason)
    {
        if (error)
            *error = reason;
        return false;
    }

    static void writeFile(const QString& path, const QString& text)
    {
        QFile file(path);
        if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            QTextStream(&file) << text;
    }

    static bool run(const QString& program, const QStringList& arguments)
    {
        QProcess process;
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(program, arguments);
        return process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit
            && process.exitCode() == 0;
    }

    QString m_printerName;
    bool m_systemDefault;
    QTemporaryDir m_dir;
    QProcess m_scheduler;
};

} // namespace TestSupport
