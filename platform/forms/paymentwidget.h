#pragma once

#include <forms/basewidget.h>

#include <QPixmap>
#include <QPointer>

class AbstractCommissionCalculatorView;
class PaymentFieldListView;
class QLabel;

// The payment form: a header with the provider's icon, name and commission
// hint, the field list (or any other content), the amount editor and the
// buttons. The form takes over the views handed to it. What is paid is what
// the operator sees: the main and second buttons act only while the amount
// editor holds acceptable input, whatever the scheme enables.
class FORMS_EXPORT PaymentWidget : public BaseWidget
{
    Q_OBJECT

public:
    explicit PaymentWidget(QWidget* parent = nullptr);
    ~PaymentWidget() override;

    void setProviderName(const QString& name, bool bold);
    QString providerName() const;
    void setProviderIcon(const QPixmap& icon);
    QPixmap providerIcon() const;
    void setCommissionText(const QString& text);
    QString commissionText() const;

    void setPaymentFieldListView(PaymentFieldListView* view);
    PaymentFieldListView* paymentFieldListView() const;
    void setCommissionCalculatorView(AbstractCommissionCalculatorView* view);
    AbstractCommissionCalculatorView* commissionCalculatorView() const;

    // Content goes between the header and the amount editor.
    void setContentWidget(QWidget* widget, bool scrollable) override;

protected:
    bool acceptsInput() const override;

private:
    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_commission = nullptr;
    QWidget* m_calculatorSlot = nullptr;
    QPixmap m_iconPixmap;
    QPointer<PaymentFieldListView> m_fieldListView;
    QPointer<AbstractCommissionCalculatorView> m_calculatorView;
};
