#pragma once

#include <forms/forms_global.h>

#include <QValidator>

// The rule of a line editor that takes money: what Utillity::readTypedAmount
// reads is acceptable, an empty text is on its way to an amount, and a
// keystroke or a paste that makes the text no amount is refused.
class FORMS_EXPORT TypedAmountValidator : public QValidator
{
    Q_OBJECT

public:
    explicit TypedAmountValidator(QObject* parent = nullptr);
    ~TypedAmountValidator() override;

    QValidator::State validate(QString& input, int& pos) const override;
    // The state of a typed text by this rule, and the amount it holds when
    // it is one.
    static QValidator::State read(const QString& input, double* amount = nullptr);
};
