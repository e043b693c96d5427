/*
 * Builds the main window's content and ties it to DefaultApplication, which holds the lists, the
 * balance and the switches that say which services are enabled. The constructor fills the layouts
 * of the generated form, connects the signals and then runs the update methods once by hand; later
 * the application's change signals run them. Choosing a group leads through selectProviderGroup to
 * the provider list, and a provider picked there, among the favourites or by Enter in the search
 * leads to startPayment. The group id -1 stands for all providers throughout. Page 0 of the
 * stacked widget holds the service buttons, page 1 the providers.
 */
#include "defaultmainform.h"

#include "defaultapplication.h"
#include "defaultmainformui.h"

#include <common/utillity.h>
#include <forms/clickanimationwidget.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/favoriteproviderswidget.h>
#include <frontpanel/groupswidget.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/seachwidget.h>

#include <QApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QResizeEvent>
#include <QShortcut>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

DefaultMainForm::DefaultMainForm(QSharedPointer<DefaultApplication> application,
                                 QSharedPointer<PaymentRepository> paymentRepository,
                                 QSharedPointer<PrintService> printService,
                                 QSharedPointer<PaymentService> paymentService, QWidget* parent)
    : MainFormBase(staticMetaObject, application, paymentRepository, printService, paymentService, parent)
    , m_ui(new DefaultMainFormUi)
    , m_application(application)
{
    // Everything placed below goes into layouts that exist only after this call.
    m_ui->setupUi(contentWidget(), QString::fromLatin1(translationContext()));
    // A plain pointer is handed over and m_ui stays the owner. It is destroyed with this class's
    // members, before the base destructor runs, so the base must not use the pointer there.
    adoptForm(m_ui.get());

    createToolButtons();

    placeBalanceWidget();
    placeCatalogueWidgets();
    placeReportWidget();
    // Created without a parent: adding it to the layout gives it the layout's widget as parent,
    // which then deletes it. The other widgets placed by this class follow the same pattern.
    m_searchWidget = new SeachWidget(nullptr);
    m_ui->layoutSearch->addWidget(m_searchWidget);
    connect(m_searchWidget, &SeachWidget::searchTextChanged, this, &DefaultMainForm::onSearchWidgetTextChanged);
    connect(m_searchWidget, &SeachWidget::opened, this, &DefaultMainForm::onSearchWidgetOpened);
    connect(m_searchWidget, &SeachWidget::closed, this, &DefaultMainForm::onSearchWidgetClosed);
    connect(m_searchWidget, &SeachWidget::accepted, this, &DefaultMainForm::onSearchWidgetAccepted);
    placePaymentStatusesWidget();

    m_ui->bBack->setShortcut(QKeySequence(Qt::Key_Backspace));
    // The cash box from every page; a form laid over the window hides the
    // content and with it the key.
    auto* cashBoxKey = new QShortcut(QKeySequence(Qt::CTRL + Qt::Key_0), contentWidget());
    cashBoxKey->setContext(Qt::WindowShortcut);
    connect(cashBoxKey, &QShortcut::activated, this, &DefaultMainForm::showCashBoxOperations);
    connect(m_ui->bBack, &QToolButton::clicked, this, &DefaultMainForm::showMainPage);
    connect(m_searchWidget, &SeachWidget::focused, m_providersWidget, &ProvidersWidget::disableShortcuts);
    connectCommon();
    connectApplication();

    // The signals only tell of changes, so the first state is fetched here. They are connected
    // before this, so a change that comes in between is not lost.
    updateBankTransferButton();
    updateCreateMoneyTransferButton();
    updateGrantMoneyTransferButton();
    updateCardTranferButton();
    updateIdentificationButton();
    updatePaymentStatusesWidget();
    updateBalanceWidget();
    updateGroupsWidget();
    updateProvidersWidget();
    updateFavoriteProvidersWidget();
    m_paymentStatusesWidget->setStatusesLoaded();
    m_ui->stackedWidget->setCurrentIndex(0);
    // Sets the texts of the service buttons too, which have none until now. It touches the
    // balance, status, search and group widgets, so it has to come after all of them are made.
    retranslate();
    startRefreshTimer();

    // Without the transfer services the six buttons offer little: open on
    // the providers.
    if (!m_application->identificationEnable() && !m_application->cardTransferEnable())
        QTimer::singleShot(100, this, &DefaultMainForm::showPaymentsPage);
}

// Defined here because the header only declares DefaultMainFormUi, and unique_ptr needs the
// complete type to delete it.
DefaultMainForm::~DefaultMainForm() = default;

// Each call also stores the wrapper in the member given last. The update methods enable or disable
// these wrappers, not the buttons; the payments wrapper has no such method and stays enabled.
void DefaultMainForm::createToolButtons()
{
    m_bankTransferButton = createToolButton(QStringLiteral("toolButtonBankTransfer"), QStringLiteral(":/bank_transfer.png"),
                                            QStringLiteral("Ctrl+1"), m_ui->layoutBankTransfer,
                                            &DefaultMainForm::startBankTransfer, m_bankTransferWrapper);
    m_paymentsButton = createToolButton(QStringLiteral("toolButtonPayments"), QStringLiteral(":/payment.png"),
                                        QStringLiteral("Ctrl+2"), m_ui->layoutPayments,
                                        &DefaultMainForm::showPaymentsPage, m_paymentsWrapper);
    m_sendMoneyButton = createToolButton(QStringLiteral("toolButtonSendMoney"), QStringLiteral(":/money_transfer.png"),
                                         QStringLiteral("Ctrl+3"), m_ui->layoutSendMoney,
                                         &DefaultMainForm::startCreateMoneyTransfer, m_sendMoneyWrapper);
    m_receiveMoneyButton = createToolButton(QStringLiteral("toolButtonReceiveMoney"), QStringLiteral(":/money_grant.png"),
                                            QStringLiteral("Ctrl+4"), m_ui->layoutReceiveMoney,
                                            &DefaultMainForm::startGrantMoneyTransfer, m_grantMoneyWrapper);
    m_moneyToCardButton = createToolButton(QStringLiteral("toolButtonMoneyToCard"), QStringLiteral(":/card_transfer.png"),
                                           QStringLiteral("Ctrl+5"), m_ui->layoutMoneyToCard,
                                           &DefaultMainForm::startCardTransfer, m_cardTransferWrapper);
    m_identificationButton = createToolButton(QStringLiteral("toolButtonIdentification"),
                                              QStringLiteral(":/identification.png"), QStringLiteral("Ctrl+6"),
                                              m_ui->layoutIdentification, &DefaultMainForm::startIdentification,
                                              m_identificationWrapper);
}

// Makes one tile: a button that shows icon and text, inside a wrapper that reports the click.
// Mouse and key both end in the same slot. The wrapper goes out through the reference parameter,
// the button is the result, and the button's text is left to retranslate().
QToolButton* DefaultMainForm::createToolButton(const QString& name, const QString& icon, const QString& shortcut,
                                               QLayout* place, Slot slot, ClickAnimationWidget*& wrapper)
{
    auto* button = new QToolButton(nullptr);
    button->setCursor(Qt::PointingHandCursor);
    button->setObjectName(name);
    button->setIcon(QIcon(icon));
    button->setIconSize(QSize(100, 100));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);

    wrapper = new ClickAnimationWidget(button, nullptr);
    wrapper->setCursor(Qt::PointingHandCursor);
    connect(wrapper, &ClickAnimationWidget::clicked, this, slot);
    place->addWidget(wrapper);

    // The key belongs to the wrapper, and Qt ignores a shortcut whose parent widget is disabled or
    // hidden. Greying a tile therefore switches off its key as well, and the key is dead while the
    // providers page covers the tiles.
    auto* key = new QShortcut(QKeySequence::fromString(shortcut), wrapper);
    key->setContext(Qt::WindowShortcut);
    connect(key, &QShortcut::activated, this, slot);
    return button;
}

// The groups widget does not know the providers widget: its signal goes to selectProviderGroup,
// which fills the list. That slot uses m_providersWidget, so both must exist before the first
// group is made active.
void DefaultMainForm::placeCatalogueWidgets()
{
    m_groupsWidget = new GroupsWidget(nullptr);
    m_ui->layoutProviderGroups->addWidget(m_groupsWidget);
    connect(m_groupsWidget, &GroupsWidget::groupSelected, this, &DefaultMainForm::selectProviderGroup);

    m_providersWidget = new ProvidersWidget(nullptr);
    m_ui->widgetProvidersLayout->addWidget(m_providersWidget);
    connect(m_providersWidget, &ProvidersWidget::providerClicked, this, &DefaultMainForm::startPayment);

    m_favoriteProvidersWidget = new FavoriteProvidersWidget(nullptr);
    // With an alignment the widget keeps its own preferred size instead of filling the cell;
    // resizeEvent tells it the width it has for its items.
    m_ui->layoutFavoriteProviders->addWidget(m_favoriteProvidersWidget, 0, Qt::AlignCenter);
    connect(m_favoriteProvidersWidget, &FavoriteProvidersWidget::providerSelected, this,
            &DefaultMainForm::startPayment);
}

// One change of the provider list refreshes two places, the list of the active group and the
// favourites. The plain pointer stays valid because m_application shares ownership of the object.
void DefaultMainForm::connectApplication()
{
    DefaultApplication* application = m_application.data();
    connect(application, &DefaultApplication::groupListChanged, this, &DefaultMainForm::updateGroupsWidget);
    connect(application, &DefaultApplication::providerListChanged, this, &DefaultMainForm::updateProvidersWidget);
    connect(application, &DefaultApplication::providerListChanged, this,
            &DefaultMainForm::updateFavoriteProvidersWidget);
    connect(application, &DefaultApplication::bankTransferEnableChanged, this,
            &DefaultMainForm::updateBankTransferButton);
    connect(application, &DefaultApplication::createMoneyTransferEnableChanged, this,
            &DefaultMainForm::updateCreateMoneyTransferButton);
    connect(application, &DefaultApplication::grantMoneyTransferEnableChanged, this,
            &DefaultMainForm::updateGrantMoneyTransferButton);
    connect(application, &DefaultApplication::cardTransferEnableChanged, this,
            &DefaultMainForm::updateCardTranferButton);
    connect(application, &DefaultApplication::identificationEnableChanged, this,
            &DefaultMainForm::updateIdentificationButton);
}

// Only asks for the update. The widgets are refreshed when providerListChanged arrives, not on
// return from this call.
void DefaultMainForm::startProviderListUpdate()
{
    m_application->updateProviderList();
}

// Besides setting fixed texts it reruns the updates whose output contains translated words. The
// grant button's text depends on the state of the cash box, so its own update method sets it.
// Rebuilding the groups renames the "All" entry but also drops the operator's choice of group.
void DefaultMainForm::retranslate()
{
    m_ui->retranslateUi(translationContext());
    m_paymentStatusesWidget->retranslate();
    m_bankTransferButton->setText(editionText(QT_TR_NOOP("Bank Transfer")));
    m_paymentsButton->setText(editionText(QT_TR_NOOP("Payment")));
    m_sendMoneyButton->setText(editionText(QT_TR_NOOP("Send Money")));
    m_moneyToCardButton->setText(editionText(QT_TR_NOOP("Card Transfer")));
    m_identificationButton->setText(editionText(QT_TR_NOOP("Identification")));
    updateGrantMoneyTransferButton();
    updateBalanceWidget();
    m_balanceWidget->retranslate();
    updateGroupsWidget();
    m_searchWidget->retranslate();
}

void DefaultMainForm::resizeEvent(QResizeEvent* event)
{
    // The side columns take a quarter of the width and the favourites get the rest. At 1366 pixels
    // the division rounds down to 341, which leaves 1025, so no pixel is lost between them.
    const int quarter = event->size().width() / 4;
    m_ui->statusesPlace->setFixedWidth(quarter);
    m_ui->widgetProviderGroups->setFixedWidth(quarter);
    m_ui->widgetNavigation->setFixedWidth(quarter);
    m_favoriteProvidersWidget->alignItems(event->size().width() - quarter);
    MainFormBase::resizeEvent(event);
    updateToolButtonFont();
}

// The tiles may get their final size only when the window is shown, so the font is measured once
// more.
void DefaultMainForm::showEvent(QShowEvent* event)
{
    MainFormBase::showEvent(event);
    updateToolButtonFont();
}

void DefaultMainForm::keyPressEvent(QKeyEvent* event)
{
    // Escape leaves the providers page as Backspace does, but never from
    // under a form laid over the window.
    if (event->key() == Qt::Key_Escape && views().isEmpty() && m_ui->stackedWidget->currentIndex() == 1
        && m_ui->bBack->isVisible()) {
        // Goes through the button, so Escape takes the same path as a click and ends in
        // showMainPage.
        m_ui->bBack->click();
        event->accept();
        return;
    }
    MainFormBase::keyPressEvent(event);
}

// The bank transfer button is the measure for all six, so that their texts have one size whatever
// their own geometry.
void DefaultMainForm::updateToolButtonFont()
{
    const QRect geometry = m_bankTransferButton->geometry();
    // A button of 240 by 210 pixels gives 450 / 30 = 15 points. The lower bound covers a button
    // not laid out yet, since Qt refuses a point size of zero or less.
    const int pointSize = qMax(1, (geometry.width() + geometry.height()) / 30);
    QFont font = QApplication::font();
    font.setPointSize(pointSize);
    // A skin's font rules would win over the font alone.
    const QString fontRule = QStringLiteral("font-size: %1pt;").arg(pointSize);
    for (QToolButton* button : {m_bankTransferButton, m_paymentsButton, m_sendMoneyButton, m_receiveMoneyButton,
                                m_moneyToCardButton, m_identificationButton}) {
        button->setFont(font);
        // Setting a style sheet makes Qt style the widget anew, and this runs on every resize, so
        // an unchanged rule is not set again.
        if (button->styleSheet() != fontRule)
            button->setStyleSheet(fontRule);
    }
}

// For -1 the whole list is shown, for another id, say 7, only what the application returns for
// group 7.
void DefaultMainForm::selectProviderGroup(int groupId)
{
    m_providersWidget->addProviderList(groupId == -1 ? m_application->providerList()
                                                     : m_application->providerList(groupId));
}

// The service is not called directly but handed to callService as a lambda. The four methods that
// follow do the same with their own service.
void DefaultMainForm::startBankTransfer()
{
    callService([this] { m_application->startBankTransfer(); });
}

void DefaultMainForm::startCreateMoneyTransfer()
{
    callService([this] { m_application->startCreateMoneyTransfer(); });
}

void DefaultMainForm::startGrantMoneyTransfer()
{
    callService([this] { m_application->startGrantMoneyTransfer(); });
}

void DefaultMainForm::startCardTransfer()
{
    callService([this] { m_application->startCardTransfer(); });
}

void DefaultMainForm::startIdentification()
{
    callService([this] { m_application->startIdentification(); });
}

void DefaultMainForm::onSearchWidgetTextChanged(QString text)
{
    // The filter works on the list of the active group and returns how many providers are left. If
    // group 5 has no match, the search moves to -1; if -1 is active already there is nowhere wider
    // to look, and the check keeps it from being set again on every key.
    const int activeGroup = m_groupsWidget->acitveGroup();
    const int found = m_providersWidget->setFilterByName(text);
    // Nothing in this group: go on looking in all providers.
    if (found == 0 && activeGroup != -1)
        m_groupsWidget->setActiveGroup(-1);
}

void DefaultMainForm::onSearchWidgetAccepted()
{
    // Enter on a search that found one provider opens its payment.
    const ProviderList found = m_providersWidget->shownProviders();
    // With no match or several, Enter does nothing; the check also makes first() valid.
    if (found.size() == 1)
        startPayment(found.first());
}

// Each search begins with an empty field, whatever the last one left in it.
void DefaultMainForm::onSearchWidgetOpened()
{
    m_searchWidget->setSearchText(QString());
}

// Undoes both effects of a search: the name filter, and the group the search may have changed.
void DefaultMainForm::onSearchWidgetClosed()
{
    m_providersWidget->setFilterByName(QString());
    m_groupsWidget->showAllGroup();
}

void DefaultMainForm::showMainPage()
{
    m_ui->stackedWidget->setCurrentIndex(0);
    // The window may have been resized while this page was hidden, so the button is measured
    // again.
    updateToolButtonFont();
}

void DefaultMainForm::showPaymentsPage()
{
    m_ui->stackedWidget->setCurrentIndex(1);
}

void DefaultMainForm::updateBankTransferButton()
{
    m_bankTransferWrapper->setEnabled(m_application->bankTransferEnable());
}

void DefaultMainForm::updateCreateMoneyTransferButton()
{
    m_sendMoneyWrapper->setEnabled(m_application->createMoneyTransferEnable());
}

// Also run by retranslate(), so each path has to set both text and tool tip, or a reason from an
// earlier state would stay on the tile.
void DefaultMainForm::updateGrantMoneyTransferButton()
{
    const bool enabled = m_application->grantMoneyTransferEnable();
    m_grantMoneyWrapper->setEnabled(enabled);
    // A pay-out hands cash out of the box: a greyed tile says why.
    const BalanceInfo figures = m_application->balance();
    // The reason is given only for a disabled tile with nothing in the box. Disabled with 500 in
    // the box it shows its plain name, because then the cause is another one; enabled it shows the
    // plain name whatever the amount.
    const bool noCash = !enabled && Utillity::toCents(figures.amountInCashBox) <= 0;
    const QString name = editionText(QT_TR_NOOP("Grant Money"));
    // An amount that was not read must not be reported as an empty box, so this case is settled
    // before the texts below.
    if (noCash && !figures.amountInCashBoxRead) {
        m_receiveMoneyButton->setText(name + QLatin1Char('\n') + editionText(QT_TR_NOOP("Cash box not read")));
        m_receiveMoneyButton->setToolTip(
            editionText(QT_TR_NOOP("How much cash the box holds could not be read from the database")));
        return;
    }
    m_receiveMoneyButton->setText(noCash ? name + QLatin1Char('\n') + editionText(QT_TR_NOOP("Cash box is empty"))
                                         : name);
    m_receiveMoneyButton->setToolTip(
        noCash ? editionText(QT_TR_NOOP("The cash box is empty: cash in first (Ctrl+0)")) : QString());
}

void DefaultMainForm::updateCardTranferButton()
{
    m_cardTransferWrapper->setEnabled(m_application->cardTransferEnable());
}

// A later change only enables or greys the tile; the opening page is chosen once, in the
// constructor.
void DefaultMainForm::updateIdentificationButton()
{
    m_identificationWrapper->setEnabled(m_application->identificationEnable());
}

void DefaultMainForm::updateGroupsWidget()
{
    m_groupsWidget->clear();
    // No real group may have the id -1, since selectProviderGroup would show all providers for it.
    m_groupsWidget->addGroup(-1, editionText(QT_TR_NOOP("All")));
    for (const Group& group : m_application->groupList())
        m_groupsWidget->addGroup(group.groupId, group.name);
    // The group chosen before may be gone from the new list, so the choice goes back to all
    // providers.
    m_groupsWidget->setActiveGroup(-1);
    m_groupsWidget->colorize();
    m_groupsWidget->addEmptyGroups();
}

// Selects the active group again, so that groupSelected leads to selectProviderGroup and the
// providers are fetched anew. This needs the signal to come even though the group stays the same.
void DefaultMainForm::updateProvidersWidget()
{
    m_groupsWidget->setActiveGroup(m_groupsWidget->acitveGroup());
}

// The widget gets the full list, independent of the active group and the search; nothing is picked
// out here.
void DefaultMainForm::updateFavoriteProvidersWidget()
{
    m_favoriteProvidersWidget->setProviders(m_application->providerList());
}
