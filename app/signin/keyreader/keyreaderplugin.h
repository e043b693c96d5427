#pragma once

#include "privatekeyreader.h"

#include <plugincore/iplugin.h>

#include <QObject>

// The root object of the plug-in "keyreader": reads operators' key files
// through the program's own copy of the key class.
class KeyReaderPlugin : public QObject, public PluginsSystem::IPlugin, public PrivateKeyReader
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "keyreader.json")
    Q_INTERFACES(PluginsSystem::IPlugin PrivateKeyReader)

public:
    explicit KeyReaderPlugin(QObject* parent = nullptr);

    QByteArray privateKeyDer(const QString& path) const override;

    QString pluginName() const override;
    int typeCode() const override;
};
