#pragma once

#include <frontpanel/frontpanel_global.h>

#include <common/paymentstatecode.h>

#include <QColor>
#include <QPixmap>
#include <QString>

class Provider;
class QWidget;

// The look of the main-window widgets: one style sheet kept in the library's
// resources, the accent colours and the provider logos.
class FRONTPANEL_EXPORT FrontPanelStyle
{
public:
    // The library's style sheet (":/frontpanel/frontpanel.qss").
    static QString styleSheet();
    // Gives the widget the library's style sheet; its rules name the
    // library's own object names only, so forms around it keep their look.
    static void apply(QWidget *widget);
    // Re-reads the style of a widget whose dynamic properties changed.
    static void repolish(QWidget *widget);

    // A colour of the accent palette; any index is taken modulo its size.
    static QColor accentColor(int index);
    // The colour of a payment state's group: paid green, in progress amber,
    // failed red, the others grey.
    static QColor stateColor(PaymentStateCode::CodeId state);
    // The provider's logo from the logo folder scaled into size x size, or
    // a badge with the provider's initial when it has none.
    static QPixmap providerLogo(const Provider &provider, int size);
    // The amount as money is written everywhere (Utillity::currencyToString)
    // with the currency's sign when it has one.
    static QString money(int currencyId, double amount);
    // What stands in the place of a figure the database could not read:
    // "could not be read", never an amount.
    static QString unreadFigure();
    // The amount as money(), or unreadFigure() when it was not read.
    static QString money(int currencyId, double amount, bool read);
    // Gives the label that shows a figure the property "unread" while the
    // figure was not read: the style sheet never draws it as money.
    static void markUnread(QWidget *label, bool unread);
};
