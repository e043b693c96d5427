/*
 * Runs the update flows end to end over HTTP: a test sets up the files to serve, the settings and
 * the shared instances, starts the object under test, then checks the dialog text or the files on
 * disk and the requests that the gateway recorded. The settings and the HTTP client are put into
 * InstanceHolder once, in initTestCase(), and stay there for the whole run. Each test gets a new
 * gateway, the update address that belongs to it and an empty logos folder. Picture bytes are
 * derived from the logo id, so archives, hashes and final comparisons agree without stored sample
 * files.
 */
#include "queuedatabase.h"
#include "queuehandler.h"
#include "ziptools.h"

#include "update/checkversionprocess.h"
#include "update/logodownloader.h"
#include "update/updateproviderprocess.h"

#include <support/eventwaits.h>
#include <support/fakegateway/fakegateway.h>
#include <support/fakesettings.h>

#include <common/abstracthttpclient.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <forms/dialogwidget.h>
#include <plugincore/pluginsmanager.h>

#include <QCryptographicHash>
#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZipTools;
using TestSupport::FakeGateway;
using TestSupport::FakeSettings;

namespace {

// The bytes depend on the id alone: "p5" gives "PNG picture of p5". It is no real image, so the
// tests can compare files byte by byte but must not decode them.
QByteArray picture(const QString& id)
{
    return QByteArray("PNG picture of ") + id.toLatin1();
}

// The hash is the lower-case hex MD5 of the bytes picture() gives for the same id, so it matches
// the file that makeArchive() packs for that id. The address may be empty, as in
// missingLogosInBatches().
Logo providerLogo(const QString& id, const QString& url)
{
    Logo logo;
    logo.itemId = id;
    logo.isProvider = true;
    logo.hash = QString::fromLatin1(QCryptographicHash::hash(picture(id), QCryptographicHash::Md5).toHex());
    logo.url = url;
    return logo;
}

} // namespace

// The version check and the provider update with its logos through the
// program's own HTTP plug-in, against the fake gateway on loopback.
class TestUpdatesWithGateway : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void versionCheckOffersTheNewVersion();
    void versionCheckFailures_data();
    void versionCheckFailures();
    void providerUpdateBringsTheLogos();
    void missingLogosInBatches();

private:
    QByteArray makeArchive(const QStringList& ids);
    QStringList targets() const;

    // Lives as long as the test object and is the program's home folder too, so files written by
    // the update land in its logos subfolder.
    QTemporaryDir m_home;
    // The same object is held by InstanceHolder, so a value inserted here is seen by whoever reads
    // the settings there.
    QSharedPointer<FakeSettings> m_settings;
    QSharedPointer<AbstractHttpClient> m_http;
    QScopedPointer<FakeGateway> m_gateway;
    // Numbers the stage folders, so that no two archives of one run share one.
    int m_archives = 0;
};

void TestUpdatesWithGateway::initTestCase()
{
    registerCommonMetaTypes();
    QVERIFY(m_home.isValid());
    // The provider update is never told a target folder; the test finds its pictures in logos
    // under this path.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());

    m_settings.reset(new FakeSettings);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
    PluginsSystem::PluginsManager* plugins = PluginsSystem::PluginsManager::instance();
    // TELLARY_BUILD_DIR has to be set for the run. Without it the variable reads as empty and the
    // path becomes "/bin/plugins".
    plugins->setPluginPath(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin/plugins"));
    plugins->setSearchDeep(1);
    plugins->loadPlugins();
    const QSharedPointer<QObject> http = plugins->plugin(QStringLiteral("httpclient"));
    // The cast gives null both when there is no plug-in and when it is of another type. The check
    // below then fails, and Qt Test runs none of the test functions.
    m_http = http.objectCast<AbstractHttpClient>();
    QVERIFY(m_http);
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), http);
}

void TestUpdatesWithGateway::init()
{
    m_gateway.reset(new FakeGateway);
    QVERIFY(m_gateway->start());
    // The address has to be renewed along with the gateway. The version check adds its file name
    // to it, which gives /upd/versions.xml.
    m_settings->values.insert(SettingKey::UpdateUrl, m_gateway->fileUrl(QStringLiteral("/upd/")).toString());
    // Logos left by an earlier test would add to the file count that the provider test checks, or
    // let a missing download go unnoticed.
    QDir(m_home.filePath(QStringLiteral("logos"))).removeRecursively();
}

void TestUpdatesWithGateway::cleanup()
{
    m_gateway.reset();
}

// Writes the pictures to a stage folder of its own and lets the zip tool pack them there. With a
// reused folder zip would add to the old logos.zip instead of starting anew. An empty array means
// that zip gave a non-zero exit code.
QByteArray TestUpdatesWithGateway::makeArchive(const QStringList& ids)
{
    const QString stage = m_home.filePath(QStringLiteral("stage-%1").arg(++m_archives));
    QDir().mkpath(stage);
    for (const QString& id : ids)
        writeFile(stage + QLatin1Char('/') + id + QStringLiteral(".png"), picture(id));
    // Names are passed without a folder and zip runs inside the stage folder, so the entries are
    // plain names such as "a.png".
    QStringList arguments{QStringLiteral("-q"), QStringLiteral("logos.zip")};
    for (const QString& id : ids)
        arguments << id + QStringLiteral(".png");
    return run(QStringLiteral("zip"), arguments, stage).exitCode == 0 ? readFile(stage + QStringLiteral("/logos.zip"))
                                                                       : QByteArray();
}

// Gives each recorded request as method, space and target, with the query kept, for example "GET
// /logos/point/7?type=big".
QStringList TestUpdatesWithGateway::targets() const
{
    QStringList result;
    for (const TestSupport::HttpRequestRecord& request : m_gateway->httpRequests())
        result << QString::fromLatin1(request.method + ' ' + request.target);
    return result;
}

void TestUpdatesWithGateway::versionCheckOffersTheNewVersion()
{
    // The 3.6.10 entry below carries no required mark, so this setting is there to have it
    // offered.
    m_settings->values.insert(SettingKey::OfferOptionalUpdates, QStringLiteral("1"));
    // Compared as text, "3.6.9" would come after "3.6.10". The dialog has to name 3.6.10 all the
    // same, although the other entry is the one marked as required.
    m_gateway->serveFile(QStringLiteral("/upd/versions.xml"),
                         "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>\n"
                         "  <entry version=\"3.6.10\"><url>https://dl.example/tellary-3.6.10.exe</url></entry>\n"
                         "  <entry version=\"3.6.9\"><required>1</required><url>https://dl.example/old.exe</url></entry>\n"
                         "</versions>\n");
    CheckVersionProcess process;
    // The spy is connected before start(), so a finish during the start would be counted as well.
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    DialogWidget* form = process.form();
    // The form leaves its wait state once there is something to show; its text is read only after
    // that.
    QTRY_VERIFY_WITH_TIMEOUT(!form->isWaitState(), TestSupport::untilTheTestTimesOut);
    QVERIFY2(form->text().startsWith(QStringLiteral("To proceed working with program<br>you need to download new "
                                                    "version 3.6.10<br><a href=\"https://dl.example/tellary-3.6.10.exe\">")),
             qPrintable(form->text()));
    QCOMPARE(targets(), QStringList{QStringLiteral("GET /upd/versions.xml")});
    // Stands for the user's click. The signal is delivered directly, so the process has to finish
    // within this call and the count is checked without waiting.
    emit form->buttonClicked();
    QCOMPARE(finished.count(), 1);
    // An offered version ends the process with false, the same result as the failures in
    // versionCheckFailures().
    QCOMPARE(finished.first().first().toBool(), false);
    delete form;
}

// Each row pairs a gateway behaviour with the beginning of the expected text. Only the beginning
// is compared, so the details after "Download error\n(" stay open.
void TestUpdatesWithGateway::versionCheckFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("shown");
    QTest::newRow("no version file") << "missing" << "Download error\n(";
    QTest::newRow("not a version file") << "invalid" << "Invalid versions format";
    QTest::newRow("no answer") << "hang" << "Operation timeout error";
}

void TestUpdatesWithGateway::versionCheckFailures()
{
    QFETCH(QString, kind);
    QFETCH(QString, shown);
    CheckVersionProcess process;
    // The kind "missing" matches neither branch: nothing is served, and the gateway's own answer
    // for an unknown path is the case under test.
    if (kind == QLatin1String("invalid")) {
        m_gateway->serveFile(QStringLiteral("/upd/versions.xml"), "<html><body>Maintenance</body></html>",
                             "text/html");
    } else if (kind == QLatin1String("hang")) {
        // Only a request never answered meets so short a wait.
        m_gateway->hangNextRequests(1);
        process.setTimeoutSeconds(1);
    }
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    DialogWidget* form = process.form();
    QTRY_VERIFY_WITH_TIMEOUT(!form->isWaitState(), TestSupport::untilTheTestTimesOut);
    QVERIFY2(form->text().startsWith(shown), qPrintable(form->text()));
    QCOMPARE(form->buttonText(), QStringLiteral("Close"));
    emit form->buttonClicked();
    QCOMPARE(finished.count(), 1);
    QCOMPARE(finished.first().first().toBool(), false);
    delete form;
}

// Sends 121 logos down three routes: p1 to p119 come in one archive, p120 is not in it and comes
// from its own address, and the group logo comes from its own address too.
void TestUpdatesWithGateway::providerUpdateBringsTheLogos()
{
    QSharedPointer<QueueDatabase> db(new QueueDatabase);
    QStringList inArchive;
    for (int i = 1; i <= 120; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        db->logos << providerLogo(id, m_gateway->fileUrl(QStringLiteral("/single/%1.png").arg(id)).toString());
        // p120 is left out on purpose, to make the update fetch a logo that the archive lacks.
        if (i != 120)
            inArchive << id;
    }
    // Sets no hash and does not mark the logo as a provider's, unlike providerLogo().
    Logo group;
    group.itemId = QStringLiteral("g1");
    group.url = m_gateway->fileUrl(QStringLiteral("/groups/g1.png")).toString();
    db->logos << group;
    m_gateway->serveFile(QStringLiteral("/logos/point/7"), makeArchive(inArchive), "application/zip");
    m_gateway->serveFile(QStringLiteral("/single/p120.png"), picture(QStringLiteral("p120")));
    m_gateway->serveFile(QStringLiteral("/groups/g1.png"), "group picture");
    InstanceHolder::instance()->put(QStringLiteral("database"), db);

    // The handler gets a plain pointer to the database, which therefore has to outlive it.
    QSharedPointer<QueueHandler> handler(new QueueHandler(db.data()));
    InstanceHolder::instance()->put(QStringLiteral("handler"), handler);
    handler->answerEvery(20);

    UpdateProviderProcess process;
    process.setLogoServiceUrl(m_gateway->baseUrl());
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    QVERIFY(process.start());
    QTRY_COMPARE_WITH_TIMEOUT(finished.count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(finished.first().first().toBool(), true);

    // The data is asked for in a fixed order: provider list, commissions, rates.
    QCOMPARE(handler->taken.size(), 3);
    QCOMPARE(handler->taken.at(0).type, CommandType::ProviderList);
    QCOMPARE(handler->taken.at(1).type, CommandType::Commissions);
    QCOMPARE(handler->taken.at(2).type, CommandType::Rates);
    // Three requests for 121 logos show that the 119 archived ones were not fetched singly. The
    // archive has to come first, while the two single pictures may come in either order.
    const QStringList requests = targets();
    QCOMPARE(requests.size(), 3);
    QCOMPARE(requests.first(), QStringLiteral("GET /logos/point/7?type=big"));
    QVERIFY(requests.contains(QStringLiteral("GET /single/p120.png")));
    QVERIFY(requests.contains(QStringLiteral("GET /groups/g1.png")));

    const QString logos = m_home.filePath(QStringLiteral("logos"));
    // 120 provider logos and one group logo make 121. An archive left in the folder would make it
    // 122.
    QCOMPARE(QDir(logos).entryList(QDir::Files).size(), 121);
    for (int i = 1; i <= 120; ++i) {
        const QString id = QStringLiteral("p%1").arg(i);
        QCOMPARE(readFile(logos + QLatin1Char('/') + id + QStringLiteral(".png")), picture(id));
    }
    QCOMPARE(readFile(logos + QStringLiteral("/g1.png")), QByteArray("group picture"));
    // Takes back the answerEvery(20) from above, as the handler was also handed to InstanceHolder.
    handler->answerEvery(0);
    delete process.dialogWidget();
}

// Drives the downloader alone, without the update process. The logos have no address of their own,
// so the service has to be asked for them by id.
void TestUpdatesWithGateway::missingLogosInBatches()
{
    QSharedPointer<QueueDatabase> db(new QueueDatabase);
    db->pointId = 0;
    const QStringList ids{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c")};
    for (const QString& id : ids)
        db->logos << providerLogo(id, QString());
    InstanceHolder::instance()->put(QStringLiteral("database"), db);
    m_gateway->serveFile(QStringLiteral("/logos/logo"), makeArchive(ids), "application/zip");

    LogoDownloader downloader;
    QSignalSpy complete(&downloader, &LogoDownloader::downloadComplete);
    downloader.setup(0, m_home.filePath(QStringLiteral("logos")), QStringLiteral("big"), 100);
    downloader.setServiceUrl(m_gateway->baseUrl());
    downloader.startLoading();
    QTRY_COMPARE_WITH_TIMEOUT(complete.count(), 1, TestSupport::untilTheTestTimesOut);
    // One request carries all three ids, each as a parameter "p", in the order in which they stand
    // in the database.
    QCOMPARE(targets(), QStringList{QStringLiteral("GET /logos/logo?type=big&p=a&p=b&p=c")});
    for (const QString& id : ids)
        QCOMPARE(readFile(m_home.filePath(QStringLiteral("logos/%1.png").arg(id))), picture(id));
}

// The processes show widgets, so the tests need an application object with GUI support.
QTEST_MAIN(TestUpdatesWithGateway)
#include "tst_updateswithgateway.moc"
