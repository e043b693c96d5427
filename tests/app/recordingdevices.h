#pragma once

#include <devicecore/devicesmanager.h>
#include <devicecore/fiscalprinterdevice.h>
#include <devicecore/printerdevice.h>

#include <QEventLoop>
#include <QSet>
#include <QSharedPointer>
#include <QStringList>

#include <functional>

// Receipt printers for tests. Every operation is appended to calls as its name
// followed by its arguments; an operation whose name is in failing answers
// false and leaves failure as the last error.
template <class Device>
class RecordingDevice : public Device
{
public:
    explicit RecordingDevice(const QString& name) { this->m_deviceName = name; }

    QStringList calls;
    QSet<QString> failing;
    typename Device::PrinterError failure = Device::UnknowError;
    typename Device::PrinterStates state = Device::ConnectionYesState | Device::PaperOkState;

    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QString(); }
    typename Device::PrinterStates queryPrinterState() override
    {
        calls << QStringLiteral("queryPrinterState");
        return state;
    }
    void setTextWrap(typename Device::PrinterTextWrap wrap) override
    {
        calls << QStringLiteral("setTextWrap %1").arg(wrap);
        Device::setTextWrap(wrap);
    }
    bool enable() override
    {
        this->m_isEnable = true;
        return true;
    }
    void disable() override { this->m_isEnable = false; }
    bool printString(QString text) override { return call(QStringLiteral("printString"), {text}); }
    bool cut() override { return call(QStringLiteral("cut")); }
    bool feed() override { return call(QStringLiteral("feed")); }

protected:
    bool call(const QString& name, const QStringList& arguments = QStringList())
    {
        calls << QStringList(QStringList{name} + arguments).join(QLatin1Char(' '));
        if (!failing.contains(name))
            return true;
        this->m_lastPrinterError = failure;
        return false;
    }
};

using RecordingPrinter = RecordingDevice<DeviceCore::PrinterDevice>;

// A fiscal register that hands out the session and document numbers set here
// (the open check's: the counter before its close stands one below).
class RecordingFiscal : public RecordingDevice<DeviceCore::FiscalPrinterDevice>
{
public:
    using RecordingDevice::RecordingDevice;

    bool online = false;
    int sessionNumber = 7;
    int documentNumber = 13;
    // What it tells of itself; a register that does not answer the question
    // when numberUntold.
    QString registerNumber;
    bool numberUntold = false;
    // A failing close or return leaves a check that may be issued; settling
    // a check tells settlement, with the counter at shown.
    bool closeUnproved = false;
    CheckOutcome settlement = CheckOutcome::Unsettled;
    ReceiptCounter shown{7, 14};

    bool openSession() override { return call(QStringLiteral("openSession")); }
    bool openCheck(bool forSale) override
    {
        return call(QStringLiteral("openCheck"), {forSale ? QStringLiteral("sale") : QStringLiteral("return")});
    }
    bool registration(QString itemName, QString price, int quantity) override
    {
        return call(QStringLiteral("registration"), {itemName, price, QString::number(quantity)});
    }
    bool setCustomerEmailOrPhone(QString emailOrPhone) override
    {
        return call(QStringLiteral("setCustomerEmailOrPhone"), {emailOrPhone});
    }
    bool payment(QString summ) override { return call(QStringLiteral("payment"), {summ}); }
    bool cancelCheck() override { return call(QStringLiteral("cancelCheck")); }
    bool closeCheck() override { return call(QStringLiteral("closeCheck")); }
    bool xReport() override { return call(QStringLiteral("xReport")); }
    bool zReport() override { return call(QStringLiteral("zReport")); }
    QString cashAmount() override { return QStringLiteral("0"); }
    bool newDocument() override { return call(QStringLiteral("newDocument")); }
    bool returnAmount(QString itemName, QString price, int quantity) override
    {
        return call(QStringLiteral("returnAmount"), {itemName, price, QString::number(quantity)});
    }
    bool getCheckInfo(int& session, int& document) override
    {
        if (!call(QStringLiteral("getCheckInfo")))
            return false;
        session = sessionNumber;
        document = documentNumber;
        return true;
    }
    bool checkMayBeIssued() const override
    {
        return closeUnproved && (failing.contains(QStringLiteral("closeCheck"))
                                 || failing.contains(QStringLiteral("returnAmount")));
    }
    bool readRegisterNumber(QString& number) override
    {
        number = registerNumber;
        return !numberUntold;
    }
    CheckOutcome settleCheck(const SentCheck& check, ReceiptCounter& now) override
    {
        calls << QStringLiteral("settleCheck %1 %2").arg(check.before.session).arg(check.before.lastReceipt);
        now = settlement == CheckOutcome::NotTold ? ReceiptCounter() : shown;
        return settlement;
    }
    bool supportCreateONLineReceipt() override { return online; }
    int countUnsynchronizedWithOFDPayments() override { return 0; }
    bool needPrepareDeviceBeforeSearch() override { return false; }
    bool prepareDeviceBeforeSearch() override { return false; }
};

// A register whose close answers late: it waits in an event loop, as a
// serial register's answer is waited for, so the windows stay live; what
// the test does meanwhile (whileClosing) runs in that loop, before the
// close is recorded and answered.
class LateClosingFiscal : public RecordingFiscal
{
public:
    using RecordingFiscal::RecordingFiscal;

    std::function<void()> whileClosing;

    bool closeCheck() override
    {
        QEventLoop answer;
        QMetaObject::invokeMethod(
            &answer,
            [this, &answer] {
                if (whileClosing)
                    whileClosing();
                answer.quit();
            },
            Qt::QueuedConnection);
        answer.exec();
        return RecordingFiscal::closeCheck();
    }
};

// Makes the device the devices manager's default printer.
template <class Device>
QSharedPointer<Device> installDefaultPrinter(const QString& name)
{
    QSharedPointer<Device> device(new Device(name));
    DeviceCore::DevicesManager* manager = DeviceCore::DevicesManager::instance();
    manager->registerDevice(device, true);
    manager->setDefaultPrinter(device);
    return device;
}
