/*
 * Gives the HTTP client its plug-in name and type code, nothing more.
 */
#include "httpclientplugin.h"

HttpClientPlugin::HttpClientPlugin(QObject *parent)
    : HttpClient(parent)
{
}

QString HttpClientPlugin::pluginName() const
{
    return QStringLiteral("httpclient");
}

int HttpClientPlugin::typeCode() const
{
    return 20;
}
