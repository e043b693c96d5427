/*
 * Sets up a payment handler with a worker, an HTTP client and settings for tests, and tears it
 * down again. The constructor prepares the folder, the database files and the fake gateway once;
 * start() and stop() can then cycle the running parts over the same files. Those parts are shared
 * through the instance registry, while the raw pointers kept here serve the tests. Operators and
 * payments are stored through the worker, requests are pushed out by flush() or tick(), and
 * results are read back over a separate SQL connection, the reply counter and the captured log.
 */
#include "handlerfixture.h"

#include <dbworker/sqlitewrk.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/sqlitecli.h>

#include <common/instanceholder.h>
#include <dbmigrate/databaseupdater.h>
#include <gatewire/rsakey.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QCoreApplication>
#include <QScopedPointer>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTest>

#include <sys/stat.h>

using OpenSSLCrypt::RsaKey;

// Each failing step records its reason in m_error and ends the set-up, so isValid() must be
// checked before the pointers are used. The gateway has to listen before start(), which copies its
// URL into the settings.
HandlerFixture::HandlerFixture(std::function<SQLiteWrk *()> makeWorker)
    : m_makeWorker(std::move(makeWorker))
    , m_gateLog(new Log4Qt::MemoryAppender)
{
    ::umask(022);
    if (!m_home.isValid()) {
        m_error = QStringLiteral("no temporary folder");
        return;
    }
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    DatabaseTools::DatabaseUpdater updater;
    if (!updater.initialize(databases(), QStringLiteral(":/xml"),
                            m_home.filePath(QStringLiteral("backup/databases")))) {
        m_error = updater.lastTextError();
        return;
    }
    if (!gateway.start()) {
        m_error = QStringLiteral("the fake gateway does not listen");
        return;
    }
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->addAppender(m_gateLog);
    if (!start())
        m_error = QStringLiteral("the database does not open");
}

HandlerFixture::~HandlerFixture()
{
    stop();
    {
        // The handle lives in its own block because Qt wants no QSqlDatabase copy left when
        // removeDatabase() runs. Passing false avoids opening the connection just to close it.
        QSqlDatabase base = QSqlDatabase::database(QStringLiteral("fixture-base"), false);
        if (base.isValid())
            base.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("fixture-base"));
    Log4Qt::Logger::logger(QStringLiteral("GateLogger"))->removeAppender(m_gateLog);
}

QString HandlerFixture::databases() const
{
    return m_home.filePath(QStringLiteral("databases"));
}

// For example, "base" becomes <home>/databases/base.dat.
QString HandlerFixture::file(const QString &name) const
{
    return QStringLiteral("%1/%2.dat").arg(databases(), name);
}

// Can be called again on a running fixture, since the old parts are ended first. If the files do
// not open it returns false with http and handler still null; the settings and worker stay
// registered until stop().
bool HandlerFixture::start()
{
    stop();
    InstanceHolder *registry = InstanceHolder::instance();

    settings = new TestSupport::FakeSettings;
    settings->values[SettingKey::GatewayUrl] = gateway.url().toString();
    registry->put(QStringLiteral("settings"), QSharedPointer<QObject>(settings));

    db = m_makeWorker ? m_makeWorker() : new SQLiteWrk;
    registry->put(QStringLiteral("database"), QSharedPointer<QObject>(db));
    if (!db->connectDB(databases()))
        return false;

    http = new HttpClient;
    registry->put(QStringLiteral("httpclient"), QSharedPointer<QObject>(http));

    handler = new PelmoraHandler;
    handler->initHandler();
    // Connected after the handler's relay: called once the handler is done.
    m_replies = 0;
    // With http as the context object the connection ends together with the client, so an old
    // client can't raise the new count.
    QObject::connect(http, &AbstractHttpClient::queryReplyRecived, http,
                     [this](Command &, QString, qlonglong, QString) { ++m_replies; });
    m_gateLog->clear();
    return true;
}

// The handler goes first, while the client, worker and settings are still registered. The null
// checks let this run after a partial start() or twice in a row.
void HandlerFixture::stop()
{
    delete handler;
    handler = nullptr;
    InstanceHolder *registry = InstanceHolder::instance();
    if (http) {
        registry->put(QStringLiteral("httpclient"), QSharedPointer<QObject>());
        http = nullptr;
    }
    if (db) {
        db->disconnectDB();
        registry->put(QStringLiteral("database"), QSharedPointer<QObject>());
        db = nullptr;
    }
    if (settings) {
        registry->put(QStringLiteral("settings"), QSharedPointer<QObject>());
        settings = nullptr;
    }
}

// The returned reference stays good while more operators are added, because std::map does not move
// its elements. Adding the same id again overwrites that record in place.
const UserInfo &HandlerFixture::addOperator(int userId, const QString &login, int pointId)
{
    UserInfo user;
    user.userId = userId;
    user.login = login;
    user.password = QStringLiteral("secret-") + login;
    user.pointId = pointId;
    user.userName = QStringLiteral("Operator ") + login;
    user.pointName = QStringLiteral("Point %1").arg(pointId);
    user.dealerName = QStringLiteral("Dealer");
    user.hash = QStringLiteral("hash-") + login;
    user.privateKey = m_home.filePath(login + QStringLiteral("-private.pem"));

    // The gateway knows the operator under the same id, so that its init
    // answer leaves the id as it is.
    TestSupport::FakeOperator account;
    account.login = login;
    account.userId = userId;
    account.pointId = pointId;
    QScopedPointer<RsaKey> key(RsaKey::generate(RsaKey::Bits1024));
    // The checks run left to right and stop at the first failure, so the operator reaches the
    // database only after the key is saved and the gateway has accepted its public part.
    if (!key || !key->savePrivateKey(RsaKey::Pem, user.privateKey)
        || !gateway.addOperator(account, key->publicKeyData(RsaKey::Pem)) || !db || !db->addNewUser(user))
        m_error = QStringLiteral("operator %1 could not be made").arg(login);
    m_operators[userId] = user;
    return m_operators.at(userId);
}

bool HandlerFixture::signIn(int userId, const QString &login, int pointId)
{
    addOperator(userId, login, pointId);
    if (!db || !db->setActiveUser(userId))
        return false;
    // The handler gets the address of the record in m_operators, not of a local, so it outlives
    // this call.
    handler->bindUser(&m_operators.at(userId), true);
    return true;
}

qlonglong HandlerFixture::storePayment(int userId, double amount, double commission, bool onlyCheck,
                                       PaymentStateCode::CodeId state, const QString &providerId,
                                       const QString &account, const FieldShortInfoList &serviceFields)
{
    Provider provider;
    provider.providerId = providerId;
    provider.name = QStringLiteral("Provider ") + providerId;
    Field field;
    field.name = QStringLiteral("account");
    field.type = QStringLiteral("number");
    field.caption = QStringLiteral("Account");
    field.required = true;
    field.value = account;
    provider.fields.addField(field);
    return db->addPayment(provider, serviceFields, amount, commission, userId, false, state,
                          PaymentResultCode::Undefined, onlyCheck, QString(), 0, 0);
}

// The column is pasted into the SQL text, as a name or expression can't be a bound value. A
// missing row or a failed query gives a null string, a file that does not open gives "<no
// database>".
QString HandlerFixture::paymentValue(qlonglong ptId, int userId, const QString &column) const
{
    // A connection of the fixture's own, not the worker's.
    const QString name = QStringLiteral("fixture-base");
    QSqlDatabase base = QSqlDatabase::database(name, false);
    if (!base.isValid()) {
        base = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        base.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000"));
    }
    // A new file name takes effect only when the connection is opened, hence the close first.
    if (base.databaseName() != file(QStringLiteral("base"))) {
        base.close();
        base.setDatabaseName(file(QStringLiteral("base")));
    }
    if (!base.isOpen() && !base.open())
        return QStringLiteral("<no database>");
    QSqlQuery query(base);
    query.prepare(QStringLiteral("SELECT %1 FROM payTransaction WHERE ptId=? AND userId=?").arg(column));
    query.addBindValue(ptId);
    query.addBindValue(userId);
    if (!query.exec() || !query.next())
        return QString();
    return query.value(0).toString();
}

// Uses the connection already open under that name; false keeps Qt from opening it here.
bool HandlerFixture::exec(const QString &connection, const QString &statement) const
{
    QSqlQuery query(QSqlDatabase::database(connection, false));
    if (!query.exec(statement)) {
        qWarning() << statement << query.lastError().text();
        return false;
    }
    return true;
}

// With 61, a change at 12:01:01 moves to 12:00:00. The number must not be negative: "--5 seconds"
// is no valid modifier, and datetime() would give NULL.
bool HandlerFixture::ageStateChanges(int seconds) const
{
    return exec(QStringLiteral("base"),
                QStringLiteral("UPDATE payTransaction SET stateUpdate=datetime(stateUpdate,'-%1 seconds')").arg(seconds));
}

// With 4 replies so far and count 1, it waits for the fifth. The wait keeps the event loop
// running, which network replies need, and returns false on timeout.
bool HandlerFixture::flush(int count, int before, int timeoutMs)
{
    const int start = before < 0 ? m_replies : before;
    if (http)
        http->sendQueued();
    return QTest::qWaitFor([&] { return m_replies >= start + count; }, timeoutMs);
}

int HandlerFixture::sentRequests() const
{
    int sent = 0;
    for (const QString &message : m_gateLog->messages(Log4Qt::Level::INFO_INT)) {
        if (message.contains(QLatin1String("******** SEND QUERY")))
            ++sent;
    }
    return sent;
}

bool HandlerFixture::tick(int count)
{
    // Taken before the cycle, so that a reply arriving during runCycle() counts too.
    const int before = m_replies;
    handler->runCycle();
    return flush(count, before);
}

QStringList HandlerFixture::gateMessages(Log4Qt::Level level) const
{
    return m_gateLog->messages(level);
}

void HandlerFixture::clearGateLog()
{
    m_gateLog->clear();
}

// Only builds the address; the settings keep the fake gateway's URL until a test replaces it.
QString HandlerFixture::closedUrl() const
{
    return QStringLiteral("http://127.0.0.1:%1/gate").arg(m_closedPort.port());
}
