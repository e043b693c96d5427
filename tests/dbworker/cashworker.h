#pragma once

#include <dbworker/sqlitewrk.h>

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A worker whose providers' payment schemes are set by the test, so that the
// cash box's money-transfer rules can be shown without a provider catalogue.
// Everything else is the real worker.
class CashWorker : public SQLiteWrk
{
public:
    using SQLiteWrk::getProviderPaymentSchemas;
    using SQLiteWrk::registerCashForPayment;

    void setSchemes(const QString &providerId, const QStringList &schemes) { m_schemes[providerId] = schemes; }

    QStringList getProviderPaymentSchemas(const QString &providerId) override { return m_schemes.value(providerId); }

    // Every provider with one of the schemes (letter case ignored), as the
    // catalogue answers for the active operator.
    QStringList getProviderIdsByScheme(const QStringList &paySchemas, qint32) override
    {
        QStringList ids;
        for (auto it = m_schemes.cbegin(); it != m_schemes.cend(); ++it) {
            for (const QString &scheme : paySchemas) {
                if (it.value().contains(scheme, Qt::CaseInsensitive) && !ids.contains(it.key()))
                    ids.append(it.key());
            }
        }
        return ids;
    }

    QSqlDatabase base() const { return QSqlDatabase::database(QStringLiteral("base"), false); }

private:
    QHash<QString, QStringList> m_schemes;
};
