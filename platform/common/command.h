#pragma once

#include <common/commandattachment.h>
#include <common/commandtype.h>
#include <common/common_global.h>

#include <QMetaType>
#include <QString>

// A command for the gateway handler or another recipient. The queue gives a
// stored command its id; the Utillity builders give every command a fresh
// one, since replies are matched by it.
class COMMON_EXPORT Command
{
public:
    // Recipient name of the gateway handler.
    static constexpr const char *handlerName = "vazoridivo";

    // The fields as one line of text, for the logs. A customer's parameter
    // shows as many "*" as it has characters.
    QString getFields() const;
    // Whether the parameter and an answer that is no gateway text are a
    // customer's values (a transfer number, a phone, a passport, the person
    // a check service searches): those of every command but the few that
    // carry the program's own there (the logo kind of the provider list, the
    // provider id of the vouchers, the file a logo download fills, the
    // version file of an update). A customer's value a request puts into the
    // query of its address is its parameter too.
    bool carriesCustomerValues() const;

    QString id;                    // a UUID text without braces
    CommandType::TypeId type = CommandType::Unknown;
    int runOrder = 1;
    QString params;
    CommandAttachment attachment;  // never stored; null in a command read from the queue
    int extra = 0;                 // never stored; 0 in a command read from the queue
    // Never stored. Set by the HTTP client with a reply: the HTTP status the
    // server answered with; 0 when no server answered (refused, reset,
    // unreachable, timed out, no address). Which server it was, the peer or
    // one on the way, only the peer's reader can tell by the body.
    int httpStatus = 0;
    QString who;                   // sender
    QString whom;                  // recipient
};

Q_DECLARE_METATYPE(Command)
