#include "dialogdriver.h"
#include "starterplugins.h"

#include "startup/starter.h"

#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>
#include <support/sqlitecli.h>

#include <QRandomGenerator>
#include <QTranslator>
#include <QtTest>

namespace {

// The program's Russian interface for as long as it lives.
class RussianInterface
{
public:
    RussianInterface()
        : m_loaded(m_translator.load(qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/language/lang_ru"))
                   && QCoreApplication::installTranslator(&m_translator))
    {
    }
    ~RussianInterface() { QCoreApplication::removeTranslator(&m_translator); }
    bool isLoaded() const { return m_loaded; }

private:
    QTranslator m_translator;
    const bool m_loaded;
};

} // namespace

// What the operator is shown when the files of the writable folder are
// damaged or lost: the start-up object in this process on a folder of the
// test, with the program's database and HTTP plug-ins and a stand-in handler.
class TestStarterDamagedFiles : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void damagedFileBlocksTheStart_data();
    void damagedFileBlocksTheStart();
    void newerDatabaseBlocksTheStart_data();
    void newerDatabaseBlocksTheStart();
    // A payments database whose version is not that of its tables, or whose
    // update fails, stops the start like a damaged one: the operator is told
    // and not a byte of the databases is written.
    void databaseNotBroughtUpToDateBlocksTheStart_data();
    void databaseNotBroughtUpToDateBlocksTheStart();
    void lostPaymentsDatabaseIsShown();

private:
    // A started Starter on the folder (TELLARY_HOME).
    Starter* startOn(const QString& home);
    // Ends the started Starter as its blocking window does.
    void quitStarter();
    // Asks the started Starter for the sign-in and clicks the window that
    // comes; true when the program then ended. The window's text and button
    // go to text and button.
    bool endsInTheBlockingWindow(QString* text, QString* button);
    static QByteArray randomBytes();
    // Every file of the folder with its bytes.
    static QMap<QString, QByteArray> contentsOf(const QString& folder);
    // The first file made, removed or changed between the two; empty when
    // none was.
    static QString changedFile(const QMap<QString, QByteArray>& before, const QMap<QString, QByteArray>& after);

    QTemporaryDir m_plugins;
    TestSupport::FakeHandler* m_handler = nullptr;
    Starter* m_starter = nullptr;
};

void TestStarterDamagedFiles::initTestCase()
{
    QVERIFY(m_plugins.isValid());
    QString failure;
    m_handler = StarterPlugins::prepare(m_plugins.path(), failure);
    QVERIFY2(m_handler, qPrintable(failure));
}

void TestStarterDamagedFiles::cleanup()
{
    DialogDriver::cancelAll();
    delete m_starter;
    m_starter = nullptr;
    m_handler->setStopped(false);
}

Starter* TestStarterDamagedFiles::startOn(const QString& home)
{
    qputenv("TELLARY_HOME", home.toUtf8());
    delete m_starter;
    m_starter = new Starter(qApp);
    m_starter->setPluginFolder(m_plugins.path());
    return m_starter->start() ? m_starter : nullptr;
}

void TestStarterDamagedFiles::quitStarter()
{
    QMetaObject::invokeMethod(m_starter, "quit", Qt::QueuedConnection);
    QCoreApplication::exec();
    delete m_starter;
    m_starter = nullptr;
}

bool TestStarterDamagedFiles::endsInTheBlockingWindow(QString* text, QString* button)
{
    DialogDriver::whenRunning([=](DialogWidget* dialog) {
        *text = dialog->text();
        *button = dialog->buttonText();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    m_starter->showLoginForm();
    return QCoreApplication::exec() == 0;
}

QByteArray TestStarterDamagedFiles::randomBytes()
{
    QByteArray bytes(4096, '\0');
    QRandomGenerator generator(22);
    for (char& byte : bytes)
        byte = char(generator.bounded(256));
    return bytes;
}

QMap<QString, QByteArray> TestStarterDamagedFiles::contentsOf(const QString& folder)
{
    QMap<QString, QByteArray> contents;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(entry.filePath());
        contents.insert(entry.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("unreadable"));
    }
    return contents;
}

QString TestStarterDamagedFiles::changedFile(const QMap<QString, QByteArray>& before,
                                            const QMap<QString, QByteArray>& after)
{
    for (const QString& name : (before.keys() + after.keys())) {
        if (!before.contains(name) || !after.contains(name) || before.value(name) != after.value(name))
            return name;
    }
    return QString();
}

void TestStarterDamagedFiles::damagedFileBlocksTheStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<QString>("told");

    const QString settings = QStringLiteral("The settings file %1 is damaged or cannot be read. It was left as it is.");
    const QString database = QStringLiteral("The database file %1 cannot be opened or is damaged. It was left as it is.");
    QTest::newRow("settings of random bytes") << "settings.ini" << false << settings;
    QTest::newRow("a folder for the settings") << "settings.ini" << true << settings;
    QTest::newRow("payments of random bytes") << "databases/base.dat" << false << database;
    QTest::newRow("a folder for the operators") << "databases/users.dat" << true << database;
}

void TestStarterDamagedFiles::damagedFileBlocksTheStart()
{
    QFETCH(QString, file);
    QFETCH(bool, folder);
    QFETCH(QString, told);

    QTemporaryDir home;
    const QString path = home.filePath(file);
    if (folder) {
        QVERIFY(QDir().mkpath(path));
    } else {
        QVERIFY(QDir().mkpath(QFileInfo(path).absolutePath()));
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write(randomBytes());
    }

    QVERIFY(startOn(home.path()));
    QCOMPARE(m_starter->startFailure(), told.arg(path));

    // The blocking window names the file; its button ends the program.
    QString text;
    QString button;
    QVERIFY(endsInTheBlockingWindow(&text, &button));
    QCOMPARE(text, told.arg(path) + QStringLiteral("\nContact with manager for details"));
    QCOMPARE(button, QStringLiteral("Quit program"));
    QVERIFY(m_handler->isStopped());
}

void TestStarterDamagedFiles::newerDatabaseBlocksTheStart_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("payments") << "databases/base.dat";
    QTest::newRow("operators") << "databases/users.dat";
}

void TestStarterDamagedFiles::newerDatabaseBlocksTheStart()
{
    QFETCH(QString, file);
    QTemporaryDir home;
    QVERIFY(startOn(home.path()));
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
    quitStarter();

    // A later release took the file one step past the newest this program
    // knows, whatever that is.
    const QString path = home.filePath(file);
    const int known = TestSupport::SqliteCli::value(path, QStringLiteral("PRAGMA user_version")).toInt();
    QVERIFY(known > 0);
    const QString newer = QString::number(known + 1);
    QVERIFY(TestSupport::SqliteCli::exec(path, QStringLiteral("PRAGMA user_version = ") + newer));
    const QString databases = home.filePath(QStringLiteral("databases"));
    const QMap<QString, QByteArray> before = contentsOf(databases);

    // As the program runs with its Russian interface.
    const RussianInterface russian;
    QVERIFY(russian.isLoaded());
    QVERIFY(startOn(home.path()));
    const QString told = QString::fromUtf8("Файл базы данных %1 записан более новой версией программы: его версия %2, "
                                           "а эта программа работает с версиями до %3. Он оставлен без изменений; "
                                           "запустите более новую версию программы.")
                             .arg(path, newer, QString::number(known));
    QCOMPARE(m_starter->startFailure(), told);

    // The blocking window in place of the sign-in; its button ends the program.
    QString text;
    QString button;
    QVERIFY(endsInTheBlockingWindow(&text, &button));
    QCOMPARE(text, told + QString::fromUtf8("\nЗа подробностями обратитесь к менеджеру"));
    QCOMPARE(button, QString::fromUtf8("Выйти из программы"));

    // Not a byte written, to that file or any other, and no file made.
    QCOMPARE(changedFile(before, contentsOf(databases)), QString());
}

void TestStarterDamagedFiles::databaseNotBroughtUpToDateBlocksTheStart_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<QString>("version");
    QTest::addColumn<QString>("told");

    // Version 12 of the payments database adds the column "repeated" and an
    // index on it; version 13 only mends rows; version 14 adds the mark of a
    // payment held for the one-time password and the trigger that ends it.
    // "%3" is the program's latest version.
    const QString notOfItsVersion = QString::fromUtf8("Файл базы данных %1 помечен версией %2, но его таблицы не "
                                                      "совпадают с таблицами этой версии. Он оставлен без изменений.");
    QTest::newRow("says 11, tables of the latest") << "PRAGMA user_version = 11" << "11" << notOfItsVersion;
    QTest::newRow("says the latest, tables of 11")
        << "DROP TRIGGER payTransaction_codeHoldEnds; ALTER TABLE payTransaction DROP COLUMN codeHeldBy;"
           "DROP INDEX payTransaction_refused; ALTER TABLE payTransaction DROP COLUMN repeated"
        << "%3" << notOfItsVersion;
    // Step 13 keeps the return of a refund whose check was not issued: here
    // a trigger refuses it.
    QTest::newRow("a step that fails")
        << "DROP TRIGGER payTransaction_codeHoldEnds; ALTER TABLE payTransaction DROP COLUMN codeHeldBy;"
           "INSERT INTO payTransaction (ptId, userId, stateId) VALUES (1, 5, 'PsReturned');"
           "INSERT INTO fiscalOutcome (ptId, userId, isSale, sessionNumber, lastReceipt) VALUES (1, 5, 0, 7, 12);"
           "CREATE TRIGGER returnRefused BEFORE INSERT ON refundReturn BEGIN SELECT RAISE(ABORT, 'refused'); END;"
           "PRAGMA user_version = 12"
        << "12"
        << QString::fromUtf8("Файл базы данных %1 не удалось обновить с версии %2 до версии %3. Он оставлен без "
                             "изменений.");
}

void TestStarterDamagedFiles::databaseNotBroughtUpToDateBlocksTheStart()
{
    QFETCH(QString, change);
    QFETCH(QString, version);
    QFETCH(QString, told);
    QTemporaryDir home;
    QVERIFY(startOn(home.path()));
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
    quitStarter();

    const QString path = home.filePath(QStringLiteral("databases/base.dat"));
    const QString latest = TestSupport::SqliteCli::value(path, QStringLiteral("PRAGMA user_version"));
    QVERIFY(latest.toInt() >= 14);
    version.replace(QStringLiteral("%3"), latest);
    told.replace(QStringLiteral("%3"), latest);
    QString error;
    QVERIFY2(TestSupport::SqliteCli::exec(path, change, &error), qPrintable(error));
    const QString databases = home.filePath(QStringLiteral("databases"));
    const QMap<QString, QByteArray> before = contentsOf(databases);

    const RussianInterface russian;
    QVERIFY(russian.isLoaded());
    QVERIFY(startOn(home.path()));
    QCOMPARE(m_starter->startFailure(), told.arg(path, version));

    // The blocking window in place of the sign-in; its button ends the program.
    QString text;
    QString button;
    QVERIFY(endsInTheBlockingWindow(&text, &button));
    QCOMPARE(text, told.arg(path, version) + QString::fromUtf8("\nЗа подробностями обратитесь к менеджеру"));
    QVERIFY(m_handler->isStopped());
    QCOMPARE(changedFile(before, contentsOf(databases)), QString());
}

void TestStarterDamagedFiles::lostPaymentsDatabaseIsShown()
{
    QTemporaryDir home;
    QVERIFY(startOn(home.path()));
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
    quitStarter();

    // An operator signed in here once; then the payments went missing.
    const QString payments = home.filePath(QStringLiteral("databases/base.dat"));
    QVERIFY(TestSupport::SqliteCli::exec(home.filePath(QStringLiteral("databases/users.dat")),
                                         QStringLiteral("INSERT INTO users (userId, login) VALUES (5, 'anna')")));
    for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
        QFile::remove(payments + suffix);

    QVERIFY(startOn(home.path()));
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
    QString text;
    DialogDriver::whenRunning([&](DialogWidget* dialog) {
        text = dialog->text();
        DialogDriver::click(dialog, "pushButtonMain");
    });
    m_starter->showLoginForm();
    QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty(), TestSupport::untilTheTestTimesOut);
    QVERIFY2(text.startsWith(QStringLiteral("The payments database %1 was missing and has been created empty").arg(payments)),
             qPrintable(text));
    QVERIFY(QFileInfo(payments).isFile());
    QVERIFY(!m_handler->isStopped());
}

QTEST_MAIN(TestStarterDamagedFiles)
#include "tst_starterdamagedfiles.moc"
