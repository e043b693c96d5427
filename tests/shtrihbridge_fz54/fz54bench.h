#pragma once

#include "shtrihbridgefz54.h"

#include <support/fakedrivers/bridgefixture.h>
#include <support/fakedrivers/fakeshtrihdriver.h>

#include <QSharedPointer>

// A bridge whose own helpers tests may call.
class ProbedBridge : public ShtrihBridgeFZ54
{
public:
    using ShtrihBridgeBase::callDriverMethod;
    using ShtrihBridgeBase::setDriverProperty;
};

// A fresh bridge on the fake Shtrih-M driver, with the waits recorded and
// the device log kept. Make one per test.
struct Fz54Bench {
    TestSupport::BridgeFixture fixture;
    TestSupport::FakeShtrihDriver driver;
    ProbedBridge bridge;

    // A serial port of that name at that speed, 8N1 without flow control.
    static QSharedPointer<PortSystem::AbstractPort> serialPort(const QString& name, int baudRate)
    {
        const QSharedPointer<PortSystem::AbstractPort> port = TestSupport::serialPort(name, baudRate);
        auto* serial = dynamic_cast<PortSystem::AbstractSerialPort*>(port.data());
        serial->setDataBits(PortSystem::Data8);
        serial->setParity(PortSystem::NoParity);
        serial->setStopBits(PortSystem::OneStop);
        serial->setFlowControl(PortSystem::NoFlowControl);
        return port;
    }

    // Enables the bridge on the COM-driver port, then empties the journal,
    // the log and the recorded waits.
    bool connect(bool withFiscalStorage = true)
    {
        if (!withFiscalStorage)
            driver.set(QStringLiteral("SerialNumber"), QString());
        bridge.setPort(TestSupport::comDriverPort());
        const bool enabled = bridge.enable();
        driver.clearJournal();
        fixture.clear();
        return enabled;
    }

    // What the bridge sent, without the result reads after each method.
    QStringList sent() const { return driver.sent(); }
};
