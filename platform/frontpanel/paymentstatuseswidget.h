#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/findedpayment.h>
#include <common/heldoperator.h>
#include <common/openmatters.h>
#include <common/paymentsinflight.h>
#include <common/waitingpayments.h>

#include <QFrame>
#include <QList>

class NoticeLabel;
class NoticesArea;
class QLabel;
class QScrollArea;
class QToolButton;
class QVBoxLayout;
class PaymentStatusRow;

// The column of today's payments with their states, newest first, as the
// main window hands them over (card numbers already masked). A click on a
// row asks for the payment's details; the gear button asks for the settings.
// Above the rows, one quiet line tells while the gateway cannot be reached
// and how many payments of whom wait to be sent, one notice per operator
// the gateway refused tells whose payments are held back, and one per other
// matter of an operator whose payments wait for the gateway's answer or for
// the one-time password tells how many and what they wait for. The open
// matters, of any day, each have a notice of their own naming the payments
// by their numbers: payments the gateway refused whose money is neither
// returned nor paid on by a repeat (also by provider and amount, in a notice
// of their own colour), pay-outs the gateway has paid whose cash has not
// been handed out, pay-outs whose cash-out order was never printed, paid
// payments whose receipt never came out, refunded payments whose return
// check never came out, the document being printed (on the fiscal register
// or on the receipt printer), fiscal checks the register has not settled;
// or one notice saying they could not be read. A click on a name, or Enter
// on it, asks for that payment's details. Below the rows, the totals: paid,
// paid out and failed; a row whose amount could not be read is counted apart
// and makes its total say it is incomplete.
// The notices stand in an area of their own above the list, a third of the
// column at most, each in a line or two with its whole text a click away
// (NoticesArea, NoticeLabel): the list keeps the rest. Every label made a
// child of that area is a notice, which the style sheet gives the notices'
// box. A row says whether its document is due as the open matters tell.
class FRONTPANEL_EXPORT PaymentStatusesWidget : public QFrame
{
    Q_OBJECT

public:
    explicit PaymentStatusesWidget(QWidget *parent = nullptr);
    ~PaymentStatusesWidget() override;

    // Replaces the rows with one row per payment, in list order.
    void updatePaymentStatusWidgets(const QList<FindedPayment> &payments);
    // The payments could not be read from the database: no rows, no totals,
    // and a line saying so, never "no payments".
    void setPaymentsUnread();
    // Ends the "loading" state: from now on an empty list reads as such.
    void setStatusesLoaded();
    // Shows the gateway notice with the payments waiting, by operator, and
    // the HTTP status of the server that answered in the gateway's place (0
    // when none did), or hides it once the gateway answers.
    void setGatewayUnreachable(bool unreachable, const QList<WaitingPayments> &waiting = {}, int httpStatus = 0);
    // Shows the notices of held payments, above the others, one per
    // operator the gateway refused: whose payments are held back, how many,
    // why, and what they wait for; hides them when there are none.
    void setHeldOperators(const QList<HeldOperator> &operators);
    // Shows the notices of payments on their way to the gateway or waiting
    // for the one-time password, one per operator and what they wait for;
    // hides them when there are none.
    void setPaymentsInFlight(const QList<PaymentsInFlight> &inFlight);
    // Shows the matters as read from the database, in place of the last.
    void setOpenMatters(const OpenMatters &matters);
    // Shows, first of all, how many windows the program opened on its own
    // wait for the operator, who takes one by the key named or a click;
    // hides it at 0.
    void setWindowsAwaitingTheOperator(int count, const QString &takeKey);
    void retranslate();

    QList<PaymentStatusRow *> rows() const;

signals:
    void showPaymentInfo(qlonglong paymentId, int userId);
    void showSettings();

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    // A notice of the open matters: its payments' names open their details.
    NoticeLabel *addMatterNotice(const QString &name);
    // One notice of that kind per line, as many as there are lines.
    void showLines(QList<NoticeLabel *> &notices, const QStringList &lines);
    // Marks the payments whose receipt or return check the open matters name
    // as not printed; true when a mark changed.
    bool markDueDocuments(QList<FindedPayment> &payments) const;
    void updatePlaceholder();
    void updateGatewayNotice();
    void updateHeldNotice();
    void updateWindowsNotice();
    void updateInFlightNotice();
    void updateOpenMatters();
    void updateRefusedNotice();
    // The document being printed, by the road that prints it.
    void updatePrintingNotice();
    // A line of the open matters: the text, its %1 the names as links.
    void showMatters(NoticeLabel *notice, const QString &text, const QStringList &links);
    // A payment's name that opens its details.
    static QString link(qlonglong ptId, qint32 userId, const QString &name);
    // The payments' names, each opening its details.
    QStringList links(const FindedPaymentList &payments) const;
    // The checks' payments' names, a return check named as such.
    QStringList links(const QList<FiscalCheckOutcome> &checks) const;
    void onMatterClicked(const QString &link);

    QLabel *m_title = nullptr;
    QToolButton *m_settingsButton = nullptr;
    QScrollArea *m_scroll = nullptr;
    NoticesArea *m_notices = nullptr;
    QVBoxLayout *m_rowsLayout = nullptr;
    QLabel *m_placeholder = nullptr;
    QLabel *m_summary = nullptr;
    NoticeLabel *m_windowsNotice = nullptr;
    QList<NoticeLabel *> m_heldNotices;
    QList<NoticeLabel *> m_inFlightNotices;
    NoticeLabel *m_gatewayNotice = nullptr;
    NoticeLabel *m_refusedNotice = nullptr;
    NoticeLabel *m_handOutNotice = nullptr;
    NoticeLabel *m_orderNotice = nullptr;
    NoticeLabel *m_receiptNotice = nullptr;
    NoticeLabel *m_returnNotice = nullptr;
    NoticeLabel *m_printingNotice = nullptr;
    NoticeLabel *m_fiscalCheckNotice = nullptr;
    NoticeLabel *m_openMattersUnread = nullptr;
    QList<PaymentStatusRow *> m_rows;
    QList<FindedPayment> m_payments;
    bool m_loaded = false;
    bool m_paymentsRead = true;
    bool m_gatewayUnreachable = false;
    int m_unreachedHttpStatus = 0;
    QList<WaitingPayments> m_waitingPayments;
    QList<HeldOperator> m_heldOperators;
    int m_windowsAwaitingTheOperator = 0;
    QString m_takeKey;
    QList<PaymentsInFlight> m_paymentsInFlight;
    OpenMatters m_openMatters;
    bool m_openMattersSet = false;
};
