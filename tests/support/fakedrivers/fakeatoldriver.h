#pragma once

#include "fakeautomationdriver.h"

#include <QHash>

namespace TestSupport {

// The ATOL driver "AddIn.FPrnM45" over a register that behaves as one:
// opening a check sets "CheckState" 1, closing or cancelling it 0, opening a
// session opens it and a Z report closes it. Every property write leaves a
// result too: success unless refuseWrite() says otherwise. Properties are
// read by their bare names.
class FakeAtolDriver : public FakeAutomationDriver
{
public:
    FakeAtolDriver();

    // Every later write of that property fails with this result.
    void refuseWrite(const QString& property, int code, const QString& description);

protected:
    void perform(const QString& method, const QVariantList& arguments) override;
    void afterWrite(const QString& name, const QVariant& value) override;

private:
    QHash<QString, Result> m_refusedWrites;
};

} // namespace TestSupport
