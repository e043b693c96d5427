#pragma once

#include "heldport.h"
#include "httpexchange.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>
#include <memory>

namespace TestSupport {

// A small HTTP/1.1 server on 127.0.0.1 for tests: requests with a
// Content-Length body, kept-alive connections answered one request at a
// time, each request handed to the handler, whose reply says what goes back
// (or that the connection is dropped or left hanging). Runs on the thread
// that owns it, so tests must let the event loop run.
class FakeHttpServer : public QObject
{
    Q_OBJECT

public:
    using Handler = std::function<HttpReply(const HttpRequestRecord &)>;

    explicit FakeHttpServer(Handler handler, QObject *parent = nullptr);
    ~FakeHttpServer() override;

    // Port 0 lets the system choose one; the port refuse() held is taken
    // back as it is.
    bool listen(quint16 port = 0);
    // The port of the last listen(), also while closed.
    quint16 port() const;
    // Stops listening and closes every connection, hanging ones included:
    // connections are refused, open ones reset.
    void close();
    // As close(), the port held meanwhile, so that no other server (another
    // test's, run beside this one) is given it until listen() takes it back.
    void refuse();
    // Answers the oldest request left hanging whose connection is still
    // open, as a late reply; false when there is none.
    bool answerHanging(const HttpReply &reply);

private:
    struct Connection
    {
        QByteArray buffer;
        bool busy = false;  // a response is pending or will never come
    };

    void onNewConnection();
    void processBuffer(QTcpSocket *socket);
    void deliver(QTcpSocket *socket, const HttpReply &reply, bool keepAlive);
    void write(QTcpSocket *socket, const HttpReply &reply, bool keepAlive);

    Handler m_handler;
    QTcpServer m_server;
    quint16 m_port = 0;
    // The port while refuse() holds it.
    std::unique_ptr<HeldPort> m_held;
    QHash<QTcpSocket *, Connection> m_connections;
    // Requests left hanging, oldest first, with whether to keep their connection alive.
    QList<QPair<QPointer<QTcpSocket>, bool>> m_hanging;
};

} // namespace TestSupport
