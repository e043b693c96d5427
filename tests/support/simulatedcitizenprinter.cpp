/*
 * Runs the printer on a thread of its own, which reads the pty, splits the bytes into queries and
 * printed bytes, and answers the queries from the state. Tests change that state and read the logs
 * from their own thread, with one mutex guarding both. A held answer is the one case where the
 * printer's thread waits for the application's event loop, and it does so without the mutex.
 */
#include <support/simulatedcitizenprinter.h>

#include <support/ptypair.h>

#include <QCoreApplication>
#include <QSemaphore>

#include <memory>
#include <utility>

const QByteArray SimulatedCitizenPrinter::onlineQuery("\x10\x04\x01", 3);
const QByteArray SimulatedCitizenPrinter::offLineCauseQuery("\x10\x04\x02", 3);
const QByteArray SimulatedCitizenPrinter::paperQuery("\x10\x04\x04", 3);
const QByteArray SimulatedCitizenPrinter::modelQuery("\x1D\x49\x01", 3);
const QByteArray SimulatedCitizenPrinter::firmwareQuery("\x1D\x49\x41", 3);
// Built from numbers because two of the commands contain a zero byte, which would end a plain
// string literal.
const QList<QByteArray> SimulatedCitizenPrinter::textSetUp = {
    bytes({0x1B, 0x74, 0x07}), bytes({0x1B, 0x74, 0x11}), bytes({0x1D, 0x4C, 0x0A, 0x00}), bytes({0x1B, 0x4D, 0x00})};
const QByteArray SimulatedCitizenPrinter::lineFeed("\x0A", 1);
const QByteArray SimulatedCitizenPrinter::cut("\x1B\x6D", 2);

QByteArray SimulatedCitizenPrinter::bytes(std::initializer_list<int> values)
{
    QByteArray result;
    for (const int value : values)
        result.append(char(value));
    return result;
}

// The thread starts here, so m_thread has to stay the last member: the state, the mutex and the
// stop flag must exist before run() uses them.
SimulatedCitizenPrinter::SimulatedCitizenPrinter(PtyPair& pty)
    : m_pty(pty)
    , m_thread(&SimulatedCitizenPrinter::run, this)
{
}

SimulatedCitizenPrinter::~SimulatedCitizenPrinter()
{
    m_stop = true;
    m_thread.join();
}

SimulatedCitizenPrinter::State SimulatedCitizenPrinter::state() const
{
    QMutexLocker locker(&m_mutex);
    return m_state;
}

// The mutex is not recursive: change may touch the State it is given, but calling state() or
// printed() from it would deadlock.
void SimulatedCitizenPrinter::changeState(const std::function<void(State&)>& change)
{
    QMutexLocker locker(&m_mutex);
    change(m_state);
}

// There is one hold at a time, and a new one replaces it. With nth 2, the count goes from 2 to 1
// at the next matching query and to 0 at the one after, which is held.
void SimulatedCitizenPrinter::holdAnswer(const QByteArray& query, int nth, const std::function<void()>& whileHeld)
{
    QMutexLocker locker(&m_mutex);
    m_hold = {query, nth, whileHeld};
}

QByteArray SimulatedCitizenPrinter::printed() const
{
    QMutexLocker locker(&m_mutex);
    return m_printed;
}

QList<QByteArray> SimulatedCitizenPrinter::queries() const
{
    QMutexLocker locker(&m_mutex);
    return m_queries;
}

void SimulatedCitizenPrinter::clearLog()
{
    QMutexLocker locker(&m_mutex);
    m_printed.clear();
    m_queries.clear();
}

void SimulatedCitizenPrinter::run()
{
    QByteArray pending;
    while (!m_stop) {
        pending += m_pty.readFromDevice(1, 20);
        take(pending);
        m_pty.deviceHandledWhatItRead();
    }
}

void SimulatedCitizenPrinter::take(QByteArray& pending)
{
    // The order must match that of answers[] below, which is read with the same index.
    const QByteArray queryCommands[] = {onlineQuery, paperQuery, modelQuery, firmwareQuery, offLineCauseQuery};
    constexpr int queryCount = int(sizeof queryCommands / sizeof queryCommands[0]);
    while (!pending.isEmpty()) {
        int query = -1;
        std::function<void()> whileHeld;
        {
            QMutexLocker locker(&m_mutex);
            bool mayBecomeQuery = false;
            // A lone 0x1D waits, as it may begin a model query. Once 0x4C follows, no query fits,
            // and both bytes go the way of printed ones.
            for (int i = 0; i < queryCount && query < 0; ++i) {
                if (pending.startsWith(queryCommands[i]))
                    query = i;
                else
                    mayBecomeQuery = mayBecomeQuery || queryCommands[i].startsWith(pending);
            }
            if (query < 0) {
                // The start of a query whose rest is still on its way.
                if (mayBecomeQuery)
                    return;
                // Without paper the byte is dropped, not kept for later.
                if (m_state.paperLeft != 0)
                    m_printed.append(pending.at(0));
                if (m_state.paperLeft > 0)
                    --m_state.paperLeft;
                pending.remove(0, 1);
                continue;
            }
            m_queries.append(queryCommands[query]);
            pending.remove(0, queryCommands[query].size());
            if (m_hold.query == queryCommands[query] && --m_hold.left == 0)
                whileHeld = std::exchange(m_hold, Hold()).whileHeld;
        }
        // The mutex is free here, so whileHeld can call changeState(); the answer is picked from
        // the state only afterwards.
        if (whileHeld)
            waitWhile(whileHeld);
        QByteArray answer;
        {
            QMutexLocker locker(&m_mutex);
            const QByteArray paper = m_state.paperLeft == 0 ? QByteArray(1, 0x7E) : m_state.paper;
            const QByteArray answers[] = {m_state.online, paper, m_state.model, m_state.firmware,
                                          m_state.offLineCause};
            answer = answers[query];
        }
        if (!answer.isEmpty())
            m_pty.writeToDevice(answer);
    }
}

void SimulatedCitizenPrinter::waitWhile(const std::function<void()>& whileHeld)
{
    // Shared with the call: the printer may stop before the test ran it.
    const auto returned = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [whileHeld, returned] {
            whileHeld();
            returned->release();
        },
        Qt::QueuedConnection);
    // Waiting in short steps lets the destructor end this: it joins on a thread that may be the
    // very one whose event loop should run the call.
    while (!m_stop && !returned->tryAcquire(1, 20)) {
    }
}
