/*
 * Checks how a plug-in manager finds libraries below a folder, registers them from their metadata,
 * and maps a library and creates its root object on request. The tests work on fixture libraries,
 * or on copies in a temporary folder where libraries and the metadata cache are changed between
 * starts. Outcomes are judged by what the manager returns, what it logs, and whether the process
 * has a library mapped. A fresh in-memory appender records the log for each test run and is
 * cleared before the step under check. Mappings belong to the whole process, so a test expecting
 * an unmapped library depends on what ran before it.
 */
#include <common/moneyfields.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <plugincore/iplugin.h>
#include <plugincore/pluginsmanager.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPluginLoader>
#include <QTemporaryDir>
#include <QtTest>

#include <future>

using PluginsSystem::IPlugin;
using PluginsSystem::PluginsManager;

namespace {

// PLUGINCORE_FIXTURES must expand to a string literal, because QStringLiteral accepts nothing
// else.
const QString kRoot = QStringLiteral(PLUGINCORE_FIXTURES);

// The fixture library of an id, in its folder below the fixture root.
QString fixture(const QString &id, const QString &folder = QString())
{
    // The folder is relative to the root: "nested" in "sub" gives
    // <root>/sub/libplugincore_fixture_nested.so. "../spare" leaves the root, so a search of the
    // root does not come across those libraries.
    const QString dir = folder.isEmpty() ? kRoot : kRoot + QLatin1Char('/') + folder;
    return dir + QStringLiteral("/libplugincore_fixture_") + id + QStringLiteral(".so");
}

// Whether the library is mapped into this process, as the system sees it.
bool isMapped(const QString &library)
{
    // This relies on Linux, where the kernel lists the mapped files of a process here. If the list
    // cannot be opened, the answer is false.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly))
        return false;
    // The kernel lists paths with symbolic links resolved, hence the canonical path. The library
    // must exist: a missing file has an empty canonical path, which any text contains, so the
    // answer would be true.
    return QString::fromUtf8(maps.readAll()).contains(QFileInfo(library).canonicalFilePath());
}

// Takes the list by value, so the caller's list keeps its order.
QStringList sorted(QStringList list)
{
    list.sort();
    return list;
}

// The program version handed to the manager, expected back under "program" in the cache. The test
// of a cache from another version writes 3.6.2, so the two must stay different.
const QString kVersion = QStringLiteral("3.6.3");

// A plug-in folder of the test's own holding copies of fixtures, each as <id>.so.
class PluginFolder
{
public:
    // The members are initialised before this body runs, so the temporary folder already exists
    // when the copying begins. Ask isValid() before using the folder.
    explicit PluginFolder(const QStringList &ids)
    {
        // After one failed copy the && skips the remaining ones, and m_copied stays false.
        for (const QString &id : ids)
            m_copied = m_copied && QFile::copy(fixture(id), library(id));
    }

    bool isValid() const { return m_folder.isValid() && m_copied; }
    QString path() const { return m_folder.path(); }
    // Must be the name under which the manager keeps its cache in the plug-in folder, since the
    // tests read and overwrite that file.
    QString cache() const { return m_folder.filePath(QStringLiteral("plugins.cache")); }
    QString library(const QString &id) const { return m_folder.filePath(id + QStringLiteral(".so")); }

private:
    // QTemporaryDir deletes the folder with its contents on destruction, so declare a PluginFolder
    // before the managers that use it; they are then destroyed first.
    QTemporaryDir m_folder;
    // Starts true so that the && chain in the constructor can only turn it false.
    bool m_copied = true;
};

// Registers the plug-ins of the folder keeping their metadata, as each start
// of the program does.
void startOn(PluginsManager &manager, const QString &folder)
{
    // Both settings come before loadPlugins(), which needs to know the folder and whether to use
    // the cache there.
    manager.setPluginPath(folder);
    manager.cacheMetaData(kVersion);
    manager.loadPlugins();
}

// The manager dies on return, so what one call passes to the next is the cache file in the folder,
// not registry records. Some tests call this just to have that file written.
QStringList namesOfAStart(const QString &folder)
{
    PluginsManager manager;
    startOn(manager, folder);
    return sorted(manager.plugins());
}

// A missing, unreadable or damaged file gives an empty object. Lookups in it then yield defaults,
// such as 0 for "format", and the comparisons in the tests fail instead of crashing.
QJsonObject readJson(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(file.readAll()).object() : QJsonObject();
}

// Truncate drops the old content, so a shorter text leaves no tail of the longer one. An existing
// file keeps its permissions. The file is closed on return, before a manager reads it.
bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(data) == data.size();
}

bool writeJson(const QString &path, const QJsonObject &json)
{
    return writeFile(path, QJsonDocument(json).toJson());
}

// Gives an empty object when the cache has no "libraries" member.
QJsonObject librariesOf(const QJsonObject &cache)
{
    return cache.value(QStringLiteral("libraries")).toObject();
}

// The cache with the entry of one library changed by edit.
template <typename Edit>
QJsonObject edited(QJsonObject cache, const QString &library, Edit edit)
{
    // QJsonObject hands out values as copies, so a change to the entry is lost unless the entry is
    // put back into libraries and libraries back into cache. The caller's cache is untouched, as
    // it was passed by value.
    QJsonObject libraries = librariesOf(cache);
    QJsonObject entry = libraries.value(library).toObject();
    edit(entry);
    libraries.insert(library, entry);
    cache.insert(QStringLiteral("libraries"), libraries);
    return cache;
}

// The cache naming the library "kept": what a start registers when it
// believes the cache.
QJsonObject keptAsKept(const QJsonObject &cache, const QString &library)
{
    return edited(cache, library, [](QJsonObject &entry) {
        // Only the metadata is replaced. The stamp still matches the library file, so a start has
        // no sign of a change and registers "kept" in place of the declared name.
        entry.insert(QStringLiteral("metaData"),
                     QJsonObject{{QStringLiteral("name"), QStringLiteral("kept")},
                                 {QStringLiteral("type"), QStringLiteral("payscheme")},
                                 {QStringLiteral("moneyFields"), QJsonArray{QStringLiteral("penalty")}}});
    });
}

// One of the two permissions is enough for true.
bool writableByOthers(const QString &path)
{
    return QFile::permissions(path) & (QFileDevice::WriteGroup | QFileDevice::WriteOther);
}


// Compared letter by letter with the logged message, so the wording here has to follow the
// manager's exactly.
QString loadError(const QString &absolutePath)
{
    return QStringLiteral("PluginsManager: Fail load plugin %1.Uncorrect loading interface").arg(absolutePath);
}

// Kept in alphabetical order, because it is compared with sorted() lists. "broken" belongs here
// although it cannot be loaded, as registration reads metadata only. The libraries printer and
// scanner register as "testprinter" and "testscanner", and duplicate is absent because it claims
// the name "database".
const QStringList kAllNames = {"broken", "database", "deep", "default", "handler",
                               "nested", "testprinter", "testscanner", "untyped"};

} // namespace

// QtTest runs the private slots in the order of their declaration, with init() and cleanup()
// around each test, and around each row where there is a _data slot. The order matters:
// librariesLoadElsewhereRootObjectsHere() needs the printer library unmapped and so stands before
// createdOnceOnDemand(), which creates that plug-in.
class tst_PluginsManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void registrationLoadsNothing();
    void registrationMessages();
    // QtTest pairs a _data slot with the test of the same name by the suffix, so rename both
    // together.
    void searchDepth_data();
    void searchDepth();
    void searchOrderAndCandidates();
    void firstLibraryOfANameWins();
    void moneyFieldsKnownFromRegistration();
    void findWithType_data();
    void findWithType();
    void librariesLoadElsewhereRootObjectsHere();
    void createdOnceOnDemand();
    void unregisteredNameGivesNull();
    void failedCreationIsRetried();
    void reloadKeepsRecordsAndInstances();
    void refusedSettings_data();
    void refusedSettings();
    void singletonAndLifecycle();
    void unloadPluginKeepsRecords();
    void metaDataKeptBetweenStarts();
    void stampsOfAChangedLibrary_data();
    void stampsOfAChangedLibrary();
    void foreignCacheIsNotBelieved_data();
    void foreignCacheIsNotBelieved();
    void editedCacheCannotSwapPlugins();
    void foreignInterfaceIsNotLoaded();

private:
    void loadFixtures(PluginsManager &manager, int deep = 3);

    // Owned by Log4Qt, which hands out the same logger for the same name; it must not be deleted
    // here.
    Log4Qt::Logger *m_deviceLog = nullptr;
    // Shared with the logger between init() and cleanup().
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

// A failure here makes QtTest skip the tests, so absent fixtures show up as one clear message with
// the folder instead of many failures.
void tst_PluginsManager::initTestCase()
{
    QVERIFY2(QFile::exists(fixture(QStringLiteral("database"))), qPrintable(kRoot));
    m_deviceLog = Log4Qt::Logger::logger(QStringLiteral("DeviceCore"));
    // Lets debug messages through as well; singletonAndLifecycle() looks for two of them.
    m_deviceLog->setLevel(Log4Qt::Level::ALL_INT);
}

// Runs before each data row too, so no row sees the messages of the one before.
void tst_PluginsManager::init()
{
    m_log = QSharedPointer<Log4Qt::MemoryAppender>::create();
    m_deviceLog->addAppender(m_log);
}

void tst_PluginsManager::cleanup()
{
    // Detached before the pointer is dropped, as the logger would otherwise keep this appender and
    // go on feeding it. QtTest calls cleanup() after a failed test as well.
    m_deviceLog->removeAppender(m_log);
    m_log.reset();
}

// Registers the fixtures and then clears the log, so callers see only messages caused after
// registration. registrationMessages() needs the registration messages themselves and therefore
// does these steps on its own.
void tst_PluginsManager::loadFixtures(PluginsManager &manager, int deep)
{
    manager.setPluginPath(kRoot);
    manager.setSearchDeep(deep);
    manager.loadPlugins();
    m_log->clear();
}

void tst_PluginsManager::registrationLoadsNothing()
{
    PluginsManager manager;
    loadFixtures(manager);
    QCOMPARE(sorted(manager.plugins()), kAllNames);

    // None of these is created by any test of this file.
    const QStringList untouched = {fixture(QStringLiteral("scanner")),
                                   fixture(QStringLiteral("untyped")), fixture(QStringLiteral("nested"), "sub"),
                                   fixture(QStringLiteral("duplicate"), "sub"),
                                   fixture(QStringLiteral("deep"), "sub/deeper")};
    // Existence is checked first because isMapped() has no meaningful answer for a missing file.
    for (const QString &library : untouched) {
        QVERIFY2(QFile::exists(library), qPrintable(library));
        QVERIFY2(!isMapped(library), qPrintable(library));
        QVERIFY2(!QPluginLoader(library).isLoaded(), qPrintable(library));
    }
}

void tst_PluginsManager::registrationMessages()
{
    PluginsManager manager;
    manager.setPluginPath(kRoot);
    // Drops the messages of the constructor and of setPluginPath(), which would otherwise stand
    // before "Start load plugins".
    m_log->clear();
    manager.loadPlugins();

    const QStringList lines = m_log->lines();
    // first() and last() must not be called on an empty list.
    QVERIFY(lines.size() >= 2);
    QCOMPARE(lines.first(), QStringLiteral("PluginsManager: Start load plugins"));
    QCOMPARE(lines.last(), QStringLiteral("PluginsManager: Stop load plugins"));

    // Files without a usable name are refused with their absolute path; the
    // duplicate name and the text file pass without a word.
    const QDir root(kRoot);
    // Both sides are sorted, so the test does not depend on the order in which the libraries are
    // read.
    QCOMPARE(sorted(m_log->messages(Log4Qt::Level::ERROR_INT)),
             sorted({loadError(root.absoluteFilePath("libplugincore_fixture_noname.so")),
                     loadError(root.absoluteFilePath("libplugincore_fixture_badname.so")),
                     loadError(root.absoluteFilePath("libplugincore_fixture_nometadata.so"))}));
    QStringList registered;
    for (const QString &name : kAllNames)
        registered << QStringLiteral("PluginsManager: Registered plugin ") + name;
    QCOMPARE(sorted(m_log->messages(Log4Qt::Level::INFO_INT)),
             sorted(registered + QStringList{"PluginsManager: Start load plugins", "PluginsManager: Stop load plugins"}));
    // 3 refusals, 9 registrations and the start and stop lines make 14. The total also rules out
    // messages of other levels, such as warnings, which the two comparisons above do not look at.
    QCOMPARE(lines.size(), 3 + kAllNames.size() + 2);
    for (const QString &line : lines) {
        QVERIFY2(!line.contains(QStringLiteral("duplicate")), qPrintable(line));
        QVERIFY2(!line.contains(QStringLiteral("readme")), qPrintable(line));
    }
}

void tst_PluginsManager::searchDepth_data()
{
    QTest::addColumn<int>("deep");
    QTest::addColumn<QStringList>("names");

    // The seven names from the root folder. Depth 2 adds "nested" from sub, making eight, and
    // depth 3 adds "deep" from sub/deeper, making nine. The duplicate in sub adds no name.
    const QStringList top = {"broken", "database", "default", "handler", "testprinter", "testscanner", "untyped"};
    QTest::newRow("1: the folder itself") << 1 << top;
    QTest::newRow("2: and its sub-folders") << 2 << sorted(top + QStringList{"nested"});
    QTest::newRow("3: the default") << 3 << kAllNames;
    QTest::newRow("9: nothing deeper exists") << 9 << kAllNames;
}

void tst_PluginsManager::searchDepth()
{
    QFETCH(int, deep);
    QFETCH(QStringList, names);

    PluginsManager manager;
    loadFixtures(manager, deep);
    QCOMPARE(sorted(manager.plugins()), names);
}

// Calls searchPlugins() directly, so this covers the candidates before their metadata decides
// which of them are registered.
void tst_PluginsManager::searchOrderAndCandidates()
{
    PluginsManager manager;
    const QList<QFileInfo> found = manager.searchPlugins(kRoot, 3);
    QStringList paths;
    for (const QFileInfo &file : found)
        paths << file.absoluteFilePath();
    // Nine libraries that get registered, three that are refused and the duplicate make 13.
    QCOMPARE(paths.size(), 13);

    // The files of a folder come before those of its sub-folders.
    const QDir root(kRoot);
    QStringList relative;
    QList<int> levels;
    for (const QString &path : paths) {
        relative << root.relativeFilePath(path);
        // The number of slashes in the relative path is the depth: 0 for a file in the root, 2 for
        // sub/deeper/libplugincore_fixture_deep.so.
        levels << relative.last().count(QLatin1Char('/'));
    }
    // If sorting the depths changes nothing, they never decrease along the list, so no file of a
    // folder follows one from deeper down.
    QList<int> ordered = levels;
    std::sort(ordered.begin(), ordered.end());
    QCOMPARE(levels, ordered);
    QCOMPARE(levels.count(0), 10);
    // The three entries after the ten of the root. They are sorted as text, which puts sub/deeper
    // first although the search finds it last.
    QCOMPARE(sorted(relative.mid(10)),
             QStringList({"sub/deeper/libplugincore_fixture_deep.so", "sub/libplugincore_fixture_duplicate.so",
                          "sub/libplugincore_fixture_nested.so"}));
    QVERIFY(!relative.contains(QStringLiteral("readme.txt")));
    // The search goes by the file and not by its metadata; this library is refused only at
    // registration.
    QVERIFY(relative.contains(QStringLiteral("libplugincore_fixture_nometadata.so")));

    // An empty path, a depth of 0 and a missing folder each give an empty list.
    QVERIFY(manager.searchPlugins(QString(), 3).isEmpty());
    QVERIFY(manager.searchPlugins(kRoot, 0).isEmpty());
    QVERIFY(manager.searchPlugins(kRoot + QStringLiteral("/missing"), 3).isEmpty());
}

void tst_PluginsManager::firstLibraryOfANameWins()
{
    PluginsManager manager;
    loadFixtures(manager);
    // The sub-folder's "database" is a payscheme; the one found first is core.
    QVERIFY(manager.findWithType(QStringLiteral("core")).contains(QStringLiteral("database")));
    QVERIFY(!manager.findWithType(QStringLiteral("payscheme")).contains(QStringLiteral("database")));

    const QSharedPointer<QObject> database = manager.plugin(QStringLiteral("database"));
    QVERIFY(database);
    // The object name tells which library created the object, which the plug-in name cannot do
    // here as both libraries claim "database".
    QCOMPARE(database->objectName(), QStringLiteral("plugincore_fixture_database"));
    QVERIFY(!isMapped(fixture(QStringLiteral("duplicate"), "sub")));
}

void tst_PluginsManager::moneyFieldsKnownFromRegistration()
{
    PluginsManager manager;
    loadFixtures(manager);
    // What "nested" declares money holds though its library never loaded.
    QVERIFY(MoneyFields::isMoney(QStringLiteral("nested"), QStringLiteral("fine")));
    QVERIFY(!isMapped(fixture(QStringLiteral("nested"), "sub")));
    // The library that lost its name to another declares nothing for it.
    QVERIFY(!MoneyFields::isMoney(QStringLiteral("database"), QStringLiteral("lost")));
}

void tst_PluginsManager::findWithType_data()
{
    QTest::addColumn<QString>("type");
    QTest::addColumn<QStringList>("names");

    QTest::newRow("core") << "core" << QStringList({"broken", "database", "handler"});
    QTest::newRow("payscheme") << "payscheme" << QStringList({"deep", "default", "nested"});
    QTest::newRow("printer") << "printer" << QStringList({"testprinter"});
    QTest::newRow("scanner") << "scanner" << QStringList({"testscanner"});
    // Types are compared exactly, so "Core" does not find the plug-ins of type "core".
    QTest::newRow("case counts") << "Core" << QStringList();
    QTest::newRow("no type only with an empty type") << "" << QStringList({"untyped"});
    QTest::newRow("unknown type") << "camera" << QStringList();
}

void tst_PluginsManager::findWithType()
{
    QFETCH(QString, type);
    QFETCH(QStringList, names);

    PluginsManager manager;
    loadFixtures(manager);
    const QStringList found = manager.findWithType(type);
    QCOMPARE(sorted(found), names);
    // In the order of plugins().
    QStringList inRegistryOrder;
    for (const QString &name : manager.plugins()) {
        if (found.contains(name))
            inRegistryOrder << name;
    }
    // Compared unsorted this time, because the order itself is under test.
    QCOMPARE(found, inRegistryOrder);
}

void tst_PluginsManager::librariesLoadElsewhereRootObjectsHere()
{
    PluginsManager manager;
    loadFixtures(manager);
    const QString printer = fixture(QStringLiteral("printer"));
    QVERIFY(!isMapped(printer));

    // The wait ends the other thread's work before the checks below, and keeps the captured
    // reference to manager valid throughout.
    std::async(std::launch::async, [&manager] {
        manager.loadLibrary(QStringLiteral("testprinter"));
        // A library that does not load, or a name not registered, is not
        // reported here.
        manager.loadLibrary(QStringLiteral("broken"));
        manager.loadLibrary(QStringLiteral("nothing"));
    }).wait();
    // Mapped although no root object has been requested: loadLibrary() does the loading alone, and
    // only for the name it was given.
    QVERIFY(isMapped(printer));
    QVERIFY(!isMapped(fixture(QStringLiteral("scanner"))));
    QVERIFY(m_log->lines().isEmpty());

    const QSharedPointer<QObject> root = manager.plugin(QStringLiteral("testprinter"));
    QVERIFY(root);
    // A QObject belongs to the thread that creates it, so this shows that plugin() creates the
    // object in the calling thread even when another thread loaded the library.
    QCOMPARE(root->thread(), QThread::currentThread());
    // The failure that loadLibrary() kept silent about is reported now, when the plug-in itself is
    // requested.
    QVERIFY(!manager.plugin(QStringLiteral("broken")));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT).size(), 1);
}

void tst_PluginsManager::createdOnceOnDemand()
{
    PluginsManager manager;
    loadFixtures(manager);
    const QString library = fixture(QStringLiteral("default"));
    QVERIFY(!isMapped(library));

    const QSharedPointer<QObject> first = manager.plugin(QStringLiteral("default"));
    QVERIFY(first);
    QVERIFY(isMapped(library));
    // A second request returns the object already created, not a new one.
    QCOMPARE(manager.plugin(QStringLiteral("default")), first);
    QCOMPARE(manager.plugin(QStringLiteral("default")).data(), first.data());

    // qobject_cast to an interface works through the interface id and gives null if the class does
    // not declare that it implements IPlugin.
    auto *plugin = qobject_cast<IPlugin *>(first.data());
    QVERIFY(plugin);
    QCOMPARE(plugin->pluginName(), QStringLiteral("default"));
    QCOMPARE(plugin->typeCode(), 20);
    // Asking by the id string must lead to the same interface pointer as the cast.
    QCOMPARE(first->qt_metacast(IPlugin_iid), static_cast<void *>(plugin));

    const QSharedPointer<QObject> printer = manager.plugin(QStringLiteral("testprinter"));
    QVERIFY(printer);
    QCOMPARE(qobject_cast<IPlugin *>(printer.data())->typeCode(), 12);
    QVERIFY(m_log->lines().isEmpty());
}

void tst_PluginsManager::unregisteredNameGivesNull()
{
    PluginsManager manager;
    loadFixtures(manager);
    QVERIFY(!manager.plugin(QStringLiteral("nothere")));
    // Names are case-sensitive: "Database" is not the registered "database".
    QVERIFY(!manager.plugin(QStringLiteral("Database")));
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             QStringList({"PluginsManager: Not found plugin. Plugin nothere don't registred",
                          "PluginsManager: Not found plugin. Plugin Database don't registred"}));
}

void tst_PluginsManager::failedCreationIsRetried()
{
    PluginsManager manager;
    loadFixtures(manager);
    QVERIFY(!manager.plugin(QStringLiteral("broken")));
    // The second request tries again and logs a second error; a failure is not remembered as
    // final.
    QVERIFY(!manager.plugin(QStringLiteral("broken")));
    const QStringList errors = m_log->messages(Log4Qt::Level::ERROR_INT);
    QCOMPARE(errors.size(), 2);
    // The message carries the bare file name. What follows the prefix is the text of the system's
    // loader, so the test only looks for the missing symbol in it.
    const QString prefix =
        QStringLiteral("PluginsManager: Fail create plugin libplugincore_fixture_broken.so. PluginLoader: ");
    for (const QString &error : errors) {
        QVERIFY2(error.startsWith(prefix), qPrintable(error));
        QVERIFY2(error.contains(QStringLiteral("tellaryFixtureMissingSymbol")), qPrintable(error));
    }

    // Once the library can be loaded, the next request succeeds.
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    // A copy under its own name can be replaced without touching the fixtures that other tests
    // use.
    const QString copy = folder.filePath(QStringLiteral("libretry.so"));
    QVERIFY(QFile::copy(fixture(QStringLiteral("broken")), copy));
    PluginsManager retrying;
    retrying.setPluginPath(folder.path());
    retrying.loadPlugins();
    QCOMPARE(retrying.plugins(), QStringList{QStringLiteral("broken")});
    QVERIFY(!retrying.plugin(QStringLiteral("broken")));

    // QFile::copy() does not overwrite, so the old file has to go first.
    QVERIFY(QFile::remove(copy));
    // The replacement has to declare the name and type registered for "broken", because the
    // manager compares them with its record when creating a plug-in. No new loadPlugins() call is
    // needed in between.
    QVERIFY(QFile::copy(fixture(QStringLiteral("mended"), QStringLiteral("../spare")), copy));
    const QSharedPointer<QObject> root = retrying.plugin(QStringLiteral("broken"));
    QVERIFY(root);
    QCOMPARE(root->objectName(), QStringLiteral("plugincore_fixture_mended"));
    QCOMPARE(retrying.plugin(QStringLiteral("broken")), root);
}

void tst_PluginsManager::reloadKeepsRecordsAndInstances()
{
    PluginsManager manager;
    loadFixtures(manager, 1);
    const QSharedPointer<QObject> handler = manager.plugin(QStringLiteral("handler"));
    QVERIFY(handler);

    // Changed before the log is cleared, since the setter logs a message of its own.
    manager.setSearchDeep(2);
    m_log->clear();
    manager.loadPlugins();
    // Only the newly reached "nested" is announced. Names already on record are passed over in
    // silence, and so is the duplicate in sub.
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT),
             QStringList({"PluginsManager: Start load plugins", "PluginsManager: Registered plugin nested",
                          "PluginsManager: Stop load plugins"}));
    // The three refused libraries have no record, so a second search refuses and reports them
    // again.
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT).size(), 3);
    QCOMPARE(manager.plugin(QStringLiteral("handler")), handler);
    // Seven names from depth 1 plus "nested".
    QCOMPARE(manager.plugins().size(), 8);
}

void tst_PluginsManager::refusedSettings_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<int>("deep");
    QTest::addColumn<QString>("expectedPath");
    QTest::addColumn<int>("expectedDeep");
    QTest::addColumn<int>("level");
    QTest::addColumn<QString>("message");

    const int warn = Log4Qt::Level::WARN_INT;
    const int info = Log4Qt::Level::INFO_INT;
    // A null path marks a row that tests the depth setter. The row "empty path" uses "", which is
    // empty but not null, and so reaches the path setter. After a refused value the defaults "."
    // and 3 remain in force.
    QTest::newRow("depth 0") << QString() << 0 << "." << 3 << warn
                             << "PluginsManager: Fail set search deep to 0. Use search deep = 3";
    QTest::newRow("negative depth") << QString() << -2 << "." << 3 << warn
                                    << "PluginsManager: Fail set search deep to -2. Use search deep = 3";
    QTest::newRow("depth 1") << QString() << 1 << "." << 1 << info << "PluginsManager: Set search deep to 1";
    QTest::newRow("empty path") << "" << 3 << "." << 3 << warn
                                << "PluginsManager: Set plugin path to  failed. Use plugin path = .";
    QTest::newRow("path") << "plugins" << 3 << "plugins" << 3 << info << "PluginsManager: Set plugin path to plugins";
}

void tst_PluginsManager::refusedSettings()
{
    QFETCH(QString, path);
    QFETCH(int, deep);
    QFETCH(QString, expectedPath);
    QFETCH(int, expectedDeep);
    QFETCH(int, level);
    QFETCH(QString, message);

    PluginsManager manager;
    // Drops the debug message of the constructor, so exactly one line is left to compare.
    m_log->clear();
    // isEmpty() would be wrong here, as it would send the "empty path" row to the depth setter.
    if (path.isNull())
        manager.setSearchDeep(deep);
    else
        manager.setPluginPath(path);

    QCOMPARE(manager.pluginPath(), expectedPath);
    QCOMPARE(manager.searchDeep(), expectedDeep);
    QCOMPARE(m_log->lines(), QStringList{message});
    QCOMPARE(m_log->events().first().level().toInt(), level);
}

void tst_PluginsManager::singletonAndLifecycle()
{
    PluginsManager *shared = PluginsManager::instance();
    QVERIFY(shared);
    QCOMPARE(PluginsManager::instance(), shared);

    // The first call of instance() may have logged a creation, which must not be counted below.
    m_log->clear();
    {
        // The inner block destroys the manager before the log is compared, so that the deletion
        // message is in it.
        PluginsManager manager;
        QCOMPARE(manager.pluginPath(), QStringLiteral("."));
        QCOMPARE(manager.searchDeep(), 3);
        QVERIFY(manager.plugins().isEmpty());
    }
    QCOMPARE(m_log->messages(Log4Qt::Level::DEBUG_INT),
             QStringList({"PluginsManager: I'am Created", "PluginsManager: I'am Deleted"}));
    QCOMPARE(m_log->lines().size(), 2);
}

void tst_PluginsManager::unloadPluginKeepsRecords()
{
    PluginsManager manager;
    loadFixtures(manager);
    QVERIFY(!manager.unloadPlugin(QStringLiteral("nothere")));

    const QSharedPointer<QObject> database = manager.plugin(QStringLiteral("database"));
    QVERIFY(database);
    manager.unloadPlugin(QStringLiteral("database"));
    QVERIFY(manager.plugins().contains(QStringLiteral("database")));
    // The test still holds the object, and a request after unloadPlugin() returns that same
    // object.
    QCOMPARE(manager.plugin(QStringLiteral("database")), database);
}

void tst_PluginsManager::metaDataKeptBetweenStarts()
{
    // "noname" is included to show that a refused library is kept in the cache too, and refused
    // again from there.
    const PluginFolder plugins({QStringLiteral("default"), QStringLiteral("handler"), QStringLiteral("noname")});
    QVERIFY(plugins.isValid());
    const QString cache = plugins.cache();
    const QString defaultLibrary = plugins.library(QStringLiteral("default"));
    const QString handlerLibrary = plugins.library(QStringLiteral("handler"));
    const QString nonameLibrary = plugins.library(QStringLiteral("noname"));
    const QStringList names = {QStringLiteral("default"), QStringLiteral("handler")};

    // The folder has no cache yet, so this start reads the libraries and writes one.
    QCOMPARE(namesOfAStart(plugins.path()), names);
    const QStringList firstStart = m_log->lines();
    const QJsonObject kept = readJson(cache);
    QCOMPARE(kept.value(QStringLiteral("format")).toInt(), 1);
    QCOMPARE(kept.value(QStringLiteral("program")).toString(), kVersion);
    // The entries are keyed by the full path of the library, which is why the tests can look them
    // up with library().
    QCOMPARE(sorted(librariesOf(kept).keys()), QStringList({defaultLibrary, handlerLibrary, nonameLibrary}));
    QVERIFY(!writableByOthers(cache));

    // A start from the cache says and registers what a start reading every library does.
    m_log->clear();
    QCOMPARE(namesOfAStart(plugins.path()), names);
    // The whole log is compared, order included, so a start from the cache cannot be told from the
    // first one by its messages.
    QCOMPARE(m_log->lines(), firstStart);
    QVERIFY(m_log->lines().contains(loadError(nonameLibrary)));

    // What is kept is what a later start registers, while the library stays as it was.
    QVERIFY(writeJson(cache, keptAsKept(kept, defaultLibrary)));
    // No library declares the name "kept", so its appearance proves that the metadata came from
    // the cache.
    QCOMPARE(namesOfAStart(plugins.path()), QStringList({QStringLiteral("handler"), QStringLiteral("kept")}));
    QVERIFY(MoneyFields::isMoney(QStringLiteral("kept"), QStringLiteral("penalty")));

    // A library gone is forgotten.
    QVERIFY(QFile::remove(handlerLibrary));
    QVERIFY(QFile::remove(nonameLibrary));
    QCOMPARE(namesOfAStart(plugins.path()), QStringList({QStringLiteral("kept")}));
    // The entries of the removed libraries are gone, while the edited entry survives and still
    // names the plug-in "kept".
    QCOMPARE(librariesOf(readJson(cache)).keys(), QStringList({defaultLibrary}));
}

void tst_PluginsManager::stampsOfAChangedLibrary_data()
{
    QTest::addColumn<QString>("stamp");
    QTest::addColumn<QStringList>("names");

    const QStringList read = {QStringLiteral("default"), QStringLiteral("handler")};
    // The control row: with no stamp altered the edited metadata is believed. Without it the other
    // rows would also pass if the cache were never used.
    QTest::newRow("none: the kept metadata") << QString() << QStringList({"handler", "kept"});
    QTest::newRow("size") << "size" << read;
    QTest::newRow("modification time") << "modified" << read;
    QTest::newRow("change time") << "changed" << read;
}

void tst_PluginsManager::stampsOfAChangedLibrary()
{
    QFETCH(QString, stamp);
    QFETCH(QStringList, names);

    const PluginFolder plugins({QStringLiteral("default"), QStringLiteral("handler")});
    QVERIFY(plugins.isValid());
    const QString cache = plugins.cache();
    const QString defaultLibrary = plugins.library(QStringLiteral("default"));
    namesOfAStart(plugins.path());
    const QJsonObject kept = readJson(cache);
    const QJsonObject stamps =
        librariesOf(kept).value(defaultLibrary).toObject().value(QStringLiteral("stamp")).toObject();
    // Pins the three stamp names, so a stamp added later fails here until it gets a row of its
    // own.
    QCOMPARE(sorted(stamps.keys()), QStringList({"changed", "modified", "size"}));

    // The library's stamp as if it had changed in one respect since it was read.
    QVERIFY(writeJson(cache, edited(keptAsKept(kept, defaultLibrary), defaultLibrary, [&](QJsonObject &entry) {
        if (stamp.isEmpty())
            return;
        // The stamp in the cache is altered rather than the library, because writing to the file
        // would move several stamps at once. For "size", a kept 5000 becomes 5001 while both times
        // stay as they were.
        QJsonObject changed = stamps;
        changed.insert(stamp, stamps.value(stamp).toDouble() + 1);
        entry.insert(QStringLiteral("stamp"), changed);
    })));
    QCOMPARE(namesOfAStart(plugins.path()), names);
}

void tst_PluginsManager::foreignCacheIsNotBelieved_data()
{
    QTest::addColumn<QString>("foreign");

    QTest::newRow("another format") << "format";
    QTest::newRow("another version of the program") << "program";
    // Here the map of libraries is the whole document, with neither "format" nor "program" around
    // it.
    QTest::newRow("the earlier layout, libraries only") << "layout";
    QTest::newRow("writable by others") << "writable";
    QTest::newRow("damaged") << "damaged";
}

void tst_PluginsManager::foreignCacheIsNotBelieved()
{
    QFETCH(QString, foreign);

    const PluginFolder plugins({QStringLiteral("default"), QStringLiteral("handler")});
    QVERIFY(plugins.isValid());
    const QString cache = plugins.cache();
    const QString defaultLibrary = plugins.library(QStringLiteral("default"));
    const QStringList names = {QStringLiteral("default"), QStringLiteral("handler")};
    QCOMPARE(namesOfAStart(plugins.path()), names);

    // Believed, the cache would register the default plug-in as "kept".
    QJsonObject spoilt = keptAsKept(readJson(cache), defaultLibrary);
    // Each row spoils one thing only, so a refusal can be traced to it. The rows "writable" and
    // "damaged" change nothing here and act on the written file below.
    if (foreign == QLatin1String("format"))
        spoilt.insert(QStringLiteral("format"), 2);
    else if (foreign == QLatin1String("program"))
        spoilt.insert(QStringLiteral("program"), QStringLiteral("3.6.2"));
    else if (foreign == QLatin1String("layout"))
        spoilt = librariesOf(spoilt);
    QVERIFY(writeJson(cache, spoilt));
    // The content stays valid and only the permission differs. For "damaged", the first 120 bytes
    // are an object cut off before its end, which does not parse.
    if (foreign == QLatin1String("writable"))
        QVERIFY(QFile::setPermissions(cache, QFile::permissions(cache) | QFileDevice::WriteOther));
    else if (foreign == QLatin1String("damaged"))
        QVERIFY(writeFile(cache, QJsonDocument(spoilt).toJson().left(120)));

    QCOMPARE(namesOfAStart(plugins.path()), names);
    // It is written anew, in this program's own.
    const QJsonObject rewritten = readJson(cache);
    QCOMPARE(rewritten.value(QStringLiteral("format")).toInt(), 1);
    QCOMPARE(rewritten.value(QStringLiteral("program")).toString(), kVersion);
    QCOMPARE(librariesOf(rewritten).size(), 2);
    // The new file does not inherit the write permission that the "writable" row gave to the old
    // one.
    QVERIFY(!writableByOthers(cache));
    // A further start, now with the rewritten cache in place, gives the same names.
    QCOMPARE(namesOfAStart(plugins.path()), names);
}

void tst_PluginsManager::editedCacheCannotSwapPlugins()
{
    const PluginFolder plugins({QStringLiteral("default"), QStringLiteral("handler")});
    QVERIFY(plugins.isValid());
    const QString cache = plugins.cache();
    const QString defaultLibrary = plugins.library(QStringLiteral("default"));
    const QString handlerLibrary = plugins.library(QStringLiteral("handler"));
    namesOfAStart(plugins.path());

    // Each library keeps its own stamp and gets the other's name and type.
    const QJsonObject kept = readJson(cache);
    const QJsonObject libraries = librariesOf(kept);
    // Reads from the libraries as first kept, not from swapped, so the second edit still gets the
    // original metadata after the first has overwritten one side.
    const auto metaDataOf = [&](const QString &library) {
        return libraries.value(library).toObject().value(QStringLiteral("metaData"));
    };
    QJsonObject swapped = edited(kept, defaultLibrary, [&](QJsonObject &entry) {
        entry.insert(QStringLiteral("metaData"), metaDataOf(handlerLibrary));
    });
    swapped = edited(swapped, handlerLibrary, [&](QJsonObject &entry) {
        entry.insert(QStringLiteral("metaData"), metaDataOf(defaultLibrary));
    });
    // Neither stamp was changed, so the start accepts the cache and each name now points to the
    // wrong library.
    QVERIFY(writeJson(cache, swapped));

    {
        PluginsManager manager;
        startOn(manager, plugins.path());
        m_log->clear();
        // The record for "default" leads to handler.so. What that library declares does not match
        // the record, so it is not even mapped, and loadLibrary() logs nothing about it.
        manager.loadLibrary(QStringLiteral("default"));
        QVERIFY(!isMapped(handlerLibrary));
        QVERIFY(!manager.plugin(QStringLiteral("default")));
        QVERIFY(!manager.plugin(QStringLiteral("handler")));
        QVERIFY(!isMapped(defaultLibrary));
        QVERIFY(!isMapped(handlerLibrary));
        // The errors follow the two plugin() calls: "default" leads to handler.so and "handler" to
        // default.so. Both name and type are compared with the record.
        QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
                 QStringList({"PluginsManager: Fail create plugin handler.so. It declares plugin handler of type "
                              "core, registered as default of type payscheme",
                              "PluginsManager: Fail create plugin default.so. It declares plugin default of type "
                              "payscheme, registered as handler of type core"}));
        // After a mismatch the cache file is removed, so the next start cannot repeat the false
        // records.
        QVERIFY(!QFile::exists(cache));
    }

    // The next start reads every library again.
    PluginsManager manager;
    startOn(manager, plugins.path());
    const QSharedPointer<QObject> root = manager.plugin(QStringLiteral("default"));
    QVERIFY(root);
    QCOMPARE(root->objectName(), QStringLiteral("plugincore_fixture_default"));
    // Only "default" was requested, so the other library stays unmapped although it is registered.
    QVERIFY(!isMapped(handlerLibrary));
    // The cache written by this start holds the library's own metadata again.
    QCOMPARE(librariesOf(readJson(cache)).value(defaultLibrary).toObject().value(QStringLiteral("metaData")),
             metaDataOf(defaultLibrary));
}

void tst_PluginsManager::foreignInterfaceIsNotLoaded()
{
    const QString alien = fixture(QStringLiteral("alien"), QStringLiteral("../spare"));
    PluginsManager manager;
    // The folder also holds other spare libraries such as the mended one, so the test asks only
    // whether "alien" is among the names.
    manager.setPluginPath(QFileInfo(alien).absolutePath());
    manager.loadPlugins();
    // Registration accepts the library in spite of its interface id; the id is checked when the
    // library is to be loaded.
    QVERIFY(manager.plugins().contains(QStringLiteral("alien")));
    m_log->clear();

    manager.loadLibrary(QStringLiteral("alien"));
    // The refusal comes before the library is mapped, so none of its code gets to run.
    QVERIFY(!isMapped(alien));
    QVERIFY(!manager.plugin(QStringLiteral("alien")));
    QVERIFY(!isMapped(alien));
    // A single error, from plugin(); loadLibrary() refused the library without a message.
    QCOMPARE(m_log->messages(Log4Qt::Level::ERROR_INT),
             QStringList({"PluginsManager: Fail create plugin libplugincore_fixture_alien.so. Interface "
                          "Other.IPlugin is not Pelmora.IPlugin"}));
}

// Creates a QCoreApplication without a GUI, so the tests run without a display.
QTEST_GUILESS_MAIN(tst_PluginsManager)
#include "tst_pluginsmanager.moc"
