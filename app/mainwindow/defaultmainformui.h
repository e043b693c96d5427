#pragma once

#include "mainformcommonui.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

// The default main window's widget tree: the main-buttons page with the
// balance strip, the six service places and the favourite providers, and
// the providers page with its navigation bar, search place, provider update
// button, groups and providers.
struct DefaultMainFormUi : MainFormCommonUi
{
    QWidget* widget_1 = nullptr;
    QWidget* widget_2 = nullptr;
    QWidget* widget_3 = nullptr;
    QWidget* widget_4 = nullptr;
    QWidget* widget_5 = nullptr;
    QWidget* widget_6 = nullptr;
    QGridLayout* gridLayout_3 = nullptr;
    QHBoxLayout* layoutBankTransfer = nullptr;
    QHBoxLayout* layoutPayments = nullptr;
    QHBoxLayout* layoutSendMoney = nullptr;
    QHBoxLayout* layoutReceiveMoney = nullptr;
    QHBoxLayout* layoutMoneyToCard = nullptr;
    QHBoxLayout* layoutIdentification = nullptr;
    QWidget* widgetFavoriteProviders = nullptr;
    QHBoxLayout* layoutFavoriteProviders = nullptr;
    QWidget* pageProviders = nullptr;
    QGridLayout* gridLayoutProviders = nullptr;
    QWidget* widgetNavigationAndSearch = nullptr;
    QHBoxLayout* horizontalLayout_4 = nullptr;
    QWidget* widgetNavigation = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* bBack = nullptr;
    QLabel* labelPayment = nullptr;
    QWidget* widgetSearch = nullptr;
    QHBoxLayout* layoutSearch = nullptr;
    QHBoxLayout* layoutGroupsAndProviders = nullptr;
    QWidget* widgetProviderGroups = nullptr;
    QVBoxLayout* layoutProviderGroups = nullptr;

    // formName names the form when it has no name.
    void setupUi(QWidget* form, const QString& formName);
    // Tool tips and the page caption in the translation context given; the
    // buttons never get a text (it would replace bBack's shortcut).
    void retranslateUi(const char* context);

private:
    QHBoxLayout* servicePlace(QWidget*& cell, int number, const QString& layoutName, int row, int column);
};
