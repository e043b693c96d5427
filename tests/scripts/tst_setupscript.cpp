/*
 * Sources scripts/setup in a child bash and checks its exit code, its output and the apt-get calls
 * it made. initTestCase first reads the package list out of the script itself, so the tests follow
 * changes to that list. runInstallStep then builds a temporary directory of fake commands, steers
 * them through FAKE_ environment variables and gathers the result in a Run for the tests to judge.
 */
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// The package step of scripts/setup on a machine that lacks some, all or
// none of the packages. Fake dpkg-query and apt-get stand first on PATH: the
// query answers as the real one does (exit code 1 when any package is
// unknown to dpkg), apt-get writes down what it was asked and exits as told.
class SetupScriptTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void installsWhatIsMissing_data();
    void installsWhatIsMissing();
    void saysWhenTheQueryItselfFails();

private:
    // An exitCode of -1 means that the fakes could not be written or bash did not finish. Tests
    // that expect a failure also check the output, so this value alone cannot satisfy them.
    struct Run {
        int exitCode = -1;
        QString output;
        QStringList aptCalls;
    };
    // A negative queryExitCode lets the fake query answer from the installed list; any other value
    // makes it fail at once with that code.
    Run runInstallStep(const QStringList& installed, int aptExitCode, int queryExitCode = -1);

    QStringList m_packages;
};

namespace {

// The loop goes on after an unknown package, so the installed ones are still printed. With a
// installed and b not, it prints the line for a, complains about b on stderr and exits with 1.
// grep -x compares whole lines, so a name does not match a longer one that contains it.
const char fakeDpkgQuery[] = R"(#!/bin/bash
# Usage as the set-up calls it: dpkg-query -W -f=FORMAT PACKAGE...
shift 2
if [ -n "$FAKE_QUERY_EXIT" ]; then echo "dpkg-query: error: database is locked" >&2; exit "$FAKE_QUERY_EXIT"; fi
status=0
for package in "$@"; do
    if grep -qx "$package" "$FAKE_INSTALLED"; then
        echo "$package install ok installed"
    else
        echo "dpkg-query: no packages found matching $package" >&2
        status=1
    fi
done
exit $status
)";

// Each call adds one line with its arguments. Only install can fail; update succeeds even when
// FAKE_APT_EXIT is set, so the script gets as far as the install call.
const char fakeAptGet[] = R"(#!/bin/bash
echo "$*" >> "$FAKE_APT_CALLS"
if [ "$1" = install ] && [ "$FAKE_APT_EXIT" != 0 ]; then
    echo "E: Unable to locate package" >&2
    exit "$FAKE_APT_EXIT"
fi
exit 0
)";

// Runs the command as it is: the tests run as root or not.
const char fakeSudo[] = "#!/bin/bash\nexec \"$@\"\n";

// The execute permission is needed for bash to run the file from PATH. The file is closed on
// return, which matters because Linux refuses to execute a file still open for writing.
bool writeScript(const QString& path, const QByteArray& text)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text) != text.size())
        return false;
    return file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
}

QString setupScript()
{
    // TELLARY_SOURCE_DIR has to be a string literal, since it is joined to the path at compile
    // time.
    return QStringLiteral(TELLARY_SOURCE_DIR "/scripts/setup");
}

} // namespace

void SetupScriptTest::initTestCase()
{
    QProcess listing;
    // The argument after the command text becomes $0, which passes the script's path without
    // quoting it into the command. The && turns a failure to source into a non-zero exit code.
    listing.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"),
                   QStringLiteral("source \"$0\" && printf '%s\\n' \"${tellary_packages[@]}\""), setupScript()});
    QVERIFY(listing.waitForFinished(-1));
    QCOMPARE(listing.exitCode(), 0);
    m_packages = QString::fromUtf8(listing.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    // The rows with three installed packages need at least one more that is missing.
    QVERIFY(m_packages.size() > 3);
}

SetupScriptTest::Run SetupScriptTest::runInstallStep(const QStringList& installed, int aptExitCode,
                                                    int queryExitCode)
{
    // Deleted on return, so everything the tests need is copied into run first.
    QTemporaryDir dir;
    Run run;
    const QString fakes = dir.filePath(QStringLiteral("bin"));
    QDir().mkpath(fakes);
    if (!writeScript(fakes + "/dpkg-query", fakeDpkgQuery) || !writeScript(fakes + "/apt-get", fakeAptGet)
        || !writeScript(fakes + "/sudo", fakeSudo))
        return run;
    QFile installedList(dir.filePath(QStringLiteral("installed")));
    if (!installedList.open(QIODevice::WriteOnly))
        return run;
    // An empty list leaves one blank line, which matches no package name.
    installedList.write(installed.join('\n').toUtf8() + '\n');
    installedList.close();

    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The rest of PATH stays, because bash and the tools used by the fakes are found there.
    environment.insert(QStringLiteral("PATH"), fakes + ':' + environment.value(QStringLiteral("PATH")));
    environment.insert(QStringLiteral("FAKE_INSTALLED"), installedList.fileName());
    environment.insert(QStringLiteral("FAKE_APT_CALLS"), dir.filePath(QStringLiteral("apt-calls")));
    environment.insert(QStringLiteral("FAKE_APT_EXIT"), QString::number(aptExitCode));
    if (queryExitCode >= 0)
        environment.insert(QStringLiteral("FAKE_QUERY_EXIT"), QString::number(queryExitCode));

    // As scripts/test and scripts/run do it: source the set-up, then install.
    // However long a busy machine takes, only ctest's time-out ends the wait.
    QProcess process;
    process.setProcessEnvironment(environment);
    // The checks search one text, whether a message went to stdout or stderr.
    process.setProcessChannelMode(QProcess::MergedChannels);
    // The semicolons matter: if the install step merely returned an error, echo would still run
    // and the exit code would be 0. A missing set-up-done therefore shows that the shell itself
    // ended.
    process.start(QStringLiteral("bash"),
                  {QStringLiteral("-c"), QStringLiteral("source \"$0\"; tellary_install_packages; echo set-up-done"),
                   setupScript()});
    if (!process.waitForFinished(-1))
        return run;
    run.exitCode = process.exitCode();
    run.output = QString::fromUtf8(process.readAll());
    QFile calls(dir.filePath(QStringLiteral("apt-calls")));
    // The file does not exist if apt-get was not called, and aptCalls then stays empty.
    if (calls.open(QIODevice::ReadOnly))
        run.aptCalls = QString::fromUtf8(calls.readAll()).split('\n', Qt::SkipEmptyParts);
    return run;
}

void SetupScriptTest::installsWhatIsMissing_data()
{
    QTest::addColumn<int>("installedCount");
    QTest::addColumn<int>("aptExitCode");
    QTest::addColumn<bool>("installs");
    QTest::addColumn<bool>("succeeds");

    QTest::newRow("some missing") << 3 << 0 << true << true;
    // -1 stands for the whole list, whose length is known only from the script.
    QTest::newRow("all present") << -1 << 0 << false << true;
    QTest::newRow("none present") << 0 << 0 << true << true;
    QTest::newRow("apt-get fails") << 3 << 100 << true << false;
}

void SetupScriptTest::installsWhatIsMissing()
{
    QFETCH(int, installedCount);
    QFETCH(int, aptExitCode);
    QFETCH(bool, installs);
    QFETCH(bool, succeeds);

    // The list is cut in two: with five packages and a count of 3, the first three are installed
    // and the last two missing.
    const QStringList installed = installedCount < 0 ? m_packages : m_packages.mid(0, installedCount);
    const QStringList missing = m_packages.mid(installed.size());
    const Run run = runInstallStep(installed, aptExitCode);

    if (!installs) {
        QVERIFY2(run.aptCalls.isEmpty(), qPrintable(run.aptCalls.join('\n')));
    } else {
        // This holds for the failing row too, as the call is written down before the fake exits.
        QCOMPARE(run.aptCalls.size(), 2);
        QVERIFY(run.aptCalls.first().startsWith(QLatin1String("update")));
        QVERIFY(run.aptCalls.last().startsWith(QLatin1String("install")));
        // Split into words so that whole names are compared; a search in the line would also find
        // a name inside a longer one.
        const QStringList asked = run.aptCalls.last().split(' ');
        for (const QString& package : missing)
            QVERIFY2(asked.contains(package), qPrintable(package));
        for (const QString& package : installed)
            QVERIFY2(!asked.contains(package), qPrintable(package));
    }

    if (succeeds) {
        QCOMPARE(run.exitCode, 0);
        QVERIFY2(run.output.contains(QLatin1String("set-up-done")), qPrintable(run.output));
    } else {
        QVERIFY(run.exitCode != 0);
        QVERIFY(!run.output.contains(QLatin1String("set-up-done")));
        QVERIFY2(run.output.contains(QLatin1String("apt-get could not install")), qPrintable(run.output));
    }
}

// A query that fails for another reason than an unknown package is no list
// of missing packages: the set-up stops and says so.
void SetupScriptTest::saysWhenTheQueryItselfFails()
{
    // The fake reports a locked database and exits with 2, while an unknown package gives 1.
    // Nothing is listed as installed, so taking this for missing packages would show up as apt-get
    // calls.
    const Run run = runInstallStep({}, 0, 2);
    QVERIFY(run.exitCode != 0);
    QVERIFY(run.aptCalls.isEmpty());
    QVERIFY2(run.output.contains(QLatin1String("asking dpkg which packages are installed")), qPrintable(run.output));
}

// Only processes and files are used, so the test runs without a display.
QTEST_GUILESS_MAIN(SetupScriptTest)
#include "tst_setupscript.moc"
