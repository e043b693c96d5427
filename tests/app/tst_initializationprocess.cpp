/*
 * Runs InitializationProcess against device settings held in memory and checks the result it
 * reports through processFinished, along with the texts on its form. Each case calls start(),
 * takes the form from initWidget() and then lets the event loop bring the cash handler's answer,
 * presses a button or lets the wait run out. The device settings and the log appender are
 * installed once in objects that outlive a case, so init() empties both before each one. The cases
 * delete the form themselves.
 */
#include "startup/initializationprocess.h"

#include <support/eventwaits.h>
#include <support/fakesettings.h>

#include <common/instanceholder.h>
#include <devicecore/abstractmanagerdevicesettings.h>
#include <devicecore/devicesmanager.h>
#include <forms/dialogwidget.h>
#include <frontpanel/cashhandler.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QPushButton>
#include <QtTest>

namespace {

// Device settings kept in memory: one group per device id.
class MemoryDeviceSettings : public DeviceCore::AbstractManagerDeviceSettings
{
public:
    QHash<QString, QHash<QString, QString>> groups;

    QStringList loadDevices() override { return groups.keys(); }
    void removeDevice(const QString& name) override { groups.remove(name); }
    // The new hash replaces the whole group, so a key left out of settings is gone afterwards.
    bool saveDeviceSettings(const QHash<QString, QString>& settings, const QString& name) override
    {
        groups.insert(name, settings);
        return true;
    }
    // An unknown id gives an empty hash, because QHash::value() falls back to a default-built one.
    QHash<QString, QString> loadDeviceSettings(const QString& name) override { return groups.value(name); }
};

} // namespace

class TestInitializationProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void allDevicesLoadedFinishesAtOnce();
    void failedDevicesAreNamedAndProceedSucceeds();
    void closeButtonFails();
    void noAnswerWithinTheWaitFails();
    void aLaterCashReadingDoesNotRunAgain();

private:
    void addFailingDevice(const QString& name);

    // Owned by the shared pointer put into InstanceHolder, so it must not be deleted here.
    TestSupport::FakeSettings* m_settings = nullptr;
    MemoryDeviceSettings m_devices;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestInitializationProcess::initTestCase()
{
    m_settings = new TestSupport::FakeSettings;
    InstanceHolder::instance()->put(QStringLiteral("settings"), QSharedPointer<QObject>(m_settings));
    DeviceCore::DevicesManager::instance()->setManagerSettings(&m_devices);
    m_log = QSharedPointer<Log4Qt::MemoryAppender>::create();
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestInitializationProcess::init()
{
    // The device manager holds the address of m_devices, so the groups are emptied in place rather
    // than the object being replaced.
    m_devices.groups.clear();
    m_log->clear();
}

void TestInitializationProcess::cleanup()
{
    // QtTest calls this after a failed case too, so the zero length from
    // noAnswerWithinTheWaitFails() does not reach the next case.
    BaseWidget::setWaitSecondLength(1000);
}

// Has to run before start(). The group is stored under the id made from name, while the title
// keeps name itself, the spelling the form is expected to show.
void TestInitializationProcess::addFailingDevice(const QString& name)
{
    // A plug-in that is not there: the device cannot start.
    m_devices.groups.insert(DeviceCore::DevicesManager::deviceNameToId(name),
                            {{QStringLiteral("port"), QStringLiteral("ttyS9")},
                             {QStringLiteral("plugin"), QStringLiteral("missingprinter")},
                             {QStringLiteral("title"), name}});
}

void TestInitializationProcess::allDevicesLoadedFinishesAtOnce()
{
    InitializationProcess process;
    // Both spies exist before start(), since showProcessWidget has already been counted once when
    // start() returns.
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QSignalSpy shown(&process, &OperationFlow::showProcessWidget);
    QVERIFY(process.start());
    QCOMPARE(shown.count(), 1);
    DialogWidget* form = process.initWidget();
    QVERIFY(form);
    QCOMPARE(form->title(), QStringLiteral("Initilization"));
    QCOMPARE(form->text(), QStringLiteral("Program initialization. Please wait"));
    QCOMPARE(form->buttonText(), QStringLiteral("Close"));
    QVERIFY(form->isWaitState());
    // The cash handler answers later, never inside getLastIds().
    QCOMPARE(finished.count(), 0);

    // wait() succeeds only on a signal that arrives while it runs, so the zero count above has to
    // hold first.
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    // Without a database the cash handler answers false: only logged.
    QVERIFY(m_log->lines().join(QLatin1Char('\n'))
                .contains(QStringLiteral("[void InitializationProcess::onInitEncashmentComplete(bool)]\n"
                                         "encashment init error")));
    delete form;
}

void TestInitializationProcess::failedDevicesAreNamedAndProceedSucceeds()
{
    addFailingDevice(QStringLiteral("Receipt printer"));
    addFailingDevice(QStringLiteral("Shtrih"));
    InitializationProcess process;
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    DialogWidget* form = process.initWidget();
    // The button text changes from the event loop, so it is polled instead of being compared once.
    QTRY_COMPARE_WITH_TIMEOUT(form->buttonText(), QStringLiteral("Proceed"), TestSupport::untilTheTestTimesOut);
    QCOMPARE(finished.count(), 0);
    QVERIFY(!form->isWaitState());
    // Cuts the list of names out of the message: the first section() drops the first word, the
    // second keeps what stands before " not found", leaving for example "Receipt printer, Shtrih".
    const QString names = form->text().section(QLatin1Char(' '), 1).section(QStringLiteral(" not found"), 0, 0);
    // Compared as sets because the ids come from QHash::keys(), whose order is not defined.
    QCOMPARE(QSet<QString>({names.section(QStringLiteral(", "), 0, 0), names.section(QStringLiteral(", "), 1)}),
             QSet<QString>({QStringLiteral("Receipt printer"), QStringLiteral("Shtrih")}));
    QVERIFY(form->text().endsWith(QStringLiteral(" not found\n Open \"Settings\" > \"Printer setup\" > "
                                                 "\"Receipt printer\" to setup receipt printer")));
    // The device settings are kept for a device that did not start.
    QCOMPARE(m_devices.groups.size(), 2);

    // click() runs the connected slots before it returns, so the result can be checked on the next
    // line.
    form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), true);
    delete form;
}

void TestInitializationProcess::closeButtonFails()
{
    InitializationProcess process;
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    DialogWidget* form = process.initWidget();
    form->findChild<QPushButton*>(QStringLiteral("pushButtonClose"))->click();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    // The cash handler's late answer, a queued call, is delivered and no
    // longer reaches the finished run.
    QCoreApplication::sendPostedEvents();
    QCOMPARE(finished.count(), 1);
    delete form;
}

void TestInitializationProcess::noAnswerWithinTheWaitFails()
{
    // Set before start() so that no wait begins with the normal length.
    BaseWidget::setWaitSecondLength(0);
    InitializationProcess process;
    // The cash handler is made to miss this run: its answer finds nobody.
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    process.initWidget()->setWaitState(true, 1);
    // Drops every connection from the cash handler to this process. It comes after start(), and
    // before the event loop can deliver the answer, so that the wait alone can end the run.
    disconnect(CashHandler::instance(), nullptr, &process, nullptr);
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.first().first().toBool(), false);
    delete process.initWidget();
}

void TestInitializationProcess::aLaterCashReadingDoesNotRunAgain()
{
    InitializationProcess process;
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    // The main window reads the cash box again later.
    QSignalSpy answered(CashHandler::instance(), &CashHandler::initComplete);
    CashHandler::instance()->getLastIds();
    // Proves that a second answer really came. Without it, the count of 1 below could simply mean
    // that nothing had happened yet.
    QVERIFY(answered.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(finished.count(), 1);
    delete process.initWidget();
}

QTEST_MAIN(TestInitializationProcess)
#include "tst_initializationprocess.moc"
