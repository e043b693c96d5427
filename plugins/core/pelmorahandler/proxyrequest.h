#pragma once

#include <common/command.h>

#include <QString>

// One request recorded by the relay.
struct ProxyRequest
{
    Command command;
    QString url;
    QString body;   // empty for a GET
    bool isPost = true;

    // Same command id and same command type.
    bool matches(const Command &other) const;
    bool matches(const ProxyRequest &other) const;
};
