#pragma once

#include <QSize>
#include <QString>

class QGridLayout;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QStackedWidget;
class QWidget;

// The part of the main windows' widget trees that every edition has: the
// two pages, the balance strip with the report buttons, the provider update
// button, the providers' place, the payment status column and the reports
// page. The widgets belong to the form they are built on.
struct MainFormCommonUi
{
    // A text of an edition's window in the current language: the edition's
    // own translation (context "DefaultMainForm", "VelmontMainForm", ...)
    // when it has one, else the translation the windows share (context
    // "MainFormBase"). Texts are marked for extraction in one of the two.
    static QString editionText(const char* editionContext, const char* text);

    QHBoxLayout* horizontalLayoutMainForm = nullptr;
    QStackedWidget* pages = nullptr;
    QWidget* providers = nullptr;
    QHBoxLayout* horizontalLayout_3 = nullptr;
    QStackedWidget* stackedWidget = nullptr;
    QWidget* pageMainButtons = nullptr;
    QGridLayout* gridLayout = nullptr;
    QWidget* widgetBalance = nullptr;
    QHBoxLayout* horizontalLayout_2 = nullptr;
    QHBoxLayout* layoutBalance = nullptr;
    QPushButton* paymentReport = nullptr;
    QPushButton* cashReport = nullptr;
    QPushButton* refreshButton = nullptr;
    QWidget* widgetButtons = nullptr;
    QWidget* widgetProviders = nullptr;
    QHBoxLayout* widgetProvidersLayout = nullptr;
    QWidget* statusesPlace = nullptr;
    QHBoxLayout* statusesLayout = nullptr;
    QWidget* reports = nullptr;
    QHBoxLayout* horizontalLayout_6 = nullptr;
    QHBoxLayout* reportLayout = nullptr;

protected:
    // The form's frame: its name (when it has none), size and the two pages,
    // the providers page holding stackedWidget and the status column, and
    // the reports page. The caller fills stackedWidget.
    void setupFrame(QWidget* form, const QString& formName);
    // The main-buttons page with its grid and the balance strip (height 45)
    // holding layoutBalance; the caller adds the strip's buttons.
    void setupBalanceStrip();
    // widgetProviders with widgetProvidersLayout (margins 0, 10, 5, 0).
    void setupProvidersPlace(QWidget* parent);

    // A text-less button with a pointing-hand cursor and an icon.
    static QPushButton* iconButton(QWidget* parent, const QString& name, const QSize& size, const QString& icon,
                                   const QSize& iconSize, bool flat);
    static void clearSpacing(QLayout* layout);
};
