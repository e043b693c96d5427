#pragma once

#include "fakehttpserver.h"
#include "fakeoperator.h"
#include "fakepayment.h"
#include "gatewaydesk.h"
#include "gatewayexchange.h"
#include "httpexchange.h"

#include <common/paymentresultcode.h>
#include <common/requestresultcode.h>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>

namespace TestSupport {

// The payment gateway as tests and the demo run meet it: an HTTP server on
// 127.0.0.1 that takes the program's signed XML requests (POST, any path),
// checks each signature with the operator's public key, keeps payments in
// memory and answers every command. GET requests are served from files it
// was given ("versions.xml", logos, archives).
//
//   FakeGateway gateway;
//   gateway.start();
//   gateway.addOperatorKey("anna", publicKeyPem);
//   settings.values[SettingKey::GatewayUrl] = gateway.url().toString();
//
// Scripted behaviour applies to the next HTTP requests, whatever they are,
// one script step per request in the order the steps were given.
class FakeGateway : public QObject
{
    Q_OBJECT

public:
    explicit FakeGateway(QObject *parent = nullptr);
    ~FakeGateway() override;

    // Listens on 127.0.0.1; port 0 lets the system choose.
    bool start(quint16 port = 0);
    quint16 port() const;
    // "http://127.0.0.1:<port>"
    QUrl baseUrl() const;
    // The gateway address: baseUrl() + "/gate".
    QUrl url() const;
    // The address of a served file: baseUrl() + path.
    QUrl fileUrl(const QString &path) const;

    // Operators and keys.
    bool addOperator(const FakeOperator &account, const QByteArray &keyData);
    // An operator with the default account and this key (PEM or DER,
    // private or public; only the public part is kept).
    bool addOperatorKey(const QString &login, const QByteArray &keyData);
    // Operators not added here are learnt from "<login>.pem" / "<login>.der"
    // in the folder when their first request arrives.
    void setKeyFolder(const QString &folder);
    FakeOperator operatorAccount(const QString &login) const;
    void requireOneTimeCode(const QString &login, bool required = true);
    // Requests of that login must carry this password's digest; applies
    // also to an operator learnt from the key folder later.
    void setOperatorPassword(const QString &login, const QString &password);
    // The digest the program sends for a password.
    static QString passwordDigest(const QString &password);
    void setOneTimeCode(const QString &code);
    QList<QPair<QString, QString>> issuedCodes() const;

    // Catalogue and service replies.
    bool setCatalogue(const QString &xml, QString *error = nullptr);
    void setDataReply(const QString &command, const QString &dataXml);

    // Payments.
    QList<FakePayment> payments() const;
    // The payment of that point, operator and number; false when none.
    bool findPayment(int pointId, const QString &login, qlonglong id, FakePayment *payment = nullptr) const;
    void setStatusQueriesBeforeCompletion(int count);
    // The final state a payment reaches once those status queries ran out,
    // and the text the answer that brings it gives with its result.
    void setFinalState(PaymentStateCode::CodeId state, const QString &description = QString());
    void refuseNextPayments(int count, PaymentResultCode::CodeId code, bool fatal = true,
                            const QString &description = QStringLiteral("Payment refused"));
    // Checks and cash-ins whose field holds that value are refused, fatally,
    // with the code (and the description).
    void refuseFieldValue(const QString &field, const QString &value, PaymentResultCode::CodeId code,
                          const QString &description);
    // Checks and cash-ins of the provider whose field holds another value are
    // refused, fatally, with the code.
    void requireFieldValue(const QString &provider, const QString &field, const QString &value,
                           PaymentResultCode::CodeId code, const QString &description);
    // Payments of the provider registered from now on are answered with
    // these payment parameters (name and value).
    void setPaymentParameters(const QString &provider, const QList<QPair<QString, QString>> &parameters);
    // Checks of the provider registered from now on are answered with these
    // instead.
    void setCheckParameters(const QString &provider, const QList<QPair<QString, QString>> &parameters);

    // Scripts for the next requests.
    // Answered with this HTTP status and a small HTML body.
    void failNextRequests(int count, int httpStatus = 500);
    // The connection is closed without an answer.
    void dropNextConnections(int count);
    // Never answered; the connection stays open.
    void hangNextRequests(int count);
    // Answered as usual, after the delay.
    void delayNextRequests(int count, int delayMs);
    // Handled as usual (the gateway registers what they carry), their
    // answers kept back until releaseHeldAnswer(): a late answer that comes
    // when the test says.
    void holdNextAnswers(int count);
    // Sends the oldest answer kept back; false when none is (or its
    // connection has gone).
    bool releaseHeldAnswer();
    // Every answer waits this long (0 at first).
    void setReplyDelay(int delayMs);
    // A gateway that is down: while refusing, connections to its port are
    // refused and open ones reset, the port held so that no other server
    // takes it; afterwards it listens again on the same port and answers as
    // before. False when it cannot listen again.
    bool setRefusingConnections(bool refusing);
    bool isRefusingConnections() const { return m_refusing; }
    // Gateway requests refused with this request result once the operator
    // is authenticated (code 7: the one-time code demand), in a gateway
    // document sent with this HTTP status.
    void answerNextWithResult(int count, RequestResultCode::CodeId code, bool fatal = false,
                              const QString &description = QString(), int httpStatus = 200);
    // A front server (a reverse proxy) before the gateway: while httpStatus
    // is not 0 it answers every request itself with that status and an
    // error page of its own, as a front does while the gateway behind it is
    // down, and nothing reaches the gateway; 0 lets requests through again.
    void setFrontFailing(int httpStatus);
    // Answered 200 with a body that is not well-formed XML.
    void malformNextReplies(int count);

    // Files for GET requests.
    void serveFile(const QString &path, const QByteArray &content, const QByteArray &contentType = QByteArray());
    // Files not given by serveFile are read from this folder (names inside
    // it only).
    void setFileFolder(const QString &folder);

    // What arrived.
    QList<HttpRequestRecord> httpRequests() const { return m_httpRequests; }
    QList<GatewayExchange> exchanges() const { return m_exchanges; }
    void clearRecords();

signals:
    void requestReceived(const QString &path);
    void exchangeHandled(const QString &command);

private:
    struct ScriptStep
    {
        enum Kind { HttpError, Drop, Hang, Delay, Result, Malformed, HeldAnswer };
        Kind kind = HttpError;
        int httpStatus = 500;  // the status of an HttpError or Result answer
        int delayMs = 0;
        GatewayDesk::Refusal refusal;
    };
    struct ServedFile
    {
        QByteArray content;
        QByteArray contentType;
    };

    HttpReply handle(const HttpRequestRecord &request);
    HttpReply serveGet(const QString &path) const;
    void addSteps(int count, const ScriptStep &step);

    FakeHttpServer m_server;
    GatewayDesk m_desk;
    QList<ScriptStep> m_script;
    QList<HttpReply> m_heldAnswers;
    int m_replyDelayMs = 0;
    bool m_refusing = false;
    int m_frontStatus = 0;
    QHash<QString, ServedFile> m_files;
    QString m_fileFolder;
    QList<HttpRequestRecord> m_httpRequests;
    QList<GatewayExchange> m_exchanges;
};

} // namespace TestSupport
