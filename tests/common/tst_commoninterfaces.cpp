/*
 * Checks the contracts through which the program's parts find and call each other: a process-wide
 * registry of named objects, and signals connected by their text signatures. Small fakes implement
 * the abstract interfaces and record what reaches them. The registry tests store fakes by name and
 * fetch them by type, while the signal tests look signatures up in the meta-objects and then send
 * values through real connections. The registry outlives each test, so entries left by one are
 * visible to the next unless they are replaced.
 */
#include <support/eventwaits.h>

#include <common/abstracthandler.h>
#include <common/abstracthttpclient.h>
#include <common/abstractsetting.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/registry.h>

#include <QSignalSpy>
#include <QtTest>

namespace {

// Answers from a hash that the test fills in; an id that was not inserted gives a null string.
// Storing reports success but changes nothing.
class FakeSetting : public AbstractSetting
{
    Q_OBJECT
public:
    QString getValue(SettingKey::Id id) const override { return values.value(id); }
    bool storeValue(SettingKey::Id, const QString &) override { return true; }
    DeviceCore::AbstractManagerDeviceSettings *getDeviceSettings() override { return nullptr; }
    PortSystem::AbstractManagerPortSettings *getPortSettings() override { return nullptr; }

    QHash<SettingKey::Id, QString> values;
};

// Records only what the connection tests look at: the recipient of the last parsed reply and the
// number of main timer ticks. The remaining methods are empty because the interface requires them.
class FakeHandler : public AbstractHandler
{
    Q_OBJECT
public:
    void initHandler() override {}
    void runCycle() override {}
    void requestBalance() override {}
    void bindUser(const UserInfo *, bool) override {}
    void doCommand(Command &) override {}
    bool sendRequest(Command &) override { return false; }
    void sendDisposableCode(QString) override {}
    void requestDisposableCode() override {}
    void parseReply(Command &command, QString, qlonglong, QString) override { lastReplyWhom = command.whom; }
    void timerMainFunc() override { ++mainTicks; }
    void timerBalanceFunc() override {}
    void resetOldCommands() override {}
    // Opens the inherited flag to the test, which sets it through setStopped().
    bool isStopped() const { return stopped; }

    QString lastReplyWhom;
    int mainTicks = 0;
};

class FakeHttpClient : public AbstractHttpClient
{
    Q_OBJECT
public:
    QString getVersion() override { return QString(); }
    void sendQueued() override {}
    void SendPostQuery(Command &, QString, QString) override {}
    void SendGetQuery(Command &, QString) override {}
    void clearQueueReply() override {}
    void setProxy(bool, const QString &, const int &, const QString &, const QString &) override {}

    // Takes the command by value because the signal passes a non-const reference; receivers get a
    // reference to this copy, which lives until the emit returns.
    void reply(Command command) { emit queryReplyRecived(command, QStringLiteral("<response/>"), 1, QString()); }
};

// Receives the signals under the slot names the program uses.
class Listener : public QObject
{
    Q_OBJECT
public:
    QString language;
    QString responseId;
    // Starts at -1 because 0 is a real code: CodeRequested is 0, so a zero could not tell a
    // received signal from none.
    int paymentCode = -1;
    int requestCode = -1;
    int disposableCode = -1;

public slots:
    void setLanguage(QString value) { language = value; }
    void onResponse(QString id, Response *) { responseId = id; }
    void onPaymentResultError(PaymentResultCode::CodeId code, QString) { paymentCode = code; }
    void onRequestResultError(RequestResultCode::CodeId code, QString) { requestCode = code; }
    void onAskDisposableCode(DisposableCodeResultCode::CodeId code) { disposableCode = code; }
};

} // namespace

class TestCommonInterfaces : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registry();
    void registryByType();
    void signalSignatures_data();
    void signalSignatures();
    void connectByText();
    void queuedConnections();
};

// Runs once before the tests. Queued connections look up their argument types by name at run time,
// so the types have to be registered before queuedConnections() connects.
void TestCommonInterfaces::initTestCase()
{
    registerCommonMetaTypes();
}

// The name is the key, and a name may be known while its object is null. haveName() and get() must
// therefore be asked separately to tell a missing entry from an empty one.
void TestCommonInterfaces::registry()
{
    InstanceHolder *holder = InstanceHolder::instance();
    QCOMPARE(InstanceHolder::instance(), holder);
    QVERIFY(!holder->haveName("settings"));
    QVERIFY(holder->get("settings").isNull());

    QSharedPointer<QObject> settings(new FakeSetting);
    holder->put("settings", settings);
    QVERIFY(holder->haveName("settings"));
    QCOMPARE(holder->get("settings"), settings);
    QVERIFY(holder->getAs<AbstractSetting>("settings"));
    // A typed lookup gives null when the object is of another class, just as it does for a name
    // that is absent.
    QVERIFY(holder->getAs<AbstractHandler>("settings").isNull());
    QVERIFY(holder->getAs<AbstractSetting>("absent").isNull());

    // A plug-in that failed to load stays known, with a null object.
    holder->put("brokenplugin", QSharedPointer<QObject>());
    QVERIFY(holder->haveName("brokenplugin"));
    QVERIFY(holder->get("brokenplugin").isNull());
    QVERIFY(holder->names().contains("brokenplugin"));

    // The registry keeps its object alive.
    QPointer<QObject> watched = settings.data();
    settings.clear();
    QVERIFY(!watched.isNull());

    QSharedPointer<QObject> replacement(new FakeSetting);
    holder->put("settings", replacement);
    QCOMPARE(holder->get("settings"), replacement);
    // Replacing the entry dropped the last reference, since the test's own was cleared above, and
    // the old object was destroyed at once.
    QVERIFY(watched.isNull());
}

void TestCommonInterfaces::registryByType()
{
    InstanceHolder *holder = InstanceHolder::instance();
    // The holder still has what registry() left under "settings". Null entries give a known start,
    // and the typed getters must return null for them; a setting asked without a settings object
    // is a null string.
    for (const char *name : {"database", "settings", "httpclient", "handler"})
        holder->put(QLatin1String(name), QSharedPointer<QObject>());
    QVERIFY(Registry::settings().isNull());
    QVERIFY(Registry::setting(SettingKey::GatewayUrl).isNull());

    QSharedPointer<FakeSetting> settings(new FakeSetting);
    settings->values.insert(SettingKey::GatewayUrl, QStringLiteral("https://gate.example/"));
    QSharedPointer<FakeHandler> handler(new FakeHandler);
    QSharedPointer<FakeHttpClient> http(new FakeHttpClient);
    holder->put("settings", settings);
    holder->put("handler", handler);
    holder->put("httpclient", http);
    // Under the wrong name, an object is not what that name stands for.
    holder->put("database", http);

    // The casts bring both sides to the same pointer type for QCOMPARE; the object is the same
    // one.
    QCOMPARE(Registry::settings(), settings.staticCast<AbstractSetting>());
    QCOMPARE(Registry::setting(SettingKey::GatewayUrl), QStringLiteral("https://gate.example/"));
    QCOMPARE(Registry::handler(), handler.staticCast<AbstractHandler>());
    QCOMPARE(Registry::httpClient(), http.staticCast<AbstractHttpClient>());
    // "database" holds the HTTP client, so the typed getter must find that the class does not fit
    // and return null instead of a wrongly cast pointer.
    QVERIFY(Registry::database().isNull());
    QCOMPARE(Registry::object<QObject>(QStringLiteral("handler")), handler.staticCast<QObject>());
    QVERIFY(Registry::object<AbstractSetting>(QStringLiteral("handler")).isNull());
    QVERIFY(Registry::object<QObject>(QStringLiteral("absent")).isNull());
    // Signals connected by their texts reach any object with them.
    QSharedPointer<Listener> standIn(new Listener);
    holder->put("handler", standIn);
    // The typed getter rejects a Listener, whereas handlerObject() returns it as a plain QObject,
    // which is all a connection by text needs.
    QVERIFY(Registry::handler().isNull());
    QCOMPARE(Registry::handlerObject(), standIn.staticCast<QObject>());

    // Empties the entries again so that the holder does not keep this test's fakes alive after it.
    for (const char *name : {"database", "settings", "httpclient", "handler"})
        holder->put(QLatin1String(name), QSharedPointer<QObject>());
}

// Connections by text find a signal by this exact string. A renamed signal or a changed parameter
// type still compiles and fails only when the connection is made, so the signatures are fixed
// here.
void TestCommonInterfaces::signalSignatures_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QString>("signature");
    QTest::newRow("language") << "AbstractSetting" << "changeLanguage(QString)";
    QTest::newRow("response") << "AbstractHandler" << "getResponse(QString,Response*)";
    QTest::newRow("payment error") << "AbstractHandler" << "paymentResultError(PaymentResultCode::CodeId,QString)";
    QTest::newRow("request error") << "AbstractHandler" << "requestResultError(RequestResultCode::CodeId,QString)";
    QTest::newRow("one-time code") << "AbstractHandler" << "askDisposableCode(DisposableCodeResultCode::CodeId)";
    QTest::newRow("reply") << "AbstractHttpClient" << "queryReplyRecived(Command&,QString,qlonglong,QString)";
    QTest::newRow("sent") << "AbstractHttpClient" << "sendData(int)";
    QTest::newRow("received") << "AbstractHttpClient" << "recievedData(int)";
    QTest::newRow("http error") << "AbstractHttpClient" << "httpError(QString)";
}

void TestCommonInterfaces::signalSignatures()
{
    QFETCH(QString, className);
    QFETCH(QString, signature);
    // Any class name other than the first two selects AbstractHttpClient, so a row for a further
    // class needs a branch of its own.
    const QMetaObject *meta = className == "AbstractSetting" ? &AbstractSetting::staticMetaObject
                              : className == "AbstractHandler" ? &AbstractHandler::staticMetaObject
                                                               : &AbstractHttpClient::staticMetaObject;
    const QByteArray normalized = QMetaObject::normalizedSignature(signature.toLatin1().constData());
    // Requires the table to be in Qt's normalized form already, without superfluous spaces or
    // const references. Only then does the lookup below test the very text written in the row.
    QCOMPARE(normalized, signature.toLatin1());
    QVERIFY2(meta->indexOfSignal(normalized.constData()) >= 0, normalized.constData());
}

// Each connect() is checked because a mismatch in text gives false at run time and no compile
// error.
void TestCommonInterfaces::connectByText()
{
    FakeSetting settings;
    FakeHandler handler;
    FakeHttpClient http;
    Listener listener;

    QVERIFY(connect(&settings, SIGNAL(changeLanguage(QString)), &listener, SLOT(setLanguage(QString))));
    QVERIFY(connect(&handler, SIGNAL(getResponse(QString,Response*)), &listener, SLOT(onResponse(QString,Response*))));
    QVERIFY(connect(&handler, SIGNAL(paymentResultError(PaymentResultCode::CodeId,QString)), &listener,
                    SLOT(onPaymentResultError(PaymentResultCode::CodeId,QString))));
    QVERIFY(connect(&handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)), &listener,
                    SLOT(onRequestResultError(RequestResultCode::CodeId,QString))));
    QVERIFY(connect(&handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)), &listener,
                    SLOT(onAskDisposableCode(DisposableCodeResultCode::CodeId))));
    QVERIFY(connect(&http, SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), &handler,
                    SLOT(parseReply(Command&,QString,qlonglong,QString))));

    // Sender and receiver share a thread, so the default connection is direct: the slot has
    // finished when the emit returns, and the value can be compared without waiting.
    emit settings.changeLanguage("en");
    QCOMPARE(listener.language, QString("en"));
    emit handler.getResponse("id-1", nullptr);
    QCOMPARE(listener.responseId, QString("id-1"));
    emit handler.paymentResultError(PaymentResultCode::NotEnoughMoney, "text");
    // The listener stores codes as int, so these comparisons also fix the numbers behind the enum
    // names: NotEnoughMoney is 4, TemporaryError 9 and CodeRequested 0.
    QCOMPARE(listener.paymentCode, 4);
    emit handler.requestResultError(RequestResultCode::TemporaryError, "text");
    QCOMPARE(listener.requestCode, 9);
    emit handler.askDisposableCode(DisposableCodeResultCode::CodeRequested);
    QCOMPARE(listener.disposableCode, 0);

    Command command;
    command.whom = "vazoridivo";
    // Follows a reply from the client's signal into the handler's parseReply() slot, with the
    // command passed by reference on the way.
    http.reply(command);
    QCOMPARE(handler.lastReplyWhom, QString("vazoridivo"));

    handler.setStopped(true);
    QVERIFY(handler.isStopped());
}

// With a queued connection the arguments are copied and the slot runs from the event loop, so
// right after the emit the listener still has -1. QTRY processes events until ProviderDisabled
// arrives as 5.
void TestCommonInterfaces::queuedConnections()
{
    FakeHandler handler;
    Listener listener;
    QTimer timer;
    QVERIFY(connect(&handler, SIGNAL(paymentResultError(PaymentResultCode::CodeId,QString)), &listener,
                    SLOT(onPaymentResultError(PaymentResultCode::CodeId,QString)), Qt::QueuedConnection));
    QVERIFY(connect(&timer, SIGNAL(timeout()), &handler, SLOT(timerMainFunc()), Qt::QueuedConnection));
    emit handler.paymentResultError(PaymentResultCode::ProviderDisabled, "text");
    QCOMPARE(listener.paymentCode, -1);
    QTRY_COMPARE_WITH_TIMEOUT(listener.paymentCode, 5, TestSupport::untilTheTestTimesOut);
    timer.start(1);
    // Only more than zero is required, since a timer of 1 ms may fire any number of times before
    // the check is made.
    QTRY_VERIFY_WITH_TIMEOUT(handler.mainTicks > 0, TestSupport::untilTheTestTimesOut);
}

// Provides the event loop support that the queued connections and the timer need, without a
// display.
QTEST_GUILESS_MAIN(TestCommonInterfaces)
#include "tst_commoninterfaces.moc"
