/*
 * Builds the widgets and layouts common to the main windows and leaves gaps for the edition to
 * fill. The frame comes first, because it creates the stack that the edition fills with its own
 * pages. The balance strip's page and the providers' place are built apart from it, and the caller
 * puts both into the tree. Each step stores its widgets in the struct's pointers, so a second call
 * would overwrite them.
 */
#include "mainformcommonui.h"

#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QPushButton>
#include <QStackedWidget>
#include <QWidget>

// QCoreApplication::translate() hands back the source text when it finds no translation, so an
// unchanged result is taken as "the edition has none". An edition translation that equals its
// source text therefore also falls through to the shared context.
QString MainFormCommonUi::editionText(const char* editionContext, const char* text)
{
    const QString edition = QCoreApplication::translate(editionContext, text);
    if (edition != QString::fromUtf8(text))
        return edition;
    return QCoreApplication::translate("MainFormBase", text);
}

// The form must not have a layout yet: Qt refuses a second one on the same widget.
void MainFormCommonUi::setupFrame(QWidget* form, const QString& formName)
{
    // A name set beforehand is kept, so that style rules or lookups by that name go on working.
    if (form->objectName().isEmpty())
        form->setObjectName(formName);
    form->resize(1280, 855);
    form->setMinimumSize(1000, 520);
    form->setWindowTitle(QString());

    horizontalLayoutMainForm = new QHBoxLayout(form);
    horizontalLayoutMainForm->setObjectName(QStringLiteral("horizontalLayoutMainForm"));
    clearSpacing(horizontalLayoutMainForm);

    pages = new QStackedWidget(form);
    pages->setObjectName(QStringLiteral("pages"));
    // Built without a parent; adding it to the stack below hands over its ownership. As the first
    // page added it is index 0 and the one shown at the start, and the reports page follows as
    // index 1.
    providers = new QWidget();
    providers->setObjectName(QStringLiteral("providers"));
    horizontalLayout_3 = new QHBoxLayout(providers);
    horizontalLayout_3->setObjectName(QStringLiteral("horizontalLayout_3"));
    horizontalLayout_3->setSpacing(0);
    horizontalLayout_3->setContentsMargins(0, 25, 0, 15);

    stackedWidget = new QStackedWidget(providers);
    stackedWidget->setObjectName(QStringLiteral("stackedWidget"));
    stackedWidget->setMinimumSize(0, 0);
    horizontalLayout_3->addWidget(stackedWidget);

    statusesPlace = new QWidget(providers);
    statusesPlace->setObjectName(QStringLiteral("statusesPlace"));
    // The status column stays between 300 and 400 wide and the stack takes the rest: at the form's
    // minimum width of 1000 that leaves it 600 to 700.
    statusesPlace->setMinimumWidth(300);
    statusesPlace->setMaximumWidth(400);
    statusesLayout = new QHBoxLayout(statusesPlace);
    statusesLayout->setObjectName(QStringLiteral("statusesLayout"));
    statusesLayout->setSpacing(0);
    statusesLayout->setContentsMargins(10, 0, 0, 10);
    horizontalLayout_3->addWidget(statusesPlace);
    pages->addWidget(providers);

    reports = new QWidget();
    reports->setObjectName(QStringLiteral("reports"));
    horizontalLayout_6 = new QHBoxLayout(reports);
    horizontalLayout_6->setObjectName(QStringLiteral("horizontalLayout_6"));
    clearSpacing(horizontalLayout_6);
    reportLayout = new QHBoxLayout();
    reportLayout->setObjectName(QStringLiteral("reportLayout"));
    reportLayout->setSpacing(0);
    horizontalLayout_6->addLayout(reportLayout);
    pages->addWidget(reports);

    horizontalLayoutMainForm->addWidget(pages);
}

void MainFormCommonUi::setupBalanceStrip()
{
    // The page has no parent here, so the caller has to add it to the tree, which also settles who
    // deletes it.
    pageMainButtons = new QWidget();
    pageMainButtons->setObjectName(QStringLiteral("pageMainButtons"));
    gridLayout = new QGridLayout(pageMainButtons);
    gridLayout->setObjectName(QStringLiteral("gridLayout"));
    clearSpacing(gridLayout);

    widgetBalance = new QWidget(pageMainButtons);
    widgetBalance->setObjectName(QStringLiteral("widgetBalance"));
    widgetBalance->setFixedHeight(45);
    horizontalLayout_2 = new QHBoxLayout(widgetBalance);
    horizontalLayout_2->setObjectName(QStringLiteral("horizontalLayout_2"));
    // Added before the two report buttons, so whatever is placed in it stands to their left.
    layoutBalance = new QHBoxLayout();
    layoutBalance->setObjectName(QStringLiteral("layoutBalance"));
    layoutBalance->setSpacing(0);
    horizontalLayout_2->addLayout(layoutBalance);

    paymentReport = iconButton(widgetBalance, QStringLiteral("paymentReport"), QSize(35, 35),
                               QStringLiteral(":/payreport.png"), QSize(35, 35), true);
    paymentReport->setAutoDefault(false);
    horizontalLayout_2->addWidget(paymentReport);
    cashReport = iconButton(widgetBalance, QStringLiteral("cashReport"), QSize(35, 35),
                            QStringLiteral(":/cashreport.png"), QSize(35, 35), true);
    horizontalLayout_2->addWidget(cashReport);
    // The strip spans both columns of row 0; the caller's widgets can start at row 1.
    gridLayout->addWidget(widgetBalance, 0, 0, 1, 2);
}

// Only the parent is set: the caller still has to add widgetProviders to a layout.
void MainFormCommonUi::setupProvidersPlace(QWidget* parent)
{
    widgetProviders = new QWidget(parent);
    widgetProviders->setObjectName(QStringLiteral("widgetProviders"));
    widgetProviders->setMinimumSize(0, 0);
    widgetProvidersLayout = new QHBoxLayout(widgetProviders);
    widgetProvidersLayout->setObjectName(QStringLiteral("widgetProvidersLayout"));
    widgetProvidersLayout->setSpacing(0);
    widgetProvidersLayout->setContentsMargins(0, 10, 5, 0);
}

QPushButton* MainFormCommonUi::iconButton(QWidget* parent, const QString& name, const QSize& size,
                                          const QString& icon, const QSize& iconSize, bool flat)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFixedSize(size);
    button->setCursor(Qt::PointingHandCursor);
    button->setFlat(flat);
    button->setIcon(QIcon(icon));
    button->setIconSize(iconSize);
    return button;
}

// Without this the style's default gaps and margins would apply.
void MainFormCommonUi::clearSpacing(QLayout* layout)
{
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
}
