#pragma once

#include <common/abstractdb.h>
#include <common/findedpayment.h>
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

// What an operator reads as a payment's provider: the name kept with the
// payment, else the catalogue's name, else the bare id.
inline QString frontPanelProviderName(const FindedPayment &payment)
{
    if (!payment.providerTitle.isEmpty())
        return payment.providerTitle;
    AbstractDb *db = frontPanelDatabase();
    const QString name = db ? db->getProvider(payment.providerId, -1).name : QString();
    return name.isEmpty() ? payment.providerId : name;
}
