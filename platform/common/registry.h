#pragma once

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/abstracthttpclient.h>
#include <common/abstractsetting.h>
#include <common/instanceholder.h>

#include <QSharedPointer>
#include <QString>

// The shared registry's objects by type, over the names the program puts
// them under. Each is null while nothing of that type is registered.
namespace Registry {

// The object under name cast to T: null when absent or of another type.
template <class T>
QSharedPointer<T> object(const QString &name)
{
    return InstanceHolder::instance()->getAs<T>(name);
}

inline QSharedPointer<AbstractDb> database()
{
    return object<AbstractDb>(QStringLiteral("database"));
}

inline QSharedPointer<AbstractSetting> settings()
{
    return object<AbstractSetting>(QStringLiteral("settings"));
}

inline QSharedPointer<AbstractHttpClient> httpClient()
{
    return object<AbstractHttpClient>(QStringLiteral("httpclient"));
}

inline QSharedPointer<AbstractHandler> handler()
{
    return object<AbstractHandler>(QStringLiteral("handler"));
}

} // namespace Registry
