// Building and signing one gateway request against the bare RSA signature
// of the same signed text. The 4096-bit key (SHA-512) is what the goal is
// about; at 1024 bits (MD5, bytes reversed) a signature is cheap, so the
// XML work shows more there and its ratio is printed for information only.
#include "benchstats.h"

#include <gatewire/authinfo.h>
#include <gatewire/checkcommand.h>
#include <gatewire/request.h>
#include <gatewire/rsakey.h>

#include <common/userinfo.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QTextStream>

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <cstdio>
#include <memory>
#include <vector>

using OpenSSLCrypt::RsaKey;

namespace {

// An odd count, so median() returns a true middle round and not the upper one of two.
const int Rounds = 7;

// Microseconds for one request and for one bare signature. A ratio() of 1.05 means that the whole
// request takes 5% longer than the signature alone. It divides by bareMicros, so both values must
// be filled in first.
struct Result {
    double requestMicros = 0;
    double bareMicros = 0;
    double ratio() const { return requestMicros / bareMicros; }
};

// Gives a new heap object on each call. measure() hands it straight to Request::setCommand() and
// calls this inside the timed loop, so filling in the command counts towards the request's time.
CheckCommand* exampleCheck()
{
    auto* check = new CheckCommand;
    check->timeout = 15000;
    check->payment.id = 15;
    check->payment.provider = QStringLiteral("101");
    check->payment.amount = 100;
    check->payment.commission = 2.5;
    check->payment.receipt.date = QDateTime(QDate(2024, 3, 5), QTime(14, 30));
    check->payment.receipt.number = QStringLiteral("0042");
    // Names and values are paired by index in the loop below, so both lists must keep the same
    // length.
    const QStringList names = { QStringLiteral("account"), QStringLiteral("fio"),
                                QStringLiteral("address") };
    const QStringList values = { QStringLiteral("12345678901"), QStringLiteral("Иванов Пётр"),
                                 QStringLiteral("ул. Ленина, 1") };
    for (int i = 0; i < names.size(); ++i) {
        Field field;
        field.name = names.at(i);
        field.value = values.at(i);
        field.required = true;
        check->payment.fields.addField(field);
    }
    return check;
}

// The baseline: what any signer pays for one signature of these bytes.
QByteArray bareSign(EVP_PKEY* key, const EVP_MD* md, const QByteArray& data)
{
    EVP_MD_CTX* ctx = EVP_MD_CTX_new();
    // EVP_PKEY_get_size() gives the largest signature the key can make: 128 bytes for 1024 bits,
    // 512 for 4096.
    QByteArray signature(EVP_PKEY_get_size(key), '\0');
    // Goes into EVP_DigestSign() as the room in the buffer and comes back as the number of bytes
    // written, to which the result is then cut.
    size_t length = size_t(signature.size());
    EVP_DigestSignInit(ctx, nullptr, md, nullptr, key);
    EVP_DigestSign(ctx, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()));
    EVP_MD_CTX_free(ctx);
    signature.resize(int(length));
    return signature;
}

// Times both ways of signing with the same key file. md is used for the bare signature only, so
// the caller must pass the digest that belongs to the key's size.
Result measure(const QString& keyPath, const EVP_MD* md, int iterations)
{
    UserInfo user;
    user.pointId = 77;
    user.userId = 5;
    user.login = QStringLiteral("operator");
    user.password = QStringLiteral("password");
    user.privateKey = keyPath;
    const AuthInfo authInfo(user);

    QFile file(keyPath);
    file.open(QIODevice::ReadOnly);
    const QByteArray pem = file.readAll();
    // The BIO reads pem's memory in place, so pem must live until BIO_free(). The parsed key no
    // longer needs either of them.
    BIO* bio = BIO_new_mem_buf(pem.constData(), pem.size());
    EVP_PKEY* key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);

    // The text to sign is taken from one request and encoded before any timing, so the baseline
    // loop pays for the signature alone.
    Request probe(authInfo);
    probe.setCommand(exampleCheck());
    const QByteArray signedBytes =
        QTextCodec::codecForName("Windows-1251")->fromUnicode(probe.getSign());

    std::vector<double> requestRounds;
    std::vector<double> bareRounds;
    // Sums the sizes of all results and is tested after the loop, so the compiler cannot drop the
    // measured work as unused.
    int sink = 0;
    // Each round times both ways one after the other, so a slow change in the machine's speed
    // affects both medians alike.
    for (int round = 0; round < Rounds; ++round) {
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < iterations; ++i) {
            Request request(authInfo);
            request.setCommand(exampleCheck());
            sink += request.getXML().size();
        }
        // Nanoseconds for the round become microseconds for one request: 500,000,000 ns over 2000
        // iterations give 250 us.
        requestRounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / iterations);

        timer.restart();
        for (int i = 0; i < iterations; ++i)
            sink += bareSign(key, md, signedBytes).size();
        bareRounds.push_back(double(timer.nsecsElapsed()) / 1000.0 / iterations);
    }
    // The key was made by PEM_read_bio_PrivateKey() and belongs to this function, which frees it
    // after the last round.
    EVP_PKEY_free(key);
    if (sink == 0)
        std::puts("nothing was signed");

    Result result;
    result.requestMicros = median(requestRounds);
    result.bareMicros = median(bareRounds);
    return result;
}

// A null key from generate() gives false without trying to save it.
bool makeKey(RsaKey::Size size, const QString& path)
{
    const std::unique_ptr<RsaKey> key(RsaKey::generate(size));
    return key && key->savePrivateKey(RsaKey::Pem, path);
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTemporaryDir dir;
    // Set before the first key or request is made, so that whatever looks up this variable from
    // here on finds the temporary folder.
    qputenv("TELLARY_HOME", dir.path().toUtf8());
    const QString key1024 = dir.filePath(QStringLiteral("k1024.pem"));
    const QString key4096 = dir.filePath(QStringLiteral("k4096.pem"));
    // The folder is checked first, so no time goes into generating keys that could not be written.
    if (!dir.isValid() || !makeKey(RsaKey::Bits1024, key1024) || !makeKey(RsaKey::Bits4096, key4096)) {
        std::puts("could not make the test keys");
        return 1;
    }

    QTextStream out(stdout);
    const Result small = measure(key1024, EVP_md5(), 2000);
    out << QStringLiteral("1024-bit key, MD5 reversed: request %1 us, bare signature %2 us, "
                          "ratio %3 (no goal)\n")
               .arg(small.requestMicros, 0, 'f', 1)
               .arg(small.bareMicros, 0, 'f', 1)
               .arg(small.ratio(), 0, 'f', 3);
    // A 4096-bit signature costs far more than a 1024-bit one, so 60 iterations in place of 2000
    // keep the rounds short; with 7 rounds that still makes 420 signatures each way.
    const Result large = measure(key4096, EVP_sha512(), 60);
    out << QStringLiteral("4096-bit key, SHA-512: request %1 us, bare signature %2 us\n")
               .arg(large.requestMicros, 0, 'f', 1)
               .arg(large.bareMicros, 0, 'f', 1);
    // The goal is only printed. The exit code stays 0 whatever the ratio is.
    out << QStringLiteral("ratio: %1 (goal <= 1.2)\n").arg(large.ratio(), 0, 'f', 3);
    return 0;
}
