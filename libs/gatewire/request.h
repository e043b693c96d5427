#pragma once

#include <gatewire/authinfo.h>
#include <gatewire/gatewire_global.h>

#include <QString>

class AbstractCommand;

// One signed gateway request: the operator's header and one command. It
// lives for one exchange and owns its command.
class GATEWIRE_EXPORT Request
{
public:
    explicit Request(const AuthInfo& authInfo);
    ~Request();

    Request(const Request&) = delete;
    Request& operator=(const Request&) = delete;

    // Makes a new random GUID: 36 lower-case characters without braces.
    void genGUID();
    // The request owns the command from now on.
    void setCommand(AbstractCommand* command);
    // True when a command is set; nothing is sent otherwise.
    bool isCorrect() const;

    // The command's sign text followed by the GUID; empty without a command.
    QString getSign() const;
    // The whole signed document; empty without a command.
    QString getXML();

    // The namespace the root element carries.
    static QString schemaNamespace();

    QString guid;
    AuthInfo authInfo;
    AbstractCommand* command = nullptr;
};
