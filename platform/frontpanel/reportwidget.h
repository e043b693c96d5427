#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/cashoperation.h>
#include <common/findedpayment.h>

#include <QDate>
#include <QFrame>

class ElidedLabel;
class QDateEdit;
class QLabel;
class QPushButton;
class QTableWidget;
class QVBoxLayout;

// The reports page: the payments history or the cash flow of a period of
// days (today when prepared), read from the registry's database, with the
// totals beside the list. A click on a row, or Enter on it, asks for its
// details; card numbers are masked before anything is shown. Escape leaves
// the page as its back button does.
class FRONTPANEL_EXPORT ReportWidget : public QFrame
{
    Q_OBJECT

public:
    enum ReportMode { PaymentsReport = 0, CashReport = 1 };
    Q_ENUM(ReportMode)

    explicit ReportWidget(QWidget *parent = nullptr);
    ~ReportWidget() override;

    // Switches to the mode, sets the period to today and reads the report.
    void prepareToShow(ReportWidget::ReportMode mode);
    ReportMode mode() const;
    // Sets the period (from its first to its last day) and reads it.
    void setPeriod(const QDate &from, const QDate &to);
    QDate periodFrom() const;
    QDate periodTo() const;

    // What the last reading gave, in the order shown.
    FindedPaymentList payments() const;
    QList<CashOperation> cashOperations() const;
    QTableWidget *table() const;

public slots:
    // Reads the report of the current mode and period again.
    void reload();

signals:
    void showPaymentInfo(qlonglong paymentId, int userId);
    void showEncashmentInfo(qlonglong encashmentId);
    void showCashRefillInfo(qlonglong cashRefillId);
    void closeReport();

protected:
    void changeEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void retranslate();
    void setMode(ReportMode mode);
    void loadPayments();
    void loadCash();
    void showTotals(const QStringList &lines);
    void onRowClicked(int row);

    ReportMode m_mode = PaymentsReport;
    QPushButton *m_back = nullptr;
    QPushButton *m_show = nullptr;
    QLabel *m_fromLabel = nullptr;
    QLabel *m_toLabel = nullptr;
    ElidedLabel *m_title = nullptr;
    QPushButton *m_paymentsTab = nullptr;
    QPushButton *m_cashTab = nullptr;
    QDateEdit *m_from = nullptr;
    QDateEdit *m_to = nullptr;
    QTableWidget *m_table = nullptr;
    QLabel *m_totals = nullptr;
    FindedPaymentList m_payments;
    QList<CashOperation> m_operations;
};
