/*
 * Puts a wrapping, selectable label into the field view as its input widget; the text is stored in
 * the label alone.
 */
#include "labelfieldview.h"

#include <QLabel>

LabelFieldView::LabelFieldView(QWidget* parent)
    : FieldView(parent)
    , m_label(new QLabel(this))
{
    m_label->setWordWrap(true);
    m_label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont font = m_label->font();
    // Relative to the label's own font: 10 pt becomes 11.5 pt.
    font.setPointSizeF(font.pointSizeF() * 1.15);
    m_label->setFont(font);
    setInputWidget(m_label);
}

LabelFieldView::~LabelFieldView() = default;

QLabel* LabelFieldView::textLabel() const { return m_label; }
void LabelFieldView::setText(const QString& text) { m_label->setText(text); }
QString LabelFieldView::text() const { return m_label->text(); }
