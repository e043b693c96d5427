#pragma once

#include <operationflow/operationflow.h>

// Identifies a client for the flows that need one (money transfer pay-out
// and creation): runs the "identification" process with its own input data
// and succeeds only when the gateway named the person (a non-empty
// "PersonId"). The output is the input data with the identification's
// output laid over it, also on failure.
class IdentityCheckProcess : public OperationFlow
{
    Q_OBJECT

public:
    explicit IdentityCheckProcess(QObject* parent = nullptr);
    ~IdentityCheckProcess() override;

    // Asks for the identification; without one the run ends in failure on
    // the next pass of the event loop.
    bool start() override;
    // Stops a running identification too.
    bool stop() override;
    void startSubProcess() override;
    void finishSubProcess(bool isSuccess) override;

private:
    void finish(bool identified);

    bool m_identificationStarted = false;
};
