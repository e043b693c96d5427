#pragma once

#include <schemefixture/schemefixture.h>
#include <support/fakehandler/fakehandler.h>
#include <support/identificationreplies.h>

#include <identification/identificationscheme.h>

#include <common/command.h>
#include <common/instanceholder.h>
#include <forms/dialogwidget.h>

#include <QScopedPointer>
#include <QSharedPointer>
#include <QSignalSpy>
#include <QVariantMap>

// One identification on the scheme fixture: the handler keeps the
// identification commands until the test answers them, a process host
// keeps the forms, the ends are recorded. Made in a test's init(), dropped
// in its cleanup().
class IdentificationRun
{
public:
    IdentificationRun()
        : handler(new TestSupport::FakeHandler(nullptr))
        , scheme(new IdentificationScheme)
        , finished(scheme.data(), &OperationFlow::processFinished)
    {
        IdentificationReplies::keepIdentificationsWaiting(handler.data());
        InstanceHolder::instance()->put(QStringLiteral("handler"), handler);
        scheme->setUserId(SchemeTest::operatorId);
        host.attach(scheme.data());
    }

    // The form shown last.
    DialogWidget* form() const { return host.current<DialogWidget>(); }

    // Starts with the input and answers the request for the field list with
    // fields; gives the input form.
    DialogWidget* startWith(const FieldList& fields, const QVariantMap& input = QVariantMap())
    {
        if (!input.isEmpty())
            scheme->setInputData(input);
        const int sent = handler->takenCommands().size();
        if (!scheme->start())
            return nullptr;
        if (handler->takenCommands().size() > sent)
            answer(IdentificationReplies::reply(fields));
        return form();
    }

    // Answers the command the handler took last.
    void answer(Response* response) { IdentificationReplies::answer(handler.data(), response); }

    // The fields the command the handler took last carries.
    FieldList sentFields() const
    {
        const QList<Command> taken = handler->takenCommands();
        const FieldList* fields = taken.isEmpty() ? nullptr : taken.last().attachment.fields();
        return fields ? *fields : FieldList();
    }

    // The process's output as a map.
    QVariantMap output() const { return scheme->getOutputData().toMap(); }

    SchemeTest::SchemeFixture fixture;
    QSharedPointer<TestSupport::FakeHandler> handler;
    SchemeTest::ProcessHost host;
    QScopedPointer<IdentificationScheme> scheme;
    QSignalSpy finished;
};
