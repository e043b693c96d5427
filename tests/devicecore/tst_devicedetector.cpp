/*
 * Runs searches of DeviceDetector over fake ports and devices and checks what it reports: the
 * number of steps returned by scan(), its signals and its log lines. A search pairs devices with
 * ports, and FakeDevice::scanOnCurrentPort() plays one probe, noting its start and end in a
 * ProbeLog. Probes run on other threads, so ProbeLog locks a mutex and the tests wait for signals
 * before they look at results. init() clears the shared ProbeLog and attaches a fresh log
 * appender, which cleanup() takes off again.
 */
#include <support/eventwaits.h>

#include <devicecore/abstractdevice.h>
#include <devicecore/devicedetector.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <portcore/nullport.h>

#include <QMutex>
#include <QSignalSpy>
#include <QThread>
#include <QtTest>

using namespace DeviceCore;

namespace {

// A port that only has a name: the probes of the fake devices never touch it.
class NamedPort : public PortSystem::NullPort
{
public:
    explicit NamedPort(const QString& name) : m_name(name) {}
    QString portName() const { return m_name; }

private:
    QString m_name;
};

// Gives the test's own name of a NamedPort and falls back to name() for other ports. The two
// differ: NamedPort does not override name(), so the detector's log lines show the text of
// NullPort and not P1 or P2.
QString portName(const QSharedPointer<PortSystem::AbstractPort>& port)
{
    const auto* named = dynamic_cast<const NamedPort*>(port.data());
    return named ? named->portName() : port->name();
}

// Every probe of a search, in the order they started, with how many ran on
// one port at the same time.
class ProbeLog
{
public:
    // Counts the probe as running until end() is called with the same port, and keeps the highest
    // count seen. Two probes on P1 at once raise m_maxBusy to 2, while one on P1 and one on P2
    // leave it at 1.
    void begin(const QString& device, const QString& port)
    {
        QMutexLocker locker(&m_mutex);
        m_probes << device + QLatin1Char('@') + port;
        m_busy[port] += 1;
        m_maxBusy = qMax(m_maxBusy, m_busy[port]);
    }
    void end(const QString& port)
    {
        QMutexLocker locker(&m_mutex);
        m_busy[port] -= 1;
    }
    // Call this only while no probe is under way: the end() of a running one would take its port's
    // count from 0 to -1.
    void clear()
    {
        QMutexLocker locker(&m_mutex);
        m_probes.clear();
        m_busy.clear();
        m_maxBusy = 0;
    }
    QStringList probes() const
    {
        QMutexLocker locker(&m_mutex);
        return m_probes;
    }
    int maxBusy() const
    {
        QMutexLocker locker(&m_mutex);
        return m_maxBusy;
    }

private:
    // Mutable because the const readers have to lock it too.
    mutable QMutex m_mutex;
    QStringList m_probes;
    QHash<QString, int> m_busy;
    int m_maxBusy = 0;
};

// A device that answers on the ports it is told, after a probe of a set time
// that a stop cuts short.
class FakeDevice : public AbstractDevice
{
public:
    FakeDevice(const QString& name, DeviceType type, const QStringList& answersOn, int probeMsecs, ProbeLog* log)
        : m_type(type), m_answersOn(answersOn), m_probeMsecs(probeMsecs), m_log(log)
    {
        m_deviceName = name;
    }

    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    DeviceType deviceType() const override { return m_type; }
    QString firmwareVersion() override { return QString(); }
    bool enable() override { return false; }
    void disable() override {}

    // Sleeps in slices of 10 ms and looks at m_stopScan before each, so a stop takes effect after
    // about one slice. A probe of 50 ms makes five slices; one of 0 ms goes straight to its
    // answer.
    bool scanOnCurrentPort() override
    {
        // A stop left over from an earlier search would otherwise cut this probe short.
        m_stopScan = false;
        const QString name = portName(port());
        m_log->begin(deviceName(), name);
        for (int waited = 0; waited < m_probeMsecs && !m_stopScan; waited += 10)
            QThread::msleep(10);
        // A stopped probe reports no answer, even on a port the device is listed to answer on.
        const bool answered = !m_stopScan && m_answersOn.contains(name);
        m_log->end(name);
        return answered;
    }

private:
    DeviceType m_type;
    QStringList m_answersOn;
    int m_probeMsecs;
    // Not owned: the log has to outlive every probe of this device.
    ProbeLog* m_log;
};

using Ports = QList<QSharedPointer<PortSystem::AbstractPort>>;
using Devices = QList<QSharedPointer<AbstractDevice>>;

Ports namedPorts(const QStringList& names)
{
    Ports ports;
    for (const QString& name : names)
        ports << QSharedPointer<NamedPort>::create(name);
    return ports;
}

// The progress signal carries steps and not a running total, so its arguments are added up and
// compared with the number scan() returned.
int progressSum(const QSignalSpy& spy)
{
    int sum = 0;
    for (const QList<QVariant>& arguments : spy)
        sum += arguments.first().toInt();
    return sum;
}

QStringList foundNames(const QSignalSpy& spy)
{
    QStringList names;
    for (const QList<QVariant>& arguments : spy)
        names << arguments.first().value<QSharedPointer<AbstractDevice>>()->deviceName();
    // Finds come from several threads in no fixed order; sorting makes the list comparable.
    names.sort();
    return names;
}

// Probes run on threads of their own, late on a busy machine.
constexpr int searchWait = TestSupport::untilTheTestTimesOut;
// A probe that goes on until the search is stopped.
constexpr int untilStopped = TestSupport::untilTheTestTimesOut;

} // namespace

// A slot ending in _data fills the rows for the test of the same name. Qt Test runs that test once
// for each row, with init() before and cleanup() after it.
class DeviceDetectorTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void nothingToSearch_data();
    void nothingToSearch();
    void oneDevicePerTypeOnItsPort();
    void sameTypeStopsAtFirstFind();
    void foundPortIsLeftAlone();
    void busyPortIsTriedAgain();
    void stopEndsSearch();
    void nothingAnswers();
    void secondSearchWorks();
    void destroyedWhileSearching();

private:
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    ProbeLog m_probes;
};

void DeviceDetectorTest::init()
{
    m_probes.clear();
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
    // Lets debug lines through as well, which destroyedWhileSearching() looks for.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->setLevel(Log4Qt::Level::ALL_INT);
}

void DeviceDetectorTest::cleanup()
{
    // The logger lives on between tests, so an appender left attached would go on collecting the
    // lines of later ones.
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

void DeviceDetectorTest::nothingToSearch_data()
{
    QTest::addColumn<int>("portCount");
    QTest::addColumn<int>("deviceCount");
    QTest::addColumn<QString>("line");
    QTest::newRow("no ports") << 0 << 1 << "DeviceDetector: STOP SCAN. PORTS IS EMPTY";
    QTest::newRow("no devices") << 2 << 0 << "DeviceDetector: STOP SCAN. DEVICES IS EMPTY";
}

// An empty search is told by the return value 0 and its log lines alone; neither finished nor
// progress is emitted for it.
void DeviceDetectorTest::nothingToSearch()
{
    QFETCH(int, portCount);
    QFETCH(int, deviceCount);
    QFETCH(QString, line);
    ProbeLog log;
    // mid(0, 0) gives no names at all and mid(0, 2) gives both, so the row's count decides how
    // many ports there are.
    Ports ports = namedPorts(QStringList{"P1", "P2"}.mid(0, portCount));
    Devices devices;
    for (int i = 0; i < deviceCount; ++i)
        devices << QSharedPointer<FakeDevice>::create("D", AbstractDevice::Printer, QStringList(), 0, &log);

    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy progress(&detector, SIGNAL(progress(int)));
    QCOMPARE(detector.scan(ports, devices), 0);
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT), (QStringList{"DeviceDetector: START SCAN", line}));
    // No search runs that could end or step later: the next one starts.
    Ports port = namedPorts({"P1"});
    Devices device{QSharedPointer<FakeDevice>::create("D", AbstractDevice::Printer, QStringList(), 0, &log)};
    QCOMPARE(detector.scan(port, device), 1);
    QCOMPARE(finished.count(), 0);
    QCOMPARE(progress.count(), 0);
}

void DeviceDetectorTest::oneDevicePerTypeOnItsPort()
{
    Ports ports = namedPorts({"P1", "P2", "P3"});
    Devices devices{
        QSharedPointer<FakeDevice>::create("Printer", AbstractDevice::Printer, QStringList{"P2"}, 50, &m_probes),
        QSharedPointer<FakeDevice>::create("Modem", AbstractDevice::Modem, QStringList{"P3"}, 50, &m_probes),
    };
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy progress(&detector, SIGNAL(progress(int)));
    QSignalSpy detected(&detector, SIGNAL(deviceDetected(QSharedPointer<DeviceCore::AbstractDevice>)));

    // Two devices on three ports make 2 x 3 = 6 steps.
    QCOMPARE(detector.scan(ports, devices), 6);
    QVERIFY(finished.wait(searchWait));
    QCOMPARE(progressSum(progress), 6);
    QCOMPARE(foundNames(detected), (QStringList{"Modem", "Printer"}));
    QCOMPARE(portName(devices.at(0)->port()), QStringLiteral("P2"));
    QCOMPARE(portName(devices.at(1)->port()), QStringLiteral("P3"));
    // Both devices are offered the same three ports, yet no port may have two probes at the same
    // time.
    QCOMPARE(m_probes.maxBusy(), 1);

    const QStringList info = m_log->messages(Log4Qt::Level::INFO_INT);
    QVERIFY(info.contains(QStringLiteral("DeviceDetector: FINDED DEVICES:")));
    QVERIFY(info.contains(QStringLiteral("Scanner: Printer SUCCESS start on port NullPort)")));
    QVERIFY(info.contains(QStringLiteral("DeviceDetector: %1").arg(devices.at(0)->toString())));
}

// Both printers answer on every port, so the first find settles the type and a second one must not
// be reported. Progress still has to add up to 2 x 3 = 6, which takes in the steps the find made
// needless.
void DeviceDetectorTest::sameTypeStopsAtFirstFind()
{
    Ports ports = namedPorts({"P1", "P2", "P3"});
    Devices devices{
        QSharedPointer<FakeDevice>::create("Quick", AbstractDevice::Printer, QStringList{"P1", "P2", "P3"}, 100, &m_probes),
        QSharedPointer<FakeDevice>::create("Slow", AbstractDevice::Printer, QStringList{"P1", "P2", "P3"}, 100, &m_probes),
    };
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy progress(&detector, SIGNAL(progress(int)));
    QSignalSpy detected(&detector, SIGNAL(deviceDetected(QSharedPointer<DeviceCore::AbstractDevice>)));

    QCOMPARE(detector.scan(ports, devices), 6);
    QVERIFY(finished.wait(searchWait));
    QCOMPARE(detected.count(), 1);
    QCOMPARE(progressSum(progress), 6);
}

void DeviceDetectorTest::foundPortIsLeftAlone()
{
    // Both would answer on P1: whichever takes it first is found there, and
    // the other never probes it.
    Ports ports = namedPorts({"P1"});
    // The types differ on purpose: the second device is kept off by the port being taken, not by
    // its type having been found.
    Devices devices{
        QSharedPointer<FakeDevice>::create("A", AbstractDevice::Printer, QStringList{"P1"}, 300, &m_probes),
        QSharedPointer<FakeDevice>::create("B", AbstractDevice::BarScanner, QStringList{"P1"}, 300, &m_probes),
    };
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy progress(&detector, SIGNAL(progress(int)));
    QSignalSpy detected(&detector, SIGNAL(deviceDetected(QSharedPointer<DeviceCore::AbstractDevice>)));

    QCOMPARE(detector.scan(ports, devices), 2);
    QVERIFY(finished.wait(searchWait));
    QCOMPARE(detected.count(), 1);
    QCOMPARE(m_probes.probes().size(), 1);
    // The device that never probed still counts its step: one port x two devices = 2.
    QCOMPARE(progressSum(progress), 2);
}

// Neither device answers, so both have to probe P1. Probes of 300 ms make it likely that the
// second device meets the port in use; it must then come back later instead of dropping the port.
void DeviceDetectorTest::busyPortIsTriedAgain()
{
    Ports ports = namedPorts({"P1"});
    Devices devices{
        QSharedPointer<FakeDevice>::create("A", AbstractDevice::Printer, QStringList(), 300, &m_probes),
        QSharedPointer<FakeDevice>::create("B", AbstractDevice::Modem, QStringList(), 300, &m_probes),
    };
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QCOMPARE(detector.scan(ports, devices), 2);
    QVERIFY(finished.wait(searchWait));

    QStringList probes = m_probes.probes();
    probes.sort();
    QCOMPARE(probes, (QStringList{"A@P1", "B@P1"}));
    QCOMPARE(m_probes.maxBusy(), 1);
}

void DeviceDetectorTest::stopEndsSearch()
{
    Ports ports = namedPorts({"P1", "P2", "P3", "P4"});
    // Probes that only the stop ends.
    Devices devices{
        QSharedPointer<FakeDevice>::create("A", AbstractDevice::Printer, QStringList(), untilStopped, &m_probes),
        QSharedPointer<FakeDevice>::create("B", AbstractDevice::Modem, QStringList(), untilStopped, &m_probes),
    };
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy progress(&detector, SIGNAL(progress(int)));
    QCOMPARE(detector.scan(ports, devices), 8);
    // Waits until a probe is really running, so that the stop has something to cut short.
    QTRY_VERIFY_WITH_TIMEOUT(m_probes.probes().size() >= 1, searchWait);
    detector.stopScan();

    QVERIFY(finished.wait(searchWait));
    QCOMPARE(progressSum(progress), 8);
    // Of the eight planned steps (2 x 4) at most two may have begun as probes; the rest are still
    // counted in the progress.
    QVERIFY(m_probes.probes().size() <= 2);
    QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT).contains(QStringLiteral("DeviceDetector: STOPING SCAN")));
}

void DeviceDetectorTest::nothingAnswers()
{
    Ports ports = namedPorts({"P1", "P2"});
    Devices devices{QSharedPointer<FakeDevice>::create("A", AbstractDevice::Printer, QStringList(), 10, &m_probes)};
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy detected(&detector, SIGNAL(deviceDetected(QSharedPointer<DeviceCore::AbstractDevice>)));
    QCOMPARE(detector.scan(ports, devices), 2);
    QVERIFY(finished.wait(searchWait));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(detected.count(), 0);
    const QStringList info = m_log->messages(Log4Qt::Level::INFO_INT);
    QVERIFY(info.contains(QStringLiteral("DeviceDetector: DEVICES NOT FOUND")));
    // One error for each port tried. The two lines are alike because both ports give the same
    // name().
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             (QStringList{"Scanner: A FAIL start on port NullPort)", "Scanner: A FAIL start on port NullPort)"}));
}

// Uses one detector and one device for two searches. The second is offered only P8 and P9, so a
// result left over from the first, P1, cannot pass for a new find.
void DeviceDetectorTest::secondSearchWorks()
{
    auto device = QSharedPointer<FakeDevice>::create("A", AbstractDevice::Printer, QStringList{"P1", "P9"}, 10, &m_probes);
    Devices devices{device};
    DeviceDetector detector;
    QSignalSpy finished(&detector, SIGNAL(finished()));
    QSignalSpy detected(&detector, SIGNAL(deviceDetected(QSharedPointer<DeviceCore::AbstractDevice>)));

    Ports first = namedPorts({"P1"});
    QCOMPARE(detector.scan(first, devices), 1);
    QVERIFY(finished.wait(searchWait));
    QCOMPARE(detected.count(), 1);

    Ports second = namedPorts({"P8", "P9"});
    // Made after the first search, so it adds up only the steps of the second.
    QSignalSpy progress(&detector, SIGNAL(progress(int)));
    QCOMPARE(detector.scan(second, devices), 2);
    QVERIFY(finished.wait(searchWait));
    // This spy has listened since the first search: one find from each makes 2.
    QCOMPARE(detected.count(), 2);
    QCOMPARE(portName(device->port()), QStringLiteral("P9"));
    QCOMPARE(progressSum(progress), 2);
}

void DeviceDetectorTest::destroyedWhileSearching()
{
    Ports ports = namedPorts({"P1", "P2"});
    auto device =
        QSharedPointer<FakeDevice>::create("A", AbstractDevice::Printer, QStringList(), untilStopped, &m_probes);
    Devices devices{device};
    {
        // The inner block ends while the probe is still running, so destroying the detector has to
        // end the search. A probe left to itself would go on until the test times out.
        DeviceDetector detector;
        QCOMPARE(detector.scan(ports, devices), 2);
        // With a single device only one probe runs at a time, and it does not end by itself, so
        // the count stays at 1.
        QTRY_VERIFY_WITH_TIMEOUT(m_probes.probes().size() == 1, searchWait);
        // A new search is refused while this one runs.
        QCOMPARE(detector.scan(ports, devices), 0);
    }
    QVERIFY(m_log->messages(Log4Qt::Level::DEBUG_INT).contains(QStringLiteral("Scanner: I'am Deleted")));
}

QTEST_MAIN(DeviceDetectorTest)
#include "tst_devicedetector.moc"
