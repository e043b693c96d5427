#pragma once

#include <forms/fieldview.h>

class QDoubleSpinBox;

// A captioned money editor: two decimals, not below 0. A text that is not
// an amount, or one out of the editor's range, is kept as typed, and the
// reason it cannot be taken shows under it: what keeps it from being an
// amount, or the range.
class FORMS_EXPORT DoubleSpinBoxFieldsView : public FieldView
{
    Q_OBJECT

public:
    explicit DoubleSpinBoxFieldsView(QWidget* parent = nullptr);
    ~DoubleSpinBoxFieldsView() override;

    QDoubleSpinBox* doubleSpinBox() const;
    // Whether the text is an amount within the range.
    bool hasAcceptableInput() const;
    // Shows or clears the reason after the range or the text changed.
    void updateMessage();
    QString message() const;
    // While withheld, no range is offered: a text that is an amount, or
    // none, shows instead under it; a text that is no amount still says why.
    void setRangeWithheld(bool withheld, const QString& instead = QString());

signals:
    // The text changed (typed or set), acceptable or not.
    void inputChanged();

private:
    QDoubleSpinBox* m_spinBox = nullptr;
    bool m_rangeWithheld = false;
    QString m_instead;
};
