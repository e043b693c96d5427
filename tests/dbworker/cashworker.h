#pragma once

#include <dbworker/sqlitewrk.h>

#include <QHash>
#include <QSqlDatabase>
#include <QString>
#include <QStringList>

// A worker whose providers' payment schemes and rates are set by the test, so
// that the cash box's money-transfer and currency rules can be shown without a
// provider catalogue. Everything else is the real worker.
class CashWorker : public SQLiteWrk
{
public:
    using SQLiteWrk::getProviderPaymentSchemas;
    using SQLiteWrk::registerCashForPayment;

    void setSchemes(const QString &providerId, const QStringList &schemes) { m_schemes[providerId] = schemes; }
    void setRate(const QString &providerId, const Rate &rate) { m_rates[providerId] = rate; }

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

    Rate getRate(QString providerId, qint32) override { return m_rates.value(providerId); }

    // Stores a payment of `amount` (commission included, gateway currency)
    // as a payment process does; -1 when the store failed.
    qlonglong pay(const QString &providerId, double amount, qint32 userId, double commission = 0,
                  const FieldShortInfoList &serviceFields = FieldShortInfoList(), qlonglong parentPtId = 0,
                  qint32 parentUserId = 0, bool onlyCheck = false)
    {
        Provider provider;
        provider.providerId = providerId;
        return addPayment(provider, serviceFields, amount, commission, userId, false, PaymentStateCode::PsPrepared,
                          PaymentResultCode::Success, onlyCheck, QString(), parentPtId, parentUserId);
    }

    QSqlDatabase base() const { return QSqlDatabase::database(QStringLiteral("base"), false); }

private:
    QHash<QString, QStringList> m_schemes;
    QHash<QString, Rate> m_rates;
};
