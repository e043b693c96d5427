/*
 * Puts a line edit at least 40 pixels high into the field view as its input widget.
 */
#include "lineeditfieldview.h"

#include <QLineEdit>

LineEditFieldView::LineEditFieldView(QWidget* parent)
    : FieldView(parent)
    , m_lineEdit(new QLineEdit(this))
{
    m_lineEdit->setMinimumHeight(40);
    setInputWidget(m_lineEdit);
}

LineEditFieldView::~LineEditFieldView() = default;

QLineEdit* LineEditFieldView::lineEdit() const { return m_lineEdit; }
