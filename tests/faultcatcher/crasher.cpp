// Crashes on purpose after crash handling was set up: crasher <dump folder> <segv|abort|fpe>.

#include <faultcatcher/faultcatcher.h>

#include <QCoreApplication>
#include <QTextStream>

#include <csignal>
#include <cstdlib>

namespace {

// noinline keeps this function a frame of its own in the backtrace. A word other than abort or
// fpe, segv among them, falls through to the write to a null pointer.
[[gnu::noinline]] void crashInADeepFunction(const QString& how)
{
    if (how == QLatin1String("abort"))
        std::abort();
    if (how == QLatin1String("fpe"))
        std::raise(SIGFPE);
    volatile int* nowhere = nullptr;
    *nowhere = 1;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = QCoreApplication::arguments();
    if (arguments.size() < 3)
        return 2;
    if (!FaultCatcher::instance()->init(arguments.at(1)))
        return 3;
    // Printed and flushed first: after the crash nothing would write out the buffer.
    QTextStream(stdout) << FaultCatcher::instance()->dumpFile() << Qt::endl;
    crashInADeepFunction(arguments.at(2));
    return 0;
}
