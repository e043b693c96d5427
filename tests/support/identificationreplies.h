#pragma once

#include <support/fakehandler/fakehandler.h>

#include <common/commandtype.h>
#include <common/fieldlist.h>
#include <common/requestresultcode.h>
#include <gatewire/identificationresult.h>
#include <gatewire/response.h>

#include <QString>

// The gateway's answers to identification commands, handed to the process
// as the handler hands them: through getResponse, the Response going to
// the receiver whose command id matches.
namespace IdentificationReplies {

// A field descriptor as the gateway sends it.
inline Field field(const QString& name, const QString& caption, const QString& type = QStringLiteral("text"),
                   bool required = true)
{
    Field descriptor;
    descriptor.name = name;
    descriptor.caption = caption;
    descriptor.type = type;
    descriptor.required = required;
    return descriptor;
}

// What the gateway asks of a person when no photo is needed, so the
// identification has no image steps.
inline FieldList personFields()
{
    FieldList fields;
    fields << field(QStringLiteral("lname"), QStringLiteral("Last name"))
           << field(QStringLiteral("fname"), QStringLiteral("First name"))
           << field(QStringLiteral("mname"), QStringLiteral("Middle name"), QStringLiteral("text"), false)
           << field(QStringLiteral("phone"), QStringLiteral("Phone"));
    return fields;
}

// A successful reply: the fields still needed and the person id, if any.
inline Response* reply(const FieldList& missing, const QString& personId = QString())
{
    auto* response = new Response;
    response->requestResult.code = RequestResultCode::Success;
    response->requestResult.fatal = false;
    auto* result = new IdentificationResult;
    result->missingFields = missing;
    result->personId = personId;
    response->result = result;
    return response;
}

// A reply whose request failed with code, without a result.
inline Response* failed(RequestResultCode::CodeId code)
{
    auto* response = new Response;
    response->requestResult.code = code;
    return response;
}

// A successful reply that carries no identification element.
inline Response* withoutResult()
{
    auto* response = new Response;
    response->requestResult.code = RequestResultCode::Success;
    response->requestResult.fatal = false;
    return response;
}

// A handler that takes identification commands and leaves them unanswered
// until answer() hands the reply over.
inline void keepIdentificationsWaiting(TestSupport::FakeHandler* handler)
{
    TestSupport::FakeHandler::Answer waiting;
    waiting.state = CommandState::Sent;
    handler->setAnswer(CommandType::Identification, waiting);
}

// The id of the command the handler took last; empty when it took none.
inline QString lastCommandId(const TestSupport::FakeHandler& handler)
{
    const QList<Command> taken = handler.takenCommands();
    return taken.isEmpty() ? QString() : taken.last().id;
}

// Answers the command the handler took last.
inline void answer(TestSupport::FakeHandler* handler, Response* response)
{
    emit handler->getResponse(lastCommandId(*handler), response);
}

} // namespace IdentificationReplies
