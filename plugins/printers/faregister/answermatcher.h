#pragma once

#include "kitrules.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <chrono>
#include <functional>
#include <optional>

namespace KIT {

// Which request a frame from the register answers. Answers carry no command
// code, and a register may answer late (after later requests got their
// answers), twice, or while no request waits: every whole frame that comes
// on the line, in an exchange or between exchanges, is judged here, and an
// answer is taken once, by one request at most. Every frame is logged as
// taken or dropped.
//   - A frame alike to an answer taken before, with data, is that answer
//     again and answers nothing; only a request of the same command that
//     registers no document may get the same answer twice.
//   - A frame that fits the layout of the request in flight, or has more
//     data than a layout of bounded size (a register may say more), is its
//     answer. One that may be an earlier request's instead (it fits the
//     layout of an earlier request still waiting for its answer, or is a
//     refusal alike to the answer taken last) is held while the frames read
//     with it are judged: the register answers in turn, so a frame after it
//     that the request takes shows it was the earlier one's. With none after
//     it, it is taken at once, in doubt: no wait for an answer that may
//     never come.
//   - Every other frame, and every frame between exchanges, answers
//     nothing: it is dropped and logged, and the oldest request waiting
//     whose layout it fits has had its answer.
// A request whose wait heard nothing keeps waiting for its answer only as
// long as the register may still give it (longestAnswerTime from its
// sending); taken answers are known as long. The register answers in
// turn, so one answer at most is still to come of an earlier request and the
// later ones that took answers in doubt after it: the first frame that fits
// any of them is that answer. An answer taken in doubt may be either
// request's, so a question asked again by either gets an answer alike to it
// in its own right, never as a repeat.
//
// What this cannot tell apart, and what is done then:
//   - A refusal or an empty success could be any request's: it goes to the
//     request in flight (in doubt while earlier requests wait). The
//     request's own answer, coming after it, then answers nothing.
//   - A frame that the request in flight's layout fits, no repeat and not
//     in doubt, is taken, though it may be a late answer of a request sent
//     before the program started (nothing of those is known here).
//   - A frame taken in doubt may have been the earlier request's, the
//     request's own answer coming later still: that one is then dropped as
//     the late answer.
// Where that matters the driver reads again: the receipt counter until it
// stands where expected (an answer in doubt never does) or two reads agree,
// the cash until two reads agree; a close is proved only by the counter
// read after it, and one whose answer is in doubt as a close that did not
// answer.
class AnswerMatcher
{
public:
    using Clock = std::chrono::steady_clock;

    // The longest a register takes to answer a request: no answer comes
    // later.
    static constexpr std::chrono::seconds longestAnswerTime{60};

    // Lines for the log go to log.
    explicit AnswerMatcher(std::function<void(const QString&)> log);

    // The rule's request went at now: frames are judged for it until its
    // wait ends.
    void requestSent(const KitRule& rule, Clock::time_point now);
    // Whether a whole frame with a good CRC is the answer to the request in
    // flight (none between exchanges). One that may be an earlier request's
    // is held instead, until takeHeld() or the next frame.
    bool takes(const QByteArray& frame, Clock::time_point now);
    // The frames read so far are judged and no other is coming in with
    // them: the frame held is the request's answer, taken in doubt, and
    // returned; empty when none is held.
    QByteArray takeHeld(Clock::time_point now);
    // The wait of the request in flight ended without an answer taken; none
    // is in flight after it. A frame held then was an earlier request's (a
    // frame came after it, whole or in part); a request that heard nothing
    // at all (frameCame false) waits on for a late answer.
    void endWait(bool frameCame, Clock::time_point now);

private:
    struct Request
    {
        int command = 0;
        AnswerSize layout;
        bool registersDocument = false;
        Clock::time_point sentAt;
    };

    // One answer still to come: that of a request whose wait heard nothing,
    // or, once later requests took answers in doubt, of any one of them.
    struct Awaited
    {
        // The one whose wait heard nothing, then those that took answers in
        // doubt after it.
        QList<Request> requests;

        // The request whose layout the frame fits exactly, of a command
        // ofCommand accepts (any when empty); null when none.
        const Request* fitting(const QByteArray& frame, const std::function<bool(int)>& ofCommand = {}) const;
        // Until when its answer may come.
        Clock::time_point lastSent() const;
    };

    struct Taken
    {
        int command = 0;
        // The commands whose requests may get the same answer again: a
        // question asked anew, never a document registered. Taken in doubt,
        // the answer may be an earlier request's as well as the taker's.
        QList<int> askedAgainBy;
        QByteArray frame;
        Clock::time_point at;
    };

    enum class Verdict {
        Take,
        Hold,
        Drop
    };

    Verdict verdict(const QByteArray& frame) const;
    // The taken answer frame repeats; null when it repeats none.
    const Taken* repeated(const QByteArray& frame) const;
    // Whether the frame is a refusal alike to the answer taken last: a
    // register may say it twice.
    bool repeatsRefusal(const QByteArray& frame) const;
    // The oldest answer awaited that the frame may be, from a request of a
    // command ofCommand accepts (any when empty); -1 when there is none.
    int oldestWaitingFitting(const QByteArray& frame, const std::function<bool(int)>& ofCommand = {}) const;
    // Logs the frame as one that answers nothing: a repeat, an earlier
    // request's late answer (which then waits no more), or one no request
    // waits for.
    void drop(const QByteArray& frame);
    // Taken in doubt, the frame may be the answer awaited that it fits, and
    // the request's own answer then comes later: one of them is awaited.
    void take(const QByteArray& frame, bool inDoubt, Clock::time_point now);
    // The request's answer is still to come.
    void awaitAnswer(const Request& request);
    void forgetOld(Clock::time_point now);

    const std::function<void(const QString&)> m_log;
    std::optional<Request> m_inFlight;
    // A frame the request in flight may not own.
    QByteArray m_held;
    // Answers still to come, oldest first.
    QList<Awaited> m_waiting;
    QList<Taken> m_taken;
    // The answer taken last, where it was a refusal.
    std::optional<Taken> m_refusal;
};

} // namespace KIT
