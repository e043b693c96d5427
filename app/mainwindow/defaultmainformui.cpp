/*
 * Builds the widgets and layouts of the default main window and fills in their translatable texts.
 * setupUi makes the frame and balance strip through the base struct, then adds two pages to
 * stackedWidget, the main buttons before the providers. servicePlace is its helper for the six
 * cells of the button grid. No signals are connected here, and several layouts are left empty for
 * the window to fill. setupUi has to run before retranslateUi, which writes through the pointers
 * it sets.
 */
#include "defaultmainformui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

void DefaultMainFormUi::setupUi(QWidget* form, const QString& formName)
{
    setupFrame(form, formName);

    setupBalanceStrip();
    horizontalLayout_2->setSpacing(20);
    horizontalLayout_2->setContentsMargins(10, 0, 10, 10);

    // servicePlace parents its cells to widgetButtons and adds them to gridLayout_3, so both must
    // exist before the first call below.
    widgetButtons = new QWidget(pageMainButtons);
    widgetButtons->setObjectName(QStringLiteral("widgetButtons"));
    gridLayout_3 = new QGridLayout(widgetButtons);
    gridLayout_3->setObjectName(QStringLiteral("gridLayout_3"));
    clearSpacing(gridLayout_3);
    layoutBankTransfer = servicePlace(widget_1, 1, QStringLiteral("layoutBankTransfer"), 0, 0);
    layoutPayments = servicePlace(widget_2, 2, QStringLiteral("layoutPayments"), 0, 1);
    layoutSendMoney = servicePlace(widget_3, 3, QStringLiteral("layoutSendMoney"), 1, 0);
    layoutReceiveMoney = servicePlace(widget_4, 4, QStringLiteral("layoutReceiveMoney"), 1, 1);
    layoutMoneyToCard = servicePlace(widget_5, 5, QStringLiteral("layoutMoneyToCard"), 2, 0);
    layoutIdentification = servicePlace(widget_6, 6, QStringLiteral("layoutIdentification"), 2, 1);
    gridLayout->addWidget(widgetButtons, 6, 0, 1, 2);

    widgetFavoriteProviders = new QWidget(pageMainButtons);
    widgetFavoriteProviders->setObjectName(QStringLiteral("widgetFavoriteProviders"));
    widgetFavoriteProviders->setMinimumHeight(140);
    layoutFavoriteProviders = new QHBoxLayout(widgetFavoriteProviders);
    layoutFavoriteProviders->setObjectName(QStringLiteral("layoutFavoriteProviders"));
    clearSpacing(layoutFavoriteProviders);
    gridLayout->addWidget(widgetFavoriteProviders, 7, 0, 1, 2);
    stackedWidget->addWidget(pageMainButtons);

    // Made without a parent: stackedWidget takes the page over when it is added near the end of
    // this method.
    pageProviders = new QWidget();
    pageProviders->setObjectName(QStringLiteral("pageProviders"));
    gridLayoutProviders = new QGridLayout(pageProviders);
    gridLayoutProviders->setObjectName(QStringLiteral("gridLayoutProviders"));
    clearSpacing(gridLayoutProviders);

    widgetNavigationAndSearch = new QWidget(pageProviders);
    widgetNavigationAndSearch->setObjectName(QStringLiteral("widgetNavigationAndSearch"));
    widgetNavigationAndSearch->setFixedHeight(35);
    horizontalLayout_4 = new QHBoxLayout(widgetNavigationAndSearch);
    horizontalLayout_4->setObjectName(QStringLiteral("horizontalLayout_4"));
    horizontalLayout_4->setSpacing(10);
    horizontalLayout_4->setContentsMargins(10, 0, 20, 0);

    widgetNavigation = new QWidget(widgetNavigationAndSearch);
    widgetNavigation->setObjectName(QStringLiteral("widgetNavigation"));
    widgetNavigation->setFixedHeight(35);
    horizontalLayout = new QHBoxLayout(widgetNavigation);
    horizontalLayout->setObjectName(QStringLiteral("horizontalLayout"));
    clearSpacing(horizontalLayout);
    // Set after clearSpacing, so that the 15 pixels are what stays.
    horizontalLayout->setSpacing(15);
    bBack = new QToolButton(widgetNavigation);
    bBack->setObjectName(QStringLiteral("bBack"));
    bBack->setFixedSize(45, 35);
    bBack->setCursor(Qt::PointingHandCursor);
    bBack->setIcon(QIcon(QStringLiteral(":/bBack.png")));
    bBack->setIconSize(QSize(45, 35));
    horizontalLayout->addWidget(bBack);
    labelPayment = new QLabel(widgetNavigation);
    labelPayment->setObjectName(QStringLiteral("labelPayment"));
    horizontalLayout->addWidget(labelPayment);
    horizontalLayout_4->addWidget(widgetNavigation);

    widgetSearch = new QWidget(widgetNavigationAndSearch);
    widgetSearch->setObjectName(QStringLiteral("widgetSearch"));
    layoutSearch = new QHBoxLayout(widgetSearch);
    layoutSearch->setObjectName(QStringLiteral("layoutSearch"));
    layoutSearch->setSpacing(0);
    layoutSearch->setContentsMargins(5, 0, 5, 0);
    horizontalLayout_4->addWidget(widgetSearch);

    refreshButton = iconButton(widgetNavigationAndSearch, QStringLiteral("refreshButton"), QSize(45, 35),
                               QStringLiteral(":/refresh.png"), QSize(25, 25), false);
    horizontalLayout_4->addWidget(refreshButton);
    gridLayoutProviders->addWidget(widgetNavigationAndSearch, 0, 0);

    // The layout starts without an owner; gridLayoutProviders takes it over in addLayout below.
    // Its widgets are children of pageProviders, the widget this layout ends up on.
    layoutGroupsAndProviders = new QHBoxLayout();
    layoutGroupsAndProviders->setObjectName(QStringLiteral("layoutGroupsAndProviders"));
    layoutGroupsAndProviders->setSpacing(0);
    layoutGroupsAndProviders->setContentsMargins(10, 0, 0, 0);
    widgetProviderGroups = new QWidget(pageProviders);
    widgetProviderGroups->setObjectName(QStringLiteral("widgetProviderGroups"));
    layoutProviderGroups = new QVBoxLayout(widgetProviderGroups);
    layoutProviderGroups->setObjectName(QStringLiteral("layoutProviderGroups"));
    layoutProviderGroups->setSpacing(0);
    layoutProviderGroups->setContentsMargins(0, 20, 0, 0);
    layoutGroupsAndProviders->addWidget(widgetProviderGroups);
    setupProvidersPlace(pageProviders);
    // Stretch 1 against the groups' default 0 gives the spare width to the providers.
    layoutGroupsAndProviders->addWidget(widgetProviders, 1);
    gridLayoutProviders->addLayout(layoutGroupsAndProviders, 1, 0);
    stackedWidget->addWidget(pageProviders);

    // Both stacks start at index 0; pageMainButtons was added before pageProviders, so the window
    // does not open on the providers.
    pages->setCurrentIndex(0);
    stackedWidget->setCurrentIndex(0);
}

// QT_TRANSLATE_NOOP marks a literal for the translation tools under the context it names and
// yields it unchanged; the context used at run time is the one passed in. Calling this again after
// a language change just overwrites the texts.
void DefaultMainFormUi::retranslateUi(const char* context)
{
    paymentReport->setToolTip(editionText(context, QT_TRANSLATE_NOOP("MainFormBase", "Payments history report")));
    cashReport->setToolTip(editionText(context, QT_TRANSLATE_NOOP("MainFormBase", "Cash flow report")));
    bBack->setToolTip(editionText(context, QT_TRANSLATE_NOOP("DefaultMainForm", "Return to main screen")));
    labelPayment->setText(editionText(context, QT_TRANSLATE_NOOP("DefaultMainForm", "Оплата")));
    refreshButton->setToolTip(editionText(context, QT_TRANSLATE_NOOP("MainFormBase", "Update providers information")));
}

// Builds one cell of the service grid and returns the empty row layout inside it; the cell itself
// comes back through the reference. Number 4 with row 1 and column 1 gives widget_4 holding
// verticalLayout_4, in the second row and second column.
QHBoxLayout* DefaultMainFormUi::servicePlace(QWidget*& cell, int number, const QString& layoutName, int row,
                                             int column)
{
    cell = new QWidget(widgetButtons);
    cell->setObjectName(QStringLiteral("widget_%1").arg(number));
    auto* cellLayout = new QVBoxLayout(cell);
    cellLayout->setObjectName(QStringLiteral("verticalLayout_%1").arg(number));
    clearSpacing(cellLayout);
    // Created without a parent because cellLayout takes it over in addLayout; a widget can have
    // just one top layout, and the cell already has cellLayout.
    auto* place = new QHBoxLayout();
    place->setObjectName(layoutName);
    place->setSpacing(0);
    cellLayout->addLayout(place);
    gridLayout_3->addWidget(cell, row, column);
    return place;
}
