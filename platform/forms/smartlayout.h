#pragma once

#include <forms/forms_global.h>

#include <QGridLayout>

// A grid that fills its columns row by row: every widget added goes to the
// next free cell. Full-row widgets start a row of their own.
class FORMS_EXPORT SmartLayout : public QGridLayout
{
    Q_OBJECT

public:
    explicit SmartLayout(int columns, QWidget* parent = nullptr);
    ~SmartLayout() override;

    int columns() const;
    // Margin on all four sides.
    void setMargin(int margin);

    // QLayout::addWidget() and addItem() place at the next free cell.
    void addItem(QLayoutItem* item) override;
    // A widget across all columns, on a row of its own.
    void addFullRowWidget(QWidget* widget);
    // Takes the free height below the rows added so far.
    void addStretch(int stretch = 1);

private:
    void finishRow();

    int m_columns;
    int m_row = 0;
    int m_column = 0;
};
