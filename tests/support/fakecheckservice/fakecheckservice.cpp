/*
 * Scripts an HTTP check service for tests. Answers are built by the static helpers and stored per
 * method; handle() runs for each request the server passes on, records it, picks an answer and
 * either returns it or parks it in m_held until releaseHeld().
 */
#include "fakecheckservice.h"

#include <QUrl>

namespace TestSupport {

const QString FakeCheckService::passport = QStringLiteral("checkPassport");
const QString FakeCheckService::bankruptcy = QStringLiteral("fizBankr");
const QString FakeCheckService::basePath = QStringLiteral("/ordalis");

FakeCheckService::Answer FakeCheckService::json(const QByteArray &body)
{
    Answer answer;
    answer.body = body;
    return answer;
}

FakeCheckService::Answer FakeCheckService::html(const QByteArray &page, int status)
{
    Answer answer;
    answer.status = status;
    answer.contentType = "text/html; charset=utf-8";
    answer.body = page;
    return answer;
}

// Differs from the default answer, whose body is an empty JSON array.
FakeCheckService::Answer FakeCheckService::emptyBody()
{
    return json(QByteArray());
}

FakeCheckService::Answer FakeCheckService::held(Answer answer)
{
    answer.held = true;
    return answer;
}

FakeCheckService::FakeCheckService()
    : m_server([this](const HttpRequestRecord &request) { return handle(request); })
{
}

bool FakeCheckService::start()
{
    return m_server.listen();
}

QString FakeCheckService::baseUrl(bool endingInSlash) const
{
    return QStringLiteral("http://127.0.0.1:%1%2%3")
        .arg(m_server.port())
        .arg(basePath, endingInSlash ? QStringLiteral("/") : QString());
}

void FakeCheckService::setAnswer(const QString &method, const Answer &answer)
{
    m_standing.insert(method, answer);
}

void FakeCheckService::answerNext(const QString &method, const Answer &answer)
{
    m_next[method].enqueue(answer);
}

bool FakeCheckService::releaseHeld()
{
    // The emptiness test comes first because dequeue needs an entry. The reply leaves the queue
    // even when answerHanging returns false.
    return !m_held.isEmpty() && m_server.answerHanging(m_held.dequeue());
}

int FakeCheckService::requestCount(const QString &method) const
{
    int count = 0;
    for (const QPair<QString, QUrlQuery> &request : m_requests)
        count += request.first == method ? 1 : 0;
    return count;
}

QUrlQuery FakeCheckService::lastQuery(const QString &method) const
{
    for (int i = m_requests.size() - 1; i >= 0; --i) {
        if (m_requests.at(i).first == method)
            return m_requests.at(i).second;
    }
    return QUrlQuery();
}

HttpReply FakeCheckService::handle(const HttpRequestRecord &request)
{
    // Recorded before the path is checked, so requestLines() also holds requests answered 404,
    // which requestCount() and lastQuery() leave out.
    m_requestLines << request.method + ' ' + request.target + " HTTP/1.1";
    const QUrl target(QStringLiteral("http://localhost") + QString::fromLatin1(request.target));
    // For "/ordalis/fizBankr" the base has 8 characters, so mid(9) gives "fizBankr". The cut
    // ignores what it drops, hence the comparison with the rebuilt path below.
    const QString method = target.path().mid(basePath.size() + 1);

    HttpReply reply;
    if (request.method != "GET" || target.path() != basePath + QLatin1Char('/') + method
        || (method != passport && method != bankruptcy)) {
        reply.status = 404;
        reply.contentType = "text/html";
        reply.body = "<html><body>Not found</body></html>";
        return reply;
    }
    m_requests << qMakePair(method, QUrlQuery(target));

    QQueue<Answer> &next = m_next[method];
    // A queued answer is used up once; after that the standing one repeats.
    const Answer answer = next.isEmpty() ? m_standing.value(method, Answer()) : next.dequeue();
    reply.status = answer.status;
    reply.contentType = answer.contentType;
    reply.body = answer.body;
    if (answer.held) {
        // Queued before the delivery is changed, so the stored copy does not carry Hang when it is
        // released.
        m_held.enqueue(reply);
        reply.delivery = HttpReply::Hang;
    }
    return reply;
}

} // namespace TestSupport
