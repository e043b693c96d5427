/*
 * Runs a real bridge against a fake driver and compares what it sends, logs and reports with
 * literal expectations. Each test makes its own AtolBench, whose bridge appears at the first
 * bridge() call, so a "devices.conf" has to be written before that. Tests that need an enabled
 * device call connect(), which also empties the journal and the log, so that later comparisons see
 * only the step under test. The fake driver is told in advance which calls or writes fail and with
 * what code, and the bridge's error, text and log line are then checked together.
 */
#include "atolbench.h"
#include "atolmodels.h"

#include <common/settingkey.h>
#include <settings/inisetting.h>

#include <QPluginLoader>
#include <QtTest>

using DeviceCore::PrinterDevice;
using Bench = QScopedPointer<AtolBench>;
using Models = QHash<int, QString>;

namespace {

// The start of a log line once the bridge has read the model's name from the driver; until then
// its own name stands in that place.
const QString atol30 = QStringLiteral("AtolBridge: АТОЛ 30Ф - ");

} // namespace

// The ATOL bridge itself: identity, models, the driver calls and their
// result codes, the state query, the register's modes and their passwords.
class AtolBridgeTest : public QObject
{
    Q_OBJECT

private slots:
    void pluginIdentity();
    void modelTable();
    // Qt Test does not run a slot ending in _data as a test: it fills the table of rows for the
    // slot of the same name, which then runs once per row.
    void extraModels_data();
    void extraModels();
    void selectedModel();
    void resultCodes_data();
    void resultCodes();
    void primitiveRefusals();
    void printerState_data();
    void printerState();
    void firmwareVersion();
    void modes_data();
    void modes();
    void unsupportedMode_data();
    void unsupportedMode();
    void modePasswordsFromSettings();
    void passwordsNeverShown_data();
    void passwordsNeverShown();
    void logPrefixFollowsTheModel();
};

// Checks the identity in two places that must agree: the metadata built into the plugin library
// and the answers of a live bridge.
void AtolBridgeTest::pluginIdentity()
{
    // metaData() reads the JSON embedded in the file without creating the plugin, so the library
    // must already be built under TELLARY_BUILD_DIR. If it cannot be found there, the metadata is
    // empty and the first comparison fails.
    QPluginLoader loader(QDir(qEnvironmentVariable("TELLARY_BUILD_DIR"))
                             .filePath(QStringLiteral("bin/plugins/libatolbridge.so")));
    const QJsonObject metaData = loader.metaData();
    QCOMPARE(metaData.value(QStringLiteral("IID")).toString(), QStringLiteral("Pelmora.IPlugin"));
    QCOMPARE(metaData.value(QStringLiteral("className")).toString(), QStringLiteral("AtolBridge"));
    // Qt keeps IID and className at the top level and puts the plugin's own JSON one level down,
    // under "MetaData".
    const QJsonObject own = metaData.value(QStringLiteral("MetaData")).toObject();
    QCOMPARE(own.value(QStringLiteral("name")).toString(), QStringLiteral("AtolBridge"));
    QCOMPARE(own.value(QStringLiteral("type")).toString(), QStringLiteral("printer"));

    Bench bench(new AtolBench);
    AtolBridge& bridge = bench->bridge();
    QCOMPARE(bridge.pluginName(), QStringLiteral("AtolBridge"));
    QCOMPARE(bridge.typeCode(), 12);
    QCOMPARE(bridge.deviceName(), QStringLiteral("AtolBridge"));
    QVERIFY(!bridge.isEnable());
    QVERIFY(!bridge.supportCreateONLineReceipt());
    QVERIFY(bridge.needPrepareDeviceBeforeSearch());
    // Making the bridge and asking it all of the above binds the driver once, not once per
    // question.
    QCOMPARE(bench->driver.bindCount(), 1);
}

void AtolBridgeTest::modelTable()
{
    int named = 0;
    // A code without a model gives an empty name, so counting the others from -1 to 299 measures
    // the table and also tries codes outside it. With 69 names and codes reaching 128 the table
    // has gaps: a code is not a position in it.
    for (int code = -1; code < 300; ++code)
        named += AtolModels::name(code).isEmpty() ? 0 : 1;
    QCOMPARE(named, 69);
    QCOMPARE(AtolModels::name(0), QStringLiteral("ЭЛВЕС-МИКРО-Ф"));
    QCOMPARE(AtolModels::name(102), QStringLiteral("МSTAR-Ф"));
    QCOMPARE(AtolModels::name(128), QStringLiteral("Кристалл Сервис: PiritK"));

    Bench bench(new AtolBench);
    const QHash<int, QString> models = bench->bridge().supportedModels();
    // Only eight of the named models are offered when there is no "devices.conf"; extraModels()
    // builds on the same number.
    QCOMPARE(models.size(), 8);
    QCOMPARE(models.value(41), QStringLiteral("PayVKP-80K"));
    QCOMPARE(models.value(76), QStringLiteral("КАЗНАЧЕЙ ФА"));
}

void AtolBridgeTest::extraModels_data()
{
    QTest::addColumn<QStringList>("values");
    QTest::addColumn<Models>("added");
    // Only 57 gets in: "abc" is no number, -3 is negative, and 41 is already offered, so the eight
    // models become nine.
    QTest::newRow("numbers, words, negatives, repeats")
        << QStringList{"57", "abc", "-3", "41"} << Models{{57, QStringLiteral("АТОЛ 25Ф")}};
    // A number without a name in the table is still offered, with an empty name.
    QTest::newRow("a model the table does not know") << QStringList{"200"} << Models{{200, QString()}};
    QTest::newRow("no file") << QStringList() << Models();
}

void AtolBridgeTest::extraModels()
{
    QFETCH(QStringList, values);
    QFETCH(Models, added);
    Bench bench(new AtolBench);
    if (!values.isEmpty())
        bench->writeDevicesConf(values);

    // The bridge is made here, after the file is in place.
    const Models models = bench->bridge().supportedModels();

    // The size shows that no rejected value slipped in; the loop below shows that the accepted
    // ones are there.
    QCOMPARE(models.size(), 8 + added.size());
    for (auto it = added.constBegin(); it != added.constEnd(); ++it) {
        // value() gives an empty string for an absent key too, so without this check the row for
        // 200 would pass even if nothing had been added.
        QVERIFY(models.contains(it.key()));
        QCOMPARE(models.value(it.key()), it.value());
    }
}

void AtolBridgeTest::selectedModel()
{
    Bench bench(new AtolBench);
    bench->writeDevicesConf({"61"});
    ProbedAtol& bridge = bench->bridge();
    // The speed of -1 gives a port without settings of its own; the search chooses the speeds.
    bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), -1));
    // No model ever answers, so the search runs to its end and the journal shows the full order.
    bench->driver.setResult(QStringLiteral("GetStatus()"), -1, QStringLiteral("Нет связи"));

    // Not offered: the search still tries every model.
    bridge.setModel(999);
    QVERIFY(!bridge.scanOnCurrentPort());
    // The eight built-in models come first and the 61 from "devices.conf" last. Each number is
    // written once, however many speeds are tried for it.
    QCOMPARE(bench->driver.written(QStringLiteral("Model")), (QVariantList{41, 45, 31, 15, 47, 51, 76, 63, 61}));

    bench->driver.clearJournal();
    bridge.setModel(61);
    QVERIFY(!bridge.scanOnCurrentPort());
    // Since 61 is offered, choosing it narrows the search to that one model.
    QCOMPARE(bench->driver.written(QStringLiteral("Model")), QVariantList{61});
}

// Pairs a driver result code with the number of the error the bridge reports for it. For example,
// -1 gives 1, which is ConnectionError, and -16 gives 11, which is NotSupportedInCurrentMode.
void AtolBridgeTest::resultCodes_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("error");
    QTest::newRow("-1") << -1 << 1;
    QTest::newRow("-3801") << -3801 << 2;
    QTest::newRow("-3802") << -3802 << 3;
    QTest::newRow("-3807") << -3807 << 4;
    QTest::newRow("-3822") << -3822 << 5;
    QTest::newRow("-3837") << -3837 << 6;
    QTest::newRow("-3897") << -3897 << 8;
    QTest::newRow("-3943") << -3943 << 9;
    QTest::newRow("-3942") << -3942 << 10;
    QTest::newRow("-16") << -16 << 11;
    QTest::newRow("-9999") << -9999 << 12;
}

// A failed method call and a refused property write must both turn the same code into the same
// error, so each row goes through both.
void AtolBridgeTest::resultCodes()
{
    QFETCH(int, code);
    QFETCH(int, error);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.setResult(QStringLiteral("FullCut()"), code, QStringLiteral("Ошибка"));
    bench->driver.refuseWrite(QStringLiteral("RecLineSpacing"), code, QStringLiteral("Неверное значение"));

    QVERIFY(!bench->bridge().cut());
    QCOMPARE(int(bench->bridge().lastPrinterError()), error);
    const QString text = QStringLiteral("FullCut(): Ошибка(error code = %1)").arg(code);
    QCOMPARE(bench->bridge().lastErrorText(), text);
    // The log line puts the failed operation before the text, while lastErrorText() keeps only the
    // driver's part. The comparison with a single line holds because connect() emptied the log.
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT), QStringList{atol30 + "Fail cut. " + text});

    QVERIFY(!bench->bridge().setDriverProperty("RecLineSpacing", 3));
    QCOMPARE(int(bench->bridge().lastPrinterError()), error);
    QCOMPARE(bench->bridge().lastErrorText(),
             QStringLiteral("Fail set property RecLineSpacing to value 3: Неверное значение(error code = %1)").arg(code));
}

// Covers the input the bridge refuses by itself, before it turns to the driver.
void AtolBridgeTest::primitiveRefusals()
{
    Bench bench(new AtolBench);
    ProbedAtol& bridge = bench->bridge();
    QVERIFY(!bridge.callDriverMethod(""));
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Fail invoke method. Method name is empty"));
    QVERIFY(!bridge.setDriverProperty("", 5));
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Fail set property to value 5. Property name is empty"));
    // The variant has a type but holds a null string, which is refused as null; the text therefore
    // shows no value.
    QVERIFY(!bridge.setDriverProperty("AttrValue", QVariant(QString())));
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Fail set property AttrValue to value. Value is null"));
    QCOMPARE(bridge.lastPrinterError(), PrinterDevice::UnknowError);
    // Has to stand before the GetStatus() call below, which does reach the driver.
    QVERIFY(bench->driver.journal().isEmpty());

    // A success leaves the last error as it was.
    QVERIFY(bridge.callDriverMethod("GetStatus()"));
    // A caller must judge by the returned bool, because the text may belong to an earlier failure.
    QCOMPARE(bridge.lastErrorText(), QStringLiteral("Fail set property AttrValue to value. Value is null"));
}

void AtolBridgeTest::printerState_data()
{
    using S = PrinterDevice;
    // The status column lists only the driver properties that differ from the fake's defaults;
    // modeAnswers says whether GetCurrentMode() succeeds.
    QTest::addColumn<QVariantHash>("status");
    QTest::addColumn<bool>("modeAnswers");
    QTest::addColumn<int>("state");
    QTest::newRow("all well") << QVariantHash{} << true
                              << int(S::ConnectionYesState | S::SessionOpenedState | S::CheckClosedState
                                     | S::PaperOkState);
    // The device still answers, so the connection flag stays while each good state gives way to
    // its opposite: paper end replaces paper OK, and check state 1 means an open check.
    QTest::newRow("everything wrong")
        << QVariantHash{{"CoverOpened", true}, {"SessionOpened", false}, {"CheckState", 1}, {"OutOfPaper", true},
                        {"PrinterMechanismError", true}, {"PrinterCutMechanismError", true},
                        {"PrinterOverheatError", true}}
        << true
        << int(S::ConnectionYesState | S::CoverOpenState | S::SessionClosedState | S::CheckOpenedState
               | S::PaperEndState | S::MechanicalErrorState | S::CutterErrorState | S::TemperatureErrorState);
    // With GetCurrentMode() failing, the state holds neither paper flag, so a missing "paper OK"
    // does not by itself mean that the paper is out. Connection, session and check are still
    // reported.
    QTest::newRow("check state 2 is closed") << QVariantHash{{"CheckState", 2}} << false
                                             << int(S::ConnectionYesState | S::SessionOpenedState | S::CheckClosedState);
}

void AtolBridgeTest::printerState()
{
    QFETCH(QVariantHash, status);
    QFETCH(bool, modeAnswers);
    QFETCH(int, state);
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    bench->driver.set(status);
    if (!modeAnswers)
        bench->driver.setResult(QStringLiteral("GetCurrentMode()"), -1, QStringLiteral("Нет связи"));
    QCOMPARE(int(bench->bridge().queryPrinterState()), state);

    bench->driver.setResult(QStringLiteral("GetStatus()"), -1, QStringLiteral("Нет связи"));
    // Once GetStatus() fails, the whole state is the single value 2, whatever the properties set
    // above say.
    QCOMPARE(int(bench->bridge().queryPrinterState()), 2);
}

void AtolBridgeTest::firmwareVersion()
{
    Bench bench(new AtolBench);
    QVERIFY(bench->connect());
    QCOMPARE(bench->bridge().firmwareVersion(), QStringLiteral("3.0.8300"));
    // GetRegister() must come before the read of ROMVersion, and nothing else is asked of the
    // driver.
    QCOMPARE(bench->record(), (QStringList{"GetRegister()", "read ROMVersion"}));

    bench->driver.setResult(QStringLiteral("GetRegister()"), -1, QStringLiteral("Нет связи"));
    // A failed GetRegister() is logged, yet the same version comes back, so the returned text does
    // not tell a caller of the failure.
    QCOMPARE(bench->bridge().firmwareVersion(), QStringLiteral("3.0.8300"));
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT),
             QStringList{atol30 + "Fail get ROM version. GetRegister(): Нет связи(error code = -1)"});
}

void AtolBridgeTest::modes_data()
{
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("password");
    // An empty password in a row means that no Password write is expected at all. Mode 1 has a
    // password of its own; modes 2, 3 and 4 share another.
    QTest::newRow("query") << 0 << QString();
    QTest::newRow("register") << 1 << "52816394";
    QTest::newRow("X report") << 2 << "71943258";
    QTest::newRow("Z report") << 3 << "71943258";
    QTest::newRow("programming") << 4 << "71943258";
}

void AtolBridgeTest::modes()
{
    QFETCH(int, mode);
    QFETCH(QString, password);
    Bench bench(new AtolBench);
    QVERIFY(bench->bridge().setMode(mode));
    QStringList expected;
    if (!password.isEmpty())
        expected << "Password = " + password;
    expected << QStringLiteral("Mode = %1").arg(mode) << "SetMode()";
    // The order is part of the check: the password first, then the mode number, then the call that
    // applies both.
    QCOMPARE(bench->driver.sent(), expected);

    // The bridge is asked for the mode it has just set and still goes to the driver, which is how
    // this failure can show.
    bench->driver.setResult(QStringLiteral("SetMode()"), -16, QStringLiteral("Не поддерживается"));
    QVERIFY(!bench->bridge().setMode(mode));
    QCOMPARE(bench->bridge().lastErrorText(),
             QStringLiteral("Fail set mode to %1. SetMode(): Не поддерживается(error code = -16)").arg(mode));
    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::NotSupportedInCurrentMode);
}

// The accepted modes run from 0 to 4, so 5 and -1 lie just outside either end.
void AtolBridgeTest::unsupportedMode_data()
{
    QTest::addColumn<int>("mode");
    QTest::newRow("5") << 5;
    QTest::newRow("negative") << -1;
}

void AtolBridgeTest::unsupportedMode()
{
    QFETCH(int, mode);
    Bench bench(new AtolBench);
    QVERIFY(!bench->bridge().setMode(mode));
    QCOMPARE(bench->bridge().lastPrinterError(), PrinterDevice::UnknowError);
    QCOMPARE(bench->bridge().lastErrorText(), QStringLiteral("Fail set mode to %1. This mode usupported").arg(mode));
    // The mode is refused before anything is written, so the driver keeps its earlier Password and
    // Mode.
    QVERIFY(bench->driver.journal().isEmpty());
}

// Passwords stored in the settings are sent in place of those expected in modes_data(): one for
// mode 1, the other for the report modes.
void AtolBridgeTest::modePasswordsFromSettings()
{
    Bench bench(new AtolBench);
    IniSetting settings;
    QVERIFY(settings.storeValue(SettingKey::AtolRegisterPassword, QStringLiteral("11112222")));
    QVERIFY(settings.storeValue(SettingKey::AtolReportPassword, QStringLiteral("33334444")));
    QVERIFY(bench->bridge().setMode(1));
    QVERIFY(bench->bridge().setMode(3));
    QCOMPARE(bench->driver.written(QStringLiteral("Password")), (QVariantList{"11112222", "33334444"}));

    // An emptied password is not sent.
    QVERIFY(settings.storeValue(SettingKey::AtolReportPassword, QString()));
    bench->driver.clearJournal();
    QVERIFY(bench->bridge().setMode(2));
    QCOMPARE(bench->driver.sent(), (QStringList{"Mode = 2", "SetMode()"}));
}

void AtolBridgeTest::passwordsNeverShown_data()
{
    QTest::addColumn<QString>("property");
    QTest::addColumn<QString>("secret");
    QTest::newRow("access password") << "AccessPassword" << "6543";
    QTest::newRow("mode password") << "Password" << "52816394";
}

// Sends passwords along every route the test knows, makes the driver refuse them, and searches all
// texts for the secret.
void AtolBridgeTest::passwordsNeverShown()
{
    QFETCH(QString, property);
    QFETCH(QString, secret);
    Bench bench(new AtolBench);
    // A refused write makes the bridge compose a text about that property, which is where the
    // value could appear.
    bench->driver.refuseWrite(property, -3, QStringLiteral("Неверный пароль"));
    bench->driver.set(QStringLiteral("SessionOpened"), false);
    ProbedAtol& bridge = bench->bridge();
    bridge.setAccessPassword(QStringLiteral("6543"));

    // Every way a password is written, with the texts each leaves.
    QStringList texts;
    bridge.setPort(TestSupport::comDriverPort());
    bridge.enable();
    // The text is collected after each step because the next failure replaces it. A step that
    // succeeds leaves the old one, so repeats are expected.
    texts << bridge.lastErrorText();
    bridge.disable();
    bridge.setPort(TestSupport::serialPort(QStringLiteral("COM3"), 115200));
    bridge.enable();
    texts << bridge.lastErrorText();
    // Mode 0 is left out because it sends no password.
    for (int mode = 1; mode <= 4; ++mode) {
        bridge.setMode(mode);
        texts << bridge.lastErrorText();
    }
    bridge.openSession();
    texts << bridge.lastErrorText();
    bridge.openCheck(true);
    texts << bridge.lastErrorText();
    bridge.zReport();
    texts << bridge.lastErrorText();

    // Without this the test could pass simply because the password was never written.
    QVERIFY(bench->driver.written(property).contains(secret));
    const QString masked =
        QStringLiteral("Fail set property %1 to value *****: Неверный пароль(error code = -3)").arg(property);
    // The masked text must really occur: an error that dropped the property's name or the refusal
    // would not do.
    QVERIFY2(texts.contains(masked), qPrintable(texts.join(QLatin1Char('\n'))));
    const QStringList lines = bench->fixture.logLines();
    for (const QString& text : qAsConst(texts) + lines)
        QVERIFY2(!text.contains(secret), qPrintable(text));
}

void AtolBridgeTest::logPrefixFollowsTheModel()
{
    Bench bench(new AtolBench);
    bench->driver.setResult(QStringLiteral("NewDocument()"), -1, QStringLiteral("Нет связи"));
    QVERIFY(!bench->bridge().newDocument());
    // Before a connection the device name is the bridge's own, so the same word stands twice. The
    // log was not emptied first, hence last().
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::ERROR_INT).last(),
             QStringLiteral("AtolBridge: AtolBridge - Fail new document. NewDocument(): Нет связи(error code = -1)"));
    // Lifts the failure set above, so that the second newDocument() succeeds.
    bench->driver.setResult(QStringLiteral("NewDocument()"), 0);
    QVERIFY(bench->connect());
    QVERIFY(bench->bridge().newDocument());
    QCOMPARE(bench->fixture.logged(Log4Qt::Level::INFO_INT), QStringList{atol30 + "New document made"});
}

QTEST_GUILESS_MAIN(AtolBridgeTest)
#include "tst_atolbridge.moc"
