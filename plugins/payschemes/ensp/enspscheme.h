#pragma once

#include <default/defaultpaymentscheme.h>

// The payment of a utility bill: the default payment with two additions. The
// pay buttons need the bill's check value ("cs") to match the one computed
// from the account number ("account"), and a penalty entered in "peni" is
// charged on top like the commission's fixed part. The penalty is a money
// field, which the plug-in's metadata declares ("moneyFields" of ensp.json,
// known from its registration: MoneyFields), empty for none: while its field
// refuses what it holds the form is not paid, the amount editor shows no
// figure that hangs on the penalty (CommissionCalculatorView::setWaitingFor()),
// none computed for the penalty charged before either, and the calculators
// keep that penalty.
class EnspScheme : public DefaultPaymentScheme
{
    Q_OBJECT

public:
    EnspScheme();

    // The check value of an account number for the current provider: 0 to 99
    // for an account that is not negative.
    qlonglong getEnergoHash(qlonglong account) const;

    // Starts with no penalty, whatever the last payment charged.
    bool start() override;

protected:
    void onPaymentListViewFieldChanged(const QString& name, const QString& value) override;

    // Also needs the check value to match the account, a penalty that can be
    // read, and any to-pay value.
    bool payable() const override;
    // A rebuilt form keeps charging the penalty its "peni" field shows.
    void paymentWidgetCreated() override;

private:
    // Whether a check value, as typed, is the one of the account as typed.
    bool fitsAccount(const QString& checkValue, const QString& account) const;
    // The provider's commission plus the penalty into both calculators;
    // false, and nothing changed, when its field refuses the penalty.
    bool applyPenalty(const Field& penalty);
    // Marks the check value, with a message, while it does not fit the
    // account: the reason the form cannot be paid.
    void showCheckValueRefusal();
    void applyPenalty(double penalty);

    // The penalty the calculators charge in this payment.
    double m_penalty = 0;
};
