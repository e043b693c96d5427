#pragma once

#include <schemeparts/paymentschemebase.h>

#include <common/abstracthandler.h>
#include <common/command.h>

#include <QPointer>
#include <QString>

class DialogWidget;
class PaymentFieldListView;
class PaymentWidget;

// The sale of a PIN voucher: the vouchers the provider has now are asked of
// the gateway through the handler, the operator picks a face value, its
// price (face value plus commission) is stored as the payment, and once the
// gateway has completed it the receipt carries the voucher's details: the
// sale is stored with its receipt due, so that one completed after its form
// closed is named as a receipt not printed until the voucher is on paper.
// A voucher is sold once: a sale is neither repeated nor duplicated; a copy
// of its receipt carries its voucher once the gateway has sold it. One
// object serves every sale, one after the other.
class PinScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    explicit PinScheme(QObject* parent = nullptr);

    // Shows the wait form and asks the handler for the vouchers; always true.
    bool start() override;
    // Stops following the payment and forgets the vouchers question; always
    // true.
    bool stop() override;

    // Both the chosen voucher's price, in dealer units.
    double minAmount() const override;
    double maxAmount() const override;

    // The receipt with a block per voucher the gateway returned; null when
    // there is no template.
    QString getReceiptText() override;

    // The members of a JSON object read as UTF-8, in key order: the key as
    // name, a string value as value (other values give an empty text).
    // Empty for anything but an object with members.
    static AttributeList parseJSON(const QString& text);

protected:
    void onPayClick();
    void onPayingComplete(AttributeList paymentAttributes) override;
    void onPayingTimeout() override;
    void onGetVouchersTimeout();
    void onPayFieldChanged(QString name, QString value);

private slots:
    // Connected by signature to the handler's getResponse: only the answer
    // to this scheme's own vouchers command is taken, once, and its Response
    // deleted.
    void checkCommandResponse(QString commandId, Response* response);

private:
    void showGetVouchersForm();
    void showPayForm(const AttributeList& vouchers);
    // The price of the face value.
    void setVoucherPrice(const QString& faceValue);
    void updatePayButton();
    // Ends the wait for the vouchers answer: no connection to the handler, no
    // id to match, no time-out of the wait form.
    void stopWaitingForVouchers();

    QPointer<PaymentWidget> paymentForm;
    QPointer<DialogWidget> vouchersWaitForm;
    QPointer<PaymentFieldListView> fieldListView;
    Command vouchersCommand;
    // The amount editor's range is this price alone: whatever is typed
    // comes back to it.
    double voucherPrice = 0;

    // The handler the vouchers question went to, while its answer is awaited.
    QPointer<QObject> m_handler;
};
