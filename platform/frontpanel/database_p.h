#pragma once

#include <common/abstractdb.h>
#include <common/instanceholder.h>

// The registry's database, asked for at each use so that the widgets follow
// whatever object the registry holds; null when there is none.
inline AbstractDb *frontPanelDatabase()
{
    return InstanceHolder::instance()->getAs<AbstractDb>(QStringLiteral("database")).data();
}

// The active operator's currency, -1 when unknown.
inline int frontPanelCurrency(AbstractDb *db)
{
    return db ? db->getActiveUserCurrencyId() : -1;
}
