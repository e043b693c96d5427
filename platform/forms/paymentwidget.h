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
// editor holds acceptable input, whatever the scheme enables. Above the
// buttons the form names the first field of its field list that is empty or
// incomplete, as the amount editor names its limits.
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

    // The list scrolls when the form does not fit in the room it is given.
    void setPaymentFieldListView(PaymentFieldListView* view);
    PaymentFieldListView* paymentFieldListView() const;
    void setCommissionCalculatorView(AbstractCommissionCalculatorView* view);
    AbstractCommissionCalculatorView* commissionCalculatorView() const;

    // Content goes between the header and the amount editor.
    void setContentWidget(QWidget* widget, bool scrollable) override;
    // What the form says about its fields; empty while they all pass.
    QString fieldHint() const;

protected:
    bool acceptsInput() const override;

private:
    void updateFieldHint();

    QLabel* m_icon = nullptr;
    QLabel* m_name = nullptr;
    QLabel* m_commission = nullptr;
    QWidget* m_calculatorSlot = nullptr;
    QLabel* m_fieldHint = nullptr;
    QPixmap m_iconPixmap;
    QPointer<PaymentFieldListView> m_fieldListView;
    QPointer<AbstractCommissionCalculatorView> m_calculatorView;
};
