// Start-up as the operator feels it: from starting the program until its
// sign-in window is drawn, against a bare QApplication process (this
// executable with "--bare") that draws one plain window. Both run offscreen
// and tell when they first put a window on screen through Qt's own painting
// log ("qt.widgets.painting": "Flushing ..."). The program starts on a
// writable folder that an earlier start has already set up, as it does at a
// payment point every morning. Wall time, the median of several rounds that
// take turns at going first.
#include "benchstats.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <vector>

namespace {

const int Rounds = 7;
const int StartTimeoutMs = 60000;

// Milliseconds from starting the program until it first flushes a window;
// negative when it did not within the time-out.
double timeToFirstWindow(const QString &program, const QStringList &arguments, const QString &home)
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
    double drawn = -1;
    QByteArray pending;
    while (drawn < 0 && timer.elapsed() < StartTimeoutMs) {
        if (!process.waitForReadyRead(StartTimeoutMs)) {
            if (process.state() == QProcess::NotRunning)
                break;
            continue;
        }
        pending += process.readAll();
        if (pending.contains("Flushing"))
            drawn = double(timer.nsecsElapsed()) / 1e6;
        // Only the last line may still be incomplete.
        pending = pending.mid(pending.lastIndexOf('\n') + 1);
    }
    process.terminate();
    if (!process.waitForFinished(10000)) {
        process.kill();
        process.waitForFinished();
    }
    return drawn;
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
    if (timeToFirstWindow(program, {}, home.path()) < 0) {
        std::fprintf(stderr, "the program drew no window: %s\n", qPrintable(program));
        return 1;
    }

    std::vector<double> programRounds;
    std::vector<double> bareRounds;
    for (int round = 0; round < Rounds; ++round) {
        const auto startProgram = [&] {
            const double ms = timeToFirstWindow(program, {}, home.path());
            programRounds.push_back(ms);
            return ms >= 0;
        };
        const auto startBare = [&] {
            const double ms = timeToFirstWindow(self, {QStringLiteral("--bare")}, home.path());
            bareRounds.push_back(ms);
            return ms >= 0;
        };
        if (!(round % 2 ? startProgram() && startBare() : startBare() && startProgram())) {
            std::fprintf(stderr, "a start drew no window\n");
            return 1;
        }
    }

    const double programMs = median(programRounds);
    const double bareMs = median(bareRounds);
    std::printf("program to the sign-in window drawn: %.0f ms; bare QApplication to one window drawn: %.0f ms "
                "(medians of %d)\n",
                programMs, bareMs, Rounds);
    std::printf("ratio: %.2f (goal <= 2)\n", programMs / bareMs);
    return 0;
}
