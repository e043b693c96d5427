/*
 * Makes a short-lived RSA key and a self-signed certificate with the openssl command, loads both
 * and listens on a free loopback port. Each accepted connection then gets the server side of a TLS
 * handshake. start must succeed before a client connects, since incomingConnection gives every
 * socket the key and certificate loaded there.
 */
#include "tlsserver.h"

#include <QDir>
#include <QFile>
#include <QHostAddress>
#include <QProcess>
#include <QSslSocket>

bool TlsServer::start(const QString &folder)
{
    const QString keyPath = QDir(folder).filePath(QStringLiteral("tls.key"));
    const QString certificatePath = QDir(folder).filePath(QStringLiteral("tls.crt"));
    QProcess openssl;
    // The -nodes option leaves the key unencrypted, so QSslKey can read it without a pass phrase.
    openssl.start(QStringLiteral("openssl"),
                  { QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"),
                    QStringLiteral("rsa:2048"), QStringLiteral("-nodes"), QStringLiteral("-subj"),
                    QStringLiteral("/CN=127.0.0.1"), QStringLiteral("-days"), QStringLiteral("1"),
                    QStringLiteral("-keyout"), keyPath, QStringLiteral("-out"), certificatePath });
    if (!openssl.waitForFinished(-1) || openssl.exitCode() != 0)
        return false;
    QFile keyFile(keyPath);
    QFile certificateFile(certificatePath);
    if (!keyFile.open(QIODevice::ReadOnly) || !certificateFile.open(QIODevice::ReadOnly))
        return false;
    m_key = QSslKey(keyFile.readAll(), QSsl::Rsa);
    m_certificate = QSslCertificate(certificateFile.readAll());
    // Unreadable PEM text gives a null key or certificate, so it is caught before listening.
    return !m_key.isNull() && !m_certificate.isNull() && listen(QHostAddress::LocalHost);
}

void TlsServer::incomingConnection(qintptr descriptor)
{
    // The socket is not added to the pending connections; the server owns it as its parent until
    // it disconnects.
    auto *socket = new QSslSocket(this);
    if (!socket->setSocketDescriptor(descriptor)) {
        delete socket;
        return;
    }
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    connect(socket, &QSslSocket::disconnected, socket, &QObject::deleteLater);
    socket->startServerEncryption();
}
