#include "authinfo.h"

#include <common/userinfo.h>
#include <common/utillity.h>
#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QTimeZone>

using OpenSSLCrypt::RsaKey;

namespace {

const QString ClientKind = QStringLiteral("client3");

QDomElement textElement(QDomDocument& doc, const QString& name, const QString& text)
{
    QDomElement element = doc.createElement(name);
    element.appendChild(doc.createTextNode(text));
    return element;
}

void warn(const char* function, const QString& text)
{
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->warn(Log4Qt::logMessage(function, text));
}

} // namespace

AuthInfo::AuthInfo()
    : client(ClientKind)
{
}

AuthInfo::AuthInfo(const UserInfo& user)
    : pointId(user.pointId)
    , userId(user.userId)
    , login(user.login)
    , password(user.password)
    , signType(user.signType)
    , client(ClientKind)
    , privateKey(user.privateKey)
    , publicKey(user.publicKey)
    , passPhrase(user.passPhrase)
    , timeZone(QString::fromUtf8(QTimeZone::systemTimeZoneId()))
    , machineKey(Utillity::getMachineKey())
    , key(RsaKey::load(user.privateKey))
{
}

QDomElement AuthInfo::getXML(QDomDocument& doc) const
{
    QDomElement header = doc.createElement(QStringLiteral("header"));

    QDomElement point = textElement(doc, QStringLiteral("point"), QString::number(pointId));
    point.setAttribute(QStringLiteral("serial"), machineKey);
    header.appendChild(point);
    header.appendChild(textElement(doc, QStringLiteral("login"), login));
    header.appendChild(textElement(doc, QStringLiteral("password"), password));
    header.appendChild(sign(doc));

    QDomElement clientElement = textElement(doc, QStringLiteral("client"), client);
    if (!timeZone.isEmpty())
        clientElement.setAttribute(QStringLiteral("timezone"), timeZone);
    header.appendChild(clientElement);
    return header;
}

QDomElement AuthInfo::sign(QDomDocument& doc) const
{
    QDomElement signature = doc.createElement(QStringLiteral("signature"));
    if (!key) {
        warn(Q_FUNC_INFO,
             QStringLiteral("No signing key: \"%1\" could not be read as a key; the request "
                            "goes unsigned")
                 .arg(privateKey));
        signature.setAttribute(QStringLiteral("type"), QString());
        return signature;
    }

    QString type;
    QByteArray bytes;
    const QByteArray data = RsaKey::toWin1251(signData);
    switch (key->size()) {
    case RsaKey::Bits1024:
        type = QStringLiteral("rsa_md5_base64_rev");
        bytes = key->signWithSwap(data, RsaKey::Md5);
        break;
    case RsaKey::Bits4096:
        type = QStringLiteral("rsa_sha512_base64");
        bytes = key->sign(data, RsaKey::Sha512);
        break;
    case RsaKey::OtherBits:
        warn(Q_FUNC_INFO,
             QStringLiteral("The key in \"%1\" is neither 1024 nor 4096 bits long; the request "
                            "goes unsigned")
                 .arg(privateKey));
        signature.setAttribute(QStringLiteral("type"), QString());
        return signature;
    }

    signature.setAttribute(QStringLiteral("type"), type);
    if (key->isPublicOnly())
        warn(Q_FUNC_INFO,
             QStringLiteral("\"%1\" holds only a public key; the signature is left empty")
                 .arg(privateKey));
    else if (bytes.isEmpty())
        warn(Q_FUNC_INFO, QStringLiteral("Signing with the key in \"%1\" failed").arg(privateKey));
    signature.appendChild(doc.createTextNode(QString::fromLatin1(bytes.toBase64())));
    return signature;
}
