/*
 * Runs LogoDownloader against a fake catalogue of logo records and an HTTP client with prepared
 * answers, then checks its requests, the files left in the logo folder, its log lines and its
 * completion signal. A test first fills the records, the folder and the answers, and only then
 * calls startRun(), which sets the downloader up and starts it. Database and client reach the
 * downloader through InstanceHolder, so init() registers them before it builds one. Where nothing
 * has to be fetched the signal is expected by the time startRun() returns; where prepared answers
 * are replayed, the test waits for it in the event loop.
 */
#include "replayhttpclient.h"
#include "ziptools.h"

#include "update/logodownloader.h"

#include <support/eventwaits.h>
#include <support/fakedatabase.h>

#include <common/instanceholder.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZipTools;

namespace {

// Has no trailing slash: startRun() adds one for the downloader, while the expected request
// addresses append their own path, such as /logos/point/7.
const QString Service = QStringLiteral("http://logos.test");

// The catalogue's logo records, nothing else.
class LogoDatabase : public TestSupport::FakeDatabase
{
public:
    LogoList logos;
    // The user ids the records were asked for, in order, so a test can tell both how often and for
    // whom they were read.
    QList<qint32> logoReads;

    LogoList getProviderLogos(qint32 userId) override
    {
        // The id is only noted: every user gets the same list.
        logoReads << userId;
        return logos;
    }
};

// Not a real image, only bytes that differ by id: "5" gives "PNG picture of 5". A file's content
// therefore tells which logo it was written for.
QByteArray picture(const QString& id)
{
    return QByteArray("PNG picture of ") + id.toLatin1();
}

// Lower-case hexadecimal, 32 characters, the form in which the provider records here carry their
// hash.
QString md5(const QByteArray& data)
{
    return QString::fromLatin1(QCryptographicHash::hash(data, QCryptographicHash::Md5).toHex());
}

// The hash is taken from data, not from the id, so records given the same data share one hash;
// sharedPicturesAreCopied() builds on that. The address is the logo's own, asked for when an
// archive did not bring the picture: id 2 gives a path ending in /p/2.png.
Logo providerLogo(const QString& id, const QByteArray& data)
{
    Logo logo;
    logo.itemId = id;
    logo.isProvider = true;
    logo.hash = md5(data);
    logo.url = QStringLiteral("http://cdn.test/p/%1.png").arg(id);
    return logo;
}

// Sets no hash, so there is nothing to compare a stored file with: a file of the right name is
// enough for the logo to count as present.
Logo groupLogo(const QString& id, const QString& url)
{
    Logo logo;
    logo.itemId = id;
    logo.isProvider = false;
    logo.url = url;
    return logo;
}

} // namespace

// The home folder and the log appender live through all tests, while the logo folder, database,
// client and downloader are new for each one. State must not pass from test to test except through
// those two, and init() empties the log.
class TestLogoDownloader : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void upToDateFolderMakesNoRequest();
    void sharedPicturesAreCopied();
    void manyMissingWithPointTakeThePointArchive();
    void manyMissingWithoutPointGoInBatches();
    void changedAndForeignFilesGo();
    void groupLogosFollowTheArchives();
    void failuresAreLoggedAndTheRunEnds();
    void repliesOfOthersAreIgnored();
    void unsafeIdsAreRefused();
    void onlyWebAddressesAreFetched();

private:
    // The id goes into the path unchanged: "ok_1.v2" gives "ok_1.v2.png", and "../escape" would
    // lead out of the folder.
    QString logoPath(const QString& id) const { return m_logoDir + QLatin1Char('/') + id + QStringLiteral(".png"); }
    // A zip made by the Info-ZIP tool, its pictures in a folder of the archive.
    QByteArray makeArchive(const QStringList& ids);
    void startRun(int pointId);
    // An entry starts with the signature of the logging method and a line break. contains() on the
    // list needs the whole entry, filter() just a part of it.
    QStringList infos() const { return m_log->messages(Log4Qt::Level::INFO_INT); }
    QStringList errors() const { return m_log->messages(Log4Qt::Level::ERROR_INT); }

    QTemporaryDir m_home;
    QString m_logoDir;
    QSharedPointer<LogoDatabase> m_db;
    QSharedPointer<ReplayHttpClient> m_http;
    QScopedPointer<LogoDownloader> m_downloader;
    QScopedPointer<QSignalSpy> m_complete;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
    // Numbers the stage folders of makeArchive(), since one test may need several archives.
    int m_archives = 0;
};

void TestLogoDownloader::initTestCase()
{
    QVERIFY(m_home.isValid());
    // Set before the first downloader is built, so whatever reads the variable during the tests
    // finds the temporary folder.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestLogoDownloader::init()
{
    // Named after the running test, so files of one test cannot count as foreign or present in
    // another. The folder is not created here: tests that need files beforehand make it, the
    // others leave that to the run.
    m_logoDir = m_home.filePath(QStringLiteral("logos-%1").arg(QTest::currentTestFunction()));
    m_db.reset(new LogoDatabase);
    m_http.reset(new ReplayHttpClient);
    // Both go in before the downloader is constructed; otherwise it could pick up the objects of
    // the previous test.
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), m_http);
    m_downloader.reset(new LogoDownloader);
    m_complete.reset(new QSignalSpy(m_downloader.data(), &LogoDownloader::downloadComplete));
    // The appender stays attached throughout, so without this a message of an earlier test could
    // satisfy a check in this one.
    m_log->clear();
}

void TestLogoDownloader::cleanup()
{
    // Taken down in the reverse order of init(): the spy goes before the downloader whose signal
    // it records.
    m_complete.reset();
    m_downloader.reset();
}

// Lays the pictures out in a numbered stage folder and packs them there.
QByteArray TestLogoDownloader::makeArchive(const QStringList& ids)
{
    const QString stage = m_home.filePath(QStringLiteral("stage-%1").arg(++m_archives));
    QDir().mkpath(stage + QStringLiteral("/big"));
    for (const QString& id : ids)
        writeFile(stage + QStringLiteral("/big/") + id + QStringLiteral(".png"), picture(id));
    // Run inside the stage folder with a relative name, so the entries are called big/5.png and
    // carry no temporary path. The tests expect the pictures directly in the logo folder, without
    // "big".
    const Result made = run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"),
                                                     QStringLiteral("logos.zip"), QStringLiteral("big")}, stage);
    // When zip fails the result is empty. Callers do not check it: the prepared answer then has no
    // content, and their file comparisons fail.
    return made.exitCode == 0 ? readFile(stage + QStringLiteral("/logos.zip")) : QByteArray();
}

// Address and settings must be in place before startLoading(), which may already send requests. A
// pointId of 0 means there is no point whose archive could be taken.
void TestLogoDownloader::startRun(int pointId)
{
    m_downloader->setup(pointId, m_logoDir, QStringLiteral("big"), 100);
    m_downloader->setServiceUrl(QUrl(Service + QLatin1Char('/')));
    m_downloader->startLoading();
}

void TestLogoDownloader::upToDateFolderMakesNoRequest()
{
    QDir().mkpath(m_logoDir);
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("2")}) {
        m_db->logos << providerLogo(id, picture(id));
        writeFile(logoPath(id), picture(id));
    }
    // The content written for g7 matches no hash and still causes no request, because a group
    // record has none.
    m_db->logos << groupLogo(QStringLiteral("g7"), QStringLiteral("http://cdn.test/g7.png"));
    writeFile(logoPath(QStringLiteral("g7")), "group picture");

    startRun(7);
    // Compared without waiting: with nothing to fetch, the signal has to come from within
    // startRun().
    QCOMPARE(m_complete->count(), 1);
    QVERIFY(m_http->requests.isEmpty());
    // One read in the whole run, made with -1 and not with the id of a user.
    QCOMPARE(m_db->logoReads, QList<qint32>{-1});
    QVERIFY(infos().contains(
        QStringLiteral("[void LogoDownloader::removeUnusedFiles()]\nremove unused count 0")));
    QCOMPARE(QDir(m_logoDir).entryList(QDir::Files).size(), 3);
    QCOMPARE(m_http->listeners(), 0);
}

// Three records share one hash and only 2.png exists. The run has to find that file by its content
// and make 1.png and 3.png from it, with no request.
void TestLogoDownloader::sharedPicturesAreCopied()
{
    QDir().mkpath(m_logoDir);
    const QByteArray shared = picture(QStringLiteral("shared"));
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        m_db->logos << providerLogo(id, shared);
    writeFile(logoPath(QStringLiteral("2")), shared);

    startRun(7);
    QCOMPARE(m_complete->count(), 1);
    QVERIFY(m_http->requests.isEmpty());
    for (const QString& id : {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")})
        QCOMPARE(readFile(logoPath(id)), shared);
    QVERIFY(infos().contains(QStringLiteral("[QStringList LogoDownloader::checkMissingFiles(bool)]\nrestore file %1 with %2")
                                 .arg(logoPath(QStringLiteral("1")), logoPath(QStringLiteral("2")))));
}

// Point 7 and 150 missing pictures, 1001 to 1150, lead to a single request that names no ids. The
// point alone does not decide this: changedAndForeignFilesGo() uses the same point with one
// picture missing and expects a request by id.
void TestLogoDownloader::manyMissingWithPointTakeThePointArchive()
{
    QStringList ids;
    for (int i = 1; i <= 150; ++i) {
        ids << QString::number(1000 + i);
        m_db->logos << providerLogo(ids.last(), picture(ids.last()));
    }
    const QString pointUrl = Service + QStringLiteral("/logos/point/7?type=big");
    m_http->answers.insert(pointUrl, {makeArchive(ids), QString()});

    startRun(7);
    QCOMPARE(m_http->requests.size(), 1);
    QCOMPARE(m_http->requests.first().url, pointUrl);
    QCOMPARE(m_http->requests.first().command.type, CommandType::Logos);
    // The command's params hold the path of the archive, numbered from 0 within the run.
    QCOMPARE(m_http->requests.first().command.params, m_logoDir + QStringLiteral("/logos_0.zip"));
    // One listener while the reply is outstanding, none once the run is complete.
    QCOMPARE(m_http->listeners(), 1);

    QTRY_COMPARE_WITH_TIMEOUT(m_complete->count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_http->requests.size(), 1);
    for (const QString& id : qAsConst(ids))
        QCOMPARE(readFile(logoPath(id)), picture(id));
    // Exactly the 150 pictures, so the archive itself is gone as well.
    QCOMPARE(QDir(m_logoDir).entryList(QDir::Files).size(), 150);
    QCOMPARE(m_http->listeners(), 0);
}

void TestLogoDownloader::manyMissingWithoutPointGoInBatches()
{
    QStringList ids;
    for (int i = 1; i <= 150; ++i) {
        ids << QStringLiteral("p%1").arg(i);
        m_db->logos << providerLogo(ids.last(), picture(ids.last()));
    }
    // Builds the address as the downloader must: p1 and p2 give "&p=p1&p=p2". The answers are
    // stored by full address, so the ids have to appear in the order of the records.
    const auto batchUrl = [](const QStringList& batch) {
        return Service + QStringLiteral("/logos/logo?type=big&p=") + batch.join(QStringLiteral("&p="));
    };
    // The 150 ids are split into 101 and 49: p1 to p101, then p102 to p150.
    const QStringList first = ids.mid(0, 101);
    const QStringList second = ids.mid(101);
    m_http->answers.insert(batchUrl(first), {makeArchive(first), QString()});
    m_http->answers.insert(batchUrl(second), {makeArchive(second), QString()});

    startRun(0);
    QCOMPARE(m_http->requests.size(), 2);
    QCOMPARE(m_http->requests.at(0).url, batchUrl(first));
    QCOMPARE(m_http->requests.at(0).command.params, m_logoDir + QStringLiteral("/logos_0.zip"));
    QCOMPARE(m_http->requests.at(1).url, batchUrl(second));
    QCOMPARE(m_http->requests.at(1).command.params, m_logoDir + QStringLiteral("/logos_1.zip"));
    QCOMPARE(m_http->queueSends, 1);

    QTRY_COMPARE_WITH_TIMEOUT(m_complete->count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_http->requests.size(), 2);
    for (const QString& id : qAsConst(ids))
        QCOMPARE(readFile(logoPath(id)), picture(id));
    QVERIFY(!QFileInfo::exists(m_logoDir + QStringLiteral("/logos_0.zip")));
    QVERIFY(!QFileInfo::exists(m_logoDir + QStringLiteral("/logos_1.zip")));
}

void TestLogoDownloader::changedAndForeignFilesGo()
{
    QDir().mkpath(m_logoDir);
    m_db->logos << providerLogo(QStringLiteral("5"), picture(QStringLiteral("5")))
                << providerLogo(QStringLiteral("6"), picture(QStringLiteral("6")));
    writeFile(logoPath(QStringLiteral("5")), "the picture of last year");
    writeFile(logoPath(QStringLiteral("6")), picture(QStringLiteral("6")));
    writeFile(m_logoDir + QStringLiteral("/logos_3.zip"), "left over");
    writeFile(m_logoDir + QStringLiteral("/notes.txt"), "foreign");
    // A copy of a current picture under another name is no logo either.
    writeFile(m_logoDir + QStringLiteral("/6.png.bak"), picture(QStringLiteral("6")));
    const QString url = Service + QStringLiteral("/logos/logo?type=big&p=5");
    m_http->answers.insert(url, {makeArchive({QStringLiteral("5")}), QString()});

    startRun(7);
    // The four are 5.png, whose content no longer fits its hash, logos_3.zip, notes.txt and
    // 6.png.bak. Only 6.png stays. Removing 5.png makes it a missing picture, which is why it is
    // the one id requested next.
    QVERIFY(infos().contains(QStringLiteral("[void LogoDownloader::removeUnusedFiles()]\nremove unused count 4")));
    QCOMPARE(m_http->requests.size(), 1);
    QCOMPARE(m_http->requests.first().url, url);
    QTRY_COMPARE_WITH_TIMEOUT(m_complete->count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(readFile(logoPath(QStringLiteral("5"))), picture(QStringLiteral("5")));
    QCOMPARE(QDir(m_logoDir).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("5.png"), QStringLiteral("6.png")}));
}

void TestLogoDownloader::groupLogosFollowTheArchives()
{
    m_db->logos << providerLogo(QStringLiteral("1"), picture(QStringLiteral("1")))
                << providerLogo(QStringLiteral("2"), picture(QStringLiteral("2")))
                << groupLogo(QStringLiteral("g1"), QStringLiteral("https://cdn.test/groups/g1.png"));
    const QString archiveUrl = Service + QStringLiteral("/logos/logo?type=big&p=1&p=2");
    // The archive brings only one of the two.
    m_http->answers.insert(archiveUrl, {makeArchive({QStringLiteral("1")}), QString()});
    m_http->answers.insert(QStringLiteral("https://cdn.test/groups/g1.png"), {"group one", QString()});
    m_http->answers.insert(QStringLiteral("http://cdn.test/p/2.png"), {picture(QStringLiteral("2")), QString()});

    startRun(7);
    // Only the archive is asked for at first; the group logo's own address has to wait until the
    // archive's reply has been handled.
    QCOMPARE(m_http->requests.size(), 1);
    QCOMPARE(m_http->requests.first().url, archiveUrl);

    QTRY_COMPARE_WITH_TIMEOUT(m_complete->count(), 1, TestSupport::untilTheTestTimesOut);
    // The archive, the group logo, and picture 2, which the archive did not bring.
    QCOMPARE(m_http->requests.size(), 3);
    // The order of the two later requests is left open, so they are sorted before comparing.
    // "http:" comes before "https:" because a colon sorts before an "s".
    QStringList later{m_http->requests.at(1).url, m_http->requests.at(2).url};
    later.sort();
    QCOMPARE(later, (QStringList{QStringLiteral("http://cdn.test/p/2.png"),
                                 QStringLiteral("https://cdn.test/groups/g1.png")}));
    QCOMPARE(readFile(logoPath(QStringLiteral("g1"))), QByteArray("group one"));
    QCOMPARE(readFile(logoPath(QStringLiteral("2"))), picture(QStringLiteral("2")));
    QVERIFY(infos().contains(QStringLiteral("[void LogoDownloader::downloadFiles(QStringList&)]\n"
                                            "Starting downloading logos by url")));
    // Writing a file is news, not an error.
    const QString creating = QStringLiteral("[void LogoDownloader::saveFile(QString&, QByteArray&, bool)]\nCreating file ");
    // Filtered by its beginning, as the rest of the entry varies with the file.
    QVERIFY(!infos().filter(creating).isEmpty());
    QVERIFY(errors().filter(QStringLiteral("Creating file")).isEmpty());
}

// Three ways to fail in one run: a refused connection, an address without a prepared answer, and
// an answer without content. None of them may keep the completion signal from coming.
void TestLogoDownloader::failuresAreLoggedAndTheRunEnds()
{
    m_db->logos << providerLogo(QStringLiteral("1"), picture(QStringLiteral("1")))
                << groupLogo(QStringLiteral("g1"), QStringLiteral("http://cdn.test/empty.png"));
    m_http->answers.insert(Service + QStringLiteral("/logos/logo?type=big&p=1"),
                           {QByteArray(), QStringLiteral("Connection refused")});
    m_http->answers.insert(QStringLiteral("http://cdn.test/empty.png"), {QByteArray(), QString()});

    startRun(7);
    QTRY_COMPARE_WITH_TIMEOUT(m_complete->count(), 1, TestSupport::untilTheTestTimesOut);
    const QString signature = QStringLiteral("[void LogoDownloader::parseAnswer(Command&, QString, qlonglong, QString)]\n");
    QVERIFY(errors().contains(signature + QStringLiteral("logo download error Connection refused")));
    // The provider logo is asked for once more by its own address, which fails too.
    QVERIFY(errors().contains(signature + QStringLiteral("logo download error Not found[HTTP status code 404]")));
    // An empty answer brings no error text of its own, yet it has to be logged as an error and
    // must not leave an empty file.
    QVERIFY(errors().contains(signature + QStringLiteral("For requestId=1 server received 0 bytes")));
    QCOMPARE(m_http->requests.size(), 3);
    QVERIFY(QDir(m_logoDir).entryList(QDir::Files).isEmpty());
}

void TestLogoDownloader::repliesOfOthersAreIgnored()
{
    m_db->logos << providerLogo(QStringLiteral("1"), picture(QStringLiteral("1")));
    // The client now stays silent, so the test alone decides which replies arrive and in what
    // order.
    m_http->answering = false;
    startRun(7);
    QCOMPARE(m_http->requests.size(), 1);
    const Command own = m_http->requests.first().command;
    const QByteArray archive = makeArchive({QStringLiteral("1")});

    // Differs from the downloader's own command in its type only; the next one differs in its id
    // only. Both carry a valid archive, so accepting either would show as a file or a signal.
    Command version;
    version.type = CommandType::VersionFile;
    version.id = own.id;
    version.params = own.params;
    m_http->reply(version, archive);
    Command stranger = own;
    stranger.id = QStringLiteral("another-downloader");
    m_http->reply(stranger, archive);
    QVERIFY(m_complete->isEmpty());
    QVERIFY(QDir(m_logoDir).entryList(QDir::Files).isEmpty());

    // The reply is handled within this call, so the result is checked without waiting.
    m_http->reply(own, archive);
    QCOMPARE(m_complete->count(), 1);
    QCOMPARE(readFile(logoPath(QStringLiteral("1"))), picture(QStringLiteral("1")));
    // A second copy of the same reply finds nobody listening.
    m_http->reply(own, archive);
    QCOMPARE(m_complete->count(), 1);
}

void TestLogoDownloader::unsafeIdsAreRefused()
{
    m_db->logos << providerLogo(QStringLiteral("../escape"), picture(QStringLiteral("x")))
                << groupLogo(QStringLiteral(".."), QStringLiteral("http://cdn.test/up.png"))
                << groupLogo(QStringLiteral("a/b"), QStringLiteral("http://cdn.test/ab.png"))
                << groupLogo(QStringLiteral("ok_1.v2"), QStringLiteral("http://cdn.test/ok.png"));
    m_http->answers.insert(QStringLiteral("http://cdn.test/ok.png"), {"fine", QString()});

    startRun(7);
    QTRY_COMPARE_WITH_TIMEOUT(m_complete->count(), 1, TestSupport::untilTheTestTimesOut);
    // The refused ids appear in no request at all, neither in an archive's list nor by their own
    // address.
    QCOMPARE(m_http->requests.size(), 1);
    QCOMPARE(m_http->requests.first().url, QStringLiteral("http://cdn.test/ok.png"));
    QCOMPARE(readFile(logoPath(QStringLiteral("ok_1.v2"))), QByteArray("fine"));
    const QStringList warnings = m_log->messages(Log4Qt::Level::WARN_INT);
    for (const QString& id : {QStringLiteral("../escape"), QStringLiteral(".."), QStringLiteral("a/b")})
        QVERIFY(warnings.contains(
            QStringLiteral("[void LogoDownloader::readLogos()]\nRefused logo of item id '%1'").arg(id)));
    // The logo folder lies directly in the home folder, so "../escape" would have ended up here.
    QVERIFY(!QFileInfo::exists(m_home.filePath(QStringLiteral("escape.png"))));

    // A dotted id keeps its file on the next run.
    m_downloader.reset(new LogoDownloader);
    // A spy of its own, because m_complete was connected to the downloader that has just been
    // replaced.
    QSignalSpy again(m_downloader.data(), &LogoDownloader::downloadComplete);
    startRun(7);
    QCOMPARE(again.count(), 1);
    // Still the one request of the first run: the second found ok_1.v2.png in place.
    QCOMPARE(m_http->requests.size(), 1);
}

// Neither a file nor an FTP address is requested, and an empty one counts as refused too. That
// makes three warnings, and a run that completes without sending anything.
void TestLogoDownloader::onlyWebAddressesAreFetched()
{
    m_db->logos << groupLogo(QStringLiteral("g1"), QStringLiteral("file:///etc/passwd"))
                << groupLogo(QStringLiteral("g2"), QStringLiteral("ftp://cdn.test/g2.png"))
                << groupLogo(QStringLiteral("g3"), QString());

    startRun(7);
    QCOMPARE(m_complete->count(), 1);
    QVERIFY(m_http->requests.isEmpty());
    const QStringList warnings = m_log->messages(Log4Qt::Level::WARN_INT);
    QVERIFY(warnings.contains(QStringLiteral("[void LogoDownloader::downloadFiles(QStringList&)]\n"
                                             "Refused logo address 'file:///etc/passwd' of item g1")));
    QCOMPARE(warnings.filter(QStringLiteral("Refused logo address")).size(), 3);
    QCOMPARE(m_http->listeners(), 0);
}

// No widgets are used, so a core application is enough; its event loop is what the waiting tests
// need.
QTEST_GUILESS_MAIN(TestLogoDownloader)
#include "tst_logodownloader.moc"
