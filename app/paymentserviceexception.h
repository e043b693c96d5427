#pragma once

#include "defaultexception.h"

// A payment action of the payment service failed.
class PaymentServiceException : public DefaultException
{
public:
    explicit PaymentServiceException(const QString& message)
        : DefaultException(message)
    {
    }
};
