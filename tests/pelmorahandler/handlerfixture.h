#pragma once

#include <fakegateway/fakegateway.h>
#include <fakegateway/heldport.h>
#include <support/eventwaits.h>
#include <support/fakesettings.h>

#include <common/payment.h>
#include <common/userinfo.h>

#include <QSharedPointer>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <map>

class HttpClient;
class PelmoraHandler;
class SQLiteWrk;

#include <logging/level.h>

namespace Log4Qt {
class MemoryAppender;
}

// The handler among the real parts a user has: the database worker on the
// four files of a temporary writable folder (TELLARY_HOME), the HTTP client
// and the fake gateway on loopback, registered as "database", "httpclient"
// and "settings" the way the start-up does it. The gateway URL points at the
// fake gateway; operators get keys of their own, known to the gateway.
//
// start() makes a fresh worker, client and handler on the same files; stop()
// ends them as a program end would. The fixture starts once on construction.
class HandlerFixture
{
public:
    // `makeWorker` gives the worker (a subclass with a test hook, say); null
    // gives a plain SQLiteWrk.
    explicit HandlerFixture(std::function<SQLiteWrk *()> makeWorker = nullptr);
    ~HandlerFixture();

    HandlerFixture(const HandlerFixture &) = delete;
    HandlerFixture &operator=(const HandlerFixture &) = delete;

    bool isValid() const { return m_error.isEmpty(); }
    QString error() const { return m_error; }
    QString home() const { return m_home.path(); }
    QString databases() const;
    QString file(const QString &name) const;

    bool start();
    void stop();

    // An operator with a fresh 1024-bit key (PEM file under the home folder)
    // stored in the users database and known to the gateway by the key's
    // public part. The record lives as long as the fixture.
    const UserInfo &addOperator(int userId, const QString &login, int pointId = 77);
    const UserInfo &operatorInfo(int userId) const { return m_operators.at(userId); }
    // addOperator() made the active user of the database and bound to the
    // handler with payment sending, as a full sign-in leaves it; false when
    // the worker refuses the active user.
    bool signIn(int userId, const QString &login, int pointId = 77);

    // A payment stored by the worker in the given state (amount includes the
    // commission). Returns its number, -1 on failure.
    qlonglong storePayment(int userId, double amount = 102.0, double commission = 2.0, bool onlyCheck = false,
                           PaymentStateCode::CodeId state = PaymentStateCode::PsPrepared,
                           const QString &providerId = QStringLiteral("101"),
                           const QString &account = QStringLiteral("9161234567"),
                           const FieldShortInfoList &serviceFields = FieldShortInfoList());

    // One column (or expression) of a stored payment, read through a
    // connection of the fixture's own.
    QString paymentValue(qlonglong ptId, int userId, const QString &column) const;
    QString state(qlonglong ptId, int userId) const { return paymentValue(ptId, userId, QStringLiteral("stateId")); }
    // Runs SQL on one of the files through the worker's own connection.
    bool exec(const QString &connection, const QString &statement) const;
    // Every payment's last change moved that many seconds into the past.
    bool ageStateChanges(int seconds) const;

    // Replies the HTTP client has handed to its listeners (the handler
    // among them) since start().
    int replies() const { return m_replies; }
    // Posts what the HTTP client holds and waits until `count` replies more
    // than `before` (default: now) have been handled.
    bool flush(int count = 1, int before = -1, int timeoutMs = TestSupport::untilTheTestTimesOut);
    // Requests the HTTP client has handed to the network since the last
    // start() or clearGateLog(): it logs each one as it sends it. A request
    // not counted here never reaches the gateway, however long one waits.
    int sentRequests() const;
    // runCycle() and flush(count).
    bool tick(int count = 1);

    // "GateLogger" messages at one level since the last start() or clear.
    QStringList gateMessages(Log4Qt::Level level) const;
    void clearGateLog();

    // A gateway URL where connections are refused, its port held for the
    // fixture's life.
    QString closedUrl() const;

    TestSupport::FakeGateway gateway;
    TestSupport::FakeSettings *settings = nullptr;  // owned by the registry
    SQLiteWrk *db = nullptr;                       // owned by the registry
    HttpClient *http = nullptr;                    // owned by the registry
    PelmoraHandler *handler = nullptr;             // owned here

private:
    QTemporaryDir m_home;
    TestSupport::HeldPort m_closedPort;
    QString m_error;
    std::function<SQLiteWrk *()> m_makeWorker;
    std::map<int, UserInfo> m_operators;
    QSharedPointer<Log4Qt::MemoryAppender> m_gateLog;
    int m_replies = 0;
};

