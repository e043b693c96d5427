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

    // The device on the master side has done all it does with what it read
    // so far (answered it, or chosen to keep silent); called on its thread.
    void deviceHandledWhatItRead();
    // Whether the device has handled the first `sent` bytes written on the
    // slave side and the slave side has read every byte written on the
    // master (`read` of them): the device says nothing more until it is sent
    // more, however long one waits.
    bool deviceIsDone(qint64 sent, qint64 read) const;

private:
    int m_master = -1;
    int m_slave = -1;
    QString m_slavePath;
    // Bytes written on the master, by the device or the test; those the
    // device read, and those it handled.
    std::atomic<qint64> m_written{0};
    std::atomic<qint64> m_readByDevice{0};
    std::atomic<qint64> m_handledByDevice{0};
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
