/*
 * Takes a receipt down one of three roads: the system printer or an HTML document, plain text on
 * the default printer, or a check on the fiscal register. printReceipt() picks the road and, for
 * the default printer, holds it in m_printing until the end was told. On that road the printer's
 * state is read first, then held checks are settled, then the text or the fiscal steps run. A
 * payment's check passes through m_fiscalChecks: begin, keep, then issued, notIssued or
 * leftUnknown. Failures go to the operator by receiptNotPrinted, mostly worded in
 * reportNotPrinted().
 */
#include "printservice.h"

#include "printlog.h"
#include "systemdocumentviewer.h"

#include <common/abstractdb.h>
#include <common/abstractsetting.h>
#include <common/clock.h>
#include <common/dueprint.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <devicecore/devicesmanager.h>
#include <devicecore/fiscalprinterdevice.h>
#include <devicecore/printerdevice.h>
#include <logging/personaldata.h>

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QMetaEnum>
#include <QPainter>
#include <QPrinter>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QTextDocument>
#include <QUrl>

using DeviceCore::DevicesManager;
using DeviceCore::FiscalPrinterDevice;
using DeviceCore::PrinterDevice;

namespace {

// Documents of one second get a counter after the first; this many are tried.
const int maxDocumentNames = 1000;

// Amounts reach the register rounded to cents; a text that is no number
// goes as it is.
QString registerAmount(const QString& amount)
{
    bool isNumber = false;
    const double value = amount.trimmed().toDouble(&isNumber);
    return isNumber ? Utillity::toPlainAmountText(value) : amount;
}

bool answers(PrinterDevice::PrinterStates state)
{
    // With neither connection flag set the printer counts as answering; only the no flag without
    // the yes flag means silence.
    return state.testFlag(PrinterDevice::ConnectionYesState) || !state.testFlag(PrinterDevice::ConnectionNoState);
}

// "ConnectionYesState|PaperEndState" for the log.
QString stateKeys(PrinterDevice::PrinterStates state)
{
    return QString::fromLatin1(QMetaEnum::fromType<PrinterDevice::PrinterState>().valueToKeys(int(state)));
}

// The printer's state before a document, once the devices manager looked for
// it if it was not in service: a printer not found does not answer.
PrinterDevice::PrinterStates stateBeforeDocument(PrinterDevice& printer)
{
    // The query is skipped for a printer not found; whyNotPrinting() turns this single flag into
    // the words for one that does not answer.
    if (!DevicesManager::instance()->bringIntoService(printer))
        return PrinterDevice::ConnectionNoState;
    return printer.queryPrinterState();
}

} // namespace

PrintService::PrintService(QObject* parent)
    : PrintService(QSharedPointer<DocumentViewer>(new SystemDocumentViewer), parent)
{
}

PrintService::PrintService(QSharedPointer<DocumentViewer> viewer, QObject* parent)
    : QObject(parent)
    , m_viewer(viewer)
    , m_fiscalChecks(new FiscalCheckKeeper)
    , m_printing(new PrintingNow)
{
    // Signals are joined to signals, so listeners need to connect to the service alone and not to
    // the keeper or the printing state.
    connect(m_fiscalChecks.data(), &FiscalCheckKeeper::settled, this, &PrintService::fiscalCheckSettled);
    connect(m_fiscalChecks.data(), &FiscalCheckKeeper::unconfirmed, this, &PrintService::receiptNotPrinted);
    connect(m_printing.data(), &PrintingNow::changed, this, &PrintService::printingChanged);
}

void PrintService::printReceipt(const PrintablePaymentReceipt& receipt)
{
    // A text that is no whole number gives 0, and a missing receipt printer is then reported as a
    // failure.
    const int printWithoutReceiptPrinter = Registry::setting(SettingKey::PrintWithoutReceiptPrinter).trimmed().toInt();
    // This road does not touch m_printing and emits no receiptPrinted; just a cash-out order has
    // its outcome recorded.
    if (!receipt.toDevice) {
        const bool printed = printOnSystemPrinter(receipt.text, receipt.isDocument, receipt);
        if (receipt.isCashOutOrder)
            recordCashOutOrder(receipt, printed);
        return;
    }

    const QSharedPointer<PrinterDevice> printer = DevicesManager::instance()->defaultPrinter();
    if (!printer) {
        // A point may work without a receipt printer by its settings.
        if (printWithoutReceiptPrinter != 0) {
            m_printing->begin(receipt, false);
            // Runs on leaving the block, after receiptPrinted: a slot called directly by that
            // signal still sees the document as printing while it records it.
            const auto printed = qScopeGuard([this] { m_printing->end(); });
            if (printOnSystemPrinter(receipt.text, receipt.isDocument, receipt))
                emit receiptPrinted(receipt);
            return;
        }
        PrintLog::error(QStringLiteral("Receipt of payment %1 not printed: no receipt printer").arg(receipt.paymentId));
        reportNotPrinted(tr("no receipt printer is set up"), receipt);
        return;
    }
    // Asked for while the printer answers another document (the windows
    // stay live meanwhile), a receipt would go into that document, or settle
    // the check being closed.
    const BusyPrinter busy = m_printing->busyPrinter();
    if (busy != BusyPrinter::None) {
        PrintLog::error(QStringLiteral("Receipt of payment %1 not printed: the printer is printing another document")
                            .arg(receipt.paymentId));
        reportNotPrinted(busy == BusyPrinter::FiscalRegister
                             ? tr("the fiscal register is printing another document; print this one again once it "
                                  "is done")
                             : tr("the receipt printer is printing another document; print this one again once it "
                                  "is done"),
                         receipt);
        return;
    }
    // The steps below report failures through the one-argument reportNotPrinted(), which reads
    // m_receipt; the former value comes back on every way out.
    const QScopedValueRollback<PrintablePaymentReceipt> printing(m_receipt, receipt);
    // Told as printing from before the printer's first answer, and until
    // it was told how the print ended.
    m_printing->occupy(receipt, printer.dynamicCast<FiscalPrinterDevice>() ? BusyPrinter::FiscalRegister
                                                                            : BusyPrinter::ReceiptPrinter);
    // A slot called directly by receiptPrinted still finds the printer taken, so a device receipt
    // it asks for at that moment is refused as busy.
    const auto released = qScopeGuard([this] { m_printing->release(); });
    if (printOnDevice(*printer, receipt))
        emit receiptPrinted(receipt);
}

// Gives 0 when the default printer is missing or no fiscal register, 1 for a register without
// online receipts and 2 for one that supports them.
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
    // Nothing is lost by leaving now: printOnDevice() settles held checks itself before it prints
    // on the register.
    if (m_printing->busyPrinter() != BusyPrinter::None)
        return;
    // A check whose close never went needs no register to be told.
    m_fiscalChecks->settleUnsent();
    const QSharedPointer<FiscalPrinterDevice> fiscalPrinter =
        DevicesManager::instance()->defaultPrinter().dynamicCast<FiscalPrinterDevice>();
    if (!fiscalPrinter)
        return;
    // A receipt without a payment takes the register while naming no document as printing, so
    // other prints are refused until the settling is over.
    m_printing->occupy(PrintablePaymentReceipt(), BusyPrinter::FiscalRegister);
    const auto released = qScopeGuard([this] { m_printing->release(); });
    // The state read now tells which register answers: one exchanged since
    // it connected settles none of the other one's checks. One that did not
    // start is looked for at the next receipt, not waited for now.
    if (!fiscalPrinter->isEnable() || !answers(fiscalPrinter->queryPrinterState())) {
        PrintLog::error(QStringLiteral("Fiscal checks not settled at start-up: the printer does not answer"));
        return;
    }
    m_fiscalChecks->settle(*fiscalPrinter);
}

// Handed out as const: a caller can ask about the checks, but the steps that change them stay with
// this service.
QSharedPointer<const FiscalCheckKeeper> PrintService::fiscalChecks() const
{
    return m_fiscalChecks;
}

QSharedPointer<const PrintingNow> PrintService::printing() const
{
    return m_printing;
}

bool PrintService::printOnSystemPrinter(const QString& text, bool isDocument)
{
    // An empty receipt will do, because the overload below uses the receipt only to word a failure
    // notice.
    return printOnSystemPrinter(text, isDocument, PrintablePaymentReceipt());
}

bool PrintService::printOnSystemPrinter(const QString& text, bool isDocument, const PrintablePaymentReceipt& receipt)
{
    QPrinter* printer = DevicesManager::instance()->getSystemPrinter();
    // Asked for both forms: without a system printer a document is not written either.
    if (!printer) {
        PrintLog::error(QStringLiteral("systemPrinter not found"));
        reportNotPrinted(tr("no system printer"), receipt);
        return false;
    }
    const bool printed = isDocument ? writeDocument(text, receipt) : printText(printer, text, receipt);
    // The current folder belongs to the whole process, so it is set to the program's own folder
    // after either form, whether the print succeeded or not.
    QDir::setCurrent(QCoreApplication::applicationDirPath());
    return printed;
}

void PrintService::recordCashOutOrder(const PrintablePaymentReceipt& receipt, bool printed)
{
    // The cause, such as a missing system printer, has its own notice from reportNotPrinted();
    // this one adds that the order stays due.
    if (!printed) {
        emit receiptNotPrinted(tr("The cash-out order of pay-out %1 is recorded as not printed.").arg(receipt.paymentId)
                               + QLatin1Char(' ')
                               + DuePrint::staysDue(DuePrint::Document::CashOutOrder, receipt.paymentId));
        return;
    }
    const QSharedPointer<AbstractDb> db = Registry::database();
    // A missing database and a refused write are handled alike: the paper is out, so the operator
    // is told about the record and not asked to print again.
    if (db && db->setPayOutOrderPrinted(receipt.paymentId, receipt.userId))
        return;
    PrintLog::error(QStringLiteral("Cash-out order of pay-out %1 printed but not recorded").arg(receipt.paymentId));
    emit receiptNotPrinted(tr("The cash-out order of pay-out %1 was printed, but this could not be recorded with the "
                              "pay-out: its details will still say that it was never printed.")
                               .arg(receipt.paymentId));
}

// The order of the steps matters: the state comes first because settling needs a register that
// answers, and settling comes before the first line of text, fiscal or not.
bool PrintService::printOnDevice(PrinterDevice& printer, const PrintablePaymentReceipt& receipt)
{
    const PrinterDevice::PrinterStates state = stateBeforeDocument(printer);
    // A printer that did not answer is not asked again for every step; one
    // whose own state stops it is told by it.
    const QString stopped = whyNotPrinting(state);
    if (!stopped.isEmpty()) {
        PrintLog::error(QStringLiteral("printer does not print: ") + stateKeys(state));
        reportNotPrinted(stopped);
        return false;
    }
    // Paper running low still prints.
    if (state.testFlag(PrinterDevice::PaperLessState))
        PrintLog::warn(QStringLiteral("fiscalPrinter paper less"));

    FiscalPrinterDevice* fiscalRegister = dynamic_cast<FiscalPrinterDevice*>(&printer);
    // A receipt would move the counter that settles an unknown check, and a
    // slip go into the document it may have left open.
    const QString heldBack = fiscalRegister ? m_fiscalChecks->settle(*fiscalRegister) : QString();
    // A plain receipt printer has no checks to settle and always passes here with an empty text.
    if (!heldBack.isEmpty()) {
        reportNotPrinted(heldBack);
        return false;
    }
    // A fiscal receipt on a printer that is no register goes on below and is printed as plain
    // text.
    if (receipt.isFiscal && fiscalRegister)
        return printFiscal(*fiscalRegister, receipt);

    if (!printer.printString(receipt.text)) {
        PrintLog::error(QStringLiteral("printer->print error"));
        reportNotPrinted(printerFailure(printer, tr("printer error")));
        return false;
    }
    // The paper may run out after the text: a receipt left in the printer
    // is no printed receipt.
    const bool fed = printer.feed();
    // The cut is tried even after a failed feed, and the two results are judged together: either
    // failure makes the receipt count as not printed.
    const bool cut = printer.cut();
    if (!fed || !cut) {
        PrintLog::error(QStringLiteral("printer->feed or cut error"));
        reportNotPrinted(printerFailure(printer, tr("printer error")));
        return false;
    }
    return true;
}

bool PrintService::printFiscal(FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt)
{
    // A payment's check is kept from its first step on: the base holds it
    // as under way, not as due.
    if (receipt.paymentId > 0) {
        QString whyNot;
        // Refused here, the register has not been touched yet, so there is no check to cancel.
        if (!m_fiscalChecks->begin(receipt, whyNot)) {
            reportNotPrinted(whyNot);
            return false;
        }
    }
    const bool issued = printFiscalSteps(fiscalRegister, receipt);
    // A step before the close failed, or the close was not sent: the check
    // never went.
    if (m_fiscalChecks->isUnderWay())
        m_fiscalChecks->notIssued();
    return issued;
}

// A sale goes through open, text, registration, customer contact, payment and close. A return
// leaves after the text, since returnAmount() in closeFilledCheck() does the rest.
bool PrintService::printFiscalSteps(FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt)
{
    // With no check opened there is nothing to cancel, so the reason is just reported; the later
    // failures before the close go through cancelCheck().
    if (!fiscalRegister.tryOpenCheck(receipt.isSale)) {
        reportNotPrinted(printerFailure(fiscalRegister, tr("the fiscal register could not open a check")));
        return false;
    }
    PrintLog::info(QStringLiteral("fiscalPrinter->open check"));
    fiscalRegister.setTextWrap(PrinterDevice::WordTextWrap);
    if (!fiscalRegister.printString(receipt.text)) {
        PrintLog::error(QStringLiteral("fiscalPrinter->print error"));
        // The reason is an argument and so is worked out before cancelCheck() runs: it tells the
        // error of the failed step, not one the cancel may cause.
        cancelCheck(fiscalRegister, printerFailure(fiscalRegister, tr("printer error")));
        return false;
    }
    if (!receipt.isSale)
        return closeFilledCheck(fiscalRegister, receipt);

    // The same rounded text goes to registration() and payment(), so the sum sold and the sum paid
    // cannot differ by a cent.
    const QString amount = registerAmount(receipt.amount);
    if (!fiscalRegister.registration(receipt.providerName, amount, 1)) {
        PrintLog::error(QStringLiteral("fiscalPrinter->registration error"));
        cancelCheck(fiscalRegister,
                    printerFailure(fiscalRegister, tr("the fiscal register could not register the sale")));
        return false;
    }
    // The register's own log may repeat where the receipt goes.
    Log4Qt::PersonalData::remember(receipt.customerPhoneOrEmail);
    // A refused contact is logged and the sale goes on; unlike the text, the registration and the
    // payment, it does not cancel the check.
    if (!fiscalRegister.setCustomerEmailOrPhone(receipt.customerPhoneOrEmail))
        PrintLog::error(QStringLiteral("fiscalPrinter->setCustomerEmailOrPhone error"));
    if (!fiscalRegister.payment(amount)) {
        PrintLog::error(QStringLiteral("fiscalPrinter->payment error"));
        cancelCheck(fiscalRegister,
                    printerFailure(fiscalRegister, tr("the fiscal register could not register the sale")));
        return false;
    }
    return closeFilledCheck(fiscalRegister, receipt);
}

bool PrintService::closeFilledCheck(FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt)
{
    const QString amount = registerAmount(receipt.amount);
    const bool ofPayment = receipt.paymentId > 0;
    if (ofPayment) {
        QString whyNot;
        // Has to come before the close is sent: when keep() refuses, the check is still open and
        // can be cancelled with nothing issued.
        if (!m_fiscalChecks->keep(fiscalRegister, receipt, whyNot)) {
            cancelCheck(fiscalRegister, whyNot);
            return false;
        }
    } else if (receipt.isSale) {
        int sessionNumber = 0;
        int documentNumber = 0;
        if (!fiscalRegister.getCheckInfo(sessionNumber, documentNumber))
            PrintLog::error(QStringLiteral("fiscalPrinter->getCheckInfo error"));
    }

    // For a return, returnAmount() takes the place of closeCheck(): it is the step that can issue
    // the document, so both share the handling of success and of an unclear end.
    const bool closed = receipt.isSale ? fiscalRegister.closeCheck()
                                       : fiscalRegister.returnAmount(receipt.providerName, amount, 1);
    if (closed) {
        const QString completed = receipt.isSale
                                      ? QStringLiteral("Selling successfully completed for provider: %1, with amount: %2")
                                      : QStringLiteral("Return successfully completed for provider: %1, with amount: %2");
        PrintLog::info(completed.arg(receipt.providerName, amount));
        // The keeper hears of success before the caller does, so by the time receiptPrinted goes
        // out the check is no longer under way.
        if (ofPayment)
            m_fiscalChecks->issued();
        return true;
    }
    PrintLog::error(receipt.isSale ? QStringLiteral("fiscalPrinter->closeCheck error")
                                   : QStringLiteral("fiscalPrinter->returnAmount error"));
    leaveUnclosedCheck(fiscalRegister, receipt);
    return false;
}

// Splits a failed close in two. A check that may exist is left alone and its outcome stays open;
// one that surely does not exist is given up, cancelled and reported with its reason.
void PrintService::leaveUnclosedCheck(FiscalPrinterDevice& fiscalRegister, const PrintablePaymentReceipt& receipt)
{
    const bool ofPayment = receipt.paymentId > 0;
    // Neither cancelled nor called not printed: a cancel could put an error
    // notice under a valid receipt, and the word would have the payment
    // registered twice.
    if (fiscalRegister.checkMayBeIssued()) {
        if (ofPayment) {
            // No notice is emitted here; the keeper's unconfirmed signal is joined to
            // receiptNotPrinted in the constructor.
            m_fiscalChecks->leftUnknown();
            return;
        }
        // A check without a payment skipped begin() and keep(), so the keeper cannot settle it
        // later and the operator has to look at the register himself.
        PrintLog::error(QStringLiteral("Fiscal check of payment %1 may have been issued").arg(receipt.paymentId));
        emit receiptNotPrinted(tr("A fiscal check may have been issued: the fiscal register did not confirm it. Look "
                                  "at the register's last document before printing the receipt again."));
        return;
    }
    if (ofPayment)
        m_fiscalChecks->notIssued();
    // printerFailure() puts a known device error first: with the paper out the operator reads
    // that, and the words of closeNotMade() appear only for an error without words of its own.
    cancelCheck(fiscalRegister, printerFailure(fiscalRegister, closeNotMade(fiscalRegister, receipt.isSale)));
}

// Gives the tail of a sentence, in lower case and without a full stop, because reportNotPrinted()
// sets it after a colon and ends it. The register's own refusal is preferred to the general words.
QString PrintService::closeNotMade(const FiscalPrinterDevice& fiscalRegister, bool isSale)
{
    const QString refusal = fiscalRegister.closeRefusal();
    if (refusal.isEmpty())
        return FiscalCheckKeeper::closeNotMade(isSale);
    return (isSale ? tr("the fiscal register refused to close the check: %1")
                   : tr("the fiscal register refused to register the return: %1"))
        .arg(refusal);
}

void PrintService::cancelCheck(FiscalPrinterDevice& fiscalRegister, const QString& reason)
{
    if (!fiscalRegister.cancelCheck())
        PrintLog::error(QStringLiteral("fiscalPrinter->cancelCheck error"));
    // A register that stopped answering is what the operator has to see to.
    reportNotPrinted(fiscalRegister.lastPrinterError() == PrinterDevice::ConnectionError
                         ? tr("the fiscal register stopped answering")
                         : reason);
}

bool PrintService::writeDocument(const QString& text, const PrintablePaymentReceipt& receipt)
{
    const QString folder = QDir(Utillity::getWritablePath()).absolutePath() + QStringLiteral("/documents");
    // A folder that could not be made shows up below, as a file that neither opens nor exists.
    Utillity::createDir(folder);

    // Two documents of one second both stay: the later one gets a counter.
    const QString stamp = Clock::now().toString(QStringLiteral("yyyy.MM.dd_hh_mm_ss"));
    QFile file;
    // NewOnly refuses a name already taken, so no document is overwritten. The first try is
    // doc_STAMP.html, the next doc_STAMP_1.html, and so on up to the counter 999.
    for (int copy = 0; copy < maxDocumentNames && !file.isOpen(); ++copy) {
        file.setFileName(folder
                         + (copy == 0 ? QStringLiteral("/doc_%1.html").arg(stamp)
                                      : QStringLiteral("/doc_%1_%2.html").arg(stamp).arg(copy)));
        // A failed open with the file present means the name is taken, and the loop goes on. With
        // no file there, the folder itself cannot be written, and further names would fail the
        // same way.
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !file.exists())
            break;
    }
    // A file still not open means either that error or 1000 names taken. The flush brings a write
    // error, such as a full disk, to light before the viewer is started.
    if (!file.isOpen() || file.write(text.toUtf8()) < 0 || !file.flush()) {
        PrintLog::error(QStringLiteral("document not written: %1").arg(file.fileName()));
        file.close();
        reportNotPrinted(tr("the document could not be written"), receipt);
        return false;
    }
    // Closed before the viewer is asked, so that another program finds the whole file and no open
    // handle on it.
    file.close();

    if (!m_viewer || !m_viewer->openDocument(QUrl::fromLocalFile(file.fileName()))) {
        PrintLog::error(QStringLiteral("document not opened: %1").arg(file.fileName()));
        // The file exists by now, so the notice gives its path, and the operator can open and
        // print it by hand.
        emit receiptNotPrinted(tr("The document %1 was written but could not be opened.")
                                   .arg(QDir::toNativeSeparators(file.fileName())));
        return false;
    }
    return true;
}

bool PrintService::printText(QPrinter* printer, const QString& text, const PrintablePaymentReceipt& receipt)
{
    QPainter painter;
    if (!painter.begin(printer)) {
        PrintLog::error(QStringLiteral("systemPrinter cannot print"));
        reportNotPrinted(tr("the system printer cannot print"), receipt);
        return false;
    }
    QTextDocument document;
    // Laid out for the printer's resolution, not the screen's.
    document.documentLayout()->setPaintDevice(printer);
    // The page rectangle set below already leaves out the printer's margins, so the document adds
    // none of its own.
    document.setDocumentMargin(0);
    document.setPlainText(text);
    // Counted in device pixels to match the layout's paint device; the width is where the lines
    // wrap.
    document.setPageSize(printer->pageRect(QPrinter::DevicePixel).size());
    document.drawContents(&painter);
    // Ended by hand because the result tells whether the print was finished; the painter's
    // destructor would drop it.
    return painter.end();
}

QString PrintService::whyNotPrinting(PrinterDevice::PrinterStates state)
{
    // The first match in this order wins: with the cover open and the paper out at once, the
    // operator is told of the cover. These flags also go before a missing connection.
    for (const PrinterDevice::PrinterState stop : {PrinterDevice::CoverOpenState, PrinterDevice::PaperEndState,
                                                   PrinterDevice::OffLineState}) {
        if (state.testFlag(stop))
            return printerStateWords(stop);
    }
    // An empty text means that printing may start; a state with nothing but low paper ends here
    // so.
    return answers(state) ? QString() : printerStateWords(PrinterDevice::ConnectionNoState);
}

QString PrintService::printerStateWords(PrinterDevice::PrinterState state)
{
    switch (state) {
    case PrinterDevice::CoverOpenState:
        return tr("the printer's cover is open");
    case PrinterDevice::PaperEndState:
        return tr("the printer is out of paper");
    case PrinterDevice::OffLineState:
        return tr("the printer is off line");
    // Serves ConnectionNoState, the one other state that this class passes in.
    default:
        return tr("the printer does not answer: it is switched off or unplugged");
    }
}

// Brings the error of a failed step to the same words as the state read before printing, so that a
// lack of paper reads alike whenever it is noticed. The caller's own words are used for the errors
// not listed.
QString PrintService::printerFailure(const PrinterDevice& printer, const QString& otherwise)
{
    switch (printer.lastPrinterError()) {
    case PrinterDevice::NoPaperError:
        return printerStateWords(PrinterDevice::PaperEndState);
    case PrinterDevice::ConnectionError:
        return printerStateWords(PrinterDevice::ConnectionNoState);
    case PrinterDevice::CoverOpenError:
        return printerStateWords(PrinterDevice::CoverOpenState);
    case PrinterDevice::OffLineError:
        return printerStateWords(PrinterDevice::OffLineState);
    // This error and the next concern a fiscal register and have no matching printer state, so
    // their words stand here.
    case PrinterDevice::CheckOpenedError:
        return tr("the fiscal register holds an open document");
    case PrinterDevice::SessionTimeoutError:
        return tr("the fiscal register's session has lasted more than 24 hours: close it with a Z report");
    default:
        return otherwise;
    }
}

void PrintService::reportNotPrinted(const QString& reason)
{
    // m_receipt is set only while printReceipt() works on the default printer; failures before
    // that, or on the system printer, have to pass their receipt to the other overload.
    reportNotPrinted(reason, m_receipt);
}

void PrintService::reportNotPrinted(const QString& reason, const PrintablePaymentReceipt& receipt)
{
    // The cash-out order is told as due where it is recorded so.
    if (receipt.isCashOutOrder) {
        emit receiptNotPrinted(tr("The cash-out order was not printed: %1.").arg(reason));
        return;
    }
    // Both conditions are needed before a notice says that the document stays due: a copy for
    // payment 57 with isDueReceipt false gets the plain words, since nothing is owed.
    const bool ofPayment = receipt.paymentId > 0 && receipt.isDueReceipt;
    if (!receipt.isSale) {
        const QString told = tr("The return check was not printed: %1.").arg(reason);
        emit receiptNotPrinted(ofPayment ? told + QLatin1Char(' ')
                                              + DuePrint::staysDue(DuePrint::Document::ReturnCheck, receipt.paymentId)
                                         : told);
        return;
    }
    const QString told = tr("The receipt was not printed: %1.").arg(reason);
    emit receiptNotPrinted(
        ofPayment ? told + QLatin1Char(' ') + DuePrint::staysDue(DuePrint::Document::Receipt, receipt.paymentId) : told);
}
