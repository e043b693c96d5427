#pragma once

#include <operationflow/operationflow.h>

#include <QList>
#include <QVariantMap>

namespace SchemeTest {

// Stands for the "checkidentification" process: it asks nobody and answers
// on the next pass of the event loop, either with the client it identified
// (the input merged with "fname", "lname", "mname", "phone" and "PersonId")
// or with failure. Leaving it out of the registry stands for a program
// that has no such process.
class FakeIdentificationCheck : public OperationFlow
{
    Q_OBJECT

public:
    bool start() override;
    bool stop() override;

    bool succeed = true;
    // What an identified client answers with.
    QVariantMap client{{QStringLiteral("fname"), QStringLiteral("Ivan")},
                       {QStringLiteral("lname"), QStringLiteral("Petrov")},
                       {QStringLiteral("mname"), QStringLiteral("Sergeevich")},
                       {QStringLiteral("phone"), QStringLiteral("9161234567")},
                       {QStringLiteral("PersonId"), QStringLiteral("P-1001")}};
    // The input of every start, in order.
    QList<QVariantMap> inputs;
    // The runs it has answered, stopped or not.
    int answered = 0;

private:
    void finish();
};

} // namespace SchemeTest
