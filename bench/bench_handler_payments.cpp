// The gateway handler's own work per payment: 1,000 stored payments of five
// operators taken through the payment cycle (build, sign, post, parse, and
// every database write) by runCycle and the HTTP client's sendQueued,
// against the fake gateway on loopback, until every payment is complete.
// The baseline, measured in the same run: as many bare signatures of a
// one-payment request text with the same kind of key, plus as many bare
// loopback round trips (a small POST answered at once) through the same
// network stack. Operators' keys are 1024-bit, where a signature is cheap:
// the handler's database and XML work shows most there. The servers run on
// a thread of their own, as the gateway is another machine.
#include "benchstats.h"

#include <dbworker/sqlitewrk.h>
#include <fakegateway/fakegateway.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/fakesettings.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <dbmigrate/databaseupdater.h>
#include <gatewire/rsakey.h>
#include <logging/logger.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QScopedPointer>
#include <QSemaphore>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QTextCodec>
#include <QThread>

#include <cstdio>
#include <vector>
#include <memory>

using OpenSSLCrypt::RsaKey;

namespace {

const int Operators = 5;
const int PaymentsPerOperator = 200;
const int Payments = Operators * PaymentsPerOperator;

// A bare HTTP server: every request on a connection answered at once with
// a fixed body, in one write, without Nagle's delay.
class BareServer : public QTcpServer
{
public:
    BareServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = nextPendingConnection()) {
                socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
                connect(socket, &QTcpSocket::readyRead, socket, [socket] { answer(socket); });
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            }
        });
    }

private:
    static void answer(QTcpSocket *socket)
    {
        QByteArray &buffer = buffers()[socket];
        buffer += socket->readAll();
        for (;;) {
            const int end = buffer.indexOf("\r\n\r\n");
            if (end < 0)
                return;
            int length = 0;
            for (const QByteArray &line : buffer.left(end).split('\n')) {
                if (line.toLower().startsWith("content-length:"))
                    length = line.mid(15).trimmed().toInt();
            }
            if (buffer.size() < end + 4 + length)
                return;
            buffer.remove(0, end + 4 + length);
            socket->write("HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nContent-Length: 11\r\n\r\n<response/>");
        }
    }
    static QHash<QTcpSocket *, QByteArray> &buffers()
    {
        static QHash<QTcpSocket *, QByteArray> map;
        return map;
    }
};

// The fake gateway and the bare server, both living on this thread.
class ServerThread : public QThread
{
public:
    QList<QPair<QString, QByteArray>> keys;  // login and public key
    QUrl gatewayUrl;
    QUrl bareUrl;
    QSemaphore ready;

protected:
    void run() override
    {
        TestSupport::FakeGateway gateway;
        BareServer bare;
        const bool listening = gateway.start() && bare.listen(QHostAddress::LocalHost);
        for (const auto &key : qAsConst(keys))
            gateway.addOperatorKey(key.first, key.second);
        if (listening) {
            gatewayUrl = gateway.url();
            bareUrl = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(bare.serverPort()));
        }
        ready.release();
        exec();
    }
};

const int Rounds = 5;

int countComplete()
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("base"), false));
    query.exec(QStringLiteral("SELECT count(*) FROM payTransaction WHERE stateId='PsComplete'"));
    return query.next() ? query.value(0).toInt() : -1;
}

// Every payment due again as if just stored; the gateway answers the second
// cash-in of a registered payment with its state, as it would after a lost
// answer.
bool prepareAgain()
{
    QSqlQuery query(QSqlDatabase::database(QStringLiteral("base"), false));
    return query.exec(QStringLiteral("UPDATE payTransaction SET stateId='PsPrepared', stateUpdate=postDate, "
                                     "serverPtId=0, fatalError=0, attributes=''"));
}

bool waitFor(const std::function<bool()> &done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 50);
    }
    return true;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    registerCommonMetaTypes();
    // The handler's and the client's logs are not what is measured.
    for (const char *name : {"GateLogger", "SqlLogger", "DefaultLogger"})
        Log4Qt::Logger::logger(QString::fromLatin1(name))->setLevel(Log4Qt::Level::OFF_INT);
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext &, const QString &message) {
        if (type != QtDebugMsg && type != QtInfoMsg)
            std::fprintf(stderr, "%s\n", qPrintable(message));
    });

    QTemporaryDir home;
    qputenv("TELLARY_HOME", home.path().toUtf8());
    const QString databases = home.filePath(QStringLiteral("databases"));
    DatabaseTools::DatabaseUpdater updater;
    if (!updater.initialize(databases, QStringLiteral(":/xml"), home.filePath(QStringLiteral("backup")))) {
        std::fprintf(stderr, "databases: %s\n", qPrintable(updater.lastTextError()));
        return 1;
    }

    // Operators with their keys.
    QList<UserInfo> operators;
    ServerThread servers;
    for (int i = 0; i < Operators; ++i) {
        UserInfo user;
        user.userId = 11 + i;
        user.login = QStringLiteral("operator%1").arg(i);
        user.pointId = 77;
        user.password = QStringLiteral("password");
        user.privateKey = home.filePath(user.login + QStringLiteral("-private.pem"));
        QScopedPointer<RsaKey> key(RsaKey::generate(RsaKey::Bits1024));
        key->savePrivateKey(RsaKey::Pem, user.privateKey);
        servers.keys.append(qMakePair(user.login, key->publicKeyData(RsaKey::Pem)));
        operators.append(user);
    }
    servers.start();
    servers.ready.acquire();
    if (servers.gatewayUrl.isEmpty()) {
        std::fprintf(stderr, "the servers do not listen\n");
        return 1;
    }

    InstanceHolder *registry = InstanceHolder::instance();
    // The settings the handler reads: the gateway's address.
    auto *settings = new TestSupport::FakeSettings;
    settings->values[SettingKey::GatewayUrl] = servers.gatewayUrl.toString();
    registry->put(QStringLiteral("settings"), QSharedPointer<QObject>(settings));
    auto *db = new SQLiteWrk;
    registry->put(QStringLiteral("database"), QSharedPointer<QObject>(db));
    if (!db->connectDB(databases)) {
        std::fprintf(stderr, "the databases do not open\n");
        return 1;
    }
    for (const UserInfo &user : qAsConst(operators))
        db->addNewUser(user);
    db->setActiveUser(operators.first().userId);

    Provider provider;
    provider.providerId = QStringLiteral("101");
    Field account;
    account.name = QStringLiteral("account");
    account.type = QStringLiteral("number");
    account.required = true;
    for (int i = 0; i < Payments; ++i) {
        account.value = QStringLiteral("916%1").arg(1000000 + i);
        provider.fields = FieldList();
        provider.fields.addField(account);
        if (db->addPayment(provider, {}, 100.0 + i % 50, 2.0, operators.at(i % Operators).userId, false,
                           PaymentStateCode::PsPrepared, PaymentResultCode::Undefined, false, QString(), 0, 0)
            <= 0) {
            std::fprintf(stderr, "payment %d not stored\n", i);
            return 1;
        }
    }

    auto *http = new HttpClient;
    registry->put(QStringLiteral("httpclient"), QSharedPointer<QObject>(http));
    // The handler's own share of every reply: from the moment the client
    // hands the reply on until the handler has dealt with it. Connected
    // around the handler's relay, which connects when the handler is set up.
    int replies = 0;
    QElapsedTimer replyTimer;
    qint64 replyNanos = 0;
    QObject::connect(http, &AbstractHttpClient::queryReplyRecived, http,
                     [&replyTimer](Command &, QString, qlonglong, QString) { replyTimer.start(); });
    PelmoraHandler handler;
    handler.initHandler();
    QObject::connect(http, &AbstractHttpClient::queryReplyRecived, http,
                     [&](Command &, QString, qlonglong, QString) {
                         replyNanos += replyTimer.nsecsElapsed();
                         ++replies;
                     });
    handler.bindUser(&operators.first(), true);

    // The bare round trips go over one connection of their own.
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, quint16(servers.bareUrl.port()));
    if (!socket.waitForConnected(30000)) {
        std::fprintf(stderr, "the bare server does not answer\n");
        return 1;
    }
    socket.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    const QByteArray body(1200, 'x');
    const QByteArray post = "POST /gate HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: text/xml; charset=utf-8\r\n"
                            "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    const int answerSize = 74;
    QScopedPointer<RsaKey> key(RsaKey::load(operators.first().privateKey));
    const QByteArray signedText = QTextCodec::codecForName("Windows-1251")->fromUnicode(
        QStringLiteral("Cashin1101100.00102.00account9161000000") + QStringLiteral("0f8fad5b-d9cb-469f-a165-70867728950e"));

    // Rounds of the handler and the baseline side by side, medians taken:
    // the machine's other work disturbs single runs.
    std::vector<double> walls, cyclesMs, repliesMs, handlers, signs, roundTrips;
    int cycles = 0;
    int sink = 0;
    for (int round = 0; round < Rounds; ++round) {
        if (round > 0 && !prepareAgain()) {
            std::fprintf(stderr, "the payments cannot be made due again\n");
            return 1;
        }

        // The handler: every payment from stored to complete. Its own work
        // is the cycle (reading, marking, building, signing, posting) and
        // the handling of the replies (parsing, writing back); the rest of
        // the wall time is the gateway's and the network's.
        QElapsedTimer timer;
        QElapsedTimer cycleTimer;
        qint64 cycleNanos = 0;
        replyNanos = 0;
        cycles = 0;
        timer.start();
        while (countComplete() < Payments && cycles < 10) {
            const int before = replies;
            cycleTimer.start();
            handler.runCycle();
            cycleNanos += cycleTimer.nsecsElapsed();
            http->sendQueued();
            if (!waitFor([&] { return replies >= before + Operators; }, 120000)) {
                std::fprintf(stderr, "no answer from the gateway\n");
                return 1;
            }
            ++cycles;
        }
        walls.push_back(double(timer.nsecsElapsed()) / 1e6);
        if (countComplete() != Payments) {
            std::fprintf(stderr, "only %d of %d payments complete\n", countComplete(), Payments);
            return 1;
        }
        cyclesMs.push_back(cycleNanos / 1e6);
        repliesMs.push_back(replyNanos / 1e6);
        handlers.push_back((cycleNanos + replyNanos) / 1e6);

        // Bare signatures of a one-payment request text.
        timer.restart();
        for (int i = 0; i < Payments; ++i)
            sink += key->signWithSwap(signedText, RsaKey::Md5).size();
        signs.push_back(double(timer.nsecsElapsed()) / 1e6);

        // Bare loopback round trips, one after the other: a POST of a
        // one-payment request's size and its short answer.
        timer.restart();
        for (int i = 0; i < Payments; ++i) {
            socket.write(post);
            QByteArray answer;
            while (answer.size() < answerSize && socket.waitForReadyRead(30000))
                answer += socket.readAll();
            sink += answer.size();
        }
        roundTrips.push_back(double(timer.nsecsElapsed()) / 1e6);
    }

    servers.quit();
    servers.wait();
    handler.setStopped(true);

    const double wallMs = median(walls);
    const double handlerMs = median(handlers);
    const double signMs = median(signs);
    const double roundTripMs = median(roundTrips);
    const double baselineMs = signMs + roundTripMs;
    std::printf("payments: %d of %d operators, %d request(s) per operator, in %d cycle(s); medians of %d rounds\n",
                Payments, Operators, cycles, cycles, Rounds);
    std::printf("end to end with the fake gateway: %.1f ms, %.0f payments per second\n", wallMs,
                Payments * 1000.0 / wallMs);
    std::printf("handler's own work: %.1f ms (cycles %.1f ms, replies %.1f ms), %.0f payments per second\n",
                handlerMs, median(cyclesMs), median(repliesMs), Payments * 1000.0 / handlerMs);
    std::printf("baseline: %d bare signatures %.1f ms + %d bare loopback round trips %.1f ms = %.1f ms "
                "(%.0f per second)\n",
                Payments, signMs, Payments, roundTripMs, baselineMs, Payments * 1000.0 / baselineMs);
    if (sink == 0)
        std::fprintf(stderr, "the baseline produced nothing\n");
    std::printf("ratio: %.2f (goal <= 1.5)\n", handlerMs / baselineMs);
    return 0;
}
