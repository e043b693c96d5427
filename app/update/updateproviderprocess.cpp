/*
 * Runs one update as a chain driven by signals: three commands go into the database in turn, then
 * a LogoDownloader works, while a wait form is shown. checkCommandResponse() moves the chain on,
 * and an empty m_currentCommandId in an active run marks the logo stage. Success, failure,
 * time-out and the close button all call stop() before emitting processFinished(), so a listener
 * finds the process inactive and may start it again. stop() by itself emits nothing.
 */
#include "updateproviderprocess.h"

#include "logodownloader.h"

#include "defaultlog.h"

#include <common/abstractdb.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>

#include <QTimer>

namespace {

constexpr int FormWidth = 700;
// With a valid point id, 100 missing provider logos are still requested by id, while 101 bring the
// point's whole archive.
constexpr int LogoLimit = 100;
// Used for both the provider list command and the logo downloader, so the two ask for the same
// type.
const QLatin1String LogoType("big");

} // namespace

UpdateProviderProcess::UpdateProviderProcess(QObject* parent)
    : OperationFlow(parent)
    , m_logoServiceUrl(LogoDownloader::defaultServiceUrl())
{
    setObjectName(QStringLiteral("UpdateProviderProcess"));
}

UpdateProviderProcess::~UpdateProviderProcess()
{
    // The downloader is created without a parent, so nothing else would delete it.
    abandonLogoDownloader();
}

void UpdateProviderProcess::setTimeoutSeconds(int seconds)
{
    m_timeoutSeconds = seconds;
}

void UpdateProviderProcess::setLogoServiceUrl(const QUrl& url)
{
    m_logoServiceUrl = url;
}

DialogWidget* UpdateProviderProcess::dialogWidget() const
{
    return m_dialogWidget;
}

bool UpdateProviderProcess::start()
{
    if (isActive())
        return false;

    m_dialogWidget = new DialogWidget(nullptr);
    m_dialogWidget->setIcon(QPixmap(QStringLiteral(":/wait.png")));
    m_dialogWidget->setLeftButtonVisible(false);
    m_dialogWidget->setRightButtonVisible(false);
    m_dialogWidget->setEnableClose(false);
    m_dialogWidget->setFixedWidth(FormWidth);
    m_dialogWidget->setTitle(tr("Updating a provider list"));
    m_dialogWidget->setText(tr("Please wait. Updating a provider list."));
    connect(m_dialogWidget.data(), &BaseWidget::closeButtonClicked, this,
            &UpdateProviderProcess::onDialogWidgetCloseButtonClicked);
    connect(m_dialogWidget.data(), &BaseWidget::waitTimeout, this, &UpdateProviderProcess::onUpdateTimerTimeout);
    // This one time-out spans the commands and the logo stage; it is not restarted between steps.
    m_dialogWidget->setWaitState(true, m_timeoutSeconds);
    showWidget(m_dialogWidget);

    Command providers = Utillity::comUpdProviderList(objectName(), LogoType);
    providers.runOrder = 1;
    Command commissions = Utillity::comUpdComission(objectName());
    commissions.runOrder = 2;
    Command rates = Utillity::comUpdRates(objectName());
    rates.runOrder = 4;
    m_commands = {providers, commissions, rates};

    const QSharedPointer<QObject> source = Registry::handlerObject();
    if (!source
        || !connect(source.data(), SIGNAL(getResponse(QString,Response*)), this,
                    SLOT(checkCommandResponse(QString,Response*)), Qt::UniqueConnection)) {
        // Nothing will answer: the wait time-out ends the run.
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("No handler"));
    }

    // Must precede the first command, as checkCommandResponse() ignores reports while the process
    // is inactive.
    setActive(true);
    sendNextCommand();
    return true;
}

bool UpdateProviderProcess::stop()
{
    if (!isActive())
        return true;
    // Going inactive first makes the slots ignore anything that still arrives during or after the
    // clean-up.
    setActive(false);
    m_commands.clear();
    m_currentCommandId.clear();
    if (const QSharedPointer<QObject> source = Registry::handlerObject())
        disconnect(source.data(), SIGNAL(getResponse(QString,Response*)), this,
                   SLOT(checkCommandResponse(QString,Response*)));
    abandonLogoDownloader();
    if (m_dialogWidget)
        m_dialogWidget->setWaitState(false, 0);
    return true;
}

bool UpdateProviderProcess::sendNextCommand()
{
    // Clearing the id tells startLogoDownloader() that the commands are through.
    if (m_commands.isEmpty()) {
        m_currentCommandId.clear();
        return false;
    }
    Command command = m_commands.takeFirst();
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->addCommand(command);
    // The id is set even without a database; no report then follows, and the run lasts until the
    // time-out or the close button.
    m_currentCommandId = command.id;
    return true;
}

void UpdateProviderProcess::checkCommandResponse(QString commandId, Response* response)
{
    Q_UNUSED(response)
    if (!isActive() || m_currentCommandId.isEmpty() || commandId != m_currentCommandId)
        return;

    const QSharedPointer<AbstractDb> db = Registry::database();
    // The outcome is read from the database, not from the response. Without a database the state
    // is NotFound, which counts as failure.
    const CommandState::StateId state = db ? db->getCommandStateById(commandId) : CommandState::NotFound;
    if (state != CommandState::Done) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Command %1 ended in state %2")
                                          .arg(commandId, CommandState::toKey(state)));
        stop();
        emit processFinished(false);
        return;
    }
    if (!sendNextCommand())
        QTimer::singleShot(LogoStageDelay, this, &UpdateProviderProcess::startLogoDownloader);
}

// The id check covers a quick restart: if a run is stopped during the delay and a new one begun,
// the old timer finds the new run's command id set and does nothing. An existing downloader
// likewise prevents a second one.
void UpdateProviderProcess::startLogoDownloader()
{
    // The delayed start of a run that has ended since.
    if (!isActive() || !m_currentCommandId.isEmpty() || m_logoDownloader)
        return;

    m_logoDownloader = new LogoDownloader(nullptr);
    UserInfo user;
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->getActiveUserInfo(user);
    m_logoDownloader->setup(user.pointId, Utillity::getWritablePath() + QStringLiteral("logos"), LogoType,
                            LogoLimit);
    m_logoDownloader->setServiceUrl(m_logoServiceUrl);
    // Connected before startLoading(), which emits downloadComplete() directly when there is
    // nothing to fetch. onLogosDownloaded() then runs inside that call and clears
    // m_logoDownloader, so the pointer must not be used after it.
    connect(m_logoDownloader.data(), &LogoDownloader::downloadComplete, this,
            &UpdateProviderProcess::onLogosDownloaded);
    m_logoDownloader->startLoading();
}

void UpdateProviderProcess::onLogosDownloaded()
{
    if (!m_logoDownloader || sender() != m_logoDownloader.data())
        return;
    // The signal comes from within one of the downloader's own methods, so deletion has to wait
    // for the event loop. With the pointer cleared, stop() finds nothing to abandon.
    m_logoDownloader->deleteLater();
    m_logoDownloader = nullptr;
    stop();
    // downloadComplete() carries no result, so the run succeeds even if some logos could not be
    // fetched.
    emit processFinished(true);
}

void UpdateProviderProcess::onUpdateTimerTimeout()
{
    // A time-out arriving after the run has ended must not report a second result.
    if (!isActive())
        return;
    defaultLog.error(Q_FUNC_INFO, QStringLiteral("Provider list update timed out"));
    stop();
    emit processFinished(false);
}

void UpdateProviderProcess::onDialogWidgetCloseButtonClicked()
{
    if (!isActive())
        return;
    stop();
    emit processFinished(false);
}

void UpdateProviderProcess::abandonLogoDownloader()
{
    if (!m_logoDownloader)
        return;
    // The object lives on until the event loop deletes it; cutting the connection keeps a late
    // downloadComplete() from reaching this process.
    disconnect(m_logoDownloader.data(), nullptr, this, nullptr);
    m_logoDownloader->deleteLater();
    m_logoDownloader = nullptr;
}
