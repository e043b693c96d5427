#pragma once

#include <QObject>

#include <vector>

class QModelIndex;
class QTableView;

// Keeps the rows of a table whose words wrap as tall as their words need,
// measuring only the rows the operator sees and those a scroll or a key may
// bring into view next: a page above them and two below, the last page,
// which sets how far the table scrolls, and the rows about the current one.
// A row is measured before it is drawn, as the table's own measure of it
// says; after a change of what the table holds or of its columns' widths
// its rows are measured again as they come into view. The table scrolls by
// rows, so the row at its top stays there however the rows above it are
// measured. The table's model stays the one it had when this was made.
class RowHeightsInView : public QObject
{
public:
    explicit RowHeightsInView(QTableView *table);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void forget();
    // The rows in view, before they are drawn.
    void fitInView();
    void fitAroundLater();
    void fitAround();
    // A key moves the current row into view by the heights of the rows
    // about it: once they are measured, it is moved into view again.
    void fitAroundCurrent(const QModelIndex &current);
    // Measures the rows from row on, one step apart, until the rows passed
    // fill the height; true when any of them was measured.
    bool fitFrom(int row, int step, int height);
    int rowCount() const;

    QTableView *m_table;
    // By row: measured since the last change that may change its height.
    std::vector<bool> m_fitted;
    bool m_forgotten = true;
    bool m_aroundAwaited = false;
};
