#pragma once

#include <common/group.h>
#include <common/provider.h>

#include <QList>
#include <QStringList>

// The ids of a provider or group list, in its order: what the catalogue
// tests compare.
namespace CatalogueIds {

inline QStringList ids(const ProviderList& providers)
{
    QStringList result;
    for (const Provider& p : providers)
        result << p.providerId;
    return result;
}

inline QList<int> ids(const GroupList& groups)
{
    QList<int> result;
    for (const Group& group : groups)
        result << group.groupId;
    return result;
}

} // namespace CatalogueIds
