#pragma once

#include <common/command.h>
#include <common/common_global.h>

#include <QObject>
#include <QString>

// The HTTP transport. Registry name "httpclient". Every reply reaches every
// listener through queryReplyRecived; each keeps the replies to its own
// commands. The signals are connected by their signature texts.
class COMMON_EXPORT AbstractHttpClient : public QObject
{
    Q_OBJECT
public:
    explicit AbstractHttpClient(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    virtual QString getVersion() = 0;
    // Sends the queued requests at once instead of at the next queue step.
    virtual void sendQueued() = 0;

public slots:
    virtual void SendPostQuery(Command &aCommand, QString url, QString body) = 0;
    virtual void SendGetQuery(Command &aCommand, QString url) = 0;
    virtual void clearQueueReply() = 0;
    virtual void setProxy(bool useProxy, const QString &pHost, const int &pPort, const QString &pUser,
                          const QString &pPwd) = 0;

signals:
    // The command reference is valid only during the emission: copy what you keep.
    void queryReplyRecived(Command &command, QString reply, qlonglong requestId, QString error);
    void sendData(int bytes);
    void recievedData(int bytes);
    void httpError(QString error);
};
