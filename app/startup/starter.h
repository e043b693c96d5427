#pragma once

#include "windowgate.h"

#include <common/disposablecoderesultcode.h>
#include <common/paymentresultcode.h>
#include <common/requestresultcode.h>
#include <common/userinfo.h>

#include <QObject>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>
#include <memory>

class AbstractHandler;
class ArchLogs;
class AuthorizationProcess;
class CheckVersionProcess;
class DialogWidget;
class DisposableCodeWindow;
class HelpBook;
class InitializationProcess;
class OperationFlowManager;
class PopupWindowManager;
class QApplication;
class QTranslator;
class SettingsWidget;
class UpdateProviderProcess;

namespace PluginsSystem {
class PluginsManager;
}

// The program's start-up object, alive for the whole run. start() brings up
// what the sign-in window needs, in a fixed order: data types, settings,
// logs, databases and plug-ins (the databases are brought up to date and the
// plug-ins registered, with the database plug-in's library, beside, while
// here the language and skin are set, the sign-in form is built, the
// database plug-in taken and the process manager with the four start-up
// processes and the pop-up view manager made), the databases' connections
// and context help. The rest comes once the sign-in window is drawn, or
// earlier at the operator's first act that needs it (a sign-in, a
// registration, the settings form): the gateway's plug-ins, the handler and
// the HTTP client, with the handler's error signals, the handler set up with
// its timers, the handler's commands left by an earlier run, the device and
// port settings, the removal of an unfinished run's files and log archiving.
//
// showLoginForm() then runs the start-up chain: sign-in ("Authorization"),
// version check ("CheckVersion"), provider update ("UpdateProvider", only
// while setting 34 is above 0) and initialization ("Initialization"); each
// step starts the next when it finishes with success, and a step that fails
// ends the program. After initialization the operator goes to the handler
// with payment sending on and runAll() hands over to the main window.
//
// The same object shows the error, blocking and question windows and the
// one-time password window the handler's signals ask for, each through the
// window gate once the main window is up, runs provider updates asked for
// later, and quits the program.
class Starter : public QObject
{
    Q_OBJECT

public:
    // The interval of the balance timer, started after initialization.
    static constexpr int BalanceInterval = 300000;

    explicit Starter(QApplication* application, QObject* parent = nullptr);
    // Writes the closing banner and stops what the start-up started.
    ~Starter() override;

    // The folder whose plug-ins start() registers: "plugins" beside the
    // program unless set otherwise before start().
    void setPluginFolder(const QString& folder);
    QString pluginFolder() const;

    // The main timer interval for the setting's text: a value that is not a
    // number above 0 gives the settings' default, never a busy loop.
    static int mainTimerInterval(const QString& settingValue);
    // The first file of the plug-in folder (the folder itself or a library
    // directly in it) that other users may write; empty when there is none.
    static QString unsafePluginFile(const QString& folder);

    // Why the program cannot serve an operator (a damaged settings or
    // database file, a database a newer release wrote, databases that do not
    // open, a core plug-in missing);
    // empty when start() brought everything up. showLoginForm() then shows it
    // in the blocking window instead of signing in.
    QString startFailure() const;

    OperationFlowManager* processManager() const;
    PopupWindowManager* popupWindowManager() const;
    const QTimer& mainTimer() const;
    const QTimer& balanceTimer() const;
    // The operator last handed to the handler; null before sign-in.
    const UserInfo* activeUser() const;
    // The window handed over to once the chain is done; null before.
    QWidget* mainWindow() const;
    // The road of every window the handler's signals raise.
    WindowGate* windowGate();

    // What a request of the provider repository does: keeps the callback
    // (replacing one kept before) and starts a provider update; the callback
    // gets the update's outcome when it ends.
    void requestProviderUpdate(std::function<void(bool)> callback);

    bool eventFilter(QObject* watched, QEvent* event) override;

public slots:
    // The start-up sequence; always true.
    bool start();

    void setLanguage(QString lang);
    void setSkin(QString skinFileName);
    void showHelp(int helpPageId);
    // Runs another component's dialog in a pop-up frame, modal unless told
    // otherwise; its result goes to resultCode when given.
    void showPopupWindow(DialogWidget* window, int* resultCode = nullptr, bool isModal = true);

    // The start-up chain.
    void showLoginForm();
    void showCheckVersionForm();
    void onAuthorizationProcessFinished(bool isSuccess);
    void onCheckVersionProcessFinished(bool isSuccess);
    void onUpdateProviderProcessFinished(bool isSuccess);
    void onInitializationProcessFinished(bool isSuccess);
    void onAuthorizationProcessActiveUserChanged(UserInfo userInfo);
    // The operator to the handler with payment sending off.
    void setTemporaryUser(UserInfo info);
    // The operator to the handler with payment sending on, then runAll().
    void setActiveUser(UserInfo info);

    // Provider updates outside the chain.
    void startUpdateProviders();
    void stopUpdateProviders(bool isSuccess);

    // The handler's error signals. Once the main window is up, what the
    // gateway did in the background never takes the keyboard from the
    // operator: its window passes the window gate, which holds it while a
    // form takes the operator's keys and then shows it beside the work,
    // waiting for the operator to take it.
    // A balance the process found short for the payment the operator asked
    // for is told at once, over its form; the gateway's payment errors pass
    // the gate.
    void onPaymentResultError(PaymentResultCode::CodeId code, QString message);
    // A stored payment refused, named in the program's words; not told here
    // while the payment's own form follows it, which tells it.
    void onPaymentRefused(qlonglong ptId, qint32 userId);
    // A refusal of the operator's login, password, point or key while the
    // sign-in form waits shows an error and leaves the form for another try.
    // Once the main window is up, a refusal of the operator says that his
    // payments are held back until the gateway accepts him again, and the
    // program goes on; before, it ends the program as any other refusal.
    void onRequestResultError(RequestResultCode::CodeId code, QString message);
    // The one-time password window, or an answer of the code exchange that
    // ends the program, through the gate; the requests waiting for the code
    // stay held meanwhile. The window names the payments that wait for it,
    // as long as it is open; closing it ends the program once the operator
    // confirms it.
    void onAskDisposableCode(DisposableCodeResultCode::CodeId code);
    // The gateway refused the code typed: the password window that asks
    // for it again says so.
    void onDisposableCodeRefused();

    // The error window and the provider update question say the latest
    // error: a later one takes the words of the window shown, or its place
    // when it is of the other kind.
    void showErrorInfoWindow(QString message, QString title = QString());
    // Quits the program 100 ms after it is closed.
    void showBlockingWindow(QString message);
    // Stores setting 34 as 1 whatever the answer; "Yes" starts a provider update.
    void showUpdateProviderWindow(QString message);
    // What the error window spoke of is over (the sign-in went on or
    // succeeded): the window closes. A form opened meanwhile is not its end.
    void closeErrorWindow();
    // The gateway answers again: the network error it was told by is over,
    // its window closes, also one still waiting at the gate.
    void onGatewayReachabilityChanged(bool reachable);
    // Payments moved on: a window saying the operator is held back closes
    // once the gateway accepted him again; the password window names the
    // payments that wait for it now.
    void onPaymentsChanged();

    // The settings form during sign-in.
    void showShortSettings();
    void closeSettings();

    // Stops the handler, closes the databases, stops log archiving and
    // leaves the event loop.
    void quit();

private:
    void removeForUpdateDatabases();
    // Brings the databases up to date on a thread of their own while work()
    // runs on this one, then tells what the update found: a database that
    // is damaged, newer, not of the version it says or not brought up to
    // date stops the start.
    void updateDatabasesDuring(const std::function<void()>& work);
    void refuseUnsafePlugins(const QString& unsafeFile);
    // Unless others may write the plug-in folder, lists the image format
    // plug-ins, registers the folder's plug-ins and loads the database
    // plug-in's library. The first file others may write (unsafePluginFile),
    // empty when there is none. Creates no object, so it may run on another
    // thread.
    QString readPlugins(PluginsSystem::PluginsManager* plugins);
    // The root objects of the named core plug-ins found in the folder into
    // the registry.
    void takeCorePlugins(const QStringList& names);
    // Before the sign-in window: the database plug-in is in the registry,
    // the gateway's plug-ins and the key reader are at hand.
    void checkProgramPlugins();
    // The gateway's plug-ins into the registry and the handler's signals
    // followed; when one cannot be loaded, the blocking window.
    void takeGatewayPlugins();
    void refuseMissingPlugin(const QString& name);
    // The databases' connections; a start failure when they do not open.
    void connectDatabases();
    // What the sign-in window does not need, once.
    void finishStart();
    // The HTTP proxy, the handler, its earlier run's commands and timers.
    void setUpGateway();
    void initDeviceCore();
    // The process manager with the start-up processes and the pop-up view
    // manager. The sign-in process comes built: its form is made while the
    // plug-ins load.
    void createProcesses(const QSharedPointer<AuthorizationProcess>& authorization);
    // The handler's signals followed, once per handler: from the start when
    // one is registered before it, else once the gateway's plug-ins are taken.
    void connectHandler();
    void startArchiving();
    void stopArchiving();

    // The edition's main window takes over from the pop-up view manager.
    void runAll();
    void showMainWindow(QWidget* window);

    // Starts a chain step through the process manager; null (and the
    // blocking window) when it cannot be started.
    template <class Process>
    QSharedPointer<Process> startChainStep(const QString& name);
    // Cuts every connection of the process to this object.
    void releaseProcess(QObject* process);
    void bindUser(const UserInfo* info, bool fullMode);
    // The error window, its words said to speak of that subject (one of the
    // gate's; empty when no other event ends them).
    void showErrorOf(const QString& subject, const QString& message, const QString& title);
    void closeUpdateQuestion();
    void showRefusal(qlonglong ptId, qint32 userId);
    void showOperatorHeld(RequestResultCode::CodeId code, const QString& message);
    // Whether the bound operator is on the handler's exclusion list.
    bool isOperatorHeld() const;
    // refused: the gateway refused the code typed before.
    void askForTheCode(DisposableCodeResultCode::CodeId code, bool refused);
    // Whose payments wait for the one-time password, as its window says.
    QString codeWaiters() const;
    // Asked when the operator closes the password window: true when the
    // operator chooses to end the program.
    bool quitWithoutTheCode();
    // An Escape in a start-up form, whose Escape ends the program, while the
    // error window is open: it is meant for the error.
    bool isEscapeForTheErrorWindow(QObject* receiver, QEvent* event) const;
    // The help plug-in, taken the first time it is wanted; null when it
    // cannot be loaded.
    HelpBook* helpBook();
    // Records the first reason the program cannot serve: a text to
    // translate (QT_TR_NOOP) with its %1 (and %2, %3), translated when it is
    // shown.
    void failStart(const char* reason, const QStringList& subjects);

    QTranslator* m_translator = nullptr;
    ArchLogs* m_archLogs = nullptr;
    QApplication* m_application = nullptr;
    QSharedPointer<AuthorizationProcess> m_authorizationProcess;
    QSharedPointer<UpdateProviderProcess> m_updateProviderProcess;
    QSharedPointer<CheckVersionProcess> m_checkVersionProcess;
    QSharedPointer<InitializationProcess> m_initializationProcess;
    // The help collection until help is first asked for; then the plug-in.
    QString m_helpCollection;
    QSharedPointer<QObject> m_helpPlugin;
    QPointer<SettingsWidget> m_shortSettings;
    std::unique_ptr<PopupWindowManager> m_popupWindowManager;
    QSharedPointer<OperationFlowManager> m_processManager;
    std::function<void(bool)> m_pendingUpdateCallback;
    QPointer<DialogWidget> m_errorWindow;
    // What the error window's words speak of, as showErrorOf() was told.
    QString m_errorSubject;
    QPointer<DialogWidget> m_updateQuestion;
    QPointer<DisposableCodeWindow> m_codeWindow;
    // The gateway refused the code typed; the next ask for one says so.
    bool m_codeRefused = false;
    QPointer<AbstractHandler> m_followedHandler;
    WindowGate m_windowGate;
    bool m_blockingWindowOpen = false;
    bool m_startFinished = false;
    // The handler keeps a pointer to it: it lives until the next bind.
    std::unique_ptr<UserInfo> m_activeUser;
    QPointer<QWidget> m_mainWindow;
    QTimer m_mainTimer;
    QTimer m_balanceTimer;
    QString m_pluginFolder;
    const char* m_startFailure = nullptr;
    QStringList m_startFailureSubjects;
    // The payments database that was missing while operators were known:
    // shown to the operator before the first sign-in of this run.
    QString m_lostPaymentsDatabase;
};
