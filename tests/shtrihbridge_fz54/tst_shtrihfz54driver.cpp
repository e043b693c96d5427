/*
 * Runs ShtrihBridgeFZ54 against a fake driver, so no register is needed. Each test that talks to
 * the driver builds its own Fz54Bench, which holds the bridge, the fake driver with its journal
 * and a fixture that captures the log. The usual path is to connect the bench, prepare the
 * driver's properties or results, call one bridge operation, then compare its return value, the
 * stored error, the journal and the log lines. connect() must come before the preparation, because
 * an unconnected bridge never reaches the driver. The plugin's metadata is read from the built
 * library instead.
 */
#include "fz54bench.h"

#include <QPluginLoader>
#include <QtTest>

using DeviceCore::PrinterDevice;
using Bench = QScopedPointer<Fz54Bench>;

namespace {

// Log expectations compare whole lines, so a change to the device name, the model name or the
// separator breaks the log checks in this file together.
const QString prefix = QStringLiteral("ShtrihBridge: ШТРИХ-М-01Ф - ");

} // namespace

// The bridge's identity, the one way it calls the driver and reads the
// outcome, its log lines and its state query.
class ShtrihFz54DriverTest : public QObject
{
    Q_OBJECT

private slots:
    void pluginIdentity();
    void constructionState();
    // Qt Test runs a slot ending in _data first, then the slot of the same name without the suffix
    // once for each row it added. The two names must stay in step, or the test loses its rows.
    void resultCodes_data();
    void resultCodes();
    void successClearsTheErrorText();
    void unboundControlChangesNothing();
    void emptyMethodName();
    void propertyWriteWarnings();
    void printerState_data();
    void printerState();
    void disable();
    void operationsAreSlots();
};

void ShtrihFz54DriverTest::pluginIdentity()
{
    // metaData() reads the JSON embedded in the library without loading the plugin.
    // TELLARY_BUILD_DIR must name the build directory; with a wrong path the object is empty and
    // the first comparison fails.
    QPluginLoader loader(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR"))
                             .filePath(QStringLiteral("bin/plugins/libshtrihbridge_fz54.so")));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("Pelmora.IPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("ShtrihBridgeFZ54"));
    // The IID and class name are put in by moc, while the nested MetaData object is the plugin's
    // own JSON. The name therefore appears in three places that must agree: className, name and
    // pluginName().
    const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), QStringLiteral("ShtrihBridgeFZ54"));
    QCOMPARE(own.value(QStringLiteral("type")).toString(), QStringLiteral("printer"));

    ShtrihBridgeFZ54 bridge;
    QCOMPARE(bridge.pluginName(), QStringLiteral("ShtrihBridgeFZ54"));
    QCOMPARE(bridge.typeCode(), 12);
    QCOMPARE(bridge.supportedModels(), (QHash<int, QString>{{1, "Shtrikh-M_FZ54"}}));
    QCOMPARE(bridge.deviceType(), DeviceCore::AbstractDevice::Printer);
    QVERIFY(bridge.needPrepareDeviceBeforeSearch());
}

void ShtrihFz54DriverTest::constructionState()
{
    Bench bench(new Fz54Bench);
    ShtrihBridgeFZ54& bridge = bench->bridge;
    QCOMPARE(bridge.deviceName(), QStringLiteral("ShtrihBridge"));
    QVERIFY(!bridge.isEnable());
    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::NoneError);
    QVERIFY(bridge.lastErrorText().isEmpty());
    QVERIFY(bridge.firmwareVersion().isEmpty());
    QVERIFY(!bridge.supportCreateONLineReceipt());
    // The control is bound only when the bridge connects.
    QCOMPARE(bench->driver.bindCount(), 0);
    // 7 is not a key of supportedModels(), and choosing it still sends nothing to the driver.
    bridge.setModel(7);
    QVERIFY(bench->driver.journal().isEmpty());
}

// Connection trouble is reported for -1, -4, -5 and -6, while -2 and -3 give the unknown error.
// 200 stands for a code without a mapping of its own and must give the unknown error too. A new
// mapping in the bridge needs its row here.
void ShtrihFz54DriverTest::resultCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("error");
    QTest::newRow("-1") << -1 << int(PrinterDevice::ConnectionError);
    QTest::newRow("-2") << -2 << int(PrinterDevice::UnknowError);
    QTest::newRow("-3") << -3 << int(PrinterDevice::UnknowError);
    QTest::newRow("-4") << -4 << int(PrinterDevice::ConnectionError);
    QTest::newRow("-5") << -5 << int(PrinterDevice::ConnectionError);
    QTest::newRow("-6") << -6 << int(PrinterDevice::ConnectionError);
    QTest::newRow("21") << 21 << int(PrinterDevice::SessionOpenedError);
    QTest::newRow("69") << 69 << int(PrinterDevice::NoPaymentCompleted);
    QTest::newRow("74") << 74 << int(PrinterDevice::CheckOpenedError);
    QTest::newRow("78") << 78 << int(PrinterDevice::SessionTimeoutError);
    QTest::newRow("107") << 107 << int(PrinterDevice::NoPaperError);
    QTest::newRow("115") << 115 << int(PrinterDevice::NotSupportedInCurrentMode);
    QTest::newRow("other") << 200 << int(PrinterDevice::UnknowError);
}

// cut() carries the code because it makes a single driver call. That one failure must show up
// alike in the return value, the printer error, the error text and the log.
void ShtrihFz54DriverTest::resultCodes()
{
    QFETCH(int, code);
    QFETCH(int, error);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.setResult(QStringLiteral("CutCheck()"), code, QStringLiteral("Отрезчик"));

    QVERIFY(!bench->bridge.cut());

    QCOMPARE(int(bench->bridge.lastPrinterError()), error);
    // The text is the method, the driver's description and the code: for 107 it reads "CutCheck():
    // Отрезчик(error code = 107)".
    const QString text = QStringLiteral("CutCheck(): Отрезчик(error code = %1)").arg(code);
    QCOMPARE(bench->bridge.lastErrorText(), text);
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{prefix + "Fail cut. " + text});
}

void ShtrihFz54DriverTest::successClearsTheErrorText()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // Results are used up in order, so the first feed() gets 107 and the second gets 0.
    bench->driver.setResults(QStringLiteral("FeedDocument()"), {{107, QStringLiteral("Нет бумаги")}, {0, QString()}});
    QVERIFY(!bench->bridge.feed());
    QVERIFY(!bench->bridge.lastErrorText().isEmpty());

    QVERIFY(bench->bridge.feed());
    QVERIFY(bench->bridge.lastErrorText().isEmpty());
    // The printer error of the failure stays for the caller.
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::NoPaperError);
    // A single line for two feeds: the message is written on success, and the failed one leaves
    // nothing at this level.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), QStringList{prefix + "Feed"});
}

// With no control bound, a call returns false but records neither an error code nor a text. A
// caller must go by the return value here, since lastPrinterError() still says NoneError.
void ShtrihFz54DriverTest::unboundControlChangesNothing()
{
    Bench bench(new Fz54Bench);
    ProbedBridge& bridge = bench->bridge;
    QVERIFY(!bridge.callDriverMethod("Connect()"));
    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::NoneError);
    QVERIFY(bridge.lastErrorText().isEmpty());

    // Operations on a bridge that never connected fail in the driver call.
    QVERIFY(!bridge.cut());
    QCOMPARE(bridge.queryPrinterState(), PrinterDevice::PrinterStates(PrinterDevice::ConnectionNoState));
    // -5 is a value the query would not deliver by chance, so finding it afterwards shows that a
    // failed getCheckInfo() leaves both output arguments untouched.
    int session = -5;
    int document = -5;
    QVERIFY(!bridge.getCheckInfo(session, document));
    QCOMPARE(session, -5);
    QCOMPARE(document, -5);
    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::NoneError);
    QVERIFY(bench->driver.journal().isEmpty());
}

// Unlike a call without a control, an empty name does set an error and a text. The bench is
// connected first so that the missing name is the cause of the refusal, and the empty journal
// shows that the driver was not asked.
void ShtrihFz54DriverTest::emptyMethodName()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    QVERIFY(!bench->bridge.callDriverMethod(""));
    QCOMPARE(bench->bridge.lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bench->bridge.lastErrorText(), QStringLiteral("Fail invoke method. Method name is empty"));
    QVERIFY(bench->driver.journal().isEmpty());
}

void ShtrihFz54DriverTest::propertyWriteWarnings()
{
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    // The variant wraps a null QString, which counts as null and draws a warning. The next write
    // has no property name, so it is warned about and dropped; the trace below holds just the
    // other two.
    bench->bridge.setDriverProperty("CustomerEmail", QVariant(QString()));
    bench->bridge.setDriverProperty("", 5);
    bench->bridge.setDriverProperty("Quantity", 2);

    QCOMPARE(bench->fixture.logged(Log4Qt::Level::WARN_INT),
             (QStringList{prefix + "Fail set property 'CustomerEmail' to value. Value is null",
                          prefix + "Fail set property to value '5'. Property name is empty"}));
    // A null value is written all the same; a write reads no result.
    QCOMPARE(bench->driver.trace(), (QStringList{"CustomerEmail = ", "Quantity = 2"}));
}

// The two rows turn each of the four inputs the other way, so a flag tied to the wrong property
// shows up. A closed lid adds no flag: the second row expects four flags, the first one five.
void ShtrihFz54DriverTest::printerState_data()
{
    using S = PrinterDevice;
    QTest::addColumn<QVariantHash>("status");
    QTest::addColumn<int>("state");
    QTest::newRow("check open, lid open")
        << QVariantHash{{"ECRMode", 8}, {"LidPositionSensor", true}, {"IsFMSessionOpen", true},
                        {"ReceiptRibbonIsPresent", true}}
        << int(S::ConnectionYesState | S::CoverOpenState | S::SessionOpenedState | S::PaperOkState
               | S::CheckOpenedState);
    QTest::newRow("session closed, paper out")
        << QVariantHash{{"ECRMode", 4}, {"LidPositionSensor", false}, {"IsFMSessionOpen", false},
                        {"ReceiptRibbonIsPresent", false}}
        << int(S::ConnectionYesState | S::SessionClosedState | S::PaperEndState | S::CheckClosedState);
}

void ShtrihFz54DriverTest::printerState()
{
    QFETCH(QVariantHash, status);
    QFETCH(int, state);
    Bench bench(new Fz54Bench);
    QVERIFY(bench->connect());
    bench->driver.set(status);
    QCOMPARE(int(bench->bridge.queryPrinterState()), state);
    QCOMPARE(bench->driver.calls(), QStringList{"GetECRStatus()"});

    // The driver still holds the status set above, but after a failed query the result must be
    // ConnectionNoState alone, with no flag taken from those old values.
    bench->driver.setResult(QStringLiteral("GetECRStatus()"), -1, QStringLiteral("Нет связи"));
    QCOMPARE(int(bench->bridge.queryPrinterState()), int(PrinterDevice::ConnectionNoState));
}

// Walks one bridge through three cases: never enabled, a clean disconnect and a failing one. The
// bridge must be connected again before the last case, since disable() does nothing on a bridge
// that is not enabled.
void ShtrihFz54DriverTest::disable()
{
    Bench bench(new Fz54Bench);
    // Not enabled: nothing is called and nothing logged.
    bench->fixture.clear();
    bench->bridge.disable();
    QVERIFY(bench->driver.journal().isEmpty());
    QVERIFY(bench->fixture.logLines().isEmpty());

    QVERIFY(bench->connect());
    bench->bridge.disable();
    QVERIFY(!bench->bridge.isEnable());
    QCOMPARE(bench->driver.calls(), QStringList{"Disconnect()"});
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), QStringList{prefix + "Disabled"});

    QVERIFY(bench->connect());
    // A failed Disconnect() is logged, yet the bridge still ends up disabled, so a lost connection
    // cannot leave it stuck in the enabled state.
    bench->driver.setResult(QStringLiteral("Disconnect()"), -1, QStringLiteral("Нет связи"));
    bench->bridge.disable();
    QVERIFY(!bench->bridge.isEnable());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             QStringList{prefix + "Fail disable. Disconnect(): Нет связи(error code = -1)"});
}

// Callers may reach the bridge by method name through the meta-object, where a renamed or retyped
// slot would fail at run time and not in the compiler. The bridge is enabled by name too, so the
// port has to be set by hand first.
void ShtrihFz54DriverTest::operationsAreSlots()
{
    Bench bench(new Fz54Bench);
    bench->bridge.setPort(TestSupport::comDriverPort());
    bool enabled = false;
    QVERIFY(QMetaObject::invokeMethod(&bench->bridge, "enable", Q_RETURN_ARG(bool, enabled)));
    QVERIFY(enabled);
    QString cash;
    // (20000 - 5000) / 10000 gives 1.5, returned as text with two decimals.
    bench->driver.cashRegisters = {{193, 20000}, {195, 5000}};
    QVERIFY(QMetaObject::invokeMethod(&bench->bridge, "cashAmount", Q_RETURN_ARG(QString, cash)));
    QCOMPARE(cash, QStringLiteral("1.50"));
    // indexOfSlot() wants normalized signatures, so a const QString& argument is written QString,
    // while int& keeps its reference. It finds slots only: a method turned into a plain
    // Q_INVOKABLE would give -1, and the message names it.
    for (const char* slot : {"disable()", "scanOnCurrentPort()", "printString(QString)", "feed()", "cut()",
                             "openSession()", "xReport()", "zReport()", "openCheck(bool)",
                             "registration(QString,QString,int)", "payment(QString)", "cancelCheck()",
                             "closeCheck()", "returnAmount(QString,QString,int)", "getCheckInfo(int&,int&)",
                             "setCustomerEmailOrPhone(QString)", "countUnsynchronizedWithOFDPayments()",
                             "supportCreateONLineReceipt()", "needPrepareDeviceBeforeSearch()",
                             "prepareDeviceBeforeSearch()", "newDocument()"}) {
        QVERIFY2(bench->bridge.metaObject()->indexOfSlot(slot) >= 0, slot);
    }
}

QTEST_GUILESS_MAIN(ShtrihFz54DriverTest)
#include "tst_shtrihfz54driver.moc"
