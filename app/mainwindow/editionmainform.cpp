/*
 * Assembles the firm editions' window from the shared base and an Edition value that supplies what
 * differs between firms. The constructor builds the widget tree, places the balance, provider,
 * report and status widgets in it, connects them and then fills them once. Provider data is pulled
 * through the edition's callbacks, and a clicked provider goes on to startPayment of the base.
 */
#include "editionmainform.h"

#include "editionmainformui.h"

#include <common/abstractsetting.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/providerswidget.h>

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>
#include <QStackedWidget>

namespace {
constexpr int LogoSize = 200;
}

EditionMainForm::EditionMainForm(const QMetaObject& window, QSharedPointer<BaseApplication> application,
                                 Edition edition, QSharedPointer<PaymentRepository> paymentRepository,
                                 QSharedPointer<PrintService> printService,
                                 QSharedPointer<PaymentService> paymentService, QWidget* parent)
    : MainFormBase(window, application, paymentRepository, printService, paymentService, parent)
    , m_ui(new EditionMainFormUi)
    , m_edition(std::move(edition))
{
    m_ui->setupUi(contentWidget(), QString::fromLatin1(translationContext()));
    // The base's place methods and connectCommon work through the form adopted here, so this has
    // to come before them.
    adoptForm(m_ui.get());

    m_ui->velmontLogo->setFixedWidth(LogoSize);
    loadLogo();

    placeBalanceWidget();
    m_providersWidget = new ProvidersWidget(nullptr);
    m_ui->widgetProvidersLayout->addWidget(m_providersWidget);
    connect(m_providersWidget, &ProvidersWidget::providerClicked, this, &EditionMainForm::startPayment);
    placeReportWidget();
    placePaymentStatusesWidget();
    connectCommon();

    // The first fill needs the widgets placed above, since these methods use them without a check.
    updatePaymentStatusesWidget();
    updateBalanceWidget();
    updateProvidersWidget();
    m_paymentStatusesWidget->setStatusesLoaded();
    m_ui->stackedWidget->setCurrentIndex(0);
    retranslate();
    startRefreshTimer();
}

EditionMainForm::~EditionMainForm() = default;

void EditionMainForm::startProviderListUpdate()
{
    m_edition.updateProviderList();
}

// Runs at the end of construction and again on each language change. The balance is updated too
// because the window title holds translated words.
void EditionMainForm::retranslate()
{
    m_ui->retranslateUi(translationContext());
    m_paymentStatusesWidget->retranslate();
    updateBalanceWidget();
    m_balanceWidget->retranslate();
}

void EditionMainForm::resizeEvent(QResizeEvent* event)
{
    // The status column takes a quarter of the new width, rounded down: 1366 pixels give 341.
    m_ui->statusesPlace->setFixedWidth(event->size().width() / 4);
    MainFormBase::resizeEvent(event);
}

void EditionMainForm::updateProvidersWidget()
{
    // The providers widget replaces its list: each provider stays listed once.
    m_providersWidget->addProviderList(m_edition.providerList());
}

void EditionMainForm::loadLogo()
{
    QString path = m_edition.builtInLogo;
    // Without registered settings the built-in picture stays chosen.
    const QSharedPointer<AbstractSetting> settings = Registry::settings();
    if (settings) {
        // An empty setting names the folder itself: the built-in picture then.
        const QString file = Utillity::getWritablePath() + settings->getValue(m_edition.logoSetting);
        if (QFileInfo(file).isFile())
            path = file;
    }
    const QPixmap logo(path);
    // Fits the picture into a 200 pixel square without distorting it, enlarging small ones as
    // well: 400 by 100 becomes 200 by 50, and 100 by 50 becomes 200 by 100.
    m_ui->velmontLogo->setPixmap(
        logo.scaled(LogoSize, LogoSize, Qt::KeepAspectRatio, Qt::SmoothTransformation));
}
