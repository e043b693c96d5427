/*
 * Carries the program from its settings to a sign-in window that can serve, in two halves. start()
 * reads the settings, updates the databases in one pool job while another loads plug-ins and this
 * thread builds the form, then connects the databases; finishStart() follows once the first window
 * is drawn, with gateway, devices and archiving. What stops the start is recorded once by
 * failStart(); the steps that connect the databases or reach the gateway then do nothing, and
 * startFailure() gives the text for the operator. Afterwards the object serves language, skin,
 * help and the handler's signals.
 */
#include "starter.h"

#include "firstwindow.h"
#include "initializationprocess.h"
#include "logbanner.h"
#include "loggersetup.h"
#include "startuptrace.h"
#include "startuptuning.h"

#include "archive/archlogs.h"
#include "defaultlog.h"
#include "operationflowmanager.h"
#include "popupwindowmanager.h"
#include "signin/authorizationprocess.h"
#include "signin/privatekeyreader.h"
#include "update/checkversionprocess.h"
#include "update/updateproviderprocess.h"

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/abstracthttpclient.h>
#include <common/abstractsetting.h>
#include <common/clock.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/registry.h>
#include <common/unfinishedrunfiles.h>
#include <common/utillity.h>
#include <dbmigrate/databaseupdater.h>
#include <devicecore/devicesmanager.h>
#include <frontpanel/settingswidget.h>
#include <forms/helprequestevent.h>
#include <helpviewer/helpbook.h>
#include <logging/logger.h>
#include <plugincore/pluginsmanager.h>
#include <portcore/portsmanager.h>
#include <settings/inisetting.h>

#include <QApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTranslator>
#include <QtConcurrent>

#include <utility>

namespace {

// The core plug-ins: the sign-in window reads the database; the gateway's,
// the handler and the HTTP client, are taken once it is drawn.
const char* const DatabasePluginName = "database";

// The order counts: takeGatewayPlugins() matches these names by index with its own array of what
// is present.
QStringList gatewayPluginNames()
{
    return {QStringLiteral("handler"), QStringLiteral("httpclient")};
}

const char* const HelpPluginName = "helpviewer";

// Looks at the write bit for others alone: mode 0775 gives false, 0777 and 0666 give true.
bool writableByOthers(const QFileInfo& file)
{
    return file.permissions() & QFileDevice::WriteOther;
}

Log4Qt::Logger* databaseUpdaterLog()
{
    return Log4Qt::Logger::logger(QStringLiteral("DatabaseUpdater"));
}

// Plain copies of what the updater reports. They travel back from the pool thread through the
// future, while the updater itself is destroyed where it ran.
struct DatabaseUpdate
{
    bool updated = false;
    QString error;
    QStringList damagedFiles;
    QList<DatabaseTools::NewerDatabase> newerFiles;
    QList<DatabaseTools::UnupdatedDatabase> unupdatedFiles;
};

} // namespace

Starter::Starter(QApplication* application, QObject* parent)
    : QObject(parent)
    , m_application(application)
    , m_pluginFolder(QCoreApplication::applicationDirPath() + QStringLiteral("/plugins"))
{
    m_mainTimer.stop();
    m_balanceTimer.stop();
    // startArchiving() later hands this folder to ArchLogs.
    Utillity::createDir(Utillity::getWritablePath() + QStringLiteral("documents"));
}

Starter::~Starter()
{
    defaultLog.info(Q_FUNC_INFO, LogBanner::closeText(Clock::now()));
    m_mainTimer.stop();
    m_balanceTimer.stop();
    m_pendingUpdateCallback = nullptr;
    // ArchLogs is a child of this object and would be deleted by the QObject destructor after this
    // body; Qt aborts the program when a QThread is destroyed while still running.
    stopArchiving();
    if (m_application)
        m_application->removeEventFilter(this);
    // Widgets must go before the application object does; processes ending
    // after the window must not reach it.
    if (m_processManager)
        m_processManager->setViewManager(nullptr);
    delete m_mainWindow.data();
    delete m_shortSettings.data();
    // The help plug-in outlives the application object: its collection goes
    // now, while Qt can still close the database connection it is read through.
    if (HelpBook* help = qobject_cast<HelpBook*>(m_helpPlugin.data()))
        help->close();
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
}

void Starter::setPluginFolder(const QString& folder)
{
    m_pluginFolder = folder;
}

QString Starter::pluginFolder() const
{
    return m_pluginFolder;
}

// Text that is empty, not a number or too large for an int converts to 0 and so gets the default,
// as a negative value does: "1500" gives 1500, while "", "abc" and "-5" give the default.
int Starter::mainTimerInterval(const QString& settingValue)
{
    const int interval = settingValue.toInt();
    if (interval > 0)
        return interval;
    // 0 would run the handler at every pass of the event loop.
    return IniSetting::defaultValue(SettingKey::MainTimerInterval).toInt();
}

// Returns the path of the first offender, the folder itself before its files in name order, or an
// empty string when there is none. A folder that does not exist also gives an empty string; its
// plug-ins are then reported as missing by checkProgramPlugins().
QString Starter::unsafePluginFile(const QString& folder)
{
    const QFileInfo folderInfo(folder);
    if (folderInfo.exists() && writableByOthers(folderInfo))
        return folderInfo.absoluteFilePath();
    const QFileInfoList files = QDir(folder).entryInfoList(QDir::Files | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& file : files) {
        // isLibrary() judges by the file name alone, so a text file that others may write does not
        // count.
        if (QLibrary::isLibrary(file.fileName()) && writableByOthers(file))
            return file.absoluteFilePath();
    }
    return QString();
}

// The reason is kept untranslated and goes through tr() only here, so the text comes out in the
// language set at the time of the call, even when the failure was recorded before the language
// was. An empty string means that nothing has stopped the start.
QString Starter::startFailure() const
{
    if (!m_startFailure)
        return QString();
    // All in one pass: a path may hold a '%'.
    const QStringList& subjects = m_startFailureSubjects;
    if (subjects.size() == 3)
        return tr(m_startFailure).arg(subjects.at(0), subjects.at(1), subjects.at(2));
    if (subjects.size() == 2)
        return tr(m_startFailure).arg(subjects.at(0), subjects.at(1));
    // value(0) gives an empty string when the reason came without subjects, where at(0) would be
    // out of range.
    return tr(m_startFailure).arg(subjects.value(0));
}

OperationFlowManager* Starter::processManager() const
{
    return m_processManager.data();
}

PopupWindowManager* Starter::popupWindowManager() const
{
    return m_popupWindowManager.get();
}

const QTimer& Starter::mainTimer() const
{
    return m_mainTimer;
}

const QTimer& Starter::balanceTimer() const
{
    return m_balanceTimer;
}

const UserInfo* Starter::activeUser() const
{
    return m_activeUser.get();
}

QWidget* Starter::mainWindow() const
{
    return m_mainWindow;
}

WindowGate* Starter::windowGate()
{
    return &m_windowGate;
}

// Returns true on every path, also when the start has failed: the caller learns of that from
// startFailure(). With unusable settings it returns early, before any plug-in, database or process
// is touched, and finishStart() is not scheduled.
bool Starter::start()
{
    registerCommonMetaTypes();
    m_activeUser.reset();

    auto settingsObject = QSharedPointer<IniSetting>::create();
    InstanceHolder::instance()->put(QStringLiteral("settings"), settingsObject);
    StartupTrace::mark("settings");

    // The loggers come before the first line is logged; a message sent earlier would have no file
    // to go to.
    LoggerSetup::setupLoggers(Utillity::getWritablePath(), Clock::today());
    defaultLog.info(Q_FUNC_INFO, LogBanner::startText(Clock::now(),
                                                      QLatin1String(CheckVersionProcess::CurrentVersion)));
    StartupTrace::mark("logs");

    if (settingsObject->fileState() != IniSetting::Usable) {
        // On defaults the point would run without gateway and printer and
        // could overwrite the file: it stays as it is for support to look at.
        const QString file = QDir::toNativeSeparators(IniSetting::fileName());
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Settings file %1 cannot be used: start-up stopped").arg(file));
        failStart(QT_TR_NOOP("The settings file %1 is damaged or cannot be read. It was left as it is."), {file});
        // Language and skin are still set on this path, because the failure text is translated
        // later, when startFailure() is called.
        setLanguage(Registry::setting(SettingKey::InterfaceLanguage));
        setSkin(Registry::setting(SettingKey::Skin));
        return true;
    }

    removeForUpdateDatabases();
    // The databases update on a thread of their own and the plug-ins are
    // read on another, while the sign-in form, the database plug-in, the
    // start-up processes and the pop-up view manager are made here. The
    // update goes first: the sign-in window waits for it.
    QString unsafePlugins;
    // The function passed in runs on this thread and has returned before updateDatabasesDuring()
    // does, so taking the local variable by reference is sound and its value can be read below.
    updateDatabasesDuring([this, &unsafePlugins] {
        // A job of the pool: waiting for it waits for no thread to end. The
        // manager was made on this thread, so that its plug-ins belong here.
        QFuture<QString> reading =
            QtConcurrent::run([this] { return readPlugins(PluginsSystem::PluginsManager::instance()); });
        // Before the form is built: it takes its texts and its style once,
        // rather than again when they change under it. Neither uses a font.
        setLanguage(Registry::setting(SettingKey::InterfaceLanguage));
        setSkin(Registry::setting(SettingKey::Skin));
        StartupTrace::mark("language and skin");
        // The sign-in form is the first to use a font.
        FontConfiguration::waitUntilRead();
        StartupTrace::mark("font configuration read");
        const auto authorization = QSharedPointer<AuthorizationProcess>::create();
        StartupTrace::mark("sign-in form built");
        // Blocks until the pool job is through with the plug-ins manager. The calls to the manager
        // that follow on this thread depend on that: it must not be asked for plug-ins while the
        // job is still loading them.
        unsafePlugins = reading.result();
        if (unsafePlugins.isEmpty())
            takeCorePlugins({QLatin1String(DatabasePluginName)});
        // Comes after takeCorePlugins() because the process manager is given the database object
        // when it is made.
        createProcesses(authorization);
        StartupTrace::mark("core plug-ins and processes");
    });
    // Of what stops the start, the operator hears of the databases first.
    if (unsafePlugins.isEmpty())
        checkProgramPlugins();
    else
        refuseUnsafePlugins(unsafePlugins);
    // The update has ended by now, so the program's own connection does not meet the updater's on
    // the same files.
    connectDatabases();
    StartupTrace::mark("databases connected");

    // Signal and slot are matched by name at run time, so a mismatch is no compile error and shows
    // only in the returned value.
    if (!connect(settingsObject.data(), SIGNAL(changeLanguage(QString)), this, SLOT(setLanguage(QString))))
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The language of the settings is not followed"));

    connectHandler();
    // Made absolute now, against the working directory of the start: the collection is opened only
    // when help is first asked for, and the directory may have changed by then.
    m_helpCollection = QFileInfo(QStringLiteral("../language/Help_ru.qhc")).absoluteFilePath();
    // A filter on the application object sees the events of every object in the main thread, which
    // lets help requests and the Escape key be caught whichever widget they are sent to.
    if (m_application)
        m_application->installEventFilter(this);
    FirstWindow::whenDrawn([this] { finishStart(); }, this);
    return true;
}

// The second half of the start. takeGatewayPlugins() may itself record a failure, which is why
// setUpGateway() tests for one again. Devices and archiving are set up in either case, since
// neither step asks whether the start has failed.
void Starter::finishStart()
{
    // The flag is set before the work begins, so a second call, even one made during the first,
    // returns at once.
    if (std::exchange(m_startFinished, true))
        return;
    // Nothing goes to the gateway from a program that cannot serve.
    if (!m_startFailure)
        takeGatewayPlugins();
    setUpGateway();
    initDeviceCore();
    // A run the program never ended (it was killed) left a client's images.
    if (const int removed = UnfinishedRunFiles::removeAll())
        defaultLog.info(Q_FUNC_INFO, QStringLiteral("%1 image files of unfinished runs removed").arg(removed));
    startArchiving();
}

void Starter::removeForUpdateDatabases()
{
    const QDir folder(Utillity::getWritablePath() + QStringLiteral("forUpdate/databases"));
    if (!folder.exists())
        return;
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Deleting databases in forUpdate folder"));
    Utillity::removeDirRecursively(folder.absolutePath());
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Databases in forUpdadate folder deleted"));
}

// Runs the database update on a pool thread and the given work on this one, waits for both, then
// turns the outcome into at most one failure. The cases go from the most specific to the least:
// damaged, newer, not updated, any other error. Only the first file of a list is named. The work
// must not open the databases, as the update may be writing them.
void Starter::updateDatabasesDuring(const std::function<void()>& work)
{
    const QString writable = Utillity::getWritablePath();
    const QString paymentsDatabase = QDir(writable + QStringLiteral("databases")).absoluteFilePath(QStringLiteral("base.dat"));
    // Looked up before the update is started, because the update creates the file when it is
    // missing and the question could not be answered afterwards.
    const bool paymentsDatabaseMissing = !QFileInfo::exists(paymentsDatabase);
    // Its words are taken here, before the language is set.
    const QString starting = tr("Start initialize databases");
    // The update's connections live and die on its own thread; its log file
    // is written anew there too.
    QFuture<DatabaseUpdate> running = QtConcurrent::run([writable, starting] {
        LoggerSetup::setupDatabaseUpdaterLogger(writable);
        databaseUpdaterLog()->info(starting);
        loadSqliteDriver();
        DatabaseTools::DatabaseUpdater updater;
        DatabaseUpdate update;
        update.updated = updater.initialize(QDir(writable + QStringLiteral("databases")).absolutePath(),
                                            QStringLiteral(":/xml"),
                                            QDir(writable + QStringLiteral("backup/databases")).absolutePath());
        update.error = updater.lastTextError();
        update.damagedFiles = updater.damagedFiles();
        update.newerFiles = updater.newerFiles();
        update.unupdatedFiles = updater.unupdatedFiles();
        StartupTrace::mark("databases updated (beside)");
        return update;
    });
    work();
    // Waits here if the update takes longer than the work did.
    const DatabaseUpdate update = running.result();

    // The work passed by start() has set the language by now, so these lines are translated,
    // unlike the starting line above.
    if (update.updated)
        databaseUpdaterLog()->info(tr("Success initialize databases"));
    else
        databaseUpdaterLog()->error(tr("Error initialize databases: %1").arg(update.error));

    if (!update.damagedFiles.isEmpty()) {
        const QString file = QDir::toNativeSeparators(update.damagedFiles.first());
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Database file %1 cannot be opened or is damaged: start-up stopped")
                                          .arg(file));
        failStart(QT_TR_NOOP("The database file %1 cannot be opened or is damaged. It was left as it is."), {file});
    } else if (!update.newerFiles.isEmpty()) {
        // Rows this program wrote there would lack what the newer one keeps.
        const DatabaseTools::NewerDatabase& newer = update.newerFiles.first();
        const QString file = QDir::toNativeSeparators(newer.path);
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Database file %1 was written by a newer release (version %2, "
                                                     "this program knows up to %3): start-up stopped")
                                          .arg(file, QString::number(newer.version),
                                               QString::number(newer.knownVersion)));
        // The subjects fill the places in order: a file of version 12 met by a program that knows
        // versions up to 10 gives the path, "12" and "10".
        failStart(QT_TR_NOOP("The database file %1 was written by a newer version of the program: its version is %2, "
                             "this program works with versions up to %3. It was left as it is; start the newer "
                             "version of the program."),
                  {file, QString::number(newer.version), QString::number(newer.knownVersion)});
    } else if (!update.unupdatedFiles.isEmpty()) {
        // Queries of this version would fail on its tables, or the rows it
        // wrote would lack what the update makes of them.
        const DatabaseTools::UnupdatedDatabase& unupdated = update.unupdatedFiles.first();
        const QString file = QDir::toNativeSeparators(unupdated.path);
        const QString version = QString::number(unupdated.version);
        // Here the version number and the tables disagree, so there is no target version to name
        // and the message takes two subjects; the other branch takes three, such as the path, "4"
        // and "6".
        if (unupdated.schemaNotOfItsVersion) {
            defaultLog.error(Q_FUNC_INFO, QStringLiteral("Database file %1 says it has version %2, but its tables are "
                                                         "not that version's: start-up stopped")
                                              .arg(file, version));
            failStart(QT_TR_NOOP("The database file %1 says it is of version %2, but its tables are not those of "
                                 "that version. It was left as it is."),
                      {file, version});
        } else {
            const QString known = QString::number(unupdated.knownVersion);
            defaultLog.error(Q_FUNC_INFO, QStringLiteral("Database file %1 could not be updated from version %2 to %3: "
                                                         "start-up stopped")
                                              .arg(file, version, known));
            failStart(QT_TR_NOOP("The database file %1 could not be brought up to date from version %2 to version %3. "
                                 "It was left as it is."),
                      {file, version, known});
        }
    } else if (!update.updated) {
        // Reached when the update failed without naming a file, so only the folder can be told to
        // the operator; the updater's own error text went to its log above.
        const QString folder = QDir::toNativeSeparators(writable + QStringLiteral("databases"));
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The databases in %1 could not be prepared: start-up stopped")
                                          .arg(folder));
        failStart(QT_TR_NOOP("The databases in %1 could not be prepared for work; the log of the database update "
                             "says why."),
                  {folder});
    } else if (paymentsDatabaseMissing) {
        // Noted only after a successful update. Whether the missing file means a loss or a first
        // start is decided in connectDatabases(), where the known operators can be read.
        m_lostPaymentsDatabase = QDir::toNativeSeparators(paymentsDatabase);
    }
}

// Takes the place of checkProgramPlugins(): nothing was loaded, so each component would be logged
// as missing, which would hide the real cause.
void Starter::refuseUnsafePlugins(const QString& unsafeFile)
{
    defaultLog.error(Q_FUNC_INFO, QStringLiteral("%1 may be written by other users: no plug-in is loaded")
                                      .arg(unsafeFile));
    failStart(QT_TR_NOOP("The program files in %1 may be changed by other users"), {unsafeFile});
}

// Runs on a pool thread. Returns the path that kept the plug-ins from being loaded, or an empty
// string once they are. The check has to come first, because loading a library already runs code
// from it.
QString Starter::readPlugins(PluginsSystem::PluginsManager* plugins)
{
    // Only the program's own folder, and only while nobody else can put a
    // library into it.
    const QString unsafeFile = unsafePluginFile(m_pluginFolder);
    if (!unsafeFile.isEmpty())
        return unsafeFile;
    // The sign-in form reads its first image soon.
    listImageFormatPlugins();
    plugins->setSearchDeep(1);
    plugins->setPluginPath(m_pluginFolder);
    plugins->cacheMetaData(QLatin1String(CheckVersionProcess::CurrentVersion));
    plugins->loadPlugins();
    plugins->loadLibrary(QLatin1String(DatabasePluginName));
    StartupTrace::mark("plug-ins loaded (beside)");
    return QString();
}

// Puts the named plug-ins into the registry under their own names. A name that is not among the
// core plug-ins is passed over without a word and leaves the registry as it was, so callers look
// into the registry afterwards.
void Starter::takeCorePlugins(const QStringList& names)
{
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    const QStringList found = plugins->findWithType(QStringLiteral("core"));
    for (const QString& name : names) {
        if (found.contains(name))
            InstanceHolder::instance()->put(name, plugins->plugin(name));
    }
}

// Logs each missing component, while the operator is told of the first only: with both "handler"
// and "httpclient" absent the log has two lines and the message names "handler". If the databases
// have already stopped the start, their message stays.
void Starter::checkProgramPlugins()
{
    if (!Registry::database())
        refuseMissingPlugin(QLatin1String(DatabasePluginName));
    // The others are taken later, the gateway's once the sign-in window is
    // drawn, the key reader at the first sign-in or registration: here they
    // need only be found, or be in the registry already.
    const QStringList later = QStringList(QLatin1String(KeyReaderPluginName)) + gatewayPluginNames();
    const QStringList found = PluginsSystem::PluginsManager::instance()->plugins();
    for (const QString& name : qAsConst(later)) {
        if (!found.contains(name) && !InstanceHolder::instance()->get(name))
            refuseMissingPlugin(name);
    }
}

void Starter::takeGatewayPlugins()
{
    const QStringList names = gatewayPluginNames();
    takeCorePlugins(names);
    // Must list the objects in the order of gatewayPluginNames(): the handler at 0, the HTTP
    // client at 1. Otherwise the wrong component would be reported.
    const bool present[] = {!Registry::handler().isNull(), !Registry::httpClient().isNull()};
    for (int i = 0; i < names.size(); ++i) {
        if (!present[i])
            refuseMissingPlugin(names.at(i));
    }
    if (m_startFailure) {
        // Over the sign-in window, from the event loop.
        QTimer::singleShot(0, this, [this] { showBlockingWindow(startFailure()); });
        return;
    }
    // start() may have found no handler to follow, as this is where the plug-in enters the
    // registry.
    connectHandler();
}

void Starter::refuseMissingPlugin(const QString& name)
{
    defaultLog.error(Q_FUNC_INFO, QStringLiteral("Core plug-in \"%1\" is not loaded").arg(name));
    failStart(QT_TR_NOOP("The program component \"%1\" could not be loaded"), {name});
}

void Starter::connectDatabases()
{
    // A program that cannot serve opens no database: a damaged one stays untouched.
    if (m_startFailure)
        return;
    const QSharedPointer<AbstractDb> db = Registry::database();
    const QString folder = Utillity::getWritablePath() + QStringLiteral("databases");
    if (!db || !db->connectDB(folder)) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("DataBase in '%1' not found").arg(folder));
        failStart(QT_TR_NOOP("DataBase in '%1' not found"), {folder});
        return;
    }
    // Set only if the payments file was missing before an otherwise successful update. It is kept
    // when operators are registered and cleared when there are none or they cannot be read, as on
    // a first start.
    if (!m_lostPaymentsDatabase.isEmpty()) {
        // A new payments database beside known operators means history and
        // cash box were lost: the operator hears of it (once, the file now exists).
        QStringList logins;
        QStringList keyPaths;
        if (db->getRegistredUsers(logins, keyPaths) && !logins.isEmpty())
            defaultLog.error(Q_FUNC_INFO, QStringLiteral("Payments database %1 was missing and was created empty")
                                              .arg(m_lostPaymentsDatabase));
        else
            m_lostPaymentsDatabase.clear();
    }
}

void Starter::setUpGateway()
{
    // Nothing goes to the gateway from a program that cannot serve.
    if (m_startFailure)
        return;
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("tuning httpclient"));
    const int interval = mainTimerInterval(Registry::setting(SettingKey::MainTimerInterval));
    if (const auto http = Registry::httpClient()) {
        http->setProxy(Registry::setting(SettingKey::ProxyEnabled).toInt() != 0,
                       Registry::setting(SettingKey::ProxyHost), Registry::setting(SettingKey::ProxyPort).toInt(),
                       Registry::setting(SettingKey::ProxyUser), Registry::setting(SettingKey::ProxyPassword));
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("tuning httpclient end"));
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("tuning handler"));
    const QSharedPointer<AbstractHandler> gate = Registry::handler();
    if (gate) {
        gate->initHandler();
        // The handler begins with no user bound.
        gate->bindUser(nullptr, false);
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("tuning handler end"));
    // Needs no null check: a missing database plug-in or a failed connection has set
    // m_startFailure, and the function has then returned above. It also comes before the main
    // timer is started, so no timer call to the handler can precede it.
    Registry::database()->setOldCommandToError();

    m_mainTimer.stop();
    m_balanceTimer.stop();
    if (gate) {
        // Queued, so the handler's work begins from an event loop and not inside the timer's own
        // signal.
        connect(&m_mainTimer, &QTimer::timeout, gate.data(), &AbstractHandler::timerMainFunc, Qt::QueuedConnection);
        connect(&m_balanceTimer, &QTimer::timeout, gate.data(), &AbstractHandler::timerBalanceFunc,
                Qt::QueuedConnection);
    }
    // Only the main timer is started here; the balance timer is connected but stays stopped.
    m_mainTimer.start(interval);
}

// Hands the port and device settings to their managers; the devices themselves are loaded later,
// by InitializationProcess.
void Starter::initDeviceCore()
{
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Device system initialization"));
    const QSharedPointer<AbstractSetting> config = Registry::settings();
    DeviceCore::DevicesManager* devices = DeviceCore::DevicesManager::instance();
    PortSystem::PortsManager::instance()->setManagerSettings(config->getPortSettings());
    devices->setManagerSettings(config->getDeviceSettings());
    // The setting is read as a number: "1" turns the password on, while "0", an empty value or a
    // word converts to 0 and leaves it unset.
    if (Registry::setting(SettingKey::UseFiscalAccessPassword).toInt() != 0)
        devices->setFiscalRegistratorAccessPassword(Registry::setting(SettingKey::FiscalAccessPassword));
    if (!connect(devices, SIGNAL(showWindow(DialogWidget*,int*)), this, SLOT(showPopupWindow(DialogWidget*,int*))))
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The devices' windows cannot be shown"));
}

void Starter::createProcesses(const QSharedPointer<AuthorizationProcess>& authorization)
{
    // Takes a bare pointer, which is null when the database plug-in was not taken; start() then
    // records a failure right after this.
    m_processManager = QSharedPointer<OperationFlowManager>::create(Registry::database().data(), nullptr);
    InstanceHolder* registry = InstanceHolder::instance();
    registry->put(QStringLiteral("Authorization"), authorization);
    registry->put(QStringLiteral("UpdateProvider"), QSharedPointer<UpdateProviderProcess>::create());
    registry->put(QStringLiteral("CheckVersion"), QSharedPointer<CheckVersionProcess>::create());
    registry->put(QStringLiteral("Initialization"), QSharedPointer<InitializationProcess>::create());
    m_popupWindowManager = std::make_unique<PopupWindowManager>();
    // The manager is given a bare pointer while this object owns the pop-up manager, so the
    // destructor resets it to null before the windows go.
    m_processManager->setViewManager(m_popupWindowManager.get());
}

// Called from start() and again once the gateway plug-ins are taken. Remembering the handler keeps
// a second call from connecting the same signals twice, which would run each slot twice for one
// signal.
void Starter::connectHandler()
{
    const QSharedPointer<AbstractHandler> gate = Registry::handler();
    if (!gate || gate.data() == m_followedHandler)
        return;
    m_followedHandler = gate.data();
    const bool connected =
        connect(gate.data(), SIGNAL(paymentResultError(PaymentResultCode::CodeId,QString)), this,
                SLOT(onPaymentResultError(PaymentResultCode::CodeId,QString)))
        && connect(gate.data(), SIGNAL(requestResultError(RequestResultCode::CodeId,QString)), this,
                   SLOT(onRequestResultError(RequestResultCode::CodeId,QString)))
        && connect(gate.data(), SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)), this,
                   SLOT(onAskDisposableCode(DisposableCodeResultCode::CodeId)))
        && connect(gate.data(), SIGNAL(disposableCodeRefused()), this, SLOT(onDisposableCodeRefused()))
        && connect(gate.data(), SIGNAL(paymentRefused(qlonglong,qint32)), this,
                   SLOT(onPaymentRefused(qlonglong,qint32)))
        && connect(gate.data(), SIGNAL(paymentsChanged()), this, SLOT(onPaymentsChanged()))
        && connect(gate.data(), SIGNAL(gatewayReachabilityChanged(bool)), this,
                   SLOT(onGatewayReachabilityChanged(bool)));
    if (!connected)
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The handler's error signals are not followed"));
}

// The archiver gets the log folder and the "documents" folder made in the constructor.
void Starter::startArchiving()
{
    const QString writable = Utillity::getWritablePath();
    m_archLogs = new ArchLogs(writable + QStringLiteral("logs"), writable + QStringLiteral("documents"), this);
    m_archLogs->start(QThread::InheritPriority);
}

void Starter::stopArchiving()
{
    // The thread only carries a timer: it ends at once when asked.
    if (m_archLogs && m_archLogs->isRunning()) {
        // quit() only asks the thread's event loop to end; wait() blocks until the thread has
        // really finished, and only then may the object be deleted.
        m_archLogs->quit();
        m_archLogs->wait();
    }
}

// Called at the start and again whenever the settings signal a new language. The old translator is
// taken out before it is deleted, so the translators do not pile up.
void Starter::setLanguage(QString lang)
{
    if (m_translator) {
        QCoreApplication::removeTranslator(m_translator);
        delete m_translator;
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Change language to ") + lang.toUpper());
    m_translator = new QTranslator;
    // "ru" gives "../language/lang_ru", to which Qt also tries adding ".qm"; the path is relative
    // to the working directory. If nothing can be loaded the translator stays empty and texts
    // appear as written in the source.
    m_translator->load(QStringLiteral("../language/lang_") + lang);
    QCoreApplication::installTranslator(m_translator);
}

// An empty name or a file that cannot be opened leaves the style sheet empty, and setting that
// removes the previous skin rather than keeping it.
void Starter::setSkin(QString skinFileName)
{
    QString styleSheet;
    QFile file(skinFileName);
    if (!skinFileName.isEmpty() && file.open(QIODevice::ReadOnly)) {
        QByteArray content = file.readAll();
        // The text ends at the first zero byte: "QWidget{}" followed by a zero byte and more keeps
        // its first 9 bytes.
        const int end = content.indexOf('\0');
        if (end >= 0)
            content.truncate(end);
        styleSheet = QString::fromUtf8(content);
    }
    if (m_application)
        m_application->setStyleSheet(styleSheet);
}

bool Starter::eventFilter(QObject* watched, QEvent* event)
{
    // The type is compared before the cast below, which is valid for this event class alone. A
    // negative id opens nothing, but the request is still marked as accepted.
    if (event->type() == HelpRequestEvent::HelpRequestType) {
        const int helpId = static_cast<HelpRequestEvent*>(event)->helpId();
        if (helpId >= 0)
            showHelp(helpId);
        event->accept();
    }
    // Returning true swallows the key, so the widget below does not act on the same Escape. Other
    // events, help requests among them, go on to the base class.
    if (isEscapeForTheErrorWindow(watched, event)) {
        closeErrorWindow();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

void Starter::showHelp(int helpPageId)
{
    if (!m_popupWindowManager)
        return;
    HelpBook* help = helpBook();
    if (!help)
        return;
    // A help window that is already there is turned to the new page, so repeated requests do not
    // stack up windows.
    if (help->haveWindow()) {
        help->openHelpPage(helpPageId);
        return;
    }
    QWidget* window = help->createWindow();
    help->openHelpPage(helpPageId);
    // Help always opens in a pop-up frame, also over the main window.
    m_popupWindowManager->pushView(window, Qt::AlignCenter);
}

// The stored path doubles as the mark that help was not tried yet. The first call empties it, so a
// missing plug-in is looked up and logged once, and later calls simply return null.
HelpBook* Starter::helpBook()
{
    if (!m_helpCollection.isEmpty()) {
        // Tried once, when help is first asked for: Qt Help comes with the plug-in.
        const QString collection = std::exchange(m_helpCollection, QString());
        m_helpPlugin = PluginsSystem::PluginsManager::instance()->plugin(QLatin1String(HelpPluginName));
        if (HelpBook* help = qobject_cast<HelpBook*>(m_helpPlugin.data()))
            help->open(collection);
        else
            defaultLog.error(Q_FUNC_INFO, QStringLiteral("The help plug-in \"%1\" is not loaded: no help is shown")
                                              .arg(QLatin1String(HelpPluginName)));
    }
    return qobject_cast<HelpBook*>(m_helpPlugin.data());
}

void Starter::showPopupWindow(DialogWidget* window, int* resultCode, bool isModal)
{
    PopupWindowManager::execPopup(window, isModal, resultCode);
}

// The first reason wins, so a damaged database is not covered up by a plug-in found missing later.
// Only the pointer is kept: the reason has to be a string literal, marked with QT_TR_NOOP so that
// startFailure() can translate it, with as many places as there are subjects, up to three.
void Starter::failStart(const char* reason, const QStringList& subjects)
{
    if (m_startFailure)
        return;
    m_startFailure = reason;
    m_startFailureSubjects = subjects;
}
