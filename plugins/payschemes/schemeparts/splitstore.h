#pragma once

#include <common/payment.h>

#include <QCoreApplication>
#include <QList>
#include <QString>

#include <functional>

class AbstractPaymentProcess;

// Stores the pieces of one payment split by limits (an Itour contract, a
// deal) one after another, each printed as soon as it stands. A piece that
// cannot be stored ends the run there: the pieces before it stand, printed
// and on their way to the gateway, and the operator is told which they are,
// so that nobody takes their money again.
class SplitStore
{
    Q_DECLARE_TR_FUNCTIONS(SplitStore)

public:
    // Prints the receipt of a piece that stands (its payment number set).
    using PrintStored = std::function<void(const Payment&)>;

    // Stores every piece as a new payment, its receipt due (Payment::
    // receiptDue), in order, and prints each that stands; false at the first that could not be stored, logged under the
    // caller's signature.
    bool store(const QList<Payment>& pieces, const char* signature, const PrintStored& print);

    // The pieces that stand, in order.
    QList<Payment> stored() const;
    // What the operator reads after a store() that failed: the payment
    // numbers and amounts of the pieces that stand, printed and being sent,
    // and what was not paid; "Payment was not stored" when none stands.
    // Amounts in the process's dealer currency.
    QString failureText(const AbstractPaymentProcess& process) const;

private:
    QList<Payment> m_stored;
    QList<Payment> m_notStored;
};
