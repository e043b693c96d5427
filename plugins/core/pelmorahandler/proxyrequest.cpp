/*
 * Matches recorded requests by command id and type, ignoring address and body.
 */
#include "proxyrequest.h"

bool ProxyRequest::matches(const Command &other) const
{
    return command.id == other.id && command.type == other.type;
}

bool ProxyRequest::matches(const ProxyRequest &other) const
{
    return matches(other.command);
}
