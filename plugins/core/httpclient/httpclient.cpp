/*
 * Sends the program's web requests from a queue and reports the outcome through signals. The Send
 * calls append copies to requestList; timeToWork(), run by the timer or by sendQueued(), makes
 * sure a manager exists and passes queued entries to sending(). A sent entry stays in the list
 * until httpRequestFinished() finds it by the number stored on the reply and hands its command and
 * text to the listeners. The mutex guards the list and is not recursive, so it is released before
 * a signal lets a listener call back in.
 */
#include "httpclient.h"

#include "gatelog.h"
#include "requestlogtext.h"

#include <common/customervalues.h>
#include <common/loggedaddress.h>
#include <common/registry.h>
#include <common/utillity.h>

#include <QCoreApplication>
#include <QMetaEnum>
#include <QNetworkAccessManager>
#include <QNetworkRequest>

#include <memory>

namespace {

// More sends than this without an answer and the manager is replaced.
const qint32 unansweredLimit = 10000;
const int queueStepMs = 1000;
// A day: no setting may keep a request longer.
const double longestTransferTimeoutSeconds = 86400;

// Adds up the lengths of the header names alone, without values or separators: "Accept" and
// "Content-type" give 6 + 12 = 18. sendData and recievedData carry this figure for the headers.
int headerNameBytes(const QList<QByteArray> &names)
{
    int bytes = 0;
    for (const QByteArray &name : names)
        bytes += name.size();
    return bytes;
}

bool isTextContent(const QString &contentType)
{
    // A substring test, so "application/xml; charset=utf-8" counts as text, while a reply with no
    // Content-Type counts as binary.
    return contentType.contains(QLatin1String("text"), Qt::CaseInsensitive)
        || contentType.contains(QLatin1String("xml"), Qt::CaseInsensitive)
        || contentType.contains(QLatin1String("json"), Qt::CaseInsensitive);
}

// A failed request in the operator's words. Qt's own texts are English, name
// the whole address (whose query may carry keys and a client's data) and
// repeat the status line the server wrote: they go to the log only.
QString failureText(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
        return HttpClient::tr("The server refused the connection");
    case QNetworkReply::RemoteHostClosedError:
        return HttpClient::tr("The server closed the connection before it answered");
    case QNetworkReply::HostNotFoundError:
        return HttpClient::tr("The server's address was not found");
    case QNetworkReply::SslHandshakeFailedError:
        return HttpClient::tr("No secure connection could be made with the server");
    case QNetworkReply::ProtocolUnknownError:
        // Nothing was sent: the address names no protocol the client speaks.
        return HttpClient::tr("The server's address is not a web address");
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::BackgroundRequestNotAllowedError:
        return HttpClient::tr("The network is not available");
    default:
        break;
    }
    // The range tests rely on Qt numbering its errors in blocks: a 404 arrives as
    // ContentNotFoundError, inside the content block, and a 503 as ServiceUnavailableError, inside
    // the server block.
    if (error >= QNetworkReply::ProxyConnectionRefusedError && error <= QNetworkReply::UnknownProxyError)
        return HttpClient::tr("The proxy server did not pass the request on");
    if ((error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
        || (error >= QNetworkReply::InternalServerError && error <= QNetworkReply::UnknownServerError))
        return HttpClient::tr("The server answered with an error");
    // ProtocolUnknownError has already returned from the switch, so this range is left with the
    // protocol errors that follow it.
    if (error >= QNetworkReply::ProtocolUnknownError && error <= QNetworkReply::ProtocolFailure)
        return HttpClient::tr("The server's answer could not be read");
    return HttpClient::tr("The request failed in the network");
}

} // namespace

// No manager is made here: the first queue step creates it, so a proxy set before that step is
// already in place for the first request.
HttpClient::HttpClient(QObject *parent)
    : AbstractHttpClient(parent)
    , timer(new QTimer(this))
{
    setObjectName(QStringLiteral("httpclient"));
    timer->setInterval(queueStepMs);
    connect(timer, &QTimer::timeout, this, &HttpClient::timeToWork);
    timer->start();
}

HttpClient::~HttpClient()
{
    // Entries still in the list are freed without a signal to the listeners. The manager has no
    // parent and is deleted by hand, disconnected first so that its finished and sslErrors signals
    // cannot reach an object being destroyed.
    qDeleteAll(requestList);
    if (manager) {
        manager->disconnect(this);
        delete manager;
    }
}

QString HttpClient::getVersion()
{
    return QStringLiteral("v2.0.2.1");
}

void HttpClient::sendQueued()
{
    timeToWork();
}

// Only queues the request: the network is not touched before the next queue step, which works from
// the entry's own copies of the command, address and body.
void HttpClient::SendPostQuery(Command &aCommand, QString url, QString body)
{
    QMutexLocker locker(&mutex);
    enqueue(aCommand, url, body, false);
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Send POST command ") + CommandType::toKey(aCommand.type)
                                  + QLatin1Char('\n') + aCommand.getFields());
}

void HttpClient::SendGetQuery(Command &aCommand, QString url)
{
    QMutexLocker locker(&mutex);
    enqueue(aCommand, url, QString(), true);
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Send GET command ") + CommandType::toKey(aCommand.type)
                                  + QLatin1Char('\n') + aCommand.getFields());
}

// The caller must hold the mutex, as both Send slots do. The new entry is owned by requestList and
// starts as Queued with number 0; appending it makes requests leave in the order of the calls.
void HttpClient::enqueue(const Command &command, const QString &url, const QString &body, bool isGet)
{
    // Known before anything about the request is logged, and before the
    // answer may echo them.
    CustomerValues::rememberRequest(command, body);
    auto *request = new ReqStruct;
    request->command = command;
    request->url = url;
    request->body = body;
    request->isGet = isGet ? 1 : 0;
    requestList.append(request);
}

// Drops entries already sent as well as waiting ones. The transfers themselves are not stopped: a
// reply that still comes finds no entry in httpRequestFinished(), is logged there and goes to no
// listener through queryReplyRecived.
void HttpClient::clearQueueReply()
{
    QMutexLocker locker(&mutex);
    qDeleteAll(requestList);
    requestList.clear();
}

void HttpClient::setProxy(bool useProxy, const QString &pHost, const int &pPort, const QString &pUser,
                          const QString &pPwd)
{
    // All three conditions must hold: with useProxy set but port 0 or an empty host, the type
    // becomes NoProxy and requests go out directly.
    const bool enabled = useProxy && !pHost.isEmpty() && pPort > 0;
    proxy = QNetworkProxy(enabled ? QNetworkProxy::HttpProxy : QNetworkProxy::NoProxy);
    proxy.setHostName(pHost);
    proxy.setPort(static_cast<quint16>(pPort));
    proxy.setUser(pUser);
    proxy.setPassword(pPwd);
    // Before the first queue step there is no manager; the member then keeps the proxy until
    // initHttp() hands it over.
    if (manager) {
        manager->setProxy(proxy);
        QNetworkProxy::setApplicationProxy(proxy);
    }
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Set proxy: enabled=%1 host=%2:%3 user=%4")
                                  .arg(QString::number(enabled ? 1 : 0), pHost, QString::number(pPort), pUser));
}

void HttpClient::timeToWork()
{
    bool haveWork = true;
    if (unansweredCount > unansweredLimit) {
        initHttp(true);
        QMutexLocker locker(&mutex);
        // Deleting the old manager took its open replies with it, so entries marked Sent would
        // wait for good. Back in Queued, they go out again below, each under a new number.
        for (ReqStruct *request : qAsConst(requestList)) {
            if (request->state == ReqStruct::Sent)
                request->state = ReqStruct::Queued;
        }
        haveWork = !requestList.isEmpty();
    } else {
        initHttp(false);
    }

    if (haveWork) {
        int count = 0;
        int queued = 0;
        {
            QMutexLocker locker(&mutex);
            count = requestList.count();
            for (const ReqStruct *request : qAsConst(requestList)) {
                if (request->state == ReqStruct::Queued)
                    ++queued;
            }
        }
        if (count > 0)
            gateLog.info(Q_FUNC_INFO, QStringLiteral("requestList.count()=") + QString::number(count));
        // What was queued when the step began leaves now; requests queued by
        // listeners during the step wait for the next one.
        while (queued-- > 0) {
            // A listener may start a nested step from a signal emitted in sending(), and that step
            // can take entries counted here, so the list may run out before the count does.
            ReqStruct *request = takeNextQueued();
            if (!request)
                break;
            sending(request);
        }
    }
    // Pending events run inside this call, possibly a finished reply or another timer step, so the
    // mutex must not be held here.
    QCoreApplication::processEvents();
}

// The entry is found and marked under one lock, so a nested step cannot pick it a second time. The
// list still owns the entry returned.
ReqStruct *HttpClient::takeNextQueued()
{
    QMutexLocker locker(&mutex);
    for (ReqStruct *request : qAsConst(requestList)) {
        if (request->state == ReqStruct::Queued) {
            request->state = ReqStruct::Sent;
            return request;
        }
    }
    return nullptr;
}

qint32 HttpClient::initHttp(bool force)
{
    if (!force && manager)
        return 1;
    // Counting starts at 1, so 10000 sends with no reply matched bring it to 10001, the first
    // value above unansweredLimit, and the next queue step replaces the manager.
    unansweredCount = 1;
    gateLog.info(Q_FUNC_INFO, QStringLiteral("******************************************\n"
                                             "*    Initializing QNetworkAccessManager  *\n"
                                             "******************************************\n"));
    if (manager) {
        manager->disconnect(this);
        delete manager;
    }
    manager = new QNetworkAccessManager;
    manager->setProxy(proxy);
    connect(manager, &QNetworkAccessManager::finished, this, &HttpClient::httpRequestFinished);
    connect(manager, &QNetworkAccessManager::sslErrors, this, &HttpClient::sslErrors);
    return 1;
}

// Expects an entry that takeNextQueued() has marked Sent and a manager made by initHttp(). The
// counter goes up before it is used, so the first request gets number 1 and 0 remains the mark of
// an entry not yet sent.
void HttpClient::sending(ReqStruct *request)
{
    mutex.lock();
    ++unansweredCount;
    ++requestCounter;

    QNetworkRequest networkRequest;
    const QByteArray language =
        QObject::tr("ru", "it is selected language(for localization response gateway)").toUtf8();
    networkRequest.setRawHeader("Accept-Language", language);
    networkRequest.setRawHeader("Accept", "text/xml");
    networkRequest.setRawHeader("Content-Language", language);
    networkRequest.setRawHeader("Content-type", "text/xml; charset=utf-8");
    networkRequest.setRawHeader("Content-Encoding", "gzip,deflate");

    if (!Utillity::isWebAddress(QUrl(request->url))) {
        // Reported and dropped: an entry that can never be sent would stay
        // in the queue for good. Only the web's protocols are spoken: no
        // other server is connected to, no local file read.
        request->state = ReqStruct::Failed;
        requestList.removeOne(request);
        // Unlocked before the signal, since a listener may queue a new request and would otherwise
        // block on the mutex its own thread holds. The local pointer keeps the command alive
        // during the emit and frees the entry afterwards.
        mutex.unlock();
        std::unique_ptr<ReqStruct> failed(request);
        QString error = tr("Empty url");
        if (!failed->url.isEmpty()) {
            error = failureText(QNetworkReply::ProtocolUnknownError);
            gateLog.error(Q_FUNC_INFO, QStringLiteral("Not sent: no web address ") + LoggedAddress::of(QUrl(failed->url)));
        }
        emit queryReplyRecived(failed->command, QString(), 0, error);
        return;
    }

    networkRequest.setUrl(QUrl(request->url));
    networkRequest.setTransferTimeout(transferTimeoutMs());
    request->requestId = static_cast<qint32>(requestCounter);
    // The body goes as UTF-8, as its header says.
    QNetworkReply *reply = request->isGet ? manager->get(networkRequest)
                                          : manager->post(networkRequest, request->body.toUtf8());
    // The finished signal brings nothing but the reply, so the number travels on it as a property
    // and leads back to the entry.
    reply->setProperty("requestId", request->requestId);
    connect(reply, &QNetworkReply::errorOccurred, this, &HttpClient::slotError);

    gateLog.info(Q_FUNC_INFO, QStringLiteral("******** SEND QUERY *********\n Command type: %1\n HttpReqId: %2 %3\n"
                                             "***************************\n%4***************************\n")
                                  .arg(CommandType::toKey(request->command.type),
                                       QString::number(request->requestId), LoggedAddress::of(networkRequest.url()),
                                       RequestLogText::shortened(request->command, request->body)));
    const int headerBytes = headerNameBytes(networkRequest.rawHeaderList());
    // The entry is not used after this: once the lock is gone, a listener of sendData may clear
    // the queue and free it.
    mutex.unlock();
    emit sendData(headerBytes);
}

void HttpClient::httpRequestFinished(QNetworkReply *reply)
{
    // Deferred, because the manager is still signalling with this reply and its headers and body
    // are read below.
    reply->deleteLater();
    emit recievedData(headerNameBytes(reply->rawHeaderList()));

    const qint32 requestId = reply->property("requestId").toInt();
    std::unique_ptr<ReqStruct> request;
    int queueCount = 0;
    {
        QMutexLocker locker(&mutex);
        // Number 0 is ruled out because a reply without the property reads as 0 and would match
        // the first entry not yet sent.
        for (int i = 0; requestId != 0 && i < requestList.count(); ++i) {
            if (requestList.at(i)->requestId == requestId) {
                // Ownership moves from the list to the local pointer, so a listener that calls
                // clearQueueReply() cannot free the command it is being handed.
                request.reset(requestList.takeAt(i));
                --unansweredCount;
                break;
            }
        }
        // The entry just taken is counted in: with 3 left in the list, the log shows 4.
        queueCount = requestList.count() + 1;
    }
    if (!request) {
        gateLog.error(Q_FUNC_INFO, QStringLiteral("Not found command for reply ") + LoggedAddress::of(reply->url()));
        return;
    }

    const bool failed = reply->error() != QNetworkReply::NoError;
    QString headers;
    for (const QNetworkReply::RawHeaderPair &header : reply->rawHeaderPairs())
        headers += QString::fromLatin1(header.first) + QLatin1String(": ") + QString::fromLatin1(header.second)
                 + QLatin1Char('\n');
    QString log = QStringLiteral("*********  REQUEST FINISHED  *******\n")
                + QStringLiteral("* httpRequestFinished (%1/%2) %3\n%4\n")
                      .arg(QString::number(requestId), QString::number(queueCount),
                           failed ? QStringLiteral("with error") : QString(), headers);

    const QByteArray body = reply->readAll();
    const QString contentType = QString::fromLatin1(reply->rawHeader("Content-Type"));
    const bool text = isTextContent(contentType);
    // Binary replies (logo archives) keep their bytes: the listener gets
    // them back by converting the text to Latin-1.
    const QString replyText = text ? QString::fromUtf8(body.constData(), body.size())
                                   : QString::fromLatin1(body.constData(), body.size());

    // An error reply (a refused key, a page not found) is the server's own
    // words, never a customer's values.
    if (text && !failed)
        CustomerValues::rememberReply(request->command, replyText);

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    request->command.httpStatus = status.isValid() ? status.toInt() : 0;
    QString errorText;
    if (!failed) {
        request->state = ReqStruct::Answered;
        log += QStringLiteral("ReqId=%1 Command %2 reply size=%3 finished\nbody:\n %4\n********************************")
                   .arg(QString::number(requestId), request->command.id, QString::number(body.size()),
                        text ? CustomerValues::replyLogCopy(request->command, replyText)
                             : QStringLiteral("<binary reply>"));
        gateLog.info(Q_FUNC_INFO, log);
        // The header names were reported on entry, so a successful reply emits recievedData twice,
        // and a failed one only once.
        emit recievedData(body.size());
    } else {
        request->state = ReqStruct::Failed;
        // Nothing here cancels a request: a cancelled one ran out of its
        // transfer time-out, and Qt's "Operation canceled" would mislead.
        if (reply->error() == QNetworkReply::OperationCanceledError || reply->error() == QNetworkReply::TimeoutError)
            errorText = tr("Time-out: no answer within %1 s").arg(QString::number(transferTimeoutMs() / 1000.0));
        else
            errorText = failureText(reply->error());
        if (status.isValid())
            errorText += tr("[HTTP status code %1]").arg(status.toInt());
        // Qt's texts name the whole address; its query may hold keys and a client's data.
        log += QStringLiteral("Network layer: %1\n").arg(LoggedAddress::scrub(reply->errorString(), reply->url()));
        log += QStringLiteral("Request error: ") + errorText;
        gateLog.error(Q_FUNC_INFO, log);
        // A failure is told twice: first the text alone, then queryReplyRecived with the command,
        // any body that came and the same text.
        emit httpError(errorText);
    }
    emit queryReplyRecived(request->command, replyText, requestId, errorText);
}

// Logs only. Qt emits finished after errorOccurred, and httpRequestFinished() then takes the entry
// off the list and tells the listeners.
void HttpClient::slotError(QNetworkReply::NetworkError errorCode)
{
    gateLog.info(Q_FUNC_INFO, QStringLiteral("Network reply error: %1")
                                  .arg(QString::fromLatin1(
                                      QMetaEnum::fromType<QNetworkReply::NetworkError>().valueToKey(errorCode))));
}

void HttpClient::sslErrors(QNetworkReply *reply, QList<QSslError> errors)
{
    QStringList texts;
    for (const QSslError &error : qAsConst(errors))
        texts << error.errorString();
    // Not ignored: the reply ends with a network error like any other.
    gateLog.info(Q_FUNC_INFO, texts.join(QStringLiteral(", ")));
}

// Asked for at each send and again for the time-out text. A setting of 2.5 gives 2500 ms; one that
// is no number, zero or negative gives 60000 ms.
int HttpClient::transferTimeoutMs() const
{
    bool ok = false;
    double seconds = Registry::setting(SettingKey::HttpTransferTimeout).toDouble(&ok);
    // Written as a negated comparison so that NaN, which is not greater than 0 either, also gets
    // the default.
    if (!ok || !(seconds > 0))
        seconds = defaultTransferTimeoutSeconds;
    // The cap comes before the multiplication: the result is at most 86400 * 1000 = 86,400,000,
    // which fits an int even when the setting is infinite.
    return qRound(qMin(seconds, longestTransferTimeoutSeconds) * 1000);
}
