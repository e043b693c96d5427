#pragma once

#include <common/abstracthttpclient.h>

#include <QHash>
#include <QList>
#include <QString>
#include <QTimer>

// An HTTP client for the start-up steps' tests: records every GET and, when
// the queue is sent, answers each new request on the next event-loop pass
// from the bodies it was given by address, like the real client does (every
// listener gets every reply, with a copy of the queued command). An address
// without a body is answered with an error; with answering off nothing is
// answered until the test calls reply().
class ReplayHttpClient : public AbstractHttpClient
{
    Q_OBJECT

public:
    struct Request
    {
        Command command;
        QString url;
    };
    struct Answer
    {
        QByteArray body;
        QString error;
    };

    QList<Request> requests;
    QHash<QString, Answer> answers;
    bool answering = true;
    int queueSends = 0;

    QString getVersion() override { return QStringLiteral("replay"); }
    void sendQueued() override
    {
        ++queueSends;
        if (!answering)
            return;
        const QList<Request> due = requests.mid(m_sent);
        m_sent = requests.size();
        QTimer::singleShot(0, this, [this, due] {
            for (const Request& request : due) {
                const auto found = answers.constFind(request.url);
                if (found == answers.constEnd())
                    reply(request.command, QByteArray(), QStringLiteral("Not found[HTTP status code 404]"));
                else
                    reply(request.command, found->body, found->error);
            }
        });
    }
    void SendPostQuery(Command&, QString, QString) override {}
    void SendGetQuery(Command& aCommand, QString url) override { requests.append({aCommand, url}); }
    void clearQueueReply() override {}
    void setProxy(bool, const QString&, const int&, const QString&, const QString&) override {}

    // Bodies travel as one character per byte, as for a non-text answer.
    void reply(const Command& command, const QByteArray& body, const QString& error = QString(),
               qlonglong requestId = 1)
    {
        Command copy = command;
        emit queryReplyRecived(copy, QString::fromLatin1(body.constData(), body.size()), requestId, error);
    }

    int listeners() const
    {
        return receivers(SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)));
    }

private:
    int m_sent = 0;
};
