#pragma once

#include <logging/logging_global.h>

#include <QString>

namespace Log4Qt {

class LoggingEvent;

// Turns an event into the text an appender writes, line end included.
class LOGGING_EXPORT Layout
{
public:
    virtual ~Layout();

    virtual QString format(const LoggingEvent &event) const = 0;
};

} // namespace Log4Qt
