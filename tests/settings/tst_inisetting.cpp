/*
 * Exercises IniSetting on a real settings.ini inside a throwaway directory: defaults, storing and
 * rereading, file permissions, the language signal, logging of secrets, and files that do not hold
 * usable settings. init() points TELLARY_HOME at a new temporary directory before each test and
 * each data row, so IniSetting::fileName() leads to an empty place and no row meets another's
 * file. A test that needs an existing file writes it before it builds its first IniSetting,
 * because construction already creates or judges the file. Several results are checked a second
 * way, through QSettings, QFile or another IniSetting, and not through the object that did the
 * storing.
 */
#include <settings/inisetting.h>

#include <common/utillity.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QDir>
#include <QMetaEnum>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Mode 0600: the owner may read and write, and no group, other or execute bit is set.
const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

// The mask leaves nine bits, so a group, other or execute bit left on the file still makes the
// comparison with ownerOnly fail.
QFileDevice::Permissions filePermissions()
{
    // Owner bits only in what QFile reports as "user" permissions too.
    return QFile::permissions(IniSetting::fileName())
           & (QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner | QFileDevice::ReadGroup
              | QFileDevice::WriteGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
              | QFileDevice::ExeOther);
}

} // namespace

class TestIniSetting : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void defaults_data();
    void defaults();
    void everySettingHasItsDefaultInTheNewFile();
    void storeAndReload();
    void objectsShareTheFile();
    void ownerOnlyFile();
    void looseFileIsTightened();
    void changeLanguage();
    void secretsAreNotLogged();
    void unknownId();
    void deviceStoresBelongToTheSettings();
    void damagedFileIsReportedAndKept_data();
    void damagedFileIsReportedAndKept();

private:
    // Owns the directory behind TELLARY_HOME; resetting it deletes the directory with its content.
    // The IniSetting objects of a test live on its stack, so they are gone before cleanup() does
    // that.
    QScopedPointer<QTemporaryDir> home;
};

void TestIniSetting::init()
{
    home.reset(new QTemporaryDir);
    QVERIFY(home->isValid());
    // Has to come before the test's first use of IniSetting, since the file path is expected to
    // follow this variable.
    qputenv("TELLARY_HOME", home->path().toUtf8());
}

// QtTest runs this after a failed test too, so the directory goes in either case. TELLARY_HOME
// keeps naming the deleted path until the next init() replaces it.
void TestIniSetting::cleanup()
{
    home.reset();
}

void TestIniSetting::defaults_data()
{
    // The id travels through the table as a plain int and is cast back to SettingKey::Id in
    // defaults().
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("value");
    QTest::newRow("dealer name") << int(SettingKey::DealerName) << "";
    QTest::newRow("gateway") << int(SettingKey::GatewayUrl) << "";
    QTest::newRow("use access password") << int(SettingKey::UseFiscalAccessPassword) << "0";
    QTest::newRow("precheck") << int(SettingKey::PrintPrecheck) << "0";
    QTest::newRow("language") << int(SettingKey::InterfaceLanguage) << "ru";
    QTest::newRow("skin") << int(SettingKey::Skin) << ":/skins/new.qs";
    QTest::newRow("velmont marker") << int(SettingKey::VelmontDealerMarker) << "Velmont";
    QTest::newRow("dravik marker") << int(SettingKey::DravikDealerMarker) << "Dravik";
    QTest::newRow("proxy") << int(SettingKey::ProxyEnabled) << "0";
    QTest::newRow("main timer") << int(SettingKey::MainTimerInterval) << "5000";
    QTest::newRow("update providers") << int(SettingKey::UpdateProvidersAtStart) << "1";
    QTest::newRow("without receipt printer") << int(SettingKey::PrintWithoutReceiptPrinter) << "0";
    QTest::newRow("transfer timeout") << int(SettingKey::HttpTransferTimeout) << "60";
    QTest::newRow("shtrih password") << int(SettingKey::ShtrihAccessPassword) << "47";
    QTest::newRow("atol register password") << int(SettingKey::AtolRegisterPassword) << "52816394";
    QTest::newRow("atol report password") << int(SettingKey::AtolReportPassword) << "71943258";
}

void TestIniSetting::defaults()
{
    QFETCH(int, id);
    QFETCH(QString, value);
    // The static default is asked before an object exists; getValue() must then agree with it in a
    // directory that started without a settings file.
    QCOMPARE(IniSetting::defaultValue(SettingKey::Id(id)), value);
    IniSetting settings;
    QCOMPARE(settings.getValue(SettingKey::Id(id)), value);
}

void TestIniSetting::everySettingHasItsDefaultInTheNewFile()
{
    // Nothing is stored in this test: construction alone has to create the file with its content.
    IniSetting settings;
    QCOMPARE(IniSetting::fileName(), home->path() + "/settings.ini");
    QVERIFY(QFile::exists(IniSetting::fileName()));
    QSettings file(IniSetting::fileName(), QSettings::IniFormat);
    const QMetaEnum ids = QMetaEnum::fromType<SettingKey::Id>();
    // Equal counts together with contains() in the loop prove that the file has exactly the enum's
    // keys: an extra key breaks the count, an absent one the loop. Two enum names sharing one
    // value would also fail here, as keyCount() counts names.
    QCOMPARE(file.allKeys().size(), ids.keyCount());
    for (int i = 0; i < ids.keyCount(); ++i) {
        const SettingKey::Id id = SettingKey::Id(ids.value(i));
        QVERIFY2(file.contains(SettingKey::name(id)), ids.key(i));
        QCOMPARE(file.value(SettingKey::name(id)).toString(), IniSetting::defaultValue(id));
        QCOMPARE(settings.getValue(id), IniSetting::defaultValue(id));
    }
}

void TestIniSetting::storeAndReload()
{
    {
        // The inner block destroys the writer before the second object is built, so the values
        // cannot come from a living IniSetting.
        IniSetting settings;
        QVERIFY(settings.storeValue(SettingKey::GatewayUrl, "https://gate.example/pay"));
        // Quotes, semicolon, equals sign and comma have a meaning in INI syntax, and the Cyrillic
        // letters need the right encoding. An unescaped comma, for one, makes QSettings read a
        // list instead of a string.
        QVERIFY(settings.storeValue(SettingKey::DealerName, QString::fromUtf8("ООО \"Пример\"; a=b, c")));
        QVERIFY(settings.storeValue(SettingKey::UpdateProvidersAtStart, QString::number(1)));
        QVERIFY(settings.storeValue(SettingKey::ProxyPort, ""));
    }
    IniSetting reloaded;
    QCOMPARE(reloaded.getValue(SettingKey::GatewayUrl), QString("https://gate.example/pay"));
    QCOMPARE(reloaded.getValue(SettingKey::DealerName), QString::fromUtf8("ООО \"Пример\"; a=b, c"));
    QCOMPARE(reloaded.getValue(SettingKey::UpdateProvidersAtStart), QString("1"));
    // A value stored empty stays empty: it does not fall back to the default.
    QCOMPARE(reloaded.getValue(SettingKey::ProxyPort), QString());
    // Stored means a value of its own, not empty.
    QVERIFY(reloaded.isStored(SettingKey::GatewayUrl));
    // Two ways to count as not stored: ProxyPort was written with an empty text above,
    // ProxyPassword was left as the new file had it.
    QVERIFY(!reloaded.isStored(SettingKey::ProxyPort));
    QVERIFY(!reloaded.isStored(SettingKey::ProxyPassword));
    QVERIFY(reloaded.storeValue(SettingKey::ProxyPassword, QStringLiteral("s3cret")));
    QVERIFY(reloaded.isStored(SettingKey::ProxyPassword));

    // Reads the raw bytes to pin the format on disk: the key appears under its plain name, and
    // Cyrillic appears as literal UTF-8 and not as \x escapes.
    QFile file(IniSetting::fileName());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    QVERIFY(text.contains("GatewayUrl="));
    QVERIFY(text.contains(QString::fromUtf8("ООО").toUtf8()));
}

void TestIniSetting::objectsShareTheFile()
{
    IniSetting first;
    // Built before the store below, so a copy of the values taken at construction would give the
    // old phone and fail the comparison.
    IniSetting second;
    QVERIFY(first.storeValue(SettingKey::AgentPhone, "+79001234567"));
    QCOMPARE(second.getValue(SettingKey::AgentPhone), QString("+79001234567"));
}

void TestIniSetting::ownerOnlyFile()
{
    IniSetting settings;
    QCOMPARE(filePermissions(), ownerOnly);
    // Storing may rewrite or replace the file, which can give it a new mode, so the permissions
    // are compared once more afterwards.
    QVERIFY(settings.storeValue(SettingKey::ProxyPassword, "p"));
    QCOMPARE(filePermissions(), ownerOnly);
}

void TestIniSetting::looseFileIsTightened()
{
    QFile file(IniSetting::fileName());
    QVERIFY(file.open(QIODevice::WriteOnly));
    // The address has an unquoted comma, which QSettings splits into a list of two parts. The test
    // expects the whole text back, comma and space included.
    file.write("[General]\nSupportPhone=123\nOfficeAddress=Dushanbe, Rudaki 1\n");
    file.close();
    // The mode is set explicitly so that the umask does not decide the starting point. Here it is
    // 0646: read for the group, read and write for others.
    QVERIFY(QFile::setPermissions(file.fileName(), ownerOnly | QFileDevice::ReadGroup | QFileDevice::ReadOther
                                                      | QFileDevice::WriteOther));
    // Construction alone has to tighten the mode; nothing is stored before the check.
    IniSetting settings;
    QCOMPARE(filePermissions(), ownerOnly);
    QCOMPARE(settings.getValue(SettingKey::SupportPhone), QString("123"));
    QCOMPARE(settings.getValue(SettingKey::OfficeAddress), QString("Dushanbe, Rudaki 1"));
    // An existing file is not filled with defaults; they are read as such.
    QCOMPARE(settings.getValue(SettingKey::HttpTransferTimeout), QString("60"));
}

void TestIniSetting::changeLanguage()
{
    IniSetting settings;
    // The string form of the signal is looked up at run time, so a renamed signal would still
    // compile; isValid() below catches that.
    QSignalSpy spy(&settings, SIGNAL(changeLanguage(QString)));
    QVERIFY(spy.isValid());
    QVERIFY(settings.storeValue(SettingKey::InterfaceLanguage, "en"));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toString(), QString("en"));
    // Storing the language already in force and storing another key must both succeed without a
    // signal, so the count stays at 1.
    QVERIFY(settings.storeValue(SettingKey::InterfaceLanguage, "en"));
    QVERIFY(settings.storeValue(SettingKey::Skin, ":/skins/dark.qs"));
    QCOMPARE(spy.count(), 1);
}

void TestIniSetting::secretsAreNotLogged()
{
    QSharedPointer<Log4Qt::MemoryAppender> appender(new Log4Qt::MemoryAppender);
    Log4Qt::Logger *logger = Log4Qt::Logger::logger("DefaultLogger");
    // Attached before the IniSetting is built, so lines logged during construction are captured as
    // well.
    logger->addAppender(appender);

    IniSetting settings;
    const QList<SettingKey::Id> secrets = {SettingKey::FiscalAccessPassword, SettingKey::ProxyPassword,
                                           SettingKey::CounterpartyServiceKey, SettingKey::ShtrihAccessPassword,
                                           SettingKey::AtolRegisterPassword, SettingKey::AtolReportPassword};
    // Each secret gets a text of its own, "TopSecret" plus its id. One search for the common part
    // finds a leak of any of them, and the loop at the end would notice two keys sharing a place.
    for (SettingKey::Id id : secrets)
        QVERIFY(settings.storeValue(id, "TopSecret" + QString::number(id)));
    QVERIFY(settings.storeValue(SettingKey::ProxyHost, "proxy.local"));
    logger->removeAppender(appender);

    const QString all = appender->lines().join("\n");
    QVERIFY(!all.contains("TopSecret"));
    // The name of a secret key and the value of an ordinary one must be in the log; otherwise the
    // check above could pass merely because nothing was logged.
    QVERIFY(all.contains("ProxyPassword"));
    QVERIFY(all.contains("proxy.local"));
    for (SettingKey::Id id : secrets)
        QCOMPARE(settings.getValue(id), "TopSecret" + QString::number(id));
}

void TestIniSetting::unknownId()
{
    IniSetting settings;
    // An id with no setting behind it reads as an empty text and cannot be stored.
    QCOMPARE(settings.getValue(SettingKey::Id(999)), QString());
    QVERIFY(!settings.storeValue(SettingKey::Id(999), "x"));
}

void TestIniSetting::deviceStoresBelongToTheSettings()
{
    IniSetting settings;
    QVERIFY(settings.getDeviceSettings());
    QVERIFY(settings.getPortSettings());
    // Two calls must compare equal: the settings hand out one store and do not make a new one per
    // call.
    QCOMPARE(settings.getDeviceSettings(), settings.getDeviceSettings());
    QCOMPARE(settings.getPortSettings(), settings.getPortSettings());
}

void TestIniSetting::damagedFileIsReportedAndKept_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("folder");
    QTest::addColumn<int>("state");

    QByteArray random(4096, '\0');
    // The fixed seed gives the same 4096 bytes in each run, so a failure can be repeated.
    QRandomGenerator generator(22);
    for (char &byte : random)
        byte = char(generator.bounded(256));
    QTest::newRow("random bytes") << random << false << int(IniSetting::NotSettings);
    QTest::newRow("a folder in its place") << QByteArray() << true << int(IniSetting::NotAFile);
    // The length is given because a QByteArray made from a plain literal stops at the first zero
    // byte. It is 10 bytes for the section line, 22 for the key with its value and 3 zeros, 35 in
    // all. The gateway before the zeros is readable, yet the test expects the default.
    QTest::newRow("settings cut by a zero byte") << QByteArray("[General]\nGatewayUrl=http://gate\0\0\0", 35) << false
                                                 << int(IniSetting::NotSettings);
    // Invalid as UTF-8 from the first byte of the value: 0xC4 opens a two-byte sequence, but 0xF3
    // is not a continuation byte.
    QTest::newRow("not UTF-8") << QByteArray("[General]\nOfficeAddress=\xc4\xf3\xf8\xe0\xed\xe1\xe5\n") << false
                               << int(IniSetting::NotSettings);
    QTest::newRow("empty file") << QByteArray() << false << int(IniSetting::Usable);
    QTest::newRow("settings") << QByteArray("[General]\nGatewayUrl=http://gate\n") << false << int(IniSetting::Usable);
}

void TestIniSetting::damagedFileIsReportedAndKept()
{
    QFETCH(QByteArray, content);
    QFETCH(bool, folder);
    QFETCH(int, state);

    const QString path = IniSetting::fileName();
    if (folder) {
        QVERIFY(QDir().mkpath(path));
        // Gives the folder some content, so the test can tell at the end that the same folder was
        // left alone and not emptied or made anew.
        QFile inside(path + QStringLiteral("/kept"));
        QVERIFY(inside.open(QIODevice::WriteOnly));
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // The file object closes at the end of this block, so the content is on disk before
        // IniSetting looks at it.
        QCOMPARE(file.write(content), qint64(content.size()));
    }
    const QFileDevice::Permissions before = QFile::permissions(path);

    {
        IniSetting settings;
        QCOMPARE(int(settings.fileState()), state);
        if (state == IniSetting::Usable) {
            QVERIFY(settings.storeValue(SettingKey::SupportPhone, QStringLiteral("123")));
            // Leaves the whole test: a usable file has just been changed by the store, so the
            // comparison with its old content below does not apply.
            return;
        }
        // Nothing of the file is taken, and nothing goes into it.
        QCOMPARE(settings.getValue(SettingKey::GatewayUrl), IniSetting::defaultValue(SettingKey::GatewayUrl));
        QCOMPARE(settings.getValue(SettingKey::MainTimerInterval), QStringLiteral("5000"));
        QVERIFY(!settings.storeValue(SettingKey::SupportPhone, QStringLiteral("123")));
    }

    // Runs after the inner block, so anything the IniSetting might write while it is destroyed
    // would show here too.
    QCOMPARE(QFile::permissions(path), before);
    if (folder) {
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(path).entryList(QDir::Files), QStringList{QStringLiteral("kept")});
    } else {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), content);
    }
}

QTEST_GUILESS_MAIN(TestIniSetting)
#include "tst_inisetting.moc"
