#include "rowheightsinview.h"

#include <QEvent>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QScrollBar>
#include <QTableView>

#include <utility>

RowHeightsInView::RowHeightsInView(QTableView *table)
    : QObject(table)
    , m_table(table)
{
    table->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    table->installEventFilter(this);
    table->viewport()->installEventFilter(this);
    const QAbstractItemModel *model = table->model();
    connect(model, &QAbstractItemModel::modelReset, this, &RowHeightsInView::forget);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RowHeightsInView::forget);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RowHeightsInView::forget);
    connect(model, &QAbstractItemModel::rowsRemoved, this, &RowHeightsInView::forget);
    connect(model, &QAbstractItemModel::rowsMoved, this, &RowHeightsInView::forget);
    connect(model, &QAbstractItemModel::dataChanged, this, &RowHeightsInView::forget);
    connect(table->horizontalHeader(), &QHeaderView::sectionResized, this, &RowHeightsInView::forget);
    connect(table->verticalScrollBar(), &QScrollBar::valueChanged, this, &RowHeightsInView::fitAroundLater);
    // After the table's own move of the current row into view.
    connect(table->selectionModel(), &QItemSelectionModel::currentChanged, this, &RowHeightsInView::fitAroundCurrent);
}

bool RowHeightsInView::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_table->viewport() && event->type() == QEvent::Paint)
        fitInView();
    else if (watched == m_table && (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange))
        forget();
    return QObject::eventFilter(watched, event);
}

void RowHeightsInView::forget()
{
    m_forgotten = true;
}

void RowHeightsInView::fitInView()
{
    const int top = m_table->rowAt(0);
    // Rows above are left to fitAround(): fitted while the view is drawn,
    // they would move the rows it draws.
    if (top >= 0 && fitFrom(top, 1, m_table->viewport()->height() - m_table->rowViewportPosition(top)))
        fitAroundLater();
}

void RowHeightsInView::fitAroundLater()
{
    if (!std::exchange(m_aroundAwaited, true))
        QMetaObject::invokeMethod(this, &RowHeightsInView::fitAround, Qt::QueuedConnection);
}

void RowHeightsInView::fitAround()
{
    m_aroundAwaited = false;
    const int top = m_table->rowAt(0);
    if (top < 0)
        return;
    // A page above, so that the wheel brings in rows already measured: one
    // measured as it is drawn would move those drawn before it.
    const int page = m_table->viewport()->height();
    bool fitted = fitFrom(top - 1, -1, page);
    fitted |= fitFrom(top, 1, 2 * page);
    fitted |= fitFrom(rowCount() - 1, -1, page);
    // At once, not when the table next lays out its rows: the row in view
    // first stays first however those above it changed, and the table
    // scrolls as far as its last page now is.
    if (fitted)
        m_table->doItemsLayout();
}

void RowHeightsInView::fitAroundCurrent(const QModelIndex &current)
{
    if (!current.isValid() || !m_table->isVisible() || !m_table->hasAutoScroll())
        return;
    const int page = m_table->viewport()->height();
    bool fitted = fitFrom(current.row(), -1, page);
    fitted |= fitFrom(current.row(), 1, page);
    if (fitted)
        m_table->scrollTo(current);
}

bool RowHeightsInView::fitFrom(int row, int step, int height)
{
    const int rows = rowCount();
    if (std::exchange(m_forgotten, false) || int(m_fitted.size()) != rows)
        m_fitted.assign(rows, false);
    bool fitted = false;
    for (int filled = 0; row >= 0 && row < rows && filled < height; row += step) {
        if (!m_fitted[row]) {
            m_table->resizeRowToContents(row);
            m_fitted[row] = true;
            fitted = true;
        }
        filled += m_table->rowHeight(row);
    }
    return fitted;
}

int RowHeightsInView::rowCount() const
{
    return m_table->model()->rowCount(m_table->rootIndex());
}
