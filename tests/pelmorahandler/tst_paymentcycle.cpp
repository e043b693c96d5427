// The payment cycle and the answers to payment and batch requests, against
// the real database worker, the real HTTP client and the fake gateway:
// states on the way and after the answer, one request per operator, the
// put-back of failed requests with the exclusion rules, the one-time code
// for payments, and a gateway in trouble below and at the cut-off.
#include "handlerfixture.h"

#include <dbworker/sqlitewrk.h>
#include <fakegateway/gatewayreply.h>
#include <httpclient/httpclient.h>
#include <pelmorahandler/pelmorahandler.h>
#include <support/sqlitecli.h>

#include <common/commonmetatypes.h>
#include <common/utillity.h>
#include <gatewire/paymentstatus.h>

#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QSignalSpy>
#include <QtTest>

using TestSupport::SqliteCli;

namespace {

// The name passed to comCashin and comBatch when a test builds a command by hand. Tests driven
// through runCycle leave the building of commands to the handler and never use it.
const QString Handler = QStringLiteral("vazoridivo");

QStringList gatewayCommands(const HandlerFixture &f)
{
    // Names come in the order of the gateway's exchanges, so comparing the whole list checks three
    // things at once: which commands came, in what order, and that no further one did.
    QStringList names;
    for (const TestSupport::GatewayExchange &exchange : f.gateway.exchanges())
        names << exchange.command;
    return names;
}

// The payment as the cycle reads it while due.
Payment due(HandlerFixture &f, qlonglong ptId, int userId)
{
    QList<Payment> payments;
    // Reads through the same worker call that DeletingWorker overrides, so the Payment is filled
    // by the worker and not put together by the test. Callers use it while the payment is still
    // PsPrepared, before they move it to PsChecking themselves.
    f.db->getPayments(payments, 0, userId);
    for (const Payment &payment : qAsConst(payments)) {
        if (payment.ptId == ptId)
            return payment;
    }
    // A payment that is not due gives a default-built Payment and no failure at this point. A test
    // that depends on the payment can compare its ptId, as singleAnswerStoresTheComputedState
    // does.
    return Payment();
}

// A "payment" element of an answer.
QString paymentElement(qlonglong id, const QString &result, bool fatal, qlonglong serverPtId = 0,
                       const QString &state = QString(), const QString &type = QString(),
                       const QString &parameters = QString())
{
    // The first arg fills %1, the second fills %2 and %3 together. The result code is passed as
    // text because that text is also what the tests expect to find in payResultCode.
    QString text = QStringLiteral("<payment id=\"%1\">\n <result code=\"%2\" fatal=\"%3\">Result text</result>\n")
                       .arg(id)
                       .arg(result, fatal ? QStringLiteral("true") : QStringLiteral("false"));
    // Zero leaves out both the gateway's number and the date, which makes the element of a payment
    // that was refused without being registered, like the second one in
    // batchAnswerLeavingOnePaymentOut.
    if (serverPtId != 0)
        text += QStringLiteral(" <pt_id>%1</pt_id>\n <post_date>2024-03-05T10:11:12</post_date>\n").arg(serverPtId);
    // Without a state the answer carries only the result element, so the handler has to find the
    // new state from the result code and the fatal mark alone.
    if (!state.isEmpty())
        text += QStringLiteral(" <state code=\"%1\" type=\"%2\" date=\"2024-03-05T10:11:13\">State text</state>\n")
                    .arg(state, type);
    // Inserted as it stands, without escaping: the caller passes finished parameter elements, not
    // plain text.
    if (!parameters.isEmpty())
        text += QStringLiteral(" <parameters>%1</parameters>\n").arg(parameters);
    return text + QStringLiteral("</payment>");
}

QString answer(const QString &data, const QString &description = QStringLiteral("OK"))
{
    // The request itself is always a success here, so whatever a test sees afterwards comes from
    // the payment elements or from their absence. The description matters too: it becomes the
    // errorMsg of payments that the answer leaves out.
    return QString::fromUtf8(
        TestSupport::GatewayReply::envelope(QStringLiteral("guid"), RequestResultCode::Success, false, description, data));
}

// The real worker, with the operator deleting one payment right after the
// cycle has read the due payments.
class DeletingWorker : public SQLiteWrk
{
public:
    // The list is filled before the deletion, so the caller goes on with a copy that still shows
    // the payment as due while the database already says PsDeleted. The handler can only notice
    // this by looking at the database again before it sends.
    qint32 getPayments(QList<Payment> &payments, int limit, qint32 userId) override
    {
        const qint32 count = SQLiteWrk::getPayments(payments, limit, userId);
        if (toDelete > 0) {
            // Goes through the worker's own state change, so the deletion is written the way the
            // tests write any other one, with the payment's owner as the last argument.
            changePaymentState(toDelete, PaymentStateCode::PsDeleted, PaymentResultCode::Undefined, QString(),
                               deleteOf);
            // Cleared so that the deletion happens in one read only; later cycles read the due
            // payments undisturbed.
            toDelete = 0;
        }
        return count;
    }
    // Zero means nothing to delete, which is how the worker behaves while the fixture starts and
    // signs in. The test sets it after the payments are stored, together with deleteOf, the
    // operator who owns the payment.
    qlonglong toDelete = 0;
    qint32 deleteOf = 0;
};

} // namespace

// Tests that need a handler build their own HandlerFixture, so no handler or gateway object is
// shared between them. They drive it in one of two ways: through the cycle, with tick or with
// runCycle and flush, so that a request really travels to the fake gateway, or by giving a
// handmade answer straight to parseReply.
class TestPaymentCycle : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();

    void checkThenPay();
    void waitingPaymentIsAskedForItsState();
    void oneRequestPerOperatorSignedWithItsKey();
    void batchOfCashinAndStatus();
    void deletedWhileProcessingIsLeftOut();
    void checkOnlyPaymentIsNotPaid();
    void paymentsThatCannotBeMarkedAreNotSent();

    // Qt Test calls a slot whose name ends in _data for the rows and then runs the slot without
    // the ending once for each row. The two names must therefore stay in step.
    void stateFromStatus_data();
    void stateFromStatus();
    void singleAnswerStoresTheComputedState_data();
    void singleAnswerStoresTheComputedState();
    void answerWritesGatewayIdAndAttributes();
    void answerForAnotherPaymentWritesNothing();
    void answerWithoutPaymentPutsItBack();
    void batchAnswerLeavingOnePaymentOut();
    void voucherNeverReachesALog_data();
    void voucherNeverReachesALog();

    void failedRequestFollowsTheExclusionRules_data();
    void failedRequestFollowsTheExclusionRules();
    void refusedOperatorIsSentAgainOnceAccepted_data();
    void refusedOperatorIsSentAgainOnceAccepted();
    void oneTimeCodeForPayments();
    void codeAwaitedPastTheResetSendsThePaymentOnce();
    void gatewayTroubleBelowTheCutOff_data();
    void gatewayTroubleBelowTheCutOff();
    void cutOffAtFiftyAttemptsUntilReset_data();
    void cutOffAtFiftyAttemptsUntilReset();
};

void TestPaymentCycle::initTestCase()
{
    // Qt Test calls initTestCase once, before the other slots. A QSignalSpy can record an argument
    // only if its type is known to the meta-type system, and the spies below take
    // RequestResultCode::CodeId and DisposableCodeResultCode::CodeId.
    registerCommonMetaTypes();
}

void TestPaymentCycle::checkThenPay()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    // The last argument stores the payment check-only: the cycle may check it but does not go on
    // to pay it until that mark is taken off.
    const qlonglong ptId = f.storePayment(11, 102.0, 2.0, true);
    QVERIFY(ptId > 0);

    // 0 -> 2 before the request leaves.
    f.handler->runCycle();
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecking"));
    // This Success is written with the marking and is no answer: the request has not left yet. It
    // replaces what an earlier attempt may have stored, as the empty message does.
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("Success"));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("errorMsg")), QString());
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), QStringList{QStringLiteral("check")});
    const QString request = QString::fromUtf8(f.gateway.exchanges().first().request);
    QVERIFY2(request.contains(QStringLiteral("timeout=\"15000\"")), qPrintable(request));
    QVERIFY(!request.contains(QStringLiteral("async")));
    // Stored as 102.0 with 2.0 beside it, the payment goes out as the difference: 102 - 2 =
    // 100.00.
    QVERIFY(request.contains(QStringLiteral("amount=\"100.00\"")));
    QVERIFY(f.gateway.exchanges().first().signatureValid);
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecked"));

    // Made a real payment: 4 -> 5, then paid.
    QVERIFY(f.db->resetOnlyCheck(ptId, 11, false));
    f.handler->runCycle();
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPaying"));
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("check"), QStringLiteral("pay")}));
    QVERIFY(QString::fromUtf8(f.gateway.exchanges().last().request).contains(QStringLiteral("timeout=\"15000\"")));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    TestSupport::FakePayment registered;
    QVERIFY(f.gateway.findPayment(77, QStringLiteral("anna"), ptId, &registered));
    // The number must be the one the gateway gave to this very payment, so it is compared with the
    // gateway's own record and not merely tested for being there.
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("serverPtId")), QString::number(registered.serverPtId));
}

void TestPaymentCycle::waitingPaymentIsAskedForItsState()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    // The gateway accepts the cash-in but wants one status query before it calls the payment
    // complete. The path is therefore cashin, PsStatus, status, PsComplete, with two requests in
    // all.
    f.gateway.setStatusQueriesBeforeCompletion(1);
    const qlonglong ptId = f.storePayment(11);

    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsStatus"));
    // Not due again at once.
    f.handler->runCycle();
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsStatus"));

    // Moves the stored state times back instead of waiting. Thirty seconds are enough here for a
    // payment in PsStatus to be due again, while the cycle just above, run at once, left it alone.
    QVERIFY(f.ageStateChanges(30));
    f.handler->runCycle();
    // A status query has its own state on the way, apart from PsChecking and PsPaying, so an open
    // query is not mistaken for an open cash-in or pay.
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsStatusChecking"));
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("cashin"), QStringLiteral("status")}));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
}

void TestPaymentCycle::oneRequestPerOperatorSignedWithItsKey()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"), 77);
    f.addOperator(12, QStringLiteral("boris"), 78);
    QVERIFY(f.db->setActiveUser(11));
    // Only anna is signed in. The payments of boris lie in the same database and must go out as
    // well, in his name and signed with his key.
    f.handler->bindUser(&anna, true);
    const qlonglong annas = f.storePayment(11);
    QList<qlonglong> boris;
    for (int i = 0; i < 3; ++i)
        boris << f.storePayment(12, 50.0 + i, 1.0);

    // Two requests for four payments: one for anna's single payment and one for the three of boris
    // together.
    QVERIFY(f.tick(2));
    QCOMPARE(f.gateway.exchanges().size(), 2);
    for (const TestSupport::GatewayExchange &exchange : f.gateway.exchanges()) {
        QVERIFY(exchange.signatureValid);
        QCOMPARE(exchange.result, RequestResultCode::Success);
        // A lone payment travels as its own command and several of one operator as a batch. The
        // gateway answers in no fixed order, so the expected command is chosen by login and not by
        // position.
        QCOMPARE(exchange.command,
                 exchange.login == QLatin1String("anna") ? QStringLiteral("cashin") : QStringLiteral("batch"));
    }
    QCOMPARE(f.state(annas, 11), QStringLiteral("PsComplete"));
    for (qlonglong ptId : qAsConst(boris)) {
        QCOMPARE(f.state(ptId, 12), QStringLiteral("PsComplete"));
        QVERIFY(f.gateway.findPayment(78, QStringLiteral("boris"), ptId));
    }
    QVERIFY(f.gateway.findPayment(77, QStringLiteral("anna"), annas));
    // One of anna's and three of boris make four, so no payment was registered a second time under
    // the other operator's name.
    QCOMPARE(f.gateway.payments().size(), 4);
}

void TestPaymentCycle::batchOfCashinAndStatus()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setStatusQueriesBeforeCompletion(1);
    const qlonglong waiting = f.storePayment(11);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(waiting, 11), QStringLiteral("PsStatus"));
    // Aged before the second payment is stored, so only the waiting one has its time moved back.
    QVERIFY(f.ageStateChanges(90));
    // Back to 0, so that the new cash-in is complete with its first answer and does not stop at
    // PsStatus as the first one did.
    f.gateway.setStatusQueriesBeforeCompletion(0);
    const qlonglong fresh = f.storePayment(11, 300.0, 3.0);

    // Both move on before the one request leaves.
    f.handler->runCycle();
    QCOMPARE(f.state(waiting, 11), QStringLiteral("PsStatusChecking"));
    QCOMPARE(f.state(fresh, 11), QStringLiteral("PsChecking"));
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("cashin"), QStringLiteral("batch")}));
    const QString batch = QString::fromUtf8(f.gateway.exchanges().last().request);
    // The batch groups its payments by command: one asks for a state, the other is a cash-in, and
    // both share one request and one signature. Groups without a payment are left out altogether,
    // which the next line checks.
    QVERIFY(batch.contains(QStringLiteral("<cashin>")) && batch.contains(QStringLiteral("<status>")));
    QVERIFY(!batch.contains(QStringLiteral("<check>")) && !batch.contains(QStringLiteral("<pay>")));
    QCOMPARE(f.state(waiting, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.state(fresh, 11), QStringLiteral("PsComplete"));
}

void TestPaymentCycle::deletedWhileProcessingIsLeftOut()
{
    DeletingWorker *worker = nullptr;
    // The fixture gets its worker from this function and the test keeps the pointer to reach the
    // extra fields. The pointer is null until the fixture has called the function, so it is used
    // only after isValid.
    HandlerFixture f([&worker] { return worker = new DeletingWorker; });
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong deleted = f.storePayment(11);
    const qlonglong kept = f.storePayment(11, 50.0, 1.0);
    // Set only now, after signing in and storing, so that the read which sets off the deletion is
    // the one made by the tick below.
    worker->toDelete = deleted;
    worker->deleteOf = 11;

    QVERIFY(f.tick(1));
    // gateMessages gives a list, so contains looks for one whole entry equal to this text,
    // function name and line break included. It proves that the payment was read as due and
    // dropped in checkPayment, not simply missed by the query.
    QVERIFY(f.gateMessages(Log4Qt::Level::INFO_INT)
                .contains(QStringLiteral("[void PelmoraHandler::checkPayment()]\nPayment with id=%1 deleted by user "
                                         "while processing")
                              .arg(deleted)));
    // With one of the two dropped the other is alone, so it goes as a plain cashin. A batch here
    // would mean that the request was put together before the deletion was noticed.
    QCOMPARE(gatewayCommands(f), QStringList{QStringLiteral("cashin")});
    QCOMPARE(f.state(deleted, 11), QStringLiteral("PsDeleted"));
    QCOMPARE(f.state(kept, 11), QStringLiteral("PsComplete"));
    QVERIFY(!f.gateway.findPayment(77, QStringLiteral("anna"), deleted));
}

void TestPaymentCycle::checkOnlyPaymentIsNotPaid()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong ptId = f.storePayment(11, 102.0, 2.0, true);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecked"));
    // Ten minutes on, so that a payment left alone cannot be explained by a waiting time that has
    // not yet run out.
    QVERIFY(f.ageStateChanges(600));
    // Counted where requests are sent, not where they arrive: a request still on its way would not
    // yet show in the gateway's list, and that check alone could pass too early.
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.gateway.exchanges().size(), 1);
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecked"));
}

void TestPaymentCycle::paymentsThatCannotBeMarkedAreNotSent()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong first = f.storePayment(11);
    const qlonglong second = f.storePayment(11, 50.0, 1.0);
    // The trigger refuses one change only, that of the second payment to PsChecking. The first may
    // be marked freely, and other state changes pass, so the failure falls in the middle of
    // marking the two.
    QVERIFY(SqliteCli::exec(f.file(QStringLiteral("base")),
                            QStringLiteral("CREATE TRIGGER refuseSending BEFORE UPDATE OF stateId ON payTransaction "
                                           "WHEN NEW.ptId=%1 AND NEW.stateId='PsChecking' "
                                           "BEGIN SELECT RAISE(ABORT, 'refused'); END;")
                                .arg(second)));

    // Neither is marked, so neither goes: a later tick would send it again.
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QVERIFY(f.gateway.httpRequests().isEmpty());
    // The trigger never touched this payment, yet it is PsPrepared too: the marking holds for all
    // payments of the request or for none. If the first stayed in PsChecking with no request sent,
    // it would be stuck until the ten-minute reset.
    QCOMPARE(f.state(first, 11), QStringLiteral("PsPrepared"));
    QCOMPARE(f.state(second, 11), QStringLiteral("PsPrepared"));

    // With the obstacle gone the next tick takes both without any repair by hand, which shows that
    // the failed attempt left nothing behind.
    QVERIFY(SqliteCli::exec(f.file(QStringLiteral("base")), QStringLiteral("DROP TRIGGER refuseSending;")));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(first, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.state(second, 11), QStringLiteral("PsComplete"));
}

void TestPaymentCycle::stateFromStatus_data()
{
    // Enum values travel as int, since a column's type must be known to the meta-type system. The
    // test turns them back into their enums before the call.
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("result");
    QTest::addColumn<bool>("fatal");
    QTest::addColumn<int>("stateType");
    QTest::addColumn<int>("expected");
    const int check = CommandType::Check, cashin = CommandType::Cashin, pay = CommandType::Pay,
              status = CommandType::Status;
    // On success the type of the gateway's state decides. Types 1 and 2 take over the state the
    // gateway sent, here PsComplete, while type 3 gives PsStatus, so the payment is asked about
    // again instead of being closed.
    QTest::newRow("success final") << cashin << 0 << false << 1 << int(PaymentStateCode::PsComplete);
    QTest::newRow("success accepted") << check << 0 << false << 2 << int(PaymentStateCode::PsComplete);
    QTest::newRow("success undefined type") << status << 0 << false << 3 << int(PaymentStateCode::PsStatus);
    QTest::newRow("fatal on pay") << pay << 2 << true << 1 << int(PaymentStateCode::PsPayError);
    QTest::newRow("fatal on check") << check << 2 << true << 1 << int(PaymentStateCode::PsCheckError);
    // The fatal mark outweighs the result code: result 9 on a status query gives PsCheckError with
    // the mark and PsStatus without it, as the row for a temporary result on status shows.
    QTest::newRow("fatal temporary on status") << status << 9 << true << 1 << int(PaymentStateCode::PsCheckError);
    // A temporary result takes the payment back to where its command started: PsPrepared for check
    // and cash-in, PsChecked for pay, PsStatus for status. The next cycle then repeats the same
    // step and skips none.
    QTest::newRow("temporary on check") << check << 9 << false << 1 << int(PaymentStateCode::PsPrepared);
    QTest::newRow("temporary on cash-in") << cashin << 9 << false << 1 << int(PaymentStateCode::PsPrepared);
    QTest::newRow("temporary on pay") << pay << 9 << false << 1 << int(PaymentStateCode::PsChecked);
    QTest::newRow("temporary on status") << status << 9 << false << 1 << int(PaymentStateCode::PsStatus);
    // Being in process is no failure. Even after a pay the payment goes to PsStatus and not back
    // to PsChecked, so it is asked about and not paid a second time.
    QTest::newRow("in process") << status << 7 << false << 1 << int(PaymentStateCode::PsStatus);
    QTest::newRow("waiting for provider") << pay << 8 << false << 1 << int(PaymentStateCode::PsStatus);
    // Results with no rule of their own end the payment even when not fatal. Only a pay gives
    // PsPayError; a cash-in gives PsCheckError, also for a code like 11 that is not otherwise
    // known.
    QTest::newRow("other on pay") << pay << 4 << false << 1 << int(PaymentStateCode::PsPayError);
    QTest::newRow("other on cash-in") << cashin << 4 << false << 1 << int(PaymentStateCode::PsCheckError);
    QTest::newRow("unknown result") << cashin << 11 << false << 1 << int(PaymentStateCode::PsCheckError);
}

void TestPaymentCycle::stateFromStatus()
{
    QFETCH(int, type);
    QFETCH(int, result);
    QFETCH(bool, fatal);
    QFETCH(int, stateType);
    QFETCH(int, expected);
    PaymentStatus status;
    status.result.code = PaymentResultCode::CodeId(result);
    status.result.fatal = fatal;
    // The same in every row, so an expected state other than PsComplete can only come from the
    // rules, never from the state the gateway sent.
    status.state.code = PaymentStateCode::PsComplete;
    status.state.type = PaymentStateType::TypeId(stateType);
    // Called on the class, without a handler object, database or gateway: the result depends on
    // nothing but the two arguments.
    QCOMPARE(int(PelmoraHandler::stateFromStatus(status, CommandType::TypeId(type))), expected);
}

void TestPaymentCycle::singleAnswerStoresTheComputedState_data()
{
    // Here the result is text, because it is written into the answer and compared with the stored
    // payResultCode. The column reported says whether the handler must name the payment in
    // paymentRefused; onlyCheck and payOut choose the kinds of payment that stay silent although
    // they are refused.
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("result");
    QTest::addColumn<bool>("fatal");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<bool>("reported");
    QTest::addColumn<bool>("onlyCheck");
    QTest::addColumn<bool>("payOut");
    QTest::newRow("paid") << int(CommandType::Cashin) << QStringLiteral("Success") << false
                          << QStringLiteral("PsComplete") << false << false << false;
    // An answer that leaves the payment on its way is its row's to show.
    QTest::newRow("check again") << int(CommandType::Check) << QStringLiteral("TemporaryError") << false
                                 << QStringLiteral("PsPrepared") << false << false << false;
    QTest::newRow("pay again") << int(CommandType::Pay) << QStringLiteral("TemporaryError") << false
                               << QStringLiteral("PsChecked") << false << false << false;
    QTest::newRow("still in process") << int(CommandType::Status) << QStringLiteral("InProcess") << false
                                      << QStringLiteral("PsStatus") << false << false << false;
    QTest::newRow("pay refused") << int(CommandType::Pay) << QStringLiteral("WrongAccount") << true
                                 << QStringLiteral("PsPayError") << true << false << false;
    QTest::newRow("check refused") << int(CommandType::Check) << QStringLiteral("WrongAccount") << true
                                   << QStringLiteral("PsCheckError") << true << false << false;
    // The scheme that follows a check-only payment tells the operator itself.
    QTest::newRow("check-only refused") << int(CommandType::Check) << QStringLiteral("WrongAccount") << true
                                        << QStringLiteral("PsCheckError") << false << true << false;
    // So does the pay-out's window that waits for its pay.
    QTest::newRow("pay-out refused") << int(CommandType::Pay) << QStringLiteral("WrongAccount") << true
                                     << QStringLiteral("PsPayError") << false << false << true;
}

void TestPaymentCycle::singleAnswerStoresTheComputedState()
{
    QFETCH(int, type);
    QFETCH(QString, result);
    QFETCH(bool, fatal);
    QFETCH(QString, expected);
    QFETCH(bool, reported);
    QFETCH(bool, onlyCheck);
    QFETCH(bool, payOut);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    // The operator is bound without signing in, because the answer goes straight to parseReply and
    // the fake gateway takes no part in this test.
    f.handler->bindUser(&anna, true);
    QString providerId = QStringLiteral("101");
    if (payOut) {
        // What makes a payment a pay-out here is its provider's scheme, so the provider must be in
        // the database before the answer is handled. The answer itself is the same as in the row
        // for a refused pay.
        Provider grant;
        grant.providerId = providerId = QStringLiteral("604");
        grant.name = QStringLiteral("Transfer pay-out");
        grant.paySchemas = QStringList{QStringLiteral("grantmoneytransfer")};
        ProviderList catalogue{grant};
        QVERIFY(f.db->updateProvider(catalogue, 11));
    }
    // A pay-out is stored check-only and made real once checked.
    const qlonglong ptId =
        f.storePayment(11, payOut ? 0.0 : 102.0, payOut ? 0.0 : 2.0, onlyCheck || payOut, PaymentStateCode::PsPrepared,
                       providerId);
    // The check-only mark is taken off again, so the silence expected in the pay-out row cannot
    // come from the check-only rule and must come from the scheme.
    if (payOut)
        QVERIFY(f.db->resetOnlyCheck(ptId, 11, false));
    // Read before the state change below: the command needs the payment as the cycle would have
    // seen it when due.
    Payment payment = due(f, ptId, 11);
    QCOMPARE(payment.ptId, ptId);
    // Does by hand what the cycle does before sending. The answer must meet a payment on its way,
    // since a payment in another state, such as PsDeleted, is not overwritten by a late answer.
    QVERIFY(f.db->changePaymentState(ptId, PaymentStateCode::PsChecking, PaymentResultCode::Success, QString(), 11));
    // The spies are made after the preparation, so they count what the answer sets off and not the
    // storing or the state changes before it.
    QSignalSpy refused(f.handler, SIGNAL(paymentRefused(qlonglong,qint32)));
    QSignalSpy changed(f.handler, SIGNAL(paymentsChanged()));

    // comCashin attaches the payment to the command. Only the type is then changed to the row's,
    // which lets one builder serve cash-in, check, pay and status alike.
    Command command = Utillity::comCashin(Handler, payment);
    command.type = CommandType::TypeId(type);
    f.handler->parseReply(command,
                          answer(paymentElement(ptId, result, fatal, 7000123, QStringLiteral("PsComplete"),
                                                QStringLiteral("Final"))),
                          1, QString());
    QCOMPARE(f.state(ptId, 11), expected);
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), result);
    // At least one, not exactly one: what matters is that the views learn of the change, and a
    // second signal does no harm.
    QVERIFY(changed.count() >= 1);
    // The payment is named; the gateway's text is stored with it.
    QCOMPARE(refused.count(), reported ? 1 : 0);
    if (reported)
        QCOMPARE(refused.first(), (QList<QVariant>{ptId, 11}));
    // The stored message joins the text of the state and the text of the result, in this order and
    // with a space between them: State text and Result text become one line.
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("errorMsg")), QStringLiteral("State text Result text"));
    // The command is passed by reference, and once it is answered it no longer holds its payment.
    QVERIFY(command.attachment.isNull());
}

void TestPaymentCycle::answerWritesGatewayIdAndAttributes()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    const qlonglong ptId = f.storePayment(11);
    Command command = Utillity::comCashin(Handler, due(f, ptId, 11));
    QVERIFY(f.db->changePaymentState(ptId, PaymentStateCode::PsChecking, PaymentResultCode::Success, QString(), 11));

    f.handler->parseReply(
        command,
        answer(paymentElement(ptId, QStringLiteral("Success"), false, 7000555, QStringLiteral("PsComplete"),
                              QStringLiteral("Final"),
                              QStringLiteral("<parameter name=\"pin\">1234-5678</parameter>"))),
        1, QString());
    // One answer fills two places: the state, gateway number and message go into the payment's
    // row, while each parameter element becomes an attribute of the payment, read back separately
    // below.
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("serverPtId")), QStringLiteral("7000555"));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("errorMsg")), QStringLiteral("State text Result text"));
    const AttributeList attributes = f.db->getAttributesById(ptId, 11);
    QCOMPARE(attributes.size(), 1);
    QCOMPARE(attributes.first().name, QStringLiteral("pin"));
    QCOMPARE(attributes.first().value, QStringLiteral("1234-5678"));
}

void TestPaymentCycle::voucherNeverReachesALog_data()
{
    // The rows differ in upper and lower case only: the masking must know the parameter whichever
    // way a provider writes its name.
    QTest::addColumn<QString>("name");
    QTest::newRow("voucher") << QStringLiteral("voucher");
    QTest::newRow("Voucher") << QStringLiteral("Voucher");
    QTest::newRow("VOUCHER") << QStringLiteral("VOUCHER");
}

void TestPaymentCycle::voucherNeverReachesALog()
{
    QFETCH(QString, name);
    const QString pin = QStringLiteral("8472-9163-5510");
    // A parameter whose value is itself a small JSON text. Its quotes become &quot; inside the
    // XML, so the masking has to find the PIN in the escaped form as well.
    const QString voucher = QStringLiteral("{\"pin\": \"%1\", \"face\": \"100\"}").arg(pin);
    // Every log of the program, and the debug output they are copied to.
    QList<QSharedPointer<Log4Qt::MemoryAppender>> logs;
    // One appender for each logger, added before the fixture exists so that the lines of its start
    // are caught too. The list keeps the order of the names, which the loop that takes the
    // appenders off again relies on.
    for (const char *logger : {"GateLogger", "SqlLogger", "DefaultLogger", "DeviceCore"}) {
        logs << QSharedPointer<Log4Qt::MemoryAppender>::create();
        Log4Qt::Logger::logger(QLatin1String(logger))->addAppender(logs.last());
    }
    // Static because a message handler is a plain function pointer and the lambda may not capture
    // anything. Being static, it outlives a row and must be cleared for the next one.
    static QStringList debugOutput;
    debugOutput.clear();
    const QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext &, const QString &text) { debugOutput << text; });

    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.setPaymentParameters(QStringLiteral("101"), {qMakePair(name, voucher)});
    const qlonglong ptId = f.storePayment(11);
    // The outcome is only noted and checked further down. A failing QVERIFY returns at once, and
    // here that would leave the message handler and the appenders in place for the tests that
    // follow.
    const bool answered = f.tick();
    qInstallMessageHandler(previous);
    QStringList written = debugOutput;
    for (const char *logger : {"GateLogger", "SqlLogger", "DefaultLogger", "DeviceCore"}) {
        // The lines are copied before the appender leaves the list, as takeFirst in the next
        // statement drops the list's reference to it. Both loops walk the same names, so the first
        // entry always belongs to the logger at hand.
        written += logs.first()->lines();
        Log4Qt::Logger::logger(QLatin1String(logger))->removeAppender(logs.takeFirst());
    }
    QVERIFY(answered);

    // The voucher came, was logged masked and was stored for the receipt.
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    const AttributeList attributes = f.db->getAttributesById(ptId, 11);
    QCOMPARE(attributes.size(), 1);
    // Stored whole, PIN included: the masking concerns the logs alone and must not alter what is
    // kept for the receipt.
    QCOMPARE(attributes.first().value, voucher);
    // Guards the search at the end: if nothing had been captured, looking for the PIN in it would
    // prove nothing.
    QVERIFY(!debugOutput.isEmpty());
    // Its PIN hidden, what the voucher says of itself readable.
    QVERIFY(f.gateMessages(Log4Qt::Level::INFO_INT)
                .join(QString())
                .contains(QStringLiteral("<parameter name=\"%1\">{&quot;pin&quot;: &quot;**************&quot;, "
                                         "&quot;face&quot;: &quot;100&quot;}</parameter>")
                              .arg(name)));
    // Goes through the debug output and the lines of all four loggers together, and names the
    // offending line on failure.
    for (const QString &line : qAsConst(written))
        QVERIFY2(!line.contains(pin), qPrintable(line));
}

void TestPaymentCycle::answerForAnotherPaymentWritesNothing()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    const qlonglong ptId = f.storePayment(11);
    const qlonglong other = f.storePayment(11);
    // The command carries the first payment only. The second belongs to the same operator and is
    // just as real, so nothing but the comparison with the command keeps the answer from being
    // stored on it.
    Command command = Utillity::comCashin(Handler, due(f, ptId, 11));
    QVERIFY(f.db->changePaymentState(ptId, PaymentStateCode::PsChecking, PaymentResultCode::Success, QString(), 11));

    f.handler->parseReply(command,
                          answer(paymentElement(other, QStringLiteral("Success"), false, 7000555,
                                                QStringLiteral("PsComplete"), QStringLiteral("Final"))),
                          1, QString());
    // The payment asked about is not put back either. An answer naming a different payment says
    // nothing on whether this one arrived, so it stays on its way, unlike in
    // answerWithoutPaymentPutsItBack.
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecking"));
    QCOMPARE(f.state(other, 11), QStringLiteral("PsPrepared"));
    QCOMPARE(f.paymentValue(other, 11, QStringLiteral("serverPtId")), QStringLiteral("0"));

    // Nor on a payment the operator deleted meanwhile.
    QVERIFY(f.db->changePaymentState(ptId, PaymentStateCode::PsDeleted, PaymentResultCode::Undefined, QString(), 11));
    // The first command may or may not still hold its payment after the answer, so the pointer is
    // followed only when the attachment is not null.
    Command again = Utillity::comCashin(Handler, command.attachment.isNull() ? Payment() : *command.attachment.payment());
    // This answer names the deleted payment itself, with a success and a new gateway number, and
    // PsDeleted must stand all the same.
    f.handler->parseReply(again,
                          answer(paymentElement(ptId, QStringLiteral("Success"), false, 7000556,
                                                QStringLiteral("PsComplete"), QStringLiteral("Final"))),
                          1, QString());
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsDeleted"));
}

void TestPaymentCycle::answerWithoutPaymentPutsItBack()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    const qlonglong ptId = f.storePayment(11);
    Command command = Utillity::comCashin(Handler, due(f, ptId, 11));
    QVERIFY(f.db->changePaymentState(ptId, PaymentStateCode::PsChecking, PaymentResultCode::Success, QString(), 11));

    // The request succeeded but its data is empty. There is no result for the payment, so it
    // counts as a failed request: back to PsPrepared to be sent again, with the description of the
    // answer as the only message there is.
    f.handler->parseReply(command, answer(QString(), QStringLiteral("Nothing to say")), 1, QString());
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("RequestFailed"));
    QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("errorMsg")), QStringLiteral("Nothing to say"));
    QVERIFY(f.gateMessages(Log4Qt::Level::ERROR_INT)
                .contains(QStringLiteral("[void PelmoraHandler::parsePaymentAnswer(Command&, const Response&)]\n"
                                         "Error assign object PaymentStatus")));
}

void TestPaymentCycle::batchAnswerLeavingOnePaymentOut()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.handler->bindUser(&anna, true);
    QList<Payment> batch;
    for (int i = 0; i < 3; ++i)
        batch << due(f, f.storePayment(11, 100.0 + i, 1.0), 11);
    // Stored after the batch is collected and never put into the command, though the answer below
    // will speak of it as if it had been.
    const qlonglong outsider = f.storePayment(11);
    for (const Payment &payment : qAsConst(batch))
        QVERIFY(f.db->changePaymentState(payment.ptId, PaymentStateCode::PsChecking, PaymentResultCode::Success,
                                         QString(), 11));
    Command command = Utillity::comBatch(Handler, batch);
    QSignalSpy refused(f.handler, SIGNAL(paymentRefused(qlonglong,qint32)));

    // Four cases in one answer: the first payment succeeds, the second is refused with neither
    // number nor state, the third is not mentioned, and the outsider is reported as paid without
    // having been asked about.
    const QString cashin =
        QStringLiteral("<batch><cashin>") + paymentElement(batch.at(0).ptId, QStringLiteral("Success"), false, 7000001,
                                                           QStringLiteral("PsComplete"), QStringLiteral("Final"))
        + paymentElement(batch.at(1).ptId, QStringLiteral("WrongAccount"), true, 0)
        + paymentElement(outsider, QStringLiteral("Success"), false, 7000009, QStringLiteral("PsComplete"),
                         QStringLiteral("Final"))
        + QStringLiteral("</cashin></batch>");
    f.handler->parseReply(command, answer(cashin, QStringLiteral("Batch done in part")), 1, QString());

    QCOMPARE(f.state(batch.at(0).ptId, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.paymentValue(batch.at(0).ptId, 11, QStringLiteral("serverPtId")), QStringLiteral("7000001"));
    // WrongAccount is fatal, and in a cash-in that gives PsCheckError. The refusal stays with this
    // payment and does not affect its neighbours in the same batch.
    QCOMPARE(f.state(batch.at(1).ptId, 11), QStringLiteral("PsCheckError"));
    // Each payment of the command is accounted for, not just each element of the answer. Without
    // this the third would stay in PsChecking although the answer to its request has already come.
    QCOMPARE(f.state(batch.at(2).ptId, 11), QStringLiteral("PsPrepared"));
    QCOMPARE(f.paymentValue(batch.at(2).ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("RequestFailed"));
    QCOMPARE(f.paymentValue(batch.at(2).ptId, 11, QStringLiteral("errorMsg")), QStringLiteral("Batch done in part"));
    // Not in the request: left alone.
    QCOMPARE(f.state(outsider, 11), QStringLiteral("PsPrepared"));
    QCOMPARE(f.paymentValue(outsider, 11, QStringLiteral("serverPtId")), QStringLiteral("0"));
    // The one refused in the batch is told like one refused alone.
    QCOMPARE(refused.count(), 1);
    QCOMPARE(refused.first(), (QList<QVariant>{batch.at(1).ptId, 11}));
}

void TestPaymentCycle::failedRequestFollowsTheExclusionRules_data()
{
    // The rows vary the code, whether the payments belong to the signed-in operator, and their
    // number. The expectations are who is excluded from further cycles and whether the operator at
    // the screen is told; where the owner is the signed-in operator, both exclusion columns speak
    // of the same person.
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("ofBound");
    QTest::addColumn<int>("payments");
    QTest::addColumn<bool>("ownerExcluded");
    QTest::addColumn<bool>("boundExcluded");
    QTest::addColumn<bool>("reported");
    // The HTTP status the gateway's document comes with.
    QTest::addColumn<int>("httpStatus");
    const int network = RequestResultCode::NetworkError, temporary = RequestResultCode::TemporaryError,
              denied = RequestResultCode::AccessDenied, code = RequestResultCode::NeedDisposableCode;
    // The network rows never reach the gateway (nothing listens).
    QTest::newRow("network, bound") << network << true << 1 << false << false << false << 0;
    QTest::newRow("network, other, batch") << network << false << 2 << false << false << false << 0;
    // A temporary refusal is shown to the signed-in operator and leaves her payments in the cycle.
    // For another operator the same code excludes him and shows nothing.
    QTest::newRow("temporary, bound") << temporary << true << 1 << false << false << true << 200;
    QTest::newRow("temporary, other") << temporary << false << 1 << true << false << false << 200;
    QTest::newRow("temporary, other, batch") << temporary << false << 2 << true << false << false << 200;
    QTest::newRow("denied, bound, batch") << denied << true << 2 << true << true << true << 200;
    QTest::newRow("denied, other") << denied << false << 1 << true << false << false << 200;
    // The want of a one-time code does not start the code exchange when it concerns another
    // operator: he is excluded as with any other refusal, and no code is requested.
    QTest::newRow("code, other") << code << false << 1 << true << false << false << 200;
    // The gateway's own refusal under an error status is its answer all the same.
    QTest::newRow("denied, bound, HTTP 500") << denied << true << 1 << true << true << true << 500;
    QTest::newRow("denied, other, HTTP 503") << denied << false << 1 << true << false << false << 503;
    QTest::newRow("temporary, bound, HTTP 503") << temporary << true << 1 << false << false << true << 503;
}

void TestPaymentCycle::failedRequestFollowsTheExclusionRules()
{
    QFETCH(int, code);
    QFETCH(bool, ofBound);
    QFETCH(int, payments);
    QFETCH(bool, ownerExcluded);
    QFETCH(bool, boundExcluded);
    QFETCH(bool, reported);
    QFETCH(int, httpStatus);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    const UserInfo &anna = f.addOperator(11, QStringLiteral("anna"));
    f.addOperator(12, QStringLiteral("boris"), 78);
    QVERIFY(f.db->setActiveUser(11));
    f.handler->bindUser(&anna, true);
    const int owner = ofBound ? 11 : 12;
    QList<qlonglong> ids;
    for (int i = 0; i < payments; ++i)
        ids << f.storePayment(owner, 100.0 + i, 1.0);
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));
    QSignalSpy paymentErrors(f.handler, SIGNAL(paymentRefused(qlonglong,qint32)));
    // The address is changed in the settings and nothing is scripted at the gateway: a scripted
    // refusal would not be used up and would hit the later request instead.
    if (code == RequestResultCode::NetworkError)
        f.settings->values[SettingKey::GatewayUrl] = f.closedUrl();
    else
        f.gateway.answerNextWithResult(1, RequestResultCode::CodeId(code), false, QStringLiteral("Refused"),
                                       httpStatus);

    // One request even where the row has two payments, since payments of one operator go together;
    // a single refusal therefore has to put back both.
    QVERIFY(f.tick(1));
    // An attempt the gateway never saw is not counted.
    const bool reached = code != RequestResultCode::NetworkError;
    for (qlonglong ptId : qAsConst(ids)) {
        QCOMPARE(f.state(ptId, owner), QStringLiteral("PsPrepared"));
        QCOMPARE(f.paymentValue(ptId, owner, QStringLiteral("payResultCode")),
                 reached ? QStringLiteral("RequestFailed") : QStringLiteral("GatewayUnreachable"));
        // fatalError serves as the count of failed attempts: 1 after the gateway's refusal, still
        // 0 when the connection failed. This count decides when a payment is given up.
        QCOMPARE(f.paymentValue(ptId, owner, QStringLiteral("fatalError")),
                 reached ? QStringLiteral("1") : QStringLiteral("0"));
    }
    QCOMPARE(f.db->hasCachedId(owner), ownerExcluded);
    // If the payment belongs to boris, anna must not be excluded whatever the code, so one
    // operator's refusal never stops the payments of the other.
    QCOMPARE(f.db->hasCachedId(11), ofBound ? boundExcluded : false);
    QCOMPARE(requestErrors.count(), reported ? 1 : 0);
    if (reported) {
        QCOMPARE(int(requestErrors.first().at(0).value<RequestResultCode::CodeId>()), code);
        QCOMPARE(requestErrors.first().at(1).toString(), QStringLiteral("Refused"));
    }
    // Any answer made by the gateway itself counts as reaching it, also one that comes under HTTP
    // 500 or 503.
    QCOMPARE(f.handler->isGatewayReachable(), reached);
    // A refused request is not a refused payment: the payments are only waiting for another try,
    // so none is named to the operator as lost.
    QCOMPARE(paymentErrors.count(), 0);
    // No code request for another operator's payment.
    QCOMPARE(f.gateway.issuedCodes().size(), 0);
    QVERIFY(!gatewayCommands(f).contains(QStringLiteral("disposablecode")));

    // An excluded operator's payments are no longer read.
    f.settings->values[SettingKey::GatewayUrl] = f.gateway.url().toString();
    // Two minutes, longer than the minute a payment waits after a failed connection, so no waiting
    // time is left to explain a payment that stays.
    QVERIFY(f.ageStateChanges(120));
    const int before = f.gateway.httpRequests().size();
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    if (ownerExcluded) {
        QCOMPARE(f.sentRequests(), sent);
        QCOMPARE(f.gateway.httpRequests().size(), before);
        QCOMPARE(f.state(ids.first(), owner), QStringLiteral("PsPrepared"));
    } else {
        // The scripted refusal covered one request only, so this one succeeds, and the payments of
        // an operator who is not excluded complete without any action by hand.
        QVERIFY(f.flush(1));
        for (qlonglong ptId : qAsConst(ids))
            QCOMPARE(f.state(ptId, owner), QStringLiteral("PsComplete"));
    }
}

void TestPaymentCycle::refusedOperatorIsSentAgainOnceAccepted_data()
{
    // The refusal may come on any kind of request, not only on payments. Each row uses a different
    // code, so the recorded reason can be told from the one recorded for boris.
    QTest::addColumn<QString>("refused");
    QTest::addColumn<int>("code");
    QTest::newRow("sign-in") << QStringLiteral("init") << int(RequestResultCode::AuthorizationError);
    QTest::newRow("balance") << QStringLiteral("balance") << int(RequestResultCode::AccessDenied);
    QTest::newRow("batch of payments") << QStringLiteral("batch") << int(RequestResultCode::WrongSignature);
}

void TestPaymentCycle::refusedOperatorIsSentAgainOnceAccepted()
{
    using Refusals = QMap<int, RequestResultCode::CodeId>;
    QFETCH(QString, refused);
    QFETCH(int, code);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    f.addOperator(12, QStringLiteral("boris"), 78);
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    // Puts a sign-in command into the database, where the next cycle finds it and sends it. If it
    // cannot be stored, tick is not run and the whole gives false.
    const auto signIn = [&f] {
        Command init = Utillity::comUpdInit(QStringLiteral("AuthorizationProcess"));
        return f.db->addCommand(init) && f.tick(1);
    };

    // Another operator, refused on a payment of his.
    const qlonglong ofBoris = f.storePayment(12);
    // A scripted result applies to whatever request comes next. The tick for boris must therefore
    // be finished before the refusal for anna is scripted, or the two would be mixed up.
    f.gateway.answerNextWithResult(1, RequestResultCode::AccessDenied);
    QVERIFY(f.tick(1));

    // The signed-in operator, refused.
    QList<qlonglong> ofAnna;
    f.gateway.answerNextWithResult(1, RequestResultCode::CodeId(code));
    if (refused == QLatin1String("init")) {
        QVERIFY(signIn());
    } else if (refused == QLatin1String("balance")) {
        // The balance request is made directly and not by the cycle, so flush is enough to let it
        // go and no tick is needed.
        f.handler->requestBalance();
        QVERIFY(f.flush(1));
    } else {
        // Two payments, because a single one would go out as a cashin and the row is about a
        // batch.
        ofAnna << f.storePayment(11) << f.storePayment(11, 51.0, 1.0);
        QVERIFY(f.tick(1));
    }
    // The whole map is compared: each excluded operator stands with the code of the refusal, and
    // nobody else is in it.
    QCOMPARE(f.db->cachedIds(),
             (Refusals{{11, RequestResultCode::CodeId(code)}, {12, RequestResultCode::AccessDenied}}));

    // Held back: however long they wait, no request of either goes out.
    ofAnna << f.storePayment(11, 30.0, 0.0);
    QVERIFY(f.ageStateChanges(120));
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    for (qlonglong ptId : qAsConst(ofAnna))
        QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));

    // Her next sign-in is answered: her payments go with the next cycle.
    QVERIFY(signIn());
    QVERIFY(!f.db->hasCachedId(11));
    QVERIFY(f.tick(1));
    for (qlonglong ptId : qAsConst(ofAnna)) {
        QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
        QVERIFY(f.gateway.findPayment(77, QStringLiteral("anna"), ptId));
    }

    // Answers to her requests do not accept him: his payment stays unsent.
    QCOMPARE(f.db->cachedIds(), (Refusals{{12, RequestResultCode::AccessDenied}}));
    QCOMPARE(f.state(ofBoris, 12), QStringLiteral("PsPrepared"));
    QVERIFY(!f.gateway.findPayment(78, QStringLiteral("boris"), ofBoris));
}

void TestPaymentCycle::oneTimeCodeForPayments()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    // From now on the gateway refuses anna's payments until a request carries the code set on the
    // next line. Setting it beforehand lets the test type in the right one later.
    f.gateway.requireOneTimeCode(QStringLiteral("anna"));
    f.gateway.setOneTimeCode(QStringLiteral("918273"));
    const qlonglong first = f.storePayment(11);
    const qlonglong second = f.storePayment(11, 50.0, 1.0);
    QSignalSpy asked(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)));
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));

    // Refused for want of a code: held with its payments, a code is asked for.
    QVERIFY(f.tick(1));
    QCOMPARE(gatewayCommands(f), QStringList{QStringLiteral("batch")});
    QCOMPARE(f.gateway.exchanges().first().result, RequestResultCode::NeedDisposableCode);
    // Other refusals put payments back to PsPrepared. Here they stay on their way because the
    // request itself is kept for sending again; put back, the next cycle would send them a second
    // time beside it.
    QCOMPARE(f.state(first, 11), QStringLiteral("PsChecking"));
    QCOMPARE(f.state(second, 11), QStringLiteral("PsChecking"));
    // The code request is a request of its own that follows the refusal, so it needs a further
    // flush after the tick has ended.
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("batch"), QStringLiteral("disposablecode")}));
    QCOMPARE(asked.count(), 1);
    QCOMPARE(asked.first().at(0).value<DisposableCodeResultCode::CodeId>(), DisposableCodeResultCode::CodeRequested);
    QCOMPARE(f.gateway.issuedCodes().size(), 1);

    // The operator's code: the held batch goes again with it.
    f.handler->sendDisposableCode(QStringLiteral("918273"));
    QVERIFY(f.flush(1));
    QCOMPARE(gatewayCommands(f).last(), QStringLiteral("batch"));
    QCOMPARE(f.gateway.exchanges().last().disposableCode, QStringLiteral("918273"));
    QCOMPARE(f.gateway.exchanges().last().result, RequestResultCode::Success);
    QCOMPARE(f.state(first, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.state(second, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.gateway.payments().size(), 2);
    // Asking for a code is a normal step for the signed-in operator: no request error is shown and
    // she is not excluded, in contrast to the same code for another operator's payment.
    QCOMPARE(requestErrors.count(), 0);
    QVERIFY(!f.db->hasCachedId(11));

    // Nothing stays held: the next payment goes out as usual.
    const qlonglong third = f.storePayment(11);
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(third, 11), QStringLiteral("PsComplete"));
}

void TestPaymentCycle::codeAwaitedPastTheResetSendsThePaymentOnce()
{
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    f.gateway.requireOneTimeCode(QStringLiteral("anna"));
    f.gateway.setOneTimeCode(QStringLiteral("918273"));
    // A single payment this time, so the held request is a cashin and not a batch.
    const qlonglong ptId = f.storePayment(11);
    QSignalSpy asked(f.handler, SIGNAL(askDisposableCode(DisposableCodeResultCode::CodeId)));
    QVERIFY(f.tick(1));
    // Lets the code request through, which brings up the question to the operator. From here on
    // the cash-in is held until the code is given.
    QVERIFY(f.flush(1));
    QCOMPARE(asked.count(), 1);

    // The operator leaves the code window open past the ten minutes after
    // which a request without an answer is taken for lost, while the cycle
    // runs on: the payment's request is held, not lost.
    QVERIFY(f.ageStateChanges(11 * 60));
    f.handler->runCycle();
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsChecking"));

    // The code: the held request goes with it, and a cycle while it is on
    // its way takes the payment up in no other request.
    f.handler->sendDisposableCode(QStringLiteral("918273"));
    // This cycle runs between giving the code and the answer. The payment still has its old state
    // time, so it would look lost to a cycle that did not know of the request.
    f.handler->runCycle();
    QVERIFY(f.flush(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    // Nothing more goes, then or later: the code request and the cash-in
    // twice, the first refused for want of the code.
    f.http->sendQueued();
    // Aged once more after the answer: if the held request were still remembered, or the payment
    // still taken for lost, this cycle would send something.
    QVERIFY(f.ageStateChanges(11 * 60));
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), 3);
    QCOMPARE(gatewayCommands(f), (QStringList{QStringLiteral("cashin"), QStringLiteral("disposablecode"),
                                              QStringLiteral("cashin")}));
    QCOMPARE(f.gateway.exchanges().last().disposableCode, QStringLiteral("918273"));
    QCOMPARE(f.gateway.payments().size(), 1);
    QCOMPARE(f.gateway.payments().first().requests, 1);
}

void TestPaymentCycle::gatewayTroubleBelowTheCutOff_data()
{
    QTest::addColumn<QString>("trouble");
    // Forty-nine is one short of the cut-off in the next test, so counted attempts must still
    // leave the payment due. The row that waits for a time-out makes only two, as each costs real
    // time.
    QTest::addColumn<int>("attempts");
    // Whether an answer came back, so that the attempt counts.
    QTest::addColumn<bool>("answered");
    // A page a front server made is no answer of the gateway.
    QTest::newRow("a front answering 500") << QStringLiteral("500") << 49 << false;
    QTest::newRow("closing connections") << QStringLiteral("drop") << 49 << false;
    QTest::newRow("answering garbage") << QStringLiteral("garbage") << 49 << true;
    QTest::newRow("down") << QStringLiteral("down") << 49 << false;
    QTest::newRow("too slow") << QStringLiteral("hang") << 2 << false;
}

void TestPaymentCycle::gatewayTroubleBelowTheCutOff()
{
    QFETCH(QString, trouble);
    QFETCH(int, attempts);
    QFETCH(bool, answered);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong single = f.storePayment(11);
    QSignalSpy requestErrors(f.handler, SIGNAL(requestResultError(RequestResultCode::CodeId,QString)));

    if (trouble == QLatin1String("500")) {
        // The bare status without a document of the gateway. The network error stored afterwards
        // differs from a refusal by the gateway under the same kind of status, which does count as
        // an attempt.
        f.gateway.failNextRequests(attempts, 500);
    } else if (trouble == QLatin1String("drop")) {
        f.gateway.dropNextConnections(attempts);
    } else if (trouble == QLatin1String("garbage")) {
        f.gateway.malformNextReplies(attempts);
    } else if (trouble == QLatin1String("hang")) {
        // Given up after a second: only a request that is never answered
        // meets so short a time-out.
        f.settings->values[SettingKey::HttpTransferTimeout] = QStringLiteral("1");
        f.gateway.hangNextRequests(attempts);
    } else {
        f.settings->values[SettingKey::GatewayUrl] = f.closedUrl();
    }

    // The HTTP layer may itself try a dropped connection again, so one
    // attempt can use up more than one scripted failure.
    int failed = 0;
    while (failed < attempts) {
        QVERIFY2(f.tick(1), qPrintable(QStringLiteral("attempt %1").arg(failed + 1)));
        // If the HTTP layer's own retries use up the scripted drops early, the payment completes
        // before 49 rounds. The loop then ends with failed below attempts, and the check of the
        // error text further down is skipped.
        if (f.state(single, 11) == QLatin1String("PsComplete") && trouble == QLatin1String("drop"))
            break;
        ++failed;
        QCOMPARE(f.state(single, 11), QStringLiteral("PsPrepared"));
        QCOMPARE(f.paymentValue(single, 11, QStringLiteral("payResultCode")),
                 answered ? QStringLiteral("RequestFailed") : QStringLiteral("GatewayUnreachable"));
        // With garbage the count follows the rounds, so the third attempt leaves 3. In the other
        // rows it stays 0 after the third and after the last, so a long outage never gives a
        // payment up.
        QCOMPARE(f.paymentValue(single, 11, QStringLiteral("fatalError")),
                 answered ? QString::number(failed) : QStringLiteral("0"));
        // Waiting for the connection, it is tried again a minute later.
        QVERIFY(f.ageStateChanges(answered ? 5 : 61));
    }
    // A payment that completed on the very first tick would have met no trouble at all, and the
    // rest of the test would prove nothing.
    QVERIFY(failed > 0);
    // One line per row from the sqlite3 tool: the line break read as "|".
    const QString error = f.paymentValue(single, 11, QStringLiteral("replace(errorMsg, char(10), '|')"));
    if (failed == attempts) {
        if (trouble == QLatin1String("garbage"))
            QCOMPARE(error, QStringLiteral("Error parsing server response."));
        else
            QVERIFY2(error.startsWith(QStringLiteral("Network error|(")) && error.endsWith(QLatin1Char(')')),
                     qPrintable(error));
    }
    // Trouble below the cut-off is kept with the payment: the operator gets no request error, and
    // she is not excluded, since nobody refused her.
    QCOMPARE(requestErrors.count(), 0);
    QVERIFY(!f.db->hasCachedId(11));

    // Back again: the payment goes out and is registered once.
    f.settings->values[SettingKey::GatewayUrl] = f.gateway.url().toString();
    f.settings->values.remove(SettingKey::HttpTransferTimeout);
    // Where the drops ran out early the payment is already complete. A tick would then wait for a
    // request that no cycle makes.
    if (f.state(single, 11) != QLatin1String("PsComplete"))
        QVERIFY(f.tick(1));
    QCOMPARE(f.state(single, 11), QStringLiteral("PsComplete"));
    QCOMPARE(f.paymentValue(single, 11, QStringLiteral("payResultCode")), QStringLiteral("Success"));
    // Success takes the count back to 0, also after the 49 counted attempts of the garbage row.
    QCOMPARE(f.paymentValue(single, 11, QStringLiteral("fatalError")), QStringLiteral("0"));
    QCOMPARE(f.gateway.payments().size(), 1);
}

void TestPaymentCycle::cutOffAtFiftyAttemptsUntilReset_data()
{
    // All three rows are failures in which something came back from the gateway, so each counts.
    // The 503 here carries the gateway's own document, unlike the bare 500 in the test above.
    QTest::addColumn<QString>("failure");
    QTest::newRow("refused under HTTP 503") << QStringLiteral("503");
    QTest::newRow("refused by the gateway") << QStringLiteral("refusal");
    QTest::newRow("unreadable answer") << QStringLiteral("garbage");
}

void TestPaymentCycle::cutOffAtFiftyAttemptsUntilReset()
{
    QFETCH(QString, failure);
    HandlerFixture f;
    QVERIFY2(f.isValid(), qPrintable(f.error()));
    QVERIFY(f.signIn(11, QStringLiteral("anna")));
    const qlonglong ptId = f.storePayment(11);
    // Failures the gateway answered: each attempt counts.
    if (failure == QLatin1String("503"))
        f.gateway.answerNextWithResult(50, RequestResultCode::TemporaryError, false, QStringLiteral("Busy"), 503);
    else if (failure == QLatin1String("refusal"))
        f.gateway.answerNextWithResult(50, RequestResultCode::TemporaryError, false, QStringLiteral("Busy"));
    else
        f.gateway.malformNextReplies(50);
    // Each round must make a request, the fiftieth included, so the limit takes hold only after
    // fifty failures and not at the fiftieth try. The two minutes after each round remove the
    // waiting between tries.
    for (int attempt = 1; attempt <= 50; ++attempt) {
        QVERIFY(f.tick(1));
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("payResultCode")), QStringLiteral("RequestFailed"));
        QCOMPARE(f.paymentValue(ptId, 11, QStringLiteral("fatalError")), QString::number(attempt));
        QVERIFY(f.ageStateChanges(120));
    }
    // Giving up concerns this payment only: the gateway did answer each time, so it still counts
    // as reachable.
    QVERIFY(f.handler->isGatewayReachable());

    // Given up: not read again, however long it waits.
    QVERIFY(f.ageStateChanges(3600));
    const int before = f.gateway.httpRequests().size();
    const int sent = f.sentRequests();
    f.handler->runCycle();
    f.http->sendQueued();
    QCOMPARE(f.sentRequests(), sent);
    QCOMPARE(f.gateway.httpRequests().size(), before);
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsPrepared"));

    // Brought back by hand.
    QVERIFY(f.db->resetPayments({ptId}, 0));
    QVERIFY(f.tick(1));
    QCOMPARE(f.state(ptId, 11), QStringLiteral("PsComplete"));
    // Fifty failed attempts and one good one leave a single registration: none of the failures had
    // registered the payment unnoticed.
    QCOMPARE(f.gateway.payments().size(), 1);
}

// Makes the main function with an application object, which the sockets and timers need for their
// event loop. The class with Q_OBJECT is defined in a .cpp, so its moc output has to be included
// after it, or its meta-object would be missing when linking.
QTEST_MAIN(TestPaymentCycle)
#include "tst_paymentcycle.moc"
