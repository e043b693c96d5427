// The start-up chain, provider updates asked for later, and quitting.

#include "starter.h"

#include "initializationprocess.h"

#include "archive/archlogs.h"
#include "defaultexception.h"
#include "defaultlog.h"
#include "operationflowmanager.h"
#include "signin/authorizationprocess.h"
#include "update/checkversionprocess.h"
#include "update/updateproviderprocess.h"

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/abstracthttpclient.h>
#include <common/registry.h>
#include <common/unfinishedrunfiles.h>

#include <QCoreApplication>
#include <QTimer>

#include <utility>

// Runs the start-up steps one after another: each step's processFinished(bool) signal reaches a
// slot that starts the next step on success and calls quit() otherwise. A step is started through
// the process manager, kept in its own member, connected and only then run, and its slot cuts its
// connections after the next step was tried. A successful initialization binds the active operator
// and calls runAll(). Provider updates asked for later use the same process and member as the
// chain but end in another slot, so they never start initialization again.
template <class Process>
QSharedPointer<Process> Starter::startChainStep(const QString& name)
{
    QString error;
    try {
        m_processManager->startProcess(name);
    } catch (const DefaultException& exception) {
        error = exception.message();
    }
    // The cast gives null when the manager's current process is of another type, so a wrong
    // process is handled like one that did not start. With no exception text to show, the window
    // then falls back to the general message.
    const QSharedPointer<Process> process = error.isEmpty()
        ? m_processManager->currentProcess().template dynamicCast<Process>()
        : QSharedPointer<Process>();
    if (!process) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("%1 can not be started. %2").arg(name, error));
        showBlockingWindow(error.isEmpty() ? Starter::tr("Payment process creation error") : error);
    }
    return process;
}

// Cuts only what this object follows; other receivers of the process stay connected. Null is
// accepted, as when the provider update was skipped.
void Starter::releaseProcess(QObject* process)
{
    if (process)
        QObject::disconnect(process, nullptr, this, nullptr);
}

// Null info binds no operator. The handler gets a pointer to the heap copy, so callers may pass
// the address of a local or a parameter that ends with their call.
void Starter::bindUser(const UserInfo* info, bool fullMode)
{
    // The new copy is bound before the old one goes: the handler never holds
    // a pointer to a deleted copy.
    std::unique_ptr<UserInfo> copy(info ? new UserInfo(*info) : nullptr);
    if (const auto http = Registry::httpClient())
        http->clearQueueReply();
    if (const auto gate = Registry::handler())
        gate->bindUser(copy.get(), fullMode);
    m_activeUser = std::move(copy);
}

void Starter::showLoginForm()
{
    // A failed start ends here: no operator is bound and no sign-in process is started.
    if (m_startFailure) {
        showBlockingWindow(startFailure());
        return;
    }
    if (!m_lostPaymentsDatabase.isEmpty()) {
        // Over the sign-in form, once the program runs its event loop.
        const QString notice = tr("The payments database %1 was missing and has been created empty: the payment "
                                  "history and the cash box start empty. If it was lost, call support before "
                                  "taking payments.")
                                   .arg(std::exchange(m_lostPaymentsDatabase, QString()));
        // The exchange above empties the member, so a second call of showLoginForm() does not
        // repeat the notice.
        QTimer::singleShot(0, this, [this, notice] { showErrorInfoWindow(notice); });
    }
    bindUser(nullptr, false);

    const auto process = startChainStep<AuthorizationProcess>(QStringLiteral("Authorization"));
    if (!process)
        return;
    m_authorizationProcess = process;
    // The connections are made from left to right, and the first that fails leaves the later ones
    // unmade. They come before start(), so that a signal sent during start() is not missed.
    const bool connected =
        connect(process.data(), SIGNAL(processFinished(bool)), this, SLOT(onAuthorizationProcessFinished(bool)))
        && connect(process.data(), SIGNAL(activeUserChanged(UserInfo)), this,
                   SLOT(onAuthorizationProcessActiveUserChanged(UserInfo)))
        && connect(process.data(), SIGNAL(authError(QString,QString)), this,
                   SLOT(showErrorInfoWindow(QString,QString)))
        && connect(process.data(), SIGNAL(openSettings()), this, SLOT(showShortSettings()))
        && connect(process.data(), SIGNAL(formMovedOn()), this, SLOT(closeErrorWindow()));
    if (!connected)
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The sign-in signals are not followed"));
    process->start();
}

void Starter::onAuthorizationProcessActiveUserChanged(UserInfo userInfo)
{
    // The sign-in's command goes to a handler that is set up, after the
    // commands of an earlier run were closed.
    finishStart();
    setTemporaryUser(userInfo);
}

void Starter::setTemporaryUser(UserInfo info)
{
    bindUser(&info, false);
}

void Starter::setActiveUser(UserInfo info)
{
    // The operator is bound before runAll(), so the handler already has him, in full mode, when
    // the main window takes over.
    bindUser(&info, true);
    runAll();
}

void Starter::onAuthorizationProcessFinished(bool isSuccess)
{
    if (isSuccess) {
        closeErrorWindow();
        showCheckVersionForm();
    } else {
        // quit() only asks the event loop to end and returns, so the release below still runs.
        quit();
    }
    releaseProcess(m_authorizationProcess.data());
    m_authorizationProcess.reset();
}

void Starter::showCheckVersionForm()
{
    const auto process = startChainStep<CheckVersionProcess>(QStringLiteral("CheckVersion"));
    if (!process)
        return;
    m_checkVersionProcess = process;
    if (!connect(process.data(), SIGNAL(processFinished(bool)), this, SLOT(onCheckVersionProcessFinished(bool))))
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The version check is not followed"));
    process->start();
}

void Starter::onCheckVersionProcessFinished(bool isSuccess)
{
    // The step is released after the next one started; keep it until then.
    const QSharedPointer<CheckVersionProcess> finished = m_checkVersionProcess;
    if (!isSuccess) {
        // A setting that is empty or not a number reads as 0: "0" or "abc" skips the update, "1"
        // runs it. Skipping calls the update's own slot with success, so initialization has a
        // single way in.
        quit();
    } else if (Registry::setting(SettingKey::UpdateProvidersAtStart).toInt() <= 0) {
        onUpdateProviderProcessFinished(true);
    } else {
        const auto process = startChainStep<UpdateProviderProcess>(QStringLiteral("UpdateProvider"));
        if (process) {
            m_updateProviderProcess = process;
            if (!connect(process.data(), SIGNAL(processFinished(bool)), this,
                         SLOT(onUpdateProviderProcessFinished(bool))))
                defaultLog.error(Q_FUNC_INFO, QStringLiteral("The provider update is not followed"));
            process->start();
        }
    }
    releaseProcess(finished.data());
    // Starting the next step can run further slots before it returns. The member is emptied only
    // if it still holds the step that finished here.
    if (m_checkVersionProcess == finished)
        m_checkVersionProcess.reset();
}

void Starter::onUpdateProviderProcessFinished(bool isSuccess)
{
    // Null when the update was skipped; the release below then does nothing.
    const QSharedPointer<UpdateProviderProcess> finished = m_updateProviderProcess;
    if (isSuccess) {
        const auto process = startChainStep<InitializationProcess>(QStringLiteral("Initialization"));
        if (process) {
            m_initializationProcess = process;
            if (!connect(process.data(), SIGNAL(processFinished(bool)), this,
                         SLOT(onInitializationProcessFinished(bool))))
                defaultLog.error(Q_FUNC_INFO, QStringLiteral("The initialization is not followed"));
            process->start();
        }
    } else {
        quit();
    }
    releaseProcess(finished.data());
    if (m_updateProviderProcess == finished)
        m_updateProviderProcess.reset();
}

void Starter::onInitializationProcessFinished(bool isSuccess)
{
    const QSharedPointer<InitializationProcess> finished = m_initializationProcess;
    if (isSuccess) {
        // 300000 ms, so the balance timer fires every five minutes.
        m_balanceTimer.start(BalanceInterval);
        UserInfo user;
        const QSharedPointer<AbstractDb> db = Registry::database();
        // Without a database or an active operator in it there is nobody to bind, and the program
        // ends although initialization succeeded.
        if (db && db->getActiveUserInfo(user)) {
            setActiveUser(user);
        } else {
            defaultLog.error(Q_FUNC_INFO, QStringLiteral("No active operator after initialization"));
            quit();
        }
    } else {
        quit();
    }
    releaseProcess(finished.data());
    if (m_initializationProcess == finished)
        m_initializationProcess.reset();
}

void Starter::requestProviderUpdate(std::function<void(bool)> callback)
{
    // Kept before the update starts, so that an update finishing within start() already finds it.
    m_pendingUpdateCallback = std::move(callback);
    startUpdateProviders();
}

void Starter::startUpdateProviders()
{
    QSharedPointer<UpdateProviderProcess> process;
    try {
        m_processManager->startProcess(QStringLiteral("UpdateProvider"));
        process = m_processManager->currentProcess().dynamicCast<UpdateProviderProcess>();
    } catch (const DefaultException& exception) {
        // The current process refuses to stop: the operator finishes it first.
        defaultLog.error(Q_FUNC_INFO, exception.message());
        // Unlike a failed chain step, this shows the error window and not the blocking one, so the
        // program goes on.
        showErrorInfoWindow(exception.message());
        return;
    }
    if (!process)
        return;
    m_updateProviderProcess = process;
    if (!connect(process.data(), SIGNAL(processFinished(bool)), this, SLOT(stopUpdateProviders(bool))))
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The provider update is not followed"));
    process->start();
}

void Starter::stopUpdateProviders(bool isSuccess)
{
    // The finished process is let go before the callback runs, so the callback finds the member
    // empty.
    releaseProcess(m_updateProviderProcess.data());
    m_updateProviderProcess.reset();
    // The callback stays kept until the next request replaces it.
    if (m_pendingUpdateCallback)
        m_pendingUpdateCallback(isSuccess);
}

void Starter::quit()
{
    // The handler is told to stop while the database is still connected. Handler and database are
    // each checked, as quit() may come when one is not registered.
    if (const auto gate = Registry::handler())
        gate->setStopped(true);
    if (const auto db = Registry::database())
        db->disconnectDB();
    stopArchiving();
    // A client's images of a run still open (an identification, say) go
    // with the program.
    UnfinishedRunFiles::removeAll();
    QCoreApplication::quit();
}
