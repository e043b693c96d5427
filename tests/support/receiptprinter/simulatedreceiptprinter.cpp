/*
 * Prints receipts and fiscal documents as numbered text files. Every print goes through write(),
 * which opens the next free file when none is open, so a receipt begins with its first text and
 * ends when closeReceipt() runs. Fiscal calls need openCheck() first and share the open flag, the
 * sale flag and the file's number, which doubles as the document number. Only closeDocument()
 * writes the numbered last line, and settleCheck() later looks for that line to tell whether a
 * check was issued.
 */
#include "simulatedreceiptprinter.h"

#include <common/utillity.h>
#include <logging/logger.h>

#include <QDir>
#include <QRegularExpression>

namespace {

// The folder filter also lets through names such as receipt-old.txt; only those with digits alone
// in that place give a number.
const QRegularExpression receiptName(QStringLiteral("^receipt-(\\d+)\\.txt$"));

// Numbers go on after the highest one in the folder: receipts of earlier
// runs stay.
int nextReceiptNumber(const QDir& folder)
{
    // An empty folder gives 1; with receipt-7.txt as the highest the result is 8, and gaps below
    // it are not filled.
    int highest = 0;
    const QStringList names = folder.entryList({QStringLiteral("receipt-*.txt")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = receiptName.match(name);
        if (match.hasMatch())
            highest = qMax(highest, match.captured(1).toInt());
    }
    return highest + 1;
}

// The last line of a fiscal document: what a closed one ends with.
QString documentEnd(int number)
{
    // Written by closeDocument() and compared by settleCheck(), so both must go on using this one
    // text, line break included.
    return QStringLiteral("СМЕНА № 1   ФД № %1\n").arg(number);
}

} // namespace

SimulatedReceiptPrinter::SimulatedReceiptPrinter()
{
    m_deviceName = QStringLiteral("Demo receipt printer");
}

SimulatedReceiptPrinter::~SimulatedReceiptPrinter()
{
    closeReceipt();
}

QString SimulatedReceiptPrinter::pluginName() const
{
    return QStringLiteral("receiptprinter");
}

int SimulatedReceiptPrinter::typeCode() const
{
    return 12;
}

QHash<int, QString> SimulatedReceiptPrinter::supportedModels()
{
    return {{1, QStringLiteral("Text file")}};
}

void SimulatedReceiptPrinter::setModel(int)
{
}

QString SimulatedReceiptPrinter::firmwareVersion()
{
    return QStringLiteral("1.0");
}

SimulatedReceiptPrinter::PrinterStates SimulatedReceiptPrinter::queryPrinterState()
{
    return (m_isEnable ? ConnectionYesState : ConnectionNoState) | PaperOkState;
}

QString SimulatedReceiptPrinter::receiptFolder()
{
    return Utillity::getWritablePath() + QStringLiteral("receipts");
}

QString SimulatedReceiptPrinter::lastReceiptFile() const
{
    return m_lastReceiptFile;
}

bool SimulatedReceiptPrinter::enable()
{
    m_isEnable = true;
    return true;
}

void SimulatedReceiptPrinter::disable()
{
    // An open check is dropped without an end line, so its file later settles as not issued.
    m_checkOpen = false;
    closeReceipt();
    m_isEnable = false;
}

bool SimulatedReceiptPrinter::scanOnCurrentPort()
{
    m_stopScan = false;
    return false;
}

bool SimulatedReceiptPrinter::printString(QString string)
{
    // A line break is added only when the text lacks one: "Payment 2\n" and "Payment 2" both give
    // a single line.
    const QString text = QString::fromUtf8(replaceFormatToCommand(string.toUtf8()));
    if (!write(text.endsWith(QLatin1Char('\n')) ? text : text + QLatin1Char('\n')))
        return false;
    m_lastPrinterError = NoneError;
    return true;
}

bool SimulatedReceiptPrinter::feed()
{
    return write(QStringLiteral("\n"));
}

bool SimulatedReceiptPrinter::cut()
{
    if (!m_isEnable) {
        m_lastPrinterError = ConnectionError;
        return false;
    }
    closeReceipt();
    return true;
}

bool SimulatedReceiptPrinter::openSession()
{
    return true;
}

bool SimulatedReceiptPrinter::openCheck(bool forSale)
{
    if (!m_isEnable) {
        m_lastPrinterError = ConnectionError;
        return false;
    }
    if (m_checkOpen) {
        m_lastPrinterError = CheckOpenedError;
        return false;
    }
    // A plain receipt left open ends where the document begins.
    closeReceipt();
    if (!openReceipt()) {
        m_lastPrinterError = UnknowError;
        return false;
    }
    // Set only once the file is open, so a failed opening leaves no check behind.
    m_checkOpen = true;
    m_sale = forSale;
    m_lastPrinterError = NoneError;
    return true;
}

bool SimulatedReceiptPrinter::registration(QString itemName, QString price, int quantity)
{
    return checkIsOpen()
        && write(QStringLiteral("--------------------------------\nКАССОВЫЙ ЧЕК. ПРИХОД\n%1\n%2 x %3\n")
                     .arg(itemName, QString::number(quantity), price));
}

bool SimulatedReceiptPrinter::setCustomerEmailOrPhone(QString emailOrPhone)
{
    if (!checkIsOpen())
        return false;
    // No contact is a success and prints nothing.
    return emailOrPhone.isEmpty() || write(QStringLiteral("Покупатель: %1\n").arg(emailOrPhone));
}

bool SimulatedReceiptPrinter::payment(QString summ)
{
    // settleCheck() finds the amount by this total line; its wording has to match the pattern
    // there.
    return checkIsOpen() && write(QStringLiteral("ИТОГ =%1\nНАЛИЧНЫМИ =%1\n").arg(summ));
}

bool SimulatedReceiptPrinter::cancelCheck()
{
    // With no check open this succeeds even while disabled, which lets newDocument() and
    // settleCheck() call it freely.
    if (!m_checkOpen)
        return true;
    const bool written = write(QStringLiteral("ЧЕК АННУЛИРОВАН\n"));
    // Cleared even if the write failed, so that the next check can open.
    m_checkOpen = false;
    closeReceipt();
    return written;
}

bool SimulatedReceiptPrinter::closeCheck()
{
    return checkIsOpen() && closeDocument();
}

bool SimulatedReceiptPrinter::xReport()
{
    return write(QStringLiteral("ОТЧЁТ БЕЗ ГАШЕНИЯ\nСМЕНА № 1\n")) && cut();
}

bool SimulatedReceiptPrinter::zReport()
{
    return write(QStringLiteral("ОТЧЁТ О ЗАКРЫТИИ СМЕНЫ\nСМЕНА № 1\n")) && cut();
}

QString SimulatedReceiptPrinter::cashAmount()
{
    return QStringLiteral("0.00");
}

bool SimulatedReceiptPrinter::newDocument()
{
    return cancelCheck();
}

bool SimulatedReceiptPrinter::returnAmount(QString itemName, QString price, int quantity)
{
    if (!checkIsOpen())
        return false;
    // The sale check stays open after this refusal; the caller still has to close or cancel it.
    if (m_sale) {
        m_lastPrinterError = CheckOpenedError;
        return false;
    }
    // Prints the item, the total and the document's end in one call, so a closeCheck() after it
    // fails with CheckClosedError.
    return write(QStringLiteral("--------------------------------\nКАССОВЫЙ ЧЕК. ВОЗВРАТ ПРИХОДА\n%1\n%2 x %3\n"
                                "ИТОГ =%3\nНАЛИЧНЫМИ =%3\n")
                     .arg(itemName, QString::number(quantity), price))
        && closeDocument();
}

bool SimulatedReceiptPrinter::getCheckInfo(int& sessionNumber, int& documentNumber)
{
    if (!checkIsOpen())
        return false;
    sessionNumber = 1;
    documentNumber = m_receiptNumber;
    return true;
}

SimulatedReceiptPrinter::CheckOutcome SimulatedReceiptPrinter::settleCheck(const SentCheck& check,
                                                                         ReceiptCounter& now)
{
    now = ReceiptCounter();
    if (!m_isEnable)
        return CheckOutcome::NotTold;
    // A check still open gets its cancellation line and its file is closed before being read; it
    // then lacks the document's end and counts as not issued.
    cancelCheck();
    // With 7 as the last receipt before the close, the check must be in receipt-8.txt.
    const int number = check.before.lastReceipt + 1;
    QFile file(QDir(receiptFolder()).filePath(QStringLiteral("receipt-%1.txt").arg(number)));
    // Without the file nothing can be told either way, and the counter stays at its default.
    if (!file.open(QIODevice::ReadOnly))
        return CheckOutcome::Unsettled;
    const QString text = QString::fromUtf8(file.readAll());
    // Cancelled or cut short: the counter goes back to the receipt before, 7 in the example.
    if (!text.endsWith(documentEnd(number))) {
        now = {1, number - 1};
        return CheckOutcome::NotIssued;
    }
    now = {1, number};
    // The multiline option makes the anchors match at each line, so the total is found in the
    // middle of the document.
    static const QRegularExpression total(QStringLiteral("^ИТОГ =(\\S+)$"), QRegularExpression::MultilineOption);
    const QRegularExpressionMatch match = total.match(text);
    bool isNumber = false;
    const double amount = match.captured(1).toDouble(&isNumber);
    // Compared in cents rather than as text. A file with 151.50 against an expected 99.00 is
    // unsettled, as is one with no readable total, though the counter already names this document.
    return isNumber && Utillity::toCents(amount) == check.amountCents ? CheckOutcome::Issued
                                                                       : CheckOutcome::Unsettled;
}

bool SimulatedReceiptPrinter::supportCreateONLineReceipt()
{
    return false;
}

int SimulatedReceiptPrinter::countUnsynchronizedWithOFDPayments()
{
    return 0;
}

bool SimulatedReceiptPrinter::needPrepareDeviceBeforeSearch()
{
    return false;
}

bool SimulatedReceiptPrinter::prepareDeviceBeforeSearch()
{
    return true;
}

bool SimulatedReceiptPrinter::checkIsOpen()
{
    // Connection comes first, so a disabled printer reports ConnectionError and not
    // CheckClosedError.
    if (!m_isEnable) {
        m_lastPrinterError = ConnectionError;
        return false;
    }
    if (!m_checkOpen) {
        m_lastPrinterError = CheckClosedError;
        return false;
    }
    return true;
}

bool SimulatedReceiptPrinter::closeDocument()
{
    const bool written = write(documentEnd(m_receiptNumber));
    // The check ends even if its last line could not be written; the caller learns of it from the
    // result.
    m_checkOpen = false;
    closeReceipt();
    return written;
}

bool SimulatedReceiptPrinter::openReceipt()
{
    // Later prints go on in the same file, under the same number.
    if (m_receipt.isOpen())
        return true;
    const QString folderPath = receiptFolder();
    // A failed creation is no error when the folder is already there.
    if (!Utillity::createDir(folderPath) && !QDir(folderPath).exists())
        return false;
    const QDir folder(folderPath);
    // A file made meanwhile by another copy is passed over, never replaced.
    const int first = nextReceiptNumber(folder);
    // Tries at most 100 numbers, 8 to 107 when the first is 8, so a folder that cannot be written
    // to ends in failure and not in an endless loop.
    for (int number = first; number < first + 100; ++number) {
        m_receipt.setFileName(folder.filePath(QStringLiteral("receipt-%1.txt").arg(number)));
        // NewOnly fails on an existing file, so the check and the creation are one step and two
        // copies cannot take the same number.
        if (m_receipt.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_lastReceiptFile = m_receipt.fileName();
            m_receiptNumber = number;
            m_logger->info(QStringLiteral("SimulatedReceiptPrinter: receipt %1").arg(m_lastReceiptFile));
            return true;
        }
    }
    return false;
}

bool SimulatedReceiptPrinter::write(const QString& text)
{
    if (!m_isEnable) {
        m_lastPrinterError = ConnectionError;
        return false;
    }
    const QByteArray bytes = text.toUtf8();
    // The count is of UTF-8 bytes, not characters, as Cyrillic letters take two each. Flushing
    // every time hands the text to the system at once, so a killed program leaves what it printed
    // for settleCheck() to read.
    if (!openReceipt() || m_receipt.write(bytes) != bytes.size() || !m_receipt.flush()) {
        m_logger->error(QStringLiteral("SimulatedReceiptPrinter: cannot write %1").arg(m_receipt.fileName()));
        m_lastPrinterError = UnknowError;
        return false;
    }
    return true;
}

void SimulatedReceiptPrinter::closeReceipt()
{
    // Harmless when nothing is open. The last file's name and number are kept for
    // lastReceiptFile() and for numbering the next document anew from the folder.
    if (m_receipt.isOpen())
        m_receipt.close();
}
