/*
 * A write position, m_row and m_column, marks the next free cell, and every way of adding moves it
 * on. Full-row widgets and stretches first close a row already begun, leaving its remaining cells
 * empty.
 */
#include "smartlayout.h"

SmartLayout::SmartLayout(int columns, QWidget* parent)
    : QGridLayout(parent)
    , m_columns(qMax(1, columns))
{
    setHorizontalSpacing(20);
    setVerticalSpacing(12);
    for (int column = 0; column < m_columns; ++column)
        setColumnStretch(column, 1);
}

SmartLayout::~SmartLayout() = default;

int SmartLayout::columns() const { return m_columns; }

void SmartLayout::setMargin(int margin) { setContentsMargins(margin, margin, margin, margin); }

void SmartLayout::addItem(QLayoutItem* item)
{
    QGridLayout::addItem(item, m_row, m_column);
    if (++m_column >= m_columns)
        finishRow();
}

void SmartLayout::addFullRowWidget(QWidget* widget)
{
    if (!widget)
        return;
    if (m_column > 0)
        finishRow();
    addChildWidget(widget);
    // The base class call is needed for the span: the override above would put the item in a
    // single cell.
    QGridLayout::addItem(new QWidgetItemV2(widget), m_row, 0, 1, m_columns);
    finishRow();
}

void SmartLayout::addStretch(int stretch)
{
    if (m_column > 0)
        finishRow();
    setRowStretch(m_row, stretch);
    finishRow();
}

void SmartLayout::finishRow()
{
    ++m_row;
    m_column = 0;
}
