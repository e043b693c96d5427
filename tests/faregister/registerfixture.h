#pragma once

#include <faregister/faregister.h>
#include <faregister/kitcodec.h>
#include <faregister/kitrules.h>
#include <support/eventwaits.h>
#include <support/ptypair.h>
#include <support/recordingserialport.h>
#include <support/simulatedkitregister.h>

#include <common/settingkey.h>
#include <portcore/abstractserialport.h>
#include <portcore/portsfactory.h>
#include <settings/inisetting.h>

#include <QScopedPointer>
#include <QSharedPointer>
#include <QStringList>
#include <QTemporaryDir>
#include <QtTest>

// What the register tests start each function from: a Terminal-FA register
// simulated on a pseudo-terminal, a FaRegister on a serial port named
// "ttyKIT" opened at the pty, its log lines, and a settings file of its own
// under a writable folder of the test. init() calls openRegister(),
// cleanup() closeRegister().
class RegisterFixture : public QObject
{
protected:
    static constexpr quint8 GetStatus = 0x01;
    static constexpr quint8 RomVersion = 0x03;
    static constexpr quint8 GetModel = 0x04;
    static constexpr quint8 FiscalStorage = 0x08;
    static constexpr quint8 ConfigVersion = 0x0B;
    static constexpr quint8 Cancel = 0x10;
    static constexpr quint8 SessionInfo = 0x20;
    static constexpr quint8 BeginOpenSession = 0x21;
    static constexpr quint8 OpenSession = 0x22;
    static constexpr quint8 BeginCheck = 0x23;
    static constexpr quint8 CloseCheck = 0x24;
    static constexpr quint8 BeginCloseSession = 0x29;
    static constexpr quint8 CloseSession = 0x2A;
    static constexpr quint8 CheckPosition = 0x2B;
    static constexpr quint8 AgentData = 0x2C;
    static constexpr quint8 PaymentData = 0x2D;
    static constexpr quint8 UnsentCount = 0x32;
    static constexpr quint8 Cut = 0x62;
    static constexpr quint8 AddToBuffer = 0x64;
    static constexpr quint8 PrintBuffer = 0x65;
    static constexpr quint8 PrinterSettings = 0x78;
    static constexpr quint8 TotalSumm = 0xB0;
    static constexpr quint8 SessionReport = 0xB2;

    void openRegister()
    {
        m_home.reset(new QTemporaryDir);
        qputenv("TELLARY_HOME", m_home->path().toLocal8Bit());
        m_pty.reset(new PtyPair);
        QVERIFY(m_pty->isValid());
        m_register.reset(new SimulatedKitRegister(*m_pty));
        m_line = new RecordingSerialPort(QStringLiteral("ttyKIT"), m_pty->slavePath());
        // The driver's waits and clock follow the register, never the wall
        // clock.
        m_line->paceBy(*m_pty, [this](int msecs) {
            if (m_device)
                m_device->passTime(msecs);
        });
        m_port.reset(m_line);
        serialPort()->setBaudRate(PortSystem::Baud115200);
        serialPort()->setDataBits(PortSystem::Data8);
        serialPort()->setParity(PortSystem::NoParity);
        serialPort()->setStopBits(PortSystem::OneStop);
        serialPort()->setFlowControl(PortSystem::NoFlowControl);
        newDevice();
        m_device->stopClock();
    }

    // A FaRegister of its own on the port, as a new run of the program has:
    // it knows nothing of what the one before did.
    void newDevice()
    {
        if (m_device)
            m_device->disable();
        m_device.reset(new FaRegister);
        m_device->setPort(m_port);
        m_log.clear();
        QVERIFY(connect(m_device.data(), &FaRegister::logMessage, this, [this](QString line) { m_log << line; }));
        // Every test meets the register afresh, whenever the last one asked it.
        m_device->forgetKktStatus();
    }

    void closeRegister()
    {
        QCOMPARE(m_register->badFrames(), 0);
        m_device.reset();
        m_port.reset();
        m_line = nullptr;
        m_register.reset();
        m_pty.reset();
        m_home.reset();
    }

    // Enables the register and forgets what that exchanged; the next status
    // query asks the register, as a second later.
    void enableRegister()
    {
        m_device->forgetKktStatus();
        QVERIFY(m_device->enable());
        QVERIFY(m_register->waitForRequests(4, TestSupport::untilTheTestTimesOut));
        m_register->clearLog();
        m_log.clear();
        m_device->forgetKktStatus();
    }

    // The register's longest answer time goes by: no answer of a request
    // sent before can come any more.
    void lateAnswersOver()
    {
        m_device->passTime(int(std::chrono::milliseconds(KIT::AnswerMatcher::longestAnswerTime).count()) + 1);
    }

    // How often the driver waited on a silent line until its wait ran out.
    int waitsRunOut() const { return m_line->waitsRunOut; }

    PortSystem::AbstractSerialPort* serialPort() const
    {
        return dynamic_cast<PortSystem::AbstractSerialPort*>(m_port.data());
    }

    void storeSetting(SettingKey::Id id, const QString& value)
    {
        IniSetting settings;
        QVERIFY(settings.storeValue(id, value));
    }

    static QByteArray hex(const char* text) { return QByteArray::fromHex(QByteArray(text)); }

    QList<quint8> sent() const { return m_register->commands(); }

    // The lines of the log that report failures.
    QStringList errorLines() const
    {
        QStringList lines;
        for (const QString& line : m_log) {
            if (line.startsWith(QLatin1String("Error")))
                lines << line;
        }
        return lines;
    }

    QScopedPointer<QTemporaryDir> m_home;
    QScopedPointer<PtyPair> m_pty;
    QScopedPointer<SimulatedKitRegister> m_register;
    QSharedPointer<PortSystem::AbstractPort> m_port;
    RecordingSerialPort* m_line = nullptr;
    QScopedPointer<FaRegister> m_device;
    QStringList m_log;
};
