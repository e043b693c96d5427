#pragma once

#include "httpclient.h"

#include <plugincore/iplugin.h>

// Root object of the "httpclient" plug-in: the HTTP client itself.
class HttpClientPlugin : public HttpClient, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "httpclient.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    explicit HttpClientPlugin(QObject *parent = nullptr);

    QString pluginName() const override;
    int typeCode() const override;
};
