#pragma once

#include <common/common_global.h>

#include <QHash>
#include <QObject>
#include <QSharedPointer>
#include <QString>
#include <QStringList>

// The process-wide registry of shared objects by name. Nothing is ever
// removed: a name, once put, stays (possibly with a null object, so that a
// plug-in that failed to load is not tried again). Used from the GUI thread.
class COMMON_EXPORT InstanceHolder
{
public:
    static InstanceHolder *instance();

    // Stores the object under the name; a second put under a name replaces
    // the object it holds.
    void put(const QString &name, QSharedPointer<QObject> object);
    bool haveName(const QString &name) const;
    // The object under the name; null for an absent name.
    QSharedPointer<QObject> get(const QString &name) const;
    // The object cast to the interface T; null when absent or of another type.
    template <class T>
    QSharedPointer<T> getAs(const QString &name) const
    {
        return get(name).template dynamicCast<T>();
    }
    QStringList names() const;

private:
    InstanceHolder() = default;
    Q_DISABLE_COPY(InstanceHolder)

    QHash<QString, QSharedPointer<QObject>> m_objects;
};
