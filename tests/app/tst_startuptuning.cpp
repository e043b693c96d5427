/*
 * Checks start-up settings that hold for the whole process, which makes the order of calls matter.
 * main() asks for the page-cache reserve to be skipped before it creates the application, then
 * passes the answer to the test object, since no test could make that call early enough itself.
 * The database tests then open named connections on files in one temporary folder, and the image
 * test looks at what the process has mapped.
 */
#include "startup/startuptuning.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QtTest>

#include <future>

// SQLite without its page-cache reserve, as the program runs it: told so
// before any connection, refused after, and still keeping databases larger
// than its cache whole across connections. The image plug-ins listed on a
// thread of their own, as at start-up: none loaded, images still read.
class TestStartupTuning : public QObject
{
    Q_OBJECT

public:
    explicit TestStartupTuning(bool reserveSkipped)
        : m_reserveSkipped(reserveSkipped)
    {
    }

private slots:
    void reserveIsSkippedOnlyBeforeTheFirstConnection();
    void databaseLargerThanTheCacheStaysWhole();
    void imagePluginsAreListedWithoutLoadingAny();

private:
    static QSqlDatabase openConnection(const QString& name, const QString& path);

    const bool m_reserveSkipped;
    QTemporaryDir m_folder;
};

QSqlDatabase TestStartupTuning::openConnection(const QString& name, const QString& path)
{
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
    db.setDatabaseName(path);
    return db;
}

void TestStartupTuning::reserveIsSkippedOnlyBeforeTheFirstConnection()
{
    QVERIFY(m_reserveSkipped);
    {
        QSqlDatabase db = openConnection(QStringLiteral("first"), m_folder.filePath(QStringLiteral("first.dat")));
        QVERIFY2(db.open(), qPrintable(db.lastError().text()));
        // SQLite accepts such global settings only until it is initialised, and the open
        // connection above has done that.
        QVERIFY(!skipSqlitePageCacheReserve());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
}

void TestStartupTuning::databaseLargerThanTheCacheStaysWhole()
{
    const QString path = m_folder.filePath(QStringLiteral("large.dat"));
    // 3000 rows of a little over 1024 bytes make about 3 MB, more than SQLite's usual default
    // cache of about 2 MB, so pages must leave the cache and come back.
    const int rows = 3000;
    const QByteArray filler(1024, 'x');
    {
        QSqlDatabase writer = openConnection(QStringLiteral("writer"), path);
        QVERIFY2(writer.open(), qPrintable(writer.lastError().text()));
        QSqlQuery query(writer);
        QVERIFY(query.exec(QStringLiteral("CREATE TABLE rows (id INTEGER PRIMARY KEY, body BLOB)")));
        QVERIFY(writer.transaction());
        QVERIFY(query.prepare(QStringLiteral("INSERT INTO rows (id, body) VALUES (?, ?)")));
        for (int id = 1; id <= rows; ++id) {
            query.addBindValue(id);
            // The id at the end makes each body different: row 37 ends in "37", so a page returned
            // in place of another shows up.
            query.addBindValue(filler + QByteArray::number(id));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        QVERIFY(writer.commit());
    }
    // Dropping the writer makes the reader start with a cache of its own and take the rows from
    // the file.
    QSqlDatabase::removeDatabase(QStringLiteral("writer"));

    {
        QSqlDatabase reader = openConnection(QStringLiteral("reader"), path);
        QVERIFY2(reader.open(), qPrintable(reader.lastError().text()));
        QSqlQuery query(reader);
        QVERIFY(query.exec(QStringLiteral("PRAGMA integrity_check")) && query.next());
        QCOMPARE(query.value(0).toString(), QStringLiteral("ok"));
        QVERIFY(query.exec(QStringLiteral("SELECT id, body FROM rows ORDER BY id")));
        int id = 0;
        while (query.next()) {
            ++id;
            QCOMPARE(query.value(0).toInt(), id);
            QCOMPARE(query.value(1).toByteArray(), filler + QByteArray::number(id));
        }
        // Without this count an empty or shortened result would pass the loop above.
        QCOMPARE(id, rows);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

void TestStartupTuning::imagePluginsAreListedWithoutLoadingAny()
{
    std::async(std::launch::async, listImageFormatPlugins).get();

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    // A loaded plug-in would be mapped under its path, so this look has to come before the image
    // is read below.
    QVERIFY(!maps.readAll().contains("/imageformats/"));

    QImage drawn(4, 3, QImage::Format_ARGB32);
    drawn.fill(QColor(12, 34, 56, 200));
    QByteArray data;
    QBuffer written(&data);
    QVERIFY(drawn.save(&written, "png"));
    QBuffer png(&data);
    QImageReader reader(&png, "png");
    reader.setAutoDetectImageFormat(false);
    const QImage read = reader.read();
    QVERIFY2(!read.isNull(), qPrintable(reader.errorString()));
    // The reader may choose another pixel format, and images of different formats can compare
    // unequal.
    QCOMPARE(read.convertToFormat(drawn.format()), drawn);
}

int main(int argc, char* argv[])
{
    const bool reserveSkipped = skipSqlitePageCacheReserve();
    QCoreApplication application(argc, argv);
    TestStartupTuning test(reserveSkipped);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startuptuning.moc"
