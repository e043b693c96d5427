/*
 * Keeps the numbers of the newest cash-in and encashment and stores new ones through the
 * registry's database. Reading is deferred: getLastIds posts readLastIds, which fills both numbers
 * and emits initComplete. The two register methods work at once: they clear the last error, check
 * their input, write, and only on a positive id update the kept number and emit cashChanged. Their
 * refusals go through fail, so lastError() speaks of the latest register call.
 */
#include "cashhandler.h"

#include "database_p.h"

#include <common/utillity.h>
#include <logging/signedlog.h>

namespace {

const Log4Qt::SignedLog cashLog{QStringLiteral("DefaultLogger")};

} // namespace

CashHandler *CashHandler::instance()
{
    // Built at the first call and destroyed at program exit; callers never own it.
    static CashHandler handler;
    return &handler;
}

CashHandler::CashHandler() = default;

CashHandler::~CashHandler() = default;

void CashHandler::getLastIds()
{
    // The caller connects to initComplete only after this call: answer later.
    QMetaObject::invokeMethod(this, &CashHandler::readLastIds, Qt::QueuedConnection);
}

int CashHandler::lastCashInId() const
{
    return m_lastCashInId;
}

int CashHandler::lastEncashmentId() const
{
    return m_lastEncashmentId;
}

int CashHandler::currencyId() const
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    return db ? db->getActiveUserCurrencyId() : -1;
}

int CashHandler::registerCashIn(double amount, const QString &inspector)
{
    m_lastError.clear();
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db) {
        fail(tr("The database is not available"));
        return 0;
    }
    // Rounding comes before the check, so an amount too small for a cent is refused: 0.004 becomes
    // 0.00, which is 0 cents.
    const double rounded = Utillity::roundOur(amount, 2);
    if (Utillity::toCents(rounded) <= 0) {
        fail(tr("The cash-in amount must be above zero"));
        return 0;
    }
    if (inspector.trimmed().isEmpty()) {
        fail(tr("Enter the name of the person who brings the cash"));
        return 0;
    }
    const int id = db->registerCashIn(rounded, inspector.trimmed(), 0, -1);
    // On failure the kept number stays as it was and cashChanged is not emitted.
    if (id <= 0) {
        fail(tr("The cash-in could not be stored"));
        return 0;
    }
    m_lastCashInId = id;
    cashLog.info(Q_FUNC_INFO,
                 QStringLiteral("Cash-in %1 of %2 stored").arg(id).arg(Utillity::toPlainAmountText(rounded)));
    // Emitted after the number is set, so a slot that calls lastCashInId() at once reads the new
    // one.
    emit cashChanged();
    return id;
}

int CashHandler::registerEncashment(const QString &inspector)
{
    m_lastError.clear();
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db) {
        fail(tr("The database is not available"));
        return 0;
    }
    if (inspector.trimmed().isEmpty()) {
        fail(tr("Enter the name of the person who takes the cash"));
        return 0;
    }
    const int id = db->registerEncashment(inspector.trimmed(), 0, -1);
    if (id <= 0) {
        fail(tr("The encashment could not be stored"));
        return 0;
    }
    m_lastEncashmentId = id;
    cashLog.info(Q_FUNC_INFO, QStringLiteral("Encashment %1 stored").arg(id));
    emit cashChanged();
    return id;
}

QString CashHandler::lastError() const
{
    return m_lastError;
}

void CashHandler::readLastIds()
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db) {
        cashLog.error(Q_FUNC_INFO, QStringLiteral("No database to read the cash box from"));
        // A failure is announced too, or the caller would wait forever; the kept numbers stay
        // untouched.
        emit initComplete(false);
        return;
    }
    m_lastCashInId = db->getMaxCashInId();
    m_lastEncashmentId = db->getMaxEncashmentId();
    cashLog.info(Q_FUNC_INFO, QStringLiteral("Last cash-in %1, last encashment %2")
                                  .arg(m_lastCashInId)
                                  .arg(m_lastEncashmentId));
    emit initComplete(true);
}

void CashHandler::fail(const QString &error)
{
    m_lastError = error;
    cashLog.warn(Q_FUNC_INFO, error);
}
