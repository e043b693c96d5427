#pragma once

#include <QtPlugin>

class QByteArray;
class QString;

// The operator's key file as the account hash reads it. The program's own
// copy of the key class, with the cryptography library under it, lives in
// the plug-in "keyreader": it is loaded when a sign-in or a registration
// first needs it, not on the way to the sign-in window.
class PrivateKeyReader
{
public:
    virtual ~PrivateKeyReader() = default;

    // The private key in the file (PEM when the file's suffix is exactly
    // "pem", DER otherwise) in DER form; empty when the file holds no
    // private key that can be read.
    virtual QByteArray privateKeyDer(const QString& path) const = 0;
};

#define PrivateKeyReader_iid "Tellary.PrivateKeyReader"

Q_DECLARE_INTERFACE(PrivateKeyReader, PrivateKeyReader_iid)

// The name the plug-in is registered by.
constexpr char KeyReaderPluginName[] = "keyreader";
