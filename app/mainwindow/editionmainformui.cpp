/*
 * Builds the firm editions' widget tree on the shared frame and sets its tool tips. setupUi puts
 * the update button into the balance strip and lays the logo and the providers side by side in one
 * page. It must run before retranslateUi, which uses the buttons it leaves behind.
 */
#include "editionmainformui.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>

void EditionMainFormUi::setupUi(QWidget* form, const QString& formName)
{
    setupFrame(form, formName);

    setupBalanceStrip();
    refreshButton = iconButton(widgetBalance, QStringLiteral("refreshButton"), QSize(45, 35),
                               QStringLiteral(":/refresh.png"), QSize(25, 25), true);
    // The update button sits in the balance strip, as this tree has no navigation bar of its own.
    horizontalLayout_2->addWidget(refreshButton);

    widgetButtons = new QWidget(pageMainButtons);
    widgetButtons->setObjectName(QStringLiteral("widgetButtons"));
    gridLayout_2 = new QGridLayout(widgetButtons);
    gridLayout_2->setObjectName(QStringLiteral("gridLayout_2"));

    velmontLogo = new QLabel(widgetButtons);
    velmontLogo->setObjectName(QStringLiteral("velmontLogo"));
    velmontLogo->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    gridLayout_2->addWidget(velmontLogo, 0, 0);
    // The expanding spacer under the logo takes up the spare height and keeps the logo at the top.
    verticalSpacer = new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding);
    gridLayout_2->addItem(verticalSpacer, 1, 0);

    setupProvidersPlace(widgetButtons);
    widgetProviders->setSizePolicy(QSizePolicy::MinimumExpanding, QSizePolicy::Preferred);
    // Spans rows 0 and 1, so the providers stand beside both the logo and the spacer below it.
    gridLayout_2->addWidget(widgetProviders, 0, 1, 2, 1);
    gridLayout->addWidget(widgetButtons, 6, 0, 1, 2);
    stackedWidget->addWidget(pageMainButtons);

    pages->setCurrentIndex(0);
    stackedWidget->setCurrentIndex(0);
}

void EditionMainFormUi::retranslateUi(const char* context)
{
    paymentReport->setToolTip(editionText(context, QT_TRANSLATE_NOOP("MainFormBase", "Payments history report")));
    cashReport->setToolTip(editionText(context, QT_TRANSLATE_NOOP("MainFormBase", "Cash flow report")));
    refreshButton->setToolTip(editionText(context, QT_TRANSLATE_NOOP("MainFormBase", "Update providers information")));
    velmontLogo->setText(QString());
}
