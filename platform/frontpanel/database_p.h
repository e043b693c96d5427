#pragma once

#include <common/abstractdb.h>
#include <common/findedpayment.h>
#include <common/registry.h>

// The widgets ask the registry for the database at each use, so that they
// follow whatever object it holds.

// The active operator's currency, -1 when unknown.
inline int frontPanelCurrency(const QSharedPointer<AbstractDb> &db)
{
    return db ? db->getActiveUserCurrencyId() : -1;
}

// What an operator reads as a payment's provider: the name kept with the
// payment, else the catalogue's name, else the bare id.
inline QString frontPanelProviderName(const FindedPayment &payment)
{
    if (!payment.providerTitle.isEmpty())
        return payment.providerTitle;
    const QSharedPointer<AbstractDb> db = Registry::database();
    const QString name = db ? db->getProvider(payment.providerId, -1).name : QString();
    return name.isEmpty() ? payment.providerId : name;
}
