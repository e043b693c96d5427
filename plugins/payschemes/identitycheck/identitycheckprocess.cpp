/*
 * Runs the identification as a sub-process and turns its result into a yes or no with merged
 * output. start() clears the old result and asks for the sub-process; startSubProcess() hands it
 * the input, and finishSubProcess() merges the data and ends through finish().
 * m_identificationStarted tells start() whether the request led to a started identification.
 */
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
    if (subProcess())
        subProcess()->stop();
    setOutputData(QVariant());
    setActive(true);
    m_identificationStarted = false;
    addProcess(identificationProcess);
    if (!m_identificationStarted) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("The identification process could not be started"));
        // The caller hears of the end only after its start() has returned.
        QTimer::singleShot(0, this, [this] {
            // The run may have been stopped, or the identification started, before this fires;
            // either makes the failure void.
            if (isActive() && !m_identificationStarted)
                finish(false);
        });
    }
    return true;
}

bool IdentityCheckProcess::stop()
{
    flowLog.info(Q_FUNC_INFO);
    if (subProcess() && isActive())
        subProcess()->stop();
    setActive(false);
    return true;
}

void IdentityCheckProcess::startSubProcess()
{
    if (!subProcess())
        return;
    subProcess()->setInputData(inputData());
    m_identificationStarted = subProcess()->start();
}

void IdentityCheckProcess::finishSubProcess(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("success") : QStringLiteral("failed"));
    QVariantMap output = inputData().toMap();
    const QVariantMap identified = subProcess() ? subProcess()->getOutputData().toMap() : QVariantMap();
    // insert() replaces an entry of the same key, so the identification's value wins over the
    // input's.
    for (auto it = identified.cbegin(); it != identified.cend(); ++it)
        output.insert(it.key(), it.value());
    setOutputData(output);
    finish(isSuccess && !identified.value(QStringLiteral("PersonId")).toString().isEmpty());
}

void IdentityCheckProcess::finish(bool identified)
{
    if (!identified)
        flowLog.info(Q_FUNC_INFO, QStringLiteral("The client is not identified"));
    // The output is still null only when no identification finished, since start() reset it; the
    // caller then gets its input back.
    if (getOutputData().isNull())
        setOutputData(inputData().toMap());
    setActive(false);
    emit processFinished(identified);
}
