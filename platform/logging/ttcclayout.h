#pragma once

#include <logging/layout.h>
#include <logging/logging_global.h>

namespace Log4Qt {

// Time, thread, level and logger name in front of the message:
// "2026-03-05 10:15:00.123 [main] INFO DefaultLogger - text\n".
class LOGGING_EXPORT TTCCLayout : public Layout
{
public:
    enum DateFormat {
        NONE = 0,     // no time stamp
        ISO8601 = 1,  // 2026-03-05 10:15:00.123
        ABSOLUTE = 2, // 10:15:00.123
        DATE = 3      // 05 Mar 2026 10:15:00.123
    };

    explicit TTCCLayout(DateFormat dateFormat = ISO8601);

    DateFormat dateFormat() const { return m_dateFormat; }
    void setDateFormat(DateFormat dateFormat) { m_dateFormat = dateFormat; }

    QString format(const LoggingEvent &event) const override;

private:
    DateFormat m_dateFormat;
};

} // namespace Log4Qt
