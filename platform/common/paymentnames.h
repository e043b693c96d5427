#pragma once

#include <common/common_global.h>

#include <QCoreApplication>
#include <QHash>
#include <QString>

class AbstractDb;

// How the operator is told of operators and their payments, wherever they
// are named: an operator by his login, by his id only while his account is
// not stored; a payment by its number, another operator's than the one
// signed in with that operator, since numbers repeat across operators:
// "No. 12", "No. 12 of operator anna".
class COMMON_EXPORT PaymentNames
{
    Q_DECLARE_TR_FUNCTIONS(PaymentNames)

public:
    // The operator signed in now; no other login known yet.
    static PaymentNames read(AbstractDb* db);
    // An operator as every notice names him.
    static QString operatorName(qint32 userId, const QString& login);
    // The same, his login read from the database: for the cash box's
    // documents, which name the signed-in operator too.
    static QString operatorName(AbstractDb* db, qint32 userId);

    // Reads the login of another operator than the one signed in, unless
    // it is known already.
    void learn(AbstractDb* db, qint32 userId);

    QString payment(qlonglong ptId, qint32 userId) const;
    QString operatorName(qint32 userId) const;
    qint32 signedIn() const { return m_signedIn; }

private:
    qint32 m_signedIn = 0;
    QHash<qint32, QString> m_logins;
};
