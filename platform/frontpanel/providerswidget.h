#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/provider.h>

#include <QFrame>
#include <QHash>
#include <QList>
#include <QPixmap>
#include <QVector>

class QGridLayout;
class QLabel;
class QShortcut;
class QToolButton;
class ProviderTile;

// The providers of the chosen group as pages of tiles with their logos. A
// name filter narrows the list and stays in force when the list is replaced.
// Keys: Page Up and Page Down turn pages, 1 to 9 pick a tile of the page.
// The tiles of a page are made once for each place and given other
// providers as the filter or the page changes: a keystroke in the search
// costs the filter and one page.
class FRONTPANEL_EXPORT ProvidersWidget : public QFrame
{
    Q_OBJECT

public:
    explicit ProvidersWidget(QWidget *parent = nullptr);
    ~ProvidersWidget() override;

    // Empties the list (the filter stays).
    void clear();
    // Replaces the providers shown by the list, in its order, and goes to
    // the first page.
    void addProviderList(QList<Provider> providers);
    // Shows only the providers whose name (or id) contains the text, letter
    // case ignored; an empty text shows all. Answers how many match.
    int setFilterByName(const QString &text);
    QString filterText() const;

    // The providers that pass the filter, in list order.
    ProviderList shownProviders() const;
    int pageCount() const;
    int currentPage() const;
    // Tiles per page, from the space the widget has.
    int pageSize() const;
    void setCurrentPage(int page);
    // The tiles of the current page, in reading order.
    QList<ProviderTile *> tiles() const;
    bool shortcutsEnabled() const;

public slots:
    // While another widget takes the keyboard (the search field) the list's
    // own keys are off.
    void disableShortcuts(bool disable);
    void nextPage();
    void previousPage();

signals:
    void providerClicked(const Provider &provider);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void applyFilter();
    void updateGeometryOfPages();
    // Tiles are made as places of the page are first needed, in reading
    // order, and dropped when the places move.
    void dropTiles();
    void addTile();
    void showPage();
    // The empty-list note and the page number in the current language.
    void retranslate();
    void chooseTile(int index);
    QPixmap logo(const Provider &provider);

    QList<Provider> m_providers;
    // Name and id of each provider of m_providers, case-folded once for the
    // filter.
    QVector<QString> m_searchTexts;
    // Positions in m_providers of the providers that pass the filter.
    QVector<int> m_shown;
    // Logos of the current list by provider id, made once each.
    QHash<QString, QPixmap> m_logos;
    QString m_filter;
    int m_page = 0;
    int m_columns = 4;
    int m_rows = 3;
    QWidget *m_grid = nullptr;
    QGridLayout *m_gridLayout = nullptr;
    QLabel *m_emptyLabel = nullptr;
    QWidget *m_navigation = nullptr;
    QToolButton *m_previous = nullptr;
    QToolButton *m_next = nullptr;
    QLabel *m_pageLabel = nullptr;
    // The tiles of the places made so far, in reading order.
    QList<ProviderTile *> m_tiles;
    // The tiles of the current page: the first ones of m_tiles.
    int m_tilesShown = 0;
    QList<QShortcut *> m_shortcuts;
    bool m_shortcutsEnabled = true;
};
