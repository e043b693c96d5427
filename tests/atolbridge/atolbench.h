#pragma once

#include "atolbridge.h"

#include <support/fakedrivers/bridgefixture.h>
#include <support/fakedrivers/fakeatoldriver.h>

#include <QScopedPointer>
#include <QSettings>
#include <QSharedPointer>

// A bridge whose own helpers tests may call.
class ProbedAtol : public AtolBridge
{
public:
    using AtolBridge::callDriverMethod;
    using AtolBridge::setDriverProperty;
    using AtolBridge::setMode;
};

// A fresh ATOL bridge on the fake driver, with the device log kept. The
// bridge is made on first use, so that "devices.conf" can be written first.
// Make one per test.
struct AtolBench {
    TestSupport::BridgeFixture fixture;
    TestSupport::FakeAtolDriver driver;

    ProbedAtol& bridge()
    {
        if (!m_bridge)
            m_bridge.reset(new ProbedAtol);
        return *m_bridge;
    }

    // The extra models of "devices.conf", one key each.
    void writeDevicesConf(const QStringList& values)
    {
        QSettings file(fixture.filePath(QStringLiteral("devices.conf")), QSettings::IniFormat);
        file.beginGroup(QStringLiteral("AtolBridge"));
        for (int i = 0; i < values.size(); ++i)
            file.setValue(QStringLiteral("model%1").arg(i), values.at(i));
        file.endGroup();
    }

    // Enables the bridge with the driver's settings, then empties the
    // journal and the log.
    bool connect()
    {
        bridge().setPort(TestSupport::comDriverPort());
        const bool enabled = bridge().enable();
        driver.clearJournal();
        fixture.clear();
        return enabled;
    }

    // Everything the bridge did to the driver but reading the result code.
    QStringList record() const
    {
        QStringList texts = driver.trace();
        texts.removeAll(QStringLiteral("read ResultCode"));
        return texts;
    }

private:
    QScopedPointer<ProbedAtol> m_bridge;
};
