#pragma once

#include "mainformbase.h"

#include <QList>

#include <memory>

class ClickAnimationWidget;
class DefaultApplication;
class FavoriteProvidersWidget;
class GroupsWidget;
class ProvidersWidget;
class QLayout;
class QToolButton;
class SeachWidget;
struct DefaultMainFormUi;

// The default edition's workspace: on the main page the balance strip, six
// service buttons (bank transfer, payment, send money, grant money, card
// transfer, identification; Ctrl+1 to Ctrl+6) and the favourite providers;
// Ctrl+0 opens the cash box from every page;
// on the providers page the groups, the providers with the search field and
// the provider update button (Backspace and Escape go back); the payment status
// column beside both, and the reports page. Without identification and card
// transfer it opens on the providers page.
class DefaultMainForm : public MainFormBase
{
    Q_OBJECT

public:
    DefaultMainForm(QSharedPointer<DefaultApplication> application,
                    QSharedPointer<PaymentRepository> paymentRepository, QSharedPointer<PrintService> printService,
                    QSharedPointer<PaymentService> paymentService, QWidget* parent = nullptr);
    ~DefaultMainForm() override;

protected:
    void startProviderListUpdate() override;
    void retranslate() override;

    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private slots:
    void selectProviderGroup(int groupId);
    void startBankTransfer();
    void startCreateMoneyTransfer();
    void startGrantMoneyTransfer();
    void startCardTransfer();
    void startIdentification();
    void onSearchWidgetTextChanged(QString text);
    void onSearchWidgetAccepted();
    void onSearchWidgetOpened();
    void onSearchWidgetClosed();
    void showMainPage();
    void showPaymentsPage();
    void updateBankTransferButton();
    void updateCreateMoneyTransferButton();
    void updateGrantMoneyTransferButton();
    void updateCardTranferButton();
    void updateIdentificationButton();
    void updateGroupsWidget();
    void updateProvidersWidget();
    void updateFavoriteProvidersWidget();

private:
    using Slot = void (DefaultMainForm::*)();

    void createToolButtons();
    QToolButton* createToolButton(const QString& name, const QString& icon, const QString& shortcut,
                                  QLayout* place, Slot slot, ClickAnimationWidget*& wrapper);
    void placeCatalogueWidgets();
    void connectApplication();
    // Font of the service buttons after the bank-transfer button's size.
    void updateToolButtonFont();

    std::unique_ptr<DefaultMainFormUi> m_ui;
    GroupsWidget* m_groupsWidget = nullptr;
    ProvidersWidget* m_providersWidget = nullptr;
    SeachWidget* m_searchWidget = nullptr;
    FavoriteProvidersWidget* m_favoriteProvidersWidget = nullptr;
    QToolButton* m_bankTransferButton = nullptr;
    QToolButton* m_paymentsButton = nullptr;
    QToolButton* m_sendMoneyButton = nullptr;
    QToolButton* m_receiveMoneyButton = nullptr;
    QToolButton* m_moneyToCardButton = nullptr;
    QToolButton* m_identificationButton = nullptr;
    ClickAnimationWidget* m_grantMoneyWrapper = nullptr;
    ClickAnimationWidget* m_bankTransferWrapper = nullptr;
    ClickAnimationWidget* m_paymentsWrapper = nullptr;
    ClickAnimationWidget* m_sendMoneyWrapper = nullptr;
    ClickAnimationWidget* m_cardTransferWrapper = nullptr;
    ClickAnimationWidget* m_identificationWrapper = nullptr;
    QSharedPointer<DefaultApplication> m_application;
};
