// Loads the key file named on the command line and prints "loaded" or
// "refused". Tests run it on a pseudo-terminal, where a pass phrase prompt
// would block.
#include <gatewire/rsakey.h>

#include <QCoreApplication>
#include <QTextStream>

#include <memory>

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    if (app.arguments().size() != 2)
        return 2;
    const std::unique_ptr<OpenSSLCrypt::RsaKey> key(
        OpenSSLCrypt::RsaKey::load(app.arguments().at(1)));
    QTextStream(stdout) << (key ? "loaded" : "refused") << Qt::endl;
    return 0;
}
