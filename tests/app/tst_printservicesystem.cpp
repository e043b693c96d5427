/*
 * Sends receipts to PrintService and checks where they end up: plain text in the PDF made by a
 * private print server's queue, documents as HTML files that are handed to a recording viewer. The
 * server, the home folder and the settings object are set up once for the whole run, while init()
 * clears the settings, renews the viewer and deletes the documents before each test. A test then
 * creates its own service, calls printReceipt() and reads back the files, the viewer's list and
 * the service's signals. Printed text has to be polled for, whereas documents are checked as soon
 * as printReceipt() returns.
 */
#include "printservice.h"
#include "recordingdevices.h"
#include "recordingviewer.h"

#include <support/eventwaits.h>
#include <support/fakesettings.h>
#include <support/printserver.h>

#include <common/instanceholder.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QUrl>
#include <QtTest>

using TestSupport::FakeSettings;

namespace {

// Fills in just the fields these tests share; a test that needs a device or payment receipt sets
// the others on the returned copy.
PrintablePaymentReceipt systemReceipt(const QString& text, bool isDocument)
{
    PrintablePaymentReceipt receipt;
    receipt.providerName = QStringLiteral("Refund");
    receipt.amount = QStringLiteral("150.00");
    receipt.text = text;
    receipt.isDocument = isDocument;
    return receipt;
}

// A file that cannot be opened reads as empty, so comparing with non-empty expected bytes also
// proves that the file was there.
QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

} // namespace

// The system printer route through a CUPS scheduler of the test's own with a
// PDF queue; documents are checked by reading the written files.
class TestPrintServiceSystem : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void plainTextPrinted();
    void deviceReceiptOnSystemPrinterWhenAllowed();
    void documentWrittenAndOpened();
    void documentsNeverReplaceEachOther();
    void documentNotOpenedIsReported();

private:
    QString printedText();
    QStringList documents() const;

    TestSupport::PrintServer m_server;
    QTemporaryDir m_home;
    // The same object is registered with InstanceHolder, so a value inserted by a test reaches the
    // code that looks the settings up there. For this reason init() clears the values and does not
    // replace the object.
    QSharedPointer<FakeSettings> m_settings;
    QSharedPointer<RecordingViewer> m_viewer;
};

// A QSKIP here skips every test of the class, so a machine without a print server reports no
// failures.
void TestPrintServiceSystem::initTestCase()
{
    QString error;
    if (!m_server.start(&error))
        QSKIP(qPrintable(QStringLiteral("No print server: ") + error));
    // The queue may show up in Qt some time after the server has started, so its name is made the
    // system printer once Qt can find it.
    QTRY_VERIFY_WITH_TIMEOUT(!QPrinterInfo::printerInfo(m_server.printerName()).isNull(),
                             TestSupport::untilTheTestTimesOut);
    DeviceCore::DevicesManager::instance()->setSystemPrinter(m_server.printerName());

    QVERIFY(m_home.isValid());
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
    m_settings.reset(new FakeSettings);
    InstanceHolder::instance()->put(QStringLiteral("settings"), m_settings);
}

void TestPrintServiceSystem::init()
{
    m_settings->values.clear();
    m_viewer.reset(new RecordingViewer);
    // With the folder gone, documents() returns an empty list, and the first document of a test
    // meets no older file name.
    QDir(m_home.filePath(QStringLiteral("documents"))).removeRecursively();
    // Starts away from the program's folder, so that the closing currentPath() checks show that
    // printing has set it.
    QDir::setCurrent(m_home.path());
}

// Qt Test runs this after a failed test too, so a register installed by one test does not stay the
// default printer for the next.
void TestPrintServiceSystem::cleanup()
{
    DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
}

QString TestPrintServiceSystem::printedText()
{
    QProcess pdftotext;
    pdftotext.start(QStringLiteral("pdftotext"), {m_server.outputFile(), QStringLiteral("-")});
    // The wait has no time limit, but it returns false when the program could not be started. That
    // and a non-zero exit, as for a PDF that cannot be read yet, both give an empty string, which
    // lets callers poll.
    if (!pdftotext.waitForFinished(-1) || pdftotext.exitCode() != 0)
        return QString();
    return QString::fromUtf8(pdftotext.readAllStandardOutput());
}

QStringList TestPrintServiceSystem::documents() const
{
    QDir folder(m_home.filePath(QStringLiteral("documents")));
    QStringList paths;
    for (const QString& name : folder.entryList(QDir::Files, QDir::Name))
        paths << folder.filePath(name);
    return paths;
}

void TestPrintServiceSystem::plainTextPrinted()
{
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext is not installed");
    PrintService service(m_viewer);
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(systemReceipt(QStringLiteral("Cash-out order 4711\nAmount: 150.00"), false));

    // The job is printed by another process, so the PDF is converted again on each try until the
    // text appears.
    QTRY_VERIFY_WITH_TIMEOUT(printedText().contains(QStringLiteral("Cash-out order 4711")),
                             TestSupport::untilTheTestTimesOut);
    QVERIFY(printedText().contains(QStringLiteral("Amount: 150.00")));
    QVERIFY(documents().isEmpty());
    QVERIFY(m_viewer->opened.isEmpty());
    QCOMPARE(reports.count(), 0);
    // The program's folder is the current one again.
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
}

void TestPrintServiceSystem::deviceReceiptOnSystemPrinterWhenAllowed()
{
    m_settings->values.insert(SettingKey::PrintWithoutReceiptPrinter, QStringLiteral("1"));
    PrintService service(m_viewer);
    QSignalSpy printingTold(&service, &PrintService::printingChanged);
    // The payment's due receipt is printing on this road too, until it is
    // over.
    bool printingMeanwhile = false;
    // The lambda refers to locals of this test yet stays in m_viewer afterwards; init() replaces
    // the viewer before the next test. Its arguments must match paymentId, userId and isDueReceipt
    // set below.
    m_viewer->whileOpening = [&] { printingMeanwhile = service.printing()->isPrinting(12, 5, true); };

    PrintablePaymentReceipt receipt = systemReceipt(QStringLiteral("<p>Transfer 12</p>"), true);
    receipt.toDevice = true;
    receipt.isFiscal = true;
    receipt.paymentId = 12;
    receipt.userId = 5;
    receipt.isDueReceipt = true;
    service.printReceipt(receipt);

    QCOMPARE(documents().size(), 1);
    QCOMPARE(readFile(documents().first()), QByteArray("<p>Transfer 12</p>"));
    QVERIFY(printingMeanwhile);
    QVERIFY(!service.printing()->document().isSet());
    // One signal as the receipt starts printing and one as it ends, which leaves no document set.
    QCOMPARE(printingTold.count(), 2);
}

void TestPrintServiceSystem::documentWrittenAndOpened()
{
    // A default printer is no business of this route.
    auto fiscal = installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register"));
    PrintService service(m_viewer);
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    const QString text = QStringLiteral("<html><body><h1>Возврат № 17</h1><p>&lt;b&gt; stays text</p></body></html>");
    service.printReceipt(systemReceipt(text, true));

    const QStringList written = documents();
    QCOMPARE(written.size(), 1);
    // The anchored pattern has no room for a counter: in an emptied folder the first document must
    // get the plain name.
    QVERIFY2(QRegularExpression(QStringLiteral("^doc_\\d{4}\\.\\d\\d\\.\\d\\d_\\d\\d_\\d\\d_\\d\\d\\.html$"))
                 .match(QFileInfo(written.first()).fileName())
                 .hasMatch(),
             qPrintable(written.first()));
    QCOMPARE(readFile(written.first()), text.toUtf8());
    QCOMPARE(m_viewer->opened, QList<QUrl>{QUrl::fromLocalFile(written.first())});
    QVERIFY(fiscal->calls.isEmpty());
    QCOMPARE(reports.count(), 0);
    QCOMPARE(QDir::currentPath(), QCoreApplication::applicationDirPath());
}

void TestPrintServiceSystem::documentsNeverReplaceEachOther()
{
    PrintService service(m_viewer);
    for (int i = 1; i <= 3; ++i)
        service.printReceipt(systemReceipt(QStringLiteral("<p>Document %1</p>").arg(i), true));

    const QStringList written = documents();
    QCOMPARE(written.size(), 3);
    QSet<QByteArray> contents;
    for (const QString& path : written)
        contents.insert(readFile(path));
    QCOMPARE(contents, (QSet<QByteArray>{"<p>Document 1</p>", "<p>Document 2</p>", "<p>Document 3</p>"}));
    QCOMPARE(m_viewer->opened.size(), 3);
    // A document of the same second as another gets a counter.
    const QString first = QFileInfo(written.first()).completeBaseName();
    // Files come sorted by name, and "." sorts before "_", so of three documents of one second the
    // plain name is first and those with counters follow. A base name ending in "_07" does not
    // match the pattern below, while "_07_1" does. Documents of a later second do not start with
    // the first name and are passed over.
    for (const QString& path : written.mid(1)) {
        const QString name = QFileInfo(path).completeBaseName();
        if (name.startsWith(first))
            QVERIFY2(QRegularExpression(QStringLiteral("_\\d$")).match(name).hasMatch(), qPrintable(name));
    }
}

void TestPrintServiceSystem::documentNotOpenedIsReported()
{
    m_viewer->opens = false;
    PrintService service(m_viewer);
    QSignalSpy reports(&service, &PrintService::receiptNotPrinted);

    service.printReceipt(systemReceipt(QStringLiteral("<p>Refund</p>"), true));

    // The written file stays in place although the viewer refused it, since the message points the
    // operator to it.
    QCOMPARE(documents().size(), 1);
    QCOMPARE(reports.count(), 1);
    QCOMPARE(reports.first().first().toString(),
             QStringLiteral("The document %1 was written but could not be opened.")
                 .arg(QDir::toNativeSeparators(documents().first())));
}

QTEST_MAIN(TestPrintServiceSystem)

#include "tst_printservicesystem.moc"
