#pragma once

#include <support/ptypair.h>

#include <portcore/qserialportwrapper.h>

#include <QByteArray>
#include <QList>

#include <functional>
#include <utility>

// A real serial port that also keeps every command written through it, so
// that a test sees where one write ends and the next begins, and counts the
// waits for bytes that ran out: how often the code waited on a silent line.
// A test may have a read hand over only the first of the bytes it got, the
// rest coming as if they arrived later.
//
// Paced by the device simulated on a pty's master side (paceBy()), the
// port's waits follow the device instead of the wall clock, so that a busy
// machine changes no outcome: a wait lasts as long as the device still has
// something to say, and runs out at once when it has said all it will until
// it is sent more. The code's own clock, if it has one and the test stopped
// it, then shows the whole wait gone; a wait that got bytes shows none of it.
class RecordingSerialPort : public PortSystem::QSerialPortWrapper
{
public:
    using QSerialPortWrapper::QSerialPortWrapper;

    // moveClock moves the code's own clock, stopped, on by that many
    // milliseconds.
    void paceBy(const PtyPair& pty, std::function<void(int msecs)> moveClock = {})
    {
        m_pacedBy = &pty;
        m_moveClock = std::move(moveClock);
    }

    bool sendCommand(const QByteArray& command) override
    {
        sent.append(command);
        const bool written = QSerialPortWrapper::sendCommand(command);
        if (written)
            m_bytesSent += command.size();
        return written;
    }

    QByteArray readCommand(int msecs) override
    {
        if (!m_later.isEmpty())
            return handOver(std::exchange(m_later, QByteArray()));
        if (m_pacedBy)
            return pacedRead(msecs);
        const QByteArray bytes = counted(QSerialPortWrapper::readCommand(msecs));
        if (bytes.isEmpty())
            ++waitsRunOut;
        return handOver(bytes);
    }

    QByteArray takeWaitingInput() override
    {
        return std::exchange(m_later, QByteArray()) + counted(QSerialPortWrapper::takeWaitingInput());
    }

    void close() override
    {
        // What the port had taken in and nobody read goes with it.
        if (m_pacedBy)
            counted(QSerialPortWrapper::read(0));
        QSerialPortWrapper::close();
    }

    QList<QByteArray> sent;
    int waitsRunOut = 0;
    // Asked for each read with the bytes it got: how many of them it hands
    // over; the rest come with the next read or the next look at the line.
    std::function<int(const QByteArray& bytes)> handedOver;

private:
    QByteArray pacedRead(int msecs)
    {
        // Short looks, the event loop running between them as in a read.
        constexpr int lookMsecs = 20;
        for (;;) {
            // Asked before the line is looked at: whatever a device done by
            // then wrote is on the line for the look.
            const bool deviceDone = m_pacedBy->deviceIsDone(m_bytesSent, m_bytesRead);
            QByteArray bytes = counted(QSerialPortWrapper::readCommand(deviceDone ? 0 : lookMsecs));
            if (bytes.isEmpty() && isOpen())
                bytes = counted(QSerialPortWrapper::takeWaitingInput());
            if (!bytes.isEmpty())
                return handOver(bytes);
            if (deviceDone || !isOpen()) {
                if (m_moveClock)
                    m_moveClock(msecs);
                ++waitsRunOut;
                return QByteArray();
            }
        }
    }

    QByteArray counted(const QByteArray& bytes)
    {
        m_bytesRead += bytes.size();
        return bytes;
    }

    QByteArray handOver(const QByteArray& bytes)
    {
        const int now = handedOver ? qBound(0, handedOver(bytes), bytes.size()) : bytes.size();
        m_later = bytes.mid(now);
        return bytes.left(now);
    }

    QByteArray m_later;
    const PtyPair* m_pacedBy = nullptr;
    std::function<void(int msecs)> m_moveClock;
    qint64 m_bytesSent = 0;
    qint64 m_bytesRead = 0;
};
