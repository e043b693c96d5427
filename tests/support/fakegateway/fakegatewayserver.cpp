// The fake gateway as a program of its own, for the demo run and for trying
// the workstation by hand. It prints the gateway URL as its first line.

#include "fakegateway.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

bool fail(const QString &message)
{
    QTextStream(stderr) << "fakegateway-server: " << message << '\n';
    return false;
}

bool readFile(const QString &path, QByteArray *content)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return fail(QStringLiteral("cannot read %1").arg(path));
    *content = file.readAll();
    return true;
}

bool configure(const QCommandLineParser &parser, TestSupport::FakeGateway &gateway)
{
    if (parser.isSet(QStringLiteral("keys")))
        gateway.setKeyFolder(parser.value(QStringLiteral("keys")));
    for (const QString &pair : parser.values(QStringLiteral("key"))) {
        const int equals = pair.indexOf(QLatin1Char('='));
        QByteArray key;
        if (equals <= 0)
            return fail(QStringLiteral("--key wants LOGIN=FILE, not \"%1\"").arg(pair));
        if (!readFile(pair.mid(equals + 1), &key))
            return false;
        if (!gateway.addOperatorKey(pair.left(equals), key))
            return fail(QStringLiteral("no RSA key in %1").arg(pair.mid(equals + 1)));
    }
    for (const QString &pair : parser.values(QStringLiteral("password"))) {
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return fail(QStringLiteral("--password wants LOGIN=PASSWORD"));
        gateway.setOperatorPassword(pair.left(equals), pair.mid(equals + 1));
    }
    if (parser.isSet(QStringLiteral("catalogue"))) {
        QByteArray catalogue;
        QString error;
        if (!readFile(parser.value(QStringLiteral("catalogue")), &catalogue))
            return false;
        if (!gateway.setCatalogue(QString::fromUtf8(catalogue), &error))
            return fail(QStringLiteral("catalogue: %1").arg(error));
    }
    if (parser.isSet(QStringLiteral("files")))
        gateway.setFileFolder(parser.value(QStringLiteral("files")));
    if (parser.isSet(QStringLiteral("code")))
        gateway.setOneTimeCode(parser.value(QStringLiteral("code")));
    for (const QString &login : parser.values(QStringLiteral("require-code")))
        gateway.requireOneTimeCode(login);
    if (parser.isSet(QStringLiteral("status-queries")))
        gateway.setStatusQueriesBeforeCompletion(parser.value(QStringLiteral("status-queries")).toInt());
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakegateway-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A fake payment gateway on 127.0.0.1. Prints the gateway URL as its first line, then serves until "
        "it is stopped. Gateway requests are POSTs to any path; GETs are answered from --files."));
    parser.addHelpOption();
    parser.addOptions({
        { QStringLiteral("port"), QStringLiteral("Port to listen on (0, the default: chosen by the system)."),
          QStringLiteral("port"), QStringLiteral("0") },
        { QStringLiteral("keys"),
          QStringLiteral("Folder of operator keys \"<login>.pem\" or \"<login>.der\" (private or public), "
                         "read when a login first arrives."),
          QStringLiteral("folder") },
        { QStringLiteral("key"), QStringLiteral("An operator's key file (repeatable)."),
          QStringLiteral("login=file") },
        { QStringLiteral("password"),
          QStringLiteral("An operator's password: requests of that login are refused unless they carry its "
                         "digest (repeatable; without it any password is accepted)."),
          QStringLiteral("login=password") },
        { QStringLiteral("catalogue"),
          QStringLiteral("Catalogue file: a root element holding \"provlist\" and optionally \"comissions\" "
                         "and \"rates\"; \"{base}\" stands for the server address."),
          QStringLiteral("file") },
        { QStringLiteral("files"), QStringLiteral("Folder served to GET requests (versions.xml, logos, archives)."),
          QStringLiteral("folder") },
        { QStringLiteral("code"), QStringLiteral("The one-time code sent to operators (random when not given)."),
          QStringLiteral("code") },
        { QStringLiteral("require-code"),
          QStringLiteral("Refuse the operator's requests with code 7 until a one-time code came (repeatable)."),
          QStringLiteral("login") },
        { QStringLiteral("status-queries"),
          QStringLiteral("Status queries a payment stays in progress before it completes (0: at once)."),
          QStringLiteral("count") },
        { QStringLiteral("url-file"), QStringLiteral("Also write the gateway URL to this file."),
          QStringLiteral("file") },
    });
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    if (!portOk || port > 65535) {
        fail(QStringLiteral("bad port \"%1\"").arg(parser.value(QStringLiteral("port"))));
        return 2;
    }

    TestSupport::FakeGateway gateway;
    if (!configure(parser, gateway))
        return 2;
    if (!gateway.start(static_cast<quint16>(port))) {
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }

    const QByteArray url = gateway.url().toString().toUtf8();
    if (parser.isSet(QStringLiteral("url-file"))) {
        QFile file(parser.value(QStringLiteral("url-file")));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(url + '\n') < 0) {
            fail(QStringLiteral("cannot write %1").arg(file.fileName()));
            return 2;
        }
    }
    std::fputs(url.constData(), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);

    QObject::connect(&gateway, &TestSupport::FakeGateway::exchangeHandled, [&gateway](const QString &command) {
        const TestSupport::GatewayExchange exchange = gateway.exchanges().constLast();
        QTextStream(stderr) << "request " << (command.isEmpty() ? QStringLiteral("?") : command) << " from \""
                            << exchange.login << "\": " << RequestResultCode::toKey(exchange.result) << '\n';
    });
    return app.exec();
}
