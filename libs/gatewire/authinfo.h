#pragma once

#include <gatewire/gatewire_global.h>
#include <gatewire/rsakey.h>

#include <QDomDocument>
#include <QDomElement>
#include <QSharedPointer>
#include <QString>

class UserInfo;

// The bound operator's gateway credentials with the loaded signing key. A
// value: every copy shares the one key object, which goes with the last copy.
class GATEWIRE_EXPORT AuthInfo
{
public:
    AuthInfo();
    // Reads the operator's key file every time.
    explicit AuthInfo(const UserInfo& user);

    // The request's "header" element.
    QDomElement getXML(QDomDocument& doc) const;
    // The "signature" element over signData: MD5 with the bytes reversed for
    // a 1024-bit key, SHA-512 for a 4096-bit key, empty otherwise.
    QDomElement sign(QDomDocument& doc) const;

    int pointId = 0;
    int userId = 0;
    QString login;
    QString password;
    // The text to sign, in the system's own encoding; signed as Windows-1251.
    QString signData;
    QString signType;
    QString client;
    QString privateKey;
    QString publicKey;
    QString passPhrase;
    QString timeZone;
    QString machineKey;
    QSharedPointer<OpenSSLCrypt::RsaKey> key;
};
