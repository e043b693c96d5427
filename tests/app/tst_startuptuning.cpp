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
#include <memory>

namespace {

// One memory mapping of this process as the system lists it.
struct Mapping
{
    QByteArray name;          // "[heap]", a file's path, or empty
    QList<QByteArray> flags;  // its "VmFlags", such as "hg" for huge pages asked for
};

Mapping mappingOf(quintptr address)
{
    QFile maps(QStringLiteral("/proc/self/smaps"));
    if (!maps.open(QIODevice::ReadOnly))
        return {};
    bool inside = false;
    Mapping mapping;
    // The file tells no size, so it is read whole rather than up to its end.
    for (const QByteArray& line : maps.readAll().split('\n')) {
        QList<QByteArray> fields = line.simplified().split(' ');
        const int dash = fields.first().indexOf('-');
        if (dash > 0 && !fields.first().endsWith(':')) {
            inside = fields.first().left(dash).toULongLong(nullptr, 16) <= address
                && address < fields.first().mid(dash + 1).toULongLong(nullptr, 16);
            mapping.name = fields.size() > 5 ? fields.at(5) : QByteArray();
        } else if (inside && fields.first() == "VmFlags:") {
            fields.removeFirst();
            mapping.flags = fields;
            return mapping;
        }
    }
    return {};
}

} // namespace

// The heap asked to grow in huge pages first thing, as the program does: a
// large block comes from the heap, in memory marked for huge pages.
// SQLite without its page-cache reserve, as the program runs it: told so
// before any connection, refused after, and still keeping databases larger
// than its cache whole across connections. The image plug-ins listed on a
// thread of their own, as at start-up: none loaded, images still read.
class TestStartupTuning : public QObject
{
    Q_OBJECT

public:
    TestStartupTuning(bool hugePagesAsked, bool reserveSkipped)
        : m_hugePagesAsked(hugePagesAsked)
        , m_reserveSkipped(reserveSkipped)
    {
    }

private slots:
    void largeBlocksComeFromHugePageHeap();
    void reserveIsSkippedOnlyBeforeTheFirstConnection();
    void databaseLargerThanTheCacheStaysWhole();
    void imagePluginsAreListedWithoutLoadingAny();

private:
    static QSqlDatabase openConnection(const QString& name, const QString& path);

    const bool m_hugePagesAsked;
    const bool m_reserveSkipped;
    QTemporaryDir m_folder;
};

void TestStartupTuning::largeBlocksComeFromHugePageHeap()
{
    QFile offered(QStringLiteral("/sys/kernel/mm/transparent_hugepage/enabled"));
    if (!offered.open(QIODevice::ReadOnly) || offered.readAll().contains("[never]"))
        QSKIP("this system gives no huge pages");
    QVERIFY(m_hugePagesAsked);

    const std::unique_ptr<char[]> block(new char[1 << 20]);
    const Mapping mapping = mappingOf(reinterpret_cast<quintptr>(block.get()));
    QCOMPARE(mapping.name, QByteArray("[heap]"));
    QVERIFY2(mapping.flags.contains("hg"), mapping.flags.join(' ').constData());
}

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
        QVERIFY(!skipSqlitePageCacheReserve());
    }
    QSqlDatabase::removeDatabase(QStringLiteral("first"));
}

void TestStartupTuning::databaseLargerThanTheCacheStaysWhole()
{
    const QString path = m_folder.filePath(QStringLiteral("large.dat"));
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
            query.addBindValue(filler + QByteArray::number(id));
            QVERIFY2(query.exec(), qPrintable(query.lastError().text()));
        }
        QVERIFY(writer.commit());
    }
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
        QCOMPARE(id, rows);
    }
    QSqlDatabase::removeDatabase(QStringLiteral("reader"));
}

void TestStartupTuning::imagePluginsAreListedWithoutLoadingAny()
{
    std::async(std::launch::async, listImageFormatPlugins).get();

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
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
    QCOMPARE(read.convertToFormat(drawn.format()), drawn);
}

int main(int argc, char* argv[])
{
    const bool hugePagesAsked = growHeapInHugePages();
    const bool reserveSkipped = skipSqlitePageCacheReserve();
    QCoreApplication application(argc, argv);
    TestStartupTuning test(hugePagesAsked, reserveSkipped);
    return QTest::qExec(&test, argc, argv);
}

#include "tst_startuptuning.moc"
