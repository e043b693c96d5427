#pragma once

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/command.h>
#include <common/commandstate.h>
#include <common/paymentstatecode.h>
#include <gatewire/authinfo.h>

#include <QList>
#include <QSharedPointer>
#include <QString>

#include <memory>

class AbstractCommand;
class PaymentExporter;
class PaymentStatus;
class Request;
class RequestResultProxy;
class Response;

// The workstation's only talker to the payment gateway (registry name
// "handler", object name "vazoridivo", the recipient of every command it
// runs). On each main-timer tick it sends the due payments of every operator
// (in full mode) and then one queued command; every request is signed with
// an operator's key and posted through the request relay; replies are parsed
// and written back to the database, or handed to the process that asked
// through getResponse.
//
// A reply that is the gateway's document is the gateway's answer, whatever
// the HTTP status it came with. A payment request the gateway did not answer
// (no answer at all, or an error status without its document: a front
// server's page, a wrong address's 404) puts its payments back to wait for
// the gateway without counting a failed attempt; the gateway counts as
// unreachable, with the status of what answered in its place, until the next
// answer, which makes them due at once.
//
// An operator the gateway refuses goes on the database's exclusion list, and
// his payments wait; the next request of his that the gateway answers (his
// next sign-in or registration, say) takes him off it again, and his
// payments go with the next cycle.
//
// The database ("database") and the settings ("settings") are taken from the
// registry at each use. Nothing is sent while no operator is bound, and
// neither ticks nor replies are handled once stopped. GUI thread only.
class PelmoraHandler : public AbstractHandler
{
    Q_OBJECT

public:
    explicit PelmoraHandler(QObject *parent = nullptr);
    ~PelmoraHandler() override;

    // Once, after the databases have opened: creates the relay and the
    // payment exporter and takes replies from then on.
    void initHandler() override;
    // One main-timer tick: the payment cycle in full mode, then one queued command.
    void runCycle() override;
    void requestBalance() override;
    // A null user unbinds the operator. Binding in full mode switches the
    // payment cycle on and marks the stale catalogue commands as errors.
    void bindUser(const UserInfo *user, bool fullMode) override;
    // Sends the command (or fails it when it cannot be sent) and writes the
    // sending state of a command with an id.
    void doCommand(Command &command) override;
    // True when a gateway request was built for the command and handed to
    // the relay.
    bool sendRequest(Command &command) override;
    void sendDisposableCode(QString code) override;
    void requestDisposableCode() override;
    // The payments of the requests the relay holds for the code exchange.
    QList<Payment> paymentsAwaitingCode() const override;
    // While the relay's code exchange is under way.
    bool awaitsDisposableCode() const override;
    void resetOldCommands() override;

    // The state to store for the gateway's answer on one payment of a check
    // (9), cash-in (6), pay (7) or status (8) request.
    static PaymentStateCode::CodeId stateFromStatus(const PaymentStatus &status, CommandType::TypeId type);

signals:
    void writeToLog(QString error);

private slots:
    void onRequestError(RequestResultCode::CodeId code, bool fatal, QString message, Command &command);

public slots:
    void parseReply(Command &aCommand, QString aReply, qlonglong requestId, QString networkErrorMessage) override;
    void timerMainFunc() override;
    void timerBalanceFunc() override;

private:
    // Dispatch of queued commands.
    void checkCommand();
    void setRequestCommand(Command &command, Request &request);
    // Signs the request and hands its text to the relay for the gateway URL;
    // the first of a run not before holdValuesOfUnsettledPayments() did.
    void post(Command &command, Request &request);
    // Once a run: what every stored payment a road may still write carries
    // of its customer (AbstractDb::unsettledPayments), read from the
    // database, is held for its logs (CustomerValues::holdPayment), should an
    // answer, a receipt or an order echo it. Tried again before the next
    // request while the database cannot tell.
    void holdValuesOfUnsettledPayments();

    // The payment cycle.
    void checkPayment();

    // Answers to commands that are not payments. The answers stored in the
    // database share storeAnswer: the data object of type Result is applied
    // by apply, and the command's state tells whether that succeeded.
    template <class Result, class Apply>
    void storeAnswer(Command &command, const Response &response, const char *signature, const QString &castError,
                     Apply apply);
    void parseProviderListAnswer(Command &command, const Response &response);
    void parseComissionAnswer(Command &command, const Response &response);
    void parseMaxIdAnswer(Command &command, const Response &response);
    void parseInitAnswer(Command &command, const Response &response);
    void parseRatesAnswer(Command &command, const Response &response);
    void parseBalanceAnswer(Command &command, const Response &response);
    void parseDisposableCodeAnswer(const Response &response);
    // The answers a process waits for are handed over to it.
    void parseFindMoneyTransferAnswer(Command &command, std::unique_ptr<Response> response);
    void parseMoneyTransferCodeRemindAnswer(Command &command, std::unique_ptr<Response> response);
    void parseIdentification(Command &command, std::unique_ptr<Response> response);
    void parseFindPerson(Command &command, std::unique_ptr<Response> response);
    void parseGetVouchers(Command &command, std::unique_ptr<Response> response);
    // Hands the response to the listeners of getResponse; the one that sent
    // the command claims it by deleting it, else it is deleted here.
    void handOver(Command &command, std::unique_ptr<Response> response);

    // Answers to payment and batch requests.
    void parsePaymentAnswer(Command &command, const Response &response);
    void parseBatchAnswer(Command &command, const Response &response);
    // Stores the answer and tells a refusal (tellIfRefused).
    void processPaymentStatus(PaymentStatus status, CommandType::TypeId type, qint32 userId, bool onlyCheck);
    // A status stored as a refusal for good raises paymentRefused, except
    // for a check-only payment and a pay-out, whose schemes tell the
    // operator.
    void tellIfRefused(const PaymentStatus &status, qint32 userId, bool onlyCheck);
    void exportPayments(const QList<PaymentStatus> &statuses, qint32 userId);

    // Whether the reply just handled came from the gateway, failures
    // included; when not, the HTTP status of the server that answered in its
    // place (0: none). When the gateway answers again, the payments waiting
    // for it are due at once.
    void noteGatewayReached(bool reached, int httpStatus = 0);
    // A request came back without the gateway's document: no server
    // answered, or one answered an error status with a page of its own (a
    // front server, a wrong address). Its payments wait for the gateway
    // uncounted; a queued command fails as a network error.
    void onGatewayNotReached(Command &command, const QString &networkError);

    // The payments of a request the relay holds back stay out of the
    // database's sweep of unanswered ones until it goes: a payment is in
    // one request at a time, held or sent.
    void setPaymentsHeld(const Command &command, bool held);

    // Failures.
    void processErrorResult(Command &command, RequestResultCode::CodeId code, QString message);
    void requireDisposableCode(Command &command);
    // Back to the states they were read in by the cycle, with the result
    // code given (10 counts as a failed attempt), except those the operator
    // has deleted meanwhile.
    void putBack(const QList<Payment> &payments, const QString &message, PaymentResultCode::CodeId result);
    // The operator whose credentials signed the request the gateway
    // answered: the owner of its payments, the operator an init answer
    // names (a registration's account has no id before it), or the bound
    // operator for any other command; 0 when none.
    qint32 requestOwner(const Command &command, const Response &response) const;
    // Puts the operator on the exclusion list with the refusal's code; his
    // payments wait until the gateway accepts him again, and readmit takes
    // him off then and makes the payments a refusal put back due at once.
    void exclude(qint32 userId, RequestResultCode::CodeId refusal);
    void readmit(qint32 userId);

    // The bound operator's id; 0 when none is bound.
    qint32 boundUserId() const;
    void writeCommandState(const Command &command, CommandState::StateId state,
                           RequestResultCode::CodeId code, const QString &report);

    RequestResultProxy *proxy = nullptr;
    AuthInfo authInfo;
    const UserInfo *user = nullptr;
    PaymentExporter *exporter = nullptr;
    bool fullMode = false;
    bool unsettledValuesHeld = false;
};
