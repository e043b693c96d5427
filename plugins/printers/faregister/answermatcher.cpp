#include "answermatcher.h"

#include "kitcodec.h"

namespace KIT {

namespace {

// Requests without an answer whose late answers are watched for: a
// register off line leaves request after request unanswered, and the
// latest ones are kept.
constexpr int waitingKept = 8;
// Answers taken that a repeat is told by.
constexpr int takenKept = 16;

// A success with data: what a repeat or another request's answer can be
// told by. A refusal or an empty success could be anyone's.
bool carriesData(const QByteArray& frame)
{
    const Answer answer = parseAnswer(frame);
    return answer.error == NoError && !answer.data.isEmpty();
}

} // namespace

AnswerMatcher::AnswerMatcher(std::function<void(const QString&)> log)
    : m_log(std::move(log))
{
}

void AnswerMatcher::requestSent(const KitRule& rule, Clock::time_point now)
{
    m_inFlight = Request{rule.command(), rule.answerSize(), rule.registersDocument(), now};
    m_held.clear();
}

bool AnswerMatcher::takes(const QByteArray& frame, Clock::time_point now)
{
    forgetOld(now);
    if (verdict(frame) == Verdict::Drop) {
        drop(frame);
        return false;
    }
    // The register answers in turn: what came before a frame the request
    // may own was not its answer. Judged again, the frame no longer meets
    // the request that answer was.
    if (!m_held.isEmpty()) {
        drop(m_held);
        m_held.clear();
    }
    if (verdict(frame) == Verdict::Hold) {
        m_held = frame;
        return false;
    }
    take(frame, false, now);
    return true;
}

QByteArray AnswerMatcher::takeHeld(Clock::time_point now)
{
    forgetOld(now);
    const QByteArray answer = m_held;
    // Its answer or the earlier request's may still come.
    if (!answer.isEmpty())
        take(answer, true, now);
    return answer;
}

void AnswerMatcher::endWait(bool frameCame, Clock::time_point now)
{
    forgetOld(now);
    if (!m_held.isEmpty()) {
        drop(m_held);
    } else if (!frameCame && m_inFlight) {
        awaitAnswer(*m_inFlight);
    }
    m_held.clear();
    m_inFlight.reset();
}

void AnswerMatcher::awaitAnswer(const Request& request)
{
    m_waiting.append(Awaited{{request}});
    while (m_waiting.size() > waitingKept)
        m_waiting.removeFirst();
}

AnswerMatcher::Verdict AnswerMatcher::verdict(const QByteArray& frame) const
{
    if (!m_inFlight || repeated(frame) || answerFit(m_inFlight->layout, frame) == AnswerFit::Other)
        return Verdict::Drop;
    return oldestWaitingFitting(frame) >= 0 || repeatsRefusal(frame) ? Verdict::Hold : Verdict::Take;
}

const AnswerMatcher::Taken* AnswerMatcher::repeated(const QByteArray& frame) const
{
    if (!carriesData(frame))
        return nullptr;
    for (const Taken& taken : m_taken) {
        if (taken.frame != frame)
            continue;
        if (!m_inFlight || !taken.askedAgainBy.contains(m_inFlight->command))
            return &taken;
    }
    return nullptr;
}

bool AnswerMatcher::repeatsRefusal(const QByteArray& frame) const
{
    return m_refusal && m_refusal->frame == frame;
}

int AnswerMatcher::oldestWaitingFitting(const QByteArray& frame, const std::function<bool(int)>& ofCommand) const
{
    for (int i = 0; i < m_waiting.size(); ++i) {
        if (m_waiting.at(i).fitting(frame, ofCommand))
            return i;
    }
    return -1;
}

const AnswerMatcher::Request* AnswerMatcher::Awaited::fitting(const QByteArray& frame,
                                                              const std::function<bool(int)>& ofCommand) const
{
    for (const Request& request : requests) {
        if ((!ofCommand || ofCommand(request.command)) && answerFit(request.layout, frame) == AnswerFit::Fits)
            return &request;
    }
    return nullptr;
}

AnswerMatcher::Clock::time_point AnswerMatcher::Awaited::lastSent() const
{
    return requests.last().sentAt;
}

void AnswerMatcher::drop(const QByteArray& frame)
{
    // Alike to an answer taken, it may be the late answer of the same
    // question asked again.
    const Taken* taken = repeated(frame);
    if (!taken && repeatsRefusal(frame))
        taken = &*m_refusal;
    const auto askedAgain = [taken](int command) {
        return command == taken->command || taken->askedAgainBy.contains(command);
    };
    const int earlier = taken ? oldestWaitingFitting(frame, askedAgain) : oldestWaitingFitting(frame);
    if (earlier < 0) {
        if (taken)
            m_log(QStringLiteral("Dropped a repeated answer to %1: %2")
                      .arg(KitRule::logName(taken->command), hexForLog(frame)));
        else
            m_log(QStringLiteral("Dropped an answer no request waits for: ") + hexForLog(frame));
        return;
    }
    m_log(QStringLiteral("Dropped a late answer to %1: %2")
              .arg(KitRule::logName(m_waiting.at(earlier).fitting(frame)->command), hexForLog(frame)));
    m_waiting.removeAt(earlier);
}

void AnswerMatcher::take(const QByteArray& frame, bool inDoubt, Clock::time_point now)
{
    m_log((inDoubt ? QStringLiteral("Took the answer, though it may be an earlier request's: ")
                   : QStringLiteral("Took the answer: "))
          + hexForLog(frame));
    Taken taken{m_inFlight->command, {}, frame, now};
    const auto mayBeAskedAgain = [&taken](const Request& request) {
        if (!request.registersDocument && !taken.askedAgainBy.contains(request.command))
            taken.askedAgainBy.append(request.command);
    };
    mayBeAskedAgain(*m_inFlight);
    if (inDoubt) {
        // One answer is still to come: the earlier one's, or this request's.
        const int earlier = oldestWaitingFitting(frame);
        if (earlier < 0) {
            awaitAnswer(*m_inFlight);
        } else {
            for (const Request& request : qAsConst(m_waiting.at(earlier).requests)) {
                if (answerFit(request.layout, frame) == AnswerFit::Fits)
                    mayBeAskedAgain(request);
            }
            m_waiting[earlier].requests.append(*m_inFlight);
        }
    }
    if (carriesData(frame)) {
        m_taken.append(taken);
        while (m_taken.size() > takenKept)
            m_taken.removeFirst();
    }
    if (isRegisterRefusal(parseAnswer(frame).error))
        m_refusal = taken;
    else
        m_refusal.reset();
    m_inFlight.reset();
    m_held.clear();
}

void AnswerMatcher::forgetOld(Clock::time_point now)
{
    const Clock::time_point oldest = now - longestAnswerTime;
    for (auto awaited = m_waiting.begin(); awaited != m_waiting.end();)
        awaited = awaited->lastSent() < oldest ? m_waiting.erase(awaited) : awaited + 1;
    while (!m_taken.isEmpty() && m_taken.first().at < oldest)
        m_taken.removeFirst();
    if (m_refusal && m_refusal->at < oldest)
        m_refusal.reset();
}

} // namespace KIT
