#include "providertile.h"

#include "frontpanelstyle.h"

#include <QLabel>
#include <QVBoxLayout>

ProviderTile::ProviderTile(const Provider &provider, const QSize &size, int logoSize, QWidget *parent)
    : QPushButton(parent)
    , m_provider(provider)
{
    setObjectName(QStringLiteral("providerTile"));
    setFixedSize(size);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::NoFocus);
    setToolTip(provider.getCaption());

    auto *logo = new QLabel(this);
    logo->setObjectName(QStringLiteral("providerLogo"));
    logo->setAlignment(Qt::AlignCenter);
    logo->setPixmap(FrontPanelStyle::providerLogo(provider, logoSize));
    logo->setAttribute(Qt::WA_TransparentForMouseEvents);

    auto *name = new QLabel(this);
    name->setObjectName(QStringLiteral("providerName"));
    name->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    name->setWordWrap(true);
    name->setAttribute(Qt::WA_TransparentForMouseEvents);
    const QFontMetrics metrics(name->font());
    // At most two lines of the name; the rest is in the tool tip.
    name->setText(metrics.elidedText(provider.getCaption(), Qt::ElideRight, (size.width() - 16) * 2 - 20));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 10, 8, 6);
    layout->setSpacing(6);
    layout->addWidget(logo, 0, Qt::AlignHCenter);
    layout->addWidget(name, 1);

    connect(this, &QPushButton::clicked, this, [this] { emit providerChosen(m_provider); });
}

ProviderTile::~ProviderTile() = default;

const Provider &ProviderTile::provider() const
{
    return m_provider;
}
