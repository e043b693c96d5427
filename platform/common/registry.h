#pragma once

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/abstracthttpclient.h>
#include <common/abstractsetting.h>
#include <common/instanceholder.h>
#include <common/settingkey.h>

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

// The setting's value; empty while no settings object is registered.
inline QString setting(SettingKey::Id id)
{
    const QSharedPointer<AbstractSetting> values = settings();
    return values ? values->getValue(id) : QString();
}

inline QSharedPointer<AbstractHttpClient> httpClient()
{
    return object<AbstractHttpClient>(QStringLiteral("httpclient"));
}

inline QSharedPointer<AbstractHandler> handler()
{
    return object<AbstractHandler>(QStringLiteral("handler"));
}

// The handler as a plain object, for reaching its signals by their signature
// texts: whatever object is registered under "handler" and has them.
inline QSharedPointer<QObject> handlerObject()
{
    return object<QObject>(QStringLiteral("handler"));
}

} // namespace Registry
