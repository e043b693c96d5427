#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/printablepaymentreceipt.h>

#include <forms/basewidget.h>

class AmountSpinBox;
class OpenMatters;
class QLabel;
class QLineEdit;
class QPushButton;

// The cash-box form: the cash in the box (or that it could not be read),
// the cash of it owed to pay-outs the gateway has paid and the operator has
// not handed out yet, and apart the cash that pay-outs sent and not final
// yet may be owed (naming them, and what the box lacks for them), the open
// period since the last encashment, a cash-in, an encashment (confirmed
// first, the question naming the pay-outs whose cash it would or might
// take), the report of the period for printing and the way to the cash
// flow report. Stored operations are announced with balanceChanged() and
// their slips handed out with needPrint(); a failure to store goes out with
// showError(), as does a report whose cash could not be read. Enter in a
// row's fields carries out that row's operation once they are filled (the
// encashment then waits for its confirmation, which has the focus); a
// stored cash-in leaves both its fields empty for the next one. The cash-in
// amount is edited as every amount is (AmountSpinBox) and stays as typed:
// while it is no amount a line under it says why and nothing is cashed in.
class FRONTPANEL_EXPORT CashBoxOperations : public BaseWidget
{
    Q_OBJECT

public:
    explicit CashBoxOperations(QWidget *parent = nullptr);
    ~CashBoxOperations() override;

    void selectNext(bool onlyFocus) override;

public slots:
    // Reads the cash in the box and the open period again.
    void refresh();

signals:
    void hideForm();
    void balanceChanged();
    void needPrint(PrintablePaymentReceipt receipt);
    void showError(QString errorText);
    void showCashReport();

private:
    // The cash owed or maybe owed to pay-outs, and the encashment's
    // question, as the database has them now.
    void showOwedCash(const OpenMatters &matters, bool inBoxRead, double inBox);
    void updateButtons();
    void registerCashIn();
    void askEncashment();
    void registerEncashment();
    void printPeriodReport();
    void showMessage(const QString &text, bool isError);
    double enteredAmount() const;

    QLabel *m_amount = nullptr;
    QLabel *m_owed = nullptr;
    QLabel *m_period = nullptr;
    QLabel *m_periodFigures = nullptr;
    AmountSpinBox *m_cashInAmount = nullptr;
    // Why the cash-in amount as typed is no amount.
    QLabel *m_cashInRefusal = nullptr;
    QLineEdit *m_cashInInspector = nullptr;
    QPushButton *m_cashInButton = nullptr;
    QLineEdit *m_encashmentInspector = nullptr;
    QPushButton *m_encashmentButton = nullptr;
    QWidget *m_encashmentConfirm = nullptr;
    QLabel *m_encashmentQuestion = nullptr;
    QPushButton *m_confirmEncashment = nullptr;
    QLabel *m_message = nullptr;
    int m_currencyId = -1;
};
