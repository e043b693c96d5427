#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>

#include <QFrame>

class QLabel;

// One payment of the status list: its number and time, provider, the
// payment's main field as it was handed over, amount, and its state on a
// line of its own; a payment on its way that the handler no longer sends,
// holds back for a refusal of its operator, or that waits for an
// unreachable gateway, says so there. Below, its document: being printed,
// due to the customer (receiptNotPrinted, returnNotPrinted), or a fiscal
// check that went unconfirmed. Provider and account give way in a narrow
// column, whole in the row's tool tip; the rest is shown whole.
// Emits clicked when clicked, or when Enter or Space is pressed on it (Tab
// reaches it).
class FRONTPANEL_EXPORT PaymentStatusRow : public QFrame
{
    Q_OBJECT

public:
    explicit PaymentStatusRow(const FindedPayment &payment, QWidget *parent = nullptr);
    ~PaymentStatusRow() override;

    qlonglong paymentId() const;
    int userId() const;
    // The texts shown, for the operator's eyes and for tests.
    QString providerText() const;
    QString accountText() const;
    QString amountText() const;
    QString stateText() const;
    QString numberText() const;
    // Its document being printed or due, or what is recorded of its fiscal
    // check; empty when none of these is.
    QString fiscalCheckText() const;

signals:
    void clicked(qlonglong paymentId, int userId);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    qlonglong m_paymentId = 0;
    int m_userId = 0;
    QLabel *m_number = nullptr;
    QLabel *m_provider = nullptr;
    QLabel *m_account = nullptr;
    QLabel *m_amount = nullptr;
    QLabel *m_state = nullptr;
    QLabel *m_document = nullptr;
};
