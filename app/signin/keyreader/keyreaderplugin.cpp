/*
 * Loads the key file through RsaKey and answers with its private part in DER form, or with an
 * empty array when there is none to give.
 */
#include "keyreaderplugin.h"

#include <gatewire/rsakey.h>

#include <memory>

KeyReaderPlugin::KeyReaderPlugin(QObject* parent)
    : QObject(parent)
{
}

QByteArray KeyReaderPlugin::privateKeyDer(const QString& path) const
{
    const std::unique_ptr<OpenSSLCrypt::RsaKey> key(OpenSSLCrypt::RsaKey::load(path));
    // A key that holds only its public part counts as no private key.
    if (!key || key->isPublicOnly())
        return QByteArray();
    return key->privateKeyData(OpenSSLCrypt::RsaKey::Der);
}

QString KeyReaderPlugin::pluginName() const
{
    return QLatin1String(KeyReaderPluginName);
}

int KeyReaderPlugin::typeCode() const
{
    return 50;
}
