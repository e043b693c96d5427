/*
 * Keeps one kind of data behind a shared pointer: each constructor copies its argument, and copies
 * of the attachment then see each other's changes to it.
 */
#include <common/commandattachment.h>

CommandAttachment::CommandAttachment(const Payment &payment)
    : m_payment(std::make_shared<Payment>(payment))
{
}

CommandAttachment::CommandAttachment(const QList<Payment> &payments)
    : m_payments(std::make_shared<QList<Payment>>(payments))
{
}

CommandAttachment::CommandAttachment(const FieldList &fields)
    : m_fields(std::make_shared<FieldList>(fields))
{
}

bool CommandAttachment::isNull() const
{
    // Tests the pointers only, so an attached empty list is not null.
    return !m_payment && !m_payments && !m_fields;
}

Payment *CommandAttachment::payment() const
{
    // Still owned by the attachment; callers must not delete it.
    return m_payment.get();
}

QList<Payment> *CommandAttachment::payments() const
{
    return m_payments.get();
}

FieldList *CommandAttachment::fields() const
{
    return m_fields.get();
}

void CommandAttachment::reset()
{
    m_payment.reset();
    m_payments.reset();
    m_fields.reset();
}
