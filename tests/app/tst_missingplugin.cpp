#include "dialogdriver.h"

#include "operationflowmanager.h"
#include "startup/starter.h"

#include <support/builtplugins.h>
#include <support/fakehandler/fakehandler.h>

#include <common/abstractdb.h>
#include <common/instanceholder.h>
#include <plugincore/pluginsmanager.h>

#include <QFile>
#include <QtTest>

// A plug-in of the program that is not in its folder stops the start before
// the sign-in window, also one taken only later: here the key reader, which
// a sign-in would need. The start-up object in this process on a folder with
// the program's database and HTTP plug-ins only and a stand-in handler.
class TestMissingPlugin : public QObject
{
    Q_OBJECT

private slots:
    void keyReaderMissingBlocksTheStart();
};

void TestMissingPlugin::keyReaderMissingBlocksTheStart()
{
    QTemporaryDir plugins;
    QTemporaryDir home;
    QVERIFY(plugins.isValid() && home.isValid());
    for (const QString& library : {QStringLiteral("libdbworker.so"), QStringLiteral("libhttpclient.so")})
        QVERIFY(QFile::link(TestSupport::builtPluginPath(library), plugins.filePath(library)));
    PluginsSystem::PluginsManager* manager = PluginsSystem::PluginsManager::instance();
    manager->setSearchDeep(1);
    manager->setPluginPath(plugins.path());
    manager->loadPlugins();
    const auto db = manager->plugin(QStringLiteral("database")).dynamicCast<AbstractDb>();
    QVERIFY(db);
    InstanceHolder::instance()->put(QStringLiteral("handler"),
                                    QSharedPointer<QObject>(new TestSupport::FakeHandler(db.data())));

    qputenv("TELLARY_HOME", home.path().toUtf8());
    Starter starter(qApp);
    starter.setPluginFolder(plugins.path());
    QVERIFY(starter.start());
    const QString told = QStringLiteral("The program component \"keyreader\" could not be loaded");
    QCOMPARE(starter.startFailure(), told);

    // The blocking window in place of the sign-in; its button ends the program.
    QString text;
    DialogDriver::whenRunning([&text](DialogWidget* dialog) {
        text = dialog->text();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    starter.showLoginForm();
    QCOMPARE(QCoreApplication::exec(), 0);
    QCOMPARE(text, told + QStringLiteral("\nContact with manager for details"));
    QVERIFY(!starter.processManager()->currentProcess());
}

QTEST_MAIN(TestMissingPlugin)
#include "tst_missingplugin.moc"
