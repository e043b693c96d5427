// The error, blocking and question windows, the one-time password window and
// the settings form during sign-in.

#include "starter.h"

#include "disposablecodewindow.h"

#include "defaultlog.h"
#include "operationflowmanager.h"
#include "popupwindowmanager.h"
#include "signin/authorizationprocess.h"

#include <common/abstractdb.h>
#include <common/abstracthandler.h>
#include <common/abstractsetting.h>
#include <common/heldoperator.h>
#include <common/registry.h>
#include <forms/dialogwidget.h>
#include <frontpanel/paymentname.h>
#include <frontpanel/paymentrefusal.h>
#include <frontpanel/settingswidget.h>
#include <operationflow/abstractpaymentprocess.h>

#include <QKeyEvent>
#include <QLabel>
#include <QPixmap>
#include <QTimer>

#include <utility>

namespace {

constexpr int QuitDelay = 100;

// The title of the window saying the signed-in operator is held back.
QString operatorRefusedTitle()
{
    return Starter::tr("Operator refused");
}

// What the windows passing the gate speak of: a later window about the same
// thing takes the place of one waiting, or the words of the one open.
namespace Subject {

QString oneTimeCode()
{
    return QStringLiteral("one-time code");
}

QString operatorHeld()
{
    return QStringLiteral("operator held");
}

QString providerUpdate()
{
    return QStringLiteral("provider update");
}

QString requestError(RequestResultCode::CodeId code)
{
    return QStringLiteral("request error %1").arg(int(code));
}

QString paymentError(PaymentResultCode::CodeId code)
{
    return QStringLiteral("payment error %1").arg(int(code));
}

QString refusal(qlonglong ptId, qint32 userId)
{
    return QStringLiteral("refusal of payment %1 of operator %2").arg(ptId).arg(userId);
}

} // namespace Subject

// What the operator takes a window raised on its own for, as its note says.
QString toEnterThePassword()
{
    return Starter::tr("To enter the password");
}

QString toAnswer()
{
    return Starter::tr("To answer");
}

QString toTurnToIt()
{
    return Starter::tr("To turn to this window");
}

// The gateway refused at sign-in or registration what the operator typed:
// the program's words, naming the fields as the sign-in form does, then the
// gateway's own, which may call them otherwise.
QString signInRefusal(RequestResultCode::CodeId code, const QString& message)
{
    QString text;
    switch (code) {
    case RequestResultCode::WrongSignature:
        text = Starter::tr("The gateway did not accept the signature of the request: check the path to key.");
        break;
    case RequestResultCode::AccessDenied:
        text = Starter::tr("The gateway denies access to this operator or to this point number.");
        break;
    default:
        text = Starter::tr("The gateway did not accept the login, the password or the point number, or the operator "
                           "is blocked. Check them and try again.");
        break;
    }
    if (!message.isEmpty() && message != RequestResultCode::getCodeDescription(code))
        text += QLatin1Char('\n') + Starter::tr("The gateway's answer: %1").arg(message);
    return text;
}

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

// Gives the open window the words of the latest error. The same words once
// more change nothing: a repeated error does not come to the front again.
void retell(DialogWidget* window, const QString& title, const QString& text)
{
    if (window->title() == title && window->text() == text)
        return;
    window->setTitle(title);
    window->setText(text);
    PopupWindowManager::presentPopup(window);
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
        m_windowGate.pass(Subject::requestError(code), [this, code, message] {
            showErrorOf(Subject::requestError(code), message, QString());
        });
        return;
    case RequestResultCode::WrongSignature:
    case RequestResultCode::AuthorizationError:
    case RequestResultCode::AccessDenied:
        // At sign-in the gateway refused what the operator typed (login,
        // password, point or key): the form is ready for another try.
        if (m_authorizationProcess && m_authorizationProcess->isActive()) {
            showErrorInfoWindow(signInRefusal(code, message), tr("Sing in error"));
            return;
        }
        break;
    default:
        break;
    }
    // The handler has put the operator on its exclusion list: in the main
    // window the program goes on and his payments wait for the gateway to
    // accept him again, as the notice above today's payments says.
    if (m_mainWindow) {
        m_windowGate.pass(Subject::operatorHeld(), [this, code, message] { showOperatorHeld(code, message); });
        return;
    }
    showBlockingWindow(message);
}

void Starter::onPaymentRefused(qlonglong ptId, qint32 userId)
{
    const auto process = m_processManager
                             ? m_processManager->currentProcess().dynamicCast<AbstractPaymentProcess>()
                             : QSharedPointer<AbstractPaymentProcess>();
    if (process && process->carriesPayment(ptId, userId))
        return;
    m_windowGate.pass(Subject::refusal(ptId, userId), [this, ptId, userId] { showRefusal(ptId, userId); });
}

void Starter::showRefusal(qlonglong ptId, qint32 userId)
{
    const PaymentRefusal refusal = PaymentRefusal::read(Registry::database().data(), ptId, userId);
    // Returned or repeated while the window waited.
    if (!refusal.isOpen())
        return;
    QString text = tr("The gateway refused payment %1. It is named above today's payments until its money is "
                      "returned to the customer or it is repeated.")
                       .arg(refusal.name());
    if (!refusal.gatewayText().isEmpty())
        text += QLatin1Char('\n') + tr("The gateway's answer: %1").arg(refusal.gatewayText());
    if (refusal.asksForProviderUpdate())
        showUpdateProviderWindow(text);
    else
        showErrorInfoWindow(text, tr("Payment refused"));
}

void Starter::showOperatorHeld(RequestResultCode::CodeId code, const QString& message)
{
    // Accepted again while the window waited.
    if (!isOperatorHeld())
        return;
    HeldOperator held;
    held.userId = m_activeUser->userId;
    held.login = m_activeUser->login;
    held.refusal = code;
    held.signedIn = true;
    QString text = held.refusalText();
    if (!message.isEmpty() && message != RequestResultCode::getCodeDescription(code))
        text += QLatin1Char('\n') + tr("The gateway's answer: %1").arg(message);
    showErrorOf(Subject::operatorHeld(), text, operatorRefusedTitle());
}

bool Starter::isOperatorHeld() const
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    return m_activeUser && db && db->hasCachedId(m_activeUser->userId);
}

void Starter::onPaymentsChanged()
{
    if (m_errorSubject == Subject::operatorHeld() && !isOperatorHeld())
        closeErrorWindow();
    // The requests held for the code may have changed.
    if (m_codeWindow) {
        const QString waiters = codeWaiters();
        if (m_codeWindow->text() != waiters) {
            m_codeWindow->setText(waiters);
            PopupWindowManager::refitPopup(m_codeWindow);
        }
    }
}

void Starter::onPaymentResultError(PaymentResultCode::CodeId code, QString message)
{
    switch (code) {
    case PaymentResultCode::NotEnoughMoney:
        // The answer to the operator's own press of the form's button.
        showErrorInfoWindow(message);
        return;
    case PaymentResultCode::ProviderNotFound:
    case PaymentResultCode::AmountOutOfLimits:
    case PaymentResultCode::ProviderDisabled:
    case PaymentResultCode::WrongCommission:
        m_windowGate.pass(Subject::providerUpdate(), [this, message] { showUpdateProviderWindow(message); });
        return;
    default:
        m_windowGate.pass(Subject::paymentError(code), [this, message] { showErrorInfoWindow(message); });
        return;
    }
}

void Starter::onDisposableCodeRefused()
{
    m_codeRefused = true;
}

void Starter::onAskDisposableCode(DisposableCodeResultCode::CodeId code)
{
    const bool refused = std::exchange(m_codeRefused, false);
    m_windowGate.pass(Subject::oneTimeCode(), [this, code, refused] { askForTheCode(code, refused); });
}

void Starter::askForTheCode(DisposableCodeResultCode::CodeId code, bool refused)
{
    if (code != DisposableCodeResultCode::CodeRequested) {
        showBlockingWindow(DisposableCodeResultCode::getCodeDescription(code));
        return;
    }
    // The window open serves the code the gateway sent again.
    if (m_codeWindow)
        return;
    auto* window = new DisposableCodeWindow;
    // Provider names come from the catalogue: plain text.
    window->getTextLabel()->setTextFormat(Qt::PlainText);
    window->setText(codeWaiters());
    if (refused)
        window->tellCodeRefused();
    window->adjustSize();
    window->setCloseConfirmation([this] { return quitWithoutTheCode(); });
    m_codeWindow = window;
    int result = DialogWidget::CloseResult;
    m_windowGate.exec(window, true, toEnterThePassword(), &result);
    m_codeWindow.clear();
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

bool Starter::quitWithoutTheCode()
{
    DialogWidget* question = createErrorWindow(
        tr("Quit the program?"), tr("Closing the password window ends the program. The payments waiting for the "
                                    "one-time password stay unsent."));
    question->setIcon(QPixmap(QStringLiteral(":/question.png")));
    // Enter and Escape lead back to the password, and no key reaches the
    // other button: only a click on it ends the program.
    question->setButtonText(tr("Enter the password"));
    question->setCancelButton(BaseWidget::CancelButton::Main);
    question->setLeftButtonText(tr("Quit program"));
    question->setLeftButtonVisible(true);
    question->setLeftButtonClickOnly(true);
    int result = DialogWidget::CloseResult;
    PopupWindowManager::execPopup(question, true, &result);
    const bool quitting = result == DialogWidget::LeftButtonResult;
    // Back to the password, typed anew.
    if (!quitting && m_codeWindow)
        m_codeWindow->clearCode();
    return quitting;
}

QString Starter::codeWaiters() const
{
    const QSharedPointer<AbstractHandler> gate = Registry::handler();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const QString login = m_activeUser ? m_activeUser->login : QString();
    PaymentNames operators = PaymentNames::read(db.data());
    QStringList names;
    for (const Payment& payment : gate ? gate->paymentsAwaitingCode() : QList<Payment>()) {
        const FindedPayment stored = db ? db->findPaymentById(payment.ptId, payment.userId) : FindedPayment();
        if (stored.ptId != payment.ptId || stored.userId != payment.userId)
            continue;
        operators.learn(db.data(), stored.userId);
        names << PaymentName::of(stored, operators);
    }
    if (names.isEmpty())
        return tr("The gateway asks operator %1 for a one-time password before it answers the operator's requests.")
            .arg(login);
    return tr("The gateway asks operator %1 for a one-time password before it takes these payments: %2.")
        .arg(login, names.join(QStringLiteral(", ")));
}

void Starter::onGatewayReachabilityChanged(bool reachable)
{
    if (!reachable)
        return;
    const QString networkError = Subject::requestError(RequestResultCode::NetworkError);
    m_windowGate.withdraw(networkError);
    if (m_errorSubject == networkError)
        closeErrorWindow();
}

void Starter::showErrorInfoWindow(QString message, QString title)
{
    showErrorOf(QString(), message, title);
}

void Starter::showErrorOf(const QString& subject, const QString& message, const QString& title)
{
    const QString heading = title.isEmpty() ? tr("Error") : title;
    m_errorSubject = subject;
    if (m_errorWindow) {
        retell(m_errorWindow, heading, message);
        return;
    }
    closeUpdateQuestion();
    DialogWidget* window = createErrorWindow(heading, message);
    window->setButtonText(tr("Close"));
    window->setCancelButton(BaseWidget::CancelButton::Main);
    window->setLeftButtonVisible(false);
    const QPointer<DialogWidget> shown(window);
    m_errorWindow = window;
    m_windowGate.exec(window, false, toTurnToIt(), nullptr);
    // A later error may have opened a window of its own meanwhile.
    if (m_errorWindow == shown) {
        m_errorWindow.clear();
        m_errorSubject.clear();
    }
}

void Starter::closeErrorWindow()
{
    PopupWindowManager::closePopup(m_errorWindow);
    m_errorWindow.clear();
    m_errorSubject.clear();
}

void Starter::closeUpdateQuestion()
{
    PopupWindowManager::closePopup(m_updateQuestion);
    m_updateQuestion.clear();
}

bool Starter::isEscapeForTheErrorWindow(QObject* receiver, QEvent* event) const
{
    if (event->type() != QEvent::KeyPress || !m_errorWindow || m_mainWindow || !receiver->isWidgetType())
        return false;
    const auto* key = static_cast<QKeyEvent*>(event);
    return key->key() == Qt::Key_Escape && key->modifiers() == Qt::NoModifier
           && static_cast<QWidget*>(receiver)->window() != m_errorWindow->window();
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
    m_windowGate.exec(window, true, toTurnToIt(), nullptr);
    QTimer::singleShot(QuitDelay, this, &Starter::quit);
    m_blockingWindowOpen = false;
}

void Starter::showUpdateProviderWindow(QString message)
{
    const QString text = message + QLatin1Char('\n') + tr("Need to update providers information. Update now?");
    if (m_updateQuestion) {
        retell(m_updateQuestion, tr("Error"), text);
        return;
    }
    closeErrorWindow();
    DialogWidget* window = createErrorWindow(tr("Error"), text);
    window->setButtonText(tr("Yes"));
    window->setLeftButtonText(tr("No"));
    window->setLeftButtonVisible(true);
    window->setCancelButton(BaseWidget::CancelButton::Left);
    const QPointer<DialogWidget> asked(window);
    m_updateQuestion = window;
    int result = DialogWidget::CloseResult;
    m_windowGate.exec(window, true, toAnswer(), &result);
    if (m_updateQuestion == asked)
        m_updateQuestion.clear();
    if (const QSharedPointer<AbstractSetting> config = Registry::settings())
        config->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("1"));
    if (result == DialogWidget::MainButtonResult)
        QTimer::singleShot(QuitDelay, this, &Starter::startUpdateProviders);
}

void Starter::showShortSettings()
{
    if (m_shortSettings || !m_popupWindowManager)
        return;
    // The form shows and tries the devices and ports.
    finishStart();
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
