/*
 * Loads the built httpclient plug-in once, checks how its root object presents itself, and then
 * sends a GET and a POST through AbstractHttpClient to a fake gateway. The test functions share
 * that root object, so initTestCase() has to succeed first. Replies arrive by signal in
 * collectReply(), which keeps them until the last test looks them up by command id.
 */
#include <fakegateway/fakegateway.h>
#include <support/builtplugins.h>
#include <support/eventwaits.h>

#include <common/abstracthttpclient.h>
#include <common/utillity.h>
#include <plugincore/iplugin.h>

#include <QTemporaryDir>
#include <QtTest>

class TestHttpClientPlugin : public QObject
{
    Q_OBJECT

public slots:
    void collectReply(Command &command, QString reply, qlonglong requestId, QString error);

private slots:
    void initTestCase();
    void registeredAsACorePlugin();
    void rootIsTheClient();
    void postsThroughTheInterface();

private:
    QTemporaryDir m_home;
    QSharedPointer<QObject> m_root;
    QList<QPair<QString, QString>> m_replies;   // command id and reply text
};

void TestHttpClientPlugin::collectReply(Command &command, QString reply, qlonglong, QString error)
{
    // A failed request is kept too, as "error: " and its text, so the wait for two replies still
    // ends and the check of the text fails instead.
    m_replies.append(qMakePair(command.id, error.isEmpty() ? reply : QStringLiteral("error: ") + error));
}

void TestHttpClientPlugin::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before loading, so the plug-in finds the temporary folder if it reads the variable while
    // it starts.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_root = TestSupport::loadBuiltPlugin(QStringLiteral("httpclient"));
    QVERIFY(m_root);
}

void TestHttpClientPlugin::registeredAsACorePlugin()
{
    TestSupport::verifyCorePlugin(QStringLiteral("httpclient"), m_root);
}

void TestHttpClientPlugin::rootIsTheClient()
{
    auto *plugin = qobject_cast<PluginsSystem::IPlugin *>(m_root.data());
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginName(), QStringLiteral("httpclient"));
    QCOMPARE(plugin->typeCode(), 20);
    QCOMPARE(m_root->metaObject()->className(), "HttpClientPlugin");
    QVERIFY(m_root->inherits("HttpClient"));
    QCOMPARE(m_root->objectName(), QStringLiteral("httpclient"));
    auto *client = qobject_cast<AbstractHttpClient *>(m_root.data());
    QVERIFY(client);
    // qobject_cast goes by the interface id, dynamic_cast by C++ type information across the
    // library boundary; both have to work.
    QVERIFY(dynamic_cast<AbstractHttpClient *>(m_root.data()));
    QCOMPARE(client->getVersion(), QStringLiteral("v2.0.2.1"));
}

void TestHttpClientPlugin::postsThroughTheInterface()
{
    TestSupport::FakeGateway gateway;
    QVERIFY(gateway.start());
    gateway.serveFile(QStringLiteral("/versions.xml"), "<versions/>");
    auto *client = qobject_cast<AbstractHttpClient *>(m_root.data());
    // The signal is looked up by name at run time, as m_root is only a QObject here; a changed
    // signature makes connect() return false.
    QVERIFY(connect(m_root.data(), SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), this,
                    SLOT(collectReply(Command&,QString,qlonglong,QString))));

    Command version = Utillity::comUpdBallance(QStringLiteral("tester"));
    version.type = CommandType::VersionFile;
    Command balance = Utillity::comUpdBallance(QStringLiteral("tester"));
    client->SendGetQuery(version, gateway.fileUrl(QStringLiteral("/versions.xml")).toString());
    client->SendPostQuery(balance, gateway.url().toString(), QStringLiteral("<request/>"));
    // The plug-in's own queue step sends both.
    QTRY_COMPARE_WITH_TIMEOUT(m_replies.size(), 2, TestSupport::untilTheTestTimesOut);
    QVERIFY(m_replies.contains(qMakePair(version.id, QStringLiteral("<versions/>"))));
    bool balanceAnswered = false;
    for (const auto &reply : m_replies)
        balanceAnswered = balanceAnswered || (reply.first == balance.id && reply.second.contains("<response"));
    QVERIFY(balanceAnswered);
}

QTEST_MAIN(TestHttpClientPlugin)
#include "tst_httpclientplugin.moc"
