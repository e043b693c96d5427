// Start-up as the operator feels it: from starting the program until its
// sign-in window is drawn, against a bare QApplication process (this
// executable with "--bare") that draws one plain window. Both run offscreen
// and tell when they first put a window on screen through Qt's own painting
// log ("qt.widgets.painting": "Flushing ..."). The program starts on a
// writable folder that an earlier start has already set up, as it does at a
// payment point every morning. Wall time over rounds that take turns at going
// first, and the memory each process holds when its window is drawn.
//
// Where the time goes: both processes mark the end of each phase on the
// logging category "tellary.startup" with the monotonic clock's time, which
// is put here on the clock the start was measured by. Printed above the ratio
// are the median times, from starting the process, at which each phase ended.
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLoggingCategory>
#include <QMap>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

const int Rounds = 15;
const int StartTimeoutMs = 60000;
const char *const WindowDrawn = "window drawn";

Q_LOGGING_CATEGORY(startupTrace, "tellary.startup", QtWarningMsg)

// The monotonic clock's time now, as the program marks its phases with it.
qint64 monotonicMicroseconds()
{
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The bare process marks its phases as the program does.
void mark(const char *phase, qint64 doneAt = monotonicMicroseconds())
{
    qCInfo(startupTrace, "%s done at %lld", phase, static_cast<long long>(doneAt));
}

// What one start showed: -1 for what it did not.
struct Start
{
    double ms = -1;           // from starting the process until it first flushed a window
    double residentMiB = -1;  // the process's resident memory right then
    QMap<QString, double> phaseMs;  // from starting the process until each phase was done
};

// Reads a phase mark of the line into the start, on the clock that was at startedAt.
void readPhase(const QByteArray &line, qint64 startedAt, Start &start)
{
    static const QRegularExpression phaseMark(QStringLiteral("^tellary\\.startup: (.+) done at (\\d+)$"));
    const QRegularExpressionMatch match = phaseMark.match(QString::fromUtf8(line.trimmed()));
    if (match.hasMatch())
        start.phaseMs.insert(match.captured(1), double(match.captured(2).toLongLong() - startedAt) / 1e3);
}

double residentMiB(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    // The file tells no size, so it is read whole rather than up to its end.
    for (const QByteArray &line : status.readAll().split('\n')) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).simplified().split(' ').first().toDouble() / 1024;
    }
    return -1;
}

Start firstWindow(const QString &program, const QStringList &arguments, const QString &home)
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("QT_LOGGING_RULES"),
                       QStringLiteral("qt.widgets.painting.info=true;tellary.startup.info=true"));
    environment.insert(QStringLiteral("TELLARY_HOME"), home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);

    QElapsedTimer timer;
    timer.start();
    const qint64 startedAt = monotonicMicroseconds();
    process.start(program, arguments);
    Start start;
    QByteArray pending;
    while (start.ms < 0 && timer.elapsed() < StartTimeoutMs) {
        if (!process.waitForReadyRead(StartTimeoutMs)) {
            if (process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        pending += process.readAll();
        if (pending.contains("Flushing")) {
            start.ms = double(timer.nsecsElapsed()) / 1e6;
            start.residentMiB = residentMiB(process.processId());
            start.phaseMs.insert(QLatin1String(WindowDrawn), start.ms);
        }
        // Only the last line may still be incomplete.
        const int complete = pending.lastIndexOf('\n') + 1;
        for (const QByteArray &line : pending.left(complete).split('\n'))
            readPhase(line, startedAt, start);
        pending = pending.mid(complete);
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return start;
}

// "median X unit (min Y, max Z)" of the rounds.
QByteArray spreadText(const std::vector<double> &values, const char *unit, int decimals)
{
    return QStringLiteral("median %1 %4 (min %2, max %3)")
        .arg(median(values), 0, 'f', decimals)
        .arg(*std::min_element(values.begin(), values.end()), 0, 'f', decimals)
        .arg(*std::max_element(values.begin(), values.end()), 0, 'f', decimals)
        .arg(QLatin1String(unit))
        .toUtf8();
}

// The median time at which each phase was done, over the starts that marked it.
QMap<QString, double> phaseMedians(const std::vector<Start> &starts)
{
    QMap<QString, std::vector<double>> times;
    for (const Start &start : starts) {
        for (auto phase = start.phaseMs.cbegin(); phase != start.phaseMs.cend(); ++phase)
            times[phase.key()].push_back(phase.value());
    }
    QMap<QString, double> medians;
    for (auto phase = times.cbegin(); phase != times.cend(); ++phase)
        medians.insert(phase.key(), median(phase.value()));
    return medians;
}

// The program's phases in the order they were done, each with the time since
// the phase before and, where the bare process has the same phase, its time.
void printPhases(const std::vector<Start> &programStarts, const std::vector<Start> &bareStarts)
{
    const QMap<QString, double> program = phaseMedians(programStarts);
    const QMap<QString, double> bare = phaseMedians(bareStarts);
    std::vector<std::pair<double, QString>> order;
    for (auto phase = program.cbegin(); phase != program.cend(); ++phase)
        order.emplace_back(phase.value(), phase.key());
    std::sort(order.begin(), order.end());

    std::printf("phases, median ms from the start of the process until done (+ since the row above) | bare:\n");
    double before = 0;
    for (const auto &[at, phase] : order) {
        const QByteArray bareAt = bare.contains(phase) ? QByteArray::number(bare.value(phase), 'f', 1) : "-";
        std::printf("  %-34s %7.1f (+%5.1f) | %s\n", qPrintable(phase), at, at - before, bareAt.constData());
        before = at;
    }
}

int bareWindow(int argc, char *argv[])
{
    const qint64 librariesLoaded = monotonicMicroseconds();
    QApplication application(argc, argv);
    mark("libraries loaded", librariesLoaded);
    mark("application object");
    QWidget window;
    window.resize(640, 480);
    window.show();
    mark("window shown");
    return application.exec();
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--bare") == 0)
        return bareWindow(argc, argv);

    QCoreApplication application(argc, argv);
    const QString program = QStringLiteral(TELLARY_PROGRAM);
    const QString self = QCoreApplication::applicationFilePath();
    QTemporaryDir home;

    // The first start makes the databases, the settings and the log folders.
    if (firstWindow(program, {}, home.path()).ms < 0) {
        std::fprintf(stderr, "the program drew no window: %s\n", qPrintable(program));
        return 1;
    }

    std::vector<Start> programStarts;
    std::vector<Start> bareStarts;
    const auto starts = [&](const QString &executable, const QStringList &arguments, std::vector<Start> &done) {
        done.push_back(firstWindow(executable, arguments, home.path()));
        return done.back().ms >= 0;
    };
    for (int round = 0; round < Rounds; ++round) {
        const auto startProgram = [&] { return starts(program, {}, programStarts); };
        const auto startBare = [&] { return starts(self, {QStringLiteral("--bare")}, bareStarts); };
        if (!(round % 2 ? startProgram() && startBare() : startBare() && startProgram())) {
            std::fprintf(stderr, "a start drew no window\n");
            return 1;
        }
    }

    const auto each = [](const std::vector<Start> &starts, double Start::*measure) {
        std::vector<double> values;
        for (const Start &start : starts)
            values.push_back(start.*measure);
        return values;
    };
    const std::vector<double> programMs = each(programStarts, &Start::ms);
    const std::vector<double> programMiB = each(programStarts, &Start::residentMiB);
    const std::vector<double> bareMs = each(bareStarts, &Start::ms);
    const std::vector<double> bareMiB = each(bareStarts, &Start::residentMiB);

    std::printf("%d rounds each\n", Rounds);
    std::printf("program to the sign-in window drawn: %s\n", spreadText(programMs, "ms", 0).constData());
    std::printf("bare QApplication to one window drawn: %s\n", spreadText(bareMs, "ms", 0).constData());
    std::printf("resident memory at the window drawn: program %s; bare QApplication %s\n",
                spreadText(programMiB, "MiB", 1).constData(), spreadText(bareMiB, "MiB", 1).constData());
    printPhases(programStarts, bareStarts);
    std::printf("ratio: %.2f (goal <= 1.6)\n", median(programMs) / median(bareMs));
    return 0;
}
