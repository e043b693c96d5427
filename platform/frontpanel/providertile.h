#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/provider.h>

#include <QPushButton>

// One provider as a tile: its logo above its name. Emits providerChosen
// with the provider when clicked.
class FRONTPANEL_EXPORT ProviderTile : public QPushButton
{
    Q_OBJECT

public:
    ProviderTile(const Provider &provider, const QSize &size, int logoSize, QWidget *parent = nullptr);
    ~ProviderTile() override;

    const Provider &provider() const;

signals:
    void providerChosen(const Provider &provider);

private:
    Provider m_provider;
};
