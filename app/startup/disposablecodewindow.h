#pragma once

#include <common/field.h>
#include <forms/dialogwidget.h>

#include <QString>

class QLabel;
class QLineEdit;
class QTimer;

// The dialog in which the operator types the one-time password the gateway
// sent to the operator's phone, at most 30 digits. "Ok" is enabled only for a
// valid code; the resend button ("Send password again") stays locked for 90 seconds behind a
// countdown. Run it with exec(): 1 for "Ok", 0 for "Send password again", 2
// when it is closed. Asked again after a code the gateway refused, it says so.
class DisposableCodeWindow : public DialogWidget
{
    Q_OBJECT

public:
    static constexpr int LockSeconds = 90;

    explicit DisposableCodeWindow(QWidget* parent = nullptr);
    ~DisposableCodeWindow() override;

    // The code typed in this window.
    QString code() const;
    // Seconds until the resend button unlocks.
    int secondsLeft() const;
    // Empties the code field, the keyboard in it, as when the window came.
    void clearCode();
    // Says, above the field, that the gateway refused the code typed before.
    void tellCodeRefused();

    // The last code typed in any one-time password window of this process;
    // empty until one is typed, kept when a new window opens.
    static QString lastCode;

private slots:
    void onCodeChanged(QString name, QString value);
    // Once a second.
    void onTimerTick();

private:
    Field m_codeField;
    // Takes no more characters than a code has.
    QLineEdit* m_codeEditor = nullptr;
    QLabel* m_refusal = nullptr;
    QTimer* m_timer = nullptr;
    int m_secondsLeft = LockSeconds;
    QString m_resendButtonText;
};
