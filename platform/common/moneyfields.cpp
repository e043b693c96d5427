/*
 * Keeps one process-wide list of scheme and field pairs, which declare extends and the isMoney
 * overloads search. The list's mutex is held for each single search or append, so threads may call
 * in parallel. mark copies the answers into a provider's fields, so a pair declared later does not
 * reach fields already marked.
 */
#include <common/moneyfields.h>

#include <common/provider.h>

#include <QList>
#include <QMutex>

namespace {

struct SchemeField {
    QString scheme;
    QString field;
};

// Each scheme with the fields it declared money.
struct Declared
{
    QMutex mutex;
    QList<SchemeField> fields;
};

Declared &declared()
{
    // Never deleted, so it outlasts static objects destroyed at exit.
    static Declared *instance = new Declared;
    return *instance;
}

} // namespace

void MoneyFields::declare(const QString &scheme, const QString &fieldName)
{
    // Asked before the lock is taken: isMoney locks the same non-recursive mutex and would
    // deadlock under it.
    if (isMoney(scheme, fieldName))
        return;
    Declared &all = declared();
    QMutexLocker locker(&all.mutex);
    all.fields.append({scheme, fieldName});
}

bool MoneyFields::isMoney(const QString &scheme, const QString &fieldName)
{
    Declared &all = declared();
    QMutexLocker locker(&all.mutex);
    for (const SchemeField &money : qAsConst(all.fields)) {
        if (scheme.compare(money.scheme, Qt::CaseInsensitive) == 0 && fieldName == money.field)
            return true;
    }
    return false;
}

bool MoneyFields::isMoney(const Provider &provider, const QString &fieldName)
{
    if (isMoney(provider.providerId, fieldName))
        return true;
    for (const QString &scheme : provider.paySchemas) {
        if (isMoney(scheme, fieldName))
            return true;
    }
    return false;
}

void MoneyFields::mark(Provider &provider)
{
    for (Field &field : provider.fields)
        field.money = isMoney(provider, field.name);
}
