#pragma once

#include "defaultexception.h"

// A process could not be made from a plug-in name.
class CreateProcessException : public DefaultException
{
public:
    explicit CreateProcessException(const QString& message)
        : DefaultException(message)
    {
    }
};
