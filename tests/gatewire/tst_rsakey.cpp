#include "opensslcli.h"

#include <support/eventwaits.h>

#include <gatewire/rsakey.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using OpenSSLCrypt::RsaKey;
using KeyPtr = std::unique_ptr<RsaKey>;

Q_DECLARE_METATYPE(RsaKey::Size)
Q_DECLARE_METATYPE(RsaKey::Format)
Q_DECLARE_METATYPE(RsaKey::Hash)

class TestRsaKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void load_data();
    void load();
    void loadFromMemory();
    void refusesEncryptedKeysWithoutPrompting_data();
    void refusesEncryptedKeysWithoutPrompting();
    void formatFromFile_data();
    void formatFromFile();

    void signatureVerifiesWithOpenssl_data();
    void signatureVerifiesWithOpenssl();
    void signWithSwapReversesSign();
    void verifyRejectsChangedData();
    void publicOnlyKeyNeitherSignsNorExportsPrivate();

    void generate_data();
    void generate();
    void exportForms();
    void savedKeysLoadBack_data();
    void savedKeysLoadBack();
    void unknownFormatFails();

    void signingSurvivesManyKeys();
    void toWin1251();

private:
    QString path(const QString& name) const { return dir.filePath(name); }
    bool openssl(const QStringList& args) { return OpensslCli::run(args); }

    QTemporaryDir tempDir;
    QDir dir;
};

void TestRsaKey::initTestCase()
{
    QVERIFY(tempDir.isValid());
    qputenv("TELLARY_HOME", tempDir.path().toUtf8());
    dir = QDir(tempDir.path());
    const QString k1024 = path("k1024.pem");
    QVERIFY(OpensslCli::makeKey(k1024, 1024));
    QVERIFY(OpensslCli::makeKey(path("k2048.pem"), 2048));
    QVERIFY(OpensslCli::makeKey(path("k4096.pem"), 4096));

    QVERIFY(openssl({ "pkcs8", "-topk8", "-nocrypt", "-in", k1024, "-out", path("pkcs8.pem") }));
    QVERIFY(openssl({ "rsa", "-in", k1024, "-traditional", "-outform", "DER", "-out",
                      path("traditional.der") }));
    QVERIFY(openssl({ "pkcs8", "-topk8", "-nocrypt", "-in", k1024, "-outform", "DER", "-out",
                      path("pkcs8.der") }));
    QVERIFY(openssl({ "rsa", "-in", k1024, "-pubout", "-out", path("public.pem") }));
    QVERIFY(openssl({ "rsa", "-in", k1024, "-pubout", "-outform", "DER", "-out",
                      path("public.der") }));
    QVERIFY(openssl({ "rsa", "-in", k1024, "-traditional", "-aes256", "-passout", "pass:secret",
                      "-out", path("encrypted.pem") }));
    QVERIFY(openssl({ "pkcs8", "-topk8", "-in", k1024, "-passout", "pass:secret", "-out",
                      path("encrypted-pkcs8.pem") }));
    QVERIFY(openssl({ "pkcs8", "-topk8", "-in", k1024, "-passout", "pass:secret", "-outform", "DER",
                      "-out", path("encrypted-pkcs8.der") }));
    QVERIFY(openssl({ "genpkey", "-algorithm", "EC", "-pkeyopt", "ec_paramgen_curve:P-256", "-out",
                      path("ec.pem") }));
    QVERIFY(QFile::copy(k1024, path("capitals.PEM")));
    QVERIFY(QFile::copy(path("traditional.der"), path("der-named.pem")));

    QFile garbage(path("garbage.pem"));
    QVERIFY(garbage.open(QIODevice::WriteOnly));
    garbage.write("-----BEGIN RSA PRIVATE KEY-----\nnot a key\n-----END RSA PRIVATE KEY-----\n");
}

void TestRsaKey::load_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<bool>("publicOnly");
    QTest::addColumn<RsaKey::Size>("size");

    QTest::newRow("traditional PEM 1024") << "k1024.pem" << true << false << RsaKey::Bits1024;
    QTest::newRow("traditional PEM 4096") << "k4096.pem" << true << false << RsaKey::Bits4096;
    QTest::newRow("traditional PEM 2048") << "k2048.pem" << true << false << RsaKey::OtherBits;
    QTest::newRow("PKCS#8 PEM") << "pkcs8.pem" << true << false << RsaKey::Bits1024;
    QTest::newRow("traditional DER") << "traditional.der" << true << false << RsaKey::Bits1024;
    QTest::newRow("PKCS#8 DER") << "pkcs8.der" << true << false << RsaKey::Bits1024;
    QTest::newRow("public PEM") << "public.pem" << true << true << RsaKey::Bits1024;
    QTest::newRow("public DER") << "public.der" << true << true << RsaKey::Bits1024;
    QTest::newRow("PEM suffix in capitals reads as DER") << "capitals.PEM" << false << false
                                                         << RsaKey::OtherBits;
    QTest::newRow("DER text under a pem suffix") << "der-named.pem" << false << false
                                                 << RsaKey::OtherBits;
    QTest::newRow("not an RSA key") << "ec.pem" << false << false << RsaKey::OtherBits;
    QTest::newRow("broken PEM") << "garbage.pem" << false << false << RsaKey::OtherBits;
    QTest::newRow("missing file") << "missing.pem" << false << false << RsaKey::OtherBits;
    QTest::newRow("folder") << "." << false << false << RsaKey::OtherBits;
}

void TestRsaKey::load()
{
    QFETCH(QString, file);
    QFETCH(bool, loads);
    QFETCH(bool, publicOnly);
    QFETCH(RsaKey::Size, size);

    const KeyPtr key(RsaKey::load(path(file)));
    QCOMPARE(bool(key), loads);
    if (!key)
        return;
    QVERIFY(!key->isEmpty());
    QCOMPARE(key->isPublicOnly(), publicOnly);
    QCOMPARE(key->size(), size);
    QCOMPARE(key->publicKeyData(RsaKey::Pem).isEmpty(), false);
}

void TestRsaKey::loadFromMemory()
{
    QFile file(path("pkcs8.der"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray der = file.readAll();

    const KeyPtr key(RsaKey::loadFromData(der, RsaKey::Der));
    QVERIFY(key);
    QVERIFY(!key->isPublicOnly());
    QVERIFY(!RsaKey::loadFromData(der, RsaKey::Pem));
    QVERIFY(!RsaKey::loadFromData(QByteArray(), RsaKey::Der));

    const KeyPtr fromFile(RsaKey::load(path("k1024.pem")));
    QCOMPARE(key->publicKeyData(RsaKey::Der), fromFile->publicKeyData(RsaKey::Der));
}

void TestRsaKey::refusesEncryptedKeysWithoutPrompting_data()
{
    QTest::addColumn<QString>("file");
    QTest::newRow("traditional PEM") << "encrypted.pem";
    QTest::newRow("PKCS#8 PEM") << "encrypted-pkcs8.pem";
    QTest::newRow("PKCS#8 DER") << "encrypted-pkcs8.der";
}

// With a terminal at hand the crypto library would ask for the pass phrase
// there and wait; the load must simply fail. The probe runs on a
// pseudo-terminal so that a prompt would show as a hang.
void TestRsaKey::refusesEncryptedKeysWithoutPrompting()
{
    QFETCH(QString, file);
    const KeyPtr key(RsaKey::load(path(file)));
    QVERIFY(!key);

    const QString script = QStandardPaths::findExecutable("script");
    if (script.isEmpty())
        QSKIP("no script(1) to give the probe a terminal");
    const QString probe = QCoreApplication::applicationDirPath() + "/rsakeyloadprobe";
    QProcess process;
    process.start(script, { "-qec", probe + " " + path(file), "/dev/null" });
    QVERIFY(process.waitForStarted(-1));
    process.closeWriteChannel();
    // A prompt shows on the terminal before the load waits there for good:
    // the probe ends, or the question shows, however busy the machine.
    QByteArray output;
    QTRY_VERIFY_WITH_TIMEOUT((output += process.readAllStandardOutput()).contains("pass phrase")
                                 || process.state() == QProcess::NotRunning,
                             TestSupport::untilTheTestTimesOut);
    output += process.readAllStandardOutput();
    const bool finished = process.state() == QProcess::NotRunning;
    if (!finished)
        process.kill();
    QVERIFY2(finished, "the key load waited for input");
    QVERIFY2(output.contains("refused"), output.constData());
    QVERIFY(!output.contains("pass phrase"));
}

void TestRsaKey::formatFromFile_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<RsaKey::Format>("format");
    QTest::newRow("pem") << "/keys/a.pem" << RsaKey::Pem;
    QTest::newRow("two dots") << "/keys/a.key.pem" << RsaKey::Pem;
    QTest::newRow("capitals") << "/keys/a.PEM" << RsaKey::Der;
    QTest::newRow("der") << "/keys/a.der" << RsaKey::Der;
    QTest::newRow("no suffix") << "/keys/pem" << RsaKey::Der;
    QTest::newRow("dot in folder only") << "/keys.pem/key" << RsaKey::Der;
}

void TestRsaKey::formatFromFile()
{
    QFETCH(QString, file);
    QFETCH(RsaKey::Format, format);
    QCOMPARE(RsaKey::formatFromFile(file), format);
}

void TestRsaKey::signatureVerifiesWithOpenssl_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<RsaKey::Hash>("hash");
    QTest::addColumn<QString>("digest");
    QTest::addColumn<bool>("swapped");
    QTest::addColumn<int>("length");

    QTest::newRow("1024 MD5 reversed") << "k1024.pem" << RsaKey::Md5 << "md5" << true << 128;
    QTest::newRow("1024 MD5") << "k1024.pem" << RsaKey::Md5 << "md5" << false << 128;
    QTest::newRow("4096 SHA-512") << "k4096.pem" << RsaKey::Sha512 << "sha512" << false << 512;
    QTest::newRow("PKCS#8 DER SHA-512") << "pkcs8.der" << RsaKey::Sha512 << "sha512" << false
                                        << 128;
}

void TestRsaKey::signatureVerifiesWithOpenssl()
{
    QFETCH(QString, file);
    QFETCH(RsaKey::Hash, hash);
    QFETCH(QString, digest);
    QFETCH(bool, swapped);
    QFETCH(int, length);

    const KeyPtr key(RsaKey::load(path(file)));
    QVERIFY(key);
    const QByteArray data = RsaKey::toWin1251(QStringLiteral("Balance Платёж 42"));
    QByteArray signature = swapped ? key->signWithSwap(data, hash) : key->sign(data, hash);
    QCOMPARE(signature.size(), length);
    if (swapped)
        std::reverse(signature.begin(), signature.end());

    const QString keyPath = path(file == "pkcs8.der" ? "k1024.pem" : file);
    QVERIFY(OpensslCli::verify(dir.path(), keyPath, digest, data, signature));

    QByteArray changed = data;
    changed[3] = char(changed[3] ^ 0x01);
    QVERIFY(!OpensslCli::verify(dir.path(), keyPath, digest, changed, signature));
}

void TestRsaKey::signWithSwapReversesSign()
{
    const KeyPtr key(RsaKey::load(path("k1024.pem")));
    const QByteArray data("Check15101100.00102.50account12345");
    const QByteArray plain = key->sign(data, RsaKey::Md5);
    QByteArray swapped = key->signWithSwap(data, RsaKey::Md5);
    QCOMPARE(swapped.size(), 128);
    QVERIFY(swapped != plain);
    std::reverse(swapped.begin(), swapped.end());
    QCOMPARE(swapped, plain);
}

void TestRsaKey::verifyRejectsChangedData()
{
    const KeyPtr key(RsaKey::load(path("k4096.pem")));
    const QByteArray data("Status1234567");
    const QByteArray signature = key->sign(data, RsaKey::Sha512);
    QVERIFY(key->verify(data, signature, RsaKey::Sha512));
    QVERIFY(!key->verify(data, signature, RsaKey::Md5));
    QVERIFY(!key->verify("Status1234568", signature, RsaKey::Sha512));

    QByteArray broken = signature;
    broken[0] = char(broken[0] ^ 0x01);
    QVERIFY(!key->verify(data, broken, RsaKey::Sha512));

    const KeyPtr other(RsaKey::load(path("k1024.pem")));
    QVERIFY(!other->verify(data, signature, RsaKey::Sha512));
}

void TestRsaKey::publicOnlyKeyNeitherSignsNorExportsPrivate()
{
    const KeyPtr key(RsaKey::load(path("public.pem")));
    QVERIFY(key);
    QVERIFY(key->isPublicOnly());
    QCOMPARE(key->size(), RsaKey::Bits1024);
    QVERIFY(key->sign("data", RsaKey::Md5).isEmpty());
    QVERIFY(key->signWithSwap("data", RsaKey::Md5).isEmpty());
    QVERIFY(key->privateKeyData(RsaKey::Pem).isEmpty());
    QVERIFY(key->privateKeyData(RsaKey::Der).isEmpty());
    QVERIFY(!key->savePrivateKey(RsaKey::Pem, path("public-save.pem")));
    QVERIFY(!QFileInfo::exists(path("public-save.pem")));

    const KeyPtr pair(RsaKey::load(path("k1024.pem")));
    const QByteArray signature = pair->sign("data", RsaKey::Md5);
    QVERIFY(key->verify("data", signature, RsaKey::Md5));
}

void TestRsaKey::generate_data()
{
    QTest::addColumn<RsaKey::Size>("size");
    QTest::addColumn<bool>("made");
    QTest::newRow("1024") << RsaKey::Bits1024 << true;
    QTest::newRow("4096") << RsaKey::Bits4096 << true;
    QTest::newRow("other") << RsaKey::OtherBits << false;
    QTest::newRow("out of range") << RsaKey::Size(7) << false;
}

void TestRsaKey::generate()
{
    QFETCH(RsaKey::Size, size);
    QFETCH(bool, made);

    const KeyPtr key(RsaKey::generate(size));
    QCOMPARE(bool(key), made);
    if (!key)
        return;
    QCOMPARE(key->size(), size);
    QVERIFY(!key->isPublicOnly());
    const QByteArray signature = key->sign("Init", RsaKey::Sha512);
    QVERIFY(key->verify("Init", signature, RsaKey::Sha512));
}

void TestRsaKey::exportForms()
{
    const KeyPtr key(RsaKey::load(path("pkcs8.pem")));
    QVERIFY(key->privateKeyData(RsaKey::Pem).startsWith("-----BEGIN RSA PRIVATE KEY-----\n"));
    QVERIFY(key->publicKeyData(RsaKey::Pem).startsWith("-----BEGIN PUBLIC KEY-----\n"));

    // The DER forms are what openssl itself writes for this key.
    QFile traditional(path("traditional.der"));
    QVERIFY(traditional.open(QIODevice::ReadOnly));
    QCOMPARE(key->privateKeyData(RsaKey::Der), traditional.readAll());
    QFile publicDer(path("public.der"));
    QVERIFY(publicDer.open(QIODevice::ReadOnly));
    QCOMPARE(key->publicKeyData(RsaKey::Der), publicDer.readAll());
}

void TestRsaKey::savedKeysLoadBack_data()
{
    QTest::addColumn<RsaKey::Format>("format");
    QTest::addColumn<QString>("suffix");
    QTest::newRow("PEM") << RsaKey::Pem << "pem";
    QTest::newRow("DER") << RsaKey::Der << "der";
}

void TestRsaKey::savedKeysLoadBack()
{
    QFETCH(RsaKey::Format, format);
    QFETCH(QString, suffix);

    const KeyPtr key(RsaKey::load(path("k1024.pem")));
    const QString privatePath = path("saved-private." + suffix);
    const QString publicPath = path("saved-public." + suffix);
    QVERIFY(key->savePrivateKey(format, privatePath));
    QVERIFY(key->savePublicKey(format, publicPath));

    const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup
        | QFileDevice::ExeGroup | QFileDevice::ReadOther | QFileDevice::WriteOther
        | QFileDevice::ExeOther;
    QCOMPARE(QFileInfo(privatePath).permissions() & others, QFileDevice::Permissions());

    const KeyPtr privateCopy(RsaKey::load(privatePath));
    QVERIFY(privateCopy);
    QVERIFY(!privateCopy->isPublicOnly());
    const KeyPtr publicCopy(RsaKey::load(publicPath));
    QVERIFY(publicCopy);
    QVERIFY(publicCopy->isPublicOnly());

    const QByteArray signature = privateCopy->sign("Rates", RsaKey::Md5);
    QVERIFY(key->verify("Rates", signature, RsaKey::Md5));
    QVERIFY(publicCopy->verify("Rates", signature, RsaKey::Md5));

    QVERIFY(!key->savePrivateKey(format, path("no-such-folder/key." + suffix)));
}

void TestRsaKey::unknownFormatFails()
{
    const KeyPtr key(RsaKey::load(path("k1024.pem")));
    const auto unknown = RsaKey::Format(5);
    QVERIFY(key->privateKeyData(unknown).isEmpty());
    QVERIFY(key->publicKeyData(unknown).isEmpty());
    QVERIFY(!key->savePublicKey(unknown, path("unknown.key")));
    QVERIFY(!RsaKey::loadFromData(key->privateKeyData(RsaKey::Der), unknown));
}

// Keys are made and dropped for every request; none of that may leave the
// crypto library unusable for the keys that follow.
void TestRsaKey::signingSurvivesManyKeys()
{
    const KeyPtr kept(RsaKey::load(path("k1024.pem")));
    for (int i = 0; i < 50; ++i) {
        delete RsaKey::load(path("k1024.pem"));
        delete new RsaKey();
    }
    delete RsaKey::generate(RsaKey::Bits1024);

    const QByteArray signature = kept->signWithSwap("Balance", RsaKey::Md5);
    QCOMPARE(signature.size(), 128);
    QByteArray plain = signature;
    std::reverse(plain.begin(), plain.end());
    QVERIFY(OpensslCli::verify(dir.path(), path("k1024.pem"), "md5", "Balance", plain));

    const KeyPtr fresh(RsaKey::load(path("k4096.pem")));
    QVERIFY(fresh);
    QVERIFY(fresh->verify("x", fresh->sign("x", RsaKey::Sha512), RsaKey::Sha512));
}

void TestRsaKey::toWin1251()
{
    QCOMPARE(RsaKey::toWin1251(QStringLiteral("Check Привет")),
             QByteArray("Check \xcf\xf0\xe8\xe2\xe5\xf2"));
    QCOMPARE(RsaKey::toWin1251(QStringLiteral("№")), QByteArray("\xb9"));
}

QTEST_GUILESS_MAIN(TestRsaKey)
#include "tst_rsakey.moc"
