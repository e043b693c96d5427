// The program's entry point: the application object, the process-wide
// managers, the single-instance guard and crash handling, then the start-up
// object and the event loop.

#include "signin/loginwidget.h"
#include "startup/camerareport.h"
#include "startup/embeddedfonts.h"
#include "startup/singleinstanceguard.h"
#include "startup/starter.h"
#include "startup/startuptuning.h"
#include "startup/terminationsignals.h"

#include <camera/systemcamera.h>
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
    // Logs, receipts, documents, exports and backups hold customers' data:
    // whatever the program creates is its user's alone.
    ::umask(S_IRWXG | S_IRWXO);
    skipSqlitePageCacheReserve();
    const std::future<void> fontConfiguration = readFontConfigurationAhead();

    QApplication application(argc, argv);
    QTextCodec::setCodecForLocale(QTextCodec::codecForName("UTF-8"));
    // The operators write Russian whatever the machine's locale: what Qt
    // formats by locale (the calendar, a number in an editor) follows it,
    // without group separators. Money goes through no locale at all.
    QLocale russian(QLocale::Russian, QLocale::Russia);
    russian.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
    QLocale::setDefault(russian);

    DeviceCore::DevicesManager::instance();
    PluginsSystem::PluginsManager::instance();
    PortSystem::PortsManager::instance();
    // The workstation's webcam, when it has one, takes the client's photo and document snapshots.
    CameraDevice::install(QSharedPointer<SystemCamera>::create());

    // Relative paths ("plugins", "../templates/", "../language/") mean the
    // program's folder, wherever it was started from.
    const QString programFolder = QCoreApplication::applicationDirPath();
    // Files the operator picks (the key) are looked for where the program was started.
    LoginWidget::setStartFolder(QDir::currentPath());
    QDir::setCurrent(programFolder);
    QCoreApplication::addLibraryPath(programFolder);
    QCoreApplication::addLibraryPath(programFolder + QStringLiteral("/plugins"));

    // Qt would read the configuration a second time rather than wait for it.
    fontConfiguration.wait();
    registerEmbeddedFonts();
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
        QMessageBox box(QMessageBox::Information, QString(), text, QMessageBox::Ok);
        box.setDefaultButton(static_cast<QPushButton*>(nullptr));
        QObject::connect(&termination, &TerminationSignals::terminationRequested, &box, &QMessageBox::reject);
        box.exec();
        return 0;
    }

    FaultCatcher::instance()->init(Utillity::getWritablePath() + QStringLiteral("logs/debug"));

    Starter starter(&application);
    QObject::connect(&termination, &TerminationSignals::terminationRequested, &starter, &Starter::quit);
    if (!starter.start())
        return 0;
    starter.showLoginForm();
    CameraReport::logInBackground();
    return application.exec();
}
