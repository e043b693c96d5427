#include <QtTest>

#include <csignal>

// The program as a user starts it: bin/tellary as a process of its own, with
// a writable folder of the test. The process is asked to end with SIGTERM,
// as the system does, or killed outright.
class TestStartupProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void singleInstanceSurvivesAKill();
    void startsFromAnyFolderIntoItsWritableFolder();

private:
    void startProgram(QProcess& process, const QString& home, const QString& folder = QString());
    static QString dayLog(const QString& home);
    static QString read(const QString& path);
    static void terminate(QProcess& process);

    QString m_program;
};

void TestStartupProcess::initTestCase()
{
    m_program = qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin/tellary");
    QVERIFY2(QFileInfo(m_program).isExecutable(), qPrintable(m_program));
}

void TestStartupProcess::startProgram(QProcess& process, const QString& home, const QString& folder)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TELLARY_HOME"), home);
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(environment);
    if (!folder.isEmpty())
        process.setWorkingDirectory(folder);
    process.start(m_program, QStringList());
    QVERIFY(process.waitForStarted(10000));
}

QString TestStartupProcess::dayLog(const QString& home)
{
    const QDate today = QDate::currentDate();
    return home + QStringLiteral("/logs/") + QLocale::c().toString(today, QStringLiteral("yyyy_MM"))
        + QStringLiteral("/log_") + QLocale::c().toString(today, QStringLiteral("dd")) + QStringLiteral(".txt");
}

QString TestStartupProcess::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestStartupProcess::terminate(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(20000));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestStartupProcess::singleInstanceSurvivesAKill()
{
    QTemporaryDir home;
    const QString started = QStringLiteral("Program started at");

    QProcess first;
    startProgram(first, home.path());
    QTRY_COMPARE_WITH_TIMEOUT(read(dayLog(home.path())).count(started), 1, 20000);

    // A second copy on the same folder says so and ends with 0, writing nothing.
    QProcess second;
    startProgram(second, home.path());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("Program is already running"), 20000);
    QCOMPARE(second.state(), QProcess::Running);
    terminate(second);
    QCOMPARE(read(dayLog(home.path())).count(started), 1);

    // A copy that was killed leaves nothing that blocks the next start.
    first.kill();
    QVERIFY(first.waitForFinished(10000));
    QProcess third;
    startProgram(third, home.path());
    QTRY_COMPARE_WITH_TIMEOUT(read(dayLog(home.path())).count(started), 2, 20000);
    terminate(third);

    // The day's file went on; the closing banner is the third copy's.
    const QString log = read(dayLog(home.path()));
    QCOMPARE(log.count(QStringLiteral("PROGRAM CLOSED at")), 1);
    QVERIFY(log.lastIndexOf(started) < log.indexOf(QStringLiteral("PROGRAM CLOSED at")));
    // The database updater's file is rewritten at every start.
    QCOMPARE(read(home.path() + QStringLiteral("/logs/databaseupdater.log")).count(QStringLiteral("Start initialize databases")), 1);
}

void TestStartupProcess::startsFromAnyFolderIntoItsWritableFolder()
{
    QTemporaryDir home;
    QTemporaryDir elsewhere;
    QProcess program;
    startProgram(program, home.path(), elsewhere.path());
    QTRY_VERIFY_WITH_TIMEOUT(read(dayLog(home.path())).contains(QStringLiteral("Device system initialization")), 20000);
    terminate(program);

    const QDir root(home.path());
    for (const QString& file : {QStringLiteral("users"), QStringLiteral("command"), QStringLiteral("base"), QStringLiteral("static")})
        QVERIFY(QFileInfo(root.filePath(QStringLiteral("databases/%1.dat").arg(file))).isFile());
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("logs/debug"))).isDir());
    QVERIFY(QFileInfo(root.filePath(QStringLiteral("documents"))).isDir());
    const QFileInfo settings(root.filePath(QStringLiteral("settings.ini")));
    QVERIFY(settings.isFile());
    QCOMPARE(settings.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());

    // The program's own plug-ins were found beside it, not in the folder it was started from.
    const QString log = read(dayLog(home.path()));
    QVERIFY(!log.contains(QStringLiteral("Core plug-in \"database\"")));
    QVERIFY(!log.contains(QStringLiteral("Core plug-in \"httpclient\"")));
    QVERIFY(!log.contains(QStringLiteral("DataBase in")));
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startupprocess.moc"
