// The error, blocking and question windows, the one-time password window and
// the settings form during sign-in.

#include "starter.h"

#include "disposablecodewindow.h"

#include "defaultlog.h"
#include "popupwindowmanager.h"
#include "signin/authorizationprocess.h"

#include <common/abstracthandler.h>
#include <common/abstractsetting.h>
#include <common/registry.h>
#include <forms/dialogwidget.h>
#include <frontpanel/settingswidget.h>

#include <QLabel>
#include <QPixmap>
#include <QTimer>

namespace {

constexpr int QuitDelay = 100;

// Texts in these windows may come from the gateway: always plain text.
DialogWidget* createErrorWindow(const QString& title, const QString& text)
{
    auto* window = new DialogWidget;
    window->setIcon(QPixmap(QStringLiteral(":/error.png")));
    window->setFixedWidth(700);
    window->getTextLabel()->setTextFormat(Qt::PlainText);
    window->getTextLabel()->setWordWrap(true);
    window->setTitle(title);
    window->setText(text);
    window->setRightButtonVisible(false);
    window->setCloseButtonVisible(false);
    window->adjustSize();
    return window;
}

} // namespace

void Starter::onRequestResultError(RequestResultCode::CodeId code, QString message)
{
    switch (code) {
    case RequestResultCode::Success:
    case RequestResultCode::NeedDisposableCode:
        return;
    case RequestResultCode::NetworkError:
    case RequestResultCode::TemporaryError:
        showErrorInfoWindow(message);
        return;
    case RequestResultCode::WrongSignature:
    case RequestResultCode::AuthorizationError:
    case RequestResultCode::AccessDenied:
        // At sign-in the gateway refused what the operator typed (login,
        // password, point or key): the form is ready for another try.
        if (m_authorizationProcess && m_authorizationProcess->isActive()) {
            showErrorInfoWindow(message, tr("Sing in error"));
            return;
        }
        showBlockingWindow(message);
        return;
    default:
        showBlockingWindow(message);
        return;
    }
}

void Starter::onPaymentResultError(PaymentResultCode::CodeId code, QString message)
{
    switch (code) {
    case PaymentResultCode::ProviderNotFound:
    case PaymentResultCode::AmountOutOfLimits:
    case PaymentResultCode::ProviderDisabled:
    case PaymentResultCode::WrongCommission:
        showUpdateProviderWindow(message);
        return;
    default:
        showErrorInfoWindow(message);
        return;
    }
}

void Starter::onAskDisposableCode(DisposableCodeResultCode::CodeId code)
{
    if (code != DisposableCodeResultCode::CodeRequested) {
        showBlockingWindow(DisposableCodeResultCode::getCodeDescription(code));
        return;
    }
    int result = DialogWidget::CloseResult;
    PopupWindowManager::execPopup(new DisposableCodeWindow, true, &result);
    const QSharedPointer<AbstractHandler> gate = Registry::handler();
    switch (result) {
    case DialogWidget::MainButtonResult:
        if (gate)
            gate->sendDisposableCode(DisposableCodeWindow::lastCode);
        break;
    case DialogWidget::LeftButtonResult:
        if (gate)
            gate->requestDisposableCode();
        break;
    default:
        QTimer::singleShot(QuitDelay, this, &Starter::quit);
        break;
    }
}

void Starter::showErrorInfoWindow(QString message, QString title)
{
    if (m_errorWindowOpen)
        return;
    m_errorWindowOpen = true;
    DialogWidget* window = createErrorWindow(title.isEmpty() ? tr("Error") : title, message);
    window->setButtonText(tr("Close"));
    window->setCancelButton(BaseWidget::CancelButton::Main);
    window->setLeftButtonVisible(false);
    PopupWindowManager::execPopup(window, false, nullptr);
    m_errorWindowOpen = false;
}

void Starter::showBlockingWindow(QString message)
{
    if (m_blockingWindowOpen)
        return;
    m_blockingWindowOpen = true;
    DialogWidget* window =
        createErrorWindow(tr("Error"), message + QLatin1Char('\n') + tr("Contact with manager for details"));
    window->setButtonText(tr("Quit program"));
    window->setLeftButtonVisible(false);
    PopupWindowManager::execPopup(window, true, nullptr);
    QTimer::singleShot(QuitDelay, this, &Starter::quit);
    m_blockingWindowOpen = false;
}

void Starter::showUpdateProviderWindow(QString message)
{
    if (m_errorWindowOpen)
        return;
    m_errorWindowOpen = true;
    DialogWidget* window = createErrorWindow(
        tr("Error"), message + QLatin1Char('\n') + tr("Need to update providers information. Update now?"));
    window->setButtonText(tr("Yes"));
    window->setLeftButtonText(tr("No"));
    window->setLeftButtonVisible(true);
    window->setCancelButton(BaseWidget::CancelButton::Left);
    int result = DialogWidget::CloseResult;
    PopupWindowManager::execPopup(window, true, &result);
    if (const QSharedPointer<AbstractSetting> config = Registry::settings())
        config->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("1"));
    if (result == DialogWidget::MainButtonResult)
        QTimer::singleShot(QuitDelay, this, &Starter::startUpdateProviders);
    m_errorWindowOpen = false;
}

void Starter::showShortSettings()
{
    if (m_shortSettings || !m_popupWindowManager)
        return;
    auto* form = new SettingsWidget(false);
    m_shortSettings = form;
    if (!connect(form, SIGNAL(closeSettings()), this, SLOT(closeSettings())))
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The settings form can not be closed"));
    m_popupWindowManager->pushView(form, Qt::AlignCenter);
}

void Starter::closeSettings()
{
    if (m_popupWindowManager && m_shortSettings)
        m_popupWindowManager->popView(m_shortSettings);
    m_shortSettings = nullptr;
}
