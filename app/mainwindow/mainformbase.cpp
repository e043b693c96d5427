/*
 * Holds what the main windows of the editions share: the content widget, the overlay on which
 * forms are stacked, the common widgets and the refreshing of payments and balance. A derived
 * constructor builds its tree in contentWidget, hands it to adoptForm, and then calls the place
 * methods, connectCommon and startRefreshTimer. Forms go through showView or pushView, which cover
 * the content with a blurred picture of itself, and closeViews or popView bring the content back.
 * Service and handler signals lead to the update methods, which read the current state afresh.
 */
#include "mainformbase.h"

#include "baseapplication.h"
#include "mainformcommonui.h"
#include "paymentrepository.h"
#include "paymentservice.h"
#include "pointerhover.h"
#include "printservice.h"
#include "update/checkversionprocess.h"

#include <common/abstracthandler.h>
#include <common/registry.h>
#include <common/userinfo.h>
#include <common/utillity.h>
#include <forms/transparentwidget.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/reportwidget.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCloseEvent>
#include <QEvent>
#include <QFile>
#include <QGraphicsBlurEffect>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QStackedWidget>

namespace {

// In milliseconds: the status column is read again ten seconds after its last update.
constexpr int RefreshInterval = 10000;

// An unreadable resource gives an empty string, and the window then appears without its own
// styling.
QString loadStyleSheet()
{
    QFile file(QStringLiteral(":/mainwindow/mainwindow.qss"));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

} // namespace

// The window's style sheet lives in a library the program links statically:
// its resources must be asked for by name.
static void initResources()
{
    // Q_INIT_RESOURCE cannot be used inside a namespace, which is why this function stands outside
    // the unnamed one above.
    Q_INIT_RESOURCE(mainwindow);
}

MainFormBase::MainFormBase(const QMetaObject& edition, QSharedPointer<BaseApplication> application,
                           QSharedPointer<PaymentRepository> paymentRepository,
                           QSharedPointer<PrintService> printService, QSharedPointer<PaymentService> paymentService,
                           QWidget* parent)
    : QWidget(parent)
    , m_edition(edition)
    , m_baseApplication(application)
    , m_paymentRepository(paymentRepository)
    , m_printService(printService)
    , m_paymentService(paymentService)
{
    // Has to come before loadStyleSheet, which opens a file from these resources.
    initResources();
    // Made before the content so that it goes first: the content then finds
    // it already detached.
    m_blurEffect = new QGraphicsBlurEffect(this);
    // Off in normal use; blurredPicture turns it on for the moment of the picture.
    m_blurEffect->setEnabled(false);
    m_blurEffect->setBlurRadius(10.0);
    m_blurEffect->setBlurHints(QGraphicsBlurEffect::BlurHints());

    m_contentWidget = new QWidget(this);
    m_contentWidget->setGraphicsEffect(m_blurEffect);
    // A plain QWidget needs this attribute to paint a background from a style sheet.
    m_contentWidget->setAttribute(Qt::WA_StyledBackground);
    m_contentWidget->setStyleSheet(loadStyleSheet());

    m_overlay = new TransparentWidget(this);
    m_overlay->hide();
    // The filter lets this window notice when the overlay hides itself.
    m_overlay->installEventFilter(this);

    // The window is placed after it is shown: a tile tinted where the pointer
    // stood before must not stay tinted.
    new PointerHover(this);
}

MainFormBase::~MainFormBase()
{
    // Deleted while this class's members still exist; left to the QWidget destructor, the overlay
    // and its forms would go after them.
    delete m_overlay;
}

// Puts the form in the place of the top one in the stack, whereas pushView lays it over the top
// one. The overlay is prepared first, so its picture is taken while the content is still shown.
void MainFormBase::showView(QWidget* widget, Qt::Alignment alignment)
{
    if (m_overlay->isHidden())
        prepareOverlay();
    m_overlay->replaceTopInStack(widget, alignment);
    m_contentWidget->hide();
    emit viewOpened();
}

// Clears the whole stack, not just the top form, and shows the content again. Outstanding print
// messages then open their notice anew, which hides the content once more.
void MainFormBase::closeViews()
{
    if (!m_overlay->isHidden())
        m_overlay->clearStack();
    m_contentWidget->show();
    // A receipt that was not printed stays in front until it has been read.
    if (!m_unprintedReceipts.isEmpty() || !m_settledChecks.isEmpty())
        showPrintNotice();
}

void MainFormBase::pushView(QWidget* widget, Qt::Alignment alignment)
{
    if (m_overlay->stackSize() == 0)
        prepareOverlay();
    m_overlay->addToStack(widget, alignment);
    // The content is hidden only if a form is really on the stack; otherwise the window would be
    // left empty.
    if (m_overlay->stackSize() > 0)
        m_contentWidget->hide();
    emit viewOpened();
}

// Removes one form wherever it lies in the stack. The content returns only when no other form is
// left.
void MainFormBase::popView(QWidget* widget)
{
    if (m_overlay->stackSize() > 0)
        m_overlay->removeFromStack(widget);
    if (m_overlay->stackSize() == 0)
        m_contentWidget->show();
}

QList<QWidget*> MainFormBase::views() const
{
    return m_overlay->stackWidgets();
}

QWidget* MainFormBase::todaysPayments() const
{
    return m_paymentStatusesWidget;
}

void MainFormBase::setWindowsAwaitingTheOperator(int count, const QString& takeKey)
{
    // Can be called before the status column has been placed; the call then has no effect.
    if (m_paymentStatusesWidget)
        m_paymentStatusesWidget->setWindowsAwaitingTheOperator(count, takeKey);
}

QWidget* MainFormBase::contentWidget() const
{
    return m_contentWidget;
}

// Keeps a plain pointer, so the derived window must own the form for as long as this base uses it.
// The window takes its minimum and starting size from the content, which therefore has to be set
// up by then.
void MainFormBase::adoptForm(MainFormCommonUi* ui)
{
    m_commonUi = ui;
    setMinimumSize(m_contentWidget->minimumSize());
    resize(m_contentWidget->size());
}

void MainFormBase::placeBalanceWidget()
{
    m_balanceWidget = new BalanceWidget(nullptr);
    m_commonUi->layoutBalance->addWidget(m_balanceWidget);
    connect(m_balanceWidget, &BalanceWidget::balanceClicked, this, &MainFormBase::showCashBoxOperations);
    // The figures are read again when the balance is opened, so what is revealed is current.
    connect(m_balanceWidget, &BalanceWidget::balanceOpened, this, &MainFormBase::updateBalanceWidget);
}

void MainFormBase::placeReportWidget()
{
    m_reportWidget = new ReportWidget(this);
    m_commonUi->reportLayout->addWidget(m_reportWidget);
    connect(m_reportWidget, &ReportWidget::showPaymentInfo, this, &MainFormBase::showPaymentInfo);
    connect(m_reportWidget, &ReportWidget::showEncashmentInfo, this, &MainFormBase::showEncashmentInfo);
    connect(m_reportWidget, &ReportWidget::showCashRefillInfo, this, &MainFormBase::showCashRefillInfo);
    connect(m_reportWidget, &ReportWidget::closeReport, this, &MainFormBase::showProviders);
}

void MainFormBase::placePaymentStatusesWidget()
{
    m_paymentStatusesWidget = new PaymentStatusesWidget(nullptr);
    m_commonUi->statusesLayout->addWidget(m_paymentStatusesWidget);
    connect(m_paymentStatusesWidget, &PaymentStatusesWidget::showPaymentInfo, this, &MainFormBase::showPaymentInfo);
    connect(m_paymentStatusesWidget, &PaymentStatusesWidget::showSettings, this, &MainFormBase::showSettings);
}

// Makes the connections that the editions share. It uses the adopted form's buttons and leads to
// methods that use the placed widgets, so it belongs after adoptForm and the place methods.
void MainFormBase::connectCommon()
{
    m_refreshTimer.setInterval(RefreshInterval);
    connect(&m_refreshTimer, &QTimer::timeout, this, &MainFormBase::updatePaymentStatusesWidget);
    connect(m_paymentService.data(), &PaymentService::paymentRegistered, this,
            &MainFormBase::updatePaymentStatusesWidget);
    // A run may have handed out cash or printed an order from the details
    // the history opened: its rows say so at once.
    connect(m_paymentService.data(), &PaymentService::paymentRegistered, this, &MainFormBase::reloadShownReport);
    connect(m_printService.data(), &PrintService::receiptNotPrinted, this, &MainFormBase::onReceiptNotPrinted);
    connect(m_paymentService.data(), &PaymentService::receiptNotRecorded, this, &MainFormBase::onReceiptNotPrinted);
    connect(m_printService.data(), &PrintService::fiscalCheckSettled, this, &MainFormBase::onFiscalCheckSettled);
    // A print ends once the payment service recorded a due document that
    // came out as printed.
    connect(m_printService.data(), &PrintService::printingChanged, this, &MainFormBase::followPrinting);
    connect(m_commonUi->paymentReport, &QPushButton::clicked, this, &MainFormBase::showPaymentReport);
    connect(m_commonUi->cashReport, &QPushButton::clicked, this, &MainFormBase::showCashReport);
    connect(m_commonUi->refreshButton, &QPushButton::clicked, this, &MainFormBase::updateProviderList);
    connect(m_baseApplication.data(), &BaseApplication::balanceChanged, this, &MainFormBase::updateBalanceWidget);
    // The rows and the notices tell at once when the gateway stops answering
    // or answers again, and whatever the handler moves.
    m_changeRefresh.setSingleShot(true);
    // With no delay the timer fires once control is back in the event loop, and starting it again
    // while it waits does not add a second shot. Five paymentsChanged signals in a row thus cause
    // one refresh, not five.
    m_changeRefresh.setInterval(0);
    connect(&m_changeRefresh, &QTimer::timeout, this, &MainFormBase::updatePaymentStatusesWidget);
    // A program without a registered handler still works; it just gets no prompt news from the
    // gateway and relies on the other refreshes.
    if (const QSharedPointer<AbstractHandler> gate = Registry::handler()) {
        connect(gate.data(), &AbstractHandler::gatewayReachabilityChanged, this,
                &MainFormBase::updatePaymentStatusesWidget);
        connect(gate.data(), &AbstractHandler::paymentsChanged, this, &MainFormBase::refreshSoon);
        connect(gate.data(), &AbstractHandler::paymentRefused, this, &MainFormBase::refreshSoon);
    }
}

void MainFormBase::refreshSoon()
{
    m_changeRefresh.start();
}

void MainFormBase::startRefreshTimer()
{
    m_refreshTimer.start();
}

// Looks the text up under the edition's class name, so each edition can have its own wording for a
// text written here.
QString MainFormBase::editionText(const char* text) const
{
    return MainFormCommonUi::editionText(translationContext(), text);
}

const char* MainFormBase::translationContext() const
{
    return m_edition.className();
}

// Page 0 is the workspace and page 1 the reports; the report methods below turn to 1.
void MainFormBase::showProviders()
{
    m_commonUi->pages->setCurrentIndex(0);
}

void MainFormBase::showPaymentReport()
{
    m_reportWidget->prepareToShow(ReportWidget::PaymentsReport);
    m_commonUi->pages->setCurrentIndex(1);
    // The keyboard goes with the page: Escape leaves it.
    m_reportWidget->setFocus(Qt::OtherFocusReason);
}

void MainFormBase::showCashReport()
{
    // The cash box form can ask for this report while it is open, and the report would otherwise
    // stay hidden behind it.
    closeViews();
    m_reportWidget->prepareToShow(ReportWidget::CashReport);
    m_commonUi->pages->setCurrentIndex(1);
    m_reportWidget->setFocus(Qt::OtherFocusReason);
}

// A report that is not in front needs no reload, as it is prepared anew each time it is shown.
void MainFormBase::reloadShownReport()
{
    if (m_commonUi->pages->currentWidget() == m_commonUi->reports)
        m_reportWidget->reload();
}

// Shows the same figures in the balance widget and in the window title. What is available includes
// the overdraft: a balance of 100 with an overdraft of 50 gives 150.
void MainFormBase::updateBalanceWidget()
{
    const BalanceInfo figures = m_baseApplication->balance();
    const int currency = figures.currencyId;
    const double available = figures.balance + figures.overdraft;
    const double cash = figures.amountInCashBox;
    m_balanceWidget->setBalance(currency, available, figures.balanceRead, cash, figures.amountInCashBoxRead);

    // Without an active user the title shows an empty name and the number 0.
    const UserInfo* user = m_baseApplication->activeUser();
    // The values go in with a single call to arg, so a percent sign and digit inside a user's name
    // is not taken for a placeholder.
    const QString title = editionText(QT_TR_NOOP("\"Brivane\" client version %1 - Operator: %2 (%3)"))
                              .arg(QString::fromLatin1(CheckVersionProcess::CurrentVersion),
                                   user ? user->userName : QString(), QString::number(user ? user->userId : 0));
    const QString unread = editionText(QT_TR_NOOP("could not be read"));
    // A figure that could not be read is said to be so instead of appearing as a number, and each
    // of the two is judged separately.
    const QString suffix =
        QStringLiteral("  / %1: %2 / %3: %4 /")
            .arg(editionText(QT_TR_NOOP("Available")),
                 figures.balanceRead ? Utillity::currencyToString(currency, available, true, false) : unread,
                 editionText(QT_TR_NOOP("In cashbox")),
                 figures.amountInCashBoxRead ? Utillity::currencyToString(currency, cash, true, false) : unread);
    setWindowTitle(title + suffix);
}

// Reads everything the status column shows, on the timer and after events alike. The timer is
// stopped first and started at the end, so a slow read cannot be followed at once by the next. An
// event also moves the periodic refresh: an update 7 seconds into the interval puts the next one
// at about 17.
void MainFormBase::updatePaymentStatusesWidget()
{
    m_refreshTimer.stop();
    FindedPaymentList payments;
    // A failed read is marked as such, so that it does not look like a day without payments.
    if (m_paymentRepository->paymentStatusList(payments))
        m_paymentStatusesWidget->updatePaymentStatusWidgets(payments);
    else
        m_paymentStatusesWidget->setPaymentsUnread();
    m_paymentStatusesWidget->setOpenMatters(m_paymentRepository->openMatters());
    const QSharedPointer<AbstractHandler> gate = Registry::handler();
    // Without a handler the gateway counts as reachable. The waiting payments and the HTTP status
    // are asked for only when it is not.
    const bool unreachable = gate && !gate->isGatewayReachable();
    m_paymentStatusesWidget->setGatewayUnreachable(
        unreachable, unreachable ? m_paymentRepository->paymentsWaitingToBeSent() : QList<WaitingPayments>(),
        unreachable ? gate->unreachedHttpStatus() : 0);
    m_paymentStatusesWidget->setHeldOperators(m_paymentRepository->heldOperators());
    m_paymentStatusesWidget->setPaymentsInFlight(m_paymentRepository->paymentsInFlight());
    m_refreshTimer.start();
}

void MainFormBase::resizeEvent(QResizeEvent* event)
{
    // The content is not in a layout, so it has to follow the window's size by hand.
    m_contentWidget->resize(event->size());
    // The stack stays shown while its picture is renewed: hidden, even for a
    // moment, it would take the keyboard from the form on it.
    if (!m_overlay->isHidden()) {
        m_overlay->setFixedSize(size());
        m_overlay->setBg(blurredPicture());
    }
    event->accept();
}

void MainFormBase::closeEvent(QCloseEvent* event)
{
    // The close is refused every time; the window goes only when the operator confirms it.
    event->ignore();
    showLogoutWidget();
}

void MainFormBase::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QWidget::changeEvent(event);
}

bool MainFormBase::eventFilter(QObject* watched, QEvent* event)
{
    // The stack hides itself when its last form goes, also when the form
    // deleted itself: the window's content must not stay hidden then.
    if (watched == m_overlay && event->type() == QEvent::Hide && m_overlay->stackSize() == 0) {
        m_contentWidget->show();
        emit formsClosed();
    }
    // The event is only observed here and still reaches the overlay.
    return QWidget::eventFilter(watched, event);
}

// Lets Enter press the focused button of the workspace. Buttons on the overlay's forms are not
// inside the content widget and keep their own handling.
void MainFormBase::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        auto* button = qobject_cast<QAbstractButton*>(QApplication::focusWidget());
        if (button && m_contentWidget->isVisible() && m_contentWidget->isAncestorOf(button)) {
            // On a disabled button the key is used up without a click.
            if (button->isEnabled())
                button->click();
            event->accept();
            return;
        }
    }
    QWidget::keyPressEvent(event);
}

// Must run before the content is hidden. Raising puts the overlay above the content, which is its
// sibling in this window.
void MainFormBase::prepareOverlay()
{
    m_overlay->setFixedSize(width(), height());
    m_overlay->setBg(blurredPicture());
    m_overlay->show();
    m_overlay->raise();
}

// Grabbing draws the content through its effect. The effect is switched off again straight away,
// so ordinary repaints are neither blurred nor slowed.
QPixmap MainFormBase::blurredPicture()
{
    m_blurEffect->setEnabled(true);
    const QPixmap picture = m_contentWidget->grab();
    m_blurEffect->setEnabled(false);
    return picture;
}
