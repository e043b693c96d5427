#pragma once

#include <common/command.h>

#include <QString>

// One queued request of the HTTP client.
struct ReqStruct
{
    enum State {
        Queued = 0,
        Sent = 1,
        Answered = 2,
        Failed = 3
    };

    Command command;      // a copy of the caller's command; listeners receive it
    qint32 requestId = 0; // 0 until sent
    QString body;         // empty for a GET
    QString url;
    qint32 state = Queued;
    qint32 isGet = 0;
};
