/*
 * Passes the fixed event type to QEvent and keeps the page id beside it.
 */
#include "helprequestevent.h"

static_assert(HelpRequestEvent::HelpRequestType == 1001, "help requests travel as event type 1001");

HelpRequestEvent::HelpRequestEvent(int helpId)
    : QEvent(HelpRequestType)
    , m_helpId(helpId)
{
}

HelpRequestEvent::~HelpRequestEvent() = default;
