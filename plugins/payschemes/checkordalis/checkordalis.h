#pragma once

#include <checkordalis/ordalisreply.h>

#include <operationflow/operationflow.h>

#include <QDate>
#include <QPointer>
#include <QSharedPointer>
#include <QString>
#include <QVariant>

class DialogWidget;
class OrdalisAPI;
class PaymentFieldListView;

// Checks a client against the outside check service: the operator enters
// the client's names, birth date and passport, both checks (passport
// validity, register of bankruptcies) run at once, and the outcome is shown.
// Runs as a sub-process: the input map ("passport", "fname", "lname",
// "mname", "birthDate") fills the fields, and a successful finish hands the
// entered data back in a map of the same keys. "Skip" on the error form is
// the operator's choice to go on unchecked: it succeeds, and is logged.
// One object serves every run; start() begins anew.
class CheckOrdalis : public OperationFlow
{
    Q_OBJECT

public:
    // Reads the service's key and address from the settings: both must be
    // registered before the process is made, as the HTTP client must.
    CheckOrdalis();
    ~CheckOrdalis() override;

    // Takes the input, shows the enter-data form; always true.
    bool start() override;
    // Clears the input and forgets the checks in flight; always true.
    bool stop() override;

protected:
    void onPassportChecked(Reply<PassportInfo> passportReply);
    void onFizBankrotChecked(Reply<FizBankrotInfoList> fizBankrotReply);
    void onClose();
    void onFinish();
    void onFieldChanged(QString name, QString value);
    void onFieldEnterComplete();
    void showEnterDataForm();
    void showErrorForm(const QString& errorMsg);
    void showResultForm();

private:
    void onSkip();
    void finishProcess(bool success);
    QVariant convertInfoToVariant() const;
    // The result as rich text; the service's values escaped.
    QString resultText() const;

    QPointer<PaymentFieldListView> fieldListView;
    QPointer<DialogWidget> enterDataForm;
    QPointer<DialogWidget> errorForm;
    QPointer<DialogWidget> resultForm;
    OrdalisAPI* api = nullptr;
    QString passport;
    QString firstName;
    QString lastName;
    QString middleName;
    QDate birthDate;
    // The last successful answers; null while there is none.
    QSharedPointer<PassportInfo> passportInfo;
    QSharedPointer<FizBankrotInfoList> fizBankrotInfo;
};
