#include "simulatedreceiptprinter.h"

#include <common/utillity.h>
#include <logging/logger.h>

#include <QDir>
#include <QRegularExpression>

namespace {

const QRegularExpression receiptName(QStringLiteral("^receipt-(\\d+)\\.txt$"));

// Numbers go on after the highest one in the folder: receipts of earlier
// runs stay.
int nextReceiptNumber(const QDir& folder)
{
    int highest = 0;
    const QStringList names = folder.entryList({QStringLiteral("receipt-*.txt")}, QDir::Files);
    for (const QString& name : names) {
        const QRegularExpressionMatch match = receiptName.match(name);
        if (match.hasMatch())
            highest = qMax(highest, match.captured(1).toInt());
    }
    return highest + 1;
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

bool SimulatedReceiptPrinter::openReceipt()
{
    if (m_receipt.isOpen())
        return true;
    const QString folderPath = receiptFolder();
    if (!Utillity::createDir(folderPath) && !QDir(folderPath).exists())
        return false;
    const QDir folder(folderPath);
    // A file made meanwhile by another copy is passed over, never replaced.
    const int first = nextReceiptNumber(folder);
    for (int number = first; number < first + 100; ++number) {
        m_receipt.setFileName(folder.filePath(QStringLiteral("receipt-%1.txt").arg(number)));
        if (m_receipt.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            m_lastReceiptFile = m_receipt.fileName();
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
    if (!openReceipt() || m_receipt.write(bytes) != bytes.size() || !m_receipt.flush()) {
        m_logger->error(QStringLiteral("SimulatedReceiptPrinter: cannot write %1").arg(m_receipt.fileName()));
        m_lastPrinterError = UnknowError;
        return false;
    }
    return true;
}

void SimulatedReceiptPrinter::closeReceipt()
{
    if (m_receipt.isOpen())
        m_receipt.close();
}
