/*
 * Joins a test to code that talks to a serial port: what one end of the pseudo-terminal writes,
 * the other end reads. ScriptedDevice plays the device on a thread of its own through
 * readFromDevice() and writeToDevice(), while the test thread polls its done flag and copies the
 * received bytes under a mutex. Atomic byte counters let deviceIsDone() tell a device that is
 * silent for good from one still at work.
 */
#include <support/ptypair.h>

#include <QElapsedTimer>
#include <QThread>

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

PtyPair::PtyPair()
{
    char name[256] = {};
    if (openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = QString::fromLocal8Bit(name);
    // Raw mode: otherwise the terminal layer would echo input and translate line ends, and binary
    // data would not arrive as sent.
    termios raw;
    tcgetattr(m_slave, &raw);
    cfmakeraw(&raw);
    tcsetattr(m_slave, TCSANOW, &raw);
    // A full buffer makes a write on the master return at once; writeToDevice() then sleeps and
    // tries again.
    fcntl(m_master, F_SETFL, fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair()
{
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
}

termios PtyPair::slaveSettings() const
{
    termios settings = {};
    tcgetattr(m_slave, &settings);
    return settings;
}

void PtyPair::writeToDevice(const QByteArray& data)
{
    qint64 done = 0;
    while (done < data.size()) {
        const ssize_t n = ::write(m_master, data.constData() + done, size_t(data.size() - done));
        if (n > 0)
            done += n;
        else
            QThread::msleep(1);
    }
    m_written += done;
}

bool PtyPair::waitForSlaveInput(int count, int msecs) const
{
    QElapsedTimer timer;
    timer.start();
    for (;;) {
        int waiting = 0;
        if (::ioctl(m_slave, FIONREAD, &waiting) == 0 && waiting >= count)
            return true;
        if (timer.elapsed() >= msecs)
            return false;
        QThread::msleep(1);
    }
}

QByteArray PtyPair::readFromDevice(int count, int msecs)
{
    QByteArray data;
    QElapsedTimer timer;
    timer.start();
    // May return more than count bytes, as each read takes up to 256, and may overrun msecs by one
    // 20 ms poll.
    while (data.size() < count && timer.elapsed() < msecs) {
        pollfd fd = {m_master, POLLIN, 0};
        if (::poll(&fd, 1, 20) > 0 && (fd.revents & POLLIN)) {
            char buffer[256];
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0)
                data.append(buffer, int(n));
        }
    }
    m_readByDevice += data.size();
    return data;
}

void PtyPair::deviceHandledWhatItRead()
{
    m_handledByDevice = m_readByDevice.load();
}

bool PtyPair::deviceIsDone(qint64 sent, qint64 read) const
{
    // Handled first: what the device wrote in answer is counted by then.
    return m_handledByDevice >= sent && read >= m_written;
}

ScriptedDevice::ScriptedDevice(PtyPair& pty)
    : m_pty(pty)
{
}

ScriptedDevice::~ScriptedDevice()
{
    m_stop = true;
    if (m_thread.joinable())
        m_thread.join();
}

void ScriptedDevice::start(const QList<Step>& script)
{
    // The thread gets its own copy of the script. Call this once: assigning over a joinable thread
    // ends the program.
    m_thread = std::thread(&ScriptedDevice::run, this, script);
}

bool ScriptedDevice::wait(int msecs)
{
    QElapsedTimer timer;
    timer.start();
    while (!m_done && timer.elapsed() < msecs)
        QThread::msleep(5);
    return m_done;
}

QByteArray ScriptedDevice::received() const
{
    QMutexLocker locker(&m_mutex);
    return m_received;
}

void ScriptedDevice::run(QList<Step> script)
{
    for (const Step& step : script) {
        // Each step starts empty, so bytes that came along with the last request do not count
        // towards the next.
        QByteArray pending;
        while (!m_stop && !pending.contains(step.request)) {
            const QByteArray data = m_pty.readFromDevice(1, 20);
            pending += data;
            QMutexLocker locker(&m_mutex);
            m_received += data;
        }
        for (const Burst& burst : step.answer) {
            if (m_stop)
                break;
            QThread::msleep(burst.delayMsecs);
            m_pty.writeToDevice(burst.data);
        }
    }
    // Also set when the destructor stopped the script early.
    m_done = true;
}
