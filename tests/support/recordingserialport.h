#pragma once

#include <portcore/qserialportwrapper.h>

#include <QByteArray>
#include <QList>

// A real serial port that also keeps every command written through it, so
// that a test sees where one write ends and the next begins, and counts the
// waits for bytes that ran out: how often the code waited on a silent line.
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
        const QByteArray bytes = QSerialPortWrapper::readCommand(msecs);
        if (bytes.isEmpty())
            ++waitsRunOut;
        return bytes;
    }

    QList<QByteArray> sent;
    int waitsRunOut = 0;
};
