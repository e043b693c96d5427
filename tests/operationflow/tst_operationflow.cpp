/*
 * Checks what a process and its sub-process may expect of each other. The parent asks for a
 * sub-process by name, the answer is attached and started with its input, and when it finishes the
 * parent is told while it is still attached, so its output can be read. After that its connections
 * are cut and the data handed over is cleared. RecordingFlow plays both sides and takes snapshots
 * during the calls, because most of what it records is gone once they return. Other tests cover
 * widget signals, the delayed finish and the log.
 */
#include <support/eventwaits.h>

#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <operationflow/operationflow.h>

#include <QSignalSpy>
#include <QWidget>
#include <QtTest>

namespace {

// A process that records what the framework calls on it.
class RecordingFlow : public OperationFlow
{
    Q_OBJECT

public:
    bool start() override
    {
        ++starts;
        // A copy is kept because the input is cleared when the run ends; asking input() later
        // would find nothing.
        inputsAtStart << inputData();
        setActive(true);
        return true;
    }
    bool stop() override
    {
        ++stops;
        setActive(false);
        return stopAnswer;
    }
    void startSubProcess() override
    {
        ++subProcessStarts;
        // The input has to be set before start(), since the sub-process reads it there. An invalid
        // handedInput skips the hand-over, so anything left from an earlier run would show.
        if (subProcess()) {
            if (handedInput.isValid())
                subProcess()->setInputData(handedInput);
            subProcess()->start();
        }
    }
    void finishSubProcess(bool isSuccess) override
    {
        finishedResults << isSuccess;
        // Attachment and output are noted during the call: right after it the base detaches the
        // sub-process and drops its data.
        attachedWhenFinished << (subProcess() != nullptr);
        outputs << (subProcess() ? subProcess()->getOutputData() : QVariant());
        // Runs last, so the entries above describe the finished sub-process even if the callback
        // attaches another one.
        if (onFinish)
            onFinish();
    }

    QVariant input() const { return inputData(); }
    void setOutput(const QVariant& output) { setOutputData(output); }
    OperationFlow* attached() const { return subProcess(); }

    // What startSubProcess() hands the sub-process; nothing when invalid.
    QVariant handedInput = QStringLiteral("input");
    QVariantList inputsAtStart;
    int starts = 0;
    int stops = 0;
    int subProcessStarts = 0;
    bool stopAnswer = true;
    QList<bool> finishedResults;
    QList<bool> attachedWhenFinished;
    QVariantList outputs;
    std::function<void()> onFinish;
};

} // namespace

class TestOperationFlow : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void defaults();
    void widgetsRaiseSignals();
    void delayedFinishEveryCall();
    void delayedFinishWhenStopRefuses();
    void subProcessProtocol();
    void subProcessCutAfterFinish();
    void failedSubProcessStillReported();
    void subProcessAttachedWhileFinishing();
    void nullSubProcessNotAttached();
    void handedDataBelongsToOneRun_data();
    void handedDataBelongsToOneRun();
    void logLines();

private:
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestOperationFlow::initTestCase()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestOperationFlow::init()
{
    // The appender stays attached for the whole run, so without this logLines() would also see the
    // lines of earlier tests.
    m_log->clear();
}

void TestOperationFlow::defaults()
{
    RecordingFlow flow;
    QCOMPARE(flow.userId(), -1);
    QVERIFY(!flow.isActive());
    QVERIFY(!flow.currentWidget());
    QVERIFY(!flow.getOutputData().isValid());
    flow.setUserId(7);
    QCOMPARE(flow.userId(), 7);
}

void TestOperationFlow::widgetsRaiseSignals()
{
    RecordingFlow flow;
    QSignalSpy shown(&flow, &OperationFlow::showProcessWidget);
    QSignalSpy pushed(&flow, &OperationFlow::pushProcessWidget);
    QSignalSpy popped(&flow, &OperationFlow::popProcessWidget);
    QWidget form;
    QWidget overlay;

    // Only showWidget() sets the current widget. The overlay is pushed and popped on top of it, so
    // the form is still current at the end.
    flow.showWidget(&form);
    flow.pushWidget(&overlay);
    flow.popWidget(&overlay);

    QCOMPARE(shown.count(), 1);
    QCOMPARE(pushed.count(), 1);
    QCOMPARE(pushed.first().first().value<QWidget*>(), &overlay);
    QCOMPARE(popped.first().first().value<QWidget*>(), &overlay);
    // Push and pop leave the current widget as it was.
    QCOMPARE(flow.currentWidget(), &form);
}

void TestOperationFlow::delayedFinishEveryCall()
{
    RecordingFlow flow;
    QSignalSpy finished(&flow, &OperationFlow::processFinished);
    flow.delayedFinish(0);
    flow.delayedFinish(0);
    // Even a delay of 0 goes through the event loop, so nothing is signalled inside the call. Two
    // calls are not merged: each brings its own stop() and its own finish.
    QCOMPARE(finished.count(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 2, TestSupport::untilTheTestTimesOut);
    QCOMPARE(flow.stops, 2);
    QCOMPARE(finished.at(0).first().toBool(), true);
}

void TestOperationFlow::delayedFinishWhenStopRefuses()
{
    RecordingFlow flow;
    flow.stopAnswer = false;
    QSignalSpy finished(&flow, &OperationFlow::processFinished);
    flow.delayedFinish(10);
    QVERIFY(finished.wait(TestSupport::untilTheTestTimesOut));
    // A stop() that answers false neither holds the finish back nor turns its result into a
    // failure.
    QCOMPARE(finished.first().first().toBool(), true);
    QCOMPARE(flow.stops, 1);
}

void TestOperationFlow::subProcessProtocol()
{
    RecordingFlow parent;
    QSharedPointer<RecordingFlow> child(new RecordingFlow);
    // Stands for the process manager: it answers the request by name.
    QStringList asked;
    // The connection is direct, so the sub-process is attached and started before addProcess()
    // returns. That is why the counts can be checked right after it.
    connect(&parent, &OperationFlow::createSubProcess, this, [&](const QString& name) {
        asked << name;
        parent.setSubProcess(child);
    });

    parent.addProcess(QStringLiteral("input_image"));
    QCOMPARE(asked, QStringList{QStringLiteral("input_image")});
    QCOMPARE(parent.subProcessStarts, 1);
    QCOMPARE(child->starts, 1);
    QCOMPARE(child->input().toString(), QStringLiteral("input"));

    // The output has to be in place before processFinished is emitted, because the parent reads it
    // during that signal.
    child->setOutput(QVariantMap{{QStringLiteral("imageFile"), QStringLiteral("a.png")}});
    emit child->processFinished(true);

    QCOMPARE(parent.finishedResults, QList<bool>{true});
    QCOMPARE(parent.attachedWhenFinished, QList<bool>{true});
    QCOMPARE(parent.outputs.first().toMap().value(QStringLiteral("imageFile")).toString(),
             QStringLiteral("a.png"));
    // Attached while the parent was being told, as the line on attachedWhenFinished shows, and
    // detached by the time the signal returns.
    QVERIFY(!parent.attached());
}

void TestOperationFlow::subProcessCutAfterFinish()
{
    RecordingFlow parent;
    QSharedPointer<RecordingFlow> child(new RecordingFlow);
    parent.setSubProcess(child);
    // A receiver of the parent's own making, as a relayed receipt would be.
    int relayed = 0;
    connect(child.data(), &OperationFlow::showProcessWidget, this, [&] { ++relayed; });

    emit child->showProcessWidget();
    QCOMPARE(relayed, 1);
    // Finishing also drops receivers that the base did not connect itself, so one that wants to
    // hear a later run has to connect again.
    emit child->processFinished(true);

    // Nothing the finished sub-process sends reaches anyone.
    emit child->showProcessWidget();
    emit child->processFinished(true);
    QCOMPARE(relayed, 1);
    QCOMPARE(parent.finishedResults.size(), 1);

    // Attached again, it is connected anew.
    parent.setSubProcess(child);
    emit child->processFinished(false);
    QCOMPARE(parent.finishedResults, (QList<bool>{true, false}));
}

void TestOperationFlow::failedSubProcessStillReported()
{
    RecordingFlow parent;
    QSharedPointer<RecordingFlow> child(new RecordingFlow);
    parent.setSubProcess(child);
    emit child->processFinished(false);
    QCOMPARE(parent.finishedResults, QList<bool>{false});
    QCOMPARE(parent.attachedWhenFinished, QList<bool>{true});
    // A failure takes the same path as a success, with the sub-process still attached. Since it
    // set no output, the parent reads an invalid value.
    QVERIFY(!parent.outputs.first().isValid());
}

void TestOperationFlow::subProcessAttachedWhileFinishing()
{
    RecordingFlow parent;
    QSharedPointer<RecordingFlow> first(new RecordingFlow);
    QSharedPointer<RecordingFlow> second(new RecordingFlow);
    parent.onFinish = [&] {
        parent.onFinish = nullptr;
        parent.setSubProcess(second);
    };
    parent.setSubProcess(first);
    emit first->processFinished(true);

    // The sub-process attached from finishSubProcess stays attached.
    QCOMPARE(parent.attached(), static_cast<OperationFlow*>(second.data()));
    emit second->processFinished(true);
    QCOMPARE(parent.finishedResults, (QList<bool>{true, true}));
    // The first sub-process was cut off when it finished, so a late signal from it cannot end the
    // run of another: the count stays at 2.
    emit first->processFinished(true);
    QCOMPARE(parent.finishedResults.size(), 2);
}

void TestOperationFlow::nullSubProcessNotAttached()
{
    RecordingFlow parent;
    parent.setSubProcess(QSharedPointer<OperationFlow>());
    // A null answer is ignored: startSubProcess() is not called for it.
    QCOMPARE(parent.subProcessStarts, 0);
    QVERIFY(!parent.attached());
}

void TestOperationFlow::handedDataBelongsToOneRun_data()
{
    QTest::addColumn<QString>("end");

    // These are the three ways a run can end, and each has to leave the shared sub-process empty
    // for its next caller.
    QTest::newRow("finished with success") << "success";
    QTest::newRow("finished with failure") << "failure";
    QTest::newRow("stopped with its caller") << "stopped";
}

void TestOperationFlow::handedDataBelongsToOneRun()
{
    QFETCH(QString, end);

    // One sub-process object serves one caller, then another that hands
    // nothing over, as the identity check serves a pay-out, then a creation.
    QSharedPointer<RecordingFlow> child(new RecordingFlow);
    RecordingFlow payOut;
    payOut.handedInput = QVariantMap{{QStringLiteral("lname"), QStringLiteral("Petrov")},
                                     {QStringLiteral("readOnlyFields"), QStringList{QStringLiteral("lname")}}};
    payOut.setSubProcess(child);
    QCOMPARE(child->inputsAtStart.last(), payOut.handedInput);
    child->setOutput(QVariantMap{{QStringLiteral("PersonId"), QStringLiteral("P-1001")}});

    if (end == QLatin1String("stopped")) {
        // The test emits no finish on this path, so there is no answer for the caller to read;
        // only the clearing is checked.
        QVERIFY(payOut.stopWithSubProcesses());
    } else {
        emit child->processFinished(end == QLatin1String("success"));
        // The caller read the answer while it was there.
        QCOMPARE(payOut.outputs.last().toMap().value(QStringLiteral("PersonId")).toString(),
                 QStringLiteral("P-1001"));
    }
    // Nothing of that run stays with the sub-process.
    QVERIFY(!child->input().isValid());
    QVERIFY(!child->getOutputData().isValid());

    RecordingFlow creation;
    // Nothing is handed over this time, so the name from the pay-out would turn up in
    // inputsAtStart if it had survived.
    creation.handedInput = QVariant();
    creation.setSubProcess(child);
    QCOMPARE(child->starts, 2);
    QVERIFY(!child->inputsAtStart.last().isValid());
    emit child->processFinished(true);
    // The sub-process set no output in this run, so a valid value here could only be the pay-out's
    // person id.
    QVERIFY(!creation.outputs.last().isValid());
}

void TestOperationFlow::logLines()
{
    RecordingFlow parent;
    QSharedPointer<RecordingFlow> child(new RecordingFlow);
    connect(&parent, &OperationFlow::createSubProcess, this, [&] { parent.setSubProcess(child); });
    QWidget form;

    parent.showWidget(&form);
    parent.pushWidget(&form);
    parent.addProcess(QStringLiteral("identification"));
    emit child->processFinished(false);

    // The whole list is compared in order, so an added or missing info line fails the test.
    // pushWidget() was called too but has no entry at this level. Method signatures are part of
    // the text, so renaming a method or changing its parameters means changing these strings.
    const QStringList expected{
        QStringLiteral("[void OperationFlow::showWidget(QWidget*)]"),
        QStringLiteral("[void OperationFlow::addProcess(const QString&)]\nidentification"),
        QStringLiteral("[void OperationFlow::setSubProcess(QSharedPointer<OperationFlow>)]"),
        QStringLiteral("[void OperationFlow::onSubProcessFinished(bool)]\nfailed"),
    };
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT), expected);
}

QTEST_MAIN(TestOperationFlow)

#include "tst_operationflow.moc"
