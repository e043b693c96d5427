#pragma once

#include "fakeautomationdriver.h"

#include <QHash>
#include <QList>
#include <QVariantHash>

namespace TestSupport {

// The Shtrih-M driver "AddIn.Drvfr" over a register that behaves as one:
// opening a check puts it in mode 8, closing or cancelling it back in 2,
// opening a session opens it, a Z report closes it. The driver keeps its
// logical devices (connection profiles) and answers for them; the cash
// registers give what cashRegisters holds. Everything else is the property
// bag and the scripts of FakeAutomationDriver.
class FakeShtrihDriver : public FakeAutomationDriver
{
public:
    FakeShtrihDriver();

    // A logical device: "LDNumber", "LDName", "LDComNumber", "LDBaudrate",
    // "LDComputerName", "LDTimeout", "LDConnectionType".
    static QVariantHash logicalDevice(int number, const QString& name, int comNumber, int baudRateCode);
    void setLogicalDevices(const QList<QVariantHash>& devices, int activeIndex);
    QList<QVariantHash> logicalDevices() const { return m_logicalDevices; }
    int activeLogicalDevice() const { return m_activeIndex; }

    // Register number to "ContentsOfCashRegister" (ten-thousandths).
    QHash<int, qint64> cashRegisters;

protected:
    void perform(const QString& method, const QVariantList& arguments) override;

private:
    QList<QVariantHash> m_logicalDevices;
    int m_activeIndex = 0;
};

} // namespace TestSupport
