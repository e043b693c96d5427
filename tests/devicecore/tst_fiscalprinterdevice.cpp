/*
 * Runs the shared logic of FiscalPrinterDevice (opening a check with repairs, deriving a receipt
 * counter, settling a sent check, matching cash) against a fake register with no hardware behind
 * it. A test loads the register's result lists and fields first, then calls one base class method,
 * which comes back through the overridden virtuals. These take their answers from the lists and
 * log their names in one shared list, so the tests can compare the order of calls as well as the
 * result. Each data row gets a fresh register, because the lists are used up as they are read.
 */
#include <devicecore/fiscalprinterdevice.h>

#include <QtTest>

using namespace DeviceCore;

namespace {

using Error = PrinterDevice::PrinterError;

// A register scripted by the errors its openCheck() and repairs leave.
class ScriptedRegister : public FiscalPrinterDevice
{
public:
    // Overrides with a fixed answer, like this one, do not write to the call log, so a test
    // comparing the log would not notice them being called.
    QHash<int, QString> supportedModels() override { return {}; }
    void setModel(int) override {}
    QString firmwareVersion() override { return QString(); }
    // Each call takes the next entry; the last one stays.
    PrinterStates queryPrinterState() override
    {
        // Logged before the answer is chosen, so the log shows the query whatever state it
        // returns. With no states scripted, value(0) yields an empty set of flags rather than
        // failing.
        calls << QStringLiteral("queryPrinterState");
        return states.size() > 1 ? states.takeFirst() : states.value(0);
    }
    bool enable() override { return true; }
    void disable() override {}
    bool printString(QString) override { return true; }
    bool cut() override { return true; }
    bool feed() override { return true; }

    // Each openCheck() takes the next entry: NoneError opens the check.
    bool openCheck(bool forSale) override
    {
        // The kind of check goes into the logged name, so a retry that switched from sale to
        // return would show up in the comparison.
        calls << (forSale ? QStringLiteral("openCheck(sale)") : QStringLiteral("openCheck(return)"));
        return outcome(openResults);
    }
    bool openSession() override { return repair(QStringLiteral("openSession")); }
    bool zReport() override { return repair(QStringLiteral("zReport")); }
    bool cancelCheck() override { return repair(QStringLiteral("cancelCheck")); }
    bool newDocument() override { return repair(QStringLiteral("newDocument")); }

    bool registration(QString, QString, int) override { return true; }
    bool setCustomerEmailOrPhone(QString) override { return true; }
    bool payment(QString) override { return true; }
    bool closeCheck() override { return true; }
    bool xReport() override { return true; }
    QString cashAmount() override { return QString(); }
    bool returnAmount(QString, QString, int) override { return true; }
    bool getCheckInfo(int& session, int& document) override
    {
        // Both numbers are written even when the result is false. This lets a test prove that the
        // caller goes by the return value and not by numbers that merely look usable.
        calls << QStringLiteral("getCheckInfo");
        session = checkSession;
        document = checkNumber;
        return checkInfoRead;
    }
    bool supportCreateONLineReceipt() override { return false; }
    int countUnsynchronizedWithOFDPayments() override { return 0; }
    bool needPrepareDeviceBeforeSearch() override { return false; }
    bool prepareDeviceBeforeSearch() override { return false; }

    // Opens the inherited m_accessPassword to the tests, which have to tell a null string from an
    // empty one.
    QString password() const { return m_accessPassword; }

    QList<PrinterStates> states;
    bool checkInfoRead = true;
    int checkSession = 0;
    int checkNumber = 0;
    // Error codes consumed from the front, 0 meaning success. One more call than there are entries
    // fails with UnknowError.
    QList<int> openResults;
    // Each repair takes the next entry: NoneError succeeds.
    QList<int> repairResults;
    QStringList calls;

private:
    // All four repairs draw on the same list, so its entries follow the order in which repairs are
    // called, whichever they are.
    bool repair(const QString& name)
    {
        calls << name;
        return outcome(repairResults);
    }
    bool outcome(QList<int>& results)
    {
        // An exhausted script counts as a failure, so an unplanned extra attempt cannot pass as a
        // success.
        const int error = results.isEmpty() ? int(UnknowError) : results.takeFirst();
        // Success leaves m_lastPrinterError as it was; only a failure overwrites it. After a
        // repair that worked, the error that led to it is therefore still stored.
        if (error == NoneError)
            return true;
        m_lastPrinterError = Error(error);
        return false;
    }
};

} // namespace

// Lets QVariant hold this list type, which the "states" column and its QFETCH depend on. The macro
// has to stand at global scope, hence the fully qualified name.
Q_DECLARE_METATYPE(QList<DeviceCore::PrinterDevice::PrinterStates>)

class FiscalPrinterDeviceTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test pairs a slot with the one of the same name ending in _data: that one runs first,
    // then the test runs once per row.
    void tryOpenCheck_data();
    void tryOpenCheck();
    void accessPassword();
    void counterBeforeCloseFromTheCheckNumbers_data();
    void counterBeforeCloseFromTheCheckNumbers();
    void checkSettledByARegisterWithoutACounter_data();
    void checkSettledByARegisterWithoutACounter();
    void cashWitnessesItsCheckOnly_data();
    void cashWitnessesItsCheckOnly();
};

void FiscalPrinterDeviceTest::tryOpenCheck_data()
{
    QTest::addColumn<QList<int>>("openResults");
    QTest::addColumn<QList<int>>("repairResults");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QStringList>("calls");

    const QString open = QStringLiteral("openCheck(sale)");
    QTest::newRow("opens at once") << QList<int>{0} << QList<int>{} << true << QStringList{open};
    QTest::newRow("old session, then closed session")
        << QList<int>{PrinterDevice::SessionTimeoutError, PrinterDevice::SessionClosedError, 0}
        << QList<int>{0, 0} << true << QStringList{open, "zReport", open, "openSession", open};
    // The repair fails with the error it was meant to cure, so there is no second openCheck().
    QTest::newRow("open check that cannot be cancelled")
        << QList<int>{PrinterDevice::CheckOpenedError} << QList<int>{PrinterDevice::CheckOpenedError}
        << false << QStringList{open, "cancelCheck"};
    QTest::newRow("unknown error makes a new document")
        << QList<int>{PrinterDevice::ConnectionError, 0} << QList<int>{0} << true
        << QStringList{open, "newDocument", open};
    // Neither error repeats directly, so only the limit on passes ends this. Four repairs lead to
    // five openCheck() calls; the sixth entry, 0, would open the check and must stay unused.
    QTest::newRow("two errors alternating give up after four passes")
        << QList<int>{PrinterDevice::SessionTimeoutError, PrinterDevice::SessionClosedError,
                      PrinterDevice::SessionTimeoutError, PrinterDevice::SessionClosedError,
                      PrinterDevice::SessionTimeoutError, 0}
        << QList<int>{0, 0, 0, 0} << false
        << QStringList{open, "zReport", open, "openSession", open, "zReport", open, "openSession", open};
    // openSession() fails, but with CheckOpenedError in place of SessionClosedError. That new
    // error is repaired at once by cancelCheck(), with no openCheck() in between.
    QTest::newRow("failed repair with a new error goes on")
        << QList<int>{PrinterDevice::SessionClosedError, 0}
        << QList<int>{PrinterDevice::CheckOpenedError, 0} << true
        << QStringList{open, "openSession", "cancelCheck", open};
    // Here the repair reports success, yet the next openCheck() gives the same error again. The
    // leftover 0 entries would succeed, so going on would turn the result to true.
    QTest::newRow("reopen leaving the same error stops")
        << QList<int>{PrinterDevice::CheckOpenedError, PrinterDevice::CheckOpenedError, 0}
        << QList<int>{0, 0} << false << QStringList{open, "cancelCheck", open};
}

void FiscalPrinterDeviceTest::tryOpenCheck()
{
    QFETCH(QList<int>, openResults);
    QFETCH(QList<int>, repairResults);
    QFETCH(bool, opened);
    QFETCH(QStringList, calls);

    ScriptedRegister device;
    device.openResults = openResults;
    device.repairResults = repairResults;
    QCOMPARE(device.tryOpenCheck(true), opened);
    QCOMPARE(device.calls, calls);
}

void FiscalPrinterDeviceTest::accessPassword()
{
    ScriptedRegister device;
    QVERIFY(device.password().isNull());
    device.setAccessPassword(QString());
    // Setting a null string must leave an empty, non-null one, so a password that was set to
    // nothing differs from one never set.
    QVERIFY(!device.password().isNull());
    QVERIFY(device.password().isEmpty());
    device.setAccessPassword(QStringLiteral("30"));
    QCOMPARE(device.password(), QStringLiteral("30"));
    // Calling by name works only while setAccessPassword stays known to the meta-object system, as
    // a slot or invokable method.
    QVERIFY(QMetaObject::invokeMethod(&device, "setAccessPassword", Q_ARG(QString, QStringLiteral("31"))));
    QCOMPARE(device.password(), QStringLiteral("31"));
}

void FiscalPrinterDeviceTest::counterBeforeCloseFromTheCheckNumbers_data()
{
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("number");
    QTest::addColumn<int>("lastReceipt");
    // The open check is not yet a receipt, so the last one is its number less one: 13 gives 12. A
    // first check gives 0, which still counts as known; -1 marks unknown.
    QTest::newRow("the open check's number") << true << 13 << 12;
    QTest::newRow("the session's first check") << true << 1 << 0;
    QTest::newRow("no number") << true << 0 << -1;
    QTest::newRow("not read") << false << 13 << -1;
}

void FiscalPrinterDeviceTest::counterBeforeCloseFromTheCheckNumbers()
{
    QFETCH(bool, read);
    QFETCH(int, number);
    QFETCH(int, lastReceipt);
    ScriptedRegister device;
    device.checkInfoRead = read;
    device.checkSession = 7;
    device.checkNumber = number;
    const FiscalPrinterDevice::ReceiptCounter counter = device.counterBeforeClose();
    QCOMPARE(counter.isKnown(), lastReceipt >= 0);
    QCOMPARE(counter.lastReceipt, lastReceipt);
    // The register reports session 7 in every row, but an unknown counter must not keep it.
    QCOMPARE(counter.session, lastReceipt >= 0 ? 7 : -1);
    // It cannot tell its cash, nor its number.
    QCOMPARE(counter.cashCents, -1);
    // Filled beforehand to show that the call clears the string. Having no number to give still
    // counts as a successful read.
    QString registerNumber = QStringLiteral("left from before");
    QVERIFY(device.readRegisterNumber(registerNumber));
    QVERIFY(registerNumber.isEmpty());
}

void FiscalPrinterDeviceTest::checkSettledByARegisterWithoutACounter_data()
{
    using Outcome = FiscalPrinterDevice::CheckOutcome;
    const PrinterDevice::PrinterStates ready = PrinterDevice::ConnectionYesState | PrinterDevice::PaperOkState;
    const PrinterDevice::PrinterStates open = ready | PrinterDevice::CheckOpenedState;
    const PrinterDevice::PrinterStates closed = ready | PrinterDevice::CheckClosedState;
    QTest::addColumn<QList<PrinterDevice::PrinterStates>>("states");
    QTest::addColumn<QList<int>>("cancelResults");
    // The outcome travels as an int, which spares CheckOutcome a metatype declaration of its own.
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QStringList>("calls");

    const QString query = QStringLiteral("queryPrinterState");
    const QString cancel = QStringLiteral("cancelCheck");
    // Still open, the check was never closed: it goes, and may be printed again.
    QTest::newRow("still open") << QList<PrinterDevice::PrinterStates>{open, closed} << QList<int>{0}
                                << int(Outcome::NotIssued) << QStringList{query, cancel, query};
    // A refused cancel ends the matter: the state is not queried a second time.
    QTest::newRow("still open, the cancel refused")
        << QList<PrinterDevice::PrinterStates>{open} << QList<int>{PrinterDevice::CheckOpenedError}
        << int(Outcome::NotTold) << QStringList{query, cancel};
    // The cancel claims success, but the second query still finds the check open, and the state
    // outweighs the claim.
    QTest::newRow("still open after the cancel") << QList<PrinterDevice::PrinterStates>{open, open} << QList<int>{0}
                                                 << int(Outcome::NotTold) << QStringList{query, cancel, query};
    // Closed, by this check or another: only the register's receipts tell.
    QTest::newRow("nothing open") << QList<PrinterDevice::PrinterStates>{closed} << QList<int>()
                                  << int(Outcome::Unsettled) << QStringList{query};
    // Without a connection nothing is known about the check, so no cancel is attempted.
    QTest::newRow("no answer") << QList<PrinterDevice::PrinterStates>{PrinterDevice::ConnectionNoState} << QList<int>()
                               << int(Outcome::NotTold) << QStringList{query};
}

void FiscalPrinterDeviceTest::checkSettledByARegisterWithoutACounter()
{
    QFETCH(QList<PrinterDevice::PrinterStates>, states);
    QFETCH(QList<int>, cancelResults);
    QFETCH(int, outcome);
    QFETCH(QStringList, calls);
    ScriptedRegister device;
    device.states = states;
    device.repairResults = cancelResults;
    FiscalPrinterDevice::SentCheck check;
    check.before = {7, 12, -1};
    // Starts with made-up values so the checks below prove that settleCheck() resets it to
    // unknown, whatever the outcome.
    FiscalPrinterDevice::ReceiptCounter now{1, 2, 3};

    QCOMPARE(int(device.settleCheck(check, now)), outcome);
    QCOMPARE(device.calls, calls);
    QVERIFY(!now.isKnown());
    QCOMPARE(now.cashCents, -1);
}

void FiscalPrinterDeviceTest::cashWitnessesItsCheckOnly_data()
{
    QTest::addColumn<bool>("sale");
    QTest::addColumn<qint64>("before");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("after");
    QTest::addColumn<bool>("witnesses");
    // Amounts are in cents: 100000 + 1999 = 101999 for a sale, 100000 - 1999 = 98001 for a return.
    QTest::newRow("a sale's amount in") << true << qint64(100000) << qint64(1999) << qint64(101999) << true;
    QTest::newRow("a return's amount out") << false << qint64(100000) << qint64(1999) << qint64(98001) << true;
    QTest::newRow("a sale's amount out") << true << qint64(100000) << qint64(1999) << qint64(98001) << false;
    QTest::newRow("another amount") << true << qint64(100000) << qint64(1999) << qint64(102000) << false;
    QTest::newRow("unchanged") << true << qint64(100000) << qint64(1999) << qint64(100000) << false;
    // The cash after equals the amount, so this would match if an unknown cash before were taken
    // as zero.
    QTest::newRow("cash before not known") << true << qint64(-1) << qint64(1999) << qint64(1999) << false;
    QTest::newRow("cash after not known") << true << qint64(0) << qint64(0) << qint64(-1) << false;
    // Plain arithmetic would match here, as 100000 + (-1) = 99999, so -1 has to be recognised as
    // unknown before adding.
    QTest::newRow("amount not known") << true << qint64(100000) << qint64(-1) << qint64(99999) << false;
}

void FiscalPrinterDeviceTest::cashWitnessesItsCheckOnly()
{
    QFETCH(bool, sale);
    QFETCH(qint64, before);
    QFETCH(qint64, amount);
    QFETCH(qint64, after);
    QFETCH(bool, witnesses);
    FiscalPrinterDevice::SentCheck check;
    check.before = {7, 12, before};
    check.isSale = sale;
    check.amountCents = amount;
    QCOMPARE(check.cashWitnesses(after), witnesses);
}

// Supplies main() and runs the private slots. The moc output is included after it because the
// Q_OBJECT class is defined in a .cpp, and it needs the full class definition above.
QTEST_MAIN(FiscalPrinterDeviceTest)
#include "tst_fiscalprinterdevice.moc"
