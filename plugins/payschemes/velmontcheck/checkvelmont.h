#pragma once

#include <plugincore/iplugin.h>
#include <schemeparts/paymentschemebase.h>

#include <QPointer>
#include <QVariantMap>

class DialogWidget;
class PaymentFieldListView;
class PaymentWidget;

// The composite check of the Velmont edition, and the root object of the
// "velmont_check" plug-in: the client's identity check ("checkordalis"),
// whose answers fill the provider's fields and are kept, as the client
// identified, with the check and the payment; the account form, held to the
// account checksum; an online check of the account, whose reply names the
// provider really paid ("affiliation.provider"); and that provider's first
// payment scheme run as a sub-process with the fields, passing its receipts
// on. The run ends with the payment's result. It prints nothing itself.
class CheckVelmont : public PaymentSchemeBase, public PluginsSystem::IPlugin
{
    Q_OBJECT
    Q_PLUGIN_METADATA(IID IPlugin_iid FILE "velmont_check.json")
    Q_INTERFACES(PluginsSystem::IPlugin)

public:
    CheckVelmont();
    ~CheckVelmont() override;

    // Asks for the identity check; always true. Without one the run ends
    // with failure once start() has returned.
    bool start() override;
    // Hands the fields to the sub-process and starts it; as the payment,
    // only a payment process whose start begins a run.
    void startSubProcess() override;
    // After the identity check: its answers into the fields, then the
    // account form; after the payment: the end of the run.
    void finishSubProcess(bool isSuccess) override;

    // Nothing is paid here: 0.
    double minAmount() const override;
    double maxAmount() const override;

    QString pluginName() const override;
    int typeCode() const override;

protected:
    void showAccountForm();
    void onAccountChanged(QString name, QString value);
    void onAccountComplete();
    void onCheckingComplete(AttributeList paymentAttributes) override;
    void onCheckingError(QString errorMessage) override;
    void onCheckingTimeout() override;

private:
    // An error whose "Close" returns to the account form.
    void showErrorForm(const QString& message);
    bool checkFields();
    // Every provider field's name with its value.
    QVariantMap fieldValues() const;
    // Starts the scheme of the affiliated provider; false when there is none
    // that may be started.
    bool startPayment();
    // The sub-process the affiliated provider names is no payment: it is
    // stopped and let go.
    void refuseSubProcess();

    bool identificationStage = false;
    QPointer<PaymentFieldListView> fieldListView;
    QPointer<PaymentWidget> accountForm;
    Provider affiliatedProvider;
    // Set when the process manager handed over the sub-process asked for.
    bool m_subProcessStarted = false;
};
