// The built "handler" plug-in, loaded from bin/plugins as the program loads
// it, working with the built "database" and "httpclient" plug-ins.
#include <fakegateway/fakegateway.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>
#include <support/fakesettings.h>
#include <support/sqlitecli.h>

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/abstracthttpclient.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <dbmigrate/databaseupdater.h>
#include <gatewire/rsakey.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QScopedPointer>
#include <QTemporaryDir>
#include <QtTest>

using OpenSSLCrypt::RsaKey;

// Loads the handler plug-in once, checks the type information its root object reports, then uses
// that same object to carry one payment from the database to a fake gateway. The slots share the
// root, and the last one also enters it in the instance registry, where it sits beside the
// settings, database and HTTP client. Qt Test runs initTestCase() first and the others in the
// order declared, and if initTestCase() fails it runs none of them, so they use the root without
// testing it for null.
class TestPelmoraHandlerPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registeredAsACorePlugin();
    void rootIsTheHandler();
    void sendsPaymentsWithTheOtherCorePlugins();

private:
    // Members are destroyed in reverse order, so the reference in m_root is dropped before this
    // folder is deleted.
    QTemporaryDir m_home;
    QSharedPointer<QObject> m_root;
};

void TestPelmoraHandlerPlugin::initTestCase()
{
    registerCommonMetaTypes();
    QVERIFY(m_home.isValid());
    // Set before the plug-in is loaded, so that whatever reads the variable from then on gets the
    // temporary folder.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_root = TestSupport::loadBuiltPlugin(QStringLiteral("handler"));
    QVERIFY(m_root);
}

void TestPelmoraHandlerPlugin::registeredAsACorePlugin()
{
    TestSupport::verifyCorePlugin(QStringLiteral("handler"), m_root);
}

void TestPelmoraHandlerPlugin::rootIsTheHandler()
{
    auto *plugin = qobject_cast<PluginsSystem::IPlugin *>(m_root.data());
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginName(), QStringLiteral("handler"));
    QCOMPARE(plugin->typeCode(), 20);
    QCOMPARE(m_root->metaObject()->className(), "PelmoraHandlerPlugin");
    QCOMPARE(m_root->objectName(), QStringLiteral("vazoridivo"));
    QVERIFY(qobject_cast<AbstractHandler *>(m_root.data()));
    // qt_metacast() looks a class up by its name as text, so these strings must follow any
    // renaming of the class or its base.
    QCOMPARE(m_root->qt_metacast("PelmoraHandlerPlugin"), static_cast<void *>(m_root.data()));
    QCOMPARE(m_root->qt_metacast("PelmoraHandler"), static_cast<void *>(m_root.data()));
    // Compared with the interface pointer, not the root: under multiple inheritance the interface
    // part may lie at another address. The class name and the interface id must both lead to it.
    QCOMPARE(m_root->qt_metacast("PluginsSystem::IPlugin"), static_cast<void *>(plugin));
    QCOMPARE(m_root->qt_metacast("Pelmora.IPlugin"), static_cast<void *>(plugin));
    QVERIFY(m_root->qt_metacast("AbstractHandler"));
}

void TestPelmoraHandlerPlugin::sendsPaymentsWithTheOtherCorePlugins()
{
    PluginsSystem::PluginsManager *manager = PluginsSystem::PluginsManager::instance();
    InstanceHolder *registry = InstanceHolder::instance();
    const QString databases = m_home.filePath(QStringLiteral("databases"));
    DatabaseTools::DatabaseUpdater updater;
    // Runs before connectDB(), which opens the same folder.
    QVERIFY2(updater.initialize(databases, QStringLiteral(":/xml"), m_home.filePath(QStringLiteral("backup"))),
             qPrintable(updater.lastTextError()));

    TestSupport::FakeGateway gateway;
    QVERIFY(gateway.start());
    auto *settings = new TestSupport::FakeSettings;
    settings->values[SettingKey::GatewayUrl] = gateway.url().toString();
    // The shared pointer takes ownership of the settings here.
    registry->put(QStringLiteral("settings"), QSharedPointer<QObject>(settings));
    const QSharedPointer<QObject> database = manager->plugin(QStringLiteral("database"));
    const QSharedPointer<QObject> http = manager->plugin(QStringLiteral("httpclient"));
    QVERIFY(database && http);
    registry->put(QStringLiteral("database"), database);
    registry->put(QStringLiteral("httpclient"), http);
    registry->put(QStringLiteral("handler"), m_root);
    auto *db = qobject_cast<AbstractDb *>(database.data());
    auto *handler = qobject_cast<AbstractHandler *>(m_root.data());
    QVERIFY(db && handler);
    QVERIFY(db->connectDB(databases));

    UserInfo anna;
    anna.userId = 11;
    anna.login = QStringLiteral("anna");
    anna.pointId = 77;
    anna.privateKey = m_home.filePath(QStringLiteral("anna-private.pem"));
    QScopedPointer<RsaKey> key(RsaKey::generate(RsaKey::Bits1024));
    QVERIFY(key && key->savePrivateKey(RsaKey::Pem, anna.privateKey));
    // The gateway gets the public half of the key whose private half was saved at the user's path;
    // signatureValid below depends on this pair.
    QVERIFY(gateway.addOperatorKey(anna.login, key->publicKeyData(RsaKey::Pem)));
    QVERIFY(db->addNewUser(anna));
    QVERIFY(db->setActiveUser(11));
    Provider provider;
    provider.providerId = QStringLiteral("101");
    Field account;
    account.name = QStringLiteral("account");
    account.value = QStringLiteral("9161234567");
    provider.fields.addField(account);
    // The payment is only stored here; it stays PsPrepared until the timer drives the handler.
    const qlonglong ptId = db->addPayment(provider, {}, 102.0, 2.0, 11, false, PaymentStateCode::PsPrepared,
                                          PaymentResultCode::Undefined, false, QString(), 0, 0);
    QVERIFY(ptId > 0);

    // As the start-up does it: set up, bind, and a main timer by signature.
    handler->initHandler();
    handler->bindUser(&anna, true);
    QTimer mainTimer;
    // A connection by signature is resolved at run time and merely returns false when the slot
    // isn't found, hence the check.
    QVERIFY(connect(&mainTimer, SIGNAL(timeout()), handler, SLOT(timerMainFunc()), Qt::QueuedConnection));
    mainTimer.start(200);
    // The waiting macro keeps the event loop running, which lets the timer fire and the queued
    // slot run.
    QTRY_COMPARE_WITH_TIMEOUT(db->getPaymentState(ptId, 11), PaymentStateCode::PsComplete,
                              TestSupport::untilTheTestTimesOut);
    // Stopped before counting, so that further ticks can't add exchanges to the single one
    // expected.
    mainTimer.stop();
    QVERIFY(gateway.findPayment(77, QStringLiteral("anna"), ptId));
    QCOMPARE(gateway.exchanges().size(), 1);
    QVERIFY(gateway.exchanges().first().signatureValid);

    handler->setStopped(true);
    // The handler was given the address of a local variable, so it is unbound before that variable
    // goes out of scope.
    handler->bindUser(nullptr, false);
    db->disconnectDB();
}

QTEST_MAIN(TestPelmoraHandlerPlugin)
#include "tst_pelmorahandlerplugin.moc"
