#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QFrame>

class QLabel;
class QToolButton;

// The header strip with the operator's available amount and the cash in the
// box. A click on the amounts, or Enter or Space while they have the focus
// (Tab reaches them), asks for the cash-box form; the fold button
// hides the amounts from the customer's eyes and shows them again.
class FRONTPANEL_EXPORT BalanceWidget : public QFrame
{
    Q_OBJECT

public:
    explicit BalanceWidget(QWidget *parent = nullptr);
    ~BalanceWidget() override;

    // Available amount (balance plus overdraft) and cash in the box, both in
    // the currency given; a figure not read is said to be so, never shown as
    // an amount.
    void setBalance(int currencyId, double available, bool availableRead, double cashInBox, bool cashInBoxRead);
    void retranslate();

    bool isOpened() const;
    // Unfolding shows the amounts and emits balanceOpened(), so the owner
    // can bring them up to date; folding hides them.
    void setOpened(bool opened);

signals:
    void balanceClicked();
    void balanceOpened();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void updateAmounts();

    QFrame *m_amounts = nullptr;
    QLabel *m_availableCaption = nullptr;
    QLabel *m_availableAmount = nullptr;
    QLabel *m_cashCaption = nullptr;
    QLabel *m_cashAmount = nullptr;
    QToolButton *m_foldButton = nullptr;
    int m_currencyId = 643;
    double m_available = 0;
    bool m_availableRead = true;
    double m_cashInBox = 0;
    bool m_cashInBoxRead = true;
    bool m_opened = true;
};
