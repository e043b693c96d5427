// The program's entry point: the application object, the process-wide
// managers, the single-instance guard and crash handling, then the start-up
// object and the event loop.

#include "signin/loginwidget.h"
#include "startup/camerareport.h"
#include "startup/embeddedfonts.h"
#include "startup/firstwindow.h"
#include "startup/singleinstanceguard.h"
#include "startup/starter.h"
#include "startup/startuptrace.h"
#include "startup/startuptuning.h"
#include "startup/terminationsignals.h"
#include "startup/workstationcamera.h"

#include <common/utillity.h>
#include <devicecore/devicesmanager.h>
#include <faultcatcher/faultcatcher.h>
#include <plugincore/pluginsmanager.h>
#include <portcore/portsmanager.h>

#include <QApplication>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QStyle>
#include <QStyleFactory>
#include <QTextCodec>
#include <QTextStream>

#include <sys/stat.h>

int main(int argc, char* argv[])
{
    const qint64 librariesLoaded = StartupTrace::now();
    // Logs, receipts, documents, exports and backups hold customers' data:
    // whatever the program creates is its user's alone.
    ::umask(S_IRWXG | S_IRWXO);
    skipSqlitePageCacheReserve();
    FontConfiguration::readAhead();

    QApplication application(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The operators write Russian whatever the machine's locale: what Qt
    // formats by locale (the calendar, a number in an editor) follows it,
    // without group separators. Money goes through no locale at all.
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(russian);
    StartupTrace::mark("libraries loaded", librariesLoaded);
    StartupTrace::mark("application object");

    DeviceCore::DevicesManager::instance();
    PluginsSystem::PluginsManager::instance();
    PortSystem::PortsManager::instance();

    // Relative paths ("plugins", "../templates/", "../language/") mean the
    // program's folder, wherever it was started from.
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Files the operator picks (the key) are looked for where the program was started.
    LoginWidget::setStartFolder(QDir::currentPath());
    QDir::setCurrent(programFolder);
    QCoreApplication::addLibraryPath(programFolder);
    QCoreApplication::addLibraryPath(programFolder + QStringLiteral("/plugins"));

    QCoreApplication::setApplicationName(QStringLiteral("tellary.exe"));
    if (QStyle* style = QStyleFactory::create(QStringLiteral("motif")))
        QApplication::setStyle(style);
    // The program ends only through Starter::quit().
    QApplication::setQuitOnLastWindowClosed(false);

    // The system or the user asking the program to end ends it in order.
    TerminationSignals termination;

    SingleInstanceGuard guard(Utillity::getWritablePath());
    if (!guard.tryAcquire()) {
        const QString text = QCoreApplication::translate("main", "Program is already running");
        QTextStream(stderr) << text << '\n';
        FontConfiguration::waitUntilRead();
        QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &box, &QMessageBox::reject);
        box.exec();
        return 0;
    }

    FaultCatcher::instance()->init(Utillity::getWritablePath() + QStringLiteral("logs/debug"));

    StartupTrace::mark("single instance");
    Starter starter(&application);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &starter, &Starter::quit);
    if (!starter.start())
        return 0;
    StartupTrace::mark("start-up sequence");
    // What the sign-in window does not need comes once it is drawn: the font
    // the program carries for skins that name it (the program's own do not),
    // and the workstation's webcam, when it has one, for the client's photo
    // and document snapshots.
    FirstWindow::whenDrawn([] {
        registerEmbeddedFonts();
        if (WorkstationCamera::install(PluginsSystem::PluginsManager::instance()))
            CameraReport::logInBackground();
    });
    // A start that stopped early built no form, and so read no font yet.
    FontConfiguration::waitUntilRead();
    starter.showLoginForm();
    StartupTrace::mark("window shown");
    return application.exec();
}
