#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>

#include <atomic>
#include <functional>
#include <initializer_list>
#include <thread>

class PtyPair;

// A Citizen receipt printer on the master side of a pty pair. It answers the
// real-time status queries (DLE EOT 1 online, DLE EOT 2 off-line cause, DLE
// EOT 4 roll paper) and the
// printer-ID queries (GS I 1 model, GS I 'A' firmware) from its state, and
// keeps every other byte it receives as printed. An answer it holds back
// goes once the test has done what it does meanwhile. It tells the pty pair
// when it has handled what it read, for a port paced by it
// (RecordingSerialPort::paceBy()).
class SimulatedCitizenPrinter
{
public:
    // An empty answer is no answer at all.
    struct State
    {
        QByteArray online = QByteArray(1, 0x16);
        // 0x16 with the cover open, 0x32 stopped at the paper's end.
        QByteArray offLineCause = QByteArray(1, 0x12);
        QByteArray paper = QByteArray(1, 0x12);
        QByteArray model = QByteArray("u");
        QByteArray firmware = QByteArray("2.10 CT-S\0", 10);
        // Printed bytes the roll still takes, -1 without end; at 0 the roll
        // paper sensor reports paper out, whatever paper says.
        int paperLeft = -1;
    };

    explicit SimulatedCitizenPrinter(PtyPair& pty);
    ~SimulatedCitizenPrinter();

    State state() const;
    void changeState(const std::function<void(State&)>& change);
    // Holds back the answer to the nth query (1: the next) of that command
    // from now on: whileHeld runs on the application's thread, in the event
    // loop where the driver waits for the answer, and the answer goes once
    // it returned, from the state as it left it.
    void holdAnswer(const QByteArray& query, int nth, const std::function<void()>& whileHeld);

    // Every byte that was no query and found paper, in order.
    QByteArray printed() const;
    // The queries answered or left unanswered, in order.
    QList<QByteArray> queries() const;
    void clearLog();

    static const QByteArray onlineQuery;
    static const QByteArray offLineCauseQuery;
    static const QByteArray paperQuery;
    static const QByteArray modelQuery;
    static const QByteArray firmwareQuery;
    // What a driver sends before a text: code tables 7 and 17, left margin
    // 10, font A.
    static const QList<QByteArray> textSetUp;
    static const QByteArray lineFeed;
    static const QByteArray cut;

    static QByteArray bytes(std::initializer_list<int> values);

private:
    struct Hold
    {
        QByteArray query;
        int left = 0;
        std::function<void()> whileHeld;
    };

    void run();
    void take(QByteArray& pending);
    // Runs whileHeld on the application's thread and waits until it returned.
    void waitWhile(const std::function<void()>& whileHeld);

    PtyPair& m_pty;
    mutable QMutex m_mutex;
    State m_state;
    QByteArray m_printed;
    QList<QByteArray> m_queries;
    Hold m_hold;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};
