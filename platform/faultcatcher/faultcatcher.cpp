/*
 * Leaves the signal and a backtrace in a file when the process crashes. init() does ahead of time
 * what needs Qt, memory or loading: it makes the folder, copies the file's path into a static
 * buffer and only then installs onFatalSignal(). The handler reads that buffer, writes through
 * plain system calls and raises the signal again. The dump file itself is created only by a crash.
 */
#include "faultcatcher.h"

#include <common/clock.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <algorithm>
#include <csignal>
#include <cstring>

#include <execinfo.h>
#include <fcntl.h>
#include <unistd.h>

namespace {

// Everything the handler touches is prepared beforehand: it may only use
// async-signal-safe calls.
char dumpPath[4096];
// Static, because the system keeps using it as the handler's stack after init() has returned.
char alternateStack[64 * 1024];

constexpr int caughtSignals[] = {SIGSEGV, SIGABRT, SIGFPE, SIGBUS, SIGILL};

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGABRT:
        return "SIGABRT";
    case SIGFPE:
        return "SIGFPE";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    default:
        return "signal";
    }
}

// Uses write() directly, since stdio may allocate or wait for a lock the crashed code holds.
void writeText(int fd, const char* text)
{
    const ssize_t written = ::write(fd, text, std::strlen(text));
    (void)written;
}

// Stands in for printf(), which a handler may not call. Digits come out lowest first and are then
// turned round: 120 is collected as 0, 2, 1.
void writeNumber(int fd, long value)
{
    char digits[24];
    int length = 0;
    bool negative = value < 0;
    // Negated as unsigned, because the smallest long has no positive counterpart and negating it
    // would overflow.
    unsigned long rest = negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    // The test comes last so that zero still gives one digit.
    do {
        digits[length++] = char('0' + rest % 10);
        rest /= 10;
    } while (rest != 0 && length < int(sizeof digits) - 1);
    char text[sizeof digits + 1];
    int position = 0;
    if (negative)
        text[position++] = '-';
    while (length > 0)
        text[position++] = digits[--length];
    text[position] = '\0';
    writeText(fd, text);
}

void onFatalSignal(int signal)
{
    // Appending keeps what is already there if a second kind of signal strikes during the dump.
    const int fd = ::open(dumpPath, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "Fatal signal ");
        writeNumber(fd, signal);
        writeText(fd, " (");
        writeText(fd, signalName(signal));
        writeText(fd, ") in process ");
        writeNumber(fd, long(::getpid()));
        writeText(fd, "\nBacktrace:\n");
        void* frames[128];
        const int count = ::backtrace(frames, 128);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n");
        ::close(fd);
    }
    // The handler was reset on entry: the signal now ends the process as usual.
    ::raise(signal);
}

} // namespace

FaultCatcher* FaultCatcher::instance()
{
    static FaultCatcher catcher;
    return &catcher;
}

bool FaultCatcher::init(const QString& dumpFolder)
{
    if (!QDir().mkpath(dumpFolder))
        return false;
    QFile::setPermissions(dumpFolder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);

    // The process id keeps apart two runs started within the same second.
    m_dumpFile = QDir(dumpFolder).absoluteFilePath(
        QStringLiteral("crash_%1_%2.txt")
            .arg(Clock::now().toString(QStringLiteral("yyyyMMdd-hhmmss")))
            .arg(QCoreApplication::applicationPid()));
    const QByteArray path = QFile::encodeName(m_dumpFile);
    // Leaves room for the terminating zero.
    const size_t length = std::min(size_t(path.size()), sizeof dumpPath - 1);
    std::memcpy(dumpPath, path.constData(), length);
    dumpPath[length] = '\0';

    // The first backtrace() loads what it needs; never let that happen in the handler.
    void* frames[4];
    ::backtrace(frames, 4);

    // A stack of its own, so that a stack overflow is reported too.
    stack_t stack {};
    stack.ss_sp = alternateStack;
    stack.ss_size = sizeof alternateStack;
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = onFatalSignal;
    sigemptyset(&action.sa_mask);
    // SA_RESETHAND restores the default action on entry; without it the signal raised at the
    // handler's end would call the handler again and again. SA_ONSTACK selects the stack set
    // above.
    action.sa_flags = SA_RESETHAND | SA_ONSTACK;
    for (int signal : caughtSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

QString FaultCatcher::dumpFile() const
{
    return m_dumpFile;
}
