#include "operationflow.h"

#include "flowlog.h"

#include <QTimer>
#include <QWidget>

OperationFlow::OperationFlow(QObject* parent)
    : QObject(parent)
{
}

OperationFlow::~OperationFlow() = default;

bool OperationFlow::stopWithSubProcesses()
{
    if (!stop())
        return false;
    cancelDelayedFinish();
    stopSubProcess();
    return true;
}

void OperationFlow::stopSubProcess()
{
    const QSharedPointer<OperationFlow> sub = m_subProcess;
    if (!sub)
        return;
    flowLog.info(Q_FUNC_INFO);
    m_subProcess.reset();
    // A finish of the stopped sub-process in progress drops nothing attached later.
    ++m_subProcessGeneration;
    sub->stopWithSubProcesses();
    sub->disconnect();
    sub->forgetHandedData();
}

void OperationFlow::forgetHandedData()
{
    m_inputData = QVariant();
    m_outputData = QVariant();
}

void OperationFlow::startSubProcess()
{
}

void OperationFlow::finishSubProcess(bool isSuccess)
{
    Q_UNUSED(isSuccess)
}

int OperationFlow::userId() const
{
    return m_userId;
}

void OperationFlow::setUserId(int userId)
{
    m_userId = userId;
}

bool OperationFlow::isActive() const
{
    return m_active;
}

QWidget* OperationFlow::currentWidget() const
{
    return m_widget;
}

void OperationFlow::showWidget(QWidget* w)
{
    flowLog.info(Q_FUNC_INFO);
    m_widget = w;
    emit showProcessWidget();
}

void OperationFlow::pushWidget(QWidget* w)
{
    emit pushProcessWidget(w);
}

void OperationFlow::popWidget(QWidget* w)
{
    emit popProcessWidget(w);
}

void OperationFlow::addProcess(const QString& name)
{
    flowLog.info(Q_FUNC_INFO, name);
    emit createSubProcess(name);
}

void OperationFlow::setSubProcess(QSharedPointer<OperationFlow> sp)
{
    flowLog.info(Q_FUNC_INFO);
    if (sp.isNull())
        return;
    m_subProcess = sp;
    ++m_subProcessGeneration;
    connect(sp.data(), &OperationFlow::processFinished, this, &OperationFlow::onSubProcessFinished,
            Qt::UniqueConnection);
    // The run starts with what this process hands it, or with nothing.
    sp->forgetHandedData();
    startSubProcess();
}

void OperationFlow::onSubProcessFinished(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    const QSharedPointer<OperationFlow> finished = m_subProcess;
    const quint64 generation = m_subProcessGeneration;
    finishSubProcess(isSuccess);
    // Nothing the finished sub-process sends reaches anyone any more, also
    // what the process manager connected; a new start connects it anew.
    // What it was handed and what it answered went with that run.
    if (generation == m_subProcessGeneration) {
        if (finished) {
            finished->disconnect();
            finished->forgetHandedData();
        }
        m_subProcess.reset();
    } else if (finished && finished != m_subProcess) {
        finished->disconnect();
        finished->forgetHandedData();
    }
}

void OperationFlow::delayedFinish(int ms)
{
    flowLog.info(Q_FUNC_INFO);
    const quint64 generation = m_finishGeneration;
    QTimer::singleShot(ms, this, [this, generation] {
        if (generation == m_finishGeneration)
            onDelayedFinishProcess();
    });
}

void OperationFlow::cancelDelayedFinish()
{
    ++m_finishGeneration;
}

void OperationFlow::onDelayedFinishProcess()
{
    flowLog.info(Q_FUNC_INFO);
    stop();
    emit processFinished(true);
}

void OperationFlow::setInputData(const QVariant& data)
{
    m_inputData = data;
}

QVariant OperationFlow::getOutputData() const
{
    return m_outputData;
}

void OperationFlow::setActive(bool active)
{
    m_active = active;
}

QVariant OperationFlow::inputData() const
{
    return m_inputData;
}

void OperationFlow::setOutputData(const QVariant& data)
{
    m_outputData = data;
}

OperationFlow* OperationFlow::subProcess() const
{
    return m_subProcess.data();
}
