/*
 * Exercises Ziper in both directions: packing files and folders, unpacking with size limits, and
 * dividing a file into numbered parts and joining them again. Its archives are checked with
 * command-line tools such as zipinfo and unzip, and its input comes from the zip tool or, for
 * names that need exact control, straight from QuaZip. Each test works in a temporary folder of
 * its own that init() creates, reached through path() and filled through makeFile(). The tests
 * need zip, unzip and zipinfo on the machine.
 */
#include "ziptools.h"

#include "archive/ziper.h"

#include <quazip.h>
#include <quazipfile.h>
#include <quazipnewinfo.h>

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

using namespace ZipTools;

class TestZiper : public QObject
{
    Q_OBJECT

private slots:
    void init();

    void singleFileIsNamedByItsFileName();
    void entriesAreRelativeToTheCommonFolder();
    void pathsOutsideTheFirstFolderKeepAbsoluteNames();
    void emptyListGivesEmptyArchive();
    void fileNamedLikeTheArchiveArgumentIsSkipped();
    void existingArchiveIsReplaced();
    void archiveThatCannotBeCreatedFails();
    void zipFolderPacksTheTreeInNameOrder();

    void unzipFlattensIntoTheArchiveFolder();
    void unzipKeepsEntriesInsideTheFolder();
    void unzipLeavesOutEntriesOverTheCap();
    void unzipStopsAtTheTotalCap();
    void unzipOfBrokenArchiveGivesNothing();

    void divideAndMerge();
    void mergeFolderPartsJoinsEachGroup();
    void lessBySuffix_data();
    void lessBySuffix();

private:
    QString path(const QString& name) const { return m_dir->filePath(name); }
    // The name may contain subfolders, which are created on the way. Returns the full path, ready
    // to be passed to Ziper.
    QString makeFile(const QString& name, const QByteArray& data)
    {
        const QString file = path(name);
        QDir().mkpath(QFileInfo(file).absolutePath());
        writeFile(file, data);
        return file;
    }
    // An archive written straight with QuaZip, with names of our choosing.
    bool makeRawArchive(const QString& archive, const QList<QPair<QString, QByteArray>>& entries)
    {
        // Entry names go in as given, so names such as ".." or "../x" are possible. Any step that
        // fails gives false.
        QuaZip zip(archive);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        for (const auto& entry : entries) {
            QuaZipFile file(&zip);
            if (!file.open(QIODevice::WriteOnly, QuaZipNewInfo(entry.first)))
                return false;
            file.write(entry.second);
            // A zip archive under construction has one open entry at a time, so this one is closed
            // before the next begins.
            file.close();
        }
        // Closing writes the archive's directory, so the error code is read only after it; 0 means
        // success.
        zip.close();
        return zip.getZipError() == 0;
    }

    QScopedPointer<QTemporaryDir> m_dir;
};

void TestZiper::init()
{
    // Dropping the old object also deletes its folder with all files, so tests cannot see each
    // other's leavings.
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestZiper::singleFileIsNamedByItsFileName()
{
    // 9 bytes repeated 500 times make 4500 bytes that compress well, which gives the check for
    // "deflated" below a clear case.
    const QByteArray text = QByteArray("log line\n").repeated(500);
    const QString log = makeFile(QStringLiteral("logs/2020_01/log_01.txt"), text);
    const QString archive = log + QStringLiteral(".zip");

    Ziper ziper;
    QVERIFY(ziper.zipFiles({log}, archive));

    QVERIFY(testArchive(archive));
    QCOMPARE(entryNames(archive), QStringList{QStringLiteral("log_01.txt")});
    const Result verbose = run(QStringLiteral("zipinfo"), {QStringLiteral("-v"), archive});
    // The spaces belong to the column layout of zipinfo's output and have to stay as they are.
    QVERIFY2(verbose.output.contains(QLatin1String("compression method:                             deflated")),
             qPrintable(verbose.output));
    // With -p unzip writes only the content to its output, so that output can be compared with the
    // source text directly.
    const Result extracted = run(QStringLiteral("unzip"), {QStringLiteral("-p"), archive});
    QCOMPARE(extracted.output.toLatin1(), text);
}

// Both files lie under the folder of the first one, a/, so that part is cut: a/b/y.txt becomes
// b/y.txt. The folder out/ does not exist beforehand, so zipFiles() has to create it.
void TestZiper::entriesAreRelativeToTheCommonFolder()
{
    const QString x = makeFile(QStringLiteral("a/x.txt"), "x");
    const QString y = makeFile(QStringLiteral("a/b/y.txt"), "y");
    const QString archive = path(QStringLiteral("out/both.zip"));

    Ziper ziper;
    QVERIFY(ziper.zipFiles({x, y}, archive));
    QVERIFY(testArchive(archive));
    QCOMPARE(entryNames(archive), (QStringList{QStringLiteral("x.txt"), QStringLiteral("b/y.txt")}));
}

// The first file's folder is a/b, and a/c/y.txt is not below it. Names are not cut back to the
// shared parent a/; instead both entries, the first one too, keep their absolute paths.
void TestZiper::pathsOutsideTheFirstFolderKeepAbsoluteNames()
{
    const QString x = makeFile(QStringLiteral("a/b/x.txt"), "x");
    const QString y = makeFile(QStringLiteral("a/c/y.txt"), "y");
    const QString archive = path(QStringLiteral("apart.zip"));

    Ziper ziper;
    QVERIFY(ziper.zipFiles({x, y}, archive));
    QCOMPARE(entryNames(archive), (QStringList{QFileInfo(x).absoluteFilePath(), QFileInfo(y).absoluteFilePath()}));
}

// Having nothing to pack is a success, not an error: a valid archive without entries is written.
void TestZiper::emptyListGivesEmptyArchive()
{
    QDir().mkpath(path(QStringLiteral("only/folder")));
    Ziper ziper;
    QVERIFY(ziper.zipFiles({}, path(QStringLiteral("empty.zip"))));
    // A folder in the list is not descended into and gets no entry, so the result is the same as
    // for an empty list.
    QVERIFY(ziper.zipFiles({path(QStringLiteral("only/folder"))}, path(QStringLiteral("folders.zip"))));
    for (const QString& name : {QStringLiteral("empty.zip"), QStringLiteral("folders.zip")}) {
        const Result listing = run(QStringLiteral("zipinfo"), {QStringLiteral("-1"), path(name)});
        QVERIFY2(listing.output.contains(QLatin1String("Empty zipfile")), qPrintable(listing.output));
    }
}

void TestZiper::fileNamedLikeTheArchiveArgumentIsSkipped()
{
    const QString kept = makeFile(QStringLiteral("same/keep.txt"), "keep");
    const QString named = makeFile(QStringLiteral("same/pack.zip"), "not an archive yet");
    // The archive is given by a relative name, so the current folder decides where it lands: on
    // top of the second source file.
    QVERIFY(QDir::setCurrent(path(QStringLiteral("same"))));

    Ziper ziper;
    // The archive argument "pack.zip" is the file name of the second path.
    QVERIFY(ziper.zipFiles({kept, named}, QStringLiteral("pack.zip")));
    // The current folder belongs to the whole process. It is moved out of the temporary folder
    // before the comparison, which returns early when it fails.
    QDir::setCurrent(QDir::tempPath());
    // The old text file is now the archive, and it does not contain itself.
    QCOMPARE(entryNames(named), QStringList{QStringLiteral("keep.txt")});
}

// A second run on the same path starts a new archive; the entry from the first run must not
// survive.
void TestZiper::existingArchiveIsReplaced()
{
    const QString first = makeFile(QStringLiteral("r/first.txt"), "1");
    const QString second = makeFile(QStringLiteral("r/second.txt"), "2");
    const QString archive = path(QStringLiteral("r.zip"));
    Ziper ziper;
    QVERIFY(ziper.zipFiles({first}, archive));
    QVERIFY(ziper.zipFiles({second}, archive));
    QCOMPARE(entryNames(archive), QStringList{QStringLiteral("second.txt")});
}

// A regular file stands where a folder would be needed. This fails for every user, whereas a
// folder without write permission would not stop root.
void TestZiper::archiveThatCannotBeCreatedFails()
{
    const QString blocker = makeFile(QStringLiteral("blocker"), "a file, not a folder");
    const QString source = makeFile(QStringLiteral("s.txt"), "s");
    Ziper ziper;
    QVERIFY(!ziper.zipFiles({source}, blocker + QStringLiteral("/inside.zip")));
    QVERIFY(!QFileInfo::exists(blocker + QStringLiteral("/inside.zip")));
}

// The files are made out of order on purpose. The list is sorted by path with upper case first:
// A/z.txt, a.txt, b.txt, c/d.txt, so folders are neither grouped in front nor at the end.
void TestZiper::zipFolderPacksTheTreeInNameOrder()
{
    makeFile(QStringLiteral("tree/b.txt"), "b");
    makeFile(QStringLiteral("tree/A/z.txt"), "z");
    makeFile(QStringLiteral("tree/c/d.txt"), "d");
    makeFile(QStringLiteral("tree/a.txt"), "a");

    Ziper ziper;
    const QString tree = path(QStringLiteral("tree"));
    // Without recursion only the files directly in the folder are listed.
    QCOMPARE(ziper.fileList(tree, false),
             (QStringList{tree + QStringLiteral("/a.txt"), tree + QStringLiteral("/b.txt")}));
    QCOMPARE(ziper.fileList(tree, true),
             (QStringList{tree + QStringLiteral("/A/z.txt"), tree + QStringLiteral("/a.txt"),
                          tree + QStringLiteral("/b.txt"), tree + QStringLiteral("/c/d.txt")}));

    // The archive lies beside the tree, not in it, so it cannot become one of its own entries.
    const QString archive = path(QStringLiteral("tree.zip"));
    QVERIFY(ziper.zipFolder(tree, archive, true));
    QVERIFY(testArchive(archive));
    QCOMPARE(entryNames(archive), (QStringList{QStringLiteral("A/z.txt"), QStringLiteral("a.txt"),
                                               QStringLiteral("b.txt"), QStringLiteral("c/d.txt")}));
}

void TestZiper::unzipFlattensIntoTheArchiveFolder()
{
    makeFile(QStringLiteral("src/docs/a.png"), "picture a");
    makeFile(QStringLiteral("src/docs/deeper/b.png"), "picture b");
    QDir().mkpath(path(QStringLiteral("target")));
    const QString archive = path(QStringLiteral("target/logos.zip"));
    // zip runs inside src, so the entry names start with docs/ and not with the temporary path.
    const Result made = run(QStringLiteral("zip"), {QStringLiteral("-r"), QStringLiteral("-q"), archive,
                                                     QStringLiteral("docs")}, path(QStringLiteral("src")));
    QCOMPARE(made.exitCode, 0);
    // Makes sure the archive really has an entry for a folder, which unzip() has to pass over.
    QVERIFY(entryNames(archive).contains(QStringLiteral("docs/")));

    Ziper ziper;
    const QStringList written = ziper.unzip(archive);
    const QString target = path(QStringLiteral("target"));
    // Folders in the names are dropped: docs/deeper/b.png lands as b.png beside the archive. The
    // returned paths follow the order of the entries.
    QCOMPARE(written, (QStringList{target + QStringLiteral("/a.png"), target + QStringLiteral("/b.png")}));
    QCOMPARE(readFile(written.at(0)), QByteArray("picture a"));
    QCOMPARE(readFile(written.at(1)), QByteArray("picture b"));
    // The folder listing includes subfolders, so it also shows that no docs folder was created.
    // The archive itself stays.
    QCOMPARE(QDir(target).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name),
             (QStringList{QStringLiteral("a.png"), QStringLiteral("b.png"), QStringLiteral("logos.zip")}));
}

void TestZiper::unzipKeepsEntriesInsideTheFolder()
{
    QDir().mkpath(path(QStringLiteral("box")));
    const QString archive = path(QStringLiteral("box/hostile.zip"));
    // Only the last part of each name counts, with the backslash taken as a separator too:
    // sub\..\..\back.png becomes back.png. The entry ".." leaves no usable name and is passed
    // over.
    QVERIFY(makeRawArchive(archive, {{QStringLiteral("../escaped.png"), "one"},
                                     {QStringLiteral("sub\\..\\..\\back.png"), "two"},
                                     {QStringLiteral(".."), "three"},
                                     {QStringLiteral("/abs/olute.png"), "four"},
                                     {QStringLiteral("same.png"), "first"},
                                     {QStringLiteral("again/same.png"), "second"}}));

    Ziper ziper;
    const QString box = path(QStringLiteral("box"));
    const QStringList written = ziper.unzip(archive);
    // Six entries give five paths. The name same.png appears twice because both entries were
    // written, the later one over the earlier.
    QCOMPARE(written, (QStringList{box + QStringLiteral("/escaped.png"), box + QStringLiteral("/back.png"),
                                   box + QStringLiteral("/olute.png"), box + QStringLiteral("/same.png"),
                                   box + QStringLiteral("/same.png")}));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("escaped.png"))));
    QCOMPARE(readFile(box + QStringLiteral("/same.png")), QByteArray("second"));
    // Looks at the files directly in the temporary folder, one level above box, where an entry
    // that climbed out would have landed.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), QStringList());
}

void TestZiper::unzipLeavesOutEntriesOverTheCap()
{
    makeFile(QStringLiteral("caps/small.png"), QByteArray(1000, 's'));
    // 200000 equal bytes shrink to very little in the archive, so the limit has to apply to the
    // unpacked size.
    makeFile(QStringLiteral("caps/large.png"), QByteArray(200000, 'l'));
    const QString archive = path(QStringLiteral("caps/caps.zip"));
    QCOMPARE(run(QStringLiteral("zip"), {QStringLiteral("-q"), archive, QStringLiteral("large.png"),
                                         QStringLiteral("small.png")}, path(QStringLiteral("caps"))).exitCode, 0);
    // The sources lie in the folder that unzip() writes to. Without removing them the checks below
    // would find the originals.
    QFile::remove(path(QStringLiteral("caps/small.png")));
    QFile::remove(path(QStringLiteral("caps/large.png")));

    Ziper ziper;
    // Limits of 10000 bytes per entry and 1000000 in total. large.png exceeds only the first, and
    // it comes first in the archive, so leaving it out must not end the run before small.png.
    const QStringList written = ziper.unzip(archive, 10000, 1000000);
    QCOMPARE(written, QStringList{path(QStringLiteral("caps/small.png"))});
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("caps/large.png"))));
}

void TestZiper::unzipStopsAtTheTotalCap()
{
    QDir().mkpath(path(QStringLiteral("total")));
    const QString archive = path(QStringLiteral("total/many.zip"));
    QList<QPair<QString, QByteArray>> entries;
    // Five entries of 4000 bytes, each filled with its own letter.
    for (int i = 0; i < 5; ++i)
        entries.append({QStringLiteral("%1.png").arg(i), QByteArray(4000, char('a' + i))});
    QVERIFY(makeRawArchive(archive, entries));

    Ziper ziper;
    // Each entry keeps within 5000, but the total of 10000 holds only two: 4000, then 8000, while
    // the third would make 12000. Unpacking ends there, and 2.png must not be left behind even in
    // part.
    const QStringList written = ziper.unzip(archive, 5000, 10000);
    QCOMPARE(written, (QStringList{path(QStringLiteral("total/0.png")), path(QStringLiteral("total/1.png"))}));
    QVERIFY(!QFileInfo::exists(path(QStringLiteral("total/2.png"))));
}

void TestZiper::unzipOfBrokenArchiveGivesNothing()
{
    // Begins with the letters of a zip signature but has no archive structure behind them.
    const QString archive = makeFile(QStringLiteral("broken.zip"), "PK but not really an archive");
    Ziper ziper;
    QVERIFY(ziper.unzip(archive).isEmpty());
    // A missing file gives the same empty list as a broken one, so callers cannot tell the two
    // apart by the result.
    QVERIFY(ziper.unzip(path(QStringLiteral("missing.zip"))).isEmpty());
}

void TestZiper::divideAndMerge()
{
    const QString log = makeFile(QStringLiteral("parts/log.txt"), "0123456789");
    Ziper ziper;
    const QStringList parts = ziper.divideZip(log, 5);
    // Ten bytes in parts of five fill two parts exactly, and a third, empty one follows. Callers
    // have to expect it when the size is a multiple of the part size. Numbers start at 1 and are
    // padded to four digits.
    QCOMPARE(parts, (QStringList{log + QStringLiteral(".0001"), log + QStringLiteral(".0002"),
                                 log + QStringLiteral(".0003")}));
    QCOMPARE(readFile(parts.at(0)), QByteArray("01234"));
    QCOMPARE(readFile(parts.at(1)), QByteArray("56789"));
    QCOMPARE(QFileInfo(parts.at(2)).size(), 0);

    // The original is removed so that the file found after the merge can only come from the parts.
    QFile::remove(log);
    // Given out of order: joined in the order of the part numbers.
    QCOMPARE(ziper.mergeParts({parts.at(1), parts.at(2), parts.at(0)}, true), log);
    QCOMPARE(readFile(log), QByteArray("0123456789"));
    // The second argument, true, had the parts deleted after joining.
    for (const QString& part : parts)
        QVERIFY(!QFileInfo::exists(part));

    const QString big = makeFile(QStringLiteral("parts/big.bin"), QByteArray(23, 'b'));
    const QStringList many = ziper.divideZip(big, 2);
    // 23 bytes in parts of two give 11 full parts and one with the last byte, 12 in all.
    QCOMPARE(many.size(), 12);
    QCOMPARE(many.last(), big + QStringLiteral(".0012"));
}

// Parts belong together when their names agree up to the number. A group of one part is joined as
// well, and a file without a part number is neither merged nor deleted.
void TestZiper::mergeFolderPartsJoinsEachGroup()
{
    makeFile(QStringLiteral("folder/a.zip.0001"), "a1");
    makeFile(QStringLiteral("folder/a.zip.0002"), "a2");
    makeFile(QStringLiteral("folder/b.zip.0001"), "b1");
    makeFile(QStringLiteral("folder/other.txt"), "left alone");

    Ziper ziper;
    const QString folder = path(QStringLiteral("folder"));
    QCOMPARE(ziper.mergeFolderParts(folder, true),
             (QStringList{folder + QStringLiteral("/a.zip"), folder + QStringLiteral("/b.zip")}));
    QCOMPARE(readFile(folder + QStringLiteral("/a.zip")), QByteArray("a1a2"));
    QCOMPARE(readFile(folder + QStringLiteral("/b.zip")), QByteArray("b1"));
    // Only the joined files and other.txt remain, so the parts of both groups were removed.
    QCOMPARE(QDir(folder).entryList(QDir::Files, QDir::Name),
             (QStringList{QStringLiteral("a.zip"), QStringLiteral("b.zip"), QStringLiteral("other.txt")}));
}

// The numbers at the end are compared by value: as text "10" would come before "9". The rest of
// the name plays no part, so a.zip.0002 and b.zip.2 are equal and neither is less. A suffix that
// is no number counts as 0 and comes before 1.
void TestZiper::lessBySuffix_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("less");
    QTest::newRow("10 after 9") << "a.zip.10" << "a.zip.9" << false;
    QTest::newRow("9 before 10") << "a.zip.9" << "a.zip.10" << true;
    QTest::newRow("equal") << "a.zip.0002" << "b.zip.2" << false;
    QTest::newRow("no number counts 0") << "a.zip.x" << "a.zip.1" << true;
}

void TestZiper::lessBySuffix()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, less);
    QCOMPARE(Ziper::lessBySuffix(a, b), less);
}

// Ziper needs no windows, so a core application is enough and the test runs without a display.
QTEST_GUILESS_MAIN(TestZiper)
#include "tst_ziper.moc"
