#pragma once

#include <gatewire/gatewire_global.h>
#include <gatewire/requestresult.h>

#include <common/command.h>
#include <common/commandtype.h>

#include <QObject>
#include <QString>

class AbstractResponseResult;

// One parsed gateway reply: its GUID and signature as sent, the outcome of
// the request, and the data object made for the command type, which the
// Response owns (deleting the Response deletes it). Whoever holds the
// Response last deletes it.
class GATEWIRE_EXPORT Response : public QObject
{
    Q_OBJECT

public:
    // Empty texts, no data object, request result code 8 and fatal.
    Response();
    ~Response() override;

    // Parses one reply for a command of the given type; called once. False
    // for a text that is no "response" document, an incomplete "result", a
    // data element the type has no class for, or one its class rejects (the
    // rejected object stays in `result`).
    bool init(CommandType::TypeId type, QString reply);
    QString print(QString prefix);

    QString guid;
    RequestResult requestResult;
    AbstractResponseResult* result = nullptr;  // owned
    QString signature;

signals:
    void complete(Command, QString);

private:
    Q_DISABLE_COPY(Response)

    bool m_parsing = false;
};
