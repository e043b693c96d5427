#pragma once

#include <schemeparts/paymentschemebase.h>

#include <QPointer>
#include <QString>

class PaymentFieldListView;
class PaymentWidget;

// The sale of prepaid electricity and water tokens. The operator enters the
// customer's account, the gateway checks it online and answers with the
// customer's arrears; the operator then enters the amount, the payment is
// stored and followed online until the gateway has made the vend, and only
// then is the receipt with the tokens printed. Every payment is checked
// first and waits for its final state; payments are neither repeated nor
// duplicated. One object serves every payment of the plug-in.
class ElectrocityScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    ElectrocityScheme();

    // Shows the checking form; false while a payment runs.
    bool start() override;

    // The provider's minimum with its commission on top, and its maximum
    // without: the editor's range, in dealer units.
    double minAmount() const override;
    double maxAmount() const override;

    // The receipt of the stored payment from the template of its utility,
    // filled from the vend's attributes; empty without a template.
    QString getReceiptText() override;
    // "../templates/en/electrocity_<type>_check_payment.tmp" for the receipt
    // type of the last receipt; empty, and an error logged, when it cannot
    // be read.
    QString loadReceiptTempate() override;

    // A short text of one token object: its digits in groups, then every
    // other top-level key as "name: value". Nothing in the program calls it.
    static QString parseToken(const QString& json);
    // A fixed sample of a vend's attributes, for trying templates.
    static AttributeList testReceiptAttributes();
    // The leaves of a JSON attribute as dotted paths under prefix, in path
    // order (see AttributeJson).
    static AttributeList parseJSON(const QString& json, const QString& prefix);
    // The top-level keys of a JSON object with their texts.
    static AttributeList parseJSON(const QString& json);

protected:
    void onCheckingClick();
    void onPayClick();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onPayingComplete(AttributeList paymentAttributes) override;
    void onPayingTimeout() override;

private:
    // The pay form; arrears is rich text (the gateway's values escaped).
    void showPayForm(const QString& arrears);
    // Enables "Pay" while the contact is acceptable and there is something
    // to pay.
    void updatePayButton();
    void amountEditorChanged() override;

    QPointer<PaymentWidget> payForm;
    QPointer<PaymentFieldListView> payFieldsView;
    QString receiptType;
};
