#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>
#include <common/printablepaymentreceipt.h>

#include <forms/basewidget.h>

#include <QList>

class QLabel;
class QPushButton;

// The details of one payment with the actions its state allows (none for
// another operator's than the one signed in), or of one encashment or
// cash-in with its print. The actions only ask: the owner
// decides and closes the details. After one action the others are locked,
// so a double click cannot start two, also when the owner hands the same
// payment over again to follow it.
class FRONTPANEL_EXPORT PaymentTooltip : public BaseWidget
{
    Q_OBJECT

public:
    explicit PaymentTooltip(QWidget *parent = nullptr);
    ~PaymentTooltip() override;

    // The payment as handed over (card numbers already masked).
    void setPayment(FindedPayment payment);
    // Reads the encashment's report, or the cash-in, from the registry's
    // database; the main button prints it.
    void setEncashment(qlonglong encashmentId);
    void setCashRefill(qlonglong cashRefillId);

    // The action buttons shown for the payment, by object name.
    QStringList availableActions() const;
    // The payment shown; 0 when none is.
    qlonglong paymentId() const;
    int userId() const;

signals:
    void closeTooltip();
    void retryPayment(qlonglong paymentId, int userId);
    void duplicatePayment(qlonglong paymentId, int userId);
    void makeCheckCopy(qlonglong paymentId, int userId);
    void returnPayment(qlonglong paymentId, int userId);
    void updatePaymentState(qlonglong paymentId, int userId);
    // A pay-out the gateway has paid: its cash is to be handed out and its
    // cash-out order printed.
    void handOutPayOut(qlonglong paymentId, int userId);
    // A pay-out whose cash has been handed out: its cash-out order is to be
    // printed (again).
    void printCashOutOrder(qlonglong paymentId, int userId);
    // A paid payment whose receipt, or a refunded payment whose return
    // check, never came out: it is to be printed.
    void printDueReceipt(qlonglong paymentId, int userId);
    void printText(PrintablePaymentReceipt receipt);

private:
    using Action = void (PaymentTooltip::*)(qlonglong, int);

    void prepare(const QString &title);
    void addRow(const QString &caption, const QString &value);
    // What a pay-out hands out, and what is left to do about its cash
    // (withToDo: how the operator does it).
    void addPayOutCash(const FindedPayment &payment, const QString &amount, bool withToDo);
    // Whether the cash-out order of a handed-out pay-out was printed, when
    // that is known (withToDo: what the operator does about it; else it is
    // left to the pay-out's operator).
    void addCashOutOrder(FindedPayment::CashOutOrder order, bool withToDo);
    // What is known of a fiscal check, a sale's or its refund's return,
    // whose close went unconfirmed, and what the operator looks at.
    void addFiscalCheck(const FiscalCheckOutcome &check);
    // A sale's receipt or its refund's return check being printed now, as
    // a fiscal check on the fiscal register or on another printer.
    void addPrinting(bool isSale, bool onFiscalRegister);
    // The default printer takes a document other than the payment's own:
    // nothing is offered to be printed on it meanwhile, and the details say
    // which printer it is.
    static bool printerTakesAnother(const FindedPayment &payment);
    void addPrinterBusy(BusyPrinter printer);
    void addAction(const QString &objectName, const QString &text, Action action);
    void showMessage(const QString &text);
    void setPrint(const PrintablePaymentReceipt &receipt);

    QLabel *m_title = nullptr;
    QWidget *m_content = nullptr;
    QWidget *m_actions = nullptr;
    QList<QPushButton *> m_actionButtons;
    qlonglong m_paymentId = 0;
    int m_userId = 0;
    bool m_actionTaken = false;
    PrintablePaymentReceipt m_print;
};
