#pragma once

#include <gatewire/gatewire_global.h>

#include <QByteArray>
#include <QString>

#include <openssl/types.h>

namespace OpenSSLCrypt {

// One operator's RSA key: a key pair, or a public key alone. Signs and
// verifies byte strings and writes the key out in PEM or DER form.
// Depends only on QtCore and libcrypto: the main program compiles this
// file into itself.
class GATEWIRE_EXPORT RsaKey
{
public:
    enum Format {
        Der = 0,
        Pem = 1
    };

    enum Hash {
        Md5 = 0,
        Sha2 = 1,   // SHA-256
        Sha512 = 2  // also any other value
    };

    enum Size {
        OtherBits = 1,
        Bits1024 = 2,
        Bits4096 = 3
    };

    RsaKey();
    // Adopts pkey: the new object frees it.
    RsaKey(EVP_PKEY* pkey, bool publicOnly);
    ~RsaKey();

    RsaKey(const RsaKey&) = delete;
    RsaKey& operator=(const RsaKey&) = delete;

    Size size() const;
    bool isEmpty() const;
    // True when only the public part was read: such a key neither signs
    // nor yields private data.
    bool isPublicOnly() const;

    // A new key pair of 1024 or 4096 bits; null for OtherBits or on failure.
    static RsaKey* generate(Size size);
    // The key in the file (PEM when the suffix is exactly "pem", else DER):
    // a private key, else a public one; null when neither can be read.
    // Encrypted keys are refused, never prompted for.
    static RsaKey* load(const QString& path);
    // Same as load() over bytes already in memory.
    static RsaKey* loadFromData(const QByteArray& data, Format format);

    static QByteArray toWin1251(const QString& text);
    static Format formatFromFile(const QString& path);
    static const EVP_MD* hashToEvpMd(Hash hash);

    // RSA PKCS #1 v1.5 signature over the digest of data; empty for a
    // public-only key or on failure.
    QByteArray sign(const QByteArray& data, Hash hash) const;
    // sign() with the signature's bytes in reverse order.
    QByteArray signWithSwap(const QByteArray& data, Hash hash) const;
    bool verify(const QByteArray& data, const QByteArray& signature, Hash hash) const;

    static QByteArray readBio(BIO* bio);
    // Private PEM is written as an unencrypted PKCS #1 RSA key, private DER
    // in the library's own private-key form, public keys as
    // SubjectPublicKeyInfo.
    static bool writePublicKeyToBio(EVP_PKEY* pkey, BIO* bio, Format format);
    static bool writePrivateKeyToBio(EVP_PKEY* pkey, BIO* bio, Format format);
    static EVP_PKEY* readPublicKeyFromBio(BIO* bio, Format format);
    static EVP_PKEY* readPrivateKeyFromBio(BIO* bio, Format format);

    QByteArray publicKeyData(Format format) const;
    // Empty for a public-only key.
    QByteArray privateKeyData(Format format) const;

    // A private part is written to a file readable by its owner only.
    bool saveKey(Format format, const QString& path, bool publicPart) const;
    bool savePublicKey(Format format, const QString& path) const;
    bool savePrivateKey(Format format, const QString& path) const;

private:
    EVP_PKEY* pkey = nullptr;
    bool publicOnly = false;
};

// Digest and signing helpers of the key module. Text arguments are taken in
// the local 8-bit encoding up to their first NUL byte; the signing helpers
// use their data up to its first NUL byte and read the private key from DER.
QString sha1Base64(const QString& text);
QString md5Hex(const QString& text);
QString md5Hex(const QByteArray& data);
QString sha512Hex(const QByteArray& data);
bool signMd5Reversed(const QByteArray& data, QString& signature, const QByteArray& derKey);
bool signSha512(const QByteArray& data, QString& signature, const QByteArray& derKey);

} // namespace OpenSSLCrypt
