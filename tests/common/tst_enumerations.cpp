/*
 * Checks the enumerations shared by the program, their texts, the setting keys and the registered
 * meta types. The tests over enumerations are driven by the names in one list: a _data slot turns
 * each name into a row, enumCase() turns the name into an EnumCase, and the test walks the
 * QMetaEnum in it and compares Qt's own view with the class's conversion helpers. Round trips show
 * that the two agree, while fixedNumbers() pins bare integers, which a round trip cannot do
 * because both of its sides would follow a renumbering. Anything unknown is expected to read as
 * the enumeration's last declared value.
 */
#include <common/commandstate.h>
#include <common/commandtype.h>
#include <common/commonmetatypes.h>
#include <common/disposablecoderesultcode.h>
#include <common/enumkeys.h>
#include <common/paymentresultcode.h>
#include <common/paymentstatecode.h>
#include <common/paymentstatetype.h>
#include <common/requestresultcode.h>
#include <common/settingkey.h>

#include <QMetaEnum>
#include <QtTest>

#include <functional>

namespace {

// One enumeration seen through its own conversion helpers.
struct EnumCase {
    // Keys are indexed in declaration order, so the last declared one is at keyCount() - 1,
    // whatever its number is.
    QMetaEnum meta;
    // The helpers take and give plain int, so that one test body can serve enumerations that are
    // unrelated C++ types.
    std::function<QString(int)> toKey;
    std::function<int(QString)> fromKey;
    std::function<int(int)> fromNumber;
};

// Class holds the static helpers and E is its enumeration. They are passed apart because the
// enumeration is called CodeId, TypeId or StateId depending on the class. QMetaEnum::fromType()
// compiles only for an enumeration made known to Qt's meta-object system, such as with Q_ENUM.
template <class Class, typename E>
EnumCase makeCase()
{
    return {QMetaEnum::fromType<E>(),
            [](int v) { return Class::toKey(E(v)); },
            [](const QString &k) { return int(Class::fromKey(k)); },
            [](int n) { return int(Class::fromNumber(n)); }};
}

// Rows carry a name because a test column needs a value type that is easy to print, and the case
// is built from it here. A name added to the list below needs its own branch too: a name that
// matches nothing gets the DisposableCodeResultCode case, and its rows would then test that class
// again.
EnumCase enumCase(const QString &name)
{
    if (name == QLatin1String("PaymentStateCode"))
        return makeCase<PaymentStateCode, PaymentStateCode::CodeId>();
    if (name == QLatin1String("PaymentResultCode"))
        return makeCase<PaymentResultCode, PaymentResultCode::CodeId>();
    if (name == QLatin1String("RequestResultCode"))
        return makeCase<RequestResultCode, RequestResultCode::CodeId>();
    if (name == QLatin1String("CommandType"))
        return makeCase<CommandType, CommandType::TypeId>();
    if (name == QLatin1String("CommandState"))
        return makeCase<CommandState, CommandState::StateId>();
    if (name == QLatin1String("PaymentStateType"))
        return makeCase<PaymentStateType, PaymentStateType::TypeId>();
    return makeCase<DisposableCodeResultCode, DisposableCodeResultCode::CodeId>();
}

const QStringList enumerations = {"PaymentStateCode", "PaymentResultCode", "RequestResultCode", "CommandType",
                                  "CommandState", "PaymentStateType", "DisposableCodeResultCode"};

} // namespace

// Qt Test runs the private slots in the order of their declaration, and a slot named like a test
// plus "_data" fills the rows for that test before it runs.
class TestEnumerations : public QObject
{
    Q_OBJECT

private slots:
    void everyKeyRoundTrips_data();
    void everyKeyRoundTrips();
    void unknownReadsAsNeutralLast_data();
    void unknownReadsAsNeutralLast();
    void keyWithNulReadsAsNeutralLast();
    void fixedNumbers_data();
    void fixedNumbers();
    void settingKeys_data();
    void settingKeys();
    void settingSecrets();
    void descriptions();
    void metaTypesByName_data();
    void metaTypesByName();
};

void TestEnumerations::everyKeyRoundTrips_data()
{
    QTest::addColumn<QString>("enumeration");
    for (const QString &name : enumerations)
        QTest::newRow(qPrintable(name)) << name;
}

void TestEnumerations::everyKeyRoundTrips()
{
    QFETCH(QString, enumeration);
    const EnumCase e = enumCase(enumeration);
    // An invalid QMetaEnum has no keys, and the loop below would then pass without comparing
    // anything. More than one key is required for the same reason, and it also keeps the first key
    // apart from the last in keyWithNulReadsAsNeutralLast().
    QVERIFY(e.meta.isValid());
    QVERIFY(e.meta.keyCount() > 1);
    for (int i = 0; i < e.meta.keyCount(); ++i) {
        const int value = e.meta.value(i);
        const QString key = QString::fromLatin1(e.meta.key(i));
        // The three checks go number to key, key to number and number to itself. Two keys sharing
        // one number could not both pass, since toKey() would have to give two texts for the same
        // input, so the loop also demands distinct numbers.
        QCOMPARE(e.toKey(value), key);
        QCOMPARE(e.fromKey(key), value);
        QCOMPARE(e.fromNumber(value), value);
    }
}

// Five kinds of text that must not be taken for a key: an invented word, an empty text, a key in
// the wrong case, digits, and a key with its class in front. Qt's own key lookup accepts the
// scoped form, so that row asks for a stricter reading than QMetaEnum gives.
void TestEnumerations::unknownReadsAsNeutralLast_data()
{
    QTest::addColumn<QString>("enumeration");
    QTest::addColumn<QString>("key");
    for (const QString &name : enumerations) {
        QTest::newRow(qPrintable(name + " unknown")) << name << "NoSuchKeyAnywhere";
        QTest::newRow(qPrintable(name + " empty")) << name << "";
        QTest::newRow(qPrintable(name + " other case")) << name << "success";
        QTest::newRow(qPrintable(name + " number")) << name << "7";
        // The explicit QString matters if string concatenation is built to yield a QStringBuilder:
        // the streamed type has to match the column's type exactly.
        QTest::newRow(qPrintable(name + " scoped")) << name << QString(name + "::Success");
    }
}

void TestEnumerations::unknownReadsAsNeutralLast()
{
    QFETCH(QString, enumeration);
    QFETCH(QString, key);
    const EnumCase e = enumCase(enumeration);
    // Last means last declared, not greatest. PaymentResultCode ends with 11 although
    // GatewayUnreachable is 12, and CommandState ends with 0.
    const int last = e.meta.value(e.meta.keyCount() - 1);
    QCOMPARE(e.fromKey(key), last);
    QCOMPARE(e.fromNumber(-12345), last);
    // An unknown number has no key to show, so the text is empty instead of being the key of the
    // last value.
    QCOMPARE(e.toKey(-12345), QString());
}

void TestEnumerations::keyWithNulReadsAsNeutralLast()
{
    for (const QString &name : enumerations) {
        const EnumCase e = enumCase(name);
        const QString known = QString::fromLatin1(e.meta.key(0));
        // A lookup through a C string would stop at the NUL and find the known key in front of it.
        // The whole text, junk included, has to count, so the result must be the last value and
        // not the first key's.
        const QString cut = known + QChar(0) + QStringLiteral("junk");
        QCOMPARE(e.fromKey(cut), e.meta.value(e.meta.keyCount() - 1));
    }
}

// These numbers are a contract of their own: when one changes here, whatever keeps or exchanges it
// as a number changes its meaning. Columns are int, so both sides are cast and a failure prints
// numbers.
void TestEnumerations::fixedNumbers_data()
{
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("expected");

    // The last values are neutral: no success, no complete state.
    QTest::newRow("state last is the new-record state") << int(EnumKeys::last<PaymentStateCode::CodeId>()) << 13;
    QTest::newRow("payment result last is the history default") << int(EnumKeys::last<PaymentResultCode::CodeId>()) << 11;
    QTest::newRow("request result last is no success") << int(EnumKeys::last<RequestResultCode::CodeId>()) << 10;
    QTest::newRow("command type last is the default") << int(EnumKeys::last<CommandType::TypeId>()) << 30;
    QTest::newRow("command state last is not found") << int(EnumKeys::last<CommandState::StateId>()) << 0;
    QTest::newRow("state type last is the default") << int(EnumKeys::last<PaymentStateType::TypeId>()) << 3;
    QTest::newRow("code result last is an error") << int(EnumKeys::last<DisposableCodeResultCode::CodeId>()) << 4;

    // Rows that go through fromKey() pin the spelling as well as the number. If "PsPrepared" were
    // renamed, the lookup would fall back to the last value and give 13 instead of 0.
    QTest::newRow("PsPrepared") << int(PaymentStateCode::fromKey("PsPrepared")) << 0;
    QTest::newRow("PsChecking") << int(PaymentStateCode::fromKey("PsChecking")) << 2;
    QTest::newRow("PsChecked") << int(PaymentStateCode::fromKey("PsChecked")) << 4;
    QTest::newRow("PsPaying") << int(PaymentStateCode::fromKey("PsPaying")) << 5;
    QTest::newRow("PsStatus") << int(PaymentStateCode::fromKey("PsStatus")) << 8;
    QTest::newRow("PsStatusChecking") << int(PaymentStateCode::fromKey("PsStatusChecking")) << 9;
    QTest::newRow("PsDeleted") << int(PaymentStateCode::fromKey("PsDeleted")) << 11;
    QTest::newRow("complete") << int(PaymentStateCode::PsComplete) << 7;
    QTest::newRow("returned") << int(PaymentStateCode::PsReturned) << 12;
    QTest::newRow("Success") << int(PaymentResultCode::fromKey("Success")) << 0;
    QTest::newRow("not enough money") << int(PaymentResultCode::NotEnoughMoney) << 4;
    QTest::newRow("counted failure") << int(PaymentResultCode::RequestFailed) << 10;
    QTest::newRow("uncounted failure") << int(PaymentResultCode::fromKey("GatewayUnreachable")) << 12;
    QTest::newRow("one-time code") << int(RequestResultCode::NeedDisposableCode) << 7;
    QTest::newRow("network") << int(RequestResultCode::NetworkError) << 8;
    QTest::newRow("go on") << int(RequestResultCode::TemporaryError) << 9;
    QTest::newRow("code asked") << int(DisposableCodeResultCode::CodeRequested) << 0;
    QTest::newRow("cash-in") << int(CommandType::Cashin) << 6;
    QTest::newRow("pay") << int(CommandType::Pay) << 7;
    QTest::newRow("status") << int(CommandType::Status) << 8;
    QTest::newRow("check") << int(CommandType::Check) << 9;
    QTest::newRow("batch") << int(CommandType::Batch) << 10;
    QTest::newRow("version file") << int(CommandType::VersionFile) << 26;
    QTest::newRow("vouchers") << int(CommandType::Vouchers) << 27;
    QTest::newRow("passport") << int(CommandType::OrdalisCheckPassport) << 28;
    QTest::newRow("bankruptcy") << int(CommandType::OrdalisCheckFizBankrot) << 29;
    QTest::newRow("done") << int(CommandState::Done) << 3;
    QTest::newRow("error") << int(CommandState::Error) << 4;
}

void TestEnumerations::fixedNumbers()
{
    QFETCH(int, value);
    QFETCH(int, expected);
    QCOMPARE(value, expected);
}

// Number and name are pinned as pairs, so inserting a key in the middle shows up as a shift: the
// rows after it would find their neighbour's name.
void TestEnumerations::settingKeys_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("name");
    QTest::newRow("0") << 0 << "DealerName";
    QTest::newRow("12") << 12 << "FiscalAccessPassword";
    QTest::newRow("13") << 13 << "GatewayUrl";
    QTest::newRow("16") << 16 << "PaymentExportDir";
    QTest::newRow("17") << 17 << "DisableNoRateProviders";
    QTest::newRow("25") << 25 << "VelmontLogoFile";
    QTest::newRow("27") << 27 << "DravikLogoFile";
    QTest::newRow("33") << 33 << "MainTimerInterval";
    QTest::newRow("35") << 35 << "PrintWithoutReceiptPrinter";
    QTest::newRow("43") << 43 << "SupplierPhone";
    QTest::newRow("44") << 44 << "HttpTransferTimeout";
    QTest::newRow("45") << 45 << "ShtrihAccessPassword";
    QTest::newRow("46") << 46 << "AtolRegisterPassword";
    QTest::newRow("47") << 47 << "AtolReportPassword";
}

void TestEnumerations::settingKeys()
{
    QFETCH(int, id);
    QFETCH(QString, name);
    QVERIFY(SettingKey::isKnown(id));
    QCOMPARE(SettingKey::name(SettingKey::Id(id)), name);
    // Starts as false, so the check below passes only if fromName() sets it. settingSecrets()
    // starts it as true for the opposite reason.
    bool ok = false;
    QCOMPARE(int(SettingKey::fromName(name, &ok)), id);
    QVERIFY(ok);
}

void TestEnumerations::settingSecrets()
{
    // Every number from 0 to 47 names a setting.
    for (int id = 0; id <= 47; ++id)
        QVERIFY2(SettingKey::isKnown(id), qPrintable(QString::number(id)));
    // 48 is the first number past the end and has no name. A new setting moves this limit and the
    // bounds of both loops in this test.
    QVERIFY(!SettingKey::isKnown(48));
    QCOMPARE(SettingKey::name(SettingKey::Id(48)), QString());
    bool ok = true;
    SettingKey::fromName("NoSuchSetting", &ok);
    QVERIFY(!ok);

    // The complete list of secret settings. The loop compares both ways for each number, so a
    // secret that is not flagged fails, and so does a plain setting that is.
    const QList<SettingKey::Id> secrets = {SettingKey::FiscalAccessPassword, SettingKey::ProxyPassword,
                                           SettingKey::CounterpartyServiceKey, SettingKey::ShtrihAccessPassword,
                                           SettingKey::AtolRegisterPassword, SettingKey::AtolReportPassword};
    for (int id = 0; id <= 47; ++id)
        QCOMPARE(SettingKey::isSecret(SettingKey::Id(id)), secrets.contains(SettingKey::Id(id)));
}

void TestEnumerations::descriptions()
{
    const QMetaEnum payment = QMetaEnum::fromType<PaymentResultCode::CodeId>();
    for (int i = 0; i < payment.keyCount(); ++i)
        QVERIFY(!PaymentResultCode::getCodeDescription(PaymentResultCode::CodeId(payment.value(i))).isEmpty());
    const QMetaEnum request = QMetaEnum::fromType<RequestResultCode::CodeId>();
    for (int i = 0; i < request.keyCount(); ++i)
        QVERIFY(!RequestResultCode::getCodeDescription(RequestResultCode::CodeId(request.value(i))).isEmpty());
    const QMetaEnum code = QMetaEnum::fromType<DisposableCodeResultCode::CodeId>();
    for (int i = 0; i < code.keyCount(); ++i)
        QVERIFY(!DisposableCodeResultCode::getCodeDescription(DisposableCodeResultCode::CodeId(code.value(i))).isEmpty());
    // Texts that are merely not empty could all be one and the same, so two outcomes that must
    // never be confused are compared.
    QVERIFY(PaymentResultCode::getCodeDescription(PaymentResultCode::NotEnoughMoney)
            != PaymentResultCode::getCodeDescription(PaymentResultCode::Success));
    // The value comes from a bare cast and not from the enumeration's keys; even so there must be
    // a text to show.
    QVERIFY(!PaymentResultCode::getCodeDescription(PaymentResultCode::CodeId(99)).isEmpty());
}

// Each name is also the row's tag, and it has to be spelt exactly as it is registered, scope
// included.
void TestEnumerations::metaTypesByName_data()
{
    QTest::addColumn<QString>("name");
    for (const char *name : {"UserInfo", "Payment", "Provider", "AttributeList", "Attribute", "ReportItem",
                             "ReportProviderItem", "ReportProviderItemList", "PaymentResultCode::CodeId",
                             "RequestResultCode::CodeId", "DisposableCodeResultCode::CodeId",
                             "PrintablePaymentReceipt", "FindedPayment", "Command"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestEnumerations::metaTypesByName()
{
    QFETCH(QString, name);
    // Called twice on purpose: a repeated registration must do no harm. The lookup by name comes
    // after it, because Qt finds a custom type by its name only once the type has been registered
    // at run time.
    registerCommonMetaTypes();
    registerCommonMetaTypes();
    const int id = QMetaType::type(name.toLatin1().constData());
    QVERIFY2(id != QMetaType::UnknownType, qPrintable(name));
    // Creating an object by id shows that the registration brought a working default constructor.
    // The memory belongs to the caller, so it goes back through destroy() with the same id.
    void *made = QMetaType::create(id);
    QVERIFY(made);
    QMetaType::destroy(id, made);
}

QTEST_GUILESS_MAIN(TestEnumerations)
#include "tst_enumerations.moc"
