#pragma once

#include <dbworker/sqlitewrk.h>

#include <common/utillity.h>

#include <QHash>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QString>
#include <QStringList>
#include <QVariant>

// The real worker with the provider catalogue answered by the test: the
// provider's rate, its payment schemes and the provider as the catalogue
// has it. Payments, states, look-ups and the cash box are the worker's own.
class PaymentWorker : public SQLiteWrk
{
public:
    void setDealerRate(const QString &providerId, double dealerRate) { m_dealerRates[providerId] = dealerRate; }
    void setSchemes(const QString &providerId, const QStringList &schemes) { m_schemes[providerId] = schemes; }
    void setCatalogueProvider(const Provider &provider) { m_providers[provider.providerId] = provider; }

    Rate getRate(QString providerId, qint32) override
    {
        Rate rate;
        rate.providerId = providerId;
        rate.dealerRate = m_dealerRates.value(providerId, 1.0);
        return rate;
    }
    QStringList getProviderPaymentSchemas(const QString &providerId) override { return m_schemes.value(providerId); }
    Provider getProvider(const QString &providerId, qint32) override { return m_providers.value(providerId); }

    // The worker's own connection to base.dat, for rows a test arranges.
    static QSqlDatabase base() { return QSqlDatabase::database(QStringLiteral("base"), false); }

    // Runs a statement with positional values on base.dat.
    static bool run(const QString &statement, const QVariantList &values = QVariantList())
    {
        QSqlQuery query(base());
        if (!query.prepare(statement))
            return false;
        for (const QVariant &value : values)
            query.addBindValue(value);
        return query.exec();
    }

private:
    QHash<QString, double> m_dealerRates;
    QHash<QString, QStringList> m_schemes;
    QHash<QString, Provider> m_providers;
};

namespace PaymentSamples {

inline Field field(const QString &name, const QString &value, const QString &type = QStringLiteral("text"))
{
    Field result;
    result.name = name;
    result.type = type;
    result.value = value;
    result.caption = name + QStringLiteral(" caption");
    return result;
}

inline FieldShortInfo serviceField(const QString &name, const QString &value,
                                   const QString &type = QStringLiteral("text"),
                                   const QString &caption = QString())
{
    FieldShortInfo result;
    result.name = name;
    result.value = value;
    result.type = type;
    result.caption = caption;
    return result;
}

inline Provider provider(const QString &id = QStringLiteral("mts"),
                         const QString &account = QStringLiteral("9161234567"))
{
    Provider result;
    result.providerId = id;
    result.name = QStringLiteral("Provider ") + id;
    result.fields.append(field(QStringLiteral("account"), account, QStringLiteral("number")));
    return result;
}

// A payment for `userId` of 100 with 2 commission, in the given state.
inline Payment payment(qint32 userId, PaymentStateCode::CodeId state = PaymentStateCode::PsPrepared,
                       bool onlyCheck = false, const Provider &to = provider())
{
    Payment result;
    result.userId = userId;
    result.provider = to;
    result.amount = 100;
    result.commission = 2;
    result.stateId = state;
    result.onlyCheck = onlyCheck;
    return result;
}

inline QString timeText(const QDateTime &time)
{
    return time.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
}

// Dates a stored payment back: posted and last changed that many seconds
// before `now`, with the hash made again for the new post date (the hash
// covers it), as if it had been stored then.
inline bool moveInTime(const Payment &stored, qlonglong ptId, const QDateTime &now, int postedAgo, int changedAgo)
{
    const QDateTime postDate = now.addSecs(-postedAgo);
    const QString hash = Utillity::getPaymentHash(ptId, stored.provider, stored.amount, stored.commission,
                                                  stored.userId, postDate);
    return PaymentWorker::run(
        QStringLiteral("UPDATE payTransaction SET postDate=?, stateUpdate=?, hash=? WHERE ptId=? AND userId=?"),
        {timeText(postDate), timeText(now.addSecs(-changedAgo)), hash, ptId, stored.userId});
}

} // namespace PaymentSamples
