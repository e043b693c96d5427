#pragma once

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

namespace OpenSSLCrypt {
class RsaKey;
}

namespace TestSupport {

// A gateway request as the gateway reads it: the header, the command
// element, and the signed text rebuilt from the command element and the
// GUID by the gateway's own rules (not by the client library's builders), so
// that a signature check really checks what the client sent.
class SignedRequest
{
public:
    // False for a text that is not a request envelope with a header and one
    // command element; error() tells why.
    bool parse(const QByteArray &body);
    QString error() const { return m_error; }

    // The command element's name ("balance", "check", "batch"...).
    QString commandName() const { return m_command.tagName(); }
    QDomElement command() const { return m_command; }

    // The command's sign text followed by the GUID; empty for a command the
    // gateway does not know.
    QString signedText() const;
    // The signature checked with the operator's public key: MD5 with the
    // bytes reversed or SHA-512, as its type says, over the signed text in
    // Windows-1251.
    bool verify(const OpenSSLCrypt::RsaKey &key) const;

    QString guid;
    int pointId = 0;
    QString serial;
    QString login;
    QString password;
    QString signatureType;
    QString signature;
    bool hasDisposableCode = false;
    QString disposableCode;
    QString client;
    QString timeZone;

private:
    QDomDocument m_document;
    QDomElement m_command;
    QString m_error;
};

} // namespace TestSupport
