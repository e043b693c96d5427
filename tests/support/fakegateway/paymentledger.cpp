/*
 * Answers payment requests from a list of records in memory. check() and cashin() share
 * registerPayment(), which creates a record, while pay() and status() only move an existing one
 * forward. Queued refusals are used up by check, cash-in and pay, never by status, and come before
 * any lookup. An answer carries a copy of the record, taken after the request has changed it, so
 * later changes do not reach answers already given.
 */
#include "paymentledger.h"

namespace TestSupport {

namespace {

// A missing or non-numeric id reads as 0, so payments without a usable number all count as number
// 0.
qlonglong paymentId(const QDomElement &payment)
{
    return payment.attribute(QStringLiteral("id")).toLongLong();
}

void setState(FakePayment &payment, PaymentStateCode::CodeId state, PaymentStateType::TypeId type)
{
    payment.state = state;
    payment.stateType = type;
}

} // namespace

PaymentLedger::Answer PaymentLedger::check(int pointId, const QString &login, const QDomElement &payment)
{
    return registerPayment(pointId, login, payment, true);
}

PaymentLedger::Answer PaymentLedger::cashin(int pointId, const QString &login, const QDomElement &payment)
{
    return registerPayment(pointId, login, payment, false);
}

PaymentLedger::Answer PaymentLedger::pay(int pointId, const QString &login, const QDomElement &payment)
{
    Answer answer;
    answer.id = paymentId(payment);
    // A refused request returns before the lookup, so neither the record's state nor its request
    // count changes.
    if (takeRefusal(answer))
        return answer;
    FakePayment *record = find(pointId, login, answer.id);
    // The request must also repeat the number given at registration. A missing pt_id reads as 0
    // and matches no record, since those numbers start at 7000001.
    if (!record || record->serverPtId != payment.attribute(QStringLiteral("pt_id")).toLongLong()) {
        answer.result = PaymentResultCode::RequestFailed;
        answer.fatal = true;
        answer.description = QStringLiteral("Payment not registered");
        return answer;
    }
    ++record->requests;
    // Only a checked payment starts paying. A repeated pay finds it in progress or final, so
    // charged stays 0 and the amount is not taken twice.
    if (record->state == PaymentStateCode::PsChecked)
        startPaying(*record, answer);
    answer.found = true;
    answer.payment = *record;
    return answer;
}

PaymentLedger::Answer PaymentLedger::status(int pointId, const QString &login, const QDomElement &payment)
{
    Answer answer;
    answer.id = paymentId(payment);
    FakePayment *record = find(pointId, login, answer.id);
    if (!record) {
        answer.result = PaymentResultCode::RequestFailed;
        answer.fatal = true;
        answer.description = QStringLiteral("Payment not registered");
        return answer;
    }
    ++record->requests;
    // With 2 queries set, the first leaves 1 and still reports progress; the second reaches 0 and
    // reports the final state in that same answer. Records already at 0, checked or completed, are
    // left alone. The final state is read here, so a setFinalState() made after registration still
    // applies, and only this one answer carries its description.
    if (record->statusQueriesLeft > 0 && --record->statusQueriesLeft == 0) {
        setState(*record, m_finalState, PaymentStateType::Final);
        answer.description = m_finalDescription;
    }
    answer.found = true;
    answer.payment = *record;
    return answer;
}

qlonglong PaymentLedger::maxId(int pointId, const QString &login) const
{
    qlonglong highest = 0;
    for (const FakePayment &payment : m_payments) {
        if (payment.pointId == pointId && payment.login == login)
            highest = qMax(highest, payment.id);
    }
    return highest;
}

void PaymentLedger::refuseNext(int count, PaymentResultCode::CodeId code, bool fatal, const QString &description)
{
    // Refusals queue up behind those of earlier calls; a count of 0 or less adds none.
    for (int i = 0; i < count; ++i)
        m_refusals.append({ code, fatal, description });
}

void PaymentLedger::refuseFieldValue(const QString &field, const QString &value, PaymentResultCode::CodeId code,
                                     const QString &description)
{
    // A second refusal for the same field and value replaces the first.
    m_fieldRefusals.insert(qMakePair(field, value), { code, true, description });
}

void PaymentLedger::requireFieldValue(const QString &provider, const QString &field, const QString &value,
                                      PaymentResultCode::CodeId code, const QString &description)
{
    // Unlike the field refusals, requirements add up: a provider may have several, and a payment
    // must meet each of them.
    m_requirements.insert(provider, {field, value, {code, true, description}});
}

bool PaymentLedger::refusedByField(const QDomElement &payment, Answer &answer) const
{
    const QString provider = payment.attribute(QStringLiteral("provider"));
    // Entries with equal keys lie next to each other in the hash, so the walk ends at the first
    // other key.
    for (auto it = m_requirements.constFind(provider); it != m_requirements.constEnd() && it.key() == provider; ++it) {
        // A field the payment lacks leaves this empty, so leaving out a required non-empty value
        // is refused like a wrong one. If the field is repeated, the last one counts.
        QString value;
        for (QDomElement field = payment.firstChildElement(QStringLiteral("field")); !field.isNull();
             field = field.nextSiblingElement(QStringLiteral("field"))) {
            if (field.attribute(QStringLiteral("name")) == it->field)
                value = field.text();
        }
        if (value == it->value)
            continue;
        answer.result = it->refusal.code;
        answer.fatal = it->refusal.fatal;
        answer.description = it->refusal.description;
        return true;
    }
    for (QDomElement field = payment.firstChildElement(QStringLiteral("field")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("field"))) {
        // Name and text must both match exactly; the first matching field in document order
        // decides the refusal.
        const auto refusal = m_fieldRefusals.constFind(qMakePair(field.attribute(QStringLiteral("name")), field.text()));
        if (refusal == m_fieldRefusals.constEnd())
            continue;
        answer.result = refusal->code;
        answer.fatal = refusal->fatal;
        answer.description = refusal->description;
        return true;
    }
    return false;
}

FakePayment *PaymentLedger::find(int pointId, const QString &login, qlonglong id)
{
    // The pointer leads into m_payments itself, so callers change the stored record through it and
    // must be done with it before the list is appended to.
    for (FakePayment &payment : m_payments) {
        if (payment.pointId == pointId && payment.login == login && payment.id == id)
            return &payment;
    }
    return nullptr;
}

PaymentLedger::Answer PaymentLedger::registerPayment(int pointId, const QString &login, const QDomElement &payment,
                                                     bool checkOnly)
{
    Answer answer;
    answer.id = paymentId(payment);
    if (takeRefusal(answer))
        return answer;
    // Known numbers are answered before the provider and field rules, so rules added later do not
    // refuse a repeat. A cash-in of a number already checked gets the checked state back with
    // nothing charged; only pay() moves it on.
    if (FakePayment *known = find(pointId, login, answer.id)) {
        ++known->requests;
        answer.found = true;
        answer.payment = *known;
        return answer;
    }
    const QString provider = payment.attribute(QStringLiteral("provider"));
    // Without a provider check set, any provider is accepted.
    if (m_isKnownProvider && !m_isKnownProvider(provider)) {
        answer.result = PaymentResultCode::ProviderNotFound;
        answer.fatal = true;
        answer.description = QStringLiteral("Provider %1 not found").arg(provider);
        return answer;
    }
    if (refusedByField(payment, answer))
        return answer;

    FakePayment record;
    record.pointId = pointId;
    record.login = login;
    record.id = answer.id;
    // Taken only after the last possible refusal, so refused payments use up no server number.
    record.serverPtId = m_nextServerId++;
    record.provider = provider;
    record.amount = payment.attribute(QStringLiteral("amount"));
    record.userAmount = payment.attribute(QStringLiteral("user_amount"));
    const QDomElement receipt = payment.firstChildElement(QStringLiteral("receipt"));
    record.receiptDate = receipt.attribute(QStringLiteral("date"));
    record.receiptNumber = receipt.attribute(QStringLiteral("number"));
    for (QDomElement field = payment.firstChildElement(QStringLiteral("field")); !field.isNull();
         field = field.nextSiblingElement(QStringLiteral("field")))
        record.fields.append(qMakePair(field.attribute(QStringLiteral("name")), field.text()));
    // The choice is made once, at registration: a payment that was checked keeps these parameters
    // when pay() completes it.
    record.parameters = checkOnly && m_checkParameters.contains(provider) ? m_checkParameters.value(provider)
                                                                          : m_parameters.value(provider);
    record.registeredBy = checkOnly ? QStringLiteral("check") : QStringLiteral("cashin");
    record.postDate = QDateTime::currentDateTime();
    record.requests = 1;
    // The state must be set before the append below, because the list stores a copy of the record.
    if (checkOnly)
        setState(record, PaymentStateCode::PsChecked, PaymentStateType::Accepted);
    else
        startPaying(record, answer);
    m_payments.append(record);
    answer.found = true;
    answer.payment = record;
    return answer;
}

bool PaymentLedger::takeRefusal(Answer &answer)
{
    if (m_refusals.isEmpty())
        return false;
    // Each request uses up one refusal, oldest first.
    const Refusal refusal = m_refusals.takeFirst();
    answer.result = refusal.code;
    answer.fatal = refusal.fatal;
    answer.description = refusal.description;
    return true;
}

void PaymentLedger::startPaying(FakePayment &payment, Answer &answer)
{
    // The charge is reported when paying starts, not when it completes; an unreadable amount
    // counts as 0. The ledger keeps no balance itself. With no status queries set, the payment
    // completes at once and m_finalState is not consulted.
    answer.charged = payment.userAmount.toDouble();
    payment.statusQueriesLeft = m_statusQueries;
    if (m_statusQueries > 0)
        setState(payment, PaymentStateCode::PsStatus, PaymentStateType::Accepted);
    else
        setState(payment, PaymentStateCode::PsComplete, PaymentStateType::Final);
}

} // namespace TestSupport
