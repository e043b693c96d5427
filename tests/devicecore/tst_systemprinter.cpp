/*
 * Tests how DevicesManager finds, holds and replaces the operating system's printer.
 * initTestCase() starts a print server with one queue; the tests store a printer name in a
 * manager, ask for the printer and compare its name and the log lines. One test prints a page and
 * follows it to the PDF file the server writes. Most use a manager of their own, the last one the
 * process-wide instance.
 */
#include "printserver.h"

#include <support/eventwaits.h>

#include <devicecore/devicesmanager.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QtTest>

using namespace DeviceCore;

// The operating-system printer, with a PDF queue of the test's own print server.
class SystemPrinterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void printerOfTheStoredName();
    void unknownNameFallsBackToDefault();
    void heldUntilTheNameChanges();
    void printsThroughTheQueue();
    void processWideManagerKeepsPrinterToExit();

private:
    TestSupport::PrintServer m_server;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

// A skip here skips all the tests of the class, so a machine without a print server reports no
// failure.
void SystemPrinterTest::initTestCase()
{
    QString error;
    if (!m_server.start(&error))
        QSKIP(qPrintable(QStringLiteral("No print server: ") + error));
    // The server may be running before Qt lists its queue. The later tests look the printer up by
    // name at once, so the wait belongs here.
    QTRY_VERIFY_WITH_TIMEOUT(!QPrinterInfo::printerInfo(m_server.printerName()).isNull(),
                             TestSupport::untilTheTestTimesOut);
}

void SystemPrinterTest::init()
{
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->addAppender(m_log);
}

void SystemPrinterTest::cleanup()
{
    Log4Qt::Logger::logger(QStringLiteral("DeviceCore"))->removeAppender(m_log);
}

void SystemPrinterTest::printerOfTheStoredName()
{
    DevicesManager manager;
    // The name is stored in lower case to show that the lookup ignores case; the printer and the
    // log line then carry the queue's own spelling.
    manager.setSystemPrinter(m_server.printerName().toLower());
    QPrinter* printer = manager.getSystemPrinter();
    QVERIFY(printer);
    QCOMPARE(printer->printerName(), m_server.printerName());
    QCOMPARE(printer->outputFormat(), QPrinter::NativeFormat);
    QCOMPARE(printer->copyCount(), 1);
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT),
             QStringList{QStringLiteral("DevicesManager: System printer changed to %1").arg(m_server.printerName())});
    QVERIFY(m_log->messages(Log4Qt::Level::WARN_INT).isEmpty());
}

// An unknown name still gives a usable printer, the system default, which here is the server's
// queue. The warning names both.
void SystemPrinterTest::unknownNameFallsBackToDefault()
{
    DevicesManager manager;
    manager.setSystemPrinter(QStringLiteral("Gone"));
    QPrinter* printer = manager.getSystemPrinter();
    QVERIFY(printer);
    QCOMPARE(printer->printerName(), m_server.printerName());
    QCOMPARE(m_log->messages(Log4Qt::Level::WARN_INT),
             QStringList{QStringLiteral("DevicesManager: System printer Gone not found. Use %1 printer")
                             .arg(m_server.printerName())});
    // The default's name is kept: the next call finds the held printer.
    QCOMPARE(manager.getSystemPrinter(), printer);
    QCOMPARE(m_log->messages(Log4Qt::Level::WARN_INT).size(), 1);
}

void SystemPrinterTest::heldUntilTheNameChanges()
{
    DevicesManager manager;
    manager.setSystemPrinter(m_server.printerName());
    QPrinter* first = manager.getSystemPrinter();
    QVERIFY(first);
    QCOMPARE(manager.getSystemPrinter(), first);
    QCOMPARE(m_log->messages(Log4Qt::Level::INFO_INT).size(), 1);

    // An empty name counts as a change too: the held printer is not returned unchecked, the name
    // is looked up and the default is used.
    manager.setSystemPrinter(QString());
    QPrinter* second = manager.getSystemPrinter();
    QVERIFY(second);
    QCOMPARE(second->printerName(), m_server.printerName());
    // The two spaces after "printer" are where the empty name was put into the message.
    QCOMPARE(m_log->messages(Log4Qt::Level::WARN_INT),
             QStringList{QStringLiteral("DevicesManager: System printer  not found. Use %1 printer")
                             .arg(m_server.printerName())});
}

void SystemPrinterTest::printsThroughTheQueue()
{
    DevicesManager manager;
    manager.setSystemPrinter(m_server.printerName());
    QPrinter* printer = manager.getSystemPrinter();
    QVERIFY(printer);
    {
        // The painter lives in its own block and is ended before the output is awaited, because
        // ending it closes the print job.
        QPainter painter;
        QVERIFY(painter.begin(printer));
        painter.drawText(100, 100, QStringLiteral("Receipt 1234"));
        QVERIFY(painter.end());
    }
    QFile output(m_server.outputFile());
    // The server writes the file in its own time, and a file can exist while still empty, so its
    // size is awaited as well.
    QTRY_VERIFY_WITH_TIMEOUT(output.exists() && output.size() > 0, TestSupport::untilTheTestTimesOut);
    QVERIFY(output.open(QIODevice::ReadOnly));
    QVERIFY(output.read(5).startsWith("%PDF"));
}

void SystemPrinterTest::processWideManagerKeepsPrinterToExit()
{
    // The process-wide manager outlives the application object: the test
    // program must still end cleanly with a printer held.
    DevicesManager::instance()->setSystemPrinter(m_server.printerName());
    QVERIFY(DevicesManager::instance()->getSystemPrinter());
}

QTEST_MAIN(SystemPrinterTest)
#include "tst_systemprinter.moc"
