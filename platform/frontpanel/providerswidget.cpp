/*
 * Shows a list of providers as pages of clickable tiles, narrowed by a text filter.
 * addProviderList stores the providers with one folded search text each, applyFilter turns them
 * into m_shown, a list of indexes into m_providers, and showPage puts the current page's part of
 * it into tiles that are reused from page to page. The widget's size sets the columns and rows,
 * and with them the page size. Pages turn by buttons, wheel and Page Up or Page Down, and the
 * digits 1 to 9 choose a tile.
 */
#include "providerswidget.h"

#include "frontpanelstyle.h"
#include "providertile.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace {
// The page arithmetic in updateGeometryOfPages uses the same sizes as the tiles and the grid; if
// they differed, a page would hold more or fewer tiles than fit.
const QSize tileSize(150, 132);
const int logoSize = 64;
const int tileSpacing = 12;
const int navigationHeight = 40;
// Stands between a provider's name and id in its search text: no filter holds it.
const QChar searchTextSeparator(QChar::Null);

// What the filter looks in: the name and the id, case-folded once.
QString searchText(const Provider &provider)
{
    // The separator stops matches across the border: for the name "Tele" and the id "215", the
    // filter "le21" finds nothing.
    return provider.name.toCaseFolded() + searchTextSeparator + provider.providerId.toCaseFolded();
}

// Whether the folded text holds the folded filter: the first character is
// looked for with the quick character search, the rest compared where it is.
bool containsFolded(QStringView text, QStringView filter)
{
    // Besides matching everything, this keeps front() below from being called on an empty view.
    if (filter.isEmpty())
        return true;
    const qsizetype last = text.size() - filter.size();
    if (last < 0)
        return false;
    // Cut after the last place where the filter could still begin. For "aab" and "ab" last is 1
    // and the candidates are "aa": position 0 gives "aa", which differs, and position 1 gives
    // "ab", a match.
    const QStringView candidates = text.left(last + 1);
    for (qsizetype from = 0; from <= last; ++from) {
        from = candidates.indexOf(filter.front(), from);
        if (from < 0)
            return false;
        if (text.mid(from, filter.size()) == filter)
            return true;
    }
    return false;
}
} // namespace

ProvidersWidget::ProvidersWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("ProvidersWidget"));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_grid = new QWidget(this);
    m_grid->setObjectName(QStringLiteral("providersGrid"));
    m_gridLayout = new QGridLayout(m_grid);
    m_gridLayout->setContentsMargins(0, 0, 0, 0);
    m_gridLayout->setSpacing(tileSpacing);
    // Keeps the tiles of a partly filled page together in the top left corner instead of spreading
    // them out.
    m_gridLayout->setAlignment(Qt::AlignTop | Qt::AlignLeft);

    m_emptyLabel = new QLabel(this);
    m_emptyLabel->setObjectName(QStringLiteral("emptyProvidersLabel"));
    m_emptyLabel->setAlignment(Qt::AlignCenter);
    m_emptyLabel->setWordWrap(true);
    m_emptyLabel->hide();

    m_navigation = new QWidget(this);
    m_navigation->setObjectName(QStringLiteral("providersNavigation"));
    m_navigation->setFixedHeight(navigationHeight);
    m_previous = new QToolButton(m_navigation);
    m_previous->setObjectName(QStringLiteral("previousPageButton"));
    m_previous->setText(QStringLiteral("\u2039"));
    m_previous->setCursor(Qt::PointingHandCursor);
    m_next = new QToolButton(m_navigation);
    m_next->setObjectName(QStringLiteral("nextPageButton"));
    m_next->setText(QStringLiteral("\u203A"));
    m_next->setCursor(Qt::PointingHandCursor);
    m_pageLabel = new QLabel(m_navigation);
    m_pageLabel->setObjectName(QStringLiteral("pageLabel"));
    auto *navigationLayout = new QHBoxLayout(m_navigation);
    navigationLayout->setContentsMargins(0, 4, 0, 0);
    navigationLayout->addStretch(1);
    navigationLayout->addWidget(m_previous);
    navigationLayout->addWidget(m_pageLabel);
    navigationLayout->addWidget(m_next);
    navigationLayout->addStretch(1);
    connect(m_previous, &QToolButton::clicked, this, &ProvidersWidget::previousPage);
    connect(m_next, &QToolButton::clicked, this, &ProvidersWidget::nextPage);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // The grid and the empty label have the same stretch and take turns: showPage makes one of
    // them visible.
    layout->addWidget(m_grid, 1);
    layout->addWidget(m_emptyLabel, 1);
    layout->addWidget(m_navigation);

    auto addShortcut = [this](const QKeySequence &keys, auto action) {
        auto *shortcut = new QShortcut(keys, this);
        // The keys work wherever the focus is in the window, which is why disableShortcuts can
        // switch them off through m_shortcuts.
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, action);
        m_shortcuts << shortcut;
    };
    addShortcut(QKeySequence(Qt::Key_PageDown), [this] { nextPage(); });
    addShortcut(QKeySequence(Qt::Key_PageUp), [this] { previousPage(); });
    // Digit 1 chooses the tile at index 0 and digit 9 the one at index 8; tiles beyond the ninth
    // have no key.
    for (int digit = 1; digit <= 9; ++digit)
        addShortcut(QKeySequence(Qt::Key_0 + digit), [this, digit] { chooseTile(digit - 1); });

    FrontPanelStyle::apply(this);
    showPage();
}

ProvidersWidget::~ProvidersWidget() = default;

void ProvidersWidget::clear()
{
    // The filter text survives, so it also applies to the next list.
    addProviderList({});
}

void ProvidersWidget::addProviderList(QList<Provider> providers)
{
    m_providers = providers;
    // Search texts are matched to providers by index, so both lists must be replaced together and
    // in the same order.
    m_searchTexts.clear();
    m_searchTexts.reserve(m_providers.size());
    for (const Provider &provider : qAsConst(m_providers))
        m_searchTexts << searchText(provider);
    // Logos may have been downloaded since the last list.
    m_logos.clear();
    m_page = 0;
    applyFilter();
}

int ProvidersWidget::setFilterByName(const QString &text)
{
    const QString filter = text.trimmed();
    // Setting the same filter again, apart from outer spaces, leaves the user on the current page.
    // The result counts the matches on all pages.
    if (filter != m_filter) {
        m_filter = filter;
        m_page = 0;
        applyFilter();
    }
    return m_shown.size();
}

QString ProvidersWidget::filterText() const
{
    return m_filter;
}

ProviderList ProvidersWidget::shownProviders() const
{
    ProviderList shown;
    shown.reserve(m_shown.size());
    for (const int index : m_shown)
        shown << m_providers.at(index);
    return shown;
}

int ProvidersWidget::pageCount() const
{
    // Division rounded up: 25 providers at 12 a page give (25 + 11) / 12 = 3. An empty list still
    // counts as one page, which keeps the upper bounds for m_page at 0 or above.
    return qMax(1, (m_shown.size() + pageSize() - 1) / pageSize());
}

int ProvidersWidget::currentPage() const
{
    return m_page;
}

int ProvidersWidget::pageSize() const
{
    return m_columns * m_rows;
}

void ProvidersWidget::setCurrentPage(int page)
{
    // Stepping past either end lands on the page already shown, so nextPage and previousPage need
    // no checks of their own.
    const int bounded = qBound(0, page, pageCount() - 1);
    if (bounded == m_page)
        return;
    m_page = bounded;
    showPage();
}

QList<ProviderTile *> ProvidersWidget::tiles() const
{
    // m_tiles may also hold hidden tiles from a fuller page; those are left out.
    return m_tiles.mid(0, m_tilesShown);
}

bool ProvidersWidget::shortcutsEnabled() const
{
    return m_shortcutsEnabled;
}

void ProvidersWidget::disableShortcuts(bool disable)
{
    m_shortcutsEnabled = !disable;
    for (QShortcut *shortcut : qAsConst(m_shortcuts))
        shortcut->setEnabled(m_shortcutsEnabled);
}

void ProvidersWidget::nextPage()
{
    setCurrentPage(m_page + 1);
}

void ProvidersWidget::previousPage()
{
    setCurrentPage(m_page - 1);
}

void ProvidersWidget::resizeEvent(QResizeEvent *event)
{
    QFrame::resizeEvent(event);
    updateGeometryOfPages();
}

void ProvidersWidget::wheelEvent(QWheelEvent *event)
{
    if (event->angleDelta().y() < 0)
        nextPage();
    else if (event->angleDelta().y() > 0)
        previousPage();
    // Accepted even when the page did not change, so the wheel does not scroll a parent at the
    // first or last page.
    event->accept();
}

void ProvidersWidget::applyFilter()
{
    // Folded texts compared as they are: letter case ignored.
    const QString filter = m_filter.toCaseFolded();
    m_shown.clear();
    m_shown.reserve(m_providers.size());
    for (int index = 0; index < m_providers.size(); ++index) {
        if (containsFolded(m_searchTexts.at(index), filter))
            m_shown << index;
    }
    // pageCount depends on m_shown, so the page can be bounded only once the list is complete.
    m_page = qBound(0, m_page, pageCount() - 1);
    showPage();
}

void ProvidersWidget::updateGeometryOfPages()
{
    // The last column needs no gap after it, hence the extra spacing: 636 pixels give (636 + 12) /
    // 162 = 4, and four tiles with three gaps are exactly 636. The height of the navigation is
    // taken off even while it is hidden, so its appearing does not change the number of rows.
    const int columns = qMax(1, (width() + tileSpacing) / (tileSize.width() + tileSpacing));
    const int rows = qMax(1, (height() - navigationHeight + tileSpacing) / (tileSize.height() + tileSpacing));
    if (columns == m_columns && rows == m_rows)
        return;
    // Keep the first provider of the page in sight.
    const int first = m_page * pageSize();
    // The first provider's position was worked out above with the old page size. Page index 2 of
    // 12 starts at 24; with 10 a page, 24 / 10 gives index 2 again, which holds 20 to 29.
    m_columns = columns;
    m_rows = rows;
    m_page = qBound(0, first / pageSize(), pageCount() - 1);
    // The places of the page moved.
    dropTiles();
    showPage();
}

void ProvidersWidget::dropTiles()
{
    // A tile may be in the middle of its own click when the page changes.
    for (ProviderTile *tile : qAsConst(m_tiles)) {
        // Deletion waits for the event loop, so the tile has to leave the layout and the screen at
        // once to make room for its successor.
        m_gridLayout->removeWidget(tile);
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();
    m_tilesShown = 0;
}

void ProvidersWidget::addTile()
{
    const int place = m_tiles.size();
    auto *tile = new ProviderTile(tileSize, logoSize, m_grid);
    tile->hide();
    connect(tile, &ProviderTile::providerChosen, this, &ProvidersWidget::providerClicked);
    // Places run row by row: with 4 columns, place 6 is row 1, column 2. A change of columns
    // therefore needs new tiles.
    m_gridLayout->addWidget(tile, place / m_columns, place % m_columns);
    m_tiles << tile;
}

void ProvidersWidget::showPage()
{
    const int first = m_page * pageSize();
    // The last page may be short: 25 providers, 12 a page and page index 2 give first 24 and count
    // 1.
    const int count = qBound(0, m_shown.size() - first, pageSize());
    while (m_tiles.size() < count)
        addTile();
    for (int place = 0; place < m_tiles.size(); ++place) {
        ProviderTile *tile = m_tiles.at(place);
        if (place < count) {
            const Provider &provider = m_providers.at(m_shown.at(first + place));
            tile->setProvider(provider, logo(provider));
            tile->show();
        } else {
            tile->hide();
        }
    }
    // Hidden tiles keep their former provider, so tiles() and chooseTile go by this count and not
    // by the size of m_tiles.
    m_tilesShown = count;

    const bool empty = m_shown.isEmpty();
    m_grid->setVisible(!empty);
    m_emptyLabel->setVisible(empty);
    const int pages = pageCount();
    m_navigation->setVisible(pages > 1);
    m_previous->setEnabled(m_page > 0);
    m_next->setEnabled(m_page + 1 < pages);
    retranslate();
}

void ProvidersWidget::retranslate()
{
    // The empty label's text is renewed only while it is in use; showPage calls this after each
    // change, so it is current when it appears.
    if (m_shown.isEmpty()) {
        m_emptyLabel->setText(m_filter.isEmpty() ? tr("No providers here")
                                                 : tr("Nothing found for \u201C%1\u201D").arg(m_filter));
    }
    m_pageLabel->setText(tr("%1 of %2").arg(m_page + 1).arg(pageCount()));
}

void ProvidersWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void ProvidersWidget::chooseTile(int index)
{
    // A digit without a tile on this page does nothing.
    if (index >= 0 && index < m_tilesShown) {
        // A copy, which stays valid if a receiver replaces the list, and with it the tiles'
        // contents, during the signal.
        const Provider chosen = m_tiles.at(index)->provider();
        emit providerClicked(chosen);
    }
}

QPixmap ProvidersWidget::logo(const Provider &provider)
{
    // Each id is looked up once per list, and whatever came back is kept until addProviderList
    // empties the cache.
    auto found = m_logos.find(provider.providerId);
    if (found == m_logos.end())
        found = m_logos.insert(provider.providerId, FrontPanelStyle::providerLogo(provider, logoSize));
    return found.value();
}
