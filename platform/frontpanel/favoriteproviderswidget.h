#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/provider.h>

#include <QFrame>

class QHBoxLayout;
class QLabel;
class ProviderTile;

// The operator's most used providers in one row on the main page: those
// whose priority was raised by payments, highest first, as many as fit the
// width given by alignItems.
class FRONTPANEL_EXPORT FavoriteProvidersWidget : public QFrame
{
    Q_OBJECT

public:
    explicit FavoriteProvidersWidget(QWidget *parent = nullptr);
    ~FavoriteProvidersWidget() override;

    // Chooses the favourites among all the providers given.
    void setProviders(QList<Provider> providers);
    // Lays the row out for that width: as many tiles as fit, at most eight.
    void alignItems(int width);

    ProviderList favorites() const;
    QList<ProviderTile *> tiles() const;

signals:
    void providerSelected(const Provider &provider);

protected:
    void changeEvent(QEvent *event) override;

private:
    void rebuild();
    void retranslate();

    QList<Provider> m_candidates;
    int m_capacity = 6;
    QLabel *m_title = nullptr;
    QLabel *m_hint = nullptr;
    QWidget *m_row = nullptr;
    QHBoxLayout *m_rowLayout = nullptr;
    QList<ProviderTile *> m_tiles;
};
