/*
 * Runs the crasher program as a child process, once per data row, and reads the dump it left. The
 * child is given the dump folder and the kind of crash and prints the path of its dump before it
 * dies; the test takes that path to check the dump's place, text and permissions.
 */
#include <QtTest>

#include <csignal>

// A process that crashes after crash handling was set up leaves a backtrace
// in the dump folder and still ends by its signal.
class TestFaultCatcher : public QObject
{
    Q_OBJECT

private slots:
    void crashWritesABacktrace_data();
    void crashWritesABacktrace();
};

void TestFaultCatcher::crashWritesABacktrace_data()
{
    QTest::addColumn<QString>("how");
    QTest::addColumn<QString>("signalName");
    QTest::newRow("segmentation fault") << "segv" << "SIGSEGV";
    QTest::newRow("abort") << "abort" << "SIGABRT";
    QTest::newRow("arithmetic") << "fpe" << "SIGFPE";
}

void TestFaultCatcher::crashWritesABacktrace()
{
    QFETCH(QString, how);
    QFETCH(QString, signalName);
    QTemporaryDir home;
    const QString dumps = home.filePath(QStringLiteral("logs/debug"));

    QProcess crasher;
    crasher.start(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/tests/bin/faultcatcher_crasher"),
                  {dumps, how});
    QVERIFY(crasher.waitForFinished(-1));
    // An ordinary exit, such as the crasher's return values 2 and 3 or a handler that calls
    // exit(), would be NormalExit and fail here.
    QCOMPARE(crasher.exitStatus(), QProcess::CrashExit);

    const QString dumpFile = QString::fromUtf8(crasher.readAllStandardOutput()).trimmed();
    QVERIFY(dumpFile.startsWith(dumps + QStringLiteral("/crash_")));
    QFile dump(dumpFile);
    QVERIFY2(dump.open(QIODevice::ReadOnly), qPrintable(dumpFile));
    const QString text = QString::fromUtf8(dump.readAll());
    QVERIFY2(text.startsWith(QStringLiteral("Fatal signal ")), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("(%1)").arg(signalName)));
    QVERIFY(text.contains(QStringLiteral("Backtrace:\n")));
    // Frames of the crashed program itself are listed.
    QVERIFY2(text.contains(QStringLiteral("faultcatcher_crasher")), qPrintable(text));
    // Both read bits must be off: mode 0600 passes, 0640 and 0644 fail.
    QCOMPARE(dump.permissions() & (QFileDevice::ReadOther | QFileDevice::ReadGroup), QFileDevice::Permissions());
}

QTEST_GUILESS_MAIN(TestFaultCatcher)
#include "tst_faultcatcher.moc"
