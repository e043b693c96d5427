/*
 * Checks how an automation object binds to a driver by ProgID and how its calls turn into method
 * calls, property writes and property reads. A fake driver registers itself under a test ProgID
 * while it exists and journals what reaches it; the tests compare that journal with what they
 * asked for. Registration is shared by the whole process, so each test owns its fake through a
 * scoped pointer, and the next test starts with an empty registry. The last test covers the
 * replaceable sleep function.
 */
#include <support/fakedrivers/fakeautomationdriver.h>

#include <com/automationdriver.h>
#include <com/axobject.h>
#include <com/comruntime.h>
#include <com/driverregistry.h>

#include <QtTest>

#include <memory>

using Com::AxObject;
using TestSupport::DriverEvent;
using TestSupport::FakeAutomationDriver;

namespace {

const QString progId = QStringLiteral("Test.Driver");

// The caller owns the result, and creating it is enough to register the ProgID. The two names are
// the properties that carry a call's outcome. The list tells the fake which names are methods, so
// that a bare "Report" is recorded as a call and not as a property read.
FakeAutomationDriver* makeDriver()
{
    return new FakeAutomationDriver(progId, QStringLiteral("ResultCode"), QStringLiteral("ResultText"),
                                    {QStringLiteral("Connect"), QStringLiteral("Report"), QStringLiteral("SetPrice")});
}

} // namespace

class AxObjectTest : public QObject
{
    Q_OBJECT

private slots:
    void nothingRegisteredBindsNothing();
    void unboundObjectDoesNothing();
    void dynamicCallForms_data();
    void dynamicCallForms();
    void propertyAccess();
    void bindingAndClearing();
    void registryReplacesAndForgets();
    void scriptedResultsAndEffects();
    void sleepHook();
};

// Must run with no fake alive. Binding to an unknown ProgID fails quietly, through setControl() as
// well as through the constructor, and leaves the control name empty.
void AxObjectTest::nothingRegisteredBindsNothing()
{
    AxObject driver;
    QVERIFY(!driver.setControl(QStringLiteral("AddIn.Drvfr")));
    QVERIFY(driver.isNull());
    QVERIFY(driver.control().isEmpty());
    AxObject atDriver(QStringLiteral("AddIn.FPrnM45"));
    QVERIFY(atDriver.isNull());
    QCOMPARE(Com::CoInitialize(nullptr), 0L);
    Com::CoUninitialize();
}

// A driver is registered here, yet the object was never bound to it. Calls must return an invalid
// QVariant and leave the fake with neither a journal entry nor a binding.
void AxObjectTest::unboundObjectDoesNothing()
{
    QScopedPointer<FakeAutomationDriver> fake(makeDriver());
    AxObject driver;
    QVERIFY(!driver.dynamicCall("Connect()").isValid());
    QVERIFY(!driver.dynamicCall("Port", 3).isValid());
    QVERIFY(!driver.property("ResultCode").isValid());
    QVERIFY(!driver.setProperty("Port", 3));
    QVERIFY(fake->journal().isEmpty());
    QCOMPARE(fake->bindCount(), 0);
}

// The same function serves three purposes. Parentheses or a known method name make a call, a name
// with a valid value is a property write, and a name with an invalid QVariant is a read. A
// QVariant holding a null QString is itself valid, so it still writes.
void AxObjectTest::dynamicCallForms_data()
{
    QTest::addColumn<QString>("function");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("recorded");
    QTest::newRow("method") << "Connect()" << QVariant() << "Connect()";
    QTest::newRow("one-argument setter") << "SetPrice(double)" << QVariant(12.5) << "SetPrice(double) 12.5";
    QTest::newRow("property write") << "Port" << QVariant(3) << "Port = 3";
    QTest::newRow("null text is still a write") << "Caption" << QVariant(QString()) << "Caption = ";
    QTest::newRow("property read") << "Port" << QVariant() << "read Port";
    QTest::newRow("bare method name") << "Report" << QVariant() << "Report";
}

void AxObjectTest::dynamicCallForms()
{
    QFETCH(QString, function);
    QFETCH(QVariant, value);
    QFETCH(QString, recorded);
    QScopedPointer<FakeAutomationDriver> fake(makeDriver());
    AxObject driver(progId);
    QVERIFY(!driver.isNull());

    // The temporary from toLatin1() lives until the end of this statement, so the pointer stays
    // valid during the call.
    driver.dynamicCall(function.toLatin1().constData(), value);

    QCOMPARE(fake->trace(), QStringList{recorded});
}

void AxObjectTest::propertyAccess()
{
    QScopedPointer<FakeAutomationDriver> fake(makeDriver());
    AxObject driver(progId);
    QVERIFY(driver.setProperty("Port", 7));
    QCOMPARE(driver.property("Port").toInt(), 7);
    QCOMPARE(driver.dynamicCall("Port").toInt(), 7);
    // An empty name is refused before it gets to the driver, so the trace below has no entry for
    // it.
    QVERIFY(!driver.setProperty("", 1));
    QCOMPARE(fake->trace(), (QStringList{"Port = 7", "read Port", "read Port"}));
    QCOMPARE(fake->written(QStringLiteral("Port")), QVariantList{7});
}

void AxObjectTest::bindingAndClearing()
{
    QScopedPointer<FakeAutomationDriver> fake(makeDriver());
    AxObject driver;
    QVERIFY(driver.setControl(QStringLiteral("test.driver")));
    // ProgIDs match without regard to case, but the control keeps the spelling it was given.
    // Binding again with progId therefore counts as the same control, and the bind count stays 1.
    QCOMPARE(driver.control(), QStringLiteral("test.driver"));
    // The control already bound keeps its instance.
    QVERIFY(driver.setControl(progId));
    QCOMPARE(fake->bindCount(), 1);

    driver.clear();
    QVERIFY(driver.isNull());
    QVERIFY(driver.control().isEmpty());
    QVERIFY(driver.setControl(progId));
    QCOMPARE(fake->bindCount(), 2);

    // Another ProgID that nobody installed leaves the object unbound.
    QVERIFY(!driver.setControl(QStringLiteral("Other.Driver")));
    // A failed bind also gives up the control held before; the object does not fall back to the
    // earlier driver.
    QVERIFY(driver.isNull());
}

// The latest registration under a ProgID wins. When that fake goes, the ProgID is free again even
// though the first fake is still alive: the earlier registration does not come back.
void AxObjectTest::registryReplacesAndForgets()
{
    QVERIFY(!Com::DriverRegistry::isRegistered(progId));
    {
        QScopedPointer<FakeAutomationDriver> first(makeDriver());
        QScopedPointer<FakeAutomationDriver> second(makeDriver());
        QVERIFY(Com::DriverRegistry::isRegistered(progId));
        AxObject driver(progId);
        driver.dynamicCall("Connect()");
        QCOMPARE(first->bindCount(), 0);
        QCOMPARE(second->calls(), QStringList{"Connect()"});
        // A fake unregisters its ProgID when it goes.
        second.reset();
        QVERIFY(!Com::DriverRegistry::isRegistered(progId));
    }
    QVERIFY(!Com::DriverRegistry::create(progId));
}

void AxObjectTest::scriptedResultsAndEffects()
{
    QScopedPointer<FakeAutomationDriver> fake(makeDriver());
    // Results are keyed by the full form "Connect()", while effects and the action use the bare
    // name.
    fake->setResults(QStringLiteral("Connect()"), {{-1, QStringLiteral("No link")}, {0, QString()}});
    fake->setEffects(QStringLiteral("Connect"), {{{"Mode", 4}}, {{"Mode", 5}}, {{"Mode", 0}}});
    int actions = 0;
    fake->onCall(QStringLiteral("Connect"), [&actions]() { ++actions; });
    AxObject driver(progId);

    driver.dynamicCall("Connect()");
    QCOMPARE(driver.property("ResultCode").toInt(), -1);
    QCOMPARE(driver.property("ResultText").toString(), QStringLiteral("No link"));
    // The first call failed with -1, so it used up no effect and Mode was never set.
    QVERIFY(!driver.property("Mode").isValid());
    QCOMPARE(actions, 1);

    // Results go one per call and effects one per successful call; the
    // last ones stay.
    QList<int> modes;
    for (int i = 0; i < 4; ++i) {
        driver.dynamicCall("Connect()");
        QCOMPARE(driver.property("ResultCode").toInt(), 0);
        modes << driver.property("Mode").toInt();
    }
    // Four successful calls take the effects 4, 5 and 0 in turn, and the fourth repeats the last
    // one.
    QCOMPARE(modes, (QList<int>{4, 5, 0, 0}));
    // The action runs on failed calls too: one failure and four successes make 5.
    QCOMPARE(actions, 5);
    QCOMPARE(fake->callCount(QStringLiteral("Connect()")), 5);
    QCOMPARE(fake->journal().first().kind, DriverEvent::Call);
}

void AxObjectTest::sleepHook()
{
    QList<int> waits;
    const Com::SleepHook previous = Com::setSleepHook([&waits](int msecs) { waits << msecs; });
    Com::sleep(300);
    Com::sleep(1000);
    // The former hook goes back before any check can end the test, because the test's own hook
    // refers to the local list. The call returns the hook it replaced.
    const Com::SleepHook mine = Com::setSleepHook(previous);
    QCOMPARE(waits, (QList<int>{300, 1000}));
    QVERIFY(mine);
    // Without a hook the wait is real; a zero wait returns at once.
    Com::sleep(0);
    QCOMPARE(waits.size(), 2);
}

QTEST_GUILESS_MAIN(AxObjectTest)
#include "tst_axobject.moc"
