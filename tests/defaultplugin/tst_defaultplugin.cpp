/*
 * Checks the built plug-in library from the outside, in three stages: its metadata, its root
 * object and a payment made through it. The stages depend on their order, which QtTest takes from
 * the declarations: the metadata test demands that the library is not mapped yet, and the later
 * tests load it. The plug-in's own class is never named as a C++ type here, so the tests reach it
 * by class name strings, IPlugin and AbstractPaymentProcess.
 */
#include <schemefixture/schemefixture.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>

#include <common/printablepaymentreceipt.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/commissioncalculatorview.h>
#include <forms/paymentfieldlistview.h>
#include <forms/paymentwidget.h>
#include <operationflow/abstractpaymentprocess.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QDoubleSpinBox>
#include <QFile>
#include <QJsonObject>
#include <QPluginLoader>
#include <QtTest>

using namespace SchemeTest;
using PluginsSystem::IPlugin;
using PluginsSystem::PluginsManager;
using namespace TestSupport;

namespace {

// The "lib" prefix and ".so" suffix tie the test to platforms that name shared libraries this way.
QString libraryPath()
{
    return builtPluginFolder() + QStringLiteral("/libdefaultplugin.so");
}

} // namespace

// The "default" plug-in as the program finds and loads it from bin/plugins.
class TestDefaultPlugin : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void metadataWithoutLoading();
    void oneRootObject();
    void paysAsLoaded();
};

void TestDefaultPlugin::initTestCase()
{
    // A failure here stops the whole test, with the path as the message, instead of letting each
    // test fail on a library that was not built.
    QVERIFY2(QFile::exists(libraryPath()), qPrintable(libraryPath()));
}

void TestDefaultPlugin::metadataWithoutLoading()
{
    // QPluginLoader reads the metadata without loading the library, which the isMapped() check at
    // the end relies on.
    const QJsonObject metaData = QPluginLoader(libraryPath()).metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("Pelmora.IPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("DefaultPlugin"));
    const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), QStringLiteral("default"));
    QCOMPARE(own.value(QStringLiteral("type")).toString(), QStringLiteral("payscheme"));

    registerBuiltPlugins();
    QVERIFY(PluginsManager::instance()->findWithType(QStringLiteral("payscheme")).contains(QStringLiteral("default")));
    // Registering the plug-ins and searching them by type must work from the metadata alone.
    QVERIFY(!isMapped(libraryPath()));
}

void TestDefaultPlugin::oneRootObject()
{
    const QSharedPointer<QObject> root = loadBuiltPlugin(QStringLiteral("default"));
    PluginsManager* plugins = PluginsManager::instance();
    QVERIFY(root);
    QCOMPARE(plugins->plugin(QStringLiteral("default")), root);
    // Separate loaders for one file share its root object, so both must return the pointer that
    // the manager holds.
    QCOMPARE(QPluginLoader(libraryPath()).instance(), root.data());
    QCOMPARE(QPluginLoader(libraryPath()).instance(), root.data());

    QCOMPARE(root->metaObject()->className(), "DefaultPlugin");
    QVERIFY(root->inherits("DefaultPaymentScheme"));
    // A parent would delete the object on its own, whatever shared pointers still refer to it.
    QVERIFY(!root->parent());
    auto* plugin = qobject_cast<IPlugin*>(root.data());
    QVERIFY(plugin);
    // The cast has to work by class name and by interface id, and to give the address of the
    // IPlugin part, which need not equal that of the QObject.
    QCOMPARE(root->qt_metacast("PluginsSystem::IPlugin"), static_cast<void*>(plugin));
    QCOMPARE(root->qt_metacast("Pelmora.IPlugin"), static_cast<void*>(plugin));
    QCOMPARE(plugin->pluginName(), QStringLiteral("default"));
    QCOMPARE(plugin->typeCode(), 20);
    QVERIFY(qobject_cast<AbstractPaymentProcess*>(root.data()));
}

void TestDefaultPlugin::paysAsLoaded()
{
    const auto scheme = loadBuiltPlugin(QStringLiteral("default")).objectCast<AbstractPaymentProcess>();
    QVERIFY(scheme);
    // The run gets the loaded scheme from this function. The lambda captures by reference, which
    // holds because scheme is declared first and so outlives run.
    SchemeRun<AbstractPaymentProcess> run([&scheme] { return scheme; });
    QVERIFY2(run.fixture.isValid(), qPrintable(run.fixture.error()));
    run.scheme->setProvider(plainProvider());

    QVERIFY(run.scheme->start());
    PaymentWidget* form = run.host.current<PaymentWidget>();
    QVERIFY(form);
    form->paymentFieldListView()->getPaymentFieldViewByName(QStringLiteral("account"))->setValue(QStringLiteral("5550"));
    qobject_cast<CommissionCalculatorView*>(form->commissionCalculatorView())->amountSpinBox()->setValue(60);
    emit form->buttonClicked();

    QVERIFY(run.finished.wait(TestSupport::untilTheTestTimesOut));
    QCOMPARE(run.finished.first().first().toBool(), true);
    // 60 entered is stored as 55.00 with a commission of 5.00, while the receipt below shows the
    // full 60.00.
    QCOMPARE(run.fixture.payments(), QStringList{QStringLiteral("1|0|PsPrepared|55.00|5.00|")});
    QCOMPARE(run.printed.count(), 1);
    QCOMPARE(run.printed.first().first().value<PrintablePaymentReceipt>().text,
             QStringLiteral("City water\nAccount: 5550\n\nAmount: 60.00 RUB\n"));
}

QTEST_MAIN(TestDefaultPlugin)

#include "tst_defaultplugin.moc"
