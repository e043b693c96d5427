/*
 * Wraps an OpenSSL key for loading, generating, saving, signing and verifying, and adds free
 * functions for digests and for signing with a DER key in memory. Key bytes go through memory BIOs
 * in both directions, and files are read or written around them. Failures are reported as null,
 * false or empty results. OpenSSL's error queue is shared by later calls on the thread, so failing
 * paths clear it to keep old errors from surfacing there.
 */
#include "rsakey.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include <algorithm>
#include <memory>

namespace OpenSSLCrypt {

namespace {

// This and the next three deleters let unique_ptr free OpenSSL objects on each return path.
struct BioFree {
    void operator()(BIO* bio) const { BIO_free(bio); }
};
struct MdCtxFree {
    void operator()(EVP_MD_CTX* ctx) const { EVP_MD_CTX_free(ctx); }
};
struct PkeyFree {
    void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct PkeyCtxFree {
    void operator()(EVP_PKEY_CTX* ctx) const { EVP_PKEY_CTX_free(ctx); }
};

using BioPtr = std::unique_ptr<BIO, BioFree>;
using MdCtxPtr = std::unique_ptr<EVP_MD_CTX, MdCtxFree>;
using PkeyPtr = std::unique_ptr<EVP_PKEY, PkeyFree>;
using PkeyCtxPtr = std::unique_ptr<EVP_PKEY_CTX, PkeyCtxFree>;

// Refuses every pass phrase request: an encrypted key must fail to load,
// never make the library prompt on a terminal.
int noPassPhrase(char*, int, int, void*)
{
    return 0;
}

// The BIO reads straight from the array without copying, so the data must outlive the returned
// reader.
BioPtr memoryReader(const QByteArray& data)
{
    return BioPtr(BIO_new_mem_buf(data.constData(), data.size()));
}

// Accepts null and answers false, so a failed load can be passed in directly.
bool isRsa(const EVP_PKEY* key)
{
    return key && EVP_PKEY_is_a(key, "RSA");
}

// Returns the raw signature bytes, or an empty array on failure. The key is only borrowed.
QByteArray signDigest(EVP_PKEY* key, const EVP_MD* md, const QByteArray& data)
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || !md)
        return {};
    if (EVP_DigestSignInit(ctx.get(), nullptr, md, nullptr, key) != 1)
        return {};
    // The key size is the upper bound for a signature: 512 bytes for a 4096-bit key. The length
    // goes in as the capacity and comes back as the bytes used, to which the array is then cut.
    QByteArray signature(EVP_PKEY_get_size(key), '\0');
    size_t length = size_t(signature.size());
    if (EVP_DigestSign(ctx.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), size_t(data.size()))
        != 1) {
        ERR_clear_error();
        return {};
    }
    signature.resize(int(length));
    return signature;
}

QByteArray digest(const EVP_MD* md, const QByteArray& data)
{
    unsigned char buffer[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(data.constData(), size_t(data.size()), buffer, &length, md, nullptr) != 1)
        return {};
    return QByteArray(reinterpret_cast<const char*>(buffer), int(length));
}

// Cuts bytes where a C string would end: "ab\0cd" becomes "ab", and data without a NUL comes back
// whole.
QByteArray upToNul(const QByteArray& bytes)
{
    const int end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

// Loads the key for this one call, signs the data up to its first NUL and stores the result as
// Base64. When the context, digest or key is not available it returns before the signature
// argument is written.
bool signWithDerKey(const QByteArray& data, QString& signature, const QByteArray& derKey,
                    const EVP_MD* md, bool reversed)
{
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx) {
        qDebug().noquote() << "EVP_MD_CTX not inicialize";
        return false;
    }
    if (!md) {
        qDebug().noquote() << "EVP_MD is NULL";
        return false;
    }
    BioPtr bio = memoryReader(derKey);
    PkeyPtr key(bio ? d2i_PrivateKey_bio(bio.get(), nullptr) : nullptr);
    if (!key) {
        ERR_clear_error();
        qDebug().noquote() << "Can`t load private key";
        return false;
    }
    QByteArray bytes = signDigest(key.get(), md, upToNul(data));
    // Reversal works on the raw bytes and so must come before the Base64 step: 01 02 03 is encoded
    // as 03 02 01.
    if (reversed)
        std::reverse(bytes.begin(), bytes.end());
    signature = QString::fromLatin1(bytes.toBase64());
    return true;
}

} // namespace

RsaKey::RsaKey() = default;

// Takes over the key; the destructor frees it, so the caller must not.
RsaKey::RsaKey(EVP_PKEY* pkey, bool publicOnly)
    : pkey(pkey)
    , publicOnly(publicOnly)
{
}

// No global clean-up here: keys come and go all the time and the crypto
// library must stay usable for the next one.
RsaKey::~RsaKey()
{
    // A null key is allowed here, as in a default-constructed object.
    EVP_PKEY_free(pkey);
}

RsaKey::Size RsaKey::size() const
{
    if (!pkey)
        return OtherBits;
    // The size comes in bytes: 128 * 8 is 1024 and 512 * 8 is 4096. A 2048-bit key is usable but
    // reports OtherBits.
    switch (EVP_PKEY_get_size(pkey) * 8) {
    case 1024:
        return Bits1024;
    case 4096:
        return Bits4096;
    default:
        return OtherBits;
    }
}

bool RsaKey::isEmpty() const
{
    return pkey == nullptr;
}

bool RsaKey::isPublicOnly() const
{
    return publicOnly;
}

// Only the two named sizes can be generated; another value gives null. The caller owns the
// returned object.
RsaKey* RsaKey::generate(Size size)
{
    int bits = 0;
    if (size == Bits1024)
        bits = 1024;
    else if (size == Bits4096)
        bits = 4096;
    else
        return nullptr;

    PkeyCtxPtr ctx(EVP_PKEY_CTX_new_id(EVP_PKEY_RSA, nullptr));
    EVP_PKEY* key = nullptr;
    if (!ctx || EVP_PKEY_keygen_init(ctx.get()) != 1
        || EVP_PKEY_CTX_set_rsa_keygen_bits(ctx.get(), bits) != 1
        || EVP_PKEY_keygen(ctx.get(), &key) != 1) {
        ERR_clear_error();
        return nullptr;
    }
    return new RsaKey(key, false);
}

RsaKey* RsaKey::load(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return nullptr;
    const QByteArray data = file.readAll();
    file.close();
    // The format follows from the file name alone, not from the content.
    return loadFromData(data, formatFromFile(path));
}

// Tries the data as a private key first and as a public key second, and remembers which one
// worked. Returns null for empty data, unreadable data and keys that are not RSA; otherwise the
// caller owns the result.
RsaKey* RsaKey::loadFromData(const QByteArray& data, Format format)
{
    if (data.isEmpty())
        return nullptr;
    BioPtr privateBio = memoryReader(data);
    PkeyPtr key(privateBio ? readPrivateKeyFromBio(privateBio.get(), format) : nullptr);
    bool publicPart = false;
    if (!key) {
        // Needs a fresh reader, since the private attempt has already consumed bytes from the
        // first.
        BioPtr publicBio = memoryReader(data);
        key.reset(publicBio ? readPublicKeyFromBio(publicBio.get(), format) : nullptr);
        publicPart = true;
    }
    // A public key gets here through a failed private read, so errors may be queued even on
    // success.
    ERR_clear_error();
    if (!isRsa(key.get()))
        return nullptr;
    // The release hands the key to the new object; without it the key would be freed twice.
    return new RsaKey(key.release(), publicPart);
}

QByteArray RsaKey::toWin1251(const QString& text)
{
    // Looked up once and kept for later calls; Qt owns the codec, so it is not deleted.
    static QTextCodec* const codec = QTextCodec::codecForName("Windows-1251");
    return codec->fromUnicode(text);
}

// Only the exact ending "pem" selects Pem. "key.PEM" and a file named just "pem" count as Der, and
// dots in directory names are ignored.
RsaKey::Format RsaKey::formatFromFile(const QString& path)
{
    const QString name = QFileInfo(path).fileName();
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    if (dot >= 0 && name.mid(dot + 1) == QLatin1String("pem"))
        return Pem;
    return Der;
}

const EVP_MD* RsaKey::hashToEvpMd(Hash hash)
{
    switch (hash) {
    case Md5:
        return EVP_md5();
    case Sha2:
        return EVP_sha256();
    // Values other than Md5 and Sha2 fall through to SHA-512.
    default:
        return EVP_sha512();
    }
}

QByteArray RsaKey::sign(const QByteArray& data, Hash hash) const
{
    // A public-only key can't sign, so the result is empty, as it is without a key.
    if (!pkey || publicOnly)
        return {};
    return signDigest(pkey, hashToEvpMd(hash), data);
}

// Gives the signature with its byte order reversed; an empty one from a failed sign stays empty.
QByteArray RsaKey::signWithSwap(const QByteArray& data, Hash hash) const
{
    QByteArray signature = sign(data, hash);
    std::reverse(signature.begin(), signature.end());
    return signature;
}

// Works with public-only keys too. It expects the byte order that sign produces, so a signature
// from signWithSwap must be reversed back first.
bool RsaKey::verify(const QByteArray& data, const QByteArray& signature, Hash hash) const
{
    if (!pkey)
        return false;
    MdCtxPtr ctx(EVP_MD_CTX_new());
    if (!ctx || EVP_DigestVerifyInit(ctx.get(), nullptr, hashToEvpMd(hash), nullptr, pkey) != 1) {
        ERR_clear_error();
        return false;
    }
    const int result = EVP_DigestVerify(
        ctx.get(), reinterpret_cast<const unsigned char*>(signature.constData()),
        size_t(signature.size()), reinterpret_cast<const unsigned char*>(data.constData()),
        size_t(data.size()));
    ERR_clear_error();
    // The call gives 1 for a match, 0 for a mismatch and may give a negative value for an error,
    // so testing for non-zero would accept errors.
    return result == 1;
}

// Takes what the BIO holds at the moment, sized by its pending count. An empty BIO or a failed
// read gives an empty array.
QByteArray RsaKey::readBio(BIO* bio)
{
    const long pending = BIO_ctrl_pending(bio);
    if (pending <= 0)
        return {};
    QByteArray data(int(pending), '\0');
    const int read = BIO_read(bio, data.data(), data.size());
    data.resize(std::max(read, 0));
    return data;
}

bool RsaKey::writePublicKeyToBio(EVP_PKEY* pkey, BIO* bio, Format format)
{
    if (!pkey || !bio)
        return false;
    switch (format) {
    case Der:
        return i2d_PUBKEY_bio(bio, pkey) == 1;
    case Pem:
        return PEM_write_bio_PUBKEY(bio, pkey) == 1;
    }
    return false;
}

bool RsaKey::writePrivateKeyToBio(EVP_PKEY* pkey, BIO* bio, Format format)
{
    if (!pkey || !bio)
        return false;
    switch (format) {
    case Der:
        return i2d_PrivateKey_bio(bio, pkey) == 1;
    // No cipher is passed, so the written text loads without a pass phrase.
    case Pem:
        // The PKCS #1 form exists only for RSA keys.
        return isRsa(pkey)
            && PEM_write_bio_PrivateKey_traditional(bio, pkey, nullptr, nullptr, 0, nullptr,
                                                    nullptr)
            == 1;
    }
    return false;
}

EVP_PKEY* RsaKey::readPublicKeyFromBio(BIO* bio, Format format)
{
    if (!bio)
        return nullptr;
    switch (format) {
    case Der:
        return d2i_PUBKEY_bio(bio, nullptr);
    case Pem:
        return PEM_read_bio_PUBKEY(bio, nullptr, noPassPhrase, nullptr);
    }
    return nullptr;
}

// The caller owns the returned key. A PEM key that asks for a pass phrase fails to load, because
// noPassPhrase supplies none.
EVP_PKEY* RsaKey::readPrivateKeyFromBio(BIO* bio, Format format)
{
    if (!bio)
        return nullptr;
    switch (format) {
    case Der:
        return d2i_PrivateKey_bio(bio, nullptr);
    case Pem:
        return PEM_read_bio_PrivateKey(bio, nullptr, noPassPhrase, nullptr);
    }
    return nullptr;
}

// Works for full keys as well, writing just their public half. Without a key the writer refuses
// and the result is empty.
QByteArray RsaKey::publicKeyData(Format format) const
{
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !writePublicKeyToBio(pkey, bio.get(), format)) {
        ERR_clear_error();
        return {};
    }
    return readBio(bio.get());
}

QByteArray RsaKey::privateKeyData(Format format) const
{
    // Such a key has no private half to write.
    if (publicOnly)
        return {};
    BioPtr bio(BIO_new(BIO_s_mem()));
    if (!bio || !writePrivateKeyToBio(pkey, bio.get(), format)) {
        ERR_clear_error();
        return {};
    }
    return readBio(bio.get());
}

// The key is encoded before the file is opened, so a failed encoding leaves an existing file
// untouched. A failure after opening leaves it truncated or partly written.
bool RsaKey::saveKey(Format format, const QString& path, bool publicPart) const
{
    const QByteArray data = publicPart ? publicKeyData(format) : privateKeyData(format);
    if (data.isEmpty())
        return false;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    // Narrowed while the file is still empty: a private key is never
    // readable by others, not even for a moment.
    if (!publicPart && !file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return false;
    // QFile buffers writes, so the flush is needed for a full disk to show up here as a failure.
    if (file.write(data) != data.size() || !file.flush())
        return false;
    file.close();
    // Closing can fail as well, so the error state is read after it.
    return file.error() == QFileDevice::NoError;
}

bool RsaKey::savePublicKey(Format format, const QString& path) const
{
    return saveKey(format, path, true);
}

bool RsaKey::savePrivateKey(Format format, const QString& path) const
{
    if (publicOnly)
        return false;
    return saveKey(format, path, false);
}

// Hashes the text in the local 8-bit encoding up to its first NUL, so the result for non-ASCII
// text depends on the system's locale. The 20 digest bytes become 28 Base64 characters.
QString sha1Base64(const QString& text)
{
    return QString::fromLatin1(digest(EVP_sha1(), upToNul(text.toLocal8Bit())).toBase64());
}

// Converts and cuts the text as sha1Base64 does, then passes it to the byte version below.
QString md5Hex(const QString& text)
{
    return md5Hex(upToNul(text.toLocal8Bit()));
}

// Hashes all the bytes, including NULs, and gives 32 lower-case hex digits.
QString md5Hex(const QByteArray& data)
{
    return QString::fromLatin1(digest(EVP_md5(), data).toHex());
}

// Also takes the bytes whole; the result has 128 hex digits.
QString sha512Hex(const QByteArray& data)
{
    return QString::fromLatin1(digest(EVP_sha512(), data).toHex());
}

// The signature text is the Base64 form of the reversed bytes, whereas signSha512 keeps the order
// OpenSSL produced.
bool signMd5Reversed(const QByteArray& data, QString& signature, const QByteArray& derKey)
{
    return signWithDerKey(data, signature, derKey, EVP_md5(), true);
}

bool signSha512(const QByteArray& data, QString& signature, const QByteArray& derKey)
{
    return signWithDerKey(data, signature, derKey, EVP_sha512(), false);
}

} // namespace OpenSSLCrypt
