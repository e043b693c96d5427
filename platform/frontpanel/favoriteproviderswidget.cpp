/*
 * Keeps every provider with a raised priority in m_candidates and shows the first m_capacity of
 * them as tiles. setProviders changes the candidates and alignItems the capacity; both end in
 * rebuild, which replaces all the tiles and switches between the row and the hint. As the
 * candidates are kept whole, a wider row can show more of them without a new setProviders call.
 */
#include "favoriteproviderswidget.h"

#include "frontpanelstyle.h"
#include "providertile.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace {
const QSize tileSize(128, 118);
const int logoSize = 56;
const int tileSpacing = 12;
const int maxFavorites = 8;
} // namespace

FavoriteProvidersWidget::FavoriteProvidersWidget(QWidget *parent)
    : QFrame(parent)
{
    setObjectName(QStringLiteral("FavoriteProvidersWidget"));

    m_title = new QLabel(this);
    m_title->setObjectName(QStringLiteral("favoritesTitle"));
    m_hint = new QLabel(this);
    m_hint->setObjectName(QStringLiteral("favoritesHint"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_row = new QWidget(this);
    m_rowLayout = new QHBoxLayout(m_row);
    m_rowLayout->setContentsMargins(0, 0, 0, 0);
    m_rowLayout->setSpacing(tileSpacing);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(10, 6, 10, 6);
    layout->setSpacing(6);
    layout->addWidget(m_title);
    layout->addWidget(m_hint);
    layout->addWidget(m_row, 0, Qt::AlignHCenter);

    FrontPanelStyle::apply(this);
    retranslate();
    rebuild();
}

FavoriteProvidersWidget::~FavoriteProvidersWidget() = default;

void FavoriteProvidersWidget::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void FavoriteProvidersWidget::retranslate()
{
    m_title->setText(tr("Frequently used"));
    m_hint->setText(tr("Providers you pay most often will appear here"));
}

void FavoriteProvidersWidget::setProviders(QList<Provider> providers)
{
    m_candidates.clear();
    for (const Provider &provider : qAsConst(providers)) {
        // If no provider has a priority above zero, the candidates stay empty and the hint is
        // shown.
        if (provider.priority > 0)
            m_candidates << provider;
    }
    // The stable sort leaves providers of equal priority in the order given, so their tiles do not
    // swap places without cause.
    std::stable_sort(m_candidates.begin(), m_candidates.end(),
                     [](const Provider &a, const Provider &b) { return a.priority > b.priority; });
    rebuild();
}

void FavoriteProvidersWidget::alignItems(int width)
{
    // 20 is the sum of the layout's left and right margins, 10 each; change them together.
    const int usable = width - 20;
    // A row of n tiles has only n - 1 gaps, so one gap is added before dividing: width 600 leaves
    // 580, and (580 + 12) / (128 + 12) gives 4.
    const int capacity = qBound(1, (usable + tileSpacing) / (tileSize.width() + tileSpacing), maxFavorites);
    // Most resizes leave the number of tiles alone, and then they are not rebuilt.
    if (capacity == m_capacity)
        return;
    m_capacity = capacity;
    rebuild();
}

ProviderList FavoriteProvidersWidget::favorites() const
{
    // mid returns what there is when fewer candidates than places exist.
    return m_candidates.mid(0, m_capacity);
}

QList<ProviderTile *> FavoriteProvidersWidget::tiles() const
{
    return m_tiles;
}

void FavoriteProvidersWidget::rebuild()
{
    // A tile may be in the middle of its own click when the list changes.
    for (ProviderTile *tile : qAsConst(m_tiles)) {
        m_rowLayout->removeWidget(tile);
        // The tile remains a child of the row until the event loop deletes it, so it is hidden
        // now.
        tile->hide();
        tile->deleteLater();
    }
    m_tiles.clear();

    const ProviderList shown = favorites();
    for (const Provider &provider : shown) {
        auto *tile = new ProviderTile(tileSize, logoSize, m_row);
        tile->setProvider(provider, FrontPanelStyle::providerLogo(provider, logoSize));
        connect(tile, &ProviderTile::providerChosen, this, &FavoriteProvidersWidget::providerSelected);
        m_rowLayout->addWidget(tile);
        m_tiles << tile;
    }
    m_hint->setVisible(shown.isEmpty());
    m_row->setVisible(!shown.isEmpty());
}
