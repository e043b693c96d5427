/*
 * Checks the Citizen printer driver by the commands it writes and by what it makes of the answers.
 * Each test sets the simulated printer's state, calls the driver, then compares the port's list of
 * sent commands, the bytes the simulation printed, or the driver's result. A pseudo-terminal joins
 * the two sides, so the driver goes through its real serial exchange of query and answer. The
 * fixture is built anew for each test and data row, and most tests enable the printer first
 * through a helper that empties the logs. The markup tests need no exchange and call the converter
 * directly.
 */
#include <citizen/citizenprinter.h>
#include <support/eventwaits.h>
#include <support/ptypair.h>
#include <support/recordingserialport.h>
#include <support/simulatedcitizenprinter.h>

#include <portcore/activexport.h>

#include <QScopedPointer>
#include <QtTest>

using Printer = DeviceCore::PrinterDevice;
using Simulated = SimulatedCitizenPrinter;

namespace {

// Lets the tests write bytes({0x1B, 0x61}) for a command with zero or unprintable bytes, where a
// string literal would be cut at the first zero.
const auto bytes = &Simulated::bytes;

} // namespace

// The Citizen receipt printer on a serial port at a pseudo-terminal where a
// simulated printer answers; the port keeps every command written.
class CitizenPrinterTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs this pair around each test function, and around each row of a function that has
    // a data table, so no state set on the simulated printer reaches the next row.
    void init();
    void cleanup();

    void identity();
    void enableNeedsPrinterToAnswer_data();
    void enableNeedsPrinterToAnswer();
    void modelNamesDevice_data();
    void modelNamesDevice();
    void enableOnEnabledPrinterSendsNothing();
    void disableClosesPort();
    void firmwareVersion();
    void printerState_data();
    void printerState();
    void notReadySendsNothing_data();
    void notReadySendsNothing();
    void printStringSendsSetUpPiecesAndFeeds();
    void printStringEncodesTextAndMarkup();
    void feedAndCut();
    void paperRunningOutUnderTextFailsPrint();
    void queryDropsWhatWaitedOnLine_data();
    void queryDropsWhatWaitedOnLine();
    void scanProbesAt19200WithHardwareFlow();
    void scanNeedsSerialPort();
    void markup_data();
    void markup();

private:
    // The printer enabled, with what that exchanged forgotten.
    void enablePrinter();

    // Declared in order of dependence: the simulation and the port are both made from the
    // pseudo-terminal, and the printer is given the port. Members are destroyed in reverse order,
    // which matches what cleanup() does by hand.
    QScopedPointer<PtyPair> m_pty;
    QScopedPointer<SimulatedCitizenPrinter> m_simulated;
    // Shared because the printer holds the port too; the test keeps its own reference to read what
    // was sent and which settings the driver left.
    QSharedPointer<RecordingSerialPort> m_port;
    QScopedPointer<CitizenPrinter> m_printer;
};

// The terminal has to come first, since the port opens its slave path. The printer comes last,
// when the port is already configured, and nothing is opened here: opening is left to enable() or
// the scan.
void CitizenPrinterTest::init()
{
    m_pty.reset(new PtyPair);
    // A failure in init() makes Qt Test skip the test function, so no test runs against a terminal
    // that could not be made.
    QVERIFY(m_pty->isValid());
    m_simulated.reset(new SimulatedCitizenPrinter(*m_pty));
    m_port.reset(new RecordingSerialPort(QStringLiteral("ttyCITIZEN"), m_pty->slavePath()));
    // A wait for an answer that never comes runs out once the printer has
    // done with the query, however busy the machine.
    m_port->paceBy(*m_pty);
    // The port starts at 19200, eight data bits, no parity, one stop bit and no flow control. The
    // scan test relies on this start: it alters speed and parity itself and expects the flow
    // control set here to be changed as well.
    m_port->setBaudRate(PortSystem::Baud19200);
    m_port->setDataBits(PortSystem::Data8);
    m_port->setParity(PortSystem::NoParity);
    m_port->setStopBits(PortSystem::OneStop);
    m_port->setFlowControl(PortSystem::NoFlowControl);
    m_printer.reset(new CitizenPrinter);
    m_printer->setPort(m_port);
}

// Takes the fixture down from its users to what they use: the printer lets go of the port, then
// the port and the simulation go while the terminal they were made from still exists.
void CitizenPrinterTest::cleanup()
{
    m_printer.reset();
    m_port.reset();
    m_simulated.reset();
    m_pty.reset();
}

// Enabling writes the on-line and the model query. Both logs are emptied afterwards, so a test can
// compare the whole list of sent commands with just what its own calls should add.
void CitizenPrinterTest::enablePrinter()
{
    QVERIFY(m_printer->enable());
    m_port->sent.clear();
    m_simulated->clearLog();
}

void CitizenPrinterTest::identity()
{
    QCOMPARE(m_printer->pluginName(), QStringLiteral("CitizenPrinter"));
    QCOMPARE(m_printer->typeCode(), 12);
    QCOMPARE(m_printer->deviceName(), QStringLiteral("CitizenPrinter"));
    QCOMPARE(m_printer->supportedModels(), (QHash<int, QString>{{1, QStringLiteral("Citizen")}}));
    QCOMPARE(m_printer->deviceType(), DeviceCore::AbstractDevice::Printer);
    QCOMPARE(m_printer->lastPrinterError(), Printer::NoneError);
    QCOMPARE(m_printer->answerWait(), 1000);
    // The printer has not been enabled here, so the identity must come from the driver itself,
    // without a single query on the line.
    QVERIFY(m_port->sent.isEmpty());
}

// An empty byte array stands for a printer that stays silent. The two answers differ in one bit,
// 0x08: 0x16 is on line and 0x1E is off line, and enabling must succeed with either.
void CitizenPrinterTest::enableNeedsPrinterToAnswer_data()
{
    QTest::addColumn<QByteArray>("online");
    QTest::addColumn<bool>("enabled");
    QTest::newRow("on line") << QByteArray(1, 0x16) << true;
    // Its cover open, say: it is there all the same.
    QTest::newRow("off line") << QByteArray(1, 0x1E) << true;
    QTest::newRow("no answer") << QByteArray() << false;
}

// Any status answer is enough to enable. The model is asked only after that answer, so a silent
// printer gets one query instead of two and the port ends up closed again.
void CitizenPrinterTest::enableNeedsPrinterToAnswer()
{
    QFETCH(QByteArray, online);
    QFETCH(bool, enabled);
    m_simulated->changeState([online](Simulated::State& s) { s.online = online; });
    QCOMPARE(m_printer->enable(), enabled);
    QCOMPARE(m_printer->isEnable(), enabled);
    QCOMPARE(m_port->isOpen(), enabled);
    const QList<QByteArray> expected = enabled ? QList<QByteArray>{Simulated::onlineQuery, Simulated::modelQuery}
                                               : QList<QByteArray>{Simulated::onlineQuery};
    QCOMPARE(m_port->sent, expected);
}

// The model answer is a single character that selects the device name. An unknown character and
// silence both leave "CitizenPrinter", the name the driver has before it is enabled.
void CitizenPrinterTest::modelNamesDevice_data()
{
    QTest::addColumn<QByteArray>("model");
    QTest::addColumn<QString>("name");
    QTest::newRow("u") << QByteArray("u") << "Citizen_PPU_700";
    QTest::newRow("Q") << QByteArray("Q") << "Citizen_S2000";
    QTest::newRow("0") << QByteArray("0") << "Citizen_CBM_1000_II";
    QTest::newRow("X") << QByteArray("X") << "CitizenPrinter";
    QTest::newRow("no answer") << QByteArray() << "CitizenPrinter";
}

void CitizenPrinterTest::modelNamesDevice()
{
    QFETCH(QByteArray, model);
    QFETCH(QString, name);
    m_simulated->changeState([model](Simulated::State& s) { s.model = model; });
    // Must hold for the silent row as well: only the on-line query decides whether enabling
    // succeeds, while a missing model answer costs no more than the name.
    QVERIFY(m_printer->enable());
    QCOMPARE(m_printer->deviceName(), name);
}

// The second enable() has to return true from the state already held. Asking again would show up
// as queries in the list that enablePrinter() emptied.
void CitizenPrinterTest::enableOnEnabledPrinterSendsNothing()
{
    enablePrinter();
    QVERIFY(m_printer->enable());
    QVERIFY(m_port->sent.isEmpty());
}

void CitizenPrinterTest::disableClosesPort()
{
    enablePrinter();
    m_printer->disable();
    QVERIFY(!m_printer->isEnable());
    QVERIFY(!m_port->isOpen());
    // Disabling twice must be harmless, and neither call may write to the port.
    m_printer->disable();
    QVERIFY(m_port->sent.isEmpty());
}

// The expected text is what the simulated printer answers by default. One query must be enough,
// with no status check before it.
void CitizenPrinterTest::firmwareVersion()
{
    enablePrinter();
    QCOMPARE(m_printer->firmwareVersion(), QStringLiteral("2.10 CT-S"));
    QCOMPARE(m_port->sent, QList<QByteArray>{Simulated::firmwareQuery});
}

// The expected state is a set of bits. Bit 0x1 appears wherever the on-line query was answered and
// 0x2 wherever a needed answer failed to come, so a silent paper sensor gives 0x1 + 0x2 = 0x3 and
// a wholly silent printer 0x2. Causes add up: cover open 0x5 and paper out 0x1001 together make
// 0x1005.
void CitizenPrinterTest::printerState_data()
{
    QTest::addColumn<QByteArray>("online");
    QTest::addColumn<QByteArray>("cause");
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<int>("state");
    QTest::addColumn<QList<QByteArray>>("queries");
    const QByteArray onLine(1, 0x16);
    const QByteArray offLine(1, 0x1E);
    const QByteArray noCause(1, 0x12);
    // After the on-line answer just one more query follows: paper if the printer is on line, the
    // cause if it is off line. The paper column therefore has no effect in the off-line rows.
    const QList<QByteArray> paperAsked{Simulated::onlineQuery, Simulated::paperQuery};
    const QList<QByteArray> causeAsked{Simulated::onlineQuery, Simulated::offLineCauseQuery};
    // The paper-out byte 0x7E contains the bits of the paper-low byte 0x1E, yet the state must be
    // 0x1001 without the 0x800 of the low row. Paper out thus has to win over paper low.
    QTest::newRow("paper out") << onLine << noCause << QByteArray(1, 0x7E) << 0x1001 << paperAsked;
    QTest::newRow("paper low") << onLine << noCause << QByteArray(1, 0x1E) << 0x801 << paperAsked;
    QTest::newRow("paper") << onLine << noCause << QByteArray(1, 0x12) << 0x401 << paperAsked;
    QTest::newRow("no paper answer") << onLine << noCause << QByteArray() << 0x3 << paperAsked;
    // Off line, the printer tells why.
    QTest::newRow("cover open") << offLine << QByteArray(1, 0x16) << QByteArray(1, 0x12) << 0x5 << causeAsked;
    // Cause bytes build on 0x12, which names no cause: 0x04 adds the open cover (0x16), 0x20 the
    // end of paper (0x32), both together give 0x36, and 0x40 marks an error (0x52).
    QTest::newRow("stopped at the paper's end")
        << offLine << QByteArray(1, 0x32) << QByteArray(1, 0x7E) << 0x1001 << causeAsked;
    QTest::newRow("cover open, paper out") << offLine << QByteArray(1, 0x36) << QByteArray(1, 0x7E) << 0x1005
                                           << causeAsked;
    QTest::newRow("off line, an error") << offLine << QByteArray(1, 0x52) << QByteArray(1, 0x12) << 0x40001
                                        << causeAsked;
    // Silence about the cause gives the same state as a reported error, 0x40001, and not the 0x2
    // of a lost connection, because the printer did answer the first query.
    QTest::newRow("off line, no cause told") << offLine << QByteArray() << QByteArray(1, 0x12) << 0x40001
                                             << causeAsked;
    QTest::newRow("no answer") << QByteArray() << noCause << QByteArray(1, 0x12) << 0x2
                               << QList<QByteArray>{Simulated::onlineQuery};
}

void CitizenPrinterTest::printerState()
{
    QFETCH(QByteArray, online);
    QFETCH(QByteArray, cause);
    QFETCH(QByteArray, paper);
    QFETCH(int, state);
    QFETCH(QList<QByteArray>, queries);
    enablePrinter();
    m_simulated->changeState([=](Simulated::State& s) {
        s.online = online;
        s.offLineCause = cause;
        s.paper = paper;
    });
    // Compared as an int so that combined values such as 0x1005 can be written in the table and
    // are shown as numbers on failure.
    QCOMPARE(int(m_printer->queryPrinterState()), state);
    QCOMPARE(m_port->sent, queries);
}

// Maps each reason for not printing to the error the driver must report. In the off-line rows the
// paper byte says there is paper, so NoPaperError can come only from the cause byte 0x32. A
// missing answer to either the on-line or the paper query counts as ConnectionError.
void CitizenPrinterTest::notReadySendsNothing_data()
{
    QTest::addColumn<QByteArray>("online");
    QTest::addColumn<QByteArray>("cause");
    QTest::addColumn<QByteArray>("paper");
    QTest::addColumn<int>("error");
    const QByteArray onLine(1, 0x16);
    const QByteArray offLine(1, 0x1E);
    const QByteArray noCause(1, 0x12);
    const QByteArray paper(1, 0x12);
    QTest::newRow("cover open") << offLine << QByteArray(1, 0x16) << paper << int(Printer::CoverOpenError);
    QTest::newRow("stopped at the paper's end") << offLine << QByteArray(1, 0x32) << paper << int(Printer::NoPaperError);
    QTest::newRow("off line") << offLine << noCause << paper << int(Printer::OffLineError);
    QTest::newRow("paper out") << onLine << noCause << QByteArray(1, 0x7E) << int(Printer::NoPaperError);
    QTest::newRow("no paper answer") << onLine << noCause << QByteArray() << int(Printer::ConnectionError);
    QTest::newRow("no answer") << QByteArray() << noCause << paper << int(Printer::ConnectionError);
}

// printString(), feed() and cut() must each check the state first and refuse.
void CitizenPrinterTest::notReadySendsNothing()
{
    QFETCH(QByteArray, online);
    QFETCH(QByteArray, cause);
    QFETCH(QByteArray, paper);
    QFETCH(int, error);
    enablePrinter();
    m_simulated->changeState([=](Simulated::State& s) {
        s.online = online;
        s.offLineCause = cause;
        s.paper = paper;
    });
    QVERIFY(!m_printer->printString(QStringLiteral("Receipt")));
    // Read straight after printString(), before feed() and cut() run, so the error is the one that
    // printString() left.
    QCOMPARE(int(m_printer->lastPrinterError()), error);
    QVERIFY(!m_printer->feed());
    QVERIFY(!m_printer->cut());
    // Status queries are the only traffic allowed. Set-up commands, text, line feeds and the cut
    // are absent from this list, so any of them fails the loop below.
    const QList<QByteArray> queries{Simulated::onlineQuery, Simulated::offLineCauseQuery, Simulated::paperQuery};
    for (const QByteArray& command : qAsConst(m_port->sent))
        QVERIFY(queries.contains(command));
    QVERIFY(m_simulated->printed().isEmpty());
}

// Follows the whole sequence of one print: a status check, the set-up commands, the text in pieces
// of at most 128 bytes, then three line feeds.
void CitizenPrinterTest::printStringSendsSetUpPiecesAndFeeds()
{
    enablePrinter();
    // 298 characters and the line end make 300 bytes.
    const QString text = QString(298, QLatin1Char('a'));
    QVERIFY(m_printer->printString(text));

    QList<QByteArray> expected = {Simulated::onlineQuery, Simulated::paperQuery};
    for (const QByteArray& command : Simulated::textSetUp)
        expected << command;
    const QByteArray converted = QByteArray(298, 'a') + "\n\r";
    // 300 bytes split into 128 + 128 + 44; mid(256) takes whatever is left.
    expected << converted.mid(0, 128) << converted.mid(128, 128) << converted.mid(256);
    // Each feed makes its own status check, which is how paper that runs out under the text gets
    // noticed.
    for (int feed = 0; feed < 3; ++feed)
        expected << Simulated::onlineQuery << Simulated::paperQuery << Simulated::lineFeed;
    QCOMPARE(m_port->sent, expected);
    // Position 8 is the third piece: two queries, four set-up commands and two full pieces come
    // before it. A change in the number of set-up commands moves this index.
    QCOMPARE(m_port->sent.at(8).size(), 44);
}

// Covers the way from Unicode text with markup to printer bytes. Cyrillic is expected in code page
// 866, where К is 0x8A, and the tags become commands in the same stream.
void CitizenPrinterTest::printStringEncodesTextAndMarkup()
{
    enablePrinter();
    QVERIFY(m_printer->printString(QStringLiteral("[c][b]Квитанция[/b]\nИтого:[jb]12.50")));
    const QByteArray text = bytes({0x1B, 0x61, 0x01, 0x1B, 0x45, 0x01})
                            + QByteArray("\x8A\xA2\xA8\xE2\xA0\xAD\xE6\xA8\xEF")
                            + bytes({0x1B, 0x45, 0x00, 0x1B, 0x47, 0x00}) + "\n" + QByteArray("\x88\xE2\xAE\xA3\xAE:")
                            // The line end of a line after another one: 37 spaces less one.
                            + QByteArray(36, ' ') + "12.50\n\r";
    QByteArray expected;
    for (const QByteArray& command : Simulated::textSetUp)
        expected += command;
    expected += text + Simulated::lineFeed + Simulated::lineFeed + Simulated::lineFeed;
    // Retried because the bytes cross the pseudo-terminal and the simulation takes them in after
    // printString() may have returned. The printed stream holds set-up, text and feeds but no
    // status queries. Hex keeps control bytes readable in a failure message.
    QTRY_COMPARE_WITH_TIMEOUT(m_simulated->printed().toHex(' '), expected.toHex(' '),
                              TestSupport::untilTheTestTimesOut);
}

void CitizenPrinterTest::feedAndCut()
{
    enablePrinter();
    QVERIFY(m_printer->feed());
    QVERIFY(m_printer->cut());
    // The state is asked afresh before each command; a result from the feed is not reused for the
    // cut.
    QCOMPARE(m_port->sent, (QList<QByteArray>{Simulated::onlineQuery, Simulated::paperQuery, Simulated::lineFeed,
                                              Simulated::onlineQuery, Simulated::paperQuery, Simulated::cut}));
    // Paper running low still prints.
    m_simulated->changeState([](Simulated::State& s) { s.paper = QByteArray(1, 0x1E); });
    QVERIFY(m_printer->cut());
}

// The status check before the text still finds paper, and the supply ends while the text is
// printed. The check before the first feed then finds none, and this makes printString() as a
// whole return false.
void CitizenPrinterTest::paperRunningOutUnderTextFailsPrint()
{
    enablePrinter();
    m_simulated->changeState([](Simulated::State& s) { s.paperLeft = 20; });
    QVERIFY(!m_printer->printString(QStringLiteral("Receipt text")));
    QCOMPARE(m_printer->lastPrinterError(), Printer::NoPaperError);
    // The text went out; the feeds after it were refused.
    QVERIFY(m_port->sent.contains(QByteArray("Receipt text\n\r")));
    QVERIFY(!m_port->sent.contains(Simulated::lineFeed));
}

// Each row would spoil the next exchange if it were taken for an answer: 0x1E as an on-line answer
// means off line, and 0x7E as a paper answer means paper out. The noise row leaves two bytes, so
// dropping a single one is not enough.
void CitizenPrinterTest::queryDropsWhatWaitedOnLine_data()
{
    QTest::addColumn<QByteArray>("waiting");
    QTest::newRow("late off-line status") << QByteArray(1, 0x1E);
    QTest::newRow("late paper-out status") << QByteArray(1, 0x7E);
    QTest::newRow("noise") << bytes({0x00, 0xFF});
}

void CitizenPrinterTest::queryDropsWhatWaitedOnLine()
{
    QFETCH(QByteArray, waiting);
    enablePrinter();
    m_pty->writeToDevice(waiting);
    // The stale bytes must have reached the port's side before feed() starts. Otherwise they could
    // arrive after the driver has emptied its input, and the test would depend on timing.
    QVERIFY(m_pty->waitForSlaveInput(waiting.size(), TestSupport::untilTheTestTimesOut));
    QVERIFY(m_printer->feed());
    // No query may be repeated: the stale bytes are discarded before the first one and do not
    // cause a second attempt.
    QCOMPARE(m_port->sent, (QList<QByteArray>{Simulated::onlineQuery, Simulated::paperQuery, Simulated::lineFeed}));
}

void CitizenPrinterTest::scanProbesAt19200WithHardwareFlow()
{
    // Speed and parity are set wrong on purpose, so that the values checked below can only come
    // from the scan.
    m_port->setBaudRate(PortSystem::Baud9600);
    m_port->setParity(PortSystem::EvenParity);
    QVERIFY(m_printer->scanOnCurrentPort());
    QCOMPARE(m_port->baudRate(), PortSystem::Baud19200);
    QCOMPARE(m_port->dataBits(), PortSystem::Data8);
    QCOMPARE(m_port->flowControl(), PortSystem::HardwareControl);
    QCOMPARE(m_port->parity(), PortSystem::NoParity);
    QCOMPARE(m_port->stopBits(), PortSystem::OneStop);
    // A successful scan leaves the port configured but closed, and the printer still has to be
    // enabled by a separate call.
    QVERIFY(!m_printer->isEnable());
    QVERIFY(!m_port->isOpen());
    QCOMPARE(m_port->sent, (QList<QByteArray>{Simulated::onlineQuery, Simulated::modelQuery}));
}

// Replaces the printer's port with one that is not serial. The scan must fail by the kind of port,
// and the serial port given before must not be touched either.
void CitizenPrinterTest::scanNeedsSerialPort()
{
    m_printer->setPort(QSharedPointer<PortSystem::AbstractPort>(new PortSystem::ActiveXPort));
    QVERIFY(!m_printer->scanOnCurrentPort());
    QVERIFY(m_port->sent.isEmpty());
}

// Expected widths follow from the rows. [jb] pads a first line to 48 characters: 6 for "Total:",
// 37 spaces and 5 for "12.50". After another line the fill is one less, 36. [js] pads to 63, hence
// 52 spaces. Digits after the tag widen the fill, so [jb05] gives 37 + 5 = 42 and [js10] gives 52
// + 10 = 62, while letters there count as no number.
void CitizenPrinterTest::markup_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("commands");

    const QByteArray firstLine = "Total:" + QByteArray(37, ' ') + "12.50\n";
    QTest::newRow("[jb] on a first line") << QByteArray("Total:[jb]12.50\n") << firstLine;
    QTest::newRow("[jb] after another line")
        << QByteArray("Water\nTotal:[jb]12.50\n") << "Water\nTotal:" + QByteArray(36, ' ') + "12.50\n";
    QTest::newRow("[jb05]") << QByteArray("Total:[jb05]12.50\n") << "Total:" + QByteArray(42, ' ') + "12.50\n";
    QTest::newRow("[jbxx]") << QByteArray("Total:[jbxx]12.50\n") << firstLine;
    QTest::newRow("[js]") << QByteArray("Total:[js]12.50\n") << "Total:" + QByteArray(52, ' ') + "12.50\n";
    QTest::newRow("[js10]") << QByteArray("Total:[js10]12.50\n") << "Total:" + QByteArray(62, ' ') + "12.50\n";
    // 6 + 50 characters already exceed 48, so the fill shrinks to nothing and the text is kept
    // whole instead of being cut.
    QTest::newRow("line too long") << QByteArray("Total:[jb]" + QByteArray(50, 'x') + "\n")
                                   << "Total:" + QByteArray(50, 'x') + "\n";
    // The fill tags repeat the character that follows them, to one less than the padded width: 47
    // for [fb] and 62 for [fs]. With no character after it, the tag simply disappears.
    QTest::newRow("[fb]-") << QByteArray("[fb]-\n") << QByteArray(47, '-') + "\n";
    QTest::newRow("[fs]=") << QByteArray("[fs]=\n") << QByteArray(62, '=') + "\n";
    QTest::newRow("[fb] at the end") << QByteArray("a[fb]") << QByteArray("a");
    // The lengths are given because these commands contain zero bytes, at which a QByteArray made
    // from a bare literal would end. The literals are split after \x01 since B is a hex digit and
    // would otherwise be read as part of the escape.
    QTest::newRow("styles") << QByteArray("[b]B[/b][u]U[/u][ss]S[bb][l][c][r]")
                            << QByteArray("\x1B\x45\x01" "B" "\x1B\x45\x00\x1B\x47\x00", 10)
                                   + QByteArray("\x1B\x2D\x01" "U" "\x1B\x2D\x00", 7)
                                   + QByteArray("\x1B\x4D\x01" "S" "\x1B\x4D\x00", 7)
                                   + QByteArray("\x1B\x61\x00\x1B\x61\x01\x1B\x61\x02", 9);
    QTest::newRow("tags without commands") << QByteArray("[br][i]i[/i][s]s[/s][bs][sb]") << QByteArray("is");
    // "[br]" goes first: what it leaves can still be a tag.
    QTest::newRow("in the table's order") << QByteArray("[b[br]]x") << QByteArray("\x1B\x45\x01" "x");
    // The literal breaks before the digits for the same reason as in the styles row; there is no
    // zero byte here, so no length is needed.
    QTest::newRow("every occurrence") << QByteArray("[b]1[b]2") << QByteArray("\x1B\x45\x01" "1\x1B\x45\x01" "2");
}

// Works on bytes already encoded and needs neither an enabled printer nor an answer.
void CitizenPrinterTest::markup()
{
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, commands);
    QCOMPARE(m_printer->replaceFormatToCommand(text).toHex(' '), commands.toHex(' '));
}

// Runs with a QCoreApplication, so no display is needed. The moc output is included below because
// the Q_OBJECT class is defined in this source file.
QTEST_GUILESS_MAIN(CitizenPrinterTest)
#include "tst_citizenprinter.moc"
