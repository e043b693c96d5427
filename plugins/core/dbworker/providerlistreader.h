#pragma once

#include <common/provider.h>

#include <QHash>
#include <QSqlDatabase>
#include <QString>

#include <functional>

class QSqlQuery;

// One operator's catalogue read table by table, a statement per table, for
// the provider list: each provider is put together exactly as
// SQLiteWrk::getProvider puts it together from its own statements. Only
// providers of the plain shape are made here; one without a provider row or
// with several, and an active one without a commission, are left to
// getProvider, which reads and logs them on their own.
class ProviderListReader
{
public:
    ProviderListReader(const QSqlDatabase &catalogue, const QSqlDatabase &users);

    // False when the operator is unknown or a statement failed: then nothing
    // was made.
    bool read(qint32 userId);
    // The provider made for the id; null when it is left to getProvider.
    const Provider *provider(const QString &providerId) const;

private:
    using RowHandler = std::function<void(Provider &provider, const QSqlQuery &query)>;

    bool readOperatorCurrency(qint32 userId, int &currencyId);
    bool readProviders(qint32 userId);
    // Runs the statement and hands every row to onRow with the provider its
    // column idColumn names, when that provider is being made.
    bool forEachRow(const QString &statement, const QVariantList &values, int idColumn, const RowHandler &onRow);

    QSqlDatabase m_catalogue;
    QSqlDatabase m_users;
    QHash<QString, Provider> m_providers;
};
