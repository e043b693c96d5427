/*
 * Keeps a record of a fiscal check in the database around its print, so that an unconfirmed close
 * can be settled later. begin() stores the check, keep() stores it again with the register's
 * counter, cash and number before the close, and issued(), notIssued() or leftUnknown() ends it.
 * m_underWay holds the one check being printed; it blocks another print and is left out of
 * settling. settle() later asks the register about the checks left open, and recordSettlement()
 * stores an answer before it emits settled(). An empty text from settle() means that nothing
 * stands in the way.
 */
#include "fiscalcheckkeeper.h"

#include "printlog.h"

#include <common/abstractdb.h>
#include <common/dueprint.h>
#include <common/enumkeys.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <devicecore/fiscalprinterdevice.h>

#include <algorithm>

using DeviceCore::FiscalPrinterDevice;

namespace {

// In kopecks as the register gets it, rounded to cents; -1 for a text that
// is no number.
qint64 amountCents(const QString& amount)
{
    // The decimal point must be a dot: "12.50" gives 1250, while "12,50" or an empty text gives
    // -1, which unsettledReason() later treats as an unknown amount.
    bool isNumber = false;
    const double value = amount.trimmed().toDouble(&isNumber);
    return isNumber ? Utillity::toCents(value) : -1;
}

QString moneyText(qint64 cents)
{
    return Utillity::toPlainAmountText(Utillity::fromCents(cents));
}

// "session 7, receipt counter 12, cash 1000.00", naming what the register
// did not tell as not read.
QString counterText(qint32 session, qint32 receipt, qint64 cashCents)
{
    // Only a negative value means not read; a counter or cash of 0 is a real reading and is shown
    // as such.
    return QStringLiteral("%1, %2, %3")
        .arg(session < 0 ? QStringLiteral("session not read") : QStringLiteral("session %1").arg(session),
             receipt < 0 ? QStringLiteral("receipt counter not read")
                         : QStringLiteral("receipt counter %1").arg(receipt),
             cashCents < 0 ? QStringLiteral("cash not read") : QStringLiteral("cash %1").arg(moneyText(cashCents)));
}

// The sentence for the check's kind, with the payment's number in it.
QString ofKind(const FiscalCheckOutcome& check, const QString& sale, const QString& giveBack)
{
    // Fills %1 only. Texts with %2 and above keep those places for the caller's own arg() calls,
    // so the payment's number must stay %1 in them.
    return (check.isSale ? sale : giveBack).arg(check.ptId);
}

bool isSameCheck(const FiscalCheckOutcome& one, const FiscalCheckOutcome& other)
{
    // The sale and the return of one payment are two different checks, each settled by itself.
    return one.ptId == other.ptId && one.userId == other.userId && one.isSale == other.isSale;
}

QString checkKey(const FiscalCheckOutcome& check)
{
    // Payment 15 of user 3 gives "3/15/1" for its sale and "3/15/0" for its return.
    return QStringLiteral("%1/%2/%3").arg(check.userId).arg(check.ptId).arg(check.isSale ? 1 : 0);
}

FiscalCheckOutcome::State settlement(FiscalPrinterDevice::CheckOutcome outcome)
{
    switch (outcome) {
    case FiscalPrinterDevice::CheckOutcome::Issued:
        return FiscalCheckOutcome::Issued;
    case FiscalPrinterDevice::CheckOutcome::NotIssued:
        return FiscalCheckOutcome::NotIssued;
    // settle() turns NotTold away before it comes here, so this is left for a register that
    // answered without deciding.
    default:
        return FiscalCheckOutcome::Unsettled;
    }
}

} // namespace

FiscalCheckKeeper::FiscalCheckKeeper(QObject* parent)
    : QObject(parent)
{
}

QString FiscalCheckKeeper::closeNotMade(bool isSale)
{
    return isSale ? tr("the fiscal register could not close the check")
                  : tr("the fiscal register could not register the return");
}

bool FiscalCheckKeeper::begin(const PrintablePaymentReceipt& receipt, QString& whyNot)
{
    // One check at a time: m_underWay has room for a single one, and a second would overwrite what
    // is needed to end the first.
    if (isUnderWay()) {
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 not begun: the check of payment %2 is under way")
                            .arg(receipt.paymentId)
                            .arg(m_underWay.ptId));
        whyNot = tr("another fiscal check is being printed");
        return false;
    }
    // Stored without session and counter. If the program ends before keep() adds them,
    // settleUnsent() can tell from their absence that no close was sent.
    if (!keepUnderWay(checkOf(receipt))) {
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 not kept before its print").arg(receipt.paymentId));
        whyNot = tr("the fiscal check could not be stored with the payment before its print");
        return false;
    }
    return true;
}

bool FiscalCheckKeeper::keep(FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt,
                             QString& whyNot)
{
    // Built anew from the receipt, so keep() also works without begin(); for a begun check this
    // fuller one takes its place in m_underWay.
    FiscalCheckOutcome check = checkOf(receipt);
    // The check begun for this print goes on; any other waits for its end.
    if (isUnderWay() && !isTheCheckUnderWay(check)) {
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 not kept: the check of payment %2 is under way")
                            .arg(receipt.paymentId)
                            .arg(m_underWay.ptId));
        whyNot = tr("another fiscal check is being printed");
        return false;
    }
    const QString notClosed = closeNotMade(receipt.isSale);
    // Without the counter nothing could settle the close after a restart.
    FiscalPrinterDevice::ReceiptCounter before = fiscalRegister.counterBeforeClose();
    // One more reading before giving up, as a failure here means no close. After this or a later
    // failure in keep(), a check from begin() stays under way until one of the ending methods is
    // called.
    if (!before.isKnown())
        before = fiscalRegister.counterBeforeClose();
    if (!before.isKnown()) {
        PrintLog::error(QStringLiteral("fiscalPrinter->getCheckInfo error"));
        whyNot = notClosed;
        return false;
    }
    // Where the register stood before the close. settle() hands these values back to the register
    // when it asks about the check, and issued() derives the receipt number from them.
    check.sessionNumber = before.session;
    check.lastReceipt = before.lastReceipt;
    check.cashBeforeCents = before.cashCents;
    // Settled only by the register it was printed on.
    if (!fiscalRegister.readRegisterNumber(check.registerNumber)) {
        PrintLog::error(QStringLiteral("fiscalPrinter->readRegisterNumber error"));
        whyNot = notClosed;
        return false;
    }
    if (!keepUnderWay(check)) {
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 not kept before its close").arg(check.ptId));
        whyNot = tr("the fiscal check could not be stored with the payment before its close");
        return false;
    }
    return true;
}

FiscalCheckOutcome FiscalCheckKeeper::checkOf(const PrintablePaymentReceipt& receipt)
{
    // Session, counter, cash and register number stay at their defaults; keep() fills them in once
    // the register has told them.
    FiscalCheckOutcome check;
    check.ptId = receipt.paymentId;
    check.userId = receipt.userId;
    check.isSale = receipt.isSale;
    check.state = FiscalCheckOutcome::UnderWay;
    // An amount that is no number is kept as -1 and does not refuse the check; it only leaves less
    // to compare when the check is settled.
    check.amountCents = amountCents(receipt.amount);
    return check;
}

bool FiscalCheckKeeper::keepUnderWay(const FiscalCheckOutcome& check)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // The database comes first: m_underWay changes only once the record is stored, so a failed
    // store leaves the earlier check, or none, under way.
    if (!db || !db->keepFiscalCheck(check))
        return false;
    m_underWay = check;
    return true;
}

void FiscalCheckKeeper::issued()
{
    // Taken out of m_underWay first, so a second call, or one with nothing begun, ends at the next
    // test.
    const FiscalCheckOutcome check = endOfCheckUnderWay();
    if (check.state != FiscalCheckOutcome::UnderWay)
        return;
    // A sale needs the session and counter from keep(): with lastReceipt 12 in session 7 it is
    // recorded as receipt 13 of session 7.
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!check.isSale) {
        // A return stores no fiscal record. Left, the check waits for the
        // register's next answer.
        if (!db || !db->dropFiscalCheck(check.ptId, check.userId, false))
            PrintLog::error(QStringLiteral("Return check of payment %1 kept before its close not dropped")
                                .arg(check.ptId));
        return;
    }
    // The numbers belong to a document only once the register closed it:
    // the receipt after the last one before the close.
    if (db && db->recordClosedFiscalCheck(check.ptId, check.userId, check.sessionNumber, check.lastReceipt + 1))
        return;
    PrintLog::error(QStringLiteral("Fiscal check of payment %1 issued but not recorded").arg(check.ptId));
    // Unrecorded, the payment would look unregistered: a refund refused, a
    // fiscal copy offered that would sell the same money twice.
    emit unconfirmed(tr("The fiscal check of payment %1 was issued but could not be recorded with the payment: do "
                        "not register the payment on the fiscal register again.")
                         .arg(check.ptId));
}

void FiscalCheckKeeper::notIssued()
{
    // Works after begin() alone as well, since dropping the record needs no counter.
    const FiscalCheckOutcome check = endOfCheckUnderWay();
    if (check.state != FiscalCheckOutcome::UnderWay)
        return;
    // Left, the check waits for the register's next answer, which tells the
    // same.
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || !db->dropFiscalCheck(check.ptId, check.userId, check.isSale))
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 kept before its close not dropped").arg(check.ptId));
}

void FiscalCheckKeeper::leftUnknown()
{
    // A copy that can be changed; m_underWay is already free, so the next check can begin even if
    // the store below fails.
    FiscalCheckOutcome check = endOfCheckUnderWay();
    if (check.state != FiscalCheckOutcome::UnderWay)
        return;
    PrintLog::error(QStringLiteral("Fiscal check of payment %1 may have been issued").arg(check.ptId));
    // Not stored so, it is read as unknown all the same: its print is over.
    check.state = FiscalCheckOutcome::Unknown;
    // Unlike in notIssued(), the record is not dropped: its counter is what settle() needs to ask
    // the register later.
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db || !db->keepFiscalCheck(check))
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 not kept as unknown").arg(check.ptId));
    // Emitted whether or not the store worked, since the customer's check may have been printed
    // either way.
    emit unconfirmed(ofKind(check,
                            tr("The fiscal check of payment No. %1 may have been issued: the fiscal register did not "
                               "confirm it. If the register printed it, give it to the customer. Before its next "
                               "document the register is asked again, and you are told whether the check was "
                               "issued."),
                            tr("The return check of payment No. %1 may have been issued: the fiscal register did not "
                               "confirm it. If the register printed it, give it to the customer. Before its next "
                               "document the register is asked again, and you are told whether the check was "
                               "issued.")));
}

QString FiscalCheckKeeper::readUntold(QList<FiscalCheckOutcome>& checks) const
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    // Cleared before the first return, so the caller does not go on with checks it had in the list
    // before. Without a database there is nothing to settle, and the empty text lets the caller
    // continue.
    checks.clear();
    if (!db)
        return QString();
    // Unread, a check would be printed over as if there were none.
    if (!db->unknownFiscalChecks(checks)) {
        PrintLog::error(QStringLiteral("Fiscal checks kept with their payments not read"));
        return tr("the fiscal checks kept with their payments could not be read");
    }
    // The check under way is its print's to end.
    checks.erase(std::remove_if(checks.begin(), checks.end(),
                                [this](const FiscalCheckOutcome& check) { return isTheCheckUnderWay(check); }),
                 checks.end());
    return QString();
}

QString FiscalCheckKeeper::settleUnsent()
{
    // Needs no register: checks whose close may have been sent are neither settled nor reported
    // here.
    QList<FiscalCheckOutcome> checks;
    const QString notRead = readUntold(checks);
    return notRead.isEmpty() ? settleUnsent(checks) : notRead;
}

QString FiscalCheckKeeper::settleUnsent(QList<FiscalCheckOutcome>& checks)
{
    // Settled checks leave the list and the others stay for settle(). Of one check with session 7
    // and receipt 12 and another with both at -1, only the first remains. A failed store ends the
    // loop and leaves the rest for the next call.
    for (auto it = checks.begin(); it != checks.end();) {
        // Kept before where the register stood was: the close never went.
        if (it->sessionNumber >= 0 && it->lastReceipt >= 0) {
            ++it;
            continue;
        }
        // A copy, so the listed check keeps its state if the store fails.
        FiscalCheckOutcome check = *it;
        check.state = FiscalCheckOutcome::NotIssued;
        if (!recordSettlement(check))
            return settlementNotStored(check);
        it = checks.erase(it);
    }
    return QString();
}

QString FiscalCheckKeeper::settle(FiscalPrinterDevice& fiscalRegister)
{
    // Three stages: read the open checks, end those whose close was not sent, then ask the
    // register about the rest. A returned text names the first obstacle; checks settled before it
    // stay settled.
    QList<FiscalCheckOutcome> checks;
    const QString notRead = readUntold(checks);
    if (!notRead.isEmpty())
        return notRead;
    const QString unsent = settleUnsent(checks);
    // Leaves before the register is touched when a store failed or no check is left to ask about.
    if (!unsent.isEmpty() || checks.isEmpty())
        return unsent;
    const auto notTold = [](const FiscalCheckOutcome& check) {
        return ofKind(check,
                      tr("the fiscal register has not told whether the fiscal check of payment No. %1 was issued"),
                      tr("the fiscal register has not told whether the return check of payment No. %1 was issued"));
    };
    // Asked now: a register exchanged since the check went tells another
    // number.
    QString registerNumber;
    if (!fiscalRegister.readRegisterNumber(registerNumber)) {
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 not settled: the register did not tell its number")
                            .arg(checks.first().ptId));
        return notTold(checks.first());
    }
    // Taken by value, since the outcome and the register's present reading are written into the
    // check before it is stored.
    for (FiscalCheckOutcome check : qAsConst(checks)) {
        // A check kept before registers were told apart is this register's.
        if (!check.registerNumber.isEmpty() && check.registerNumber != registerNumber) {
            // Skipped without a reason returned: a check of another register does not hold up the
            // ones after it, and it stays open until its own register is in use again.
            tellCheckOfOtherRegister(check, registerNumber);
            continue;
        }
        FiscalPrinterDevice::SentCheck sent;
        // The reading kept before the close, not a new one; the present reading comes back in now.
        sent.before = {check.sessionNumber, check.lastReceipt, check.cashBeforeCents};
        sent.isSale = check.isSale;
        sent.amountCents = check.amountCents;
        FiscalPrinterDevice::ReceiptCounter now;
        const FiscalPrinterDevice::CheckOutcome outcome = fiscalRegister.settleCheck(sent, now);
        if (outcome == FiscalPrinterDevice::CheckOutcome::NotTold) {
            PrintLog::error(
                QStringLiteral("Fiscal check of payment %1 not settled: the register did not tell").arg(check.ptId));
            // Ends the whole run, not just this check: the checks after it stay open for the next
            // call.
            return notTold(check);
        }
        // What the register told is taken as it is: it alone has the
        // witnesses.
        check.state = settlement(outcome);
        // Kept for the log and for unsettledReason(), which sets them against the reading before
        // the close.
        check.seenSession = now.session;
        check.seenReceipt = now.lastReceipt;
        check.seenCashCents = now.cashCents;
        // Left unknown, it would be settled again by a counter the next
        // receipt moved.
        if (!recordSettlement(check))
            return settlementNotStored(check);
    }
    return QString();
}

QString FiscalCheckKeeper::settlementNotStored(const FiscalCheckOutcome& check)
{
    return ofKind(check,
                  tr("whether the fiscal check of payment No. %1 was issued could not be stored with the payment"),
                  tr("whether the return check of payment No. %1 was issued could not be stored with the payment"));
}

FiscalCheckOutcome FiscalCheckKeeper::asItStands(FiscalCheckOutcome kept) const
{
    // A record marked as under way that is not the one in m_underWay belongs to a print that is
    // over, for example one cut off by a restart, so its result is unknown. Only the returned copy
    // changes, not the stored record.
    if (kept.state == FiscalCheckOutcome::UnderWay && !isTheCheckUnderWay(kept))
        kept.state = FiscalCheckOutcome::Unknown;
    return kept;
}

QList<FiscalCheckOutcome> FiscalCheckKeeper::stillOpen(const QList<FiscalCheckOutcome>& kept) const
{
    QList<FiscalCheckOutcome> open;
    // Leaves out the check being printed now, whose end is still to come; the others keep their
    // order.
    for (const FiscalCheckOutcome& check : kept) {
        if (!isTheCheckUnderWay(check))
            open << asItStands(check);
    }
    return open;
}

bool FiscalCheckKeeper::isTheCheckUnderWay(const FiscalCheckOutcome& check) const
{
    // The first test matters: with nothing under way, the default values in m_underWay must not be
    // taken for a real check.
    return isUnderWay() && isSameCheck(check, m_underWay);
}

FiscalCheckOutcome FiscalCheckKeeper::endOfCheckUnderWay()
{
    // Copied before the reset, so the caller has the check and m_underWay is free whatever the
    // database does next. With nothing under way the copy's state is not UnderWay, which is what
    // the callers test.
    const FiscalCheckOutcome check = m_underWay;
    m_underWay = FiscalCheckOutcome();
    return check;
}

bool FiscalCheckKeeper::recordSettlement(const FiscalCheckOutcome& check)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    const bool recorded = db && db->settleFiscalCheck(check);
    // Logged before the result is tested, so the register's readings are on record even when the
    // store failed.
    PrintLog::info(QStringLiteral("Fiscal check of payment %1 (%2) settled: %3; before the close %4; now %5")
                       .arg(check.ptId)
                       .arg(check.isSale ? QStringLiteral("sale") : QStringLiteral("return"))
                       .arg(EnumKeys::key(check.state))
                       .arg(counterText(check.sessionNumber, check.lastReceipt, check.cashBeforeCents))
                       .arg(counterText(check.seenSession, check.seenReceipt, check.seenCashCents)));
    // No signal for a settlement that was not stored: the check is still open and would be
    // announced again at the next settle().
    if (!recorded) {
        PrintLog::error(QStringLiteral("Settled fiscal check of payment %1 not recorded").arg(check.ptId));
        return false;
    }
    switch (check.state) {
    case FiscalCheckOutcome::Issued:
        emit settled(ofKind(check, tr("The fiscal check of payment No. %1 was issued."),
                            tr("The return check of payment No. %1 was issued.")));
        break;
    case FiscalCheckOutcome::NotIssued:
        // Not issued, its document is owed again.
        emit settled(ofKind(check, tr("The fiscal check of payment No. %1 was not issued."),
                            tr("The return check of payment No. %1 was not issued: the return is not registered on "
                               "the fiscal register."))
                     + QLatin1Char(' ')
                     + DuePrint::staysDue(check.isSale ? DuePrint::Document::Receipt : DuePrint::Document::ReturnCheck,
                                          check.ptId));
        break;
    // ofKind() fills %1 with the payment's number, and the arg() that follows puts the finished
    // reason into %2.
    default:
        emit settled(ofKind(check, tr("Whether the fiscal check of payment No. %1 was issued cannot be told: %2"),
                            tr("Whether the return check of payment No. %1 was issued cannot be told: %2"))
                         .arg(unsettledReason(check)));
        break;
    }
    return true;
}

QString FiscalCheckKeeper::unsettledReason(const FiscalCheckOutcome& check)
{
    // The tests build on each other, so their order matters. With session 7 and receipt 12 before
    // the close, a present receipt of -1 ends here; without this test it would be reported as a
    // counter that moved.
    if (check.seenSession < 0 || check.seenReceipt < 0)
        return tr("the fiscal register cannot tell its receipt counter. Look at the register's receipts after No. %1 "
                  "of session %2.")
            .arg(check.lastReceipt)
            .arg(check.sessionNumber);
    // Exactly one receipt must have followed in the same session. Receipt 13 of session 7 passes
    // on; a counter still at 12, one at 15, or any reading from session 8 ends here.
    if (check.seenSession != check.sessionNumber || check.seenReceipt != check.lastReceipt + 1)
        return tr("the register's receipt counter stood at %1 in session %2 before the close and stands at %3 in "
                  "session %4 now. Look at the register's receipts after No. %1 of session %2.")
            .arg(check.lastReceipt)
            .arg(check.sessionNumber)
            .arg(check.seenReceipt)
            .arg(check.seenSession);
    // One receipt did follow, but with either cash reading or the amount at -1 there is nothing to
    // compare it by.
    if (check.cashBeforeCents < 0 || check.seenCashCents < 0 || check.amountCents < 0)
        return tr("the register's receipt counter moved on from %1 to %2 in session %3, but the register's cash "
                  "cannot show that this receipt is the check. Look at the register's receipt No. %2 of session %3.")
            .arg(check.lastReceipt)
            .arg(check.seenReceipt)
            .arg(check.sessionNumber);
    // Reached only when all figures are known, for example cash 1000.00 before and after with a
    // check of 250.00. The difference is not computed here: the text rests on the check having
    // been left unsettled.
    return tr("the register's receipt counter moved on from %1 to %2 in session %3, but its cash went from %4 to %5, "
              "not by the check's %6. Look at the register's receipt No. %2 of session %3.")
        .arg(check.lastReceipt)
        .arg(check.seenReceipt)
        .arg(check.sessionNumber)
        .arg(moneyText(check.cashBeforeCents), moneyText(check.seenCashCents), moneyText(check.amountCents));
}

void FiscalCheckKeeper::tellCheckOfOtherRegister(const FiscalCheckOutcome& check, const QString& registerNumber)
{
    // Logged at each settle() that meets the check, while the message below goes out once per
    // check in this object's life.
    PrintLog::warn(QStringLiteral("Fiscal check of payment %1 waits for the register %2; the register now is '%3'")
                       .arg(check.ptId)
                       .arg(check.registerNumber, registerNumber));
    if (m_toldOfOtherRegister.contains(checkKey(check)))
        return;
    // Remembered before the signal, so that a slot leading back here does not tell it twice.
    m_toldOfOtherRegister.insert(checkKey(check));
    const QString lastReceipt = QString::number(check.lastReceipt);
    const QString session = QString::number(check.sessionNumber);
    // The register was asked and gave an empty number, so there is none to name and the text has
    // one place less.
    if (registerNumber.isEmpty()) {
        // settled() only carries the message here: the check stays open and its record is not
        // changed.
        emit settled(ofKind(check,
                            tr("The fiscal check of payment No. %1 went to the fiscal register No. %2, and the "
                               "register in use now cannot tell its number: whether it was issued is told once "
                               "register No. %2 answers again. Until then look at that register's receipts after "
                               "No. %3 of session %4."),
                            tr("The return check of payment No. %1 went to the fiscal register No. %2, and the "
                               "register in use now cannot tell its number: whether it was issued is told once "
                               "register No. %2 answers again. Until then look at that register's receipts after "
                               "No. %3 of session %4."))
                         .arg(check.registerNumber, lastReceipt, session));
        return;
    }
    // With %1 filled by ofKind(), the four values go to %2 to %5 in this order, and %2 is replaced
    // in both its places.
    emit settled(ofKind(check,
                        tr("The fiscal check of payment No. %1 went to the fiscal register No. %2, and the register "
                           "in use now is No. %3: whether it was issued is told once register No. %2 answers again. "
                           "Until then look at that register's receipts after No. %4 of session %5."),
                        tr("The return check of payment No. %1 went to the fiscal register No. %2, and the register "
                           "in use now is No. %3: whether it was issued is told once register No. %2 answers again. "
                           "Until then look at that register's receipts after No. %4 of session %5."))
                     .arg(check.registerNumber, registerNumber, lastReceipt, session));
}
