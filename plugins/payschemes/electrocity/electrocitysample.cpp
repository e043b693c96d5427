// A sample vend of one meter: a free basic electricity token and a sold
// token, debt and fixed charges collected, notes and references.

#include "electrocityscheme.h"

namespace {

// Both sample tokens carry these digits, and the TokenSMS texts repeat them in groups of four;
// change them together.
const char* const sampleToken = "56473829104857362910";

// Builds the JSON text of one token. The values are put in without escaping, so they must not
// contain double quotes or backslashes. The receipt number fills two keys, Receipt and
// ReceiptNumber.
QString tokenJson(const char* type, const char* units, const char* amount, const char* tax, const char* receipt,
                  const char* description, const char* sortOrder, const char* tariffBlocks)
{
    // The last marker stands directly behind a finished pair, so tariffBlocks must be empty or
    // begin with a comma to keep the JSON valid.
    return QStringLiteral("{\"Type\":\"%1\",\"Units\":\"%2\",\"Amount\":\"%3\",\"Tax\":\"%4\",\"Receipt\":\"%5\","
                          "\"ReceiptNumber\":\"%5\",\"Date\":\"2024-03-14 10:42\",\"Token\":\"%6\","
                          "\"Description\":\"%7\",\"Tariff\":\"Homelight 20A@Block tariff\","
                          "\"UnitType\":\"kWh\",\"ResourceType\":\"Electricity\",\"SortOrder\":\"%8\"%9}")
        .arg(QLatin1String(type), QLatin1String(units), QLatin1String(amount), QLatin1String(tax),
             QLatin1String(receipt), QLatin1String(sampleToken), QLatin1String(description),
             QLatin1String(sortOrder), QLatin1String(tariffBlocks));
}

} // namespace

// The amounts fit together and should be changed together: the sold token's 180.00, the debt of
// 12.50 and the fixed charge of 7.50 add up to the tendered 200.00.
AttributeList ElectrocityScheme::testReceiptAttributes()
{
    // Numbers are written as strings, which keeps leading zeros such as those of "02" and "07".
    const QString meter = QStringLiteral("{\"MeterNum\":\"04123456789\",\"Tt\":\"02\",\"Alg\":\"07\","
                                         "\"Sgc\":\"600123\",\"Krn\":\"1\",\"Ti\":\"01\"}");
    // An empty last argument leaves TariffBlocks out, so the sample has a token without blocks as
    // well as one with them.
    const QString freeToken = tokenJson("FBE", "50.0", "R 0.00", "R 0.00", "811204", "Free basic electricity",
                                        "1", "");
    // The two blocks add up to the token: 96.20 and 83.80 make 180.00, and 65.0 and 47.4 units
    // make 112.4. The tax is the 15% contained in the price: 180.00 * 15 / 115 = 23.48.
    const QString soldToken = tokenJson(
        "Sale", "112.4", "R 180.00", "R 23.48", "811205", "Prepaid electricity", "2",
        ",\"TariffBlocks\":[{\"Amount\":\"R 96.20\",\"CostPerUnit\":\"1.48\",\"Desc\":\"Block 1 (0-350 kWh)\","
        "\"Units\":\"65.0\"},{\"Amount\":\"R 83.80\",\"CostPerUnit\":\"1.77\",\"Desc\":\"Block 2 (above 350 kWh)\","
        "\"Units\":\"47.4\"}]");
    // An array with a nested object: flattened under a prefix P, the tariff's name becomes
    // "P1.Tariff.Name". The amount is the one in the plain Debt text below.
    const QString debts = QStringLiteral(
        "[{\"Reason\":\"Arrears recovery\",\"Amount\":\"R 12.50\",\"AccountNumber\":\"3000412233\","
        "\"Tariff\":{\"Name\":\"ARR\",\"Desc\":\"Arrears at 25 percent\"}}]");
    const QString fixedCosts = QStringLiteral(
        "[{\"Reason\":\"Service charge\",\"Amount\":\"R 7.50\",\"AccountNumber\":\"3000412233\","
        "\"Tariff\":{\"Name\":\"SVC\",\"Desc\":\"Monthly service charge\"}}]");

    // Token and TokenSMS each occur twice, so the order of the list matters and a map by name
    // would lose one sale. Meter, Token, Debts, FixedCosts and Notes hold JSON, the others plain
    // text; Reference is left empty. ReceiptNumber is the sold token's, not the free one's.
    return AttributeList{
        Attribute(QStringLiteral("Utility"), QStringLiteral("Eskom")),
        Attribute(QStringLiteral("Meter"), meter),
        Attribute(QStringLiteral("Token"), freeToken),
        Attribute(QStringLiteral("TokenSMS"), QStringLiteral("5647 3829 1048 5736 2910 50.0kWh R0.00 Eskom")),
        Attribute(QStringLiteral("Token"), soldToken),
        Attribute(QStringLiteral("TokenSMS"), QStringLiteral("5647 3829 1048 5736 2910 112.4kWh R180.00 Eskom")),
        Attribute(QStringLiteral("Debt"), QStringLiteral("Debt collected R 12.50")),
        Attribute(QStringLiteral("Debts"), debts),
        Attribute(QStringLiteral("Fixed"), QStringLiteral("Fixed charges R 7.50")),
        Attribute(QStringLiteral("FixedCosts"), fixedCosts),
        Attribute(QStringLiteral("Notes"), QStringLiteral("[\"Keep this receipt\",\"Enter the token on your meter\"]")),
        Attribute(QStringLiteral("CustMsg"), QStringLiteral("Thank you for buying electricity")),
        Attribute(QStringLiteral("VatNo"), QStringLiteral("VAT No 4740101508, VAT included at 15%")),
        Attribute(QStringLiteral("TransRef"), QStringLiteral("TR-20240314-004512")),
        Attribute(QStringLiteral("Reference"), QString()),
        Attribute(QStringLiteral("ReceiptNumber"), QStringLiteral("811205")),
        Attribute(QStringLiteral("AccountNumber"), QStringLiteral("3000412233")),
        Attribute(QStringLiteral("ReceiptHeading"), QStringLiteral("Prepaid electricity")),
        Attribute(QStringLiteral("TenderAmount"), QStringLiteral("R 200.00")),
        Attribute(QStringLiteral("DateTime"), QStringLiteral("2024-03-14 10:42:17")),
        Attribute(QStringLiteral("TransactionTypeId"), QStringLiteral("1")),
    };
}
