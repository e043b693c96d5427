#pragma once

#include <fakegateway/fakehttpserver.h>

#include <QByteArray>
#include <QHash>
#include <QMetaType>
#include <QList>
#include <QQueue>
#include <QString>
#include <QUrlQuery>

namespace TestSupport {

// The outside passport and bankruptcy check service on 127.0.0.1:
// "GET <base>/checkPassport?key=...&passportNumber=..." and
// "GET <base>/fizBankr?key=...&q=...", answered with JSON arrays. Every
// request is recorded as its raw request line. Each method gives its
// scripted answers in order, then its standing answer (an empty array until
// set); other paths are answered 404. A held answer goes out only when the
// test releases it, as a late reply.
//
//   FakeCheckService service;
//   service.start();
//   settings.values[SettingKey::CounterpartyServiceUrl] = service.baseUrl();
//   service.answerNext(FakeCheckService::passport, FakeCheckService::json("[{...}]"));
class FakeCheckService
{
public:
    static const QString passport;    // "checkPassport"
    static const QString bankruptcy;  // "fizBankr"
    // The folder of the service on the server, before the method.
    static const QString basePath;    // "/ordalis"

    struct Answer
    {
        int status = 200;
        QByteArray contentType = "application/json; charset=utf-8";
        QByteArray body = "[]";
        bool held = false;
    };
    static Answer json(const QByteArray &body);
    static Answer html(const QByteArray &page, int status = 200);
    static Answer emptyBody();
    static Answer held(Answer answer);

    FakeCheckService();

    bool start();
    // "http://127.0.0.1:<port>/ordalis", with a "/" at the end when asked.
    QString baseUrl(bool endingInSlash = false) const;

    void setAnswer(const QString &method, const Answer &answer);
    void answerNext(const QString &method, const Answer &answer);
    // Sends the oldest held answer; false when none is held.
    bool releaseHeld();

    // "GET /ordalis/checkPassport?key=...&passportNumber=... HTTP/1.1" as
    // received, in order.
    QList<QByteArray> requestLines() const { return m_requestLines; }
    // The requests for that method, in order.
    int requestCount(const QString &method) const;
    // The query of the last request for that method.
    QUrlQuery lastQuery(const QString &method) const;

private:
    HttpReply handle(const HttpRequestRecord &request);

    FakeHttpServer m_server;
    QList<QByteArray> m_requestLines;
    QList<QPair<QString, QUrlQuery>> m_requests;
    QHash<QString, Answer> m_standing;
    QHash<QString, QQueue<Answer>> m_next;
    QQueue<HttpReply> m_held;
};

} // namespace TestSupport

Q_DECLARE_METATYPE(TestSupport::FakeCheckService::Answer)
