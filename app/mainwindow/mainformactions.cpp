// The operator's actions of the main windows.

#include "mainformbase.h"

#include "baseapplication.h"
#include "defaultlog.h"
#include "paymentrepository.h"
#include "paymentservice.h"
#include "printservice.h"

#include <common/abstractsetting.h>
#include <common/registry.h>
#include <forms/dialogwidget.h>
#include <frontpanel/cashboxoperations.h>
#include <frontpanel/copycheckconfirm.h>
#include <frontpanel/paymenttooltip.h>
#include <frontpanel/settingswidget.h>

#include <QLabel>
#include <QPixmap>

// The lambda here and in the similar methods below captures by reference, so callService must run
// it before it returns; it cannot be kept for later.
void MainFormBase::startPayment(Provider provider)
{
    callService([&] { m_paymentService->startPayment(provider); });
}

void MainFormBase::startReturnPayment(qlonglong paymentId, int userId)
{
    callService([&] { m_paymentService->returnPayment(paymentId, userId); });
}

void MainFormBase::startRetryPayment(qlonglong paymentId, int userId)
{
    callService([&] { m_paymentService->retryPayment(paymentId, userId); });
}

void MainFormBase::startDuplicatePayment(qlonglong paymentId, int userId)
{
    callService([&] { m_paymentService->duplicatePayment(paymentId, userId); });
}

// Asks which kind of copy is wanted only when a fiscal one is possible. Otherwise the plain copy
// is made at once, with fiscal false.
void MainFormBase::startMakeCheckCopy(qlonglong paymentId, int userId)
{
    if (!m_paymentService->canMakeFiscalCopy(paymentId, userId)) {
        makeCheckCopy(paymentId, userId, false);
        return;
    }
    auto* confirm = new CopyCheckConfirm();
    confirm->init(paymentId, userId);
    connect(confirm, &BaseWidget::closeButtonClicked, this, &MainFormBase::closeViews);
    // The confirmation sends back the payment, the user and the choice, and makeCheckCopy carries
    // on from there.
    connect(confirm, &CopyCheckConfirm::copyCheck, this, &MainFormBase::makeCheckCopy);
    showView(confirm, Qt::AlignCenter);
}

// Reached directly from startMakeCheckCopy or by the answer to its confirmation. On success the
// open views are closed.
void MainFormBase::makeCheckCopy(qlonglong paymentId, int userId, bool fiscal)
{
    // The process manager's refusals come through the copy as well.
    try {
        m_paymentService->makeCheckCopy(paymentId, userId, fiscal);
    } catch (const DefaultException& e) {
        showErrorMessage(e.message());
        // Leaving here keeps the error on screen: closeViews below would clear it away with the
        // rest of the stack.
        return;
    }
    closeViews();
}

void MainFormBase::startHandOutPayOut(qlonglong paymentId, int userId)
{
    callService([&] { m_paymentService->handOutPayOut(paymentId, userId); });
}

void MainFormBase::startPrintCashOutOrder(qlonglong paymentId, int userId)
{
    // A pay-out's copy is its cash-out order, never fiscal: nothing to ask.
    // Its scheme's forms take the place of the details.
    callService([&] { m_paymentService->makeCheckCopy(paymentId, userId, false); });
}

void MainFormBase::startPrintDueReceipt(qlonglong paymentId, int userId)
{
    // The payment's own receipt: fiscal as its run would have printed it, so
    // nothing to ask.
    callService([&] { m_paymentService->printDueReceipt(paymentId, userId); });
}

// The details are closed first, then the payment's state is refreshed, and only then is the status
// column read again, so that it shows the refreshed state.
void MainFormBase::updatePaymentState(qlonglong paymentId, int userId)
{
    closeViews();
    m_paymentRepository->refreshPaymentState(paymentId, userId);
    updatePaymentStatusesWidget();
}

// Shows one payment's details and ties each action offered there to its method in this class. The
// form knows nothing of the services; it sends a signal with the payment and the user, and the
// window does the work.
void MainFormBase::showPaymentInfo(qlonglong paymentId, int userId)
{
    auto* details = new PaymentTooltip(nullptr);
    details->setPayment(m_paymentRepository->paymentDetails(paymentId, userId));
    connect(details, &PaymentTooltip::closeTooltip, this, &MainFormBase::closeViews);
    connect(details, &PaymentTooltip::retryPayment, this, &MainFormBase::startRetryPayment);
    connect(details, &PaymentTooltip::duplicatePayment, this, &MainFormBase::startDuplicatePayment);
    connect(details, &PaymentTooltip::makeCheckCopy, this, &MainFormBase::startMakeCheckCopy);
    connect(details, &PaymentTooltip::returnPayment, this, &MainFormBase::startReturnPayment);
    connect(details, &PaymentTooltip::updatePaymentState, this, &MainFormBase::updatePaymentState);
    connect(details, &PaymentTooltip::handOutPayOut, this, &MainFormBase::startHandOutPayOut);
    connect(details, &PaymentTooltip::printCashOutOrder, this, &MainFormBase::startPrintCashOutOrder);
    connect(details, &PaymentTooltip::printDueReceipt, this, &MainFormBase::startPrintDueReceipt);
    showView(details, Qt::AlignCenter);
}

// Uses the same details form as a payment, but filled from a cash operation's number and connected
// just for closing and printing.
void MainFormBase::showEncashmentInfo(qlonglong operationId)
{
    auto* details = new PaymentTooltip(nullptr);
    details->setEncashment(operationId);
    connect(details, &PaymentTooltip::closeTooltip, this, &MainFormBase::closeViews);
    connect(details, &PaymentTooltip::printText, this, &MainFormBase::printReceipt);
    showView(details, Qt::AlignCenter);
}

void MainFormBase::showCashRefillInfo(qlonglong operationId)
{
    auto* details = new PaymentTooltip(nullptr);
    details->setCashRefill(operationId);
    connect(details, &PaymentTooltip::closeTooltip, this, &MainFormBase::closeViews);
    connect(details, &PaymentTooltip::printText, this, &MainFormBase::printReceipt);
    showView(details, Qt::AlignCenter);
}

void MainFormBase::showSettings()
{
    auto* settings = new SettingsWidget(true, nullptr);
    connect(settings, &SettingsWidget::closeSettings, this, &MainFormBase::closeViews);
    showView(settings, Qt::AlignTop | Qt::AlignHCenter);
}

// Opens the cash box form and connects it to the window. One balanceChanged signal sets off three
// steps in turn: the application's balance, the balance widget with the window title, and the
// report.
void MainFormBase::showCashBoxOperations()
{
    auto* form = new CashBoxOperations(nullptr);
    connect(form, &CashBoxOperations::hideForm, this, &MainFormBase::closeViews);
    // The new cash shows at once, not with the next periodic refresh.
    connect(form, &CashBoxOperations::balanceChanged, m_baseApplication.data(), &BaseApplication::updateBalance);
    // Qt calls slots in the order they were connected, so the application's updateBalance comes
    // before this method reads the balance. Swapping the two connections would show the older
    // figures first.
    connect(form, &CashBoxOperations::balanceChanged, this, &MainFormBase::updateBalanceWidget);
    // Does nothing unless the reports page is the one in front.
    connect(form, &CashBoxOperations::balanceChanged, this, &MainFormBase::reloadShownReport);
    connect(form, &CashBoxOperations::needPrint, this, &MainFormBase::printReceipt);
    connect(form, &CashBoxOperations::showError, this, &MainFormBase::showErrorMessage);
    // showCashReport closes the open views itself, so this form does not stay over the report.
    connect(form, &CashBoxOperations::showCashReport, this, &MainFormBase::showCashReport);
    showView(form, Qt::AlignTop | Qt::AlignHCenter);
}

// Asks first; the update starts only after "Yes". The work itself is left to
// startProviderListUpdate, which the edition's window overrides.
void MainFormBase::updateProviderList()
{
    DialogWidget* dialog =
        createQuestion(editionText(QT_TR_NOOP("Update providers")),
                       editionText(QT_TR_NOOP("Do you really want to update providers information?")));
    // The guarded pointer turns null if the dialog is deleted before its button's handler uses it;
    // a plain pointer would dangle.
    const QPointer<DialogWidget> confirmation(dialog);
    connect(dialog, &BaseWidget::buttonClicked, this, [this, confirmation] {
        // The next start fetches the list again as well.
        const QSharedPointer<AbstractSetting> settings = Registry::settings();
        if (settings)
            settings->storeValue(SettingKey::UpdateProvidersAtStart, QString::number(1));
        startProviderListUpdate();
        // Takes away just the confirmation, so a view that the update has put up meanwhile is not
        // closed with it.
        popView(confirmation);
    });
    connect(dialog, &BaseWidget::secondButtonClicked, this, &MainFormBase::closeViews);
    showView(dialog, Qt::AlignCenter);
}

// Also the answer to closing the window: closeEvent refuses the close and comes here, so the
// program is left through "Yes".
void MainFormBase::showLogoutWidget()
{
    DialogWidget* dialog =
        createQuestion(editionText(QT_TR_NOOP("Logout")), editionText(QT_TR_NOOP("Do you really want to quit?")));
    connect(dialog, &BaseWidget::buttonClicked, this, &MainFormBase::closeWindow);
    // "No" takes away the confirmation it belongs to, also when a later one
    // was laid over it.
    const QPointer<DialogWidget> confirmation(dialog);
    connect(dialog, &BaseWidget::secondButtonClicked, this, [this, confirmation] { popView(confirmation); });
    // Pushed on top rather than shown in place of the top view: a form that was open is still
    // there after "No".
    pushView(dialog, Qt::AlignCenter);
}

// Writes the message to the log and then shows it in place of the top view. The text is passed by
// value, so it does not depend on the sender's copy.
void MainFormBase::showErrorMessage(QString errorText)
{
    // The log entry carries the edition's class name, not this base's: for the Dravik window it
    // reads "void DravikMainForm::showErrorMessage(const QString&)".
    const QByteArray signature = QByteArray("void ") + translationContext() + "::showErrorMessage(const QString&)";
    defaultLog.error(signature.constData(), errorText);
    DialogWidget* dialog = createDialog(editionText(QT_TR_NOOP("Error")), errorText);
    dialog->setButtonText(editionText(QT_TR_NOOP("Close")));
    dialog->setCancelButton(BaseWidget::CancelButton::Main);
    connect(dialog, &BaseWidget::buttonClicked, this, &MainFormBase::closeViews);
    showView(dialog, Qt::AlignCenter);
}

void MainFormBase::printReceipt(PrintablePaymentReceipt receipt)
{
    m_printService->printReceipt(receipt);
}

// Serves two signals, a receipt that was not printed and one that was not recorded. Messages
// gather in the list until the operator closes the notice, so a second failure does not push out
// the first.
void MainFormBase::onReceiptNotPrinted(QString message)
{
    m_unprintedReceipts << message;
    showPrintNotice();
}

void MainFormBase::onFiscalCheckSettled(QString message)
{
    m_settledChecks << message;
    // The status column is brought up to date before the notice appears over it.
    updatePaymentStatusesWidget();
    showPrintNotice();
}

// Called when printing changes. Renews the status column and refills any payment details that are
// open, so that they do not keep an outdated state.
void MainFormBase::followPrinting()
{
    updatePaymentStatusesWidget();
    for (QWidget* view : views()) {
        auto* details = qobject_cast<PaymentTooltip*>(view);
        // The cast gives null for other kinds of forms, and details without a positive payment
        // number are left as they are.
        if (details && details->paymentId() > 0)
            details->setPayment(m_paymentRepository->paymentDetails(details->paymentId(), details->userId()));
    }
}

// An unprinted receipt takes precedence: one unprinted receipt together with two settled checks
// still gives the title "Not printed".
QString MainFormBase::printNoticeTitle() const
{
    return m_unprintedReceipts.isEmpty() ? editionText(QT_TR_NOOP("Fiscal check"))
                                         : editionText(QT_TR_NOOP("Not printed"));
}

// Keeps a single notice for both lists. The unprinted receipts come first, then the settled
// checks, one message to a line.
void MainFormBase::showPrintNotice()
{
    const QString text = (m_unprintedReceipts + m_settledChecks).join(QLatin1Char('\n'));
    // The notice counts as open only while it is in the overlay's stack. If it is, it takes the
    // new text in place; if closeViews has cleared it away, a new one is made below.
    if (m_printNotice && views().contains(m_printNotice)) {
        m_printNotice->setTitle(printNoticeTitle());
        m_printNotice->setText(text);
        return;
    }
    DialogWidget* notice = createDialog(printNoticeTitle(), text);
    notice->setObjectName(QStringLiteral("printNotice"));
    notice->setEnableClose(false);
    notice->setButtonText(editionText(QT_TR_NOOP("Close")));
    notice->setCancelButton(BaseWidget::CancelButton::Main);
    m_printNotice = notice;
    const QPointer<DialogWidget> shown(notice);
    connect(notice, &BaseWidget::buttonClicked, this, [this, shown] {
        // Closing the notice with its button marks the messages as read. While either list holds
        // something, closeViews brings the notice back.
        m_unprintedReceipts.clear();
        m_settledChecks.clear();
        popView(shown);
    });
    // Laid over whatever is open, so a form the operator is working in stays underneath.
    pushView(notice, Qt::AlignCenter);
}

// The common base of the window's messages: an error picture and the side, close and second
// buttons hidden, which leaves the main button to the caller. createQuestion starts from this and
// changes what it needs.
DialogWidget* MainFormBase::createDialog(const QString& title, const QString& text)
{
    auto* dialog = new DialogWidget(nullptr);
    dialog->setFixedWidth(700);
    dialog->setTitle(title);
    // Messages may carry outside text: never read as markup.
    dialog->getTextLabel()->setTextFormat(Qt::PlainText);
    dialog->setText(text);
    dialog->setIcon(QPixmap(QStringLiteral(":/error.png")));
    dialog->setLeftButtonVisible(false);
    dialog->setRightButtonVisible(false);
    dialog->setCloseButtonVisible(false);
    dialog->setSecondButtonVisible(false);
    return dialog;
}

DialogWidget* MainFormBase::createQuestion(const QString& title, const QString& text)
{
    DialogWidget* question = createDialog(title, text);
    question->setIcon(QPixmap(QStringLiteral(":/question.png")));
    question->setEnableClose(false);
    question->setSecondButtonVisible(true);
    question->setButtonText(editionText(QT_TR_NOOP("Yes")));
    question->setSecondButtonText(editionText(QT_TR_NOOP("No")));
    // Here "No" is the cancelling answer, while the single-button messages name their main button.
    question->setCancelButton(BaseWidget::CancelButton::Second);
    return question;
}
