#include "doublespinboxfieldsview.h"

#include <QDoubleSpinBox>

DoubleSpinBoxFieldsView::DoubleSpinBoxFieldsView(QWidget* parent)
    : FieldView(parent)
    , m_spinBox(new QDoubleSpinBox(this))
{
    m_spinBox->setDecimals(2);
    m_spinBox->setRange(0, 1e9);
    m_spinBox->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_spinBox->setCorrectionMode(QAbstractSpinBox::CorrectToNearestValue);
    m_spinBox->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_spinBox->setMinimumHeight(40);
    QFont font = m_spinBox->font();
    font.setPointSizeF(font.pointSizeF() * 1.3);
    m_spinBox->setFont(font);
    setInputWidget(m_spinBox);
}

DoubleSpinBoxFieldsView::~DoubleSpinBoxFieldsView() = default;

QDoubleSpinBox* DoubleSpinBoxFieldsView::doubleSpinBox() const { return m_spinBox; }
