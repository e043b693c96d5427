#pragma once

#include "reqstruct.h"

#include <common/abstracthttpclient.h>

#include <QList>
#include <QMutex>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QSslError>
#include <QTimer>

class QNetworkAccessManager;

// The program's only HTTP transport. Requests are queued and sent by a
// queue step once a second (or at once by sendQueued); every reply, with its
// text and an error text, goes to every listener through queryReplyRecived.
// Each request gets the transfer time-out of the "settings" object (seconds,
// 60 when there is none), so a server that never answers ends in a network
// error. Every reply's command carries the HTTP status a server answered
// with (Command::httpStatus, 0 when none answered), and a failed one passes
// on whatever body came: an error status may bring the peer's own document,
// or the page of a server on the way (a front, a proxy), and only the
// peer's reader can tell which. The error text is for the operator,
// translated and without the address: what failed, then
// "[HTTP status code N]" when a server answered; the network layer's own
// text goes to the log. Used from the GUI thread.
class HttpClient : public AbstractHttpClient
{
    Q_OBJECT

public:
    explicit HttpClient(QObject *parent = nullptr);
    ~HttpClient() override;

    QString getVersion() override;
    void sendQueued() override;

    // The time-out when the settings give none (or none that is usable).
    static const int defaultTransferTimeoutSeconds = 60;

public slots:
    void SendPostQuery(Command &aCommand, QString url, QString body) override;
    void SendGetQuery(Command &aCommand, QString url) override;
    void clearQueueReply() override;
    void setProxy(bool useProxy, const QString &pHost, const int &pPort, const QString &pUser,
                  const QString &pPwd) override;

private slots:
    void timeToWork();
    void httpRequestFinished(QNetworkReply *reply);
    void slotError(QNetworkReply::NetworkError errorCode);
    void sslErrors(QNetworkReply *reply, QList<QSslError> errors);

private:
    void enqueue(const Command &command, const QString &url, const QString &body, bool isGet);
    // Creates the manager when there is none or when forced; returns 1.
    qint32 initHttp(bool force);
    void sending(ReqStruct *request);
    // The first entry in the queued state, now marked sent; null when none.
    ReqStruct *takeNextQueued();
    int transferTimeoutMs() const;

    QNetworkAccessManager *manager = nullptr;
    QList<ReqStruct *> requestList;
    QTimer *timer;
    qint32 unansweredCount = 0;
    qint64 requestCounter = 0;
    QNetworkProxy proxy;
    QMutex mutex;
};
