/*
 * Builds canned gateway answers as attribute lists, with values in several shapes: separated text,
 * quasi-JSON in single quotes, and real JSON. Nothing is shared between calls, so a test may
 * change the list it gets.
 */
#include "vendanswers.h"

namespace SchemeTest {

AttributeList arrearsAnswer()
{
    return AttributeList{
        Attribute(QStringLiteral("Customer"), QStringLiteral("T. Nkosi||12 Main Rd;Soweto")),
        Attribute(QStringLiteral("Arrears"), QStringLiteral("R 120.00 <overdue> & rising")),
    };
}

// However large or small tokens is, the answer holds one or two: 0 gives one, 5 gives two.
AttributeList vendAnswer(int tokens, const QString& utility)
{
    AttributeList vend{
        Attribute(QStringLiteral("Utility"), utility),
        Attribute(QStringLiteral("Meter"), QStringLiteral("{MeterNum:'04123456789',Sgc:'600123',Krn:'1',Ti:'01'}")),
        Attribute(QStringLiteral("Token"),
                  QStringLiteral("{\"Token\":\"12345678901234567890\",\"Units\":\"13.3\",\"Amount\":\"R 20.00\","
                                 "\"Tax\":\"R 2.50\",\"Tariff\":\"Homelight@Block\",\"TariffBlocks\":["
                                 "{\"Desc\":\"Block 2\",\"CostPerUnit\":\"1.77\",\"Amount\":\"8.00\"},"
                                 "{\"Desc\":\"Block 1\",\"CostPerUnit\":\"1.48\",\"Amount\":\"12.00\"}]}")),
    };
    // The second token repeats the attribute name, so a reader must walk the list in order. It
    // also has no tariff blocks and writes its amounts with a comma.
    if (tokens > 1) {
        vend << Attribute(QStringLiteral("Token"),
                          QStringLiteral("{\"Token\":\"98765432109876543210\",\"Units\":\"50\",\"Amount\":\"0,00\","
                                         "\"Tax\":\"0,00\",\"Tariff\":\"Free basic electricity\"}"));
    }
    vend << Attribute(QStringLiteral("Debts"),
                      QStringLiteral("[{\"Reason\":\"Arrears\",\"Amount\":\"R 5.00\"}]"))
         << Attribute(QStringLiteral("Notes"), QStringLiteral("[\"Keep this receipt\",\"Thank you\"]"));
    return vend;
}

} // namespace SchemeTest
