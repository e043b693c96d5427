/*
 * Drives ShtrihBridge on a fake Shtrih-M driver and checks what it sends, what it returns, its
 * error state and its log lines. Most tests build a Bench, enable the bridge with connect(), which
 * then empties the journal and the log, run an operation and compare what was journaled since. The
 * register's answers are scripted in the fake: set() for properties, setResult() and setResults()
 * for result codes, setEffects() for properties a method leaves behind. Expected lists are
 * compared literally, so the order of property writes and calls counts as much as their values.
 */
#include "shtrihbridge.h"

#include <support/fakedrivers/bridgefixture.h>
#include <support/fakedrivers/fakeshtrihdriver.h>

#include <common/settingkey.h>
#include <settings/inisetting.h>

#include <QPluginLoader>
#include <QtTest>

using DeviceCore::PrinterDevice;

namespace {

// The part after the colon is the device name. It is the plug-in's own name until a connection
// succeeds and the register's name from then on, so failures to connect carry this text and later
// lines carry the one below.
const QString before = QStringLiteral("ShtrihBridge: ShtrihBridge - ");
const QString prefix = QStringLiteral("ShtrihBridge: ШТРИХ-М-01Ф - ");

QStringList prefixed(const QStringList& messages)
{
    return TestSupport::prefixed(prefix, messages);
}

// A fresh bridge on the fake Shtrih-M driver. Make one per test.
struct Bench {
    // Members are destroyed in reverse order: the bridge goes first, while the driver and the
    // fixture still exist. The driver must also exist before the bridge is enabled, or there is no
    // control to bind.
    TestSupport::BridgeFixture fixture;
    TestSupport::FakeShtrihDriver driver;
    ShtrihBridge bridge;

    // Enabled on COM3 at 115200 baud, then the journal and the log emptied.
    bool connect(int model = 19)
    {
        // Set before enable(), so the model is in place whenever the bridge asks for it.
        driver.set(QStringLiteral("UModel"), model);
        bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 115200));
        const bool enabled = bridge.enable();
        // Drops the traffic of the connection itself, so a test's expected list starts with its
        // own first operation.
        driver.clearJournal();
        fixture.clear();
        return enabled;
    }
};

} // namespace

// The bridge for registers without a fiscal storage: where it differs from
// the one for registers with one.
class ShtrihBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void pluginIdentity();
    void serialPortOnly_data();
    void serialPortOnly();
    void connection();
    void controlBoundAtEveryAttempt();
    void unboundDriverReportsFailures_data();
    void unboundDriverReportsFailures();
    void connectionRefusals_data();
    void connectionRefusals();
    void passwordAsConfigured_data();
    void passwordAsConfigured();
    void successKeepsTheErrorText();
    void moneyScale_data();
    void moneyScale();
    void fixedAnswers();
    void openSession_data();
    void openSession();
    void reports_data();
    void reports();
    void printing();
    void returnOnOwnReturnCheck();
    void searchTriesTheSerialSpeeds();
};

void ShtrihBridgeTest::pluginIdentity()
{
    // The embedded metadata can be read without loading the library. TELLARY_BUILD_DIR has to name
    // the build tree; if it is unset, the path is taken from the working directory.
    QPluginLoader loader(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR"))
                             .filePath(QStringLiteral("bin/plugins/libshtrihbridge.so")));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("Pelmora.IPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("ShtrihBridge"));
    const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), QStringLiteral("ShtrihBridge"));
    QCOMPARE(own.value(QStringLiteral("type")).toString(), QStringLiteral("printer"));

    Bench bench;
    QCOMPARE(bench.bridge.pluginName(), QStringLiteral("ShtrihBridge"));
    QCOMPARE(bench.bridge.typeCode(), 12);
    QCOMPARE(bench.bridge.supportedModels(), (QHash<int, QString>{{1, "Shtrikh-M"}}));
    QCOMPARE(bench.bridge.deviceName(), QStringLiteral("ShtrihBridge"));
    // Creating the bridge and asking for its identity must not bind the driver; that waits for an
    // attempt to connect.
    QCOMPARE(bench.driver.bindCount(), 0);
}

void ShtrihBridgeTest::serialPortOnly_data()
{
    QTest::addColumn<bool>("comDriverPort");
    QTest::newRow("COM-driver port") << true;
    QTest::newRow("no port") << false;
}

void ShtrihBridgeTest::serialPortOnly()
{
    QFETCH(bool, comDriverPort);
    Bench bench;
    if (comDriverPort)
        bench.bridge.setPort(TestSupport::comDriverPort());
    // Drops whatever setting up the bridge and its port logged, so only the lines of enable() are
    // compared.
    bench.fixture.clear();
    QVERIFY(!bench.bridge.enable());
    // The port is refused before the driver is bound, and the log line below ends without an error
    // text.
    QCOMPARE(bench.driver.bindCount(), 0);
    QVERIFY(bench.driver.journal().isEmpty());
    QCOMPARE(bench.fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. "});
}

void ShtrihBridgeTest::connection()
{
    Bench bench;
    bench.driver.set(QStringLiteral("UModel"), 250);
    // A speed goes to the driver as a code: 115200 is sent as BaudRate = 6. No password was given,
    // so an empty one is sent.
    bench.bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 115200));
    bench.fixture.clear();

    QVERIFY(bench.bridge.enable());

    // No logical devices, no fiscal storage query, nothing logged on the way.
    QCOMPARE(bench.driver.sent(), (QStringList{"ComNumber = 3", "BaudRate = 6", "Password = ", "Connect()"}));
    // The name and the firmware version are known only after connecting, which is why the
    // "Enabled" line already carries the register's name.
    QCOMPARE(bench.bridge.deviceName(), QStringLiteral("ШТРИХ-М-01Ф"));
    QCOMPARE(bench.bridge.firmwareVersion(), QStringLiteral("C.1"));
    QCOMPARE(bench.fixture.logLines(), prefixed({"Enabled"}));

    // Enabled: nothing more.
    bench.driver.clearJournal();
    // A second enable() returns true without a single call to the driver.
    QVERIFY(bench.bridge.enable());
    QVERIFY(bench.driver.journal().isEmpty());
}

void ShtrihBridgeTest::controlBoundAtEveryAttempt()
{
    TestSupport::BridgeFixture fixture;
    ShtrihBridge bridge;
    bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 115200));
    fixture.clear();

    // No fake driver exists yet, so there is no control to bind and the attempt ends with the
    // bridge's own error text.
    QVERIFY(!bridge.enable());
    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Don't set control AddIn.Drvfr"));
    QCOMPARE(fixture.logLines(), QStringList{before + "Fail enable. Don't set control AddIn.Drvfr"});

    // The driver installed meanwhile is found at the next attempt.
    TestSupport::FakeShtrihDriver driver;
    // Same bridge object and same port as before: a failed binding must not be remembered, and one
    // new attempt binds exactly once.
    QVERIFY(bridge.enable());
    QCOMPARE(driver.bindCount(), 1);
}

void ShtrihBridgeTest::unboundDriverReportsFailures_data()
{
    QTest::addColumn<bool>("driverInstalled");
    // The first row has a driver but never calls enable(); the second calls it without a driver
    // and sees it fail. The operations must then answer alike in both.
    QTest::newRow("never connected") << true;
    QTest::newRow("no driver installed") << false;
}

void ShtrihBridgeTest::unboundDriverReportsFailures()
{
    QFETCH(bool, driverInstalled);
    TestSupport::BridgeFixture fixture;
    QScopedPointer<TestSupport::FakeShtrihDriver> driver(driverInstalled ? new TestSupport::FakeShtrihDriver : nullptr);
    ShtrihBridge bridge;
    bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 115200));
    if (!driverInstalled)
        QVERIFY(!bridge.enable());

    // Nothing answers: nothing is reported done.
    QVERIFY(!bridge.openCheck(true));
    QVERIFY(!bridge.registration(QStringLiteral("Water"), QStringLiteral("19.99"), 1));
    // Unlike the calls around it, payment() returns true without a driver; the sale still fails at
    // closeCheck().
    QVERIFY(bridge.payment(QStringLiteral("19.99")));
    QVERIFY(!bridge.closeCheck());
    QVERIFY(!bridge.returnAmount(QStringLiteral("Water"), QStringLiteral("19.99"), 1));
    QVERIFY(!bridge.xReport());
    QVERIFY(!bridge.zReport());
    // cashAmount() returns a text, so a failure is told by "-1" and not by false.
    QCOMPARE(bridge.cashAmount(), QStringLiteral("-1"));
    // With a driver present, the operations must not reach it before a connection has been made.
    if (driver)
        QVERIFY(driver->journal().isEmpty());
}

void ShtrihBridgeTest::connectionRefusals_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<int>("baudRate");
    QTest::addColumn<QString>("text");
    // The port number is taken only from a name with upper-case "COM"; the whole name is repeated
    // in the error text. In the last row a speed of -1 stands for a port without settings.
    QTest::newRow("lower case") << "com3" << 115200 << "Don't get port number for port com3";
    QTest::newRow("Linux name") << "ttyUSB0" << 115200 << "Don't get port number for port ttyUSB0";
    QTest::newRow("no settings") << "COM3" << -1 << "Port settings is empty";
}

void ShtrihBridgeTest::connectionRefusals()
{
    QFETCH(QString, name);
    QFETCH(int, baudRate);
    QFETCH(QString, text);
    Bench bench;
    bench.bridge.setPort(TestSupport::serialPort(name, baudRate));
    QVERIFY(!bench.bridge.enable());
    QCOMPARE(bench.bridge.lastErrorText(), text);
    // The refusal comes from checking the port, before the driver gets any property.
    QVERIFY(bench.driver.journal().isEmpty());
    QCOMPARE(bench.fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{before + "Fail enable. " + text});

    // A register that does not answer: the same one error line.
    bench.fixture.clear();
    bench.driver.setResult(QStringLiteral("Connect()"), -1, QStringLiteral("Нет связи"));
    // 1200 baud has no code of its own here; the bridge sends 3, the code for 19200, and still
    // tries to connect.
    bench.bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 1200));
    QVERIFY(!bench.bridge.enable());
    // A failure the driver reports becomes ConnectionError, with a text built from the method, the
    // driver's own words and the result code.
    QCOMPARE(bench.bridge.lastPrinterError(), PrinterDevice::ConnectionError);
    QCOMPARE(bench.driver.written(QStringLiteral("BaudRate")), QVariantList{3});
    QCOMPARE(bench.fixture.logged(Log4Qt::Level::ERROR_INT),
             QStringList{before + "Fail enable. Connect(): Нет связи(error code = -1)"});
}

void ShtrihBridgeTest::passwordAsConfigured_data()
{
    QTest::addColumn<QString>("given");
    QTest::newRow("none") << QString();
    QTest::newRow("given") << "30";
}

void ShtrihBridgeTest::passwordAsConfigured()
{
    QFETCH(QString, given);
    Bench bench;
    // The setting of the other bridge is no default here.
    QVERIFY(IniSetting().storeValue(SettingKey::ShtrihAccessPassword, QStringLiteral("12")));
    // In the first row this is a null text, and the expected password is empty: the stored 12 must
    // not be used in its place. In the second row the given 30 is sent.
    bench.bridge.setAccessPassword(given);
    bench.bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 115200));
    QVERIFY(bench.bridge.enable());
    QCOMPARE(bench.driver.written(QStringLiteral("Password")), QVariantList{given.isNull() ? QStringLiteral("") : given});
}

void ShtrihBridgeTest::successKeepsTheErrorText()
{
    Bench bench;
    QVERIFY(bench.connect());
    // Results are used up in order: the first feed gets code 107, the second gets 0.
    bench.driver.setResults(QStringLiteral("FeedDocument()"), {{107, QStringLiteral("Нет бумаги")}, {0, ""}});
    QVERIFY(!bench.bridge.feed());
    QVERIFY(bench.bridge.feed());
    // Success does not empty lastErrorText(), so the text alone does not tell whether the last
    // call failed; the return value does.
    QCOMPARE(bench.bridge.lastErrorText(), QStringLiteral("FeedDocument(): Нет бумаги(error code = 107)"));

    bench.driver.setResult(QStringLiteral("CutCheck()"), 113, QStringLiteral("Отрезчик"));
    QVERIFY(!bench.bridge.cut());
    // One line per failed call; the feed that succeeded in between adds none.
    QCOMPARE(bench.fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail feed. FeedDocument(): Нет бумаги(error code = 107)",
                       "Fail cut. CutCheck(): Отрезчик(error code = 113)"}));
}

void ShtrihBridgeTest::moneyScale_data()
{
    QTest::addColumn<int>("model");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("total");
    QTest::addColumn<QString>("cash");
    // Model 250 counts money in units of 1/10000: a price of 1.5 is sent as 15000 and a payment of
    // 2 as 20000. Other models get the amounts as given.
    QTest::newRow("model 250") << 250 << "15000" << "20000" << "4.00";
    QTest::newRow("other model") << 19 << "1.5" << "2" << "40000.00";
}

void ShtrihBridgeTest::moneyScale()
{
    QFETCH(int, model);
    QFETCH(QString, price);
    QFETCH(QString, total);
    QFETCH(QString, cash);
    Bench bench;
    QVERIFY(bench.connect(model));
    // The journal's figures, which the report leaves in the sum properties.
    bench.driver.setEffects(QStringLiteral("GetEKLZCode2Report"), {{{"Summ1", 50000}, {"Summ3", 10000}}});

    // The figures scripted above give the cash as Summ1 minus Summ3, 50000 - 10000 = 40000. For
    // model 250 this is divided by 10000 and reads 4.00; for model 19 it stays 40000.00.
    QVERIFY(bench.bridge.registration(QStringLiteral("Water"), QStringLiteral("1.5"), 1));
    QVERIFY(bench.bridge.payment(QStringLiteral("2")));
    QVERIFY(bench.bridge.closeCheck());
    QCOMPARE(bench.bridge.cashAmount(), cash);

    // The register's status is asked again right before the sale and right before closing. The
    // payment shows up only as Summ1, written ahead of CloseCheck().
    QCOMPARE(bench.driver.sent(),
             (QStringList{"StringForPrinting = Water", "Price = " + price, "Quantity = 1", "GetECRStatus()", "Sale()",
                          "Summ1 = " + total, "GetECRStatus()", "CloseCheck()", "GetEKLZCode2Report"}));

    // With the report failing, no sum may be worked out from properties left by the earlier call;
    // the answer is "-1" and one error line.
    bench.driver.setResult(QStringLiteral("GetEKLZCode2Report"), 160, QStringLiteral("Ошибка ЭКЛЗ"));
    QCOMPARE(bench.bridge.cashAmount(), QStringLiteral("-1"));
    QCOMPARE(bench.fixture.logged(Log4Qt::Level::ERROR_INT),
             prefixed({"Fail invoke EKLZ method. GetEKLZCode2Report: Ошибка ЭКЛЗ(error code = 160)"}));
}

// These answers do not depend on the register: they leave both the journal and the log empty even
// while it is connected.
void ShtrihBridgeTest::fixedAnswers()
{
    Bench bench;
    QVERIFY(bench.connect());
    QVERIFY(!bench.bridge.setCustomerEmailOrPhone(QStringLiteral("+79161234567")));
    QVERIFY(!bench.bridge.supportCreateONLineReceipt());
    QVERIFY(!bench.bridge.needPrepareDeviceBeforeSearch());
    QVERIFY(!bench.bridge.prepareDeviceBeforeSearch());
    QCOMPARE(bench.bridge.countUnsynchronizedWithOFDPayments(), 0);
    QVERIFY(bench.driver.journal().isEmpty());
    QVERIFY(bench.fixture.logLines().isEmpty());
}

void ShtrihBridgeTest::openSession_data()
{
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<QStringList>("calls");
    QTest::addColumn<QStringList>("info");
    // A session that is already open counts as success. The status is asked twice in both rows,
    // and OpenSession() follows only when the session is closed; it then has a log line of its
    // own.
    QTest::newRow("open already") << true << QStringList{"GetECRStatus()", "GetECRStatus()"}
                                  << QStringList{"Opening session", "Session opened"};
    QTest::newRow("closed") << false << QStringList{"GetECRStatus()", "GetECRStatus()", "OpenSession()"}
                            << QStringList{"Opening session", "OpenSession()", "Session opened"};
}

void ShtrihBridgeTest::openSession()
{
    QFETCH(bool, sessionOpen);
    QFETCH(QStringList, calls);
    QFETCH(QStringList, info);
    Bench bench;
    QVERIFY(bench.connect());
    // Set after connect(), as the state the register reports when openSession() asks for its
    // status.
    bench.driver.set(QStringLiteral("IsFMSessionOpen"), sessionOpen);
    QVERIFY(bench.bridge.openSession());
    QCOMPARE(bench.driver.calls(), calls);
    QCOMPARE(bench.fixture.logLines(), prefixed(info));
}

void ShtrihBridgeTest::reports_data()
{
    QTest::addColumn<bool>("closing");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QStringList>("info");
    // Both reports ask for the status once and then call one method. The log words are spelled
    // differently for the two and are compared to the letter.
    QTest::newRow("X") << false << "PrintReportWithoutCleaning()" << QStringList{"Xreporting", "Xreport"};
    QTest::newRow("Z") << true << "PrintReportWithCleaning()" << QStringList{"ZReporting", "ZReport"};
}

void ShtrihBridgeTest::reports()
{
    QFETCH(bool, closing);
    QFETCH(QString, method);
    QFETCH(QStringList, info);
    Bench bench;
    QVERIFY(bench.connect());
    QVERIFY(closing ? bench.bridge.zReport() : bench.bridge.xReport());
    QCOMPARE(bench.driver.calls(), (QStringList{"GetECRStatus()", method}));
    QCOMPARE(bench.fixture.logLines(), prefixed(info));
}

void ShtrihBridgeTest::printing()
{
    Bench bench;
    QVERIFY(bench.connect());
    // A line holds 40 characters, so 45 are printed as 40 and then 5, with one status query before
    // the first part and none between them.
    QVERIFY(bench.bridge.printString(QString(45, QLatin1Char('y'))));
    QVERIFY(bench.bridge.feed());
    QVERIFY(bench.bridge.cut());
    QCOMPARE(bench.driver.sent(),
             (QStringList{"GetECRStatus()", "StringForPrinting = " + QString(40, QLatin1Char('y')), "PrintString()",
                          "StringForPrinting = yyyyy", "PrintString()", "StringQuantity = 5", "FeedDocument()",
                          "CutType = false", "CutCheck()"}));
}

void ShtrihBridgeTest::returnOnOwnReturnCheck()
{
    Bench bench;
    QVERIFY(bench.connect());
    QVERIFY(bench.bridge.openCheck(false));
    // Removes the opening of the check, so the list below shows what returnAmount() does by
    // itself.
    bench.driver.clearJournal();

    QVERIFY(bench.bridge.returnAmount(QStringLiteral("Water"), QStringLiteral("19.99"), 1));
    // On a check already opened for a return, one call does the rest: it registers the item,
    // writes the sum 19.99 to Summ1 and closes the check. There is no second OpenCheck().
    QCOMPARE(bench.driver.sent(),
             (QStringList{"GetECRStatus()", "GetECRStatus()", "StringForPrinting = Water", "Price = 19.99",
                          "Quantity = 1", "ReturnSale()", "Summ1 = 19.99", "GetECRStatus()", "CloseCheck()"}));

    // A document it did not open is refused.
    bench.driver.set(QStringLiteral("ECRMode"), 8);
    QVERIFY(!bench.bridge.returnAmount(QStringLiteral("Water"), QStringLiteral("19.99"), 1));
    // The bridge itself refuses, so the text has no method name and no result code, unlike the
    // failures the driver reports.
    QCOMPARE(bench.bridge.lastPrinterError(), PrinterDevice::CheckOpenedError);
    QCOMPARE(bench.bridge.lastErrorText(), QStringLiteral("Check is opened"));
}

void ShtrihBridgeTest::searchTriesTheSerialSpeeds()
{
    Bench bench;
    // A speed of -1 leaves the port without settings, so the search has to supply the speeds
    // itself.
    bench.bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), -1));
    bench.driver.setResults(QStringLiteral("Connect()"), {{-1, "Нет связи"}, {-1, "Нет связи"}, {0, ""}});
    QVERIFY(bench.bridge.scanOnCurrentPort());
    // 19200, 115200, then 57600 answered.
    QCOMPARE(bench.driver.written(QStringLiteral("BaudRate")), (QVariantList{3, 6, 5}));
    // The search only finds out whether the register answers; it leaves the bridge disabled, and a
    // later enable() has to connect anew.
    QVERIFY(!bench.bridge.isEnable());
}

QTEST_GUILESS_MAIN(ShtrihBridgeTest)
#include "tst_shtrihbridge.moc"
