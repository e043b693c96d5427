#pragma once

#include <QSignalSpy>
#include <QTimer>

namespace TestSupport {

// The time-out of a wait for what a test is sure to see (a reply, a poll's
// outcome, a window, a process that ends): so long that only ctest's own
// time-out of the test ends a wait that never ends. A busy machine makes an
// answer late; it must not fail the test for that. Every such wait takes it
// (QTRY_*_WITH_TIMEOUT, QTest::qWaitFor, qWaitForWindowActive and
// qWaitForWindowExposed, QSignalSpy::wait) in place of Qt's five seconds.
constexpr int untilTheTestTimesOut = 24 * 60 * 60 * 1000;

// Runs the event loop until a precise timer of ms, started now, has fired.
// Timers fire in the order they fall due, however late a busy machine runs
// them, so by then every timer of this thread running at the call and due
// within ms has fired, and its slot has done its work: a repeating one of
// ms / 2 or less (a coarse timer falls due up to 5 % late) has fired at least
// once since the call. A timer that another starts later is not covered.
inline bool fireTimersDueWithin(int ms)
{
    QTimer probe;
    probe.setTimerType(Qt::PreciseTimer);
    probe.setSingleShot(true);
    QSignalSpy fired(&probe, &QTimer::timeout);
    probe.start(ms);
    return fired.wait(untilTheTestTimesOut);
}

} // namespace TestSupport
