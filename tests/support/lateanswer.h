#pragma once

#include <support/recordingserialport.h>
#include <support/simulatedkitregister.h>

#include <functional>
#include <memory>

// One late answer on the line of a simulated Terminal-FA register: the
// answer to the next request of command late is held back, and the driver's
// wait for it runs out at once, its time passed on the driver's own clock
// (passTime). The answer comes just before the answer to the next request of
// command landsIn: in one write with it, or alone in that request's read,
// the request's own answer coming with the next look at the line.
namespace LateAnswer {

inline void arrange(SimulatedKitRegister& kit, RecordingSerialPort& line, quint8 late, quint8 landsIn, bool alone,
                    const std::function<void(int msecs)>& passTime)
{
    kit.holdAnswer(late, landsIn, 1);
    const auto waitedFor = std::make_shared<bool>(false);
    line.waitRunsOut = [&line, late, passTime, waitedFor](int msecs) {
        if (*waitedFor || line.sent.isEmpty() || SimulatedKitRegister::commandOf(line.sent.last()) != late)
            return false;
        *waitedFor = true;
        passTime(msecs);
        return true;
    };
    line.handedOver = {};
    if (!alone)
        return;
    const auto landed = std::make_shared<bool>(false);
    line.handedOver = [&line, landsIn, waitedFor, landed](const QByteArray& bytes) {
        if (!*waitedFor || *landed || SimulatedKitRegister::commandOf(line.sent.last()) != landsIn)
            return bytes.size();
        *landed = true;
        const int first = SimulatedKitRegister::frameSize(bytes);
        return first == 0 ? bytes.size() : first;
    };
}

// The line hands over what comes and waits as long as the driver asks.
inline void clear(RecordingSerialPort& line)
{
    line.waitRunsOut = {};
    line.handedOver = {};
}

} // namespace LateAnswer
