#pragma once

#include <operationflow/operationflow_global.h>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QVariant>
#include <QWidget>

// Base of every operator process. A process never shows a widget or creates
// another process itself: it raises signals, and the process manager routes
// its widgets to the current view and creates the sub-processes it asks for
// by plug-in name. One object serves every run: start() begins a run,
// stop() or the delayed finish ends it, processFinished() tells the end.
class OPERATIONFLOW_EXPORT OperationFlow : public QObject
{
    Q_OBJECT

public:
    explicit OperationFlow(QObject* parent = nullptr);
    ~OperationFlow() override;

    // Begins a run (resets what the last run left, shows the first widget);
    // false while a run is going on.
    virtual bool start() = 0;
    // Ends the run; false when the process refuses to stop.
    virtual bool stop() = 0;
    // Ends the run with everything it started: stop(), then the open
    // sub-process, its own sub-process first. A stopped sub-process is
    // detached and nothing it sends reaches anyone any more, so it neither
    // calls this process back nor holds a later caller. False, with nothing
    // stopped, when this process refuses to stop.
    bool stopWithSubProcesses();
    // Called once the sub-process asked for is attached: hand it the input
    // data and start it.
    virtual void startSubProcess();
    // Called when the attached sub-process has finished, while it is still
    // attached, so that its output data can be read.
    virtual void finishSubProcess(bool isSuccess);

    int userId() const;
    void setUserId(int userId);
    bool isActive() const;
    // The widget last passed to showWidget(), null once deleted; not owned.
    QWidget* currentWidget() const;

    // Shows w in place of the current view and makes it the current widget.
    void showWidget(QWidget* w);
    // Lays w over the current view; the current widget does not change.
    void pushWidget(QWidget* w);
    // Takes w away from the view.
    void popWidget(QWidget* w);
    // Asks the process manager for the sub-process of that plug-in name;
    // when it can be made, setSubProcess() follows before this returns.
    void addProcess(const QString& name);
    // Attaches a created sub-process and calls startSubProcess(). Called by
    // the process manager only; a null process is not attached.
    // The data handed in and out belongs to one run of the sub-process: it
    // starts with none but what startSubProcess() hands it, and both are
    // dropped once finishSubProcess() has read the answer or the run was
    // stopped.
    void setSubProcess(QSharedPointer<OperationFlow> sp);
    // Calls stop() and emits processFinished(true) ms milliseconds later;
    // every call schedules a finish of its own. A finish belongs to its run:
    // stopWithSubProcesses() and cancelDelayedFinish() drop those pending.
    void delayedFinish(int ms);

    // Replaces the input data of the run about to start.
    void setInputData(const QVariant& data);
    QVariant getOutputData() const;

signals:
    void processFinished(bool isSuccess);
    void createSubProcess(QString processName);
    void showProcessWidget();
    void pushProcessWidget(QWidget* processWidget);
    void popProcessWidget(QWidget* processWidget);

protected:
    // Drops every finish delayedFinish() has scheduled and not yet done: the
    // run they belong to is over. Called where a run stops or starts.
    void cancelDelayedFinish();

    // Kept by the derived class: set at the end of a successful start(),
    // cleared in stop().
    void setActive(bool active);
    // The data the parent process handed in with setInputData().
    QVariant inputData() const;
    // What getOutputData() answers; set by the derived class before it
    // finishes.
    void setOutputData(const QVariant& data);
    // The attached sub-process; null when there is none.
    OperationFlow* subProcess() const;
    // Stops the attached sub-process with its own and detaches it: nothing
    // it sends reaches anyone any more. For a sub-process that may not run
    // here.
    void stopSubProcess();

private:
    void onSubProcessFinished(bool isSuccess);
    // Drops the data a parent handed in and the answer it read: nothing of
    // one run goes into the next.
    void forgetHandedData();
    void onDelayedFinishProcess();

    // Operator on whose behalf the process runs; set by the process manager.
    int m_userId = -1;
    bool m_active = false;
    QSharedPointer<OperationFlow> m_subProcess;
    QVariant m_inputData;
    QVariant m_outputData;

    // The view manager deletes the widgets it was given: this only follows.
    QPointer<QWidget> m_widget;

    // Counts cancellations: a scheduled finish that finds it moved on is
    // dropped.
    quint64 m_finishGeneration = 0;

    // Counts attachments, so that a sub-process attached while the last one
    // is being finished is not dropped with it.
    quint64 m_subProcessGeneration = 0;
};
