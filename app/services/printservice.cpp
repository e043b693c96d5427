#include "printservice.h"

#include "systemdocumentviewer.h"

#include <common/abstractdb.h>
#include <common/abstractsetting.h>
#include <common/enumkeys.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/fiscalprinterdevice.h>
#include <devicecore/printerdevice.h>
#include <logging/personaldata.h>
#include <logging/signedlog.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>
#include <QUrl>

using DeviceCore::DevicesManager;
using DeviceCore::FiscalPrinterDevice;
using DeviceCore::PrinterDevice;

namespace {

// Every message of the service is written under the signature of the call
// the receipt came in by.
const char printSignature[] = "void PrintService::printReceipt(const PrintablePaymentReceipt&)";

// Documents of one second get a counter after the first; this many are tried.
const int maxDocumentNames = 1000;

const Log4Qt::SignedLog printLog{QStringLiteral("DeviceCore")};

// Amounts reach the register rounded to cents; a text that is no number
// goes as it is.
QString registerAmount(const QString& amount)
{
    bool isNumber = false;
    const double value = amount.trimmed().toDouble(&isNumber);
    return isNumber ? Utillity::toPlainAmountText(value) : amount;
}

// -1 for a text that is no number.
qint64 amountCents(const QString& amount)
{
    bool isNumber = false;
    const double value = amount.toDouble(&isNumber);
    return isNumber ? Utillity::toCents(value) : -1;
}

QString moneyText(qint64 cents)
{
    return Utillity::toPlainAmountText(Utillity::fromCents(cents));
}

// A message that begins with a check's name.
QString sentence(QString text)
{
    if (!text.isEmpty())
        text[0] = text.at(0).toUpper();
    return text;
}

QString checkKey(const FiscalCheckOutcome& check)
{
    return QStringLiteral("%1/%2/%3").arg(check.userId).arg(check.ptId).arg(check.isSale ? 1 : 0);
}

} // namespace

PrintService::PrintService(QObject* parent)
    : PrintService(QSharedPointer<DocumentViewer>(new SystemDocumentViewer), parent)
{
}

PrintService::PrintService(QSharedPointer<DocumentViewer> viewer, QObject* parent)
    : QObject(parent)
    , m_viewer(viewer)
{
}

void PrintService::printReceipt(const PrintablePaymentReceipt& receipt)
{
    const int printWithoutReceiptPrinter = Registry::setting(SettingKey::PrintWithoutReceiptPrinter).trimmed().toInt();
    if (!receipt.toDevice) {
        const bool printed = printOnSystemPrinter(receipt.text, receipt.isDocument,
                                                  receipt.isCashOutOrder ? Paper::CashOutOrder : Paper::Receipt);
        if (receipt.isCashOutOrder)
            recordCashOutOrder(receipt, printed);
        return;
    }

    const QSharedPointer<PrinterDevice> printer = DevicesManager::instance()->defaultPrinter();
    if (!printer) {
        // A point may work without a receipt printer by its settings.
        if (printWithoutReceiptPrinter != 0) {
            if (printOnSystemPrinter(receipt.text, receipt.isDocument))
                emit receiptPrinted(receipt);
            return;
        }
        printLog.error(printSignature,
                       QStringLiteral("Receipt of payment %1 not printed: no receipt printer").arg(receipt.paymentId));
        reportNotPrinted(tr("no receipt printer is set up"));
        return;
    }

    // Paper running low still prints; only paper out stops the receipt.
    const PrinterDevice::PrinterStates state = printer->queryPrinterState();
    // A printer that did not answer is not asked again for every step.
    if (!state.testFlag(PrinterDevice::ConnectionYesState) && state.testFlag(PrinterDevice::ConnectionNoState)) {
        printLog.error(printSignature, QStringLiteral("printer does not answer"));
        reportNotPrinted(tr("the printer does not answer"));
        return;
    }
    if (state.testFlag(PrinterDevice::PaperEndState)) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter paper end"));
        reportNotPrinted(tr("the printer is out of paper"));
        return;
    }
    if (state.testFlag(PrinterDevice::PaperLessState))
        printLog.warn(printSignature, QStringLiteral("fiscalPrinter paper less"));

    const QSharedPointer<FiscalPrinterDevice> fiscalPrinter = printer.dynamicCast<FiscalPrinterDevice>();
    // A receipt would move the counter that settles an unknown check, and a
    // slip go into the document it may have left open.
    const QString heldBack = fiscalPrinter ? settleUnknownChecks(fiscalPrinter.data()) : QString();
    if (!heldBack.isEmpty()) {
        reportNotPrinted(heldBack);
        return;
    }
    if (receipt.isFiscal && fiscalPrinter) {
        printFiscal(fiscalPrinter.data(), receipt);
        return;
    }

    if (!printer->printString(receipt.text)) {
        printLog.error(printSignature, QStringLiteral("printer->print error"));
        reportNotPrinted(printerFailure(*printer));
        return;
    }
    // The paper may run out after the text: a receipt left in the printer
    // is no printed receipt.
    const bool fed = printer->feed();
    const bool cut = printer->cut();
    if (!fed || !cut) {
        printLog.error(printSignature, QStringLiteral("printer->feed or cut error"));
        reportNotPrinted(printerFailure(*printer));
        return;
    }
    emit receiptPrinted(receipt);
}

int PrintService::defaultPrinterKind() const
{
    const QSharedPointer<FiscalPrinterDevice> fiscalPrinter =
        DevicesManager::instance()->defaultPrinter().dynamicCast<FiscalPrinterDevice>();
    if (!fiscalPrinter)
        return 0;
    return fiscalPrinter->supportCreateONLineReceipt() ? 2 : 1;
}

void PrintService::settleFiscalChecks()
{
    const QSharedPointer<FiscalPrinterDevice> fiscalPrinter =
        DevicesManager::instance()->defaultPrinter().dynamicCast<FiscalPrinterDevice>();
    if (fiscalPrinter)
        settleUnknownChecks(fiscalPrinter.data());
}

bool PrintService::printOnSystemPrinter(const QString& text, bool isDocument)
{
    return printOnSystemPrinter(text, isDocument, Paper::Receipt);
}

bool PrintService::printOnSystemPrinter(const QString& text, bool isDocument, Paper paper)
{
    QPrinter* printer = DevicesManager::instance()->getSystemPrinter();
    if (!printer) {
        printLog.error(printSignature, QStringLiteral("systemPrinter not found"));
        reportNotPrinted(tr("no system printer"), paper);
        return false;
    }
    const bool printed = isDocument ? writeDocument(text, paper) : printText(printer, text, paper);
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return printed;
}

void PrintService::recordCashOutOrder(const PrintablePaymentReceipt& receipt, bool printed)
{
    if (!printed) {
        emit receiptNotPrinted(tr("The cash-out order of pay-out %1 is recorded as not printed: print it from the "
                                  "pay-out's details and have the recipient sign it.")
                                   .arg(receipt.paymentId));
        return;
    }
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (db && db->setPayOutOrderPrinted(receipt.paymentId, receipt.userId))
        return;
    printLog.error(printSignature, QStringLiteral("Cash-out order of pay-out %1 printed but not recorded")
                                       .arg(receipt.paymentId));
    emit receiptNotPrinted(tr("The cash-out order of pay-out %1 was printed, but this could not be recorded with the "
                              "pay-out: its details will still say that it was never printed.")
                               .arg(receipt.paymentId));
}

void PrintService::printFiscal(FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt)
{
    const QString amount = registerAmount(receipt.amount);

    if (!fiscalPrinter->tryOpenCheck(receipt.isSale)) {
        reportNotPrinted(tr("the fiscal register could not open a check"));
        return;
    }
    printLog.info(printSignature, QStringLiteral("fiscalPrinter->open check"));
    fiscalPrinter->setTextWrap(PrinterDevice::WordTextWrap);
    if (!fiscalPrinter->printString(receipt.text)) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->print error"));
        abandonCheck(fiscalPrinter, receipt, tr("printer error"));
        return;
    }
    const bool ofPayment = receipt.paymentId > 0;
    FiscalPrinterDevice::ReceiptCounter before;

    if (!receipt.isSale) {
        // Kept with its payment as a sale's check is; the register closes the
        // return check itself.
        if (ofPayment && !keepCheckBeforeClose(fiscalPrinter, receipt, amount, before))
            return;
        if (!fiscalPrinter->returnAmount(receipt.providerName, amount, 1)) {
            printLog.error(printSignature, QStringLiteral("fiscalPrinter->returnAmount error"));
            abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not register the return"), ofPayment);
            return;
        }
        printLog.info(printSignature, QStringLiteral("Return successfully completed for provider: %1, with amount: %2")
                                          .arg(receipt.providerName, amount));
        // Left, it would be settled at the next receipt, by then moved on.
        const QSharedPointer<AbstractDb> db = Registry::database();
        if (ofPayment && !(db && db->dropUnknownFiscalCheck(receipt.paymentId, receipt.userId, false)))
            printLog.error(printSignature, QStringLiteral("Return check of payment %1 kept before its close not "
                                                          "dropped")
                                               .arg(receipt.paymentId));
        return;
    }

    if (!fiscalPrinter->registration(receipt.providerName, amount, 1)) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->registration error"));
        abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not register the sale"));
        return;
    }
    // The register's own log may repeat where the receipt goes.
    Log4Qt::PersonalData::remember(receipt.customerPhoneOrEmail);
    if (!fiscalPrinter->setCustomerEmailOrPhone(receipt.customerPhoneOrEmail))
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->setCustomerEmailOrPhone error"));
    if (!fiscalPrinter->payment(amount)) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->payment error"));
        abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not register the sale"));
        return;
    }

    if (ofPayment) {
        if (!keepCheckBeforeClose(fiscalPrinter, receipt, amount, before))
            return;
    } else {
        int sessionNumber = 0;
        int documentNumber = 0;
        if (!fiscalPrinter->getCheckInfo(sessionNumber, documentNumber))
            printLog.error(printSignature, QStringLiteral("fiscalPrinter->getCheckInfo error"));
    }

    if (!fiscalPrinter->closeCheck()) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->closeCheck error"));
        abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not close the check"), ofPayment);
        return;
    }
    printLog.info(printSignature, QStringLiteral("Selling successfully completed for provider: %1, with amount: %2")
                                      .arg(receipt.providerName, amount));
    // The numbers belong to a document only once the register closed it:
    // the receipt after the last one before the close.
    if (ofPayment)
        recordFiscalPayment(receipt, before.session, before.lastReceipt + 1);
    emit receiptPrinted(receipt);
}

bool PrintService::keepCheckBeforeClose(FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt,
                                        const QString& amount, FiscalPrinterDevice::ReceiptCounter& before)
{
    const QString notClosed = receipt.isSale ? tr("the fiscal register could not close the check")
                                             : tr("the fiscal register could not register the return");
    // Without the counter nothing could settle the close after a restart.
    before = fiscalPrinter->counterBeforeClose();
    if (!before.isKnown())
        before = fiscalPrinter->counterBeforeClose();
    if (!before.isKnown()) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->getCheckInfo error"));
        abandonCheck(fiscalPrinter, receipt, notClosed);
        return false;
    }
    FiscalCheckOutcome check;
    check.ptId = receipt.paymentId;
    check.userId = receipt.userId;
    check.isSale = receipt.isSale;
    check.amountCents = amountCents(amount);
    check.sessionNumber = before.session;
    check.lastReceipt = before.lastReceipt;
    check.cashBeforeCents = before.cashCents;
    // Settled only by the register it was printed on.
    if (!fiscalPrinter->readRegisterNumber(check.registerNumber)) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->readRegisterNumber error"));
        abandonCheck(fiscalPrinter, receipt, notClosed);
        return false;
    }
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (db && db->addUnknownFiscalCheck(check))
        return true;
    printLog.error(printSignature, QStringLiteral("Fiscal check of payment %1 not kept before its close")
                                       .arg(receipt.paymentId));
    abandonCheck(fiscalPrinter, receipt, tr("the fiscal check could not be stored with the payment before its close"));
    return false;
}

void PrintService::recordFiscalPayment(const PrintablePaymentReceipt& receipt, int sessionNumber, int documentNumber)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (db && db->recordClosedFiscalCheck(receipt.paymentId, receipt.userId, sessionNumber, documentNumber))
        return;
    printLog.error(printSignature,
                   QStringLiteral("Fiscal check of payment %1 issued but not recorded").arg(receipt.paymentId));
    // Unrecorded, the payment would look unregistered: a refund refused, a
    // fiscal copy offered that would sell the same money twice.
    emit receiptNotPrinted(tr("The fiscal check of payment %1 was issued but could not be recorded with the payment: "
                              "do not register the payment on the fiscal register again.")
                               .arg(receipt.paymentId));
}

bool PrintService::writeDocument(const QString& text, Paper paper)
{
    const QString folder = QDir(Utillity::getWritablePath()).absolutePath() + QStringLiteral("/documents");
    Utillity::createDir(folder);

    // Two documents of one second both stay: the later one gets a counter.
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy.MM.dd_hh_mm_ss"));
    QFile file;
    for (int copy = 0; copy < maxDocumentNames && !file.isOpen(); ++copy) {
        file.setFileName(folder
                         + (copy == 0 ? QStringLiteral("/doc_%1.html").arg(stamp)
                                      : QStringLiteral("/doc_%1_%2.html").arg(stamp).arg(copy)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !file.exists())
            break;
    }
    if (!file.isOpen() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        printLog.error(printSignature, QStringLiteral("document not written: %1").arg(file.fileName()));
        file.close();
        reportNotPrinted(tr("the document could not be written"), paper);
        return false;
    }
    file.close();

    if (!m_viewer || !m_viewer->openDocument(QUrl::fromLocalFile(file.fileName()))) {
        printLog.error(printSignature, QStringLiteral("document not opened: %1").arg(file.fileName()));
        emit receiptNotPrinted(tr("The document %1 was written but could not be opened.")
                                   .arg(QDir::toNativeSeparators(file.fileName())));
        return false;
    }
    return true;
}

bool PrintService::printText(QPrinter* printer, const QString& text, Paper paper)
{
    QPainter painter;
    if (!painter.begin(printer)) {
        printLog.error(printSignature, QStringLiteral("systemPrinter cannot print"));
        reportNotPrinted(tr("the system printer cannot print"), paper);
        return false;
    }
    QTextDocument document;
    // Laid out for the printer's resolution, not the screen's.
    document.documentLayout()->setPaintDevice(printer);
    document.setDocumentMargin(0);
    document.setPlainText(text);
    document.setPageSize(printer->pageRect(QPrinter::DevicePixel).size());
    document.drawContents(&painter);
    return painter.end();
}

void PrintService::abandonCheck(FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt,
                                const QString& reason, bool keptBeforeClose)
{
    // Neither cancelled nor called not printed: a cancel could put an error
    // notice under a valid receipt, and the word would have the payment
    // registered twice.
    if (fiscalPrinter->checkMayBeIssued()) {
        printLog.error(printSignature,
                       QStringLiteral("Fiscal check of payment %1 may have been issued").arg(receipt.paymentId));
        if (keptBeforeClose) {
            emit receiptNotPrinted(sentence(tr("%1 may have been issued: the fiscal register did not confirm it. If "
                                               "the register printed it, give it to the customer. Before its next "
                                               "document the register is asked again, and you are told whether the "
                                               "check was issued.")
                                                .arg(checkName(receipt.paymentId, receipt.isSale))));
            return;
        }
        emit receiptNotPrinted(tr("A fiscal check may have been issued: the fiscal register did not confirm it. Look "
                                  "at the register's last document before printing the receipt again."));
        return;
    }
    // Left, the check would be settled as not issued at the next receipt all
    // the same.
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (keptBeforeClose && !(db && db->dropUnknownFiscalCheck(receipt.paymentId, receipt.userId, receipt.isSale)))
        printLog.error(printSignature,
                       QStringLiteral("Fiscal check of payment %1 kept before its close not dropped")
                           .arg(receipt.paymentId));
    if (!fiscalPrinter->cancelCheck())
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->cancelCheck error"));
    // A register that stopped answering is what the operator has to see to.
    reportNotPrinted(fiscalPrinter->lastPrinterError() == PrinterDevice::ConnectionError
                         ? tr("the fiscal register stopped answering")
                         : reason);
}

QString PrintService::settleUnknownChecks(FiscalPrinterDevice* fiscalPrinter)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return QString();
    QList<FiscalCheckOutcome> checks;
    // Unread, a check would be printed over as if there were none.
    if (!db->unknownFiscalChecks(checks)) {
        printLog.error(printSignature, QStringLiteral("Fiscal checks kept with their payments not read"));
        return tr("the fiscal checks kept with their payments could not be read");
    }
    if (checks.isEmpty())
        return QString();
    QString registerNumber;
    if (!fiscalPrinter->readRegisterNumber(registerNumber)) {
        printLog.error(printSignature, QStringLiteral("Fiscal check of payment %1 not settled: the register did not "
                                                      "tell its number")
                                           .arg(checks.first().ptId));
        return tr("the fiscal register has not told whether %1 was issued").arg(checkName(checks.first()));
    }
    for (FiscalCheckOutcome check : qAsConst(checks)) {
        // A check kept before registers were told apart is this register's.
        if (!check.registerNumber.isEmpty() && check.registerNumber != registerNumber) {
            tellCheckOfOtherRegister(check, registerNumber);
            continue;
        }
        FiscalPrinterDevice::SentCheck sent;
        sent.before = {check.sessionNumber, check.lastReceipt, check.cashBeforeCents};
        sent.isSale = check.isSale;
        sent.amountCents = check.amountCents;
        FiscalPrinterDevice::ReceiptCounter now;
        const FiscalPrinterDevice::CheckOutcome outcome = fiscalPrinter->settleCheck(sent, now);
        if (outcome == FiscalPrinterDevice::CheckOutcome::NotTold) {
            printLog.error(printSignature, QStringLiteral("Fiscal check of payment %1 not settled: the register did "
                                                          "not tell")
                                               .arg(check.ptId));
            return tr("the fiscal register has not told whether %1 was issued").arg(checkName(check));
        }
        check.seenSession = now.session;
        check.seenReceipt = now.lastReceipt;
        check.seenCashCents = now.cashCents;
        switch (outcome) {
        case FiscalPrinterDevice::CheckOutcome::Issued:
            check.state = FiscalCheckOutcome::Issued;
            break;
        case FiscalPrinterDevice::CheckOutcome::NotIssued:
            check.state = FiscalCheckOutcome::NotIssued;
            break;
        default:
            check.state = FiscalCheckOutcome::Unsettled;
            break;
        }
        // Left unknown, it would be settled again by a counter the next
        // receipt moved.
        if (!recordSettlement(check))
            return tr("whether %1 was issued could not be stored with the payment").arg(checkName(check));
    }
    return QString();
}

bool PrintService::recordSettlement(const FiscalCheckOutcome& check)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    const bool recorded = db && db->settleFiscalCheck(check);
    printLog.info(printSignature, QStringLiteral("Fiscal check of payment %1 (%2) settled: %3, session %4, receipt "
                                                 "counter %5, cash %6 before the close, session %7, receipt "
                                                 "counter %8, cash %9 after")
                                      .arg(check.ptId)
                                      .arg(check.isSale ? QStringLiteral("sale") : QStringLiteral("return"))
                                      .arg(EnumKeys::key(check.state))
                                      .arg(check.sessionNumber)
                                      .arg(check.lastReceipt)
                                      .arg(check.cashBeforeCents)
                                      .arg(check.seenSession)
                                      .arg(check.seenReceipt)
                                      .arg(check.seenCashCents));
    if (!recorded) {
        printLog.error(printSignature,
                       QStringLiteral("Settled fiscal check of payment %1 not recorded").arg(check.ptId));
        return false;
    }
    switch (check.state) {
    case FiscalCheckOutcome::Issued:
        emit fiscalCheckSettled(sentence(tr("%1 was issued.").arg(checkName(check))));
        break;
    case FiscalCheckOutcome::NotIssued:
        emit fiscalCheckSettled(
            sentence(check.isSale ? tr("%1 was not issued: it can be printed again.").arg(checkName(check))
                                  : tr("%1 was not issued: the return is not registered on the fiscal register.")
                                        .arg(checkName(check))));
        break;
    default:
        emit fiscalCheckSettled(tr("Whether %1 was issued cannot be told: %2").arg(checkName(check), unsettledReason(check)));
        break;
    }
    return true;
}

QString PrintService::unsettledReason(const FiscalCheckOutcome& check)
{
    if (check.seenSession < 0 || check.seenReceipt < 0)
        return tr("the fiscal register cannot tell its receipt counter. Look at the register's receipts after No. %1 "
                  "of session %2.")
            .arg(check.lastReceipt)
            .arg(check.sessionNumber);
    if (check.seenSession != check.sessionNumber || check.seenReceipt != check.lastReceipt + 1)
        return tr("the register's receipt counter stood at %1 in session %2 before the close and stands at %3 in "
                  "session %4 now. Look at the register's receipts after No. %1 of session %2.")
            .arg(check.lastReceipt)
            .arg(check.sessionNumber)
            .arg(check.seenReceipt)
            .arg(check.seenSession);
    if (check.cashBeforeCents < 0 || check.seenCashCents < 0 || check.amountCents < 0)
        return tr("the register's receipt counter moved on from %1 to %2 in session %3, but the register's cash "
                  "cannot show that this receipt is the check. Look at the register's receipt No. %2 of session %3.")
            .arg(check.lastReceipt)
            .arg(check.seenReceipt)
            .arg(check.sessionNumber);
    return tr("the register's receipt counter moved on from %1 to %2 in session %3, but its cash went from %4 to %5, "
              "not by the check's %6. Look at the register's receipt No. %2 of session %3.")
        .arg(check.lastReceipt)
        .arg(check.seenReceipt)
        .arg(check.sessionNumber)
        .arg(moneyText(check.cashBeforeCents), moneyText(check.seenCashCents), moneyText(check.amountCents));
}

void PrintService::tellCheckOfOtherRegister(const FiscalCheckOutcome& check, const QString& registerNumber)
{
    printLog.warn(printSignature, QStringLiteral("Fiscal check of payment %1 waits for the register %2; the register "
                                                 "now is '%3'")
                                      .arg(check.ptId)
                                      .arg(check.registerNumber, registerNumber));
    if (m_toldOfOtherRegister.contains(checkKey(check)))
        return;
    m_toldOfOtherRegister.insert(checkKey(check));
    const QString now = registerNumber.isEmpty() ? tr("the register in use now cannot tell its number")
                                                 : tr("the register in use now is No. %1").arg(registerNumber);
    emit fiscalCheckSettled(sentence(tr("%1 went to the fiscal register No. %2, and %3: whether it was issued is told "
                                        "once register No. %2 answers again. Until then look at that register's "
                                        "receipts after No. %4 of session %5.")
                                         .arg(checkName(check), check.registerNumber, now,
                                              QString::number(check.lastReceipt),
                                              QString::number(check.sessionNumber))));
}

QString PrintService::checkName(qint64 paymentId, bool isSale)
{
    return isSale ? tr("the fiscal check of payment No. %1").arg(paymentId)
                  : tr("the return check of payment No. %1").arg(paymentId);
}

QString PrintService::checkName(const FiscalCheckOutcome& check)
{
    return checkName(check.ptId, check.isSale);
}

QString PrintService::printerFailure(const PrinterDevice& printer)
{
    switch (printer.lastPrinterError()) {
    case PrinterDevice::NoPaperError:
        return tr("the printer is out of paper");
    case PrinterDevice::ConnectionError:
        return tr("the printer does not answer");
    case PrinterDevice::CheckOpenedError:
        return tr("the fiscal register holds an open document");
    default:
        return tr("printer error");
    }
}

void PrintService::reportNotPrinted(const QString& reason, Paper paper)
{
    emit receiptNotPrinted(paper == Paper::CashOutOrder ? tr("The cash-out order was not printed: %1.").arg(reason)
                                                        : tr("The receipt was not printed: %1.").arg(reason));
}
