/*
 * Checks each payment scheme plug-in twice against one shared table of expected names. The first
 * pass reads a library's embedded JSON and registers the built plug-ins, then confirms that the
 * library is still not mapped into the process. The second pass loads the plug-in by name and
 * checks that the plug-in manager and Qt's own loader hand out the same object, which answers both
 * as a scheme and as an IPlugin. The passes share process state, since a library mapped by the
 * second would spoil the first.
 */
#include <support/builtplugins.h>

#include <operationflow/operationflow.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

using PluginsSystem::IPlugin;
using PluginsSystem::PluginsManager;
using namespace TestSupport;

namespace {

// Builds the Linux file name, so "pinplugin" becomes libpinplugin.so inside the built plug-in
// folder.
QString libraryPath(const QString& library)
{
    return builtPluginFolder() + QStringLiteral("/lib%1.so").arg(library);
}

} // namespace

// The root object of every payment scheme plug-in in bin/plugins: its
// metadata, read without loading the library, and the one object that is
// the scheme and the plug-in at once.
class TestSchemeRoots : public QObject
{
    Q_OBJECT

private slots:
    // Runs first: no library has been loaded yet.
    void metadataWithoutLoading_data() { addRoots(); }
    void metadataWithoutLoading();
    void oneRootObject_data() { addRoots(); }
    // Qt Test runs slots in declaration order. This one loads the libraries, so it has to stay
    // below the metadata test.
    void oneRootObject();

private:
    static void addRoots();
};

void TestSchemeRoots::addRoots()
{
    // QFETCH finds columns by these names and exact types, and each row must stream its values in
    // this same order.
    QTest::addColumn<QString>("library");
    QTest::addColumn<QByteArray>("rootClass");
    QTest::addColumn<QByteArray>("schemeClass");
    QTest::addColumn<QString>("name");

    // One row per scheme plug-in: library, root class, scheme class, plug-in name.
    const auto root = [](const char* library, const char* rootClass, const char* schemeClass, const char* name) {
        // The plug-in name doubles as the row tag, so a single plug-in can be run alone, as in
        // oneRootObject:pin.
        QTest::newRow(name) << QString::fromLatin1(library) << QByteArray(rootClass) << QByteArray(schemeClass)
                            << QString::fromLatin1(name);
    };
    root("defaultplugin", "DefaultPlugin", "DefaultPaymentScheme", "default");
    root("banktransferplugin", "BankTransferPlugin", "BankTransferScheme", "banktransfer");
    // The scheme class may be a base shared with another plug-in, here the one banktransfer uses,
    // because it is checked with inherits().
    root("cardtransferplugin", "CardTransferPlugin", "BankTransferScheme", "cardtransfer");
    root("enspplugin", "EnspPlugin", "EnspScheme", "ensp");
    root("mtsplugin", "MtsPlugin", "DefaultPaymentScheme", "mts");
    root("itourplugin", "ItourPlugin", "ItourScheme", "itur");
    root("gisgmpplugin", "GisgmpPlugin", "GisgmpScheme", "gisgmp");
    root("electrocityplugin", "ElectrocityPlugin", "ElectrocityScheme", "electrocity");
    root("granttransferplugin", "GrantTransferPlugin", "GrantMoneyTransfer", "grantmoneytransfer");
    root("createtransferplugin", "CreateTransferPlugin", "CreateMoneyTransfer", "createmoneytransfer");
    root("pinplugin", "PinPlugin", "PinScheme", "pin");
    root("refundplugin", "RefundPlugin", "RefundScheme", "refund");
    root("identificationplugin", "IdentificationPlugin", "IdentificationScheme", "identification");
    // Root and scheme may also be one class, as inherits() accepts an object's own class.
    root("inputimageplugin", "InputImageProcess", "InputImageProcess", "input_image");
    root("identitycheckplugin", "IdentityCheckPlugin", "IdentityCheckProcess", "checkidentification");
    root("checkidentificationplugin", "SchemeCheckOrdalis", "CheckOrdalis", "checkordalis");
    root("dravikplugin", "DravikScheme", "DravikScheme", "dravik");
    root("velmontplugin", "VelmontScheme", "VelmontScheme", "velmont");
    root("checkvelmontplugin", "CheckVelmont", "CheckVelmont", "velmont_check");
}

void TestSchemeRoots::metadataWithoutLoading()
{
    QFETCH(QString, library);
    QFETCH(QByteArray, rootClass);
    QFETCH(QString, name);
    const QString path = libraryPath(library);
    QVERIFY2(QFile::exists(path), qPrintable(path));

    const QJsonObject metaData = QPluginLoader(path).metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("Pelmora.IPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QString::fromLatin1(rootClass));
    // Qt nests the plug-in's own JSON under "MetaData", beside the IID and className it generates
    // itself.
    const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), name);
    QCOMPARE(own.value(QStringLiteral("type")).toString(), QStringLiteral("payscheme"));

    registerBuiltPlugins();
    QVERIFY(PluginsManager::instance()->findWithType(QStringLiteral("payscheme")).contains(name));
    // Checked last so that it covers both the metadata read and the registration above.
    QVERIFY(!isMapped(path));
}

void TestSchemeRoots::oneRootObject()
{
    QFETCH(QString, library);
    QFETCH(QByteArray, rootClass);
    QFETCH(QByteArray, schemeClass);
    QFETCH(QString, name);
    const QString path = libraryPath(library);

    const QSharedPointer<QObject> root = loadBuiltPlugin(name);
    QVERIFY(root);
    QVERIFY(isMapped(path));
    QCOMPARE(PluginsManager::instance()->plugin(name), root);
    // Each temporary loader is a new one, yet Qt keeps one root instance per loaded library, so
    // both must return the manager's object.
    QCOMPARE(QPluginLoader(path).instance(), root.data());
    QCOMPARE(QPluginLoader(path).instance(), root.data());

    // The class name must match exactly, while the scheme class below may be any ancestor.
    QCOMPARE(QByteArray(root->metaObject()->className()), rootClass);
    QVERIFY(root->inherits(schemeClass.constData()));
    QVERIFY(qobject_cast<OperationFlow*>(root.data()));
    // A parent would delete the object as well, in conflict with the shared pointer that holds it.
    QVERIFY(!root->parent());

    auto* plugin = qobject_cast<IPlugin*>(root.data());
    QVERIFY(plugin);
    // The interface part may sit at another address than the QObject, so both interface names are
    // compared with plugin and the class name with root.
    QCOMPARE(root->qt_metacast("PluginsSystem::IPlugin"), static_cast<void*>(plugin));
    QCOMPARE(root->qt_metacast("Pelmora.IPlugin"), static_cast<void*>(plugin));
    QCOMPARE(root->qt_metacast(rootClass.constData()), static_cast<void*>(root.data()));
    QCOMPARE(plugin->pluginName(), name);
    QCOMPARE(plugin->typeCode(), 20);
}

QTEST_MAIN(TestSchemeRoots)

#include "tst_schemeroots.moc"
