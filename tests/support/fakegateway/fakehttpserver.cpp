/*
 * Accepts connections on the local host, cuts the bytes of each into HTTP requests and sends back
 * what the handler decides. Arriving bytes go to the connection's buffer, processBuffer() takes
 * one whole request out, deliver() acts on the way the reply is to be delivered, and write() sends
 * it and has the buffer looked at again. While a connection is busy its further requests stay in
 * the buffer, which keeps replies in request order. m_connections holds the sockets still served:
 * late and hanging replies look there before they touch a socket.
 */
#include "fakehttpserver.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>

#include <unistd.h>

#include <utility>

namespace TestSupport {

namespace {

// Requests larger than this are refused.
const int largestRequest = 64 * 1024 * 1024;

QByteArray reasonPhrase(int status)
{
    switch (status) {
    case 200: return "OK";
    case 400: return "Bad Request";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 405: return "Method Not Allowed";
    case 413: return "Payload Too Large";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    case 504: return "Gateway Timeout";
    default: return "Status";
    }
}

} // namespace

FakeHttpServer::FakeHttpServer(Handler handler, QObject *parent)
    : QObject(parent)
    , m_handler(std::move(handler))
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeHttpServer::onNewConnection);
}

FakeHttpServer::~FakeHttpServer()
{
    close();
}

bool FakeHttpServer::listen(quint16 port)
{
    if (m_held && port == m_port) {
        // The held socket listens: the port never was free.
        const int socket = std::exchange(m_held, nullptr)->listen();
        // The descriptor is taken over by m_server only when this call succeeds; after a failure
        // it still belongs to this function, which has to close it. The HeldPort object is gone
        // either way, so a failed listen() also ends the hold.
        if (socket >= 0 && m_server.setSocketDescriptor(socket))
            return true;
        if (socket >= 0)
            ::close(socket);
        return false;
    }
    if (!m_server.listen(QHostAddress::LocalHost, port))
        return false;
    m_port = m_server.serverPort();
    return true;
}

void FakeHttpServer::refuse()
{
    // First, because close() resets m_held and would drop a hold made before it. It leaves m_port
    // alone, so the number is still there for the next line.
    close();
    m_held = std::make_unique<HeldPort>(m_port);
}

quint16 FakeHttpServer::port() const
{
    return m_port;
}

void FakeHttpServer::close()
{
    m_held.reset();
    m_server.close();
    m_hanging.clear();
    const QList<QTcpSocket *> sockets = m_connections.keys();
    m_connections.clear();
    for (QTcpSocket *socket : sockets) {
        // Cut off before abort(), which emits disconnected(): the handler set in onNewConnection()
        // would otherwise ask for the deletion a second time.
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
    }
}

bool FakeHttpServer::answerHanging(const HttpReply &reply)
{
    while (!m_hanging.isEmpty()) {
        // An entry is taken out whether or not it can be answered. With A closed and B open in the
        // list, A is discarded, B gets the reply, and the list is empty.
        const QPair<QPointer<QTcpSocket>, bool> hanging = m_hanging.takeFirst();
        if (hanging.first && m_connections.contains(hanging.first.data())) {
            write(hanging.first.data(), reply, hanging.second);
            return true;
        }
    }
    return false;
}

void FakeHttpServer::onNewConnection()
{
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        m_connections.insert(socket, Connection());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
            if (!m_connections.contains(socket))
                return;
            m_connections[socket].buffer += socket->readAll();
            processBuffer(socket);
        });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_connections.remove(socket);
            socket->deleteLater();
        });
    }
}

void FakeHttpServer::processBuffer(QTcpSocket *socket)
{
    while (m_connections.contains(socket)) {
        Connection &connection = m_connections[socket];
        if (connection.busy)
            return;
        const int headerEnd = connection.buffer.indexOf("\r\n\r\n");
        if (headerEnd < 0) {
            if (connection.buffer.size() > largestRequest)
                socket->abort();
            return;
        }

        const QList<QByteArray> lines = connection.buffer.left(headerEnd).split('\n');
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        HttpRequestRecord request;
        bool valid = requestLine.size() == 3 && requestLine.at(2).startsWith("HTTP/1.");
        if (valid) {
            request.method = requestLine.at(0);
            request.target = requestLine.at(1);
            // A target such as /pay?x=1 is no complete URL, so a host is put before it; path then
            // becomes /pay, while target keeps the query.
            const QUrl url = request.target.startsWith('/')
                ? QUrl(QStringLiteral("http://localhost") + QString::fromLatin1(request.target))
                : QUrl(QString::fromLatin1(request.target));
            request.path = url.path();
        }
        qint64 contentLength = 0;
        for (int i = 1; valid && i < lines.size(); ++i) {
            const QByteArray line = lines.at(i).trimmed();
            const int colon = line.indexOf(':');
            if (colon <= 0) {
                valid = false;
                break;
            }
            const QByteArray name = line.left(colon).trimmed();
            const QByteArray value = line.mid(colon + 1).trimmed();
            request.headers.append(qMakePair(name, value));
            if (name.compare("Content-Length", Qt::CaseInsensitive) == 0) {
                bool ok = false;
                contentLength = value.toLongLong(&ok);
                valid = ok && contentLength >= 0;
            } else if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0) {
                valid = false;  // only Content-Length bodies are read
            }
        }
        // The rest of the buffer is not read on after a refusal: the reply closes the connection,
        // and busy stays set. The limit also keeps contentLength small enough for the casts to int
        // below.
        if (!valid || contentLength > largestRequest) {
            connection.busy = true;
            HttpReply refusal;
            refusal.status = valid ? 413 : 400;
            refusal.contentType = "text/plain";
            refusal.body = "Malformed request";
            write(socket, refusal, false);
            return;
        }
        // Nothing is removed until the body is whole: with headerEnd at 40 and a length of 10, 54
        // bytes are needed, and until then each arrival parses the header again.
        if (connection.buffer.size() < headerEnd + 4 + contentLength)
            return;

        request.body = connection.buffer.mid(headerEnd + 4, int(contentLength));
        connection.buffer.remove(0, headerEnd + 4 + int(contentLength));
        // Set before the reply is delivered, because write() may clear it at once; set afterwards,
        // it would block the connection.
        connection.busy = true;
        const bool keepAlive = request.header("Connection").toLower() != "close";
        deliver(socket, m_handler(request), keepAlive);
    }
}

void FakeHttpServer::deliver(QTcpSocket *socket, const HttpReply &reply, bool keepAlive)
{
    switch (reply.delivery) {
    case HttpReply::Hang:
        m_hanging.append(qMakePair(QPointer<QTcpSocket>(socket), keepAlive));
        return;
    case HttpReply::Drop:
        m_connections.remove(socket);
        socket->disconnect(this);
        socket->abort();
        socket->deleteLater();
        return;
    case HttpReply::Answer:
        break;
    }
    if (reply.delayMs <= 0) {
        write(socket, reply, keepAlive);
        return;
    }
    // The socket may be gone when the timer fires, hence the guarded pointer. The reply is
    // captured by value because the reference need not outlive this call.
    QPointer<QTcpSocket> guarded(socket);
    QTimer::singleShot(reply.delayMs, this, [this, guarded, reply, keepAlive] {
        if (guarded && m_connections.contains(guarded.data()))
            write(guarded.data(), reply, keepAlive);
    });
}

void FakeHttpServer::write(QTcpSocket *socket, const HttpReply &reply, bool keepAlive)
{
    QByteArray response = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + reasonPhrase(reply.status) + "\r\n";
    response += "Content-Type: " + reply.contentType + "\r\n";
    response += "Content-Length: " + QByteArray::number(reply.body.size()) + "\r\n";
    response += keepAlive ? "Connection: keep-alive\r\n" : "Connection: close\r\n";
    response += "\r\n";
    response += reply.body;
    socket->write(response);
    if (!keepAlive) {
        // Sends what is still queued before closing. busy stays set, so requests left in the
        // buffer are not answered any more.
        socket->disconnectFromHost();
        return;
    }
    m_connections[socket].busy = false;
    // The next request may already be waiting in the buffer.
    QTimer::singleShot(0, this, [this, guarded = QPointer<QTcpSocket>(socket)] {
        if (guarded)
            processBuffer(guarded.data());
    });
}

} // namespace TestSupport
