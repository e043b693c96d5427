// The fake gateway as a program of its own, for the demo run and for trying
// the workstation by hand. It prints the gateway URL as its first line, then
// a line on standard error for each request: its command, login, the
// one-time code it carried and the answer's result.

#include "demogateway.h"
#include "fakegateway.h"

#include <fakecheckservice/fakecheckservice.h>

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTextStream>

#include <cstdio>

namespace {

// Returns false in every case, so a caller can report and leave in one statement. The message goes
// to standard error because the first line of standard output is reserved for the URL.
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

// Applies the options before the gateway listens, so the first request already meets the full
// setup. It stops at the first bad option; what was applied before that stays, and main() then
// exits.
bool configure(const QCommandLineParser &parser, TestSupport::FakeGateway &gateway)
{
    if (parser.isSet(QStringLiteral("keys")))
        gateway.setKeyFolder(parser.value(QStringLiteral("keys")));
    for (const QString &pair : parser.values(QStringLiteral("key"))) {
        // Splits at the first equals sign: "anna=keys/anna.pem" has it at 4, giving login "anna"
        // and file "keys/anna.pem". The test below rejects both a missing sign (-1) and an empty
        // login (0).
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
        // Splitting at the first sign lets a password contain more of them: "anna=a=b" gives the
        // password "a=b". The error message leaves the value out, as it may be a password.
        const int equals = pair.indexOf(QLatin1Char('='));
        if (equals <= 0)
            return fail(QStringLiteral("--password wants LOGIN=PASSWORD"));
        gateway.setOperatorPassword(pair.left(equals), pair.mid(equals + 1));
    }
    if (parser.isSet(QStringLiteral("demo"))) {
        QString error;
        if (!TestSupport::DemoGateway::apply(gateway, &error))
            return fail(QStringLiteral("demo: %1").arg(error));
    }
    // Must come after the demo step, since both set the catalogue and the later one wins. The
    // demo's answers remain in force.
    if (parser.isSet(QStringLiteral("catalogue"))) {
        QByteArray catalogue;
        QString error;
        if (!readFile(parser.value(QStringLiteral("catalogue")), &catalogue))
            return false;
        // The bytes are decoded as UTF-8 before parsing, so an encoding named in the file's XML
        // declaration has no effect.
        if (!gateway.setCatalogue(QString::fromUtf8(catalogue), &error))
            return fail(QStringLiteral("catalogue: %1").arg(error));
    }
    if (parser.isSet(QStringLiteral("files")))
        gateway.setFileFolder(parser.value(QStringLiteral("files")));
    if (parser.isSet(QStringLiteral("code")))
        gateway.setOneTimeCode(parser.value(QStringLiteral("code")));
    for (const QString &login : parser.values(QStringLiteral("require-code")))
        gateway.requireOneTimeCode(login);
    // Text that is not a number converts to 0, which queues no step. The count covers the next
    // HTTP requests of any kind, so a GET takes one as well.
    if (parser.isSet(QStringLiteral("busy")))
        gateway.answerNextWithResult(parser.value(QStringLiteral("busy")).toInt(), RequestResultCode::TemporaryError,
                                     false, QStringLiteral("Шлюз перегружен, повторите запрос позже"));
    if (parser.isSet(QStringLiteral("status-queries")))
        gateway.setStatusQueriesBeforeCompletion(parser.value(QStringLiteral("status-queries")).toInt());
    return true;
}

bool writeUrl(const QString &path, const QByteArray &url)
{
    QFile file(path);
    // Truncating drops what an earlier run left, so the file holds this run's address alone, ended
    // by a line break.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(url + '\n') < 0)
        return fail(QStringLiteral("cannot write %1").arg(file.fileName()));
    return true;
}

// The outside check service of the demo, beside the gateway.
bool startCheckService(TestSupport::FakeCheckService &service, const QString &urlFile)
{
    // Kept in a named variable because both iterators must come from the same container; two calls
    // would give two separate ones.
    const QHash<QString, QByteArray> answers = TestSupport::DemoGateway::checkServiceAnswers();
    for (auto answer = answers.cbegin(); answer != answers.cend(); ++answer)
        service.setAnswer(answer.key(), TestSupport::FakeCheckService::json(answer.value()));
    // The answers are set before this, so the first caller finds them, and the address is read
    // after it, once the service is listening. Without a file name the start alone counts as
    // success.
    if (!service.start())
        return fail(QStringLiteral("the check service cannot listen"));
    return urlFile.isEmpty() || writeUrl(urlFile, service.baseUrl().toUtf8());
}

} // namespace

// Exits with 2 for a bad option or a URL file that cannot be written, and with 1 when the gateway
// cannot listen or the check service fails to start. The order matters: configure, listen, publish
// the URL, then enter the event loop.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("fakegateway-server"));

    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "A fake payment gateway on 127.0.0.1. Prints the gateway URL as its first line, then serves until "
        "it is stopped. Gateway requests are POSTs to any path; GETs are answered from --files."));
    parser.addHelpOption();
    // The names here must match the strings used in configure() and below, as the parser looks
    // options up by name at run time.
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
        { QStringLiteral("demo"),
          QStringLiteral("The demo: its Russian catalogue with a provider for every payment scheme, the answers "
                         "those schemes ask for, and the outside check service beside the gateway.") },
        { QStringLiteral("catalogue"),
          QStringLiteral("Catalogue file: a root element holding \"provlist\" and optionally \"comissions\" "
                         "and \"rates\"; \"{base}\" stands for the server address. Replaces the demo's."),
          QStringLiteral("file") },
        { QStringLiteral("files"), QStringLiteral("Folder served to GET requests (versions.xml, logos, archives)."),
          QStringLiteral("folder") },
        { QStringLiteral("code"), QStringLiteral("The one-time code sent to operators (random when not given)."),
          QStringLiteral("code") },
        { QStringLiteral("require-code"),
          QStringLiteral("Refuse the operator's requests with code 7 until a one-time code came (repeatable)."),
          QStringLiteral("login") },
        { QStringLiteral("busy"),
          QStringLiteral("Answer the next requests of authenticated operators with code 9, the gateway busy."),
          QStringLiteral("count") },
        { QStringLiteral("status-queries"),
          QStringLiteral("Status queries a payment stays in progress before it completes (0: at once)."),
          QStringLiteral("count") },
        { QStringLiteral("url-file"), QStringLiteral("Also write the gateway URL to this file."),
          QStringLiteral("file") },
        { QStringLiteral("check-url-file"),
          QStringLiteral("With --demo: write the check service's address to this file."), QStringLiteral("file") },
    });
    // Ends the program by itself on --help or an unknown option, so the code below sees a valid
    // command line.
    parser.process(app);

    bool portOk = false;
    const uint port = parser.value(QStringLiteral("port")).toUInt(&portOk);
    // The range is checked before the cast to 16 bits: 65536 would otherwise wrap to 0 and quietly
    // mean a port chosen by the system.
    if (!portOk || port > 65535) {
        fail(QStringLiteral("bad port \"%1\"").arg(parser.value(QStringLiteral("port"))));
        return 2;
    }

    TestSupport::FakeGateway gateway;
    if (!configure(parser, gateway))
        return 2;
    // Listening comes before any URL is built, because with port 0 the real port is not known
    // earlier.
    if (!gateway.start(static_cast<quint16>(port))) {
        fail(QStringLiteral("cannot listen on 127.0.0.1:%1").arg(port));
        return 1;
    }

    // Declared in main()'s own scope so that it lives as long as the event loop. Without --demo it
    // is not started, and --check-url-file is not read.
    TestSupport::FakeCheckService checkService;
    if (parser.isSet(QStringLiteral("demo"))
        && !startCheckService(checkService, parser.value(QStringLiteral("check-url-file"))))
        return 1;

    const QByteArray url = gateway.url().toString().toUtf8();
    // The port is already open when the file appears, so a script waiting for the file can connect
    // straight away.
    if (parser.isSet(QStringLiteral("url-file")) && !writeUrl(parser.value(QStringLiteral("url-file")), url))
        return 2;
    std::fputs(url.constData(), stdout);
    std::fputc('\n', stdout);
    // Standard output is usually buffered when it is a pipe; without the flush, a parent process
    // waiting for the URL could wait until this program ends.
    std::fflush(stdout);

    // Connected after the URL is out, yet no request is missed: they are handled in the event
    // loop, which starts below. GETs and requests failed, dropped or left hanging by a script emit
    // no exchange and are not logged.
    QObject::connect(&gateway, &TestSupport::FakeGateway::exchangeHandled, [&gateway](const QString &command) {
        // The list is a temporary copy, so the exchange is copied out of it rather than held by
        // reference. The gateway stores the exchange before it signals, so the list is not empty
        // here.
        const TestSupport::GatewayExchange exchange = gateway.exchanges().constLast();
        // The stream is local to the slot, so its text is flushed when the slot returns and each
        // request's line appears at once.
        QTextStream log(stderr);
        log << "request " << (command.isEmpty() ? QStringLiteral("?") : command) << " from \"" << exchange.login << '"';
        // The one-time code the operator typed, for the scripts that check what came.
        if (exchange.hasDisposableCode)
            log << " with code \"" << exchange.disposableCode << '"';
        log << ": " << RequestResultCode::toKey(exchange.result) << '\n';
    });
    return app.exec();
}
