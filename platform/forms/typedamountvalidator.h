#pragma once

#include <forms/forms_global.h>

#include <QValidator>

// The rule of a line editor that takes money: what TypedAmount reads is
// acceptable, and any other text is kept as typed, not acceptable, until it
// reads as one amount. No keystroke is ever refused: a dropped key would
// turn "1 000" into 1 or "-5" into 5 without a word. The editor's form says
// why the text is no amount (refusal()) and takes nothing meanwhile.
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
    // What keeps the text from being an amount, with an example of one;
    // empty for an amount and for a text of nothing but spaces.
    static QString refusal(const QString& input);
};
