/*
 * Carries a signal from the asynchronous handler to the Qt event loop through a socket pair, where
 * the slot takes one byte per notification and emits terminationRequested().
 */
#include "terminationsignals.h"

#include <QSocketNotifier>

#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace {

// The handler only writes a byte into the pair; the notifier reads it on the
// event loop.
int signalPipe[2] = {-1, -1};

constexpr int watchedSignals[] = {SIGTERM, SIGINT};

// Runs in signal context, where Qt must not be called; write() is async-signal-safe.
void onTerminationSignal(int signal)
{
    const char byte = char(signal);
    const ssize_t written = ::write(signalPipe[0], &byte, 1);
    (void)written;
}

} // namespace

TerminationSignals::TerminationSignals(QObject* parent)
    : QObject(parent)
{
    // Without the pair no handler is installed, and the signals keep the action they had.
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, signalPipe) != 0)
        return;
    m_notifier = new QSocketNotifier(signalPipe[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::onSignalArrived);

    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : watchedSignals)
        ::sigaction(signal, &action, nullptr);
}

TerminationSignals::~TerminationSignals()
{
    // The default actions come back before the descriptors close, so that a late signal does not
    // write to a closed one.
    for (int signal : watchedSignals)
        ::signal(signal, SIG_DFL);
    delete m_notifier;
    for (int& fd : signalPipe) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
}

void TerminationSignals::onSignalArrived()
{
    char byte = 0;
    if (::read(signalPipe[1], &byte, 1) == 1)
        emit terminationRequested();
}
