#pragma once

#include <common/provider.h>

#include <QByteArray>
#include <QHash>
#include <QString>

namespace TestSupport {

class FakeGateway;

// The gateway of the demo run: the Russian catalogue of demo/catalogue.xml,
// with a point's everyday providers and one provider for every payment
// scheme, and the answers of demo/answers.xml those schemes ask for (the
// vouchers, the identification fields, the transfer search and its code,
// what a provider's check or payment answers with). Both files are built
// into the library.
class DemoGateway
{
public:
    // Gives the gateway the demo's catalogue and answers; false with the
    // reason when a file cannot be read.
    static bool apply(FakeGateway &gateway, QString *error = nullptr);
    // Only the answers, for a gateway that keeps a catalogue of its own.
    static bool applyAnswers(FakeGateway &gateway, QString *error = nullptr);

    static QString catalogue();
    static QString answers();
    // A provider of the catalogue as the program reads it from the gateway
    // (its fields with their limits); an empty one when there is none.
    static Provider provider(const QString &id);
    // The standing answers of the outside check service, by method
    // ("checkPassport", "fizBankr"): JSON texts.
    static QHash<QString, QByteArray> checkServiceAnswers();
};

} // namespace TestSupport
