/*
 * Checks two built plug-in libraries from the outside in: the metadata in the file, the manager's
 * list, the loaded root object, and a first start that shows the find form. The order matters,
 * since plugin() loads the library and the check that it is not yet mapped has to come before it.
 * Both rows go through the same steps.
 */
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>

#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>
#include <plugincore/iplugin.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

using namespace SchemeTest;
using PluginsSystem::IPlugin;
using PluginsSystem::PluginsManager;
using namespace TestSupport;

// The roots of the schemes that find before they pay, as the program finds
// them in bin/plugins: known by metadata without loading, one root object
// that is the scheme and the plug-in interface, and a find form on start.
class TestFindPayRoots : public QObject
{
    Q_OBJECT

private slots:
    void roots_data();
    void roots();
};

void TestFindPayRoots::roots_data()
{
    QTest::addColumn<QString>("library");
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("schemeClass");
    QTest::addColumn<QString>("name");

    QTest::newRow("itur") << QStringLiteral("libitourplugin.so") << QStringLiteral("ItourPlugin")
                          << QStringLiteral("ItourScheme") << QStringLiteral("itur");
    QTest::newRow("gisgmp") << QStringLiteral("libgisgmpplugin.so") << QStringLiteral("GisgmpPlugin")
                            << QStringLiteral("GisgmpScheme") << QStringLiteral("gisgmp");
}

void TestFindPayRoots::roots()
{
    QFETCH(QString, library);
    QFETCH(QString, className);
    QFETCH(QString, schemeClass);
    QFETCH(QString, name);

    const QString path = builtPluginPath(library);
    QVERIFY2(QFile::exists(path), qPrintable(path));
    const QJsonObject metaData = QPluginLoader(path).metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("Pelmora.IPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), className);
    // The outer object is what Qt's build step wrote, with IID and className. The plug-in's own
    // JSON, with its name and type, sits below the "MetaData" key.
    const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(own.value(QStringLiteral("type")).toString(), QStringLiteral("payscheme"));

    PluginsManager* plugins = registerBuiltPlugins();
    QVERIFY(plugins->findWithType(QStringLiteral("payscheme")).contains(name));
    QVERIFY(!isLibraryMapped(path));

    const QSharedPointer<QObject> root = plugins->plugin(name);
    QVERIFY(root);
    QCOMPARE(plugins->plugin(name), root);
    // Loaders of the same file share one root instance, so a second loader must give the very
    // object the manager handed out.
    QCOMPARE(QPluginLoader(path).instance(), root.data());
    QCOMPARE(root->metaObject()->className(), qPrintable(className));
    // The class is asked for by name, so the test needs no header of the scheme.
    QVERIFY(root->inherits(qPrintable(schemeClass)));
    // A parent could delete the root while shared pointers still hold it.
    QVERIFY(!root->parent());
    auto* plugin = qobject_cast<IPlugin*>(root.data());
    QVERIFY(plugin);
    // With several base classes the IPlugin part may lie at another address than the QObject
    // itself, so the result is compared with the cast pointer and not with root.
    QCOMPARE(root->qt_metacast("Pelmora.IPlugin"), static_cast<void*>(plugin));
    QCOMPARE(plugin->pluginName(), name);
    QCOMPARE(plugin->typeCode(), 20);

    SchemeFixture fixture;
    QVERIFY2(fixture.isValid(), qPrintable(fixture.error()));
    auto* scheme = qobject_cast<AbstractPaymentProcess*>(root.data());
    QVERIFY(scheme);
    ProcessHost host;
    // The host has to be attached, and user, currency and provider set, before start() shows the
    // first form.
    host.attach(scheme);
    scheme->setUserId(operatorId);
    scheme->setUserCurrencyId(643);
    scheme->setProvider(plainProvider());
    QVERIFY(scheme->start());
    PaymentWidget* find = host.current<PaymentWidget>();
    QVERIFY(find);
    QCOMPARE(find->buttonText(), QStringLiteral("Find"));
    // The scheme outlives this function's host and fixture, so it is stopped while both still
    // exist.
    QVERIFY(scheme->stop());
}

QTEST_MAIN(TestFindPayRoots)

#include "tst_findpayroots.moc"
