#pragma once

#include "providerfilter.h"

#include <common/group.h>
#include <common/provider.h>

#include <QMetaType>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class AbstractDb;

// The signed-in operator's providers as the database gives them, held in
// memory, and the names of the installed payment-scheme plug-ins. Answers the
// main window's and the payment service's questions through filters, and asks
// for a catalogue refresh from the gateway, reloading when it succeeded.
class ProviderRepository : public QObject
{
    Q_OBJECT

public:
    // Loads the providers and reads the installed schemes once.
    explicit ProviderRepository(AbstractDb* db, QObject* parent = nullptr);

    // Whether a "payscheme" plug-in of that name is registered, case ignored.
    bool hasPayScheme(const QString& scheme) const;
    // The held providers that pass the filter, in held order.
    ProviderList getProviderList(const ProviderFilter& filter) const;
    // The same, of one group only.
    ProviderList getProviderList(int groupId, const ProviderFilter& filter) const;
    // The groups of the providers that pass the filter, each once, in the
    // order of their first appearance.
    GroupList getGroupList(const ProviderFilter& filter) const;
    // The first provider of that id (case ignored) passing the filter; a
    // default provider (empty id) when there is none.
    Provider getProviderById(const QString& id, const ProviderFilter& filter) const;
    // The first provider listing that scheme (case kept) passing the filter;
    // a default provider when there is none.
    Provider getProviderByScheme(const QString& scheme, const ProviderFilter& filter) const;
    // Raises the held priority of the provider of that id by one, in memory
    // only; false when no such provider is held.
    bool increasePriority(const Provider& provider);

signals:
    // A requested refresh has ended with that result.
    void dataSourceUpdated(bool result);
    // The listener runs the catalogue update and then calls callback once
    // with its result.
    void dateSourceUpdateRequested(std::function<void(bool)> callback);

public slots:
    // Asks for a catalogue refresh; the answer comes by dataSourceUpdated.
    void updateDataSource();

private:
    void reloadDataSource();

    AbstractDb* m_db;
    ProviderList m_providers;
    QStringList m_paySchemes;
};

Q_DECLARE_METATYPE(std::function<void(bool)>)
