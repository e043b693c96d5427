#pragma once

#include <plugincore/iplugin.h>

#include <QByteArray>
#include <QObject>
#include <QString>

// Root object of the "operatorkey" plug-in: reads an operator's key file as
// sign-in needs it. The program calls it by name (Q_INVOKABLE), so no header
// of the plug-in is shared.
class OperatorKeyPlugin : public QObject, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "operatorkey.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit OperatorKeyPlugin(QObject* parent = nullptr);

    // The private key of the file (PEM when its suffix is "pem", else DER)
    // in DER form; empty when the file holds no private key.
    Q_INVOKABLE QByteArray privateKeyData(const QString& keyPath) const;

    QString pluginName() const override;
    int typeCode() const override;
};
