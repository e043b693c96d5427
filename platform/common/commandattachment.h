#pragma once

#include <common/common_global.h>
#include <common/fieldlist.h>
#include <common/payment.h>

#include <QList>

#include <memory>

// Data a command carries in memory and the queue never stores: the payment
// of a payment command, the payments of a batch, the fields of an
// identification. Copies of a command share it; reset() releases this
// command's hold, and the data goes with the last holder.
class COMMON_EXPORT CommandAttachment
{
public:
    CommandAttachment() = default;
    explicit CommandAttachment(const Payment &payment);
    explicit CommandAttachment(const QList<Payment> &payments);
    explicit CommandAttachment(const FieldList &fields);

    bool isNull() const;
    explicit operator bool() const { return !isNull(); }

    // Each answers null unless the attachment holds that kind of data.
    Payment *payment() const;
    QList<Payment> *payments() const;
    FieldList *fields() const;

    void reset();

private:
    std::shared_ptr<Payment> m_payment;
    std::shared_ptr<QList<Payment>> m_payments;
    std::shared_ptr<FieldList> m_fields;
};
