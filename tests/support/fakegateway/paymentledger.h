#pragma once

#include "fakepayment.h"

#include <QDomElement>
#include <QHash>
#include <QList>
#include <QString>

#include <functional>

namespace TestSupport {

// The fake gateway's payments, kept in memory: one record per point,
// operator and payment number. A check or cash-in of a new number registers
// it; a repeat of a registered number is answered with its stored state and
// never registers it again.
class PaymentLedger
{
public:
    // The gateway's verdict on one "payment" element of a request.
    struct Answer
    {
        qlonglong id = 0;       // the number the request named
        bool found = false;     // a record exists; payment holds it
        FakePayment payment;
        PaymentResultCode::CodeId result = PaymentResultCode::Success;
        bool fatal = false;
        QString description;
        double charged = 0;     // user amount newly taken from the operator's balance
    };

    Answer check(int pointId, const QString &login, const QDomElement &payment);
    Answer cashin(int pointId, const QString &login, const QDomElement &payment);
    Answer pay(int pointId, const QString &login, const QDomElement &payment);
    Answer status(int pointId, const QString &login, const QDomElement &payment);

    // Registered payments, oldest first.
    QList<FakePayment> payments() const { return m_payments; }
    // The operator's highest registered payment number; 0 when none.
    qlonglong maxId(int pointId, const QString &login) const;

    // Payments stay "in progress" for that many status queries after cash-in
    // or pay; 0 (at first) completes them at once.
    void setStatusQueriesBeforeCompletion(int count) { m_statusQueries = qMax(0, count); }
    // The final state those status queries end in: completed at first, or a
    // failure the gateway tells with success as its answer's result, and the
    // text that result gives with it.
    void setFinalState(PaymentStateCode::CodeId state, const QString &description)
    {
        m_finalState = state;
        m_finalDescription = description;
    }
    // The next check, cash-in or pay requests get this payment result and
    // change nothing.
    void refuseNext(int count, PaymentResultCode::CodeId code, bool fatal, const QString &description);
    // Payments of the provider registered from now on carry these payment
    // parameters (a PIN voucher's data, say) in every answer.
    void setParameters(const QString &provider, const QList<QPair<QString, QString>> &parameters)
    {
        m_parameters.insert(provider, parameters);
    }
    // Checks of the provider registered from now on carry these instead
    // (what a check finds, say, where its payment answers with a receipt).
    void setCheckParameters(const QString &provider, const QList<QPair<QString, QString>> &parameters)
    {
        m_checkParameters.insert(provider, parameters);
    }
    // Checks and cash-ins whose field of that name holds that value are
    // refused, fatally, with the code: an account the provider does not know.
    void refuseFieldValue(const QString &field, const QString &value, PaymentResultCode::CodeId code,
                          const QString &description);
    // Checks and cash-ins of the provider whose field of that name holds
    // anything else than that value are refused, fatally, with the code: a
    // wrong confirmation code.
    void requireFieldValue(const QString &provider, const QString &field, const QString &value,
                           PaymentResultCode::CodeId code, const QString &description);
    // Decides whether a provider id is in the catalogue; unknown providers
    // are refused.
    void setProviderCheck(std::function<bool(const QString &)> isKnown) { m_isKnownProvider = std::move(isKnown); }

private:
    struct Refusal
    {
        PaymentResultCode::CodeId code;
        bool fatal;
        QString description;
    };

    FakePayment *find(int pointId, const QString &login, qlonglong id);
    Answer registerPayment(int pointId, const QString &login, const QDomElement &payment, bool checkOnly);
    bool takeRefusal(Answer &answer);
    bool refusedByField(const QDomElement &payment, Answer &answer) const;
    // Paid, or in progress for the configured number of status queries.
    void startPaying(FakePayment &payment, Answer &answer);

    QList<FakePayment> m_payments;
    QList<Refusal> m_refusals;
    // Refusals by field name and value.
    QHash<QPair<QString, QString>, Refusal> m_fieldRefusals;
    struct Requirement
    {
        QString field;
        QString value;
        Refusal refusal;
    };
    // Requirements by provider.
    QMultiHash<QString, Requirement> m_requirements;
    qlonglong m_nextServerId = 7000001;
    int m_statusQueries = 0;
    PaymentStateCode::CodeId m_finalState = PaymentStateCode::PsComplete;
    QString m_finalDescription;
    QHash<QString, QList<QPair<QString, QString>>> m_parameters;
    QHash<QString, QList<QPair<QString, QString>>> m_checkParameters;
    std::function<bool(const QString &)> m_isKnownProvider;
};

} // namespace TestSupport
