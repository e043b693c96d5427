// The program's key reader plug-in compiles the key source into itself: this
// test does the same and covers the module's digest and signing helpers.
#include "opensslcli.h"

#include <gatewire/rsakey.h>

#include <QTemporaryDir>
#include <QtTest>

#include <algorithm>
#include <memory>

using namespace OpenSSLCrypt;

class TestRsaKeyBuiltIn : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void digests_data();
    void digests();
    void signsWithDerKey_data();
    void signsWithDerKey();
    void refusesBadDerKey();

private:
    QTemporaryDir tempDir;
    QString keyPath;
    QByteArray derKey;
};

void TestRsaKeyBuiltIn::initTestCase()
{
    QVERIFY(tempDir.isValid());
    qputenv("TELLARY_HOME", tempDir.path().toUtf8());
    keyPath = tempDir.filePath("key.pem");
    QVERIFY(OpensslCli::makeKey(keyPath, 1024));
    const std::unique_ptr<RsaKey> key(RsaKey::load(keyPath));
    QVERIFY(key);
    derKey = key->privateKeyData(RsaKey::Der);
    QVERIFY(!derKey.isEmpty());
}

void TestRsaKeyBuiltIn::digests_data()
{
    QTest::addColumn<QString>("result");
    QTest::addColumn<QString>("expected");

    QTest::newRow("sha1Base64") << sha1Base64("abc") << "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";
    QTest::newRow("sha1Base64 stops at NUL")
        << sha1Base64(QString::fromLatin1("abc\0def", 7)) << "qZk+NkcGgWq6PiVxeFDCbJzQ2J0=";
    QTest::newRow("md5Hex text") << md5Hex(QStringLiteral("abc"))
                                 << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("md5Hex text stops at NUL") << md5Hex(QString::fromLatin1("abc\0x", 5))
                                              << "900150983cd24fb0d6963f7d28e17f72";
    QTest::newRow("md5Hex bytes take the whole array")
        << md5Hex(QByteArray("abc\0x", 5)) << "88454a732306d09951674af4ebb8d131";
    QTest::newRow("sha512Hex")
        << sha512Hex(QByteArray("abc"))
        << "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
           "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f";
}

void TestRsaKeyBuiltIn::digests()
{
    QFETCH(QString, result);
    QFETCH(QString, expected);
    QCOMPARE(result, expected);
}

void TestRsaKeyBuiltIn::signsWithDerKey_data()
{
    QTest::addColumn<bool>("md5");
    QTest::newRow("MD5 reversed") << true;
    QTest::newRow("SHA-512") << false;
}

void TestRsaKeyBuiltIn::signsWithDerKey()
{
    QFETCH(bool, md5);
    const QByteArray data("Balance");
    QString text;
    QVERIFY(md5 ? signMd5Reversed(QByteArray("Balance\0tail", 12), text, derKey)
                : signSha512(QByteArray("Balance\0tail", 12), text, derKey));
    QByteArray signature = QByteArray::fromBase64(text.toLatin1());
    QCOMPARE(signature.size(), 128);
    if (md5)
        std::reverse(signature.begin(), signature.end());
    QVERIFY(OpensslCli::verify(tempDir.path(), keyPath, md5 ? "md5" : "sha512", data, signature));
}

void TestRsaKeyBuiltIn::refusesBadDerKey()
{
    QString text = "unchanged";
    QTest::ignoreMessage(QtDebugMsg, "Can`t load private key");
    QVERIFY(!signMd5Reversed("Balance", text, "not a key"));
    QTest::ignoreMessage(QtDebugMsg, "Can`t load private key");
    QVERIFY(!signSha512("Balance", text, QByteArray()));
    QCOMPARE(text, QStringLiteral("unchanged"));
}

QTEST_GUILESS_MAIN(TestRsaKeyBuiltIn)
#include "tst_rsakeybuiltin.moc"
