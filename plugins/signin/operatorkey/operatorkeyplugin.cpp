/*
 * Loads a key file for the length of one call and returns its private key as DER.
 */
#include "operatorkeyplugin.h"

#include <gatewire/rsakey.h>

#include <memory>

OperatorKeyPlugin::OperatorKeyPlugin(QObject* parent)
    : QObject(parent)
{
}

QByteArray OperatorKeyPlugin::privateKeyData(const QString& keyPath) const
{
    const std::unique_ptr<OpenSSLCrypt::RsaKey> key(OpenSSLCrypt::RsaKey::load(keyPath));
    // The null test comes first, as isPublicOnly() needs a loaded key.
    if (!key || key->isPublicOnly())
        return QByteArray();
    return key->privateKeyData(OpenSSLCrypt::RsaKey::Der);
}

QString OperatorKeyPlugin::pluginName() const
{
    return QStringLiteral("operatorkey");
}

int OperatorKeyPlugin::typeCode() const
{
    return 20;
}
