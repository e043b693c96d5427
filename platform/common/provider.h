#pragma once

#include <common/commission.h>
#include <common/common_global.h>
#include <common/fieldlist.h>
#include <common/group.h>
#include <common/providertag.h>
#include <common/rate.h>

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

// A service provider as the operator sees it. Limits are in the gateway
// currency, the commission rule in the dealer currency.
class COMMON_EXPORT Provider
{
public:
    // Hint texts of the payment form, amounts converted to the dealer currency;
    // an amount and its currency are never parted at a line's end.
    QString getAmountText(int currencyId) const;
    QString getCommissionText(int currencyId) const;
    // An online check precedes payment when a tag flags "check": for an empty
    // scheme any tag counts, for a named one its own tags and the "default" ones.
    bool isCheck(const QString &scheme) const;
    // The scheme waits for the final state when a tag flags "final".
    bool isWaitForFinal() const;
    bool inGroup(int groupId) const;
    void appendField(const Field &field);
    QString getFields() const;     // debug text
    QString getCaption() const;    // the name, or the id when there is none
    void setFieldValue(const QString &name, const QString &value);

    QString providerId;
    GroupList groups;
    QString name;
    int currencyId = 643;
    bool active = false;
    double minAmount = 0;
    double maxAmount = 0;
    FieldList fields;
    QStringList paySchemas;
    ProviderTagList tags;
    Rate rate;
    int priority = 0;
    Commission commission;
};

typedef QList<Provider> ProviderList;

Q_DECLARE_METATYPE(Provider)
