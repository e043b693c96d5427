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
    // So does a plug-in folder that others may write, though it is looked at
    // beside the start: none of its plug-ins is taken.
    void pluginFolderWritableByOthersBlocksTheStart();

private:
    // Asks the started Starter for the sign-in and clicks the window that
    // comes; its text, once the program ended.
    static QString blockingWindowText(Starter& starter);
};

QString TestMissingPlugin::blockingWindowText(Starter& starter)
{
    QString text;
    DialogDriver::whenRunning([&text](DialogWidget* dialog) {
        text = dialog->text();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    starter.showLoginForm();
    return QCoreApplication::exec() == 0 ? text : QStringLiteral("the program did not end");
}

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
    QCOMPARE(blockingWindowText(starter), told + QStringLiteral("\nContact with manager for details"));
    QVERIFY(!starter.processManager()->currentProcess());
}

void TestMissingPlugin::pluginFolderWritableByOthersBlocksTheStart()
{
    QTemporaryDir plugins;
    QTemporaryDir home;
    QVERIFY(plugins.isValid() && home.isValid());
    for (const QString& library : {QStringLiteral("libdbworker.so"), QStringLiteral("libhttpclient.so"),
                                   QStringLiteral("libkeyreader.so")})
        QVERIFY(QFile::link(TestSupport::builtPluginPath(library), plugins.filePath(library)));
    QVERIFY(QFile::setPermissions(plugins.path(), QFile::permissions(plugins.path()) | QFileDevice::WriteOther));

    qputenv("TELLARY_HOME", home.path().toUtf8());
    Starter starter(qApp);
    starter.setPluginFolder(plugins.path());
    QVERIFY(starter.start());
    const QString told = QStringLiteral("The program files in %1 may be changed by other users").arg(plugins.path());
    QCOMPARE(starter.startFailure(), told);
    // The folder was never read.
    QVERIFY(PluginsSystem::PluginsManager::instance()->pluginPath() != plugins.path());

    QCOMPARE(blockingWindowText(starter), told + QStringLiteral("\nContact with manager for details"));
    QVERIFY(!starter.processManager()->currentProcess());
}

QTEST_MAIN(TestMissingPlugin)
#include "tst_missingplugin.moc"
