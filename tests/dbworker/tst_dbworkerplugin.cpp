/*
 * Loads the database plugin from the build folder as an application would and checks its
 * registration, its type and its work on real files. Qt Test runs initTestCase first and then the
 * other slots in the order declared; they share the root object it stores. The last test makes its
 * own database folder and drives the worker through the abstract interface alone.
 */
#include "dbfixture.h"

#include <common/abstractdb.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QDir>
#include <QtTest>

class TestDbWorkerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registeredAsACorePlugin();
    void rootIsTheWorker();
    void workerReachesTheFilesThroughTheInterface();

private:
    QSharedPointer<QObject> m_root;
};

void TestDbWorkerPlugin::initTestCase()
{
    PluginsSystem::PluginsManager *manager = PluginsSystem::PluginsManager::instance();
    // Depth and path must be set before loadPlugins, which searches by them.
    manager->setSearchDeep(1);
    manager->setPluginPath(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR")).filePath("bin/plugins"));
    manager->loadPlugins();
    m_root = manager->plugin("database");
    // A failure here makes Qt Test skip the remaining slots, which use the root without checking
    // it again.
    QVERIFY(m_root);
}

void TestDbWorkerPlugin::registeredAsACorePlugin()
{
    QVERIFY(PluginsSystem::PluginsManager::instance()->findWithType("core").contains("database"));
    // One root object for every caller.
    QCOMPARE(PluginsSystem::PluginsManager::instance()->plugin("database"), m_root);
}

void TestDbWorkerPlugin::rootIsTheWorker()
{
    PluginsSystem::IPlugin *plugin = qobject_cast<PluginsSystem::IPlugin *>(m_root.data());
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginName(), QStringLiteral("database"));
    QCOMPARE(plugin->typeCode(), 20);
    // className gives the exact class while inherits also accepts a base, so together they show a
    // SqlPlugin derived from SQLiteWrk.
    QCOMPARE(m_root->metaObject()->className(), "SqlPlugin");
    QVERIFY(m_root->inherits("SQLiteWrk"));
    QCOMPARE(m_root->objectName(), QStringLiteral("sqliteWrk"));
    // Callers in other libraries reach it through the interface only.
    QVERIFY(qobject_cast<AbstractDb *>(m_root.data()));
    // qobject_cast goes by the declared interface, dynamic_cast by C++ type information that has
    // to match across the library border; one can work without the other.
    QVERIFY(dynamic_cast<AbstractDb *>(m_root.data()));
}

void TestDbWorkerPlugin::workerReachesTheFilesThroughTheInterface()
{
    // Made before connecting, so that the files exist and the connection messages are captured.
    DbFixture db;
    QVERIFY2(db.isValid(), qPrintable(db.error()));
    AbstractDb *worker = qobject_cast<AbstractDb *>(m_root.data());
    QVERIFY(worker);

    QVERIFY(worker->connectDB(db.databases()));
    QCOMPARE(worker->getVersion(), QStringLiteral("v2.0.2.1"));
    QCOMPARE(db.messages(Log4Qt::Level::INFO_INT).first(),
             DbFixture::message("virtual bool SQLiteWrk::connectDB(const QString&)",
                                "Success connect to database 'users'"));

    UserInfo user;
    user.userId = 5;
    user.login = "anna";
    QVERIFY(worker->addNewUser(user));
    QVERIFY(worker->setActiveUser(5));
    Command command;
    // No id is set here; the state look-up below uses command.id as addCommand leaves it.
    command.type = CommandType::Init;
    command.whom = "vazoridivo";
    QVERIFY(worker->addCommand(command));
    QVERIFY(worker->setOldCommandToError());
    QCOMPARE(worker->getCommandStateById(command.id), CommandState::Error);
    QCOMPARE(worker->getActiveUserId(), 5);
    // Read from the file by the sqlite3 tool, so the active mark is shown to be stored and not
    // just remembered by the worker.
    QCOMPARE(db.value("users", "SELECT login FROM users WHERE active=1"), QStringLiteral("anna"));

    // The connections are closed while the folder still exists; the fixture removes it at the end
    // of this scope.
    worker->disconnectDB();
}

QTEST_GUILESS_MAIN(TestDbWorkerPlugin)
#include "tst_dbworkerplugin.moc"
