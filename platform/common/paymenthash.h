#pragma once

#include <common/attribute.h>

#include <QDateTime>
#include <QList>
#include <QString>

// Builds the payment hash from the payment's values as they survive being
// stored as text. Used by Utillity only.
class PaymentHash
{
public:
    struct FieldPart {
        QString name;
        QString type;
        QString value;
    };

    static QString make(qint64 ptId, qint32 userId, const QString &providerId, const QList<FieldPart> &fields,
                        double amount, double commission, const QDateTime &time);
    static bool matches(const QString &stored, const QString &computed);
};
