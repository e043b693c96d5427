/*
 * Puts an identification step in front of the default payment and carries its answer into the
 * payment's fields. start() attaches the process, startSubProcess() launches it, and
 * finishSubProcess() hands its end to takeIdentification(), which fills the fields, starts the
 * default payment and then locks the identity. Repeating or duplicating a stored payment skips
 * that step and takes the client from the database record. The flags and the pointer to the
 * attached process decide whether a sub-process call is handled here or by the default scheme.
 */
#include "banktransferscheme.h"

#include <common/abstractdb.h>
#include <common/findedpayment.h>
#include <common/registry.h>
#include <forms/abstractpaymentfieldview.h>
#include <forms/paymentfieldlistview.h>
#include <operationflow/flowlog.h>

#include <QStringList>
#include <QVariantMap>

namespace {

const QString identificationProcess = QStringLiteral("checkidentification");

// The keys of the identification's answer, and the provider's fields they fill.
const QStringList authFields{QStringLiteral("fname"), QStringLiteral("lname"), QStringLiteral("mname"),
                             QStringLiteral("phone"), QStringLiteral("PersonId")};

} // namespace

BankTransferScheme::BankTransferScheme(QObject* parent)
    : DefaultPaymentScheme(parent)
{
}

bool BankTransferScheme::start()
{
    // The flag is up only while repeatPayment() or duplicatePayment() runs the default scheme, so
    // a start() made in that time goes straight to the payment.
    if (m_skipIdentification)
        return !m_identifying && DefaultPaymentScheme::start();

    flowLog.info(Q_FUNC_INFO);
    if (isActive() || m_identifying)
        return false;
    // The identity of the last payment locks nothing of this one.
    m_lockedFields.clear();
    // The process manager attaches the process, and startSubProcess() starts
    // it, before addProcess() returns; without one the operator would face
    // an empty screen.
    m_identificationAsked = true;
    addProcess(identificationProcess);
    m_identificationAsked = false;
    // An identification that ended inside addProcess() has already cleared m_identifying, so an
    // active payment counts as started too.
    if (!m_identifying && !isActive()) {
        flowLog.error(Q_FUNC_INFO, QStringLiteral("The identification could not be started"));
        return false;
    }
    return true;
}

bool BankTransferScheme::stop()
{
    // Cleared before the default stop, so an end reported during it is already ignored by
    // finishSubProcess().
    m_identifying = false;
    return DefaultPaymentScheme::stop();
}

void BankTransferScheme::startSubProcess()
{
    if (!m_identificationAsked) {
        DefaultPaymentScheme::startSubProcess();
        return;
    }
    flowLog.info(Q_FUNC_INFO);
    if (!subProcess())
        return;
    // Both are set before the process starts, so that one ending inside its own start() is still
    // recognised by finishSubProcess(). A failed start takes them back, which start() then sees.
    m_identification = subProcess();
    m_identifying = true;
    // Nothing handed to it before goes along: the identification takes no input.
    subProcess()->setInputData(QVariant());
    if (!subProcess()->start()) {
        m_identification = nullptr;
        m_identifying = false;
    }
}

void BankTransferScheme::finishSubProcess(bool isSuccess)
{
    // Other sub-processes, and any end after the pointer was cleared, go to the default scheme.
    if (!m_identification || subProcess() != m_identification.data()) {
        DefaultPaymentScheme::finishSubProcess(isSuccess);
        return;
    }
    m_identification = nullptr;
    // After stop() the answer belongs to no payment.
    if (!m_identifying)
        return;
    m_identifying = false;
    takeIdentification(isSuccess);
}

void BankTransferScheme::takeIdentification(bool isSuccess)
{
    flowLog.info(Q_FUNC_INFO, isSuccess ? QStringLiteral("true") : QStringLiteral("false"));
    if (!isSuccess) {
        endWithoutSuccess();
        return;
    }
    const QVariantMap client = subProcess()->getOutputData().toMap();
    for (const QString& name : authFields) {
        // A key missing from the answer leaves its field untouched, while a key with an empty
        // value is still passed on.
        if (client.contains(name))
            setFieldValue(name, client.value(name).toString());
    }
    setIdentifiedClient(IdentifiedClient::fromAnswer(client));
    if (!DefaultPaymentScheme::start()) {
        endWithoutSuccess();
        return;
    }
    // Locking comes after the start because lockFieldByName() needs the form's field list.
    lockAuthFields();
}

bool BankTransferScheme::repeatPayment(const Payment& payment)
{
    m_lockedFields.clear();
    setIdentifiedClient(storedClient(payment));
    m_skipIdentification = true;
    const bool started = DefaultPaymentScheme::repeatPayment(payment);
    m_skipIdentification = false;
    if (started)
        lockAuthFields();
    return started;
}

bool BankTransferScheme::duplicatePayment(const Payment& payment)
{
    m_lockedFields.clear();
    setIdentifiedClient(storedClient(payment));
    m_skipIdentification = true;
    const bool started = DefaultPaymentScheme::duplicatePayment(payment);
    m_skipIdentification = false;
    if (started)
        lockAuthFields();
    return started;
}

IdentifiedClient BankTransferScheme::storedClient(const Payment& payment)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    return db ? IdentifiedClient::fromStored(db->findPaymentById(payment.ptId, payment.userId).serviceFields)
              : IdentifiedClient();
}

bool BankTransferScheme::lockFieldByName(const QString& name)
{
    if (!fieldList())
        return false;
    AbstractPaymentFieldView* view = fieldList()->getPaymentFieldViewByName(name);
    // An empty field stays editable, so the operator can still fill in what the identification did
    // not give.
    if (!view || view->paymentField().value.isEmpty())
        return false;
    view->setReadOnly(true);
    return true;
}

void BankTransferScheme::lockAuthFields()
{
    m_lockedFields.clear();
    for (const QString& name : authFields) {
        // Only names really locked are kept. With a phone but no mname, a rebuilt form locks the
        // phone and leaves mname open, even if the operator has filled it since.
        if (lockFieldByName(name))
            m_lockedFields << name;
    }
}

void BankTransferScheme::paymentWidgetCreated()
{
    for (const QString& name : qAsConst(m_lockedFields))
        lockFieldByName(name);
}
