// Parsing a provider catalogue reply of 10,000 providers into its result
// against the bare DOM parse of the same text (QDomDocument::setContent and
// the release of that document), which the result classes cannot avoid since
// they read DOM nodes. Both are timed in processor time of this thread. The
// one that goes first in a round also sorts out the allocator's leftovers of
// the round before, so the two take turns and are compared over pairs of
// rounds, one in each order: the ratio is the median over the pairs.
#include "benchstats.h"

#include <gatewire/providerlistresult.h>
#include <gatewire/response.h>

#include <QCoreApplication>
#include <QDomDocument>

#include <ctime>
#include <cstdio>
#include <vector>

namespace {

const int Providers = 10000;
const int Groups = 120;
// Pairs of rounds, one with each order.
const int Pairs = 5;
const int Rounds = 2 * Pairs;

// A reply shaped like the gateway's: groups with logos, providers with an
// account field, an amount field, a list field and a logo.
QString catalogueReply()
{
    QString text;
    text.reserve(Providers * 700);
    text += QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<response guid=\"3f2a9c1e-7d4b-4f0e-9a51-2c8d6b1e0f77\">"
                           "<signature>c2lnbmF0dXJl</signature>"
                           "<result code=\"Success\" fatal=\"false\">OK</result><provlist>\n");
    for (int group = 1; group <= Groups; ++group)
        text += QStringLiteral("<group id=\"%1\" title=\"Group %1\" group=\"%2\">"
                               "<logo url=\"http://logo.example/g%1.png\" hash=\"a9f0%1\"/></group>\n")
                    .arg(group)
                    .arg(group > 10 ? group % 10 + 1 : 0);
    for (int id = 1; id <= Providers; ++id)
        text += QStringLiteral(
                    "<provider id=\"%1\" title=\"Provider number %1\" group=\"%2 %3\" currency=\"643\" "
                    "min=\"1.00\" max=\"15000.00\" schema=\"default mts\" tags=\"check mts:final\">"
                    "<text id=\"account\" title=\"Account\" min=\"10\" max=\"12\" regex=\"^\\d{10,12}$\" "
                    "format=\"0000000000\"/>"
                    "<number id=\"sum\" title=\"Amount\" optional=\"true\"/>"
                    "<list id=\"service\" title=\"Service\"><item key=\"1\">Internet</item>"
                    "<item key=\"2\">Television</item></list>"
                    "<logo url=\"http://logo.example/p%1.png\" hash=\"5d41402abc4b2a76b9719d911017c592\"/>"
                    "</provider>\n")
                    .arg(id)
                    .arg(id % Groups + 1)
                    .arg((id * 7) % Groups + 1);
    text += QStringLiteral("</provlist></response>\n");
    return text;
}

// Processor time of this thread in milliseconds: other processes on the
// machine do not count.
double cpuMs()
{
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec / 1e6;
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication application(argc, argv);
    const QString reply = catalogueReply();

    std::vector<double> bare;
    std::vector<double> library;
    std::vector<double> release;
    int providers = 0;
    const auto parseBare = [&] {
        const double start = cpuMs();
        {
            QDomDocument document;
            if (!document.setContent(reply, false))
                return false;
        }
        bare.push_back(cpuMs() - start);
        return true;
    };
    // The parse ends when init returns, its document already freed; the
    // handler then stores the catalogue before it frees the reply.
    const auto parseLibrary = [&] {
        auto* response = new Response;
        const double start = cpuMs();
        if (!response->init(CommandType::ProviderList, reply))
            return false;
        library.push_back(cpuMs() - start);
        providers = dynamic_cast<ProviderListResult*>(response->result)->providers.size();
        const double releaseStart = cpuMs();
        delete response;
        release.push_back(cpuMs() - releaseStart);
        return true;
    };

    // One round of each first: the heap grows to its working size. Then the
    // two take turns at going first.
    for (int round = 0; round <= Rounds; ++round) {
        const bool parsed = round % 2 ? parseLibrary() && parseBare() : parseBare() && parseLibrary();
        if (!parsed) {
            std::fprintf(stderr, "the generated reply did not parse\n");
            return 1;
        }
        if (round == 0) {
            bare.clear();
            library.clear();
            release.clear();
        }
    }

    std::vector<double> pairRatios;
    for (int pair = 0; pair < Pairs; ++pair) {
        const int first = 2 * pair;
        pairRatios.push_back((library.at(first) + library.at(first + 1)) / (bare.at(first) + bare.at(first + 1)));
    }
    const double bareMs = median(bare);
    const double libraryMs = median(library);
    std::printf("reply: %d characters, %d providers, %d groups\n", int(reply.size()), providers, Groups);
    std::printf("bare QDomDocument::setContent and its release: %.1f ms processor time (median of %d)\n", bareMs,
                Rounds);
    std::printf("Response::init into ProviderListResult: %.1f ms processor time (median of %d)\n", libraryMs,
                Rounds);
    std::printf("deleting the Response afterwards: %.1f ms (median, not part of the parse)\n", median(release));
    std::printf("ratio: %.2f (goal <= 2)\n", median(pairRatios));
    return providers == Providers ? 0 : 1;
}
