#pragma once

#include <portcore/qserialportwrapper.h>

#include <QByteArray>
#include <QList>

// A real serial port that also keeps every command written through it, so
// that a test sees where one write ends and the next begins.
class RecordingSerialPort : public PortSystem::QSerialPortWrapper
{
public:
    using QSerialPortWrapper::QSerialPortWrapper;

    bool sendCommand(const QByteArray& command) override
    {
        sent.append(command);
        return QSerialPortWrapper::sendCommand(command);
    }

    QList<QByteArray> sent;
};
