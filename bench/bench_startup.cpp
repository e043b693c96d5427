// Start-up as the operator feels it: from starting the program until its
// sign-in window is drawn, against a bare QApplication process (this
// executable with "--bare") that draws one plain window. Both run offscreen
// and tell when they first put a window on screen through Qt's own painting
// log ("qt.widgets.painting": "Flushing ..."). The program starts on a
// writable folder that an earlier start has already set up, as it does at a
// payment point every morning. Wall time over rounds that take turns at going
// first, and the memory each process holds when its window is drawn.
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

const int Rounds = 15;
const int StartTimeoutMs = 60000;

// What one start showed: -1 for what it did not.
struct Start
{
    double ms = -1;           // from starting the process until it first flushed a window
    double residentMiB = -1;  // the process's resident memory right then
};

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
    environment.insert(QStringLiteral("QT_LOGGING_RULES"), QStringLiteral("qt.widgets.painting.info=true"));
    environment.insert(QStringLiteral("TELLARY_HOME"), home);
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);

    QElapsedTimer timer;
    timer.start();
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
        }
        // Only the last line may still be incomplete.
        pending = pending.mid(pending.lastIndexOf('\n') + 1);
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

int bareWindow(int argc, char *argv[])
{
    QApplication application(argc, argv);
    QWidget window;
    window.resize(640, 480);
    window.show();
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

    std::vector<double> programMs;
    std::vector<double> programMiB;
    std::vector<double> bareMs;
    std::vector<double> bareMiB;
    const auto starts = [&](const QString &executable, const QStringList &arguments, std::vector<double> &ms,
                            std::vector<double> &mib) {
        const Start start = firstWindow(executable, arguments, home.path());
        ms.push_back(start.ms);
        mib.push_back(start.residentMiB);
        return start.ms >= 0;
    };
    for (int round = 0; round < Rounds; ++round) {
        const auto startProgram = [&] { return starts(program, {}, programMs, programMiB); };
        const auto startBare = [&] { return starts(self, {QStringLiteral("--bare")}, bareMs, bareMiB); };
        if (!(round % 2 ? startProgram() && startBare() : startBare() && startProgram())) {
            std::fprintf(stderr, "a start drew no window\n");
            return 1;
        }
    }

    std::printf("%d rounds each\n", Rounds);
    std::printf("program to the sign-in window drawn: %s\n", spreadText(programMs, "ms", 0).constData());
    std::printf("bare QApplication to one window drawn: %s\n", spreadText(bareMs, "ms", 0).constData());
    std::printf("resident memory at the window drawn: program %s; bare QApplication %s\n",
                spreadText(programMiB, "MiB", 1).constData(), spreadText(bareMiB, "MiB", 1).constData());
    std::printf("ratio: %.2f (goal <= 2)\n", median(programMs) / median(bareMs));
    return 0;
}
