/*
 * Holds one list of providers in memory and answers each look-up by walking it from the front, so
 * the first match in held order wins and callers get copies. The caller's filter decides last,
 * after any test on id, group or scheme. A refresh runs through a signal: updateDataSource() sends
 * out a callback, the listener calls it with the result, and a success reloads the list. The same
 * reload fills the list at construction.
 */
#include "providerrepository.h"

#include <common/abstractdb.h>
#include <logging/personaldata.h>
#include <plugincore/pluginsmanager.h>

#include <QPointer>
#include <QSet>

namespace {

const int activeOperator = -1;

} // namespace

ProviderRepository::ProviderRepository(AbstractDb* db, QObject* parent)
    : QObject(parent)
    , m_db(db)
{
    reloadDataSource();
    // Read once, here: reloadDataSource() refreshes the providers but not the schemes.
    m_paySchemes = PluginsSystem::PluginsManager::instance()->findWithType(QStringLiteral("payscheme"));
}

bool ProviderRepository::hasPayScheme(const QString& scheme) const
{
    return m_paySchemes.contains(scheme, Qt::CaseInsensitive);
}

ProviderList ProviderRepository::getProviderList(const ProviderFilter& filter) const
{
    ProviderList result;
    for (const Provider& provider : m_providers) {
        if (filter(provider))
            result.append(provider);
    }
    return result;
}

ProviderList ProviderRepository::getProviderList(int groupId, const ProviderFilter& filter) const
{
    ProviderList result;
    for (const Provider& provider : m_providers) {
        // The group is tested first, so the filter is not run for providers outside it.
        if (provider.inGroup(groupId) && filter(provider))
            result.append(provider);
    }
    return result;
}

GroupList ProviderRepository::getGroupList(const ProviderFilter& filter) const
{
    GroupList result;
    QSet<int> seen;
    for (const Provider& provider : m_providers) {
        if (!filter(provider))
            continue;
        for (const Group& group : provider.groups) {
            // Providers in groups 1, 2 and then 2, 3 give 1, 2, 3: the second provider's group 2
            // is skipped, and the first one's copy is kept.
            if (seen.contains(group.groupId))
                continue;
            seen.insert(group.groupId);
            result.append(group);
        }
    }
    return result;
}

Provider ProviderRepository::getProviderById(const QString& id, const ProviderFilter& filter) const
{
    for (const Provider& provider : m_providers) {
        // A provider with the right id that fails the filter does not end the search.
        if (provider.providerId.compare(id, Qt::CaseInsensitive) == 0 && filter(provider))
            return provider;
    }
    return Provider();
}

Provider ProviderRepository::getProviderByScheme(const QString& scheme, const ProviderFilter& filter) const
{
    for (const Provider& provider : m_providers) {
        if (provider.paySchemas.contains(scheme) && filter(provider))
            return provider;
    }
    return Provider();
}

bool ProviderRepository::increasePriority(const Provider& provider)
{
    // Taken by reference so that the held entry changes, not a copy; the caller's provider keeps
    // its old priority, and the next reload replaces the raised one.
    for (Provider& held : m_providers) {
        if (held.providerId == provider.providerId) {
            ++held.priority;
            return true;
        }
    }
    return false;
}

void ProviderRepository::updateDataSource()
{
    // The listener may keep the callback past this repository's life.
    QPointer<ProviderRepository> self(this);
    const std::function<void(bool)> callback = [self](bool result) {
        if (!self)
            return;
        // Reloaded before the signal, so a directly connected slot already reads the new list;
        // after a failure the old list stays.
        if (result)
            self->reloadDataSource();
        emit self->dataSourceUpdated(result);
    };
    emit dateSourceUpdateRequested(callback);
}

void ProviderRepository::reloadDataSource()
{
    // Without a database the list becomes empty, and look-ups then return default providers.
    m_providers = m_db ? m_db->getProviderList(activeOperator) : ProviderList();
    // A gateway that names a provider in its answer, by its name or its id,
    // tells no customer's value; nor does a request that sends a list
    // field's entry, as the catalogue writes it.
    QStringList words;
    for (const Provider& provider : qAsConst(m_providers)) {
        words << provider.name << provider.providerId;
        for (const Field& field : provider.fields) {
            for (const Attribute& entry : field.variants)
                words << entry.name << entry.value;
        }
    }
    Log4Qt::PersonalData::setOwnWords(words);
}
