#pragma once

#include <support/recordingserialport.h>
#include <support/simulatedkitregister.h>

#include <algorithm>
#include <memory>

// One late answer on the line of a simulated Terminal-FA register, paced by
// it: the answer to the next request of command late is held back, so the
// driver's wait for it runs out, and comes just before the answer to the
// next request of command landsIn: in one write with it, or alone in that
// request's read, the request's own answer coming with the next look at the
// line.
namespace LateAnswer {

inline void arrange(SimulatedKitRegister& kit, RecordingSerialPort& line, quint8 late, quint8 landsIn, bool alone)
{
    kit.holdAnswer(late, landsIn, 1);
    line.handedOver = {};
    if (!alone)
        return;
    const int sentBefore = line.sent.size();
    const auto landed = std::make_shared<bool>(false);
    line.handedOver = [&line, late, landsIn, sentBefore, landed](const QByteArray& bytes) {
        const QList<QByteArray> since = line.sent.mid(sentBefore);
        const bool lateAsked = std::any_of(since.cbegin(), since.cend(), [late](const QByteArray& request) {
            return SimulatedKitRegister::commandOf(request) == late;
        });
        if (!lateAsked || *landed || SimulatedKitRegister::commandOf(line.sent.last()) != landsIn)
            return bytes.size();
        *landed = true;
        const int first = SimulatedKitRegister::frameSize(bytes);
        return first == 0 ? bytes.size() : first;
    };
}

// The line hands over what comes.
inline void clear(RecordingSerialPort& line)
{
    line.handedOver = {};
}

} // namespace LateAnswer
