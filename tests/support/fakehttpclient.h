#pragma once

#include <common/abstracthttpclient.h>

#include <QList>
#include <QString>

namespace TestSupport {

// An HTTP client that only records what it is asked to send; a test plays
// the replies with reply(). Nothing is ever sent.
class FakeHttpClient : public AbstractHttpClient
{
public:
    struct Sent
    {
        Command command;
        QString url;
        QString body;
        bool isPost = true;
    };

    QList<Sent> sent;
    int queueSteps = 0;
    int clears = 0;

    QString getVersion() override { return QStringLiteral("fake"); }
    void sendQueued() override { ++queueSteps; }
    void SendPostQuery(Command &aCommand, QString url, QString body) override
    {
        sent.append({ aCommand, url, body, true });
    }
    void SendGetQuery(Command &aCommand, QString url) override { sent.append({ aCommand, url, QString(), false }); }
    void clearQueueReply() override { ++clears; }
    void setProxy(bool, const QString &, const int &, const QString &, const QString &) override {}

    // Reports a reply to a command as the real client does: every listener
    // gets it, with a copy of the command valid during the emission.
    void reply(const Command &command, const QString &text, qlonglong requestId = 1, const QString &error = QString())
    {
        Command copy = command;
        emit queryReplyRecived(copy, text, requestId, error);
    }
};

} // namespace TestSupport
