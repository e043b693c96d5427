/*
 * Starts and ends plug-in processes and connects their signals to the view manager. startProcess()
 * first stops what runs, then createAndInitProcess() fetches the process object and wires it; a
 * sub-process asked for by a running process takes the same path, so its widgets reach the same
 * slots. m_connections collects the connections of the current process and of its sub-processes,
 * and releaseCurrentProcess() cuts them together. The view manager is looked up at each signal,
 * and without one the widget signals are dropped.
 */
#include "operationflowmanager.h"

#include "createprocessexception.h"
#include "defaultlog.h"
#include "iviewmanager.h"
#include "stopprocessexception.h"

#include <common/abstractdb.h>
#include <common/customervalues.h>
#include <common/instanceholder.h>
#include <operationflow/operationflow.h>
#include <plugincore/pluginsmanager.h>

namespace {

const Qt::Alignment processViewAlignment = Qt::AlignCenter;

} // namespace

OperationFlowManager::OperationFlowManager(AbstractDb* database, QObject* parent)
    : QObject(parent)
    , m_database(database)
{
}

OperationFlowManager::~OperationFlowManager() = default;

void OperationFlowManager::setViewManager(IViewManager* viewManager)
{
    m_viewManager = viewManager;
}

QSharedPointer<OperationFlow> OperationFlowManager::currentProcess() const
{
    return m_currentProcess;
}

void OperationFlowManager::startProcess(const QString& name)
{
    // When the stop throws, nothing after it runs: the old process stays current and nextClient()
    // is not called. When the creation throws, there is no current process, though nextClient()
    // has already run.
    stopCurrentProcess();
    // A process started here serves the next client.
    CustomerValues::nextClient();
    m_currentProcess = createAndInitProcess(name);
}

void OperationFlowManager::stopCurrentProcess()
{
    if (!m_currentProcess)
        return;
    if (!m_currentProcess->stopWithSubProcesses())
        throw StopProcessException(tr("Current payment process can not be stopped"));
    releaseCurrentProcess();
}

void OperationFlowManager::releaseCurrentProcess()
{
    if (!m_currentProcess)
        return;
    // Without this, a process object taken from the registry again would be connected a second
    // time and its signals would arrive twice.
    for (const QMetaObject::Connection& connection : qAsConst(m_connections))
        disconnect(connection);
    m_connections.clear();
    m_currentProcess.reset();
}

QSharedPointer<OperationFlow> OperationFlowManager::createAndInitProcess(const QString& name)
{
    defaultLog.info(Q_FUNC_INFO, name);

    InstanceHolder* registry = InstanceHolder::instance();
    // A plug-in that cannot be made stays null under its name: it is not
    // tried again during the run.
    if (!registry->haveName(name))
        registry->put(name, PluginsSystem::PluginsManager::instance()->plugin(name));

    const QSharedPointer<OperationFlow> process = registry->get(name).objectCast<OperationFlow>();
    if (!process)
        throw CreateProcessException(tr("Payment process creation error"));

    // Set each time, as the object may have served an earlier run under another operator; without
    // a database the id is -1.
    process->setUserId(m_database ? m_database->getActiveUserId() : -1);

    OperationFlow* sender = process.data();
    m_connections << connect(sender, &OperationFlow::processFinished,
                             this, &OperationFlowManager::onProcessFinished)
                  << connect(sender, &OperationFlow::createSubProcess,
                             this, &OperationFlowManager::onProcessCreateSubProcess)
                  << connect(sender, &OperationFlow::showProcessWidget,
                             this, &OperationFlowManager::onProcessShowProcessWidget)
                  << connect(sender, &OperationFlow::pushProcessWidget,
                             this, &OperationFlowManager::onProcessPushProcessWidget)
                  << connect(sender, &OperationFlow::popProcessWidget,
                             this, &OperationFlowManager::onProcessPopProcessWidget);
    return process;
}

void OperationFlowManager::onProcessFinished(bool isSuccess)
{
    // A sub-process is connected here too. Only the current process may end the flow, so a finish
    // from another sender is ignored.
    Q_UNUSED(isSuccess)
    if (!m_currentProcess || sender() != m_currentProcess.data())
        return;
    // Released before the views close, so that signals the process emits while its widgets go no
    // longer reach this manager.
    releaseCurrentProcess();
    if (m_viewManager)
        m_viewManager->closeViews();
}

void OperationFlowManager::onProcessCreateSubProcess(QString processName)
{
    auto* parentProcess = qobject_cast<OperationFlow*>(sender());
    if (!parentProcess)
        return;
    // An exception must not leave a slot into Qt's signal delivery, so a failed creation ends
    // here.
    try {
        parentProcess->setSubProcess(createAndInitProcess(processName));
    } catch (const DefaultException& e) {
        // The parent is not called back and stays where it is.
        defaultLog.warn(Q_FUNC_INFO, QStringLiteral("%1: %2").arg(processName, e.message()));
    }
}

void OperationFlowManager::onProcessShowProcessWidget()
{
    auto* process = qobject_cast<OperationFlow*>(sender());
    if (process && m_viewManager)
        m_viewManager->showView(process->currentWidget(), processViewAlignment);
}

void OperationFlowManager::onProcessPushProcessWidget(QWidget* processWidget)
{
    if (m_viewManager)
        m_viewManager->pushView(processWidget, processViewAlignment);
}

void OperationFlowManager::onProcessPopProcessWidget(QWidget* processWidget)
{
    if (m_viewManager)
        m_viewManager->popView(processWidget);
}
