/*
 * Checks how an OperationFlowManager starts, stops, releases and routes processes looked up by
 * name. Tests put a StepFlow into the process-wide InstanceHolder, start it through a manager and
 * then emit its signals by hand. What the manager passes on lands in a RecordingView, while two
 * memory appenders catch the log. Database, view and logs are renewed before each test, but the
 * holder keeps its objects for the whole run, so a test that needs an unknown name must pick one
 * that no other test has registered.
 */
#include "createprocessexception.h"
#include "iviewmanager.h"
#include "operationflowmanager.h"
#include "paymentserviceexception.h"
#include "stopprocessexception.h"

#include <support/fakedatabase.h>

#include <common/customervalues.h>
#include <common/fieldlist.h>
#include <common/instanceholder.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/personaldata.h>
#include <operationflow/operationflow.h>
#include <plugincore/pluginsmanager.h>

#include <QPointer>
#include <QWidget>
#include <QtTest>

using TestSupport::FakeDatabase;

namespace {

// Records what the process manager asks of the view.
class RecordingView : public IViewManager
{
public:
    void showView(QWidget* widget, Qt::Alignment alignment) override { record("show", widget, alignment); }
    // Closing carries no widget or alignment, so empty values are recorded to keep the three lists
    // the same length.
    void closeViews() override { record("close", nullptr, Qt::Alignment()); }
    void pushView(QWidget* widget, Qt::Alignment alignment) override { record("push", widget, alignment); }
    void popView(QWidget* widget) override { record("pop", widget, Qt::Alignment()); }

    // The three lists grow together: entry i of each describes the i-th call. After show(form),
    // push(overlay), pop(overlay), calls.at(2) is "pop" and widgets.at(2) is the overlay.
    QStringList calls;
    QList<QWidget*> widgets;
    QList<Qt::Alignment> alignments;

private:
    // Sole place that appends to the lists. A new view method must go through it too, or the
    // indexes stop matching.
    void record(const char* call, QWidget* widget, Qt::Alignment alignment)
    {
        calls << QString::fromLatin1(call);
        widgets << widget;
        alignments << alignment;
    }
};

// A process whose sub-process and answers the test controls.
class StepFlow : public OperationFlow
{
public:
    // Counts the call and succeeds whatever the state, so a test can tell from the counter whether
    // anybody started the process.
    bool start() override
    {
        ++starts;
        setActive(true);
        return true;
    }
    // The call is counted even when it is refused. A refused stop leaves the process active, as a
    // real one still at work would be.
    bool stop() override
    {
        ++stops;
        if (stopAnswer)
            setActive(false);
        return stopAnswer;
    }
    // Uses subProcess() without checking it, so it may run only after a sub-process has been set.
    // subProcessThatCannotBeMade() checks that it is not called when none could be made.
    void startSubProcess() override
    {
        ++subProcessStarts;
        subProcess()->start();
    }
    // One entry for each call back from a sub-process, holding its result. An empty list therefore
    // means that the process was not called back at all.
    void finishSubProcess(bool isSuccess) override { finished << isSuccess; }

    int starts = 0;
    int stops = 0;
    int subProcessStarts = 0;
    // The answer stop() gives. Set it to false to play a process that will not be interrupted.
    bool stopAnswer = true;
    QList<bool> finished;
};

} // namespace

// Processes created by name, stopped, released and routed to the view.
class TestOperationFlowManager : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls initTestCase() once, then init() before each of the test functions, which run
    // in the order they are declared here.
    void initTestCase();
    void init();
    void startTakesTheRegistryObject();
    void startingAgainReusesAndReconnects();
    void theNextProcessServesTheNextClient();
    void refusedStopBlocksStarting();
    void missingPluginThrowsWithoutAskingAgain();
    void objectThatIsNoProcess();
    void pluginManagerCreatesTheProcess();
    void widgetsGoToTheView();
    void viewManagerReplaced();
    void currentProcessFinishing();
    void subProcessWidgetsAndFinish();
    void subProcessThatCannotBeMade();
    void stoppingStopsTheSubProcesses();
    void formerProcessFinishing();
    void exceptions();

private:
    // Puts a new StepFlow into the instance holder under the name and returns it, so that the test
    // can look at the object the manager will find.
    QSharedPointer<StepFlow> registered(const QString& name);
    // Number of log lines that tell of a missing plug-in of this name; it shows how often the
    // plug-in manager was asked in vain.
    int notFoundMessages(const QString& name) const;

    // Managers get a bare pointer to it. They are locals of the test functions, so they are gone
    // before init() replaces the database.
    QSharedPointer<FakeDatabase> m_db;
    QSharedPointer<Log4Qt::MemoryAppender> m_pluginLog;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    // Held by value: init() assigns a fresh view in place, which empties the lists and leaves the
    // address unchanged.
    RecordingView m_view;
};

void TestOperationFlowManager::initTestCase()
{
    // The loggers are shared by the whole program, so the appenders are attached once here and
    // merely cleared between tests. Attaching in init() would add another appender for each test.
    m_pluginLog.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_pluginLog);
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestOperationFlowManager::init()
{
    m_db.reset(new FakeDatabase);
    // The id a started process is expected to report as its userId(). Tests that change it do so
    // on this test's own database.
    m_db->activeUserId = 7;
    m_view = RecordingView();
    m_pluginLog->clear();
    m_log->clear();
}

QSharedPointer<StepFlow> TestOperationFlowManager::registered(const QString& name)
{
    // The holder keeps a share of the object, so it lives on after the manager and the test have
    // let go of it.
    QSharedPointer<StepFlow> process(new StepFlow);
    InstanceHolder::instance()->put(name, process);
    return process;
}

int TestOperationFlowManager::notFoundMessages(const QString& name) const
{
    // The text has to match the logged message letter for letter. A reworded message would turn
    // the count into 0, and the checks that expect 0 would then prove nothing.
    return m_pluginLog->lines().filter(QStringLiteral("Plugin %1 don't registred").arg(name)).size();
}

void TestOperationFlowManager::startTakesTheRegistryObject()
{
    const auto process = registered(QStringLiteral("fromregistry"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    QVERIFY(manager.currentProcess().isNull());

    manager.startProcess(QStringLiteral("fromregistry"));

    // The addresses are compared: the manager must hand out the registered object itself.
    QCOMPARE(manager.currentProcess().data(), process.data());
    QCOMPARE(process->userId(), 7);
    // The caller starts it.
    QCOMPARE(process->starts, 0);
    // No complaint about a missing plug-in: the name was found in the holder, so there was no need
    // to search further.
    QCOMPARE(notFoundMessages(QStringLiteral("fromregistry")), 0);
    // The whole list is compared, so exactly one info message may appear. It starts with the full
    // signature of createAndInitProcess(), which means that a change to that signature has to be
    // repeated here.
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT),
             QStringList{QStringLiteral("[QSharedPointer<OperationFlow> OperationFlowManager::createAndInitProcess("
                                        "const QString&)]\nfromregistry")});
}

void TestOperationFlowManager::startingAgainReusesAndReconnects()
{
    const auto process = registered(QStringLiteral("default"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("default"));
    // Another user signs in between the two starts. The id 8 checked below shows that a reused
    // process is set up again, not just handed back.
    m_db->activeUserId = 8;

    manager.startProcess(QStringLiteral("default"));

    // The running process is stopped first even though the same object is about to be started
    // again.
    QCOMPARE(process->stops, 1);
    QCOMPARE(manager.currentProcess().data(), process.data());
    QCOMPARE(process->userId(), 8);
    // Connected once, not twice.
    QWidget form;
    // A connection left over from the first start would deliver this signal twice and record
    // "show" two times.
    process->showWidget(&form);
    QCOMPARE(m_view.calls, QStringList{QStringLiteral("show")});
}

// What the client before typed is kept as other values are once the next
// process starts: as many values typed after it push it out.
void TestOperationFlowManager::theNextProcessServesTheNextClient()
{
    registered(QStringLiteral("default"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    // Remembers 100 forms of 100 values, 10,000 different ones in all. Each is "55" and a
    // nine-digit number: form 3 with i = 7 gives "55000000307".
    const auto typeMoreThanIsKept = [] {
        for (int form = 0; form < 100; ++form) {
            QStringList values;
            for (int i = 0; i < 100; ++i)
                values << QStringLiteral("55%1").arg(form * 100 + i, 9, 10, QLatin1Char('0'));
            CustomerValues::remember(values);
        }
    };
    manager.startProcess(QStringLiteral("default"));
    Field name;
    name.name = QStringLiteral("fio");
    name.type = QStringLiteral("text");
    name.value = QStringLiteral("Сазонова Майя");
    // Typed while the first process is current, which is what should protect it from being pushed
    // out.
    CustomerValues::remember(FieldList(QList<Field>{name}));
    typeMoreThanIsKept();
    // Still masked after 10,000 later values. The text is another grammatical form of the
    // remembered name, and it is hidden letter by letter: nine stars, the space, four stars.
    QCOMPARE(Log4Qt::PersonalData::mask(QStringLiteral("Сазоновой Майе")), QStringLiteral("********* ****"));

    // Starting a process, even one of the same name, marks the change of client. From here on the
    // name has no protection.
    manager.startProcess(QStringLiteral("default"));
    typeMoreThanIsKept();
    // The same flood of values has now pushed the name out, so the text comes back unmasked.
    QCOMPARE(Log4Qt::PersonalData::mask(QStringLiteral("Сазоновой Майе")), QStringLiteral("Сазоновой Майе"));
}

void TestOperationFlowManager::refusedStopBlocksStarting()
{
    const auto stubborn = registered(QStringLiteral("stubborn"));
    const auto next = registered(QStringLiteral("next"));
    // Set before the first start, so each later attempt to replace this process meets a refusal.
    stubborn->stopAnswer = false;
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("stubborn"));

    // Tried twice, because a first refusal must not leave the manager in a state in which the
    // second attempt gets through.
    for (int attempt = 0; attempt < 2; ++attempt) {
        // QFAIL returns from the test function, so the checks after the catch block run only when
        // the exception was thrown.
        try {
            manager.startProcess(QStringLiteral("next"));
            QFAIL("the refused stop was not reported");
        } catch (const StopProcessException& e) {
            QCOMPARE(e.message(), QStringLiteral("Current payment process can not be stopped"));
        }
        QCOMPARE(manager.currentProcess().data(), stubborn.data());
        // -1 is the id of a process that the manager has not set up: the next one is not touched
        // until the current one has stopped.
        QCOMPARE(next->userId(), -1);
    }

    // Once it finishes by itself, the next one starts.
    emit stubborn->processFinished(false);
    QVERIFY(manager.currentProcess().isNull());
    QCOMPARE(m_view.calls, QStringList{QStringLiteral("close")});
    // stopAnswer is still false here. The start succeeds because the finished process was released
    // and is not asked to stop again.
    manager.startProcess(QStringLiteral("next"));
    QCOMPARE(manager.currentProcess().data(), next.data());
}

void TestOperationFlowManager::missingPluginThrowsWithoutAskingAgain()
{
    const auto previous = registered(QStringLiteral("previous"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("previous"));

    // The first round looks for the plug-in and fails. The second has to fail in the same way from
    // what the holder keeps.
    for (int attempt = 0; attempt < 2; ++attempt) {
        try {
            manager.startProcess(QStringLiteral("nosuchscheme"));
            QFAIL("a missing plug-in made a process");
        } catch (const CreateProcessException& e) {
            QCOMPARE(e.message(), QStringLiteral("Payment process creation error"));
        }
        // The previous process was stopped before the creation failed, so the manager is left with
        // no process instead of going back to the old one.
        QVERIFY(manager.currentProcess().isNull());
    }
    // One stop for two attempts: in the second round there was no current process left to stop.
    QCOMPARE(previous->stops, 1);
    // Kept null under its name: the plug-in manager was asked once.
    QVERIFY(InstanceHolder::instance()->haveName(QStringLiteral("nosuchscheme")));
    QVERIFY(InstanceHolder::instance()->get(QStringLiteral("nosuchscheme")).isNull());
    QCOMPARE(notFoundMessages(QStringLiteral("nosuchscheme")), 1);
}

void TestOperationFlowManager::objectThatIsNoProcess()
{
    // An object is found under the name, but it is not an OperationFlow. That must end in the same
    // exception as finding nothing.
    InstanceHolder::instance()->put(QStringLiteral("settingslike"), QSharedPointer<QObject>(new QObject));
    OperationFlowManager manager(m_db.data());
    QVERIFY_EXCEPTION_THROWN(manager.startProcess(QStringLiteral("settingslike")), CreateProcessException);
}

void TestOperationFlowManager::pluginManagerCreatesTheProcess()
{
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    // APP_FIXTURES is a string literal defined by the build. The path has to be set before
    // loadPlugins(), which searches it.
    plugins->setPluginPath(QStringLiteral(APP_FIXTURES));
    plugins->loadPlugins();
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);

    // Nothing was put into the holder under this name, so the process has to come from the plug-in
    // manager.
    manager.startProcess(QStringLiteral("testflow"));

    QVERIFY(manager.currentProcess());
    QCOMPARE(manager.currentProcess()->userId(), 7);
    // The created process is kept in the holder under its name, and the plug-in manager gives the
    // same object when asked again. All three must agree on one instance.
    const QSharedPointer<QObject> stored = InstanceHolder::instance()->get(QStringLiteral("testflow"));
    QCOMPARE(stored.data(), manager.currentProcess().data());
    QCOMPARE(plugins->plugin(QStringLiteral("testflow")).data(), stored.data());

    // A plug-in whose root is no process.
    QVERIFY_EXCEPTION_THROWN(manager.startProcess(QStringLiteral("plainobject")), CreateProcessException);
    // The unsuitable object stays in the holder although the start failed; a missing plug-in
    // leaves a null there instead.
    QVERIFY(InstanceHolder::instance()->get(QStringLiteral("plainobject")));
}

void TestOperationFlowManager::widgetsGoToTheView()
{
    const auto process = registered(QStringLiteral("routed"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("routed"));
    QWidget form;
    QWidget overlay;

    process->showWidget(&form);
    process->pushWidget(&overlay);
    process->popWidget(&overlay);

    // The order counts as well as the calls, since pushing and popping only make sense on top of
    // the shown form.
    QCOMPARE(m_view.calls, (QStringList{"show", "push", "pop"}));
    QCOMPARE(m_view.widgets, (QList<QWidget*>{&form, &overlay, &overlay}));
    // The process named no alignment, so the centred default has to travel all the way to the
    // view. The alignment of the pop is a filler of RecordingView and is not compared.
    QCOMPARE(m_view.alignments.at(0), Qt::Alignment(Qt::AlignCenter));
    QCOMPARE(m_view.alignments.at(1), Qt::Alignment(Qt::AlignCenter));
}

void TestOperationFlowManager::viewManagerReplaced()
{
    const auto process = registered(QStringLiteral("twoviews"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("twoviews"));
    RecordingView mainWindow;
    // The view is exchanged while a process is running, so the process already connected has to be
    // redirected, not just those started later.
    manager.setViewManager(&mainWindow);

    QWidget form;
    process->showWidget(&form);
    // The old view gets nothing at all: neither the form nor a request to close.
    QVERIFY(m_view.calls.isEmpty());
    QCOMPARE(mainWindow.calls, QStringList{QStringLiteral("show")});
}

void TestOperationFlowManager::currentProcessFinishing()
{
    const auto process = registered(QStringLiteral("finishing"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("finishing"));

    // The signal is sent from outside, without stop(), as when a process reaches its own end.
    emit process->processFinished(true);
    QVERIFY(manager.currentProcess().isNull());
    QCOMPARE(m_view.calls, QStringList{QStringLiteral("close")});

    // Released: what it sends no longer reaches the manager.
    QWidget form;
    process->showWidget(&form);
    // A second finish must not close the views again, since by then they may belong to another
    // process.
    emit process->processFinished(true);
    QCOMPARE(m_view.calls, QStringList{QStringLiteral("close")});
}

void TestOperationFlowManager::subProcessWidgetsAndFinish()
{
    const auto parent = registered(QStringLiteral("parentscheme"));
    const auto child = registered(QStringLiteral("input_image"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("parentscheme"));

    // The manager makes the sub-process, hands it to the parent and has it started, all within
    // this call. That is why the counters can be checked right after it.
    parent->addProcess(QStringLiteral("input_image"));

    QCOMPARE(parent->subProcessStarts, 1);
    QCOMPARE(child->starts, 1);
    // A sub-process gets the signed-in user's id in the same way as a process started by name.
    QCOMPARE(child->userId(), 7);
    QWidget childForm;
    child->showWidget(&childForm);
    QCOMPARE(m_view.calls, QStringList{QStringLiteral("show")});
    QCOMPARE(m_view.widgets.first(), &childForm);

    // A finishing sub-process neither releases its parent nor closes the views.
    emit child->processFinished(true);
    // The child's result reaches the parent through finishSubProcess(), which is how the parent
    // learns that it may go on.
    QCOMPARE(parent->finished, QList<bool>{true});
    QCOMPARE(manager.currentProcess().data(), parent.data());
    QCOMPARE(m_view.calls, QStringList{QStringLiteral("show")});
}

void TestOperationFlowManager::subProcessThatCannotBeMade()
{
    const auto parent = registered(QStringLiteral("asking"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("asking"));

    // The failure must not come out of this call as an exception, as it does from startProcess().
    // It ends up as a warning in the log, and the parent stays current.
    parent->addProcess(QStringLiteral("checkidentification_missing"));
    QCOMPARE(parent->subProcessStarts, 0);
    QCOMPARE(manager.currentProcess().data(), parent.data());
    QCOMPARE(m_log->messages(Log4Qt::Level::WARN_INT).size(), 1);
    // The warning ends with the requested name and the exception's text. Only the end is compared,
    // so whatever stands before the line break is left open.
    QVERIFY(m_log->messages(Log4Qt::Level::WARN_INT).first().endsWith(
        QStringLiteral("\ncheckidentification_missing: Payment process creation error")));
}

void TestOperationFlowManager::stoppingStopsTheSubProcesses()
{
    const auto payOut = registered(QStringLiteral("payout"));
    const auto check = registered(QStringLiteral("identitycheck"));
    const auto identification = registered(QStringLiteral("identifying"));
    const auto creation = registered(QStringLiteral("creation"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("payout"));
    // Builds a chain three deep: the pay-out asks for the check, and the check asks for the
    // identification. Stopping has to reach the last link, not just the direct child.
    payOut->addProcess(QStringLiteral("identitycheck"));
    check->addProcess(QStringLiteral("identifying"));
    QCOMPARE(identification->starts, 1);

    // Another payment stops the pay-out with the identification it started.
    manager.startProcess(QStringLiteral("creation"));
    // Exactly one stop for each link: none is forgotten and none is stopped twice.
    QCOMPARE(payOut->stops, 1);
    QCOMPARE(check->stops, 1);
    QCOMPARE(identification->stops, 1);

    // What the stopped ones send later reaches neither their callers nor the view.
    emit identification->processFinished(true);
    emit check->processFinished(true);
    // The flags of both callers stay empty, so the links between parent and child were cut on the
    // way down.
    QVERIFY(check->finished.isEmpty());
    QVERIFY(payOut->finished.isEmpty());
    QWidget form;
    check->showWidget(&form);
    QVERIFY(m_view.calls.isEmpty());

    // The next caller of the same process is called back.
    creation->addProcess(QStringLiteral("identitycheck"));
    // The second start of the same registered object: a stopped sub-process can be used again by
    // another caller.
    QCOMPARE(check->starts, 2);
    emit check->processFinished(true);
    QCOMPARE(creation->finished, QList<bool>{true});
    // Had the old connection survived, the pay-out would be told of a result it did not ask for.
    QVERIFY(payOut->finished.isEmpty());
}

void TestOperationFlowManager::formerProcessFinishing()
{
    const auto first = registered(QStringLiteral("first"));
    const auto second = registered(QStringLiteral("second"));
    OperationFlowManager manager(m_db.data());
    manager.setViewManager(&m_view);
    manager.startProcess(QStringLiteral("first"));
    manager.startProcess(QStringLiteral("second"));

    // The replaced process still exists in the holder and can still emit. Its end must not release
    // the second process or close its views.
    emit first->processFinished(true);
    QCOMPARE(manager.currentProcess().data(), second.data());
    QVERIFY(m_view.calls.isEmpty());
}

void TestOperationFlowManager::exceptions()
{
    try {
        // Caught by its base class, which lets a handler deal with all of these exceptions in one
        // place.
        throw PaymentServiceException(QStringLiteral("Provider not active for current user"));
    } catch (const DefaultException& e) {
        QCOMPARE(e.message(), QStringLiteral("Provider not active for current user"));
        // what() keeps the standard library's text.
        QCOMPARE(QString::fromLatin1(e.what()), QString::fromLatin1(std::exception().what()));
    }
    // The macro passes when the thrown object can be caught as a DefaultException, so these two
    // lines check the inheritance.
    QVERIFY_EXCEPTION_THROWN(throw StopProcessException(QString()), DefaultException);
    QVERIFY_EXCEPTION_THROWN(throw CreateProcessException(QString()), DefaultException);
}

// Creates the application object that the QWidget locals above need, then runs the tests. The
// class is declared in a source file, so the moc output has to be included after it.
QTEST_MAIN(TestOperationFlowManager)

#include "tst_operationflowmanager.moc"
