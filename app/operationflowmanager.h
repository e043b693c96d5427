#pragma once

#include <QList>
#include <QMetaObject>
#include <QObject>
#include <QSharedPointer>

class AbstractDb;
class IViewManager;
class OperationFlow;
class QWidget;

// Creates and runs the operator processes by plug-in name. Keeps one current
// process, stops the previous one first, takes the process object from the
// shared registry or has the plug-in manager create it, and routes the
// widgets of every process and sub-process to the current view manager.
class OperationFlowManager : public QObject
{
    Q_OBJECT

public:
    explicit OperationFlowManager(AbstractDb* database, QObject* parent = nullptr);
    // Drops the current process; the connections made stay as they are.
    ~OperationFlowManager() override;

    // Where process widgets go from now on; set before the first start.
    void setViewManager(IViewManager* viewManager);
    QSharedPointer<OperationFlow> currentProcess() const;

    // Stops the current process and makes the named one current, without
    // starting it: the caller calls start(). The values of the client before
    // are no longer kept apart (CustomerValues::nextClient). Throws
    // StopProcessException or CreateProcessException.
    void startProcess(const QString& name);
    // Stops the current process with the sub-processes it started and
    // releases it. Throws StopProcessException when the current process
    // refuses to stop; it then stays current.
    void stopCurrentProcess();
    // Cuts every connection made to processes and drops the current one.
    void releaseCurrentProcess();
    // The process registered under name, with the active operator's id and
    // its signals connected to this manager. Throws CreateProcessException.
    QSharedPointer<OperationFlow> createAndInitProcess(const QString& name);

private slots:
    void onProcessFinished(bool isSuccess);
    void onProcessCreateSubProcess(QString processName);
    void onProcessShowProcessWidget();
    void onProcessPushProcessWidget(QWidget* processWidget);
    void onProcessPopProcessWidget(QWidget* processWidget);

private:
    IViewManager* m_viewManager = nullptr;
    AbstractDb* m_database = nullptr;
    QSharedPointer<OperationFlow> m_currentProcess;
    QList<QMetaObject::Connection> m_connections;
};
