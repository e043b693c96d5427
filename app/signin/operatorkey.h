#pragma once

#include <QByteArray>
#include <QString>

class QObject;

namespace PluginsSystem {
class PluginsManager;
}

// An operator's key file as sign-in reads it: through the plug-in
// "operatorkey", which brings the cryptography library. The plug-in is loaded
// when a key is first read, not to show the sign-in window. GUI thread only.
class OperatorKey
{
public:
    static const char* const PluginName;

    explicit OperatorKey(PluginsSystem::PluginsManager* plugins);

    // Whether key files can be read: loads the plug-in when it is not loaded
    // yet; when it cannot be, the log says so.
    bool readable() const;
    // The private key of the file in DER form; empty when the file holds no
    // private key, or when key files cannot be read.
    QByteArray privateKeyData(const QString& keyPath) const;

private:
    QObject* reader() const;

    PluginsSystem::PluginsManager* m_plugins;
};
