#pragma once

#include <QSslCertificate>
#include <QSslKey>
#include <QTcpServer>

// A TLS listener on 127.0.0.1 with a self-signed certificate: it completes
// no request, it only lets a client meet a certificate it cannot trust.
class TlsServer : public QTcpServer
{
    Q_OBJECT

public:
    // Makes the certificate with the openssl tool in folder.
    bool start(const QString &folder);

protected:
    void incomingConnection(qintptr descriptor) override;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};
