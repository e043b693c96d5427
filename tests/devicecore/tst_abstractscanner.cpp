/*
 * Checks the order in which scanPageToFile() drives a scanner and that a refused step ends the
 * run. StepScanner writes down the steps it is asked for and returns the results the data row
 * chose. The test then compares the return value, the steps, the kept path and the logged messages
 * with that row.
 */
#include <devicecore/abstractscanner.h>

#include <QSignalSpy>
#include <QtTest>

using namespace DeviceCore;

namespace {

// Records the three scanning steps alone: opening and closing the driver leave no trace, so the
// expected lists need not mention them.
class StepScanner : public AbstractScanner
{
public:
    void openDriver() override {}
    void closeDriver() override {}
    int scannerCount() override { return 1; }
    QStringList scannerNames() override { return {QStringLiteral("one")}; }
    bool selectScanner() override
    {
        steps << QStringLiteral("select");
        return selectResult;
    }
    bool prepareScan() override
    {
        steps << QStringLiteral("prepare");
        return prepareResult;
    }
    void startScan() override { steps << QStringLiteral("start"); }

    QString targetPath() const { return m_targetPath; }

    bool selectResult = true;
    bool prepareResult = true;
    QStringList steps;
};

} // namespace

class AbstractScannerTest : public QObject
{
    Q_OBJECT

private slots:
    void scanPageToFile_data();
    void scanPageToFile();
};

void AbstractScannerTest::scanPageToFile_data()
{
    QTest::addColumn<bool>("selectResult");
    QTest::addColumn<bool>("prepareResult");
    QTest::addColumn<bool>("started");
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QStringList>("messages");

    QTest::newRow("all steps") << true << true << true << QStringList{"select", "prepare", "start"}
                               << QStringList{"Select scanner complete", "Prepare scan complete"};
    // Preparation would succeed here, yet it must not be reached once the selection has failed,
    // and no completion message is logged.
    QTest::newRow("no scanner selected") << false << true << false << QStringList{"select"} << QStringList{};
    QTest::newRow("preparation cancelled") << true << false << false << QStringList{"select", "prepare"}
                                           << QStringList{"Select scanner complete"};
}

void AbstractScannerTest::scanPageToFile()
{
    QFETCH(bool, selectResult);
    QFETCH(bool, prepareResult);
    QFETCH(bool, started);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, messages);

    StepScanner scanner;
    scanner.selectResult = selectResult;
    scanner.prepareResult = prepareResult;
    QSignalSpy logSpy(&scanner, SIGNAL(logMessage(QString)));

    QCOMPARE(scanner.scanPageToFile(QStringLiteral("/tmp/page.png")), started);
    QCOMPARE(scanner.steps, steps);
    // Compared in every row: the path must be kept even when a step refuses and nothing starts.
    QCOMPARE(scanner.targetPath(), QStringLiteral("/tmp/page.png"));
    QStringList logged;
    for (const QList<QVariant>& arguments : qAsConst(logSpy))
        logged << arguments.first().toString();
    QCOMPARE(logged, messages);
}

QTEST_MAIN(AbstractScannerTest)
#include "tst_abstractscanner.moc"
