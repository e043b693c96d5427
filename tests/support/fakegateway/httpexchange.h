#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

namespace TestSupport {

// One HTTP request as the fake server read it.
struct HttpRequestRecord
{
    QByteArray method;
    QByteArray target;  // as sent: a path, or an absolute URL when it came through a proxy
    QString path;       // the path part of the target
    QList<QPair<QByteArray, QByteArray>> headers;  // in the order sent
    QByteArray body;

    // The value of the header (name compared without regard to case); empty when absent.
    QByteArray header(const QByteArray &name) const;
    // The header names in the order sent.
    QList<QByteArray> headerNames() const;
};

// What the fake server does with one request.
struct HttpReply
{
    enum Delivery {
        Answer,  // the response goes out (after delayMs)
        Drop,    // the connection is closed without a response
        Hang     // nothing ever goes out; the connection stays open
    };

    Delivery delivery = Answer;
    int delayMs = 0;
    int status = 200;
    QByteArray contentType = "text/xml; charset=utf-8";
    QByteArray body;
};

} // namespace TestSupport
