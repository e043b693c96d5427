#pragma once

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QString>

#include <termios.h>

#include <atomic>
#include <thread>

// A pseudo-terminal pair: the code under test opens the slave side as a
// serial device, the test plays the device on the master side.
class PtyPair
{
public:
    PtyPair();
    ~PtyPair();

    bool isValid() const { return m_master >= 0 && m_slave >= 0; }
    QString slavePath() const { return m_slavePath; }
    // Line settings of the slave as the serial port left them.
    termios slaveSettings() const;

    void writeToDevice(const QByteArray& data);
    // Waits until at least count bytes wait unread on the slave side, or msecs
    // passed: the system hands bytes written on the master over a moment later.
    bool waitForSlaveInput(int count, int msecs) const;
    // Reads from the master side until `count` bytes came or `msecs` passed.
    QByteArray readFromDevice(int count, int msecs);

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
};

// A tiny scripted device on the master side of a pty pair: for every request
// of the script it waits until the request's bytes came, then answers with
// each burst after its delay. Everything received is kept.
class ScriptedDevice
{
public:
    struct Burst {
        int delayMsecs;
        QByteArray data;
    };
    struct Step {
        QByteArray request;
        QList<Burst> answer;
    };

    explicit ScriptedDevice(PtyPair& pty);
    ~ScriptedDevice();

    void start(const QList<Step>& script);
    // Waits for the script to end (or gives up after msecs).
    bool wait(int msecs);
    QByteArray received() const;

private:
    void run(QList<Step> script);

    PtyPair& m_pty;
    std::thread m_thread;
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_stop{false};
    mutable QMutex m_mutex;
    QByteArray m_received;
};
