/*
 * Simulates a fiscal register with a mode, a session, cash registers and a list of connection
 * profiles. Calls take their input from properties the bridge wrote beforehand and leave their
 * answers in the same bag, so the order of writes and calls matters. perform() translates between
 * that bag and the profile list, and is reached when the scripted result of a call is 0. Methods
 * it does not name just report their result and apply scripted effects.
 */
#include "fakeshtrihdriver.h"

namespace TestSupport {

namespace {

// What hasMethod() answers for. invoke() does not consult this list, so a call to a name outside
// it is still recorded and succeeds unless scripted otherwise.
const QStringList shtrihMethods = {
    "Connect", "Disconnect", "LoadParams", "ReadParams", "SaveParams", "ShowProperties",
    "GetCountLD", "GetActiveLD", "EnumLD", "GetParamLD", "GetFreeLDNumber", "AddLD", "SetActiveLD",
    "GetECRStatus", "ContinuePrint", "OpenSession", "FNBeginOpenSession", "FNOpenSession", "FNCloseSession",
    "FNBeginCalculationStateReport", "FNBuildCalculationStateReport", "PrintReportWithoutCleaning",
    "PrintReportWithCleaning", "OpenCheck", "Sale", "ReturnSale", "CloseCheck", "CancelCheck",
    "FNSendCustomerEmail", "PrintString", "FeedDocument", "CutCheck", "GetCashReg", "GetEKLZCode2Report",
    "FNGetSerial", "FNGetInfoExchangeStatus", "SetPrice", "SetSumm1", "SetSumm2", "SetSumm3", "SetSumm4",
};

// The fields copied between a stored profile and the bag by EnumLD and AddLD; one left out here
// would be lost in both directions.
const QStringList logicalDeviceFields = {
    "LDNumber", "LDName", "LDComNumber", "LDBaudrate", "LDComputerName", "LDTimeout", "LDConnectionType",
};

// Values of "ECRMode". The mode and "IsFMSessionOpen" are separate properties, so a session change
// has to set both.
constexpr int checkOpenMode = 8;
constexpr int sessionOpenMode = 2;
constexpr int sessionClosedMode = 4;

} // namespace

FakeShtrihDriver::FakeShtrihDriver()
    : FakeAutomationDriver(QStringLiteral("AddIn.Drvfr"), QStringLiteral("ResultCode"),
                           QStringLiteral("ResultCodeDescription"), shtrihMethods)
{
    set({
        {"UDescription", QStringLiteral("ШТРИХ-М-01Ф")},
        {"ECRSoftVersion", QStringLiteral("C.1")},
        {"UModel", 19},
        {"SerialNumber", QStringLiteral("9960440300123456")},
        {"ECRMode", sessionOpenMode},
        {"ECRAdvancedMode", 0},
        {"IsFMSessionOpen", true},
        {"LidPositionSensor", false},
        {"ReceiptRibbonIsPresent", true},
        {"SessionNumber", 41},
        {"OpenDocumentNumber", 7},
        {"MessageCount", 0},
        {"LDEscapeIP", QStringLiteral("")},
        {"LDEscapePort", 0},
        {"LDEscapeTimeout", 0},
    });
    // One profile, numbered 1 but at index 0: the second argument is a position in the list, not
    // an "LDNumber".
    setLogicalDevices({logicalDevice(1, QStringLiteral("KKM on COM3"), 3, 6)}, 0);
}

QVariantHash FakeShtrihDriver::logicalDevice(int number, const QString& name, int comNumber, int baudRateCode)
{
    // Computer name, timeout and connection type are fixed; a test that needs others changes the
    // returned hash before passing it to setLogicalDevices().
    return {
        {"LDNumber", number}, {"LDName", name}, {"LDComNumber", comNumber}, {"LDBaudrate", baudRateCode},
        {"LDComputerName", QStringLiteral("localhost")}, {"LDTimeout", 300}, {"LDConnectionType", 0},
    };
}

void FakeShtrihDriver::setLogicalDevices(const QList<QVariantHash>& devices, int activeIndex)
{
    // The "LD..." properties in the bag stay as they were until the bridge asks again with
    // GetCountLD, GetActiveLD or EnumLD.
    m_logicalDevices = devices;
    m_activeIndex = activeIndex;
}

void FakeShtrihDriver::perform(const QString& method, const QVariantList&)
{
    if (method == QLatin1String("OpenCheck")) {
        set(QStringLiteral("ECRMode"), checkOpenMode);
    } else if (method == QLatin1String("CloseCheck") || method == QLatin1String("CancelCheck")) {
        set(QStringLiteral("ECRMode"), sessionOpenMode);
    } else if (method == QLatin1String("OpenSession") || method == QLatin1String("FNOpenSession")) {
        set({{"IsFMSessionOpen", true}, {"ECRMode", sessionOpenMode}});
    } else if (method == QLatin1String("PrintReportWithCleaning") || method == QLatin1String("FNCloseSession")) {
        set({{"IsFMSessionOpen", false}, {"ECRMode", sessionClosedMode}});
    } else if (method == QLatin1String("GetCashReg")) {
        // A register that cashRegisters does not hold reads as 0. Contents are in ten-thousandths,
        // so 199900 stands for 19.99.
        const int registerNumber = value(QStringLiteral("RegisterNumber")).toInt();
        set(QStringLiteral("ContentsOfCashRegister"), cashRegisters.value(registerNumber));
    } else if (method == QLatin1String("GetCountLD")) {
        set(QStringLiteral("LDCount"), m_logicalDevices.size());
    } else if (method == QLatin1String("GetActiveLD")) {
        set(QStringLiteral("LDIndex"), m_activeIndex);
        set(QStringLiteral("LDNumber"), m_logicalDevices.value(m_activeIndex).value(QStringLiteral("LDNumber")));
    } else if (method == QLatin1String("EnumLD")) {
        // An index outside the list yields an empty profile, which turns all the listed fields
        // into invalid values while the call itself still succeeds.
        const QVariantHash device = m_logicalDevices.value(value(QStringLiteral("LDIndex")).toInt());
        for (const QString& field : logicalDeviceFields)
            set(field, device.value(field));
    } else if (method == QLatin1String("GetFreeLDNumber")) {
        // One above the highest number in use: 1 and 4 give 5, gaps are not filled, and an empty
        // list gives 1. Nothing is reserved, so asking twice without AddLD gives the same number.
        int highest = 0;
        for (const QVariantHash& device : qAsConst(m_logicalDevices))
            highest = qMax(highest, device.value(QStringLiteral("LDNumber")).toInt());
        set(QStringLiteral("LDNumber"), highest + 1);
    } else if (method == QLatin1String("AddLD")) {
        // Takes the fields as they stand in the bag, so one the bridge did not write keeps what an
        // earlier EnumLD or GetFreeLDNumber left there. The new profile goes to the end and does
        // not become active.
        QVariantHash device;
        for (const QString& field : logicalDeviceFields)
            device.insert(field, value(field));
        m_logicalDevices.append(device);
    } else if (method == QLatin1String("SetActiveLD")) {
        // Turns the written "LDNumber" into a list position. An unknown number leaves the active
        // profile as it was, and among duplicates the last one wins.
        for (int index = 0; index < m_logicalDevices.size(); ++index) {
            if (m_logicalDevices.at(index).value(QStringLiteral("LDNumber")) == value(QStringLiteral("LDNumber")))
                m_activeIndex = index;
        }
    }
}

} // namespace TestSupport
