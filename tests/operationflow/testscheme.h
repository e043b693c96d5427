/*
 * Turns the payment process base into something a test can read: each outcome hook appends one
 * line of text to a list, so comparing that list shows which hook ran, how often and in what
 * order. Completions also store their attributes in a second list, which stays shorter than the
 * first once an error or timeout is recorded. Thin public forwards open the base's payment and its
 * protected getters to the tests.
 */
#pragma once

#include <operationflow/abstractpaymentprocess.h>

#include <QStringList>

// A payment scheme that records what the payment process base hands it.
class TestScheme : public AbstractPaymentProcess
{
    Q_OBJECT

public:
    bool start() override
    {
        setActive(true);
        return true;
    }
    bool stop() override
    {
        ++stops;
        // Tests that abort a running check or a pending failure do it through stop(), which raises
        // this signal.
        emit abortChecking();
        setActive(false);
        return true;
    }
    bool repeatPayment(const Payment&) override { return false; }
    bool duplicatePayment(const Payment&) override { return false; }
    double minAmount() const override { return getProviderMinAmount(); }
    double maxAmount() const override { return getProviderMaxAmount(); }

    QString loadReceiptTempate() override
    {
        // With the flag set and ownTemplate left empty, the base gets an empty template.
        return useOwnTemplate ? ownTemplate : AbstractPaymentProcess::loadReceiptTempate();
    }

    Payment& payment() { return m_payment; }
    bool customerPhoneNeeded() const { return needEnterCustomerPhone(); }
    QString customerContact() const { return customerPhoneOrEmail(); }
    ReceiptTemplate fill(const QString& text) { return fillReceiptTemplate(text); }

    QStringList outcomes;
    QList<AttributeList> outcomeAttributes;
    int stops = 0;
    bool useOwnTemplate = false;
    QString ownTemplate;

protected:
    void onCheckingComplete(AttributeList attributes) override { record("checking complete", attributes); }
    void onCheckingError(QString text) override { outcomes << QStringLiteral("checking error: ") + text; }
    void onCheckingTimeout() override { outcomes << QStringLiteral("checking timeout"); }
    void onPayingComplete(AttributeList attributes) override { record("paying complete", attributes); }
    void onPayingError(QString text) override { outcomes << QStringLiteral("paying error: ") + text; }
    void onPayingTimeout() override { outcomes << QStringLiteral("paying timeout"); }

private:
    void record(const char* outcome, const AttributeList& attributes)
    {
        outcomes << QString::fromLatin1(outcome);
        outcomeAttributes << attributes;
    }
};
