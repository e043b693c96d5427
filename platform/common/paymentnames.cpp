/*
 * Names payments and operators for display. read() fixes who is signed in, learn() caches other
 * logins, and payment() then works from that cache alone, so a login not learned beforehand shows
 * as the operator's id.
 */
#include "paymentnames.h"

#include "abstractdb.h"
#include "userinfo.h"

PaymentNames PaymentNames::read(AbstractDb* db)
{
    PaymentNames names;
    if (db)
        names.m_signedIn = db->getActiveUserId();
    return names;
}

QString PaymentNames::operatorName(qint32 userId, const QString& login)
{
    return login.isEmpty() ? QString::number(userId) : login;
}

QString PaymentNames::operatorName(AbstractDb* db, qint32 userId)
{
    UserInfo user;
    return operatorName(userId, db && db->getUserInfo(userId, user) ? user.login : QString());
}

void PaymentNames::learn(AbstractDb* db, qint32 userId)
{
    if (!db || userId == m_signedIn || m_logins.contains(userId))
        return;
    UserInfo user;
    // An empty login is cached as well when the account is not found, so contains() prevents a
    // second lookup.
    m_logins.insert(userId, db->getUserInfo(userId, user) ? user.login : QString());
}

QString PaymentNames::payment(qlonglong ptId, qint32 userId) const
{
    if (userId == m_signedIn)
        return tr("No. %1").arg(ptId);
    // The login goes in last, so a "%1" inside it is not taken for a marker.
    return tr("No. %1 of operator %2").arg(ptId).arg(operatorName(userId));
}

QString PaymentNames::operatorName(qint32 userId) const
{
    return operatorName(userId, m_logins.value(userId));
}
