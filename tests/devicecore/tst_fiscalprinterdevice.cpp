#include <devicecore/fiscalprinterdevice.h>

#include <QtTest>

using namespace DeviceCore;

namespace {

using Error = PrinterDevice::PrinterError;

// A register scripted by the errors its openCheck() and repairs leave.
class ScriptedRegister : public FiscalPrinterDevice
{
public:
    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QString(); }
    PrinterStates queryPrinterState() override { return PrinterStates(); }
    bool enable() override { return true; }
    void disable() override {}
    bool printString(QString) override { return true; }
    bool cut() override { return true; }
    bool feed() override { return true; }

    // Each openCheck() takes the next entry: NoneError opens the check.
    bool openCheck(bool forSale) override
    {
        calls << (forSale ? QStringLiteral("openCheck(sale)") : QStringLiteral("openCheck(return)"));
        return outcome(openResults);
    }
    bool openSession() override { return repair(QStringLiteral("openSession")); }
    bool zReport() override { return repair(QStringLiteral("zReport")); }
    bool cancelCheck() override { return repair(QStringLiteral("cancelCheck")); }
    bool newDocument() override { return repair(QStringLiteral("newDocument")); }

    bool registration(QString, QString, int) override { return true; }
    bool setCustomerEmailOrPhone(QString) override { return true; }
    bool payment(QString) override { return true; }
    bool closeCheck() override { return true; }
    bool xReport() override { return true; }
    QString cashAmount() override { return QString(); }
    bool returnAmount(QString, QString, int) override { return true; }
    bool getCheckInfo(int&, int&) override { return true; }
    bool supportCreateONLineReceipt() override { return false; }
    int countUnsynchronizedWithOFDPayments() override { return 0; }
    bool needPrepareDeviceBeforeSearch() override { return false; }
    bool prepareDeviceBeforeSearch() override { return false; }

    QString password() const { return m_accessPassword; }

    QList<int> openResults;
    // Each repair takes the next entry: NoneError succeeds.
    QList<int> repairResults;
    QStringList calls;

private:
    bool repair(const QString& name)
    {
        calls << name;
        return outcome(repairResults);
    }
    bool outcome(QList<int>& results)
    {
        const int error = results.isEmpty() ? int(UnknowError) : results.takeFirst();
        if (error == NoneError)
            return true;
        m_lastPrinterError = Error(error);
        return false;
    }
};

} // namespace

class FiscalPrinterDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    void tryOpenCheck_data();
    void tryOpenCheck();
    void accessPassword();
};

void FiscalPrinterDeviceTest::tryOpenCheck_data()
{
    QTest::addColumn<QList<int>>("openResults");
    QTest::addColumn<QList<int>>("repairResults");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("calls");

    const QString open = QStringLiteral("openCheck(sale)");
    QTest::newRow("opens at once") << QList<int>{0} << QList<int>{} << true << QStringList{open};
    QTest::newRow("old session, then closed session")
        << QList<int>{PrinterDevice::SessionTimeoutError, PrinterDevice::SessionClosedError, 0}
        << QList<int>{0, 0} << true << QStringList{open, "zReport", open, "openSession", open};
    QTest::newRow("open check that cannot be cancelled")
        << QList<int>{PrinterDevice::CheckOpenedError} << QList<int>{PrinterDevice::CheckOpenedError}
        << false << QStringList{open, "cancelCheck"};
    QTest::newRow("unknown error makes a new document")
        << QList<int>{PrinterDevice::ConnectionError, 0} << QList<int>{0} << true
        << QStringList{open, "newDocument", open};
    QTest::newRow("two errors alternating give up after four passes")
        << QList<int>{PrinterDevice::SessionTimeoutError, PrinterDevice::SessionClosedError,
                      PrinterDevice::SessionTimeoutError, PrinterDevice::SessionClosedError,
                      PrinterDevice::SessionTimeoutError, 0}
        << QList<int>{0, 0, 0, 0} << false
        << QStringList{open, "zReport", open, "openSession", open, "zReport", open, "openSession", open};
    QTest::newRow("failed repair with a new error goes on")
        << QList<int>{PrinterDevice::SessionClosedError, 0}
        << QList<int>{PrinterDevice::CheckOpenedError, 0} << true
        << QStringList{open, "openSession", "cancelCheck", open};
    QTest::newRow("reopen leaving the same error stops")
        << QList<int>{PrinterDevice::CheckOpenedError, PrinterDevice::CheckOpenedError, 0}
        << QList<int>{0, 0} << false << QStringList{open, "cancelCheck", open};
}

void FiscalPrinterDeviceTest::tryOpenCheck()
{
    QFETCH(QList<int>, openResults);
    QFETCH(QList<int>, repairResults);
    QFETCH(bool, opened);
    QFETCH(QStringList, calls);

    ScriptedRegister device;
    device.openResults = openResults;
    device.repairResults = repairResults;
    QCOMPARE(device.tryOpenCheck(true), opened);
    QCOMPARE(device.calls, calls);
}

void FiscalPrinterDeviceTest::accessPassword()
{
    ScriptedRegister device;
    QVERIFY(device.password().isNull());
    device.setAccessPassword(QString());
    QVERIFY(!device.password().isNull());
    QVERIFY(device.password().isEmpty());
    device.setAccessPassword(QStringLiteral("30"));
    QCOMPARE(device.password(), QStringLiteral("30"));
    QVERIFY(QMetaObject::invokeMethod(&device, "setAccessPassword", Q_ARG(QString, QStringLiteral("31"))));
    QCOMPARE(device.password(), QStringLiteral("31"));
}

QTEST_MAIN(FiscalPrinterDeviceTest)
#include "tst_fiscalprinterdevice.moc"
