/*
 * Takes a numeric code from the operator while a one-second timer counts down to the release of
 * the resend button. The field view reports edits to onCodeChanged, which stores the value in
 * m_codeField, the source of code(), and lets its check decide about "Ok". The countdown starts in
 * the constructor, not when the window is shown, and runs once per window.
 */
#include "disposablecodewindow.h"

#include <common/fieldlist.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>

#include <QLabel>
#include <QLineEdit>
#include <QTimer>
#include <QVBoxLayout>

QString DisposableCodeWindow::lastCode;

namespace {

// Pads with a zero on the left: 5 becomes "05", 29 stays "29".
QString twoDigits(int value)
{
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

// The resend button on its dark background, locked or not: light words, and
// room for all of them.
QString resendButtonStyle(const QString& background, const QString& words)
{
    return QStringLiteral("#BaseWidget #pushButtonLeft {background-color:  %1; color: %2; "
                          "border: none; border-radius: 4px; padding: 0 20px;}")
        .arg(background, words);
}

} // namespace

DisposableCodeWindow::DisposableCodeWindow(QWidget* parent)
    : DialogWidget(parent)
{
    setFixedWidth(700);
    adjustSize();

    setLeftButtonVisible(true);
    setRightButtonVisible(false);
    setCloseButtonVisible(true);

    setButtonText(tr("Ok"));
    setButtonEnable(false);
    setTitle(tr("Password"));

    // Kept without the countdown, so that each tick can put a new time before the plain words.
    m_resendButtonText = tr("Send password again");
    setLeftButtonText(m_resendButtonText);
    setLeftButtonEnable(false);

    auto* view = new PaymentFieldListView;
    // The rules set here serve twice: the view builds its editor from them, and onCodeChanged
    // checks the value against them.
    m_codeField.name = QStringLiteral("code");
    m_codeField.caption = tr("Enter the one-time password sent to your phone");
    m_codeField.type = QStringLiteral("number");
    m_codeField.required = true;
    m_codeField.minLength = 1;
    m_codeField.maxLength = 30;
    m_codeField.tabOrder = 0;
    FieldList fields;
    fields.addField(m_codeField);
    view->addPaymentFieldList(fields);
    setContentWidget(view, false);

    m_refusal = new QLabel(this);
    m_refusal->setObjectName(QStringLiteral("codeRefused"));
    m_refusal->setWordWrap(true);
    m_refusal->setStyleSheet(QStringLiteral("color: rgb(190, 30, 30);"));
    m_refusal->hide();
    // Under the words of the window, above the field.
    bodyLayout()->insertWidget(1, m_refusal);

    connect(view, &PaymentFieldListView::paymentFieldChanged, this, &DisposableCodeWindow::onCodeChanged);
    // The lookup by name needs the field to be in the view already. The editor is kept because
    // clearCode works on it directly.
    m_codeEditor = view->getPaymentFieldViewByName(m_codeField.name)->findChild<QLineEdit*>();
    m_codeEditor->setMaxLength(m_codeField.maxLength);

    // The locked look of the resend button.
    setStyleSheet(resendButtonStyle(QStringLiteral("rgb(100,100,100)"), QStringLiteral("rgb(225,225,225)")));

    m_timer = new QTimer(this);
    m_timer->stop();
    m_secondsLeft = LockSeconds;
    connect(m_timer, &QTimer::timeout, this, &DisposableCodeWindow::onTimerTick);
    m_timer->start(1000);
}

DisposableCodeWindow::~DisposableCodeWindow() = default;

QString DisposableCodeWindow::code() const
{
    return m_codeField.value;
}

int DisposableCodeWindow::secondsLeft() const
{
    return m_secondsLeft;
}

void DisposableCodeWindow::clearCode()
{
    m_codeEditor->clear();
    m_codeEditor->setFocus(Qt::OtherFocusReason);
}

void DisposableCodeWindow::tellCodeRefused()
{
    m_refusal->setText(tr("The gateway did not accept the password typed. Type the password from the message "
                          "again."));
    // The note stays for the rest of the window's life: nothing in this class hides it again.
    m_refusal->show();
}

void DisposableCodeWindow::onCodeChanged(QString name, QString value)
{
    Q_UNUSED(name)
    m_codeField.value = value;
    QString error;
    // Only the result of the check is used; its error text is not shown.
    setButtonEnable(m_codeField.check(error));
    // Follows each reported edit, valid or not, so it can hold a partly typed code or an empty
    // one.
    lastCode = m_codeField.value;
}

void DisposableCodeWindow::onTimerTick()
{
    // The count before the step decides. The first tick takes 90 to 89 and shows "(01:29)"; the
    // ninetieth finds 1 and unlocks the button, so "(00:00)" is never shown.
    const int taken = m_secondsLeft--;
    if (taken <= 1) {
        m_secondsLeft = 0;
        m_timer->stop();
        setLeftButtonEnable(true);
        // Replaces the locked style sheet as a whole; the caption set next drops the countdown
        // left by the previous tick.
        setStyleSheet(resendButtonStyle(QStringLiteral("rgb(78,78,78)"), QStringLiteral("white")));
        setLeftButtonText(m_resendButtonText);
        return;
    }
    const QString time = twoDigits(m_secondsLeft / 60) + QLatin1Char(':') + twoDigits(m_secondsLeft % 60);
    setLeftButtonText(QStringLiteral("(%1) %2").arg(time, m_resendButtonText));
}
