/*
 * Holds what the bridge knows about register models by their driver code: display names, the codes
 * offered without configuration, and the speeds to try in a search. The name table is wider than
 * the built-in list, so that models added in "devices.conf" or reported by a connected register
 * can be named too. The functions keep no state besides that constant table.
 */
#include "atolmodels.h"

#include <QHash>

namespace AtolModels {

namespace {

const QHash<int, QString>& names()
{
    // Built at the first call and kept until the program ends, so it is ready even for a caller
    // that runs during static initialisation. The codes have gaps, so a code must be looked up,
    // not used as a position.
    static const QHash<int, QString> table = {
        {0, QStringLiteral("ЭЛВЕС-МИКРО-Ф")},
        {13, QStringLiteral("Триум-Ф")},
        {14, QStringLiteral("ФЕЛИКС-Р Ф")},
        {15, QStringLiteral("ФЕЛИКС-02К / ЕНВД")},
        {16, QStringLiteral("МЕРКУРИЙ-140Ф")},
        {17, QStringLiteral("МЕРКУРИЙ-114.1Ф")},
        {18, QStringLiteral("ШТРИХ-ФР-Ф")},
        {19, QStringLiteral("ЭЛВЕС-МИНИ-ФР-Ф")},
        {20, QStringLiteral("ТОРНАДО-Ф")},
        {23, QStringLiteral("ТОРНАДО-К")},
        {24, QStringLiteral("ФЕЛИКС-РК / ЕНВД")},
        {25, QStringLiteral("ШТРИХ-ФР-К/ ПТК")},
        {26, QStringLiteral("ЭЛВЕС-ФР-К")},
        {27, QStringLiteral("ФЕЛИКС-3СК")},
        {28, QStringLiteral("ШТРИХ-МИНИ-ФР-К/ ПТК")},
        {30, QStringLiteral("FPrint-02K / ЕНВД")},
        {31, QStringLiteral("FPrint-03K / ЕНВД")},
        {32, QStringLiteral("FPrint-88K / ЕНВД")},
        {33, QStringLiteral("BIXOLON-01K")},
        {35, QStringLiteral("FPrint-5200K / ЕНВД")},
        {41, QStringLiteral("PayVKP-80K")},
        {42, QStringLiteral("Аура-01ФР-KZ")},
        {43, QStringLiteral("PayVKP-80KZ")},
        {45, QStringLiteral("PayPPU-700K")},
        {46, QStringLiteral("PayCTS-2000K")},
        {47, QStringLiteral("FPrint-55 ПТК / K / ЕНВД")},
        {50, QStringLiteral("Wincor_Nixdorf_TH-230K")},
        {51, QStringLiteral("FPrint-11 ПТК / К / ЕНВД")},
        {52, QStringLiteral("FPrint-22 ПТК / K / ЕНВД")},
        {53, QStringLiteral("Fprint-77 ПТК / ЕНВД")},
        {54, QStringLiteral("FprintPay-01ПТК")},
        {57, QStringLiteral("АТОЛ 25Ф")},
        {61, QStringLiteral("АТОЛ 30Ф")},
        {62, QStringLiteral("АТОЛ 55Ф")},
        {63, QStringLiteral("АТОЛ 22Ф / FPrint-22 ПТК")},
        {64, QStringLiteral("АТОЛ 52Ф")},
        {67, QStringLiteral("АТОЛ 11Ф")},
        {69, QStringLiteral("АТОЛ 77Ф")},
        {72, QStringLiteral("АТОЛ 90Ф")},
        {74, QStringLiteral("Эвотор СТ2Ф")},
        {75, QStringLiteral("АТОЛ 60Ф")},
        {76, QStringLiteral("КАЗНАЧЕЙ ФА")},
        {77, QStringLiteral("АТОЛ 42ФС")},
        {78, QStringLiteral("АТОЛ 15Ф")},
        {101, QStringLiteral("POSPrint FP410K")},
        {102, QStringLiteral("МSTAR-Ф")},
        {103, QStringLiteral("Мария-301 МТМ")},
        {104, QStringLiteral("ПРИМ-88ТК")},
        {105, QStringLiteral("ПРИМ-08ТК")},
        {106, QStringLiteral("СП101ФР-К/СП402ФР-К")},
        {107, QStringLiteral("ШТРИХ-КОМБО-ФР-К")},
        {108, QStringLiteral("ПРИМ-07К")},
        {109, QStringLiteral("МИНИ-ФП6")},
        {110, QStringLiteral("ШТРИХ-М-ФР-К/ПТК")},
        {111, QStringLiteral("MSTAR-TK.1")},
        {113, QStringLiteral("ШТРИХ-LIGHT-ФР-К/ ПТК")},
        {114, QStringLiteral("КРИСТАЛЛ СЕРВИС: ПИРИТ ФР01К")},
        {115, QStringLiteral("NCR-001K")},
        {116, QStringLiteral("IKC-E260T/РФ 2160")},
        {117, QStringLiteral("ПОРТ FP-300/FP-550/FP-1000")},
        {118, QStringLiteral("ШТРИХ-ФР-Ф (БЕЛАРУСЬ)")},
        {119, QStringLiteral("Datecs: FP3530T")},
        {120, QStringLiteral("ПОРТ FP-60")},
        {121, QStringLiteral("Мебиус-2К/3К")},
        {123, QStringLiteral("Spark-801T/115K")},
        {125, QStringLiteral("ШТРИХ-ФР-К-KZ")},
        {126, QStringLiteral("Штрих-М: ПТК RR-01К,02К,04К")},
        {127, QStringLiteral("Штрих-М: ПТК Retail-01К")},
        {128, QStringLiteral("Кристалл Сервис: PiritK")},
    };
    return table;
}

} // namespace

QString name(int code)
{
    // An unknown code gives an empty string, not an error: 21 has no entry. supportedModels() then
    // lists the model without a name, and after a connection the log prefix has nothing behind its
    // colon.
    return names().value(code);
}

// The order matters: a search without a chosen model tries the codes from left to right, and those
// from "devices.conf" follow. A code added here also needs an entry in the name table to be shown
// by name, and must not be -1, which stands for no chosen model.
QList<int> builtIn()
{
    return {41, 45, 31, 15, 47, 51, 76, 63};
}

QList<int> searchBaudRates(int code)
{
    // These models speak at 115200 only.
    if (code == 15 || code == 31 || code == 41 || code == 45)
        return {115200};
    // Used for the other codes, unknown ones included; 57, for example, gets six tries, from the
    // fastest speed down. Each speed here has its own case in baudRateCode(); one without a case
    // would be tried as 115200 again.
    return {115200, 57600, 38400, 19200, 9600, 4800};
}

} // namespace AtolModels
