#pragma once

#include "defaultexception.h"

// The current process refused to stop.
class StopProcessException : public DefaultException
{
public:
    explicit StopProcessException(const QString& message)
        : DefaultException(message)
    {
    }
};
