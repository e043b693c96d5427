/*
 * Gives the request tests a fixed operator record, readers for parts of a request document and a
 * signature check. canonical() flattens an element into one line, so that a test can compare a
 * whole layout with a single string. verifyWithOpenssl() undoes the encoding named in the
 * signature's type and leaves the verdict to the openssl tool.
 */
#include "requestfixture.h"

#include "opensslcli.h"

#include <QDomNamedNodeMap>
#include <QStringList>
#include <QTextCodec>

#include <algorithm>

namespace RequestFixture {

const QString Password = QStringLiteral("Pa55-secret");

UserInfo user(const QString& keyPath)
{
    UserInfo info;
    info.userId = 5;
    info.pointId = 77;
    info.login = QStringLiteral("operator");
    info.password = Password;
    info.passPhrase = QStringLiteral("phrase-secret");
    info.signType = QStringLiteral("rsa");
    // Only the path goes into the record; the key file is not read here.
    info.privateKey = keyPath;
    info.publicKey = QStringLiteral("public-key-field");
    return info;
}

QString canonical(const QDomElement& element)
{
    QString text = element.tagName();
    QStringList attributes;
    const QDomNamedNodeMap map = element.attributes();
    for (int i = 0; i < map.count(); ++i) {
        const QDomAttr attribute = map.item(i).toAttr();
        attributes << attribute.name() + QLatin1Char('=') + attribute.value();
    }
    // The attribute map promises no order, so sorting is what makes the text comparable between
    // runs.
    attributes.sort();
    if (!attributes.isEmpty())
        text += QLatin1Char('[') + attributes.join(QLatin1Char(',')) + QLatin1Char(']');

    // Child elements and text are collected apart, so text always ends up last: a field element
    // named account with the text 12345 becomes field[name=account]{12345}.
    QStringList children;
    QString content;
    for (QDomNode node = element.firstChild(); !node.isNull(); node = node.nextSibling()) {
        if (node.isElement())
            children << canonical(node.toElement());
        else if (node.isText())
            content += node.nodeValue();
    }
    if (!children.isEmpty())
        text += QLatin1Char('(') + children.join(QLatin1Char(',')) + QLatin1Char(')');
    if (!content.isEmpty())
        text += QLatin1Char('{') + content + QLatin1Char('}');
    return text;
}

QDomElement commandElement(const QDomDocument& doc)
{
    // Found by position and not by name, so it relies on the header being the first child element.
    return doc.documentElement().firstChildElement().nextSiblingElement();
}

QDomElement headerChild(const QDomDocument& doc, const QString& name)
{
    return doc.documentElement().firstChildElement(QStringLiteral("header")).firstChildElement(name);
}

bool verifyWithOpenssl(const QString& folder, const QString& keyPath, const QDomDocument& doc,
                       const QString& signedText)
{
    const QDomElement signature = headerChild(doc, QStringLiteral("signature"));
    const QString type = signature.attribute(QStringLiteral("type"));
    QByteArray bytes = QByteArray::fromBase64(signature.text().toLatin1());
    QString digest;
    if (type == QLatin1String("rsa_md5_base64_rev")) {
        // This type carries the signature bytes back to front; openssl expects them in their
        // normal order.
        std::reverse(bytes.begin(), bytes.end());
        digest = QStringLiteral("md5");
    } else if (type == QLatin1String("rsa_sha512_base64")) {
        digest = QStringLiteral("sha512");
    } else {
        return false;
    }
    // The signature covers encoded bytes, so the text must be encoded as it was for signing or
    // non-ASCII letters would not verify.
    const QByteArray data = QTextCodec::codecForName("Windows-1251")->fromUnicode(signedText);
    return OpensslCli::verify(folder, keyPath, digest, data, bytes);
}

} // namespace RequestFixture
