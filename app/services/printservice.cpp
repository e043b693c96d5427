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
            printOnSystemPrinter(receipt.text, receipt.isDocument);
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
    if (const qlonglong untold = fiscalPrinter ? settleUnknownChecks(fiscalPrinter.data()) : 0) {
        reportNotPrinted(tr("the fiscal register has not told whether the fiscal check of payment No. %1 was issued")
                             .arg(untold));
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
    }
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

    if (!receipt.isSale) {
        // The register closes the return check itself.
        if (!fiscalPrinter->returnAmount(receipt.providerName, amount, 1)) {
            printLog.error(printSignature, QStringLiteral("fiscalPrinter->returnAmount error"));
            abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not register the return"));
            return;
        }
        printLog.info(printSignature, QStringLiteral("Return successfully completed for provider: %1, with amount: %2")
                                          .arg(receipt.providerName, amount));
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

    int sessionNumber = 0;
    int documentNumber = 0;
    // The register reads its counter before the close anyway; read here, it
    // is what the close is kept with its payment by.
    const bool numbersRead = fiscalPrinter->getCheckInfo(sessionNumber, documentNumber)
                             || fiscalPrinter->getCheckInfo(sessionNumber, documentNumber);
    if (!numbersRead)
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->getCheckInfo error"));
    const bool ofPayment = receipt.paymentId > 0;
    if (ofPayment && !keepCheckBeforeClose(fiscalPrinter, receipt, numbersRead, sessionNumber, documentNumber))
        return;

    if (!fiscalPrinter->closeCheck()) {
        printLog.error(printSignature, QStringLiteral("fiscalPrinter->closeCheck error"));
        abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not close the check"), ofPayment);
        return;
    }
    printLog.info(printSignature, QStringLiteral("Selling successfully completed for provider: %1, with amount: %2")
                                      .arg(receipt.providerName, amount));
    // The numbers belong to a document only once the register closed it.
    if (ofPayment)
        recordFiscalPayment(receipt, sessionNumber, documentNumber);
}

bool PrintService::keepCheckBeforeClose(FiscalPrinterDevice* fiscalPrinter, const PrintablePaymentReceipt& receipt,
                                  bool numbersRead, int sessionNumber, int documentNumber)
{
    // Without the counter nothing could settle the close after a restart.
    if (!numbersRead) {
        abandonCheck(fiscalPrinter, receipt, tr("the fiscal register could not close the check"));
        return false;
    }
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (db && db->addUnknownFiscalCheck(receipt.paymentId, receipt.userId, sessionNumber, documentNumber - 1))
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
        if (keepUnknownCheck(*fiscalPrinter, receipt) || keptBeforeClose) {
            emit receiptNotPrinted(tr("The fiscal check of payment No. %1 may have been issued: the fiscal register "
                                      "did not confirm it. If the register printed it, give it to the customer. "
                                      "Before its next document the register is asked again, and you are told "
                                      "whether the check was issued.")
                                       .arg(receipt.paymentId));
            return;
        }
        emit receiptNotPrinted(tr("The fiscal check of payment %1 may have been issued: the fiscal register did not "
                                  "confirm it. Look at the register's last document before printing the receipt "
                                  "again.")
                                   .arg(receipt.paymentId));
        return;
    }
    // Left, the check would be settled as not issued at the next receipt all
    // the same.
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (keptBeforeClose && !(db && db->dropUnknownFiscalCheck(receipt.paymentId, receipt.userId)))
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

bool PrintService::keepUnknownCheck(const FiscalPrinterDevice& fiscalPrinter, const PrintablePaymentReceipt& receipt)
{
    // A return stores no fiscal record to settle into.
    const FiscalPrinterDevice::ReceiptCounter before = fiscalPrinter.counterBeforeClose();
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!receipt.isSale || receipt.paymentId <= 0 || !before.isKnown() || !db)
        return false;
    if (!db->addUnknownFiscalCheck(receipt.paymentId, receipt.userId, before.session, before.lastReceipt)) {
        printLog.error(printSignature,
                       QStringLiteral("Unknown fiscal check of payment %1 not recorded").arg(receipt.paymentId));
        return false;
    }
    return true;
}

qlonglong PrintService::settleUnknownChecks(FiscalPrinterDevice* fiscalPrinter)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    if (!db)
        return 0;
    for (FiscalCheckOutcome check : db->unknownFiscalChecks()) {
        FiscalPrinterDevice::ReceiptCounter now;
        const FiscalPrinterDevice::CheckOutcome outcome =
            fiscalPrinter->settleCheck({check.sessionNumber, check.lastReceipt}, now);
        if (outcome == FiscalPrinterDevice::CheckOutcome::NotTold) {
            printLog.error(printSignature, QStringLiteral("Fiscal check of payment %1 not settled: the register did "
                                                          "not tell")
                                               .arg(check.ptId));
            return check.ptId;
        }
        check.seenSession = now.session;
        check.seenReceipt = now.lastReceipt;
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
        recordSettlement(check);
    }
    return 0;
}

void PrintService::recordSettlement(FiscalCheckOutcome check)
{
    const QSharedPointer<AbstractDb> db = Registry::database();
    const bool recorded = db && db->settleFiscalCheck(check);
    printLog.info(printSignature, QStringLiteral("Fiscal check of payment %1 settled: %2, session %3, receipt "
                                                 "counter %4 before the close, session %5, receipt counter %6 "
                                                 "after")
                                      .arg(check.ptId)
                                      .arg(EnumKeys::key(check.state))
                                      .arg(check.sessionNumber)
                                      .arg(check.lastReceipt)
                                      .arg(check.seenSession)
                                      .arg(check.seenReceipt));
    switch (check.state) {
    case FiscalCheckOutcome::Issued:
        if (!recorded) {
            printLog.error(printSignature,
                           QStringLiteral("Fiscal check of payment %1 issued but not recorded").arg(check.ptId));
            emit receiptNotPrinted(tr("The fiscal check of payment %1 was issued but could not be recorded with the "
                                      "payment: do not register the payment on the fiscal register again.")
                                       .arg(check.ptId));
            return;
        }
        emit fiscalCheckSettled(tr("The fiscal check of payment No. %1 was issued.").arg(check.ptId));
        return;
    case FiscalCheckOutcome::NotIssued:
        emit fiscalCheckSettled(tr("The fiscal check of payment No. %1 was not issued: it can be printed again.")
                                    .arg(check.ptId));
        break;
    default:
        emit fiscalCheckSettled(tr("Whether the fiscal check of payment No. %1 was issued cannot be told: the "
                                   "register's receipt counter stood at %2 in session %3 before the close and "
                                   "stands at %4 in session %5 now. Look at the register's receipts after No. %2 "
                                   "of session %3.")
                                    .arg(check.ptId)
                                    .arg(check.lastReceipt)
                                    .arg(check.sessionNumber)
                                    .arg(check.seenReceipt)
                                    .arg(check.seenSession));
        break;
    }
    if (!recorded)
        printLog.error(printSignature,
                       QStringLiteral("Settled fiscal check of payment %1 not recorded").arg(check.ptId));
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
