#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/provider.h>

#include <QPushButton>

class QLabel;

// One provider as a tile: its logo above its name. Emits providerChosen
// with the provider when clicked, or when Enter or Space is pressed on it
// (Tab reaches it). A tile is made empty and given its
// provider, and can be given another one, so that a list of tiles follows a
// filter without being made anew.
class FRONTPANEL_EXPORT ProviderTile : public QPushButton
{
    Q_OBJECT

public:
    ProviderTile(const QSize &size, int logoSize, QWidget *parent = nullptr);
    ~ProviderTile() override;

    const Provider &provider() const;
    // Shows another provider with its logo.
    void setProvider(const Provider &provider, const QPixmap &logo);

signals:
    void providerChosen(const Provider &provider);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Provider m_provider;
    QLabel *m_logo = nullptr;
    QLabel *m_name = nullptr;
};
