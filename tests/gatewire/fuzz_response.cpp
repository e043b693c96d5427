// libFuzzer entry for the reply parser: the first byte picks the command
// type, the rest is the reply text. Any broken invariant aborts, so the
// fuzzer keeps the input; such inputs go to data/fuzz/ for tst_replyfuzz.
#include "replyinvariants.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_response";
    static char* argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);

    if (size == 0)
        return 0;
    const QList<CommandType::TypeId> types = ReplyInvariants::commandTypes();
    const CommandType::TypeId type = types.at(data[0] % types.size());
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data + 1), int(size - 1));
    const QString broken = ReplyInvariants::check(type, text);
    if (!broken.isEmpty()) {
        std::fprintf(stderr, "broken: %s\n", qPrintable(broken));
        std::abort();
    }
    return 0;
}
