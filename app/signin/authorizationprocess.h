#pragma once

#include <common/abstracthandler.h>
#include <common/userinfo.h>
#include <operationflow/operationflow.h>

#include <QPointer>
#include <QString>

class LoginWidget;

// The first step of the start-up chain: the operator signs in with an
// account stored at this point or registers a new one on the login form;
// the account becomes the active operator and the gateway confirms it
// through the init command, which goes into the command queue for the
// handler. The process finishes with success once the handler has completed
// that command and the active account carries its names. Registry name
// "Authorization".
//
// The password, the key and the key's bytes are secrets: nothing here logs
// or shows them.
class AuthorizationProcess : public OperationFlow
{
    Q_OBJECT

public:
    explicit AuthorizationProcess(QObject* parent = nullptr);
    // Deletes the form only when no view has taken it.
    ~AuthorizationProcess() override;

    // Fills the form from the stored accounts and shows it; false while active.
    bool start() override;
    // Drops a pending init and resets the form; always true.
    bool stop() override;

    // The account look-up key: MD5, as 32 lower-case hex characters, of the
    // UTF-8 login, the UTF-8 password and the DER private key read from
    // keyPath (nothing when the file holds no private key). Empty when the
    // key reader plug-in cannot be loaded: no account is found or made then.
    static QString userHash(const QString& login, const QString& password, const QString& keyPath);
    // The stored form of a password: Base64 of the SHA-1 of its Windows-1251 bytes.
    static QString passwordDigest(const QString& password);

    LoginWidget* loginWidget() const;

signals:
    void activeUserChanged(UserInfo userInfo);
    // Translated texts: the message first, the title second.
    void authError(QString message, QString title);
    void openSettings();
    // The operator went on in the form (another attempt, the other mode):
    // what an error said of the last attempt is over.
    void formMovedOn();

public slots:
    // The sign-in waited its time in vain: it says why, the gateway's asking
    // for the one-time password or its silence, and the form is ready again.
    void onAuthTimerTimeout();
    void onLoginClick();
    void onModeClick();
    void onSingInButtonClicked();
    void onRegisterButtonClicked();
    void onCloseButtonClicked();
    void onSettingsClick();
    // The handler's report on a finished command; the response is neither
    // read nor deleted.
    void checkCommandResponse(QString commandId, Response* response);

private:
    void createLoginWidget();
    void addSettingsButton();
    // Makes the account active, announces it and queues the init command.
    void startOperatorInit(const UserInfo& user);
    // Drops a pending init (and an account the gateway never confirmed) and
    // makes the form ready for another attempt.
    void cancelOperatorInit();
    // Password cleared, main button disabled, the message sent.
    void refuseAttempt(const QString& message, const QString& title);
    // An attempt refused because no key file can be read without the plug-in.
    void refuseWithoutKeyReader(const QString& title);

    QPointer<LoginWidget> m_loginWidget;
    QString m_currentCommandId;
};
