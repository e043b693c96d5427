#pragma once

#include <common/userinfo.h>

#include <QByteArray>
#include <QDomDocument>
#include <QDomElement>
#include <QString>

// What the request tests share: an operator record, a compact text form of
// elements to compare layouts with, and the openssl check of a request's
// signature.
namespace RequestFixture {

extern const QString Password;

// Operator 5 of point 77 signing with the key file at keyPath.
UserInfo user(const QString& keyPath);

// name[attribute=value,...](child,...){text}, attributes sorted by name,
// children in document order; the parts without content are left out.
QString canonical(const QDomElement& element);

// The command element of a serialised request (the root's second child).
QDomElement commandElement(const QDomDocument& doc);
QDomElement headerChild(const QDomDocument& doc, const QString& name);

// Verifies the signature element of doc over signedText (as Windows-1251)
// with the openssl tool, reading the digest and byte order from its type.
bool verifyWithOpenssl(const QString& folder, const QString& keyPath, const QDomDocument& doc,
                       const QString& signedText);

} // namespace RequestFixture
