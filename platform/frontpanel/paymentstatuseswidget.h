#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>
#include <common/heldoperator.h>

#include <QFrame>
#include <QList>

class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class PaymentStatusRow;

// The column of today's payments with their states, newest first, as the
// main window hands them over (card numbers already masked). A click on a
// row asks for the payment's details; the gear button asks for the settings.
// Above the rows, one quiet line tells while the gateway cannot be reached
// and how many payments wait to be sent; another tells of pay-outs the
// gateway has paid whose cash the operator has not handed out yet, and a
// third names the pay-outs handed out whose cash-out order was never
// printed. Below them, the totals: paid, paid out and failed.
class FRONTPANEL_EXPORT PaymentStatusesWidget : public QFrame
{
    Q_OBJECT

public:
    explicit PaymentStatusesWidget(QWidget *parent = nullptr);
    ~PaymentStatusesWidget() override;

    // Replaces the rows with one row per payment, in list order.
    void updatePaymentStatusWidgets(const QList<FindedPayment> &payments);
    // Ends the "loading" state: from now on an empty list reads as such.
    void setStatusesLoaded();
    // Shows the gateway notice with the number of payments waiting, or
    // hides it once the gateway answers.
    void setGatewayUnreachable(bool unreachable, int waitingPayments = 0);
    // Shows the notice of held payments, above the others, with one line per
    // operator the gateway refused: whose payments are held back, how many
    // and why; hides it when there are none.
    void setHeldOperators(const QList<HeldOperator> &operators);
    void retranslate();

    QList<PaymentStatusRow *> rows() const;

signals:
    void showPaymentInfo(qlonglong paymentId, int userId);
    void showSettings();

private:
    void updatePlaceholder();
    void updateGatewayNotice();
    void updateHeldNotice();

    QLabel *m_title = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_placeholder = nullptr;
    QLabel *m_summary = nullptr;
    QLabel *m_heldNotice = nullptr;
    QLabel *m_gatewayNotice = nullptr;
    QLabel *m_handOutNotice = nullptr;
    QLabel *m_orderNotice = nullptr;
    QList<PaymentStatusRow *> m_rows;
    QList<FindedPayment> m_payments;
    bool m_loaded = false;
    bool m_gatewayUnreachable = false;
    int m_waitingPayments = 0;
    QList<HeldOperator> m_heldOperators;
};
