// One keystroke in the default main window's provider search over a
// catalogue of 10,000 providers, until the page of tiles is drawn, against
// a bare loop of QString::contains over the providers' names with the same
// text. The window is the program's own with its database worker, services
// and application object, offscreen. The text typed is "4", "42", "421"
// (about 40 %, 4 % and 0.3 % of the names match), each keystroke measured
// on its own, the search emptied between rounds. Processor time of the GUI
// thread, where all of the work runs, so that other processes on the
// machine do not count; the median of the rounds' sums.
#include "benchcatalogue.h"
#include "benchstats.h"
#include "defaultapplication.h"
#include "defaultmainform.h"
#include "operationflowmanager.h"
#include "paymentrepository.h"
#include "paymentservice.h"
#include "printservice.h"
#include "providerrepository.h"

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/userinfo.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/seachwidget.h>
#include <plugincore/pluginsmanager.h>
#include <settings/inisetting.h>

#include <QApplication>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>
#include <ctime>
#include <vector>

namespace {

using namespace BenchCatalogue;

const int Rounds = 40;
const QString Typed = QStringLiteral("421");

double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

// What follows a keystroke before the operator sees the page: the posted
// updates painted and the replaced widgets deleted.
void settle()
{
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

} // namespace

int main(int argc, char *argv[])
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    qInstallMessageHandler(quietDebug);
    registerCommonMetaTypes();
    QTemporaryDir home;
    qputenv("TELLARY_HOME", home.path().toUtf8());

    // The catalogue, the operator and the program's payment schemes.
    const QString folder = home.filePath(QStringLiteral("databases"));
    Catalogue catalogue = makeCatalogue();
    QSharedPointer<SQLiteWrk> db(new SQLiteWrk);
    if (!makeDatabases(folder) || !connectWorker(*db, folder) || !storeThroughWorker(*db, catalogue)) {
        std::puts("could not store the catalogue");
        return 1;
    }
    InstanceHolder::instance()->put(QStringLiteral("database"), db);
    InstanceHolder::instance()->put(QStringLiteral("settings"), QSharedPointer<IniSetting>(new IniSetting));
    PluginsSystem::PluginsManager *plugins = PluginsSystem::PluginsManager::instance();
    plugins->setPluginPath(QStringLiteral(TELLARY_PLUGINS));
    plugins->setSearchDeep(1);
    plugins->loadPlugins();
    UserInfo user;
    db->getUserInfo(1, user);

    // The window as the start-up makes it.
    QSharedPointer<OperationFlowManager> manager(new OperationFlowManager(db.data()));
    QSharedPointer<ProviderRepository> repository(new ProviderRepository(db.data()));
    QSharedPointer<PrintService> printService(new PrintService);
    QSharedPointer<PaymentService> paymentService(new PaymentService(db.data(), printService, repository, manager));
    QSharedPointer<PaymentRepository> paymentRepository(new PaymentRepository(db.data()));
    QSharedPointer<DefaultApplication> edition(new DefaultApplication(&user, repository, paymentService, manager));
    DefaultMainForm window(edition, paymentRepository, printService, paymentService);
    manager->setViewManager(&window);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) {
        std::puts("the window was not shown");
        return 1;
    }
    auto *search = window.findChild<SeachWidget *>();
    auto *providers = window.findChild<ProvidersWidget *>();
    auto *edit = search ? search->findChild<QLineEdit *>(QStringLiteral("searchEdit")) : nullptr;
    if (!providers || !edit) {
        std::puts("the window has no provider search");
        return 1;
    }
    QTest::keyClick(&window, Qt::Key_2, Qt::ControlModifier);
    search->openSearch();
    settle();

    QStringList names;
    for (const Provider &provider : catalogue.providers)
        names << provider.name;

    std::vector<double> searchRounds;
    std::vector<double> bareRounds;
    int lastShown = -1;
    int lastFound = -1;
    for (int round = 0; round <= Rounds; ++round) {
        edit->clear();
        settle();
        double searchMs = 0;
        double bareMs = 0;
        for (int typed = 1; typed <= Typed.size(); ++typed) {
            double start = cpuMs();
            QTest::keyClick(edit, Typed.at(typed - 1).toLatin1());
            settle();
            searchMs += cpuMs() - start;

            const QString text = Typed.left(typed);
            start = cpuMs();
            int found = 0;
            for (const QString &name : qAsConst(names)) {
                if (name.contains(text, Qt::CaseInsensitive))
                    ++found;
            }
            bareMs += cpuMs() - start;
            lastFound = found;
        }
        lastShown = providers->shownProviders().size();
        // The first round lays out the window's pages.
        if (round > 0) {
            searchRounds.push_back(searchMs);
            bareRounds.push_back(bareMs);
        }
    }
    if (lastShown != lastFound) {
        std::printf("the search shows %d providers where %d names match\n", lastShown, lastFound);
        return 1;
    }

    const double searchMs = median(searchRounds) / Typed.size();
    const double bareMs = median(bareRounds) / Typed.size();
    std::printf("catalogue: %d providers; typed \"%s\" one key at a time, %d providers found at the end\n",
                ProviderCount, qPrintable(Typed), lastShown);
    std::printf("keystroke in the window's search until drawn: %.2f ms; bare QString::contains over the names: "
                "%.2f ms (processor time, median of %d rounds, per keystroke)\n",
                searchMs, bareMs, Rounds);
    std::printf("ratio: %.2f (goal <= 5)\n", searchMs / bareMs);
    return 0;
}
