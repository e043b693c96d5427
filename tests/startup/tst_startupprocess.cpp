#include <support/eventwaits.h>
#include <support/sqlitecli.h>

#include <QDirIterator>
#include <QRandomGenerator>
#include <QtTest>

#include <csignal>
#include <sys/stat.h>

using TestSupport::untilTheTestTimesOut;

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
    void whatItCreatesIsOwnerOnly();
    void damagedFileStopsTheStart_data();
    void damagedFileStopsTheStart();
    void lostPaymentsDatabaseIsToldOnce();
    void logsTheCamerasItFound();

private:
    void startProgram(QProcess& process, const QString& home, const QString& folder = QString());
    // The program's main log files, every day's in order: a run that goes
    // on past midnight writes on into the next day's.
    static QStringList dayLogFiles(const QString& home);
    // What the program wrote to them.
    static QString dayLogs(const QString& home);
    static QString read(const QString& path);
    static void terminate(QProcess& process);
    // Starts the program on the folder, waits until it logged the line (once
    // more than the day's log held) and ends it.
    void runUntilLogged(const QString& home, const QString& line);
    static QByteArray contentOf(const QString& path);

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
    QVERIFY(process.waitForStarted(-1));
}

QStringList TestStartupProcess::dayLogFiles(const QString& home)
{
    // Month folders and day files sort by their dates.
    QStringList files;
    const QDir logs(home + QStringLiteral("/logs"));
    for (const QString& month : logs.entryList({QStringLiteral("????_??")}, QDir::Dirs, QDir::Name)) {
        const QDir folder(logs.filePath(month));
        for (const QString& day : folder.entryList({QStringLiteral("log_*")}, QDir::Files, QDir::Name))
            files << folder.filePath(day);
    }
    return files;
}

QString TestStartupProcess::dayLogs(const QString& home)
{
    QString text;
    for (const QString& file : dayLogFiles(home))
        text += read(file);
    return text;
}

QString TestStartupProcess::read(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void TestStartupProcess::terminate(QProcess& process)
{
    ::kill(pid_t(process.processId()), SIGTERM);
    QVERIFY(process.waitForFinished(-1));
    QCOMPARE(process.exitStatus(), QProcess::NormalExit);
    QCOMPARE(process.exitCode(), 0);
}

void TestStartupProcess::singleInstanceSurvivesAKill()
{
    QTemporaryDir home;
    const QString started = QStringLiteral("Program started at");

    QProcess first;
    startProgram(first, home.path());
    QTRY_COMPARE_WITH_TIMEOUT(dayLogs(home.path()).count(started), 1, untilTheTestTimesOut);

    // A second copy on the same folder says so and ends with 0, writing nothing.
    QProcess second;
    startProgram(second, home.path());
    QByteArray said;
    QTRY_VERIFY_WITH_TIMEOUT((said += second.readAllStandardError()).contains("Program is already running"),
                             untilTheTestTimesOut);
    QCOMPARE(second.state(), QProcess::Running);
    terminate(second);
    QCOMPARE(dayLogs(home.path()).count(started), 1);

    // A copy that was killed leaves nothing that blocks the next start.
    first.kill();
    QVERIFY(first.waitForFinished(-1));
    QProcess third;
    startProgram(third, home.path());
    QTRY_COMPARE_WITH_TIMEOUT(dayLogs(home.path()).count(started), 2, untilTheTestTimesOut);
    terminate(third);

    // The log went on; the closing banner is the third copy's.
    const QString log = dayLogs(home.path());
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
    QTRY_VERIFY_WITH_TIMEOUT(dayLogs(home.path()).contains(QStringLiteral("Device system initialization")),
                             untilTheTestTimesOut);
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
    const QString log = dayLogs(home.path());
    QVERIFY(!log.contains(QStringLiteral("Core plug-in \"database\"")));
    QVERIFY(!log.contains(QStringLiteral("Core plug-in \"httpclient\"")));
    QVERIFY(!log.contains(QStringLiteral("DataBase in")));
    QVERIFY(QDir(elsewhere.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
}

void TestStartupProcess::runUntilLogged(const QString& home, const QString& line)
{
    const int before = dayLogs(home).count(line);
    QProcess program;
    startProgram(program, home);
    QTRY_VERIFY_WITH_TIMEOUT(dayLogs(home).count(line) > before, untilTheTestTimesOut);
    terminate(program);
}

QByteArray TestStartupProcess::contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void TestStartupProcess::whatItCreatesIsOwnerOnly()
{
    // A folder nobody made yet, as on a point's first start without the demo run.
    QTemporaryDir parent;
    const QString home = parent.filePath(QStringLiteral("point"));
    runUntilLogged(home, QStringLiteral("Device system initialization"));

    QStringList checked;
    QDirIterator entries(home, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                         QDirIterator::Subdirectories);
    QStringList paths{home};
    while (entries.hasNext())
        paths << entries.next();
    for (const QString& path : qAsConst(paths)) {
        struct stat info;
        QCOMPARE(::lstat(QFile::encodeName(path).constData(), &info), 0);
        if (S_ISLNK(info.st_mode))
            continue;
        QVERIFY2((info.st_mode & 077) == 0, qPrintable(QStringLiteral("%1: %2").arg(path).arg(info.st_mode & 0777, 0, 8)));
        checked << QDir(home).relativeFilePath(path);
    }
    // What holds customers' data was among them.
    for (const QString& expected : {QStringLiteral("."), QStringLiteral("logs"), QStringLiteral("logs/debug"),
                                    QStringLiteral("logs/databaseupdater.log"), QStringLiteral("databases"),
                                    QStringLiteral("databases/base.dat"), QStringLiteral("documents"),
                                    QStringLiteral("settings.ini")})
        QVERIFY2(checked.contains(expected), qPrintable(expected));
    QVERIFY(!dayLogFiles(home).isEmpty());
    for (const QString& file : dayLogFiles(home))
        QVERIFY2(checked.contains(QDir(home).relativeFilePath(file)), qPrintable(file));
}

void TestStartupProcess::damagedFileStopsTheStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("damage");
    QTest::addColumn<QString>("logged");

    const QString settings = QStringLiteral("Settings file %1 cannot be used: start-up stopped");
    const QString database = QStringLiteral("Database file %1 cannot be opened or is damaged: start-up stopped");
    QTest::newRow("settings of random bytes") << "settings.ini" << "random" << settings;
    QTest::newRow("a folder for the settings") << "settings.ini" << "folder" << settings;
    QTest::newRow("payments of random bytes") << "databases/base.dat" << "random" << database;
    QTest::newRow("a folder for the operators") << "databases/users.dat" << "folder" << database;
    QTest::newRow("commands failing the quick check") << "databases/command.dat" << "page" << database;
}

void TestStartupProcess::damagedFileStopsTheStart()
{
    QFETCH(QString, file);
    QFETCH(QString, damage);
    QFETCH(QString, logged);

    QTemporaryDir folder;
    const QString home = folder.path();
    const QString path = folder.filePath(file);
    if (damage == QLatin1String("page")) {
        // A healthy start first, then one page of the file overwritten.
        runUntilLogged(home, QStringLiteral("Device system initialization"));
        for (const QString& file : dayLogFiles(home))
            QVERIFY(QFile::remove(file));
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::ReadWrite));
        QVERIFY(broken.seek(broken.size() > 4096 ? 4096 : 0));
        broken.write(QByteArray(64, '\x7f'));
    } else if (damage == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QByteArray bytes(4096, '\0');
        QRandomGenerator generator(22);
        for (char& byte : bytes)
            byte = char(generator.bounded(256));
        QFile random(path);
        QVERIFY(random.open(QIODevice::WriteOnly));
        random.write(bytes);
    }
    const QByteArray before = contentOf(path);

    runUntilLogged(home, logged.arg(path));

    // The file is as it was, and the program went no further than saying so.
    QCOMPARE(contentOf(path), before);
    QCOMPARE(QFileInfo(path).isDir(), damage == QLatin1String("folder"));
    const QString log = dayLogs(home);
    QVERIFY(!log.contains(QStringLiteral("tuning handler")));
    if (file == QLatin1String("settings.ini"))
        QVERIFY(!QFileInfo::exists(folder.filePath(QStringLiteral("databases"))));
}

void TestStartupProcess::lostPaymentsDatabaseIsToldOnce()
{
    QTemporaryDir folder;
    const QString home = folder.path();
    const QString told = QStringLiteral("Payments database %1 was missing and was created empty")
                             .arg(folder.filePath(QStringLiteral("databases/base.dat")));
    runUntilLogged(home, QStringLiteral("Device system initialization"));
    QCOMPARE(dayLogs(home).count(told), 0);

    // An operator signed in here once; then the payments went missing.
    QVERIFY(TestSupport::SqliteCli::exec(folder.filePath(QStringLiteral("databases/users.dat")),
                                         QStringLiteral("INSERT INTO users (userId, login) VALUES (5, 'anna')")));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(folder.filePath(QStringLiteral("databases/base.dat") + suffix));

    runUntilLogged(home, told);
    runUntilLogged(home, QStringLiteral("tuning handler end"));
    QCOMPARE(dayLogs(home).count(told), 1);
}

// Support reads in the log why "Make camera snapshot" is offered or not:
// this machine has a camera or none, and the start says which, once.
void TestStartupProcess::logsTheCamerasItFound()
{
    QTemporaryDir home;
    QProcess program;
    startProgram(program, home.path());
    const QRegularExpression cameras(QStringLiteral("No camera is connected|Cameras found: .+"));
    QTRY_VERIFY_WITH_TIMEOUT(dayLogs(home.path()).contains(cameras), untilTheTestTimesOut);
    terminate(program);
    QCOMPARE(dayLogs(home.path()).count(cameras), 1);
}

QTEST_GUILESS_MAIN(TestStartupProcess)
#include "tst_startupprocess.moc"
