/*
 * Keeps a register's session and check state in the inherited property bag, so a bridge reads back
 * what its own calls changed. The constructor seeds an open session without an open check. The
 * base class runs perform() after a call whose scripted result is 0, so a refused call moves no
 * state, and afterWrite() once a written value is stored.
 */
#include "fakeatoldriver.h"

namespace TestSupport {

namespace {

const QStringList atolMethods = {
    "GetStatus", "GetCurrentMode", "GetRegister", "SetMode", "OpenSession", "OpenCheck", "Registration",
    "WriteAttribute", "Payment", "CancelCheck", "CloseCheck", "Report", "GetSumm", "NewDocument", "Return",
    "ShowProperties", "PrintField", "FullCut",
};

constexpr int checkOpen = 1;
constexpr int zReportType = 1;

} // namespace

FakeAtolDriver::FakeAtolDriver()
    : FakeAutomationDriver(QStringLiteral("AddIn.FPrnM45"), QStringLiteral("ResultCode"),
                           QStringLiteral("ResultDescription"), atolMethods)
{
    set({
        {"DeviceCount", 1},
        {"CurrentDeviceIndex", 0},
        {"UModel", 61},
        {"Is54FZ", true},
        {"SessionOpened", true},
        {"CheckState", 0},
        {"CoverOpened", false},
        {"OutOfPaper", false},
        {"PrinterMechanismError", false},
        {"PrinterCutMechanismError", false},
        {"PrinterOverheatError", false},
        {"ROMVersion", QStringLiteral("3.0.8300")},
        {"Session", 17},
        {"CheckNumber", 5},
        {"Count", 0},
        {"Summ", QStringLiteral("1500.00")},
    });
}

void FakeAtolDriver::refuseWrite(const QString& property, int code, const QString& description)
{
    // A second refusal of the same property replaces the first, and code 0 lets its writes succeed
    // again.
    m_refusedWrites.insert(property, {code, description});
}

void FakeAtolDriver::perform(const QString& method, const QVariantList&)
{
    // A bridge must write "ReportType" before it calls Report: it is read from the bag here, and
    // an unset one counts as 0, which leaves the session open.
    if (method == QLatin1String("OpenCheck"))
        set(QStringLiteral("CheckState"), checkOpen);
    else if (method == QLatin1String("CloseCheck") || method == QLatin1String("CancelCheck"))
        set(QStringLiteral("CheckState"), 0);
    else if (method == QLatin1String("OpenSession"))
        set(QStringLiteral("SessionOpened"), true);
    else if (method == QLatin1String("Report") && value(QStringLiteral("ReportType")).toInt() == zReportType)
        set(QStringLiteral("SessionOpened"), false);
}

void FakeAtolDriver::afterWrite(const QString& name, const QVariant&)
{
    // A property without a refusal gets the default Result, so a successful write also replaces
    // the code a failed call left behind.
    setOutcome(m_refusedWrites.value(name, Result()));
}

} // namespace TestSupport
