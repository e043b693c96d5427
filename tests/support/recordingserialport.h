#pragma once

#include <portcore/qserialportwrapper.h>

#include <QByteArray>
#include <QList>

#include <functional>
#include <utility>

// A real serial port that also keeps every command written through it, so
// that a test sees where one write ends and the next begins, and counts the
// waits for bytes that ran out: how often the code waited on a silent line.
// A test may also have a wait run out at once, its time passing on the
// code's own clock rather than the test's, and have a read hand over only
// the first of the bytes it got, the rest coming as if they arrived later.
class RecordingSerialPort : public PortSystem::QSerialPortWrapper
{
public:
    using QSerialPortWrapper::QSerialPortWrapper;

    bool sendCommand(const QByteArray& command) override
    {
        sent.append(command);
        return QSerialPortWrapper::sendCommand(command);
    }

    QByteArray readCommand(int msecs) override
    {
        if (!m_later.isEmpty())
            return handOver(std::exchange(m_later, QByteArray()));
        if (waitRunsOut && waitRunsOut(msecs)) {
            ++waitsRunOut;
            return QByteArray();
        }
        const QByteArray bytes = QSerialPortWrapper::readCommand(msecs);
        if (bytes.isEmpty())
            ++waitsRunOut;
        return handOver(bytes);
    }

    QByteArray takeWaitingInput() override
    {
        return std::exchange(m_later, QByteArray()) + QSerialPortWrapper::takeWaitingInput();
    }

    QList<QByteArray> sent;
    int waitsRunOut = 0;
    // Asked before each wait for bytes, with its length: true makes it run
    // out at once, the line silent, after the test passed that time on the
    // code's own clock.
    std::function<bool(int msecs)> waitRunsOut;
    // Asked for each read with the bytes it got: how many of them it hands
    // over; the rest come with the next read or the next look at the line.
    std::function<int(const QByteArray& bytes)> handedOver;

private:
    QByteArray handOver(const QByteArray& bytes)
    {
        const int now = handedOver ? qBound(0, handedOver(bytes), bytes.size()) : bytes.size();
        m_later = bytes.mid(now);
        return bytes.left(now);
    }

    QByteArray m_later;
};
