#include <common/instanceholder.h>

InstanceHolder *InstanceHolder::instance()
{
    // Never destroyed: the registered objects include widgets and database
    // connections, which must not be torn down after the application object.
    static InstanceHolder *holder = new InstanceHolder;
    return holder;
}

void InstanceHolder::put(const QString &name, QSharedPointer<QObject> object)
{
    m_objects.insert(name, object);
}

bool InstanceHolder::haveName(const QString &name) const
{
    return m_objects.contains(name);
}

QSharedPointer<QObject> InstanceHolder::get(const QString &name) const
{
    return m_objects.value(name);
}

QStringList InstanceHolder::names() const
{
    return m_objects.keys();
}
