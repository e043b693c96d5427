#pragma once

#include "moneytransferinfo.h"

#include <schemeparts/paymentschemebase.h>

#include <common/command.h>
#include <common/findedpayment.h>

#include <QPointer>
#include <QString>
#include <QVariant>

class DialogWidget;
class PaymentFieldListView;
class Response;

// Pays out in cash a money transfer that the gateway holds for a recipient.
// The operator enters the transfer number, the recipient's phone and names;
// the gateway finds the transfer, whose amount must read as one above 0, be
// covered by the cash box and name the same recipient, without taking cash
// owed to pay-outs awaiting hand-out; "checkidentification" identifies the
// client with those names fixed, and the person identified must be that
// recipient, kept with the pay-out as the client identified; the gateway
// sends the recipient an SMS code, which the operator enters; a check-only
// payment carrying the transfer id and the code is checked by the gateway;
// "Print" turns it into a real payment, which the gateway pays; only then
// does the transfer amount leave the cash box and the cash-out order come.
// One object serves every pay-out of its plug-in; each start() begins anew.
class GrantMoneyTransfer : public PaymentSchemeBase
{
    Q_OBJECT

public:
    GrantMoneyTransfer();
    ~GrantMoneyTransfer() override;

    // Shows the transfer input form; always true.
    bool start() override;
    // Also stops listening to the gateway and forgets the client: what was
    // entered and the transfers found; always true.
    bool stop() override;
    void startSubProcess() override;
    void finishSubProcess(bool isSuccess) override;
    // The cash-out order of a pay-out whose cash has left the box, printed
    // again from what the stored pay-out keeps of the transfer; the run
    // then finishes. False, with nothing done, for a fiscal copy and for
    // any other payment.
    bool copyRecipe(const Payment& payment, bool fiscal) override;
    // A pay-out the gateway paid after its window closed: the cash leaves
    // the box and the cash-out order is printed from what the stored
    // pay-out keeps of the transfer. A pay-out whose cash is already out,
    // or that the gateway has not paid, gets an error form instead.
    bool handOutCash(const Payment& payment) override;
    // The transfer's amount is not entered: 0 both.
    double minAmount() const override;
    double maxAmount() const override;
    // With false, hands over the cash-out order of the transfer as a
    // document for the system printer, naming the stored pay-out it is
    // recorded with once printed; with true, nothing. False when no order
    // went out.
    bool createPaymentReceipt(bool fiscal) override;
    // The cash-out order filled; empty without a template or a transfer.
    QString getReceiptText() override;
    // The cash-out order template "../templates/ru/rko_template.html";
    // empty when it cannot be read.
    QString loadReceiptTempate() override;

protected:
    // A pay-out's paper is its cash-out order, recorded with it apart.
    bool customerTakesReceipt() const override;
    void onFieldChanged(QString name, QString value);
    // Never logs the value: it is the one-time code.
    void onCodeChanged(QString name, QString value);
    void onTranserInputComplete();
    void onDoneComplete();
    void onEnterCodeComplete();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMsg) override;
    // The check, or a form's wait for the gateway's reply, ran out.
    void onCheckingTimeout() override;
    // The gateway has paid: the cash leaves the box, the order is printed.
    void onPayingComplete(AttributeList paymentAttributes) override;
    void onPayingTimeout() override;
    // A new code form; after the fifth rejected check the process closes.
    void showEnterCode();

private slots:
    // A gateway reply, connected by signature; only the one to this
    // process's queued command is handled (and its Response deleted), once.
    void checkCommandResponse(QString commandId, Response* response);

private:
    void showTransferInput();
    void sendSmsCode();
    // The gateway has paid m_payment: its cash leaves the box, once, and
    // the order of the first transfer is printed.
    void handOutPaidCash();
    // The stored payment; a default one when there is none.
    static FindedPayment storedPayOut(const Payment& payment);
    // A run on a stored pay-out: nothing of an earlier run is kept, the
    // transfer is read back from what the pay-out keeps (none from any
    // other payment).
    void beginRunOn(const FindedPayment& stored);
    // Queues the command and waits for its reply; false when it could not
    // be queued.
    bool queueCommand(const Command& command);
    void stopListening();
    void onFindReply(Response* response);
    void onCodeRemindReply(Response* response);
    // The first transfer found; an empty one when none was.
    MoneyTransferInfo firstTransfer() const;
    // Why the first transfer cannot be paid out: its amount in the
    // gateway's answer could not be read or is 0, the cash box
    // holds less than the transfer, or paying it would take cash owed to
    // pay-outs the gateway has paid and the operator has not handed out yet
    // (or that cash could not be read); empty when it can. The search and
    // the press that pays both go through it.
    QString payOutRefusal() const;
    // Why an amount not read is not paid out, showing what came.
    QString amountRefusal(const GatewayAmount& amount) const;
    // Why the cash box cannot hand out the first transfer's cash: what it
    // lacks and what to do; empty when it holds the cash.
    QString handOutShortfall() const;
    // Why a stored pay-out whose amount could not be read has nothing
    // handed out or printed.
    QString amountNotReadText() const;
    QString money(qint64 cents) const;
    // Whether the client (working data) is the first transfer's recipient
    // (RecipientMatch::matches).
    bool isRecipient(const QVariant& client) const;

    // What the cash-out order needs of the transfer, kept with the stored
    // pay-out beside its amount; and the transfer read back from them.
    static FieldShortInfoList transferServiceFields(const MoneyTransferInfo& transfer);
    // The phone the recipient gave, kept with the stored pay-out: a refusal
    // may name it whenever it comes.
    static FieldShortInfo recipientPhoneField(const QString& phone);
    static MoneyTransferInfo storedTransfer(const FindedPayment& payment);

    static QString getValueForName(const QString& name, const QVariant& data);
    // The working data is the output: the client identified and the code.
    void setOutputValue(const QString& name, const QString& value);

    // The forms belong to the view manager once shown: these only follow them.
    QPointer<DialogWidget> transferInputForm;
    QPointer<PaymentFieldListView> transferFieldsView;
    QPointer<DialogWidget> doneForm;
    QPointer<DialogWidget> codeForm;
    QPointer<PaymentFieldListView> codeFieldsView;
    // The last command queued; its id is cleared once its reply is handled.
    Command currentCommand;
    MoneyTransferList transfers;
    int checkErrorCount = 0;
};
