/*
 * Supplies the shared look of the widgets: style sheet, palette, logos and the text of money
 * figures. A widget gets the sheet through apply; markUnread sets a dynamic property and
 * repolishes the label so that the sheet is evaluated again. providerLogo tries the image file
 * first and falls back on initialBadge, whose colour comes from the provider's id. All methods are
 * static, and only the sheet is cached.
 */
#include "frontpanelstyle.h"

#include "paymentstateview.h"

#include <common/provider.h>
#include <common/utillity.h>

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPainter>
#include <QStyle>
#include <QVariant>
#include <QWidget>

namespace {

const QColor accents[] = {
    QColor(0x00, 0x78, 0xc8), QColor(0x2e, 0x9d, 0x5b), QColor(0xd9, 0x7b, 0x12), QColor(0x6a, 0x4c, 0xb0),
    QColor(0x1f, 0x8a, 0x8a), QColor(0xc2, 0x3b, 0x55), QColor(0x2b, 0x5c, 0x9e), QColor(0x7a, 0x8a, 0x16),
};

QPixmap initialBadge(const Provider &provider, int size)
{
    const QString caption = provider.getCaption().trimmed();
    // A provider without a caption still gets a badge, with a question mark.
    const QString initial = caption.isEmpty() ? QStringLiteral("?") : caption.left(1).toUpper();
    QPixmap badge(size, size);
    badge.fill(Qt::transparent);
    QPainter painter(&badge);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    // The remainder is taken before the cast to int, so the index lies in 0 to 96, and the same id
    // gives the same colour at each drawing.
    painter.setBrush(FrontPanelStyle::accentColor(int(qHash(provider.providerId) % 97)));
    painter.drawRoundedRect(QRectF(0, 0, size, size), size * 0.22, size * 0.22);
    QFont font = painter.font();
    // The letter is half the badge high, 28 pixels for 56, but never below 8.
    font.setPixelSize(qMax(8, size / 2));
    font.setBold(true);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(QRect(0, 0, size, size), Qt::AlignCenter, initial);
    return badge;
}

} // namespace

QString FrontPanelStyle::styleSheet()
{
    static const QString sheet = [] {
        // Read once per run: if the resource cannot be opened, the sheet stays empty until the
        // program ends.
        QFile file(QStringLiteral(":/frontpanel/frontpanel.qss"));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }();
    return sheet;
}

void FrontPanelStyle::apply(QWidget *widget)
{
    widget->setStyleSheet(styleSheet());
}

void FrontPanelStyle::repolish(QWidget *widget)
{
    // Qt matches property selectors when it polishes a widget, so setting the property alone would
    // not change the look.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
    widget->update();
}

QColor FrontPanelStyle::accentColor(int index)
{
    const int count = int(sizeof(accents) / sizeof(accents[0]));
    // The remainder of a negative number is negative in C++, hence the second step: with 8
    // colours, index -3 gives -3, then 5, while index 10 gives 2.
    return accents[((index % count) + count) % count];
}

QColor FrontPanelStyle::stateColor(PaymentStateCode::CodeId state)
{
    switch (PaymentStateView::group(state)) {
    case PaymentStateView::Completed:
        return QColor(0x2e, 0x7d, 0x32);
    case PaymentStateView::InProgress:
        return QColor(0xb2, 0x6a, 0x00);
    case PaymentStateView::Failed:
        return QColor(0xc6, 0x28, 0x28);
    case PaymentStateView::Returned:
    case PaymentStateView::Other:
        break;
    }
    return QColor(0x60, 0x6b, 0x78);
}

QPixmap FrontPanelStyle::providerLogo(const Provider &provider, int size)
{
    const QString path = Utillity::getProviderIcon(provider.providerId);
    if (!path.isEmpty()) {
        // A file that exists but cannot be read as an image yields a null pixmap and ends in the
        // badge as well.
        const QPixmap logo(path);
        // The proportions are kept, so one side may be shorter than size: a 200 x 100 logo at size
        // 56 becomes 56 x 28.
        if (!logo.isNull())
            return logo.scaled(size, size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
    }
    return initialBadge(provider, size);
}

QString FrontPanelStyle::money(int currencyId, double amount)
{
    return Utillity::currencyToString(currencyId, amount, true, false);
}

QString FrontPanelStyle::unreadFigure()
{
    return QCoreApplication::translate("FrontPanelStyle", "could not be read");
}

QString FrontPanelStyle::money(int currencyId, double amount, bool read)
{
    return read ? money(currencyId, amount) : unreadFigure();
}

void FrontPanelStyle::markUnread(QWidget *label, bool unread)
{
    label->setProperty("unread", unread);
    repolish(label);
}
