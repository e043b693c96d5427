#pragma once

#include <common/fiscalcheckoutcome.h>
#include <common/printablepaymentreceipt.h>

#include <QList>
#include <QObject>
#include <QSet>
#include <QString>

namespace DeviceCore {
class FiscalPrinterDevice;
}

// The life of a payment's fiscal check, a sale's or its refund's return, and
// the only writer of what is kept of it with the payment (AbstractDb's
// fiscal checks). The print service drives it through a check's print:
//   begin()       the check's print is about to start: it is kept UnderWay
//                 with its payment, so that no reader of the base takes it
//                 for due or offers it again (what prints now is the print
//                 service's to tell: PrintingNow);
//   keep()        the check is filled and paid, its close about to go: it is
//                 kept UnderWay with its payment, its register and where the
//                 register stood, so that a kill cannot forget it;
//   issued()      the register confirmed the close: a sale's fiscal record
//                 is stored in its place, a return's goes;
//   notIssued()   the register did not issue it: it goes;
//   leftUnknown() nothing proved the outcome: it stays, Unknown.
// Only this keeper, while it prints a check, tells it as under way: a check
// whose run ended during its print (a kill, a power loss), or whose end could
// not be stored, is Unknown. An Unknown check is settled by the register it
// went to before anything else goes to that register (settle()): Issued,
// NotIssued or Unsettled, left to the operator with what the register showed.
// One kept before its close was to go, without where the register stood,
// never went: it is NotIssued, without asking any register (settleUnsent()).
// One check is under way at a time, and no settlement touches it. What the
// operator has to know is told by the signals.
class FiscalCheckKeeper : public QObject
{
    Q_OBJECT

public:
    explicit FiscalCheckKeeper(QObject* parent = nullptr);

    // Keeps the check of the receipt's payment, open on the register, as
    // under way. False, with nothing kept and why in whyNot (the operator's
    // words), when the register does not tell where it stands or which
    // register it is, or the check cannot be stored: its close is not to be
    // sent then.
    bool keep(DeviceCore::FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt,
              QString& whyNot);
    // Keeps the check of the receipt's payment as under way before the first
    // step of its print, without where the register stands: its close is
    // not sent before keep() stored that. False, with nothing kept and why in
    // whyNot (the operator's words), when another check is under way or it
    // cannot be stored: its print is not to start then.
    bool begin(const PrintablePaymentReceipt& receipt, QString& whyNot);
    // How the print of the check under way ended. Each leaves no check
    // under way; one whose end cannot be stored is Unknown to every reader
    // all the same, and settled at the register's next answer.
    void issued();
    void notIssued();
    void leftUnknown();
    bool isUnderWay() const { return m_underWay.state == FiscalCheckOutcome::UnderWay; }
    // The operator's words for a sale's or a return's close the register
    // did not make.
    static QString closeNotMade(bool isSale);

    // Has the register settle every kept check whose outcome nothing has
    // told, but the check under way, and records the outcomes. Answers why
    // the register is held back (the operator's words), empty once nothing
    // is: the kept checks cannot be read, or one of them the register did
    // not settle or its settlement could not be stored. A check kept on
    // another register than the one answering now waits for its own.
    QString settle(DeviceCore::FiscalPrinterDevice& fiscalRegister);
    // Records as not issued every kept check whose close never went, but the
    // check under way, as settle() does first; no register is asked. Answers
    // why a register would be held back (the operator's words), empty once
    // nothing is.
    QString settleUnsent();

    // A kept check as it stands now: under way only while this keeper
    // prints it, else Unknown.
    FiscalCheckOutcome asItStands(FiscalCheckOutcome kept) const;
    // The kept checks still open (AbstractDb::openFiscalChecks()) as they
    // stand now, but the check under way: it is printing, not open.
    QList<FiscalCheckOutcome> stillOpen(const QList<FiscalCheckOutcome>& kept) const;

signals:
    // The register told what became of a check whose close it had not
    // confirmed (issued, not issued, or that it cannot tell), or a kept
    // check waits for the register it went to; message is for the operator.
    void settled(QString message);
    // The check under way may have been issued without the register
    // confirming it, or was issued and could not be recorded with its
    // payment; message is for the operator.
    void unconfirmed(QString message);

private:
    // The kept checks whose outcome nothing has told, but the check under
    // way; why the register is held back when they cannot be read.
    QString readUntold(QList<FiscalCheckOutcome>& checks) const;
    // settleUnsent() of these checks, taking those it settled out of them.
    QString settleUnsent(QList<FiscalCheckOutcome>& checks);
    // The receipt's check, kept in state (without the register's word).
    static FiscalCheckOutcome checkOf(const PrintablePaymentReceipt& receipt);
    // Keeps check as the check under way; false when it cannot be stored.
    bool keepUnderWay(const FiscalCheckOutcome& check);
    bool isTheCheckUnderWay(const FiscalCheckOutcome& check) const;
    // Records what the register told of the check and tells the operator;
    // false, with nothing told, when it could not be stored.
    bool recordSettlement(const FiscalCheckOutcome& check);
    // Why the register is held back when recordSettlement() failed.
    static QString settlementNotStored(const FiscalCheckOutcome& check);
    // Why an unsettled check cannot be told, with the numbers the register
    // showed.
    static QString unsettledReason(const FiscalCheckOutcome& check);
    // Tells, once, of a kept check that waits for another register.
    void tellCheckOfOtherRegister(const FiscalCheckOutcome& check, const QString& registerNumber);
    // The end of the check under way; none is under way after it.
    FiscalCheckOutcome endOfCheckUnderWay();

    FiscalCheckOutcome m_underWay;
    // Kept checks of another register told of already.
    QSet<QString> m_toldOfOtherRegister;
};
