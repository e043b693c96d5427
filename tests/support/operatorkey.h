#pragma once

#include <support/fakegateway/fakegateway.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace TestSupport {

// An operator's RSA key made by the openssl tool in files, as an operator
// gets one, and the gateway knowing its public part by login. keyFile is
// set once all of it is in place.
inline void makeOperatorKey(FakeGateway& gateway, const QTemporaryDir& files, const QString& login, QString* keyFile)
{
    const QString key = files.filePath(login + QStringLiteral("_private.pem"));
    QProcess openssl;
    openssl.start(QStringLiteral("openssl"), {"genrsa", "-traditional", "-out", key, "1024"});
    QVERIFY(openssl.waitForFinished(-1) && openssl.exitStatus() == QProcess::NormalExit && openssl.exitCode() == 0);
    QVERIFY(QDir().mkpath(files.filePath(QStringLiteral("keys"))));
    QVERIFY(QFile::copy(key, files.filePath(QStringLiteral("keys/%1.pem").arg(login))));
    gateway.setKeyFolder(files.filePath(QStringLiteral("keys")));
    *keyFile = key;
}

// The update files the start-up asks for: a newer version and its notes.
inline void serveUpdateFiles(FakeGateway& gateway)
{
    gateway.serveFile(QStringLiteral("/versions.xml"),
                      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<versions>\n"
                      "  <entry version=\"3.6.3\"><url>https://example.invalid/tellary-3.6.3</url></entry>\n"
                      "</versions>\n");
    gateway.serveFile(QStringLiteral("/changelog.txt"), "3.6.3\n");
}

} // namespace TestSupport
