#pragma once

#include <QMetaEnum>
#include <QString>

// Key text conversions of the enumerations registered with Q_ENUM.
// Stored data and gateway replies carry the key texts; a key or number that
// names no enumerator reads as the enumerator declared last, which every
// enumeration of this library keeps neutral (no success, no complete state).
class EnumKeys
{
public:
    template <typename E>
    static QString key(E value)
    {
        return QString::fromLatin1(QMetaEnum::fromType<E>().valueToKey(int(value)));
    }

    template <typename E>
    static E last()
    {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        return E(meta.value(meta.keyCount() - 1));
    }

    template <typename E>
    static E fromKey(const QString &key, bool *known = nullptr)
    {
        const QMetaEnum meta = QMetaEnum::fromType<E>();
        bool ok = false;
        int value = -1;
        // Only plain enumerator names count: no scoped names, no numbers, and no
        // NUL, which would cut the key short on its way to the meta-object.
        if (!key.isEmpty() && !key.contains(QLatin1Char(':')) && !key.contains(QChar(0)))
            value = meta.keyToValue(key.toLatin1().constData(), &ok);
        if (known)
            *known = ok;
        return ok ? E(value) : last<E>();
    }

    template <typename E>
    static E fromNumber(int number, bool *known = nullptr)
    {
        const bool ok = QMetaEnum::fromType<E>().valueToKey(number) != nullptr;
        if (known)
            *known = ok;
        return ok ? E(number) : last<E>();
    }
};
