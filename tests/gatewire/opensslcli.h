#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The openssl command-line tool as an independent witness: it makes the
// test keys and checks the signatures our code produced.
namespace OpensslCli {

// Runs openssl with args; true on exit code 0. Output goes to *output.
bool run(const QStringList& args, QByteArray* output = nullptr);

// Makes a traditional (PKCS #1) PEM private key of the given size.
bool makeKey(const QString& path, int bits);

// Verifies an RSA PKCS #1 v1.5 signature over data with the public part of
// keyPath (extracted once, beside it); digest is "md5" or "sha512". The
// data and signature files are written into folder.
bool verify(const QString& folder, const QString& keyPath, const QString& digest,
            const QByteArray& data, const QByteArray& signature);

} // namespace OpensslCli
