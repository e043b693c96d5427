#pragma once

#include "splitcommissioncalculator.h"

#include <schemeparts/paymentschemebase.h>

#include <QPointer>
#include <QString>

class PaymentFieldListView;
class PaymentWidget;

// Pays off a contract the gateway finds first. The operator enters the
// provider's search fields; a check-only payment carries them to the
// gateway, whose answer names the holder and the sum due. The pay form then
// offers at most the amount whose pieces pay the sum due, each piece with
// its own commission, and shows what the pieces pay together; "Pay" stores
// the amount in pieces that fit the provider's limits, prints a fiscal
// receipt for each and finishes without waiting for the gateway. A contract
// with nothing due, or a sum due below the provider's least payment, is
// refused. One object serves every payment of its plug-in; each start()
// begins anew with the find form.
class ItourScheme : public PaymentSchemeBase
{
    Q_OBJECT

public:
    ItourScheme();

    // Shows the find form; always true.
    bool start() override;
    // Ends a running search without an outcome; always true.
    bool stop() override;
    // The provider's minimum, without commission, in dealer units.
    double minAmount() const override;
    // The most the pay form accepts: the provider's maximum until the
    // contract is found, then the amount whose pieces pay its sum due.
    double maxAmount() const override;

protected:
    void onFindClick();
    void onPayClick();
    void onPrintPrecheck();
    void onCheckingComplete(AttributeList paymentAttributes) override;

private:
    void showFindForm();
    // The contract's sum due is charge, as the gateway's answer gave it.
    void showPayForm(const AttributeList& attributes, double charge);
    QString findAttributeValue(QString name, const AttributeList& attributes);
    void addLabelField(QString caption, QString text);
    // The to-pay value and the commission shown are those of the pieces.
    const AbstractCommissionCalculator& toPayCalculator() const override;
    // A to-pay value no amount's pieces pay exactly is corrected in view.
    void toPayEdited(double toPay) override;
    // Why a contract with this sum due cannot be paid here; empty when it can.
    QString refusalOf(double charge) const;
    // The payment record of one piece of part dealer units, not stored.
    Payment piece(double part) const;
    // The pieces of total, each paying something to the provider; none when
    // the limits do not split it or a piece would pay commission alone.
    QList<Payment> piecesOf(double total) const;

    // The commission of the pieces the pay form's amount is split into.
    SplitCommissionCalculator m_splitCalculator;
    double maxPayAmount = 0;
    // The forms belong to the view manager once shown: these only follow them.
    QPointer<PaymentWidget> payForm;
    QPointer<PaymentFieldListView> payFieldListView;
    // "Pay" was pressed in this run: it never stores twice.
    bool m_payPressed = false;
};
