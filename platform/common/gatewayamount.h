#pragma once

#include <common/common_global.h>

#include <QString>
#include <QStringList>

// A money amount as the gateway writes it, read once into whole kopecks:
// plain digits, with or without a point and one or two digits after it
// ("1500", "1500.5", "1500.05"); blanks around it are ignored. Anything
// else is no amount: a sign, an exponent, a comma, a fraction of a kopeck,
// more whole digits than an amount has ("-5", "1e3", "1500,00",
// "1500.135"). An answer that gives the same amount more than once is read
// only when every text reads as one and the same amount.
class COMMON_EXPORT GatewayAmount
{
public:
    // Not read: nothing came.
    GatewayAmount() = default;

    static GatewayAmount read(const QString &text);
    static GatewayAmount read(const QStringList &texts);
    // An amount read before and kept in kopecks.
    static GatewayAmount ofCents(qint64 cents);

    bool isRead() const { return m_read; }
    // 0 when not read.
    qint64 cents() const { return m_cents; }
    // The amount exact to the kopeck; 0 when not read.
    double value() const;
    // How many texts came.
    int textCount() const { return m_texts.size(); }
    // The texts that came, as the operator is shown them: each in quotes,
    // cut short when too long for a message, parted by commas.
    QString cameAs() const;

private:
    bool m_read = false;
    qint64 m_cents = 0;
    QStringList m_texts;
};
