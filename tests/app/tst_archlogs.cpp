#include "ziptools.h"

#include "archive/archlogs.h"

#include <support/eventwaits.h>

#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZipTools;

namespace {

const QDate Today(2026, 3, 10);

} // namespace

class TestArchLogs : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void oldLargeDayFilesArePacked();
    void sizeLimit_data();
    void sizeLimit();
    void archivesAndDotLogFilesAreNeverPacked();
    void emptyFoldersGoMonthFoldersWithArchivesStay();
    void monthFolders_data();
    void monthFolders();
    void documentsGoAfterAMonth();
    void documentFoldersGoAfterTwoMonths();
    void missingFoldersEndTheThreadAllTheSame();

private:
    QString logs() const { return m_dir->filePath(QStringLiteral("logs")); }
    QString docs() const { return m_dir->filePath(QStringLiteral("documents")); }
    QString makeFile(const QString& path, int size, const QDateTime& modified = QDateTime())
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        writeFile(path, QByteArray(size, 'x'));
        if (modified.isValid()) {
            QFile file(path);
            file.open(QIODevice::ReadWrite);
            file.setFileTime(modified, QFileDevice::FileModificationTime);
        }
        return path;
    }
    // Runs the three steps a millisecond apart and waits for the thread's end.
    bool runArchiving(const QDate& today, int* doneCount = nullptr, QThread** doneThread = nullptr)
    {
        ArchLogs archiving(logs(), docs(), nullptr);
        archiving.setToday(today);
        archiving.setStepInterval(1);
        QSignalSpy done(&archiving, &ArchLogs::done);
        connect(&archiving, &ArchLogs::done, this, [doneThread] {
            if (doneThread)
                *doneThread = QThread::currentThread();
        }, Qt::DirectConnection);
        archiving.start();
        if (!QTest::qWaitFor([&archiving] { return archiving.isFinished(); }, TestSupport::untilTheTestTimesOut))
            return false;
        archiving.wait();
        if (doneCount)
            *doneCount = done.count();
        return true;
    }
    static QDateTime at(const QDate& date) { return QDateTime(date, QTime(12, 0)); }

    QScopedPointer<QTemporaryDir> m_dir;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestArchLogs::initTestCase()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestArchLogs::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
    m_log->clear();
}

void TestArchLogs::cleanup()
{
    m_dir.reset();
}

void TestArchLogs::oldLargeDayFilesArePacked()
{
    const QString month = logs() + QStringLiteral("/2026_03");
    const QString yesterday = makeFile(month + QStringLiteral("/log_09.txt"), 10000, at(Today.addDays(-1)));
    const QString gate = makeFile(month + QStringLiteral("/gate/log_08.txt"), 10000, at(Today.addDays(-2)));
    const QString today = makeFile(month + QStringLiteral("/log_10.txt"), 10000, at(Today));

    int done = 0;
    QThread* stepThread = nullptr;
    QVERIFY(runArchiving(Today, &done, &stepThread));
    QCOMPARE(done, 1);
    // The steps run on the thread that owns the object, not on its own.
    QCOMPARE(stepThread, QThread::currentThread());

    for (const QString& packed : {yesterday, gate}) {
        QVERIFY(!QFileInfo::exists(packed));
        const QString archive = packed + QStringLiteral(".zip");
        QVERIFY(testArchive(archive));
        QCOMPARE(entryNames(archive), QStringList{QFileInfo(packed).fileName()});
        QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT)
                    .contains(QStringLiteral("[void ArchLogs::packFile(const QString&)]\n") + archive
                              + QStringLiteral(" compressed")));
    }
    QVERIFY(QFileInfo::exists(today));
    QVERIFY(!QFileInfo::exists(today + QStringLiteral(".zip")));
}

void TestArchLogs::sizeLimit_data()
{
    QTest::addColumn<int>("size");
    QTest::addColumn<bool>("packed");
    QTest::newRow("3000 bytes stay") << 3000 << false;
    QTest::newRow("3001 bytes are packed") << 3001 << true;
}

void TestArchLogs::sizeLimit()
{
    QFETCH(int, size);
    QFETCH(bool, packed);
    const QString file = makeFile(logs() + QStringLiteral("/2026_03/log_01.txt"), size, at(Today.addDays(-9)));
    QVERIFY(runArchiving(Today));
    QCOMPARE(QFileInfo::exists(file), !packed);
    QCOMPARE(QFileInfo::exists(file + QStringLiteral(".zip")), packed);
}

void TestArchLogs::archivesAndDotLogFilesAreNeverPacked()
{
    const QDateTime old = at(Today.addDays(-20));
    const QString archive = makeFile(logs() + QStringLiteral("/2026_02/log_05.txt.zip"), 10000, old);
    const QString updater = makeFile(logs() + QStringLiteral("/databaseupdater.log"), 10000, old);
    const QString textLog = makeFile(logs() + QStringLiteral("/2026_02/notes.txt.log"), 10000, old);
    const QString other = makeFile(logs() + QStringLiteral("/2026_02/readme.md"), 10000, old);
    const QString continued = makeFile(logs() + QStringLiteral("/2026_02/log_06.txt.1"), 10000, old);

    QVERIFY(runArchiving(Today));
    for (const QString& kept : {archive, updater, textLog, other})
        QVERIFY2(QFileInfo::exists(kept), qPrintable(kept));
    QVERIFY(!QFileInfo::exists(archive + QStringLiteral(".zip")));
    QVERIFY(!QFileInfo::exists(updater + QStringLiteral(".zip")));
    // A name that goes on after ".txt" is a day file too.
    QVERIFY(!QFileInfo::exists(continued));
    QVERIFY(QFileInfo::exists(continued + QStringLiteral(".zip")));
}

void TestArchLogs::emptyFoldersGoMonthFoldersWithArchivesStay()
{
    const QString month = logs() + QStringLiteral("/2026_02");
    makeFile(month + QStringLiteral("/sql/log_03.txt"), 5000, at(Today.addDays(-30)));
    QDir().mkpath(month + QStringLiteral("/device/empty/deeper"));
    QDir().mkpath(logs() + QStringLiteral("/debug"));

    QVERIFY(runArchiving(Today));
    QVERIFY(QFileInfo::exists(month + QStringLiteral("/sql/log_03.txt.zip")));
    QVERIFY(!QFileInfo::exists(month + QStringLiteral("/device")));
    QVERIFY(!QFileInfo::exists(logs() + QStringLiteral("/debug")));
    QVERIFY(QFileInfo(logs()).isDir());
}

void TestArchLogs::monthFolders_data()
{
    QTest::addColumn<QStringList>("folders");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QStringList>("left");
    const QStringList four{QStringLiteral("2026_09"), QStringLiteral("2026_10"), QStringLiteral("2026_11"),
                           QStringLiteral("2026_12")};
    QTest::newRow("two folders stay however old")
        << QStringList{QStringLiteral("2026_11"), QStringLiteral("2026_12")} << QDate(2028, 1, 1)
        << QStringList{QStringLiteral("2026_11"), QStringLiteral("2026_12")};
    QTest::newRow("13 December") << four << QDate(2026, 12, 13) << QStringList(four.mid(2));
    QTest::newRow("1 December") << four << QDate(2026, 12, 1) << QStringList(four.mid(1));
    QTest::newRow("no month name counts as old")
        << QStringList{QStringLiteral("abcd_ef"), QStringLiteral("2026_11"), QStringLiteral("2026_12")}
        << QDate(2026, 12, 13) << QStringList{QStringLiteral("2026_11"), QStringLiteral("2026_12")};
}

void TestArchLogs::monthFolders()
{
    QFETCH(QStringList, folders);
    QFETCH(QDate, today);
    QFETCH(QStringList, left);
    for (const QString& folder : folders)
        makeFile(logs() + QLatin1Char('/') + folder + QStringLiteral("/log_01.txt.zip"), 10);
    makeFile(logs() + QStringLiteral("/databaseupdater.log"), 10);

    QVERIFY(runArchiving(today));
    QCOMPARE(QDir(logs()).entryList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name), left);
    QVERIFY(QFileInfo::exists(logs() + QStringLiteral("/databaseupdater.log")));
}

void TestArchLogs::documentsGoAfterAMonth()
{
    // Creation dates cannot be set back: "today" moves forward instead.
    const QString page = makeFile(docs() + QStringLiteral("/refund.html"), 100);
    const QDate created = QFileInfo(page).birthTime().isValid() ? QFileInfo(page).birthTime().date()
                                                                 : QFileInfo(page).metadataChangeTime().date();
    QDate firstDay = created;
    while (firstDay.addMonths(-1) < created)
        firstDay = firstDay.addDays(1);

    QVERIFY(runArchiving(firstDay.addDays(-1)));
    QVERIFY(QFileInfo::exists(page));

    QVERIFY(runArchiving(firstDay));
    QVERIFY(!QFileInfo::exists(page));
    QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("[void ArchLogs::removeOldDocs()]\nremove old document refund.html")));
}

void TestArchLogs::documentFoldersGoAfterTwoMonths()
{
    const QString folder = docs() + QStringLiteral("/scans");
    makeFile(folder + QStringLiteral("/page1.jpg"), 100);
    const QDate created = QFileInfo(folder).birthTime().isValid() ? QFileInfo(folder).birthTime().date()
                                                                   : QFileInfo(folder).metadataChangeTime().date();
    QDate firstDay = created;
    while (firstDay.addMonths(-2) < created)
        firstDay = firstDay.addDays(1);

    QVERIFY(runArchiving(firstDay.addDays(-1)));
    QVERIFY(QFileInfo::exists(folder + QStringLiteral("/page1.jpg")));

    QVERIFY(runArchiving(firstDay));
    QVERIFY(!QFileInfo::exists(folder));
    QVERIFY(QFileInfo(docs()).isDir());
    QVERIFY(m_log->messages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("[void ArchLogs::removeOldDocs()]\nremove old folder scans")));
}

void TestArchLogs::missingFoldersEndTheThreadAllTheSame()
{
    int done = 0;
    QVERIFY(runArchiving(Today, &done));
    QCOMPARE(done, 1);
    QVERIFY(!QFileInfo::exists(logs()));
}

QTEST_GUILESS_MAIN(TestArchLogs)
#include "tst_archlogs.moc"
