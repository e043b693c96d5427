#include "identitycheckprocess.h"

#include <operationflow/flowlog.h>

#include <QTimer>
#include <QVariantMap>

namespace {

const QString identificationProcess = QStringLiteral("identification");

} // namespace

IdentityCheckProcess::IdentityCheckProcess(QObject* parent)
    : OperationFlow(parent)
{
}

IdentityCheckProcess::~IdentityCheckProcess() = default;

bool IdentityCheckProcess::start()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_subProcess)
        m_subProcess->stop();
    m_outputData = QVariant();
    m_active = true;
    m_identificationStarted = false;
    addProcess(identificationProcess);
    if (!m_identificationStarted) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("The identification process could not be started"));
        // The caller hears of the end only after its start() has returned.
        QTimer::singleShot(0, this, [this] {
            if (m_active && !m_identificationStarted)
                finish(false);
        });
    }
    return true;
}

bool IdentityCheckProcess::stop()
{
    flowLog.info(Q_FUNC_INFO);
    if (m_subProcess && m_active)
        m_subProcess->stop();
    m_active = false;
    return true;
}

void IdentityCheckProcess::startSubProcess()
{
    if (!m_subProcess)
        return;
    m_subProcess->setInputData(m_inputData);
    m_identificationStarted = m_subProcess->start();
}

void IdentityCheckProcess::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    QVariantMap output = m_inputData.toMap();
    const QVariantMap identified = m_subProcess ? m_subProcess->getOutputData().toMap() : QVariantMap();
    for (auto it = identified.cbegin(); it != identified.cend(); ++it)
        output.insert(it.key(), it.value());
    m_outputData = output;
    finish(isSuccess && !identified.value(QStringLiteral("PersonId")).toString().isEmpty());
}

void IdentityCheckProcess::finish(bool identified)
{
    if (!identified)
        flowLog.info(Q_FUNC_INFO, QStringLiteral("The client is not identified"));
    if (m_outputData.isNull())
        m_outputData = m_inputData.toMap();
    m_active = false;
    emit processFinished(identified);
}
