/*
 * Runs a FaRegister against the simulated register and judges it by three things: the commands the
 * simulator received, the lines the driver logged, and the fields the rules read from the answers.
 * Tests that need a connected register call enableRegister() first, which empties both logs, so
 * what they compare is their own traffic. The tests of late, lost and doubled answers share one
 * path: prepare the register's state, script a reply or inject a fault, run a rule that fails,
 * then run later rules and see which frame each one took and what was dropped. ruleFor(),
 * setRegisterFor() and compareWithRegister() let those tests name commands as plain numbers in
 * their data rows. Time runs on the paced line and passTime(), so the waits named here are not
 * spent on the wall clock.
 */
#include "registerfixture.h"

#include <support/lateanswer.h>

#include <portcore/activexport.h>
#include <portcore/qserialportwrapper.h>

#include <termios.h>

using Reply = SimulatedKitRegister::Reply;
using Printer = DeviceCore::PrinterDevice;

namespace {

// A rule that sends the command.
KIT::KitRule* ruleFor(quint8 command)
{
    // The numbers are written out because the fixture's constants are protected and this function
    // stands outside the class. The caller owns the rule and holds it in a QScopedPointer. A
    // command without a case gives nullptr, and the tests dereference the result at once, so a
    // command added to a data row needs a case here too.
    switch (command) {
    case 0x01:
        return new KIT::KKTStatusRule;
    case 0x03:
        return new KIT::GetRomVersion;
    case 0x04:
        return new KIT::GetModelName;
    case 0x08:
        return new KIT::FiscalStatusRule;
    case 0x10:
        return new KIT::CancelDocumentRule;
    case 0x20:
        return new KIT::SessionInfoRule;
    case 0x22:
        return new KIT::FinishOpenSessionRule;
    case 0x24:
        return new KIT::CloseCheckRule(10, 1, QString());
    case 0x2A:
        return new KIT::FinishCloseSessionRule;
    case 0x32:
        return new KIT::CountUnsyncDocumentsRule;
    case 0x62:
        return new KIT::CutPaperRule(true);
    case 0xB0:
        return new KIT::GetTotalSummRule;
    default:
        return nullptr;
    }
}

// A model name whose answer frame carries the byte in its length or CRC.
QByteArray modelNameWithByteInFrame(char byte)
{
    // Tries up to 39 lengths with 26 last letters each, 1014 names, as either change gives the
    // frame another length or CRC. The letters lie between 0x41 and 0x5A, so a name can never hold
    // 0x11 or 0x13 itself; the byte has to turn up in the length or CRC.
    for (int size = 1; size < 40; ++size) {
        for (char last = 'A'; last <= 'Z'; ++last) {
            const QByteArray name = QByteArray(size - 1, 'M') + last;
            const QByteArray frame = SimulatedKitRegister::frame(0, name + '\0');
            // A frame starts with the two marker bytes B6 29; bytes 2 and 3 are its length and the
            // last two its CRC.
            if (frame.mid(2, 2).contains(byte) || frame.right(2).contains(byte))
                return name;
        }
    }
    // Empty means that no candidate fits; the caller checks for it, as a frame without the byte
    // would prove nothing.
    return QByteArray();
}

} // namespace

// The register's connection, command executor, state and printing, against
// a simulated register on a pseudo-terminal.
class FaRegisterTest : public RegisterFixture
{
    Q_OBJECT

private:
    // The register holds a receipt open for a close, 1234.56 in cash, and a
    // cut finds the paper jammed.
    void setRegisterFor(quint8 command);
    // The answer fields of a rule of one of those commands are what the
    // register holds.
    void compareWithRegister(const KIT::KitRule& rule);

private slots:
    // QtTest finds these two by name and calls them around each run of a test function, once for
    // every data row, so no row sees the register, log or settings of the one before.
    void init();
    void cleanup();

    void identity();
    void enableReadsModelAndInitialises();
    void enableOnEnabledRegisterSendsNothing();
    // QtTest pairs a slot ending in _data with the slot of the same name without it: the first
    // fills the table, the second runs once for each row. A rename has to touch both.
    void enableFailsWithoutModelName_data();
    void enableFailsWithoutModelName();
    void enableFailsWhenPortDoesNotOpen();
    void lineRunsWithoutSoftwareFlowControl_data();
    void lineRunsWithoutSoftwareFlowControl();
    void disableClosesPort();
    void scanProbesOnce();
    void scanNeedsSerialPort();

    void executorLogsEachCommand();
    void executorReadsAnswerPastNoiseAndPieces_data();
    void executorReadsAnswerPastNoiseAndPieces();
    void executorDropsWhatWaitedBeforeRequest_data();
    void executorDropsWhatWaitedBeforeRequest();
    void lateAnswerShiftsNoLaterExchange_data();
    void lateAnswerShiftsNoLaterExchange();
    void lateAnswerOfAnotherLayoutIsDropped_data();
    void lateAnswerOfAnotherLayoutIsDropped();
    void lateAnswerAfterLaterAnswersIsDropped_data();
    void lateAnswerAfterLaterAnswersIsDropped();
    void longerAnswerReadByItsLayout_data();
    void longerAnswerReadByItsLayout();
    void longerAnswerAfterWideRequestLost_data();
    void longerAnswerAfterWideRequestLost();
    void lateAnswerWhileIdleAnswersNothing_data();
    void lateAnswerWhileIdleAnswersNothing();
    void answerAfterLostOneTakenWithoutWait_data();
    void answerAfterLostOneTakenWithoutWait();
    void answerTakenInDoubtRepeatsNone_data();
    void answerTakenInDoubtRepeatsNone();
    void framesBehindTheAnswerJudged_data();
    void framesBehindTheAnswerJudged();
    void refusalRepeatedIsNoAnswer_data();
    void refusalRepeatedIsNoAnswer();
    void waitLastsWholeTimeOut();
    void answerLeftFromLastRunDoesNotHideRegister();
    void executorFailures_data();
    void executorFailures();
    void sameErrorLoggedOnce();

    void statusAskedOncePerSecond();
    void statusLogged();
    void printerState_data();
    void printerState();
    void registerOffHasNoConnection();
    void fiscalStorageAndSessionLogged();

    void printStringBuffersLines();
    void printStringWithReceiptOpenOnlyBuffers();
    void printStringStopsAtFailedLine();
    void feedPrintsTwoSpaces();
    void cutNeedsReadyPrinter();
    void firmwareVersion();
};

// Leaves the device made but not enabled, so that tests of enable() and of scanning start from a
// closed port.
void FaRegisterTest::init()
{
    openRegister();
}

// closeRegister() also compares the simulator's count of bad frames with 0, so each test here
// checks the driver's framing as well, whatever else it is about.
void FaRegisterTest::cleanup()
{
    closeRegister();
}

// Asks what the driver tells of itself without a connection. The register is never enabled here,
// and the last check holds that none of these calls sends a command.
void FaRegisterTest::identity()
{
    QCOMPARE(m_device->pluginName(), QStringLiteral("faregister"));
    QCOMPARE(m_device->typeCode(), 12);
    QCOMPARE(m_device->supportedModels(), (QHash<int, QString>{{1, QStringLiteral("Терминал-ФА")}}));
    QCOMPARE(m_device->deviceType(), DeviceCore::AbstractDevice::Printer);
    // The default wait. Tests that let a wait run out set a smaller one first.
    QCOMPARE(m_device->answerWait(), 20000);
    QVERIFY(m_device->supportCreateONLineReceipt());
    QVERIFY(!m_device->newDocument());
    QVERIFY(!m_device->needPrepareDeviceBeforeSearch());
    QVERIFY(!m_device->prepareDeviceBeforeSearch());
    QVERIFY(sent().isEmpty());
}

// Pins the four commands of a connection and their order. The fixture's enableRegister() waits for
// four requests before it clears the logs, so a command added to or taken from enable() changes
// that number too.
void FaRegisterTest::enableReadsModelAndInitialises()
{
    QVERIFY(m_device->enable());
    QVERIFY(m_device->isEnable());
    QCOMPARE(m_device->deviceName(), QStringLiteral("TERMINAL-FA"));
    // Which register it is comes last: what the checks it prints are kept with.
    QCOMPARE(sent(), (QList<quint8>{GetModel, PrinterSettings, ConfigVersion, GetStatus}));
    // The spaces only group the digits; fromHex() skips them.
    QCOMPARE(m_register->dataOf(PrinterSettings).first(), hex("3F75010000 4275010000 41750000"));
    // Each exchange's answer is logged as taken after its command.
    QStringList taken;
    // The log is split in two, so that the command lines can be compared as one list without
    // spelling out the bytes of each answer in between.
    QStringList lines;
    for (const QString& line : qAsConst(m_log))
        (line.startsWith(QLatin1String("Took the answer: ")) ? taken : lines) << line;
    // Lines that are no "Took the answer" line, in the order logged. The version and state lines
    // stand after the command whose answer they tell of.
    QCOMPARE(lines, (QStringList{"Exec CMD: GetModel (0x04) [04]", "Exec CMD: PrintSetting (0x78) [78]",
                                 "Exec CMD: Get KKT configurtion version (0x0B) [0b]", "Config version: 1.2.0",
                                 "Exec CMD: GetStatus (0x01) [01]",
                                 "KKT state: error='NoError' factoryNumber=0009876543 date/time='2024-03-15 10:42:00' "
                                 "fatalErrors=no FNPresent=yes FNInFiscalMode=yes printerStatus='OK'",
                                 "Register number: 0009876543"}));
    // One taken answer for each of the four commands.
    QCOMPARE(taken.size(), 4);
    // Index 0 is the GetModel command, so index 1 is its answer. The length 12 takes in the
    // literal's closing zero after its eleven characters, since the register ends the name with
    // one.
    QCOMPARE(m_log.at(1), QStringLiteral("Took the answer: ")
                              + KIT::hexForLog(SimulatedKitRegister::frame(0, QByteArray("TERMINAL-FA", 12))));
    // Index 2 is the PrintSetting command and index 3 its answer, a frame with no data.
    QCOMPARE(m_log.at(3), QStringLiteral("Took the answer: ") + KIT::hexForLog(SimulatedKitRegister::frame(0, {})));
    QString number;
    QVERIFY(m_device->readRegisterNumber(number));
    QCOMPARE(number, QStringLiteral("0009876543"));
    // The status read as it connected is the status of that second: the
    // printer's state asked at once needs only the fiscal storage.
    m_device->queryPrinterState();
    QCOMPARE(sent(), (QList<quint8>{GetModel, PrinterSettings, ConfigVersion, GetStatus, FiscalStorage}));
}

// enableRegister() has emptied the simulator's log, so a single command of a second connection
// would show.
void FaRegisterTest::enableOnEnabledRegisterSendsNothing()
{
    enableRegister();
    QVERIFY(m_device->enable());
    QVERIFY(sent().isEmpty());
}

void FaRegisterTest::enableFailsWithoutModelName_data()
{
    QTest::addColumn<Reply>("modelAnswer");
    // The name's closing zero with nothing before it: a well-formed answer that still names no
    // model.
    QTest::newRow("single zero byte") << Reply::answer(0, QByteArray(1, '\0'));
    QTest::newRow("refused") << Reply::error(1);
}

// Without a model name the connection is given up at the first command: the port is closed again
// and the printer settings are never sent, as the list of one command shows.
void FaRegisterTest::enableFailsWithoutModelName()
{
    QFETCH(Reply, modelAnswer);
    // Scripted before enable(), since GetModel is the first command it sends.
    m_register->script(GetModel, modelAnswer);
    QVERIFY(!m_device->enable());
    QVERIFY(!m_device->isEnable());
    QVERIFY(m_device->deviceName().isEmpty());
    QVERIFY(!m_port->isOpen());
    QCOMPARE(sent(), QList<quint8>{GetModel});
}

// The path lies in the test's own temporary folder, where nothing by that name was made, so
// opening it fails.
void FaRegisterTest::enableFailsWhenPortDoesNotOpen()
{
    m_device->setPort(PortSystem::PortsFactory::createSerialPort(QStringLiteral("ttyGONE"),
                                                                 m_home->filePath(QStringLiteral("ttyGONE"))));
    QVERIFY(!m_device->enable());
    QVERIFY(!m_device->isEnable());
    // The executor logs an "Exec CMD" line for a command it runs, so an empty log shows that not
    // even GetModel was tried on the closed port.
    QVERIFY(m_log.isEmpty());
}

// A terminal line with XON/XOFF control takes the bytes 0x11 and 0x13 as signals and keeps them
// from the reader. A binary frame may hold either, so it would arrive a byte short. The third row
// starts with flow control off and has to stay that way.
void FaRegisterTest::lineRunsWithoutSoftwareFlowControl_data()
{
    QTest::addColumn<int>("storedFlow");
    QTest::addColumn<char>("flowByte");
    QTest::newRow("stored XON/XOFF, XOFF in the answer") << int(PortSystem::SoftwareControl) << char(0x13);
    QTest::newRow("stored XON/XOFF, XON in the answer") << int(PortSystem::SoftwareControl) << char(0x11);
    QTest::newRow("no flow control, XOFF in the answer") << int(PortSystem::NoFlowControl) << char(0x13);
}

// The port may come with software flow control from stored settings; enable() has to turn it off
// before the first answer is read, or the model name whose frame holds the flow byte is lost.
void FaRegisterTest::lineRunsWithoutSoftwareFlowControl()
{
    QFETCH(int, storedFlow);
    QFETCH(char, flowByte);
    const QByteArray model = modelNameWithByteInFrame(flowByte);
    QVERIFY(!model.isEmpty());
    // Set before enable(), as the name is asked for while connecting.
    m_register->changeState([model](SimulatedKitRegister::State& state) { state.modelName = model; });
    serialPort()->setFlowControl(PortSystem::Flow(storedFlow));
    m_device->setAnswerWait(2000);

    QVERIFY(m_device->enable());
    QCOMPARE(m_device->deviceName(), QString::fromLatin1(model));
    QCOMPARE(serialPort()->flowControl(), PortSystem::NoFlowControl);
    // The port object can report a setting that the line does not have, so the terminal's own
    // flags are read from the slave side as well: IXON and IXOFF must both be clear.
    const termios line = m_pty->slaveSettings();
    QVERIFY(!(line.c_iflag & (IXON | IXOFF)));
    QVERIFY(errorLines().isEmpty());
}

// A second disable() on a closed port has to be harmless, and neither call sends the register a
// command.
void FaRegisterTest::disableClosesPort()
{
    enableRegister();
    m_device->disable();
    QVERIFY(!m_device->isEnable());
    QVERIFY(!m_port->isOpen());
    m_device->disable();
    QVERIFY(sent().isEmpty());
}

// Scanning starts from a line set wrongly in speed, flow control and parity, and has to put it to
// 115200 baud, 8 data bits, no parity, one stop bit. The data bits and stop bits were already
// right from openRegister(); for those two the test shows that they are kept.
void FaRegisterTest::scanProbesOnce()
{
    serialPort()->setBaudRate(PortSystem::Baud9600);
    serialPort()->setFlowControl(PortSystem::SoftwareControl);
    serialPort()->setParity(PortSystem::EvenParity);
    QVERIFY(m_device->scanOnCurrentPort());
    QCOMPARE(serialPort()->baudRate(), PortSystem::Baud115200);
    QCOMPARE(serialPort()->dataBits(), PortSystem::Data8);
    QCOMPARE(serialPort()->flowControl(), PortSystem::NoFlowControl);
    QCOMPARE(serialPort()->parity(), PortSystem::NoParity);
    QCOMPARE(serialPort()->stopBits(), PortSystem::OneStop);
    // A probe: enabled and disabled again.
    QVERIFY(!m_device->isEnable());
    QVERIFY(!m_port->isOpen());
    // One GetModel means one probe: the speeds are not tried in turn.
    QCOMPARE(sent().count(GetModel), 1);
}

// The scan sets serial parameters, so a port of another kind is turned down before anything is
// logged or sent.
void FaRegisterTest::scanNeedsSerialPort()
{
    m_device->setPort(QSharedPointer<PortSystem::AbstractPort>(new PortSystem::ActiveXPort));
    QVERIFY(!m_device->scanOnCurrentPort());
    QVERIFY(sent().isEmpty());
    QVERIFY(m_log.isEmpty());
}

// The first log line belongs to this command only because enableRegister() cleared the lines of
// the connection. Session 7 is what the simulator holds unless a test changes it.
void FaRegisterTest::executorLogsEachCommand()
{
    enableRegister();
    KIT::SessionInfoRule rule;
    QVERIFY(m_device->execCommand(rule));
    QCOMPARE(rule.sessionNumber, 7);
    QCOMPARE(m_log.first(), QStringLiteral("Exec CMD: GetSessionInfo (0x20) [20]"));
    QVERIFY(errorLines().isEmpty());
}

void FaRegisterTest::executorReadsAnswerPastNoiseAndPieces_data()
{
    QTest::addColumn<SimulatedKitRegister::Fault>("fault");
    QTest::newRow("stray byte before the answer") << SimulatedKitRegister::Fault::StrayByte;
    QTest::newRow("answer in three pieces") << SimulatedKitRegister::Fault::AnswerInPieces;
    QTest::newRow("a frame start inside noise") << SimulatedKitRegister::Fault::MarkerInNoise;
}

// In each row the answer itself comes whole; what surrounds or splits it varies. The driver has to
// find the frame in the stream, and the single command in the list shows that it got there without
// asking again.
void FaRegisterTest::executorReadsAnswerPastNoiseAndPieces()
{
    QFETCH(SimulatedKitRegister::Fault, fault);
    enableRegister();
    m_register->injectFault(SessionInfo, fault);
    KIT::SessionInfoRule rule;
    QVERIFY(m_device->execCommand(rule));
    QCOMPARE(rule.sessionNumber, 7);
    QCOMPARE(rule.documentNumber, 12);
    QVERIFY(errorLines().isEmpty());
    QCOMPARE(sent(), QList<quint8>{SessionInfo});
}

void FaRegisterTest::executorDropsWhatWaitedBeforeRequest_data()
{
    QTest::addColumn<QByteArray>("waiting");
    QTest::addColumn<QString>("logged");
    // B6 is the first byte of a frame's marker, so it may be the start of a frame until something
    // else follows; alone it is logged as mere bytes.
    QTest::newRow("stray byte") << QByteArray("\xB6") << "Dropped bytes that are no answer: B6";
    // Has the layout of a session info answer, but says session 9 and document 43, low byte first
    // (2B00 is 0x002B). The register's own answer says 7 and 12, so a driver that took the waiting
    // frame would be found out by the numbers.
    const QByteArray answer = SimulatedKitRegister::frame(0, hex("01 0900 2B00"));
    QTest::newRow("answer nobody waits for")
        << answer << QStringLiteral("Dropped an answer no request waits for: ") + KIT::hexForLog(answer);
    // 0x5B is 91, a refusal. Taken for the answer, it would fail the command.
    const QByteArray refusal = SimulatedKitRegister::frame(1, hex("5B"));
    QTest::newRow("refusal nobody waits for")
        << refusal << QStringLiteral("Dropped an answer no request waits for: ") + KIT::hexForLog(refusal);
}

void FaRegisterTest::executorDropsWhatWaitedBeforeRequest()
{
    QFETCH(QByteArray, waiting);
    QFETCH(QString, logged);
    enableRegister();
    // Written before the request goes, so it cannot be an answer to it.
    m_register->writeNoise(waiting);
    KIT::SessionInfoRule rule;
    QVERIFY(m_device->execCommand(rule));
    QCOMPARE(rule.sessionNumber, 7);
    QCOMPARE(rule.documentNumber, 12);
    QVERIFY(errorLines().isEmpty());
    // Read and logged before the request went.
    QCOMPARE(m_log.mid(0, 2), (QStringList{QStringLiteral("Exec CMD: GetSessionInfo (0x20) [20]"), logged}));
}

void FaRegisterTest::lateAnswerShiftsNoLaterExchange_data()
{
    QTest::addColumn<quint8>("late");
    QTest::addColumn<quint8>("next");
    QTest::addColumn<int>("nextError");

    // No receipt is open: the register refuses the close.
    QTest::newRow("session info late, then a close") << SessionInfo << CloseCheck << 91;
    // The last column is the error of the second command, with 0 for success. In this row the late
    // answer is a close's ten bytes and the awaited one a session info's five.
    QTest::newRow("a close late, then session info") << CloseCheck << SessionInfo << 0;
    QTest::newRow("a cancel late, then session info") << Cancel << SessionInfo << 0;
    QTest::newRow("fiscal storage late, then session info") << FiscalStorage << SessionInfo << 0;
    QTest::newRow("session info late, then the status") << SessionInfo << GetStatus << 0;
}

// Two exchanges in a row: the first times out, and its answer then arrives ahead of the second
// one's. Were it taken for the second, each later command would read the answer of the one before
// it.
void FaRegisterTest::lateAnswerShiftsNoLaterExchange()
{
    QFETCH(quint8, late);
    QFETCH(quint8, next);
    QFETCH(int, nextError);
    enableRegister();
    // A close that succeeds needs a receipt open.
    m_register->changeState([late](SimulatedKitRegister::State& s) { s.currentDocument = late == CloseCheck ? 4 : 0; });
    // The register answers in order: the late answer comes while the next
    // request waits for its own.
    m_device->setAnswerWait(600);
    // Has to be set before the request whose answer it delays.
    m_register->injectFault(late, SimulatedKitRegister::Fault::LateAnswer);
    const QScopedPointer<KIT::KitRule> timedOut(ruleFor(late));
    QVERIFY(!m_device->execCommand(*timedOut));
    // 257 is the driver's own code for no reply, logged as "EmptyReply".
    QCOMPARE(timedOut->errorCode(), 257);

    // Closes the receipt again, so that a close sent as the second command is refused with 91, as
    // its row expects.
    m_register->changeState([](SimulatedKitRegister::State& s) { s.currentDocument = 0; });
    const QScopedPointer<KIT::KitRule> answered(ruleFor(next));
    // Success is expected just where the row's error is 0; the error code is compared on the next
    // line in both cases.
    QCOMPARE(m_device->execCommand(*answered), nextError == 0);
    QCOMPARE(answered->errorCode(), nextError);
    // Exactly one frame is dropped, and by name as a late answer, not as noise.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped a late answer to")).size(), 1);
    if (auto* session = dynamic_cast<KIT::SessionInfoRule*>(answered.data())) {
        QCOMPARE(session->sessionNumber, 7);
        QCOMPARE(session->documentNumber, m_register->state().receiptNumber);
    }
    // A refused close carries no document number. Anything but 0 here would have come from the
    // late session info answer.
    if (auto* close = dynamic_cast<KIT::CloseCheckRule*>(answered.data()))
        QCOMPARE(close->documentNumber, 0);
    if (auto* status = dynamic_cast<KIT::KKTStatusRule*>(answered.data()))
        QCOMPARE(status->factoryNumber, QStringLiteral("0009876543"));
}

void FaRegisterTest::lateAnswerOfAnotherLayoutIsDropped_data()
{
    QTest::addColumn<quint8>("late");
    QTest::addColumn<quint8>("next");

    // One command of every answer layout: empty, one byte, a two-byte
    // count, the fiscal storage's four bytes, the session info's five, a
    // document's ten, the status's twenty-one and a text.
    const QList<quint8> layouts{Cancel, Cut, UnsentCount, FiscalStorage, SessionInfo, CloseCheck, GetStatus, GetModel};
    // The commands whose answer has one layout of its own; a close and the
    // total sums both answer ten bytes, and cannot be told apart by them.
    const QList<quint8> fixed{GetStatus, FiscalStorage, SessionInfo, CloseCheck, Cut, TotalSumm};
    // Six commands times eight layouts make 48 pairs, and 42 remain after the skips below.
    for (const quint8 next : fixed) {
        for (const quint8 late : layouts) {
            // Five pairs are a command with itself and one is the close before the total sums. In
            // these the late answer has the same layout as the awaited one, so its length cannot
            // tell them apart.
            if (late == next || (next == TotalSumm && late == CloseCheck))
                continue;
            QTest::addRow("%02x late, then %02x", late, next) << late << next;
        }
    }
}

// Goes by layout alone: each late answer differs in shape from what the next command expects, and
// has to be passed over in favour of the frame behind it.
void FaRegisterTest::lateAnswerOfAnotherLayoutIsDropped()
{
    QFETCH(quint8, late);
    QFETCH(quint8, next);
    enableRegister();
    // Done before each of the two commands, since a close needs a receipt open and the storage
    // status is compared with none open.
    setRegisterFor(late);
    m_device->setAnswerWait(200);
    // The answer comes only as the next request waits for its own.
    m_register->injectFault(late, SimulatedKitRegister::Fault::LateAnswer);
    const QScopedPointer<KIT::KitRule> timedOut(ruleFor(late));
    QVERIFY(!m_device->execCommand(*timedOut));
    QCOMPARE(timedOut->errorCode(), 257);

    setRegisterFor(next);
    const QScopedPointer<KIT::KitRule> answered(ruleFor(next));
    QVERIFY(m_device->execCommand(*answered));
    // The comparison below would also pass if no late frame had come at all; this line shows that
    // one came and was dropped.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped a late answer to")).size(), 1);
    compareWithRegister(*answered);
}

void FaRegisterTest::lateAnswerAfterLaterAnswersIsDropped_data()
{
    QTest::addColumn<quint8>("late");
    // The requests after it, answered in turn; the late answer comes as the
    // last one waits for its own.
    QTest::addColumn<QList<quint8>>("next");

    // The session info stands twice in this row, so that the late answer has to be held past the
    // first one; see the count given to holdAnswer().
    QTest::newRow("a close, then its proof and the next receipt's counter")
        << CloseCheck << QList<quint8>{SessionInfo, TotalSumm, TotalSumm, SessionInfo};
    QTest::newRow("a close, then the counter and the fiscal storage")
        << CloseCheck << QList<quint8>{SessionInfo, FiscalStorage};
    QTest::newRow("session info, then the status and the fiscal storage")
        << SessionInfo << QList<quint8>{GetStatus, FiscalStorage};
    QTest::newRow("the status, then the fiscal storage and the counter")
        << GetStatus << QList<quint8>{FiscalStorage, SessionInfo};
}

// The late answer outlasts several exchanges that went well. An answer received in the meantime
// must not make the driver forget that the first request is still owed one.
void FaRegisterTest::lateAnswerAfterLaterAnswersIsDropped()
{
    QFETCH(quint8, late);
    QFETCH(QList<quint8>, next);
    enableRegister();
    setRegisterFor(late);
    m_device->setAnswerWait(200);
    // Lets the late answer go at the last request of the row, found by its command and by how
    // often it has come. For SessionInfo, TotalSumm, TotalSumm, SessionInfo that is the second
    // SessionInfo, the fourth request. Counting 1 would release it at the first request instead.
    m_register->holdAnswer(late, next.last(), next.count(next.last()));
    const QScopedPointer<KIT::KitRule> timedOut(ruleFor(late));
    QVERIFY(!m_device->execCommand(*timedOut));
    QCOMPARE(timedOut->errorCode(), 257);

    for (const quint8 command : next) {
        setRegisterFor(command);
        const QScopedPointer<KIT::KitRule> answered(ruleFor(command));
        QVERIFY(m_device->execCommand(*answered));
        compareWithRegister(*answered);
    }
    // The log is not cleared after the requests begin, so this counts over the whole row: the late
    // frame is dropped once and no good answer is mistaken for one.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped a late answer to")).size(), 1);
}

void FaRegisterTest::longerAnswerReadByItsLayout_data()
{
    QTest::addColumn<quint8>("command");
    // The request before, of another command, got no answer.
    QTest::addColumn<quint8>("unansweredBefore");
    // Zero in the second column stands for no request before it.
    for (const quint8 command : {GetStatus, FiscalStorage, SessionInfo, CloseCheck, Cut, TotalSumm})
        QTest::addRow("%02x", command) << command << quint8(0);
    // Its late answer would be five bytes, never six.
    QTest::newRow("08 after 20 went unanswered") << FiscalStorage << SessionInfo;
}

// An answer with more bytes than the layout knows is still the command's answer: the known fields
// are read from its front and the rest is left. Length alone may therefore not condemn a frame.
void FaRegisterTest::longerAnswerReadByItsLayout()
{
    QFETCH(quint8, command);
    QFETCH(quint8, unansweredBefore);
    enableRegister();
    setRegisterFor(command);
    // Short: an answer dropped would fail the exchange soon.
    m_device->setAnswerWait(300);
    if (unansweredBefore != 0) {
        // Silence, not lateness: this answer never comes, but the driver cannot know that and has
        // to count on it still.
        m_register->script(unansweredBefore, Reply::silence());
        const QScopedPointer<KIT::KitRule> unanswered(ruleFor(unansweredBefore));
        QVERIFY(!m_device->execCommand(*unanswered));
    }
    m_register->injectFault(command, SimulatedKitRegister::Fault::LongerAnswer);
    // Clears the failure just provoked, so the check for "Dropped" lines covers the second
    // exchange alone.
    m_log.clear();

    const QScopedPointer<KIT::KitRule> rule(ruleFor(command));
    QVERIFY(m_device->execCommand(*rule));
    // With one frame on the line, dropping it would leave the command without an answer.
    QVERIFY(m_log.filter(QStringLiteral("Dropped")).isEmpty());
    compareWithRegister(*rule);
}

void FaRegisterTest::longerAnswerAfterWideRequestLost_data()
{
    // A request whose answer layout is wide went without its answer: a text,
    // or a count of one to eight bytes.
    QTest::addColumn<quint8>("lost");
    // The request after it, answered with more than its layout; it fits the
    // lost request's.
    QTest::addColumn<quint8>("next");
    // The register's longest answer time went by between them.
    QTest::addColumn<bool>("aMinuteLater");
    // The numbers in the row names are the commands' bytes in hex: 32 is the unsent count and 08
    // the fiscal storage.
    QTest::newRow("32 lost, 08 a minute later") << UnsentCount << FiscalStorage << true;
    QTest::newRow("32 lost, 20 a minute later") << UnsentCount << SessionInfo << true;
    QTest::newRow("32 lost, 62 a minute later") << UnsentCount << Cut << true;
    QTest::newRow("03 lost, 24 a minute later") << RomVersion << CloseCheck << true;
    // Its answer may still come: the answer is the request's, in doubt,
    // once nothing else came with it.
    QTest::newRow("32 lost, 08 at once") << UnsentCount << FiscalStorage << false;
}

// The longer answer fits the lost request's wide layout, so its length cannot settle whose it is;
// time can. Once the longest answer time is over the frame belongs to the new request without
// doubt, and before that it is taken too, but with a note in the log.
void FaRegisterTest::longerAnswerAfterWideRequestLost()
{
    QFETCH(quint8, lost);
    QFETCH(quint8, next);
    QFETCH(bool, aMinuteLater);
    enableRegister();
    m_device->setAnswerWait(300);
    // The register gets this request, yet its answer never reaches the line.
    m_register->injectFault(lost, SimulatedKitRegister::Fault::LostAnswer);
    const QScopedPointer<KIT::KitRule> unanswered(ruleFor(lost));
    QVERIFY(!m_device->execCommand(*unanswered));
    if (aMinuteLater)
        lateAnswersOver();

    setRegisterFor(next);
    m_register->injectFault(next, SimulatedKitRegister::Fault::LongerAnswer);
    m_log.clear();
    const QScopedPointer<KIT::KitRule> rule(ruleFor(next));
    QVERIFY(m_device->execCommand(*rule));
    compareWithRegister(*rule);
    QVERIFY(m_log.filter(QStringLiteral("Dropped")).isEmpty());
    // One doubtful line when the lost answer could still come, none when lateAnswersOver() has
    // ruled it out.
    QCOMPARE(m_log.filter(QStringLiteral("Took the answer, though it may be an earlier request's")).size(),
             aMinuteLater ? 0 : 1);
}

void FaRegisterTest::lateAnswerWhileIdleAnswersNothing_data()
{
    QTest::addColumn<bool>("reconnected");
    QTest::newRow("between requests") << false;
    QTest::newRow("before the first request after a reconnect") << true;
}

// The count's answer comes while the driver waits for none: it is read and
// logged before the next request goes, and the count waits no more for it.
void FaRegisterTest::lateAnswerWhileIdleAnswersNothing()
{
    QFETCH(bool, reconnected);
    enableRegister();
    // Makes the late answer recognisable: three documents are sent as 0300, low byte first, and
    // the log line at the end spells out that frame.
    m_register->changeState([](SimulatedKitRegister::State& s) { s.unsentDocuments = 3; });
    m_device->setAnswerWait(300);
    m_register->holdAnswer(UnsentCount);
    // No answer gives -1, which keeps a failure apart from a count of 0.
    QCOMPARE(m_device->countUnsynchronizedWithOFDPayments(), -1);
    if (reconnected)
        m_device->disable();
    // Released between two requests. In the reconnecting row the port is closed just before and
    // opened just after, so the order of these steps is what puts the frame ahead of the first
    // request of the new connection.
    m_register->answerHeldNow();
    if (reconnected)
        QVERIFY(m_device->enable());

    // Its own answer is longer than its layout, and would fit the count's.
    setRegisterFor(FiscalStorage);
    // The test of whether the count still waits: if its answer had not been ticked off, this
    // longer frame could be the count's and would be taken in doubt.
    m_register->injectFault(FiscalStorage, SimulatedKitRegister::Fault::LongerAnswer);
    KIT::FiscalStatusRule storage;
    QVERIFY(m_device->execCommand(storage));
    compareWithRegister(storage);
    // Compares the full list, so the late frame is dropped once and nothing else is.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped")),
             QStringList{QStringLiteral("Dropped a late answer to Unsync documents count (0x32) [32]: ")
                         + KIT::hexForLog(SimulatedKitRegister::frame(0, hex("0300")))});
    QVERIFY(m_log.filter(QStringLiteral("Took the answer, though")).isEmpty());
}

void FaRegisterTest::answerAfterLostOneTakenWithoutWait_data()
{
    // The request whose answer is lost, and the next one, whose answer comes
    // alone and may be the lost one's; or cannot be.
    QTest::addColumn<quint8>("lost");
    QTest::addColumn<quint8>("next");
    QTest::addColumn<bool>("inDoubt");
    // A close's answer and the cash's have one layout, and so have the
    // documents' answers.
    QTest::newRow("the cash lost, then a close") << TotalSumm << CloseCheck << true;
    QTest::newRow("a session's opening lost, then a close") << OpenSession << CloseCheck << true;
    QTest::newRow("a close lost, then a session's close") << CloseCheck << CloseSession << true;
    QTest::newRow("the counter lost, then the counter") << SessionInfo << SessionInfo << true;
    // A text fits every answer with data.
    QTest::newRow("the model lost, then the status") << GetModel << GetStatus << true;
    // The lost close would answer ten bytes and the counter answers five, too few for a close, so
    // the frame can only be the counter's.
    QTest::newRow("a close lost, then the counter") << CloseCheck << SessionInfo << false;
}

// The earlier request's answer may still come, but the register answers in
// turn: an answer that comes alone is taken at once, in doubt where it may
// be the earlier one's, and no wait runs out for it.
void FaRegisterTest::answerAfterLostOneTakenWithoutWait()
{
    QFETCH(quint8, lost);
    QFETCH(quint8, next);
    QFETCH(bool, inDoubt);
    enableRegister();
    // A close succeeds only with a receipt open, and the register's state has to suit the lost
    // request first and the next one after it.
    setRegisterFor(lost);
    m_device->setAnswerWait(300);
    m_register->injectFault(lost, SimulatedKitRegister::Fault::LostAnswer);
    const QScopedPointer<KIT::KitRule> unanswered(ruleFor(lost));
    QVERIFY(!m_device->execCommand(*unanswered));
    QCOMPARE(unanswered->errorCode(), 257);

    setRegisterFor(next);
    // Back to the long wait after the short one that let the first request fail. If the driver
    // held the answer back to see whether another follows, a wait would run out and the count
    // taken below would rise.
    m_device->setAnswerWait(20000);
    const int waits = waitsRunOut();
    m_log.clear();
    const QScopedPointer<KIT::KitRule> rule(ruleFor(next));
    QVERIFY(m_device->execCommand(*rule));
    compareWithRegister(*rule);
    QCOMPARE(m_device->answerInDoubt(), inDoubt);
    QCOMPARE(waitsRunOut(), waits);
    // The filter matches both wordings, the plain one and the doubtful one, so 1 means that a
    // single answer was taken. The next check tells which wording it was.
    QCOMPARE(m_log.filter(QStringLiteral("Took the answer")).size(), 1);
    QCOMPARE(m_log.filter(QStringLiteral("Took the answer, though it may be an earlier request's")).size(),
             inDoubt ? 1 : 0);
    QVERIFY(m_log.filter(QStringLiteral("Dropped")).isEmpty());
}

void FaRegisterTest::answerTakenInDoubtRepeatsNone_data()
{
    // The request whose answer comes late, the one in whose read it comes
    // alone, and the question asked again after it, whose own answer is
    // alike to the late one.
    QTest::addColumn<quint8>("late");
    QTest::addColumn<quint8>("landsIn");
    QTest::addColumn<quint8>("askedAgain");
    // Five bytes fit here because a longer answer is read by the layout's four. In the next row
    // they fit a count of one to eight bytes, and in the last both commands answer ten bytes.
    QTest::newRow("the counter, in the storage status's read") << SessionInfo << FiscalStorage << SessionInfo;
    QTest::newRow("the counter, in the unsent count's read") << SessionInfo << UnsentCount << SessionInfo;
    QTest::newRow("the cash, in a session opening's read") << TotalSumm << OpenSession << TotalSumm;
}

// The late answer taken in doubt may be either request's: the question
// asked again by the earlier one's command gets its own answer, alike to
// the late one, without a wait.
void FaRegisterTest::answerTakenInDoubtRepeatsNone()
{
    QFETCH(quint8, late);
    QFETCH(quint8, landsIn);
    QFETCH(quint8, askedAgain);
    enableRegister();
    setRegisterFor(late);
    // Arranged before the first request goes out, and paired with LateAnswer::clear() on the same
    // line at the end.
    LateAnswer::arrange(*m_register, *m_line, late, landsIn, true);
    const QScopedPointer<KIT::KitRule> unanswered(ruleFor(late));
    QVERIFY(!m_device->execCommand(*unanswered));
    // The one wait that ran out is the first request's. The same number is compared again at the
    // end, so neither of the two later commands may add to it.
    QCOMPARE(waitsRunOut(), 1);

    const QScopedPointer<KIT::KitRule> landing(ruleFor(landsIn));
    // Succeeds on the other request's frame, so its fields are not compared with the register;
    // what counts is that the driver says it is in doubt.
    QVERIFY(m_device->execCommand(*landing));
    QVERIFY(m_device->answerInDoubt());
    // The late answer has really gone out by now, so what was just taken is that frame and not a
    // wait cut short.
    QCOMPARE(m_register->answersHeldBack(), 0);

    m_log.clear();
    const QScopedPointer<KIT::KitRule> again(ruleFor(askedAgain));
    QVERIFY(m_device->execCommand(*again));
    compareWithRegister(*again);
    QCOMPARE(waitsRunOut(), 1);
    // The new answer has the same bytes as the frame taken before. A driver that knew repeats by
    // their bytes alone would drop it here and wait for nothing.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped a repeated answer")), QStringList());
    LateAnswer::clear(*m_line);
}

void FaRegisterTest::framesBehindTheAnswerJudged_data()
{
    // What comes behind the counter's answer, in the same write; and the
    // rest of it, in a later one.
    QTest::addColumn<QByteArray>("behind");
    QTest::addColumn<QByteArray>("rest");
    QTest::addColumn<QString>("logged");
    const QByteArray refusal = SimulatedKitRegister::frame(1, hex("40"));
    const QString noRequest = QStringLiteral("Dropped an answer no request waits for: ") + KIT::hexForLog(refusal);
    QTest::newRow("a refusal") << refusal << QByteArray() << noRequest;
    // The first four bytes are the marker and the length. With them the driver knows that a frame
    // has begun, but cannot judge it until the rest is there.
    QTest::newRow("a refusal in two pieces") << refusal.left(4) << refusal.mid(4) << noRequest;
    const QByteArray counter = SimulatedKitRegister::frame(0, hex("01 0700 0C00"));
    QTest::newRow("the answer again")
        << counter << QByteArray()
        << QStringLiteral("Dropped a repeated answer to GetSessionInfo (0x20) [20]: ") + KIT::hexForLog(counter);
    // Ends in a marker's first byte, as the start of a frame would, and is still logged as bytes
    // that are no answer.
    QTest::newRow("noise") << hex("13 B6") << QByteArray() << QStringLiteral("Dropped bytes that are no answer: 13 B6");
}

// Frames read behind the answer taken answer nothing: each is judged and
// logged once read whole, at the latest before the next request goes.
void FaRegisterTest::framesBehindTheAnswerJudged()
{
    QFETCH(QByteArray, behind);
    QFETCH(QByteArray, rest);
    QFETCH(QString, logged);
    enableRegister();
    // Answer and extra bytes go out in one write, so the driver may read them together and has to
    // cut the stream after the first frame.
    Reply reply = Reply::bytes(SimulatedKitRegister::frame(0, hex("01 0700 0C00")) + behind);
    if (!rest.isEmpty())
        reply.bursts.append({50, rest});
    m_register->script(SessionInfo, reply);
    KIT::SessionInfoRule counter;
    QVERIFY(m_device->execCommand(counter));
    QCOMPARE(counter.documentNumber, 12);
    // A frame or noise that is complete is judged within the same exchange. The split refusal is
    // not whole yet, so nothing may have been logged about it.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped")), rest.isEmpty() ? QStringList{logged} : QStringList());
    // Makes sure that the rest has reached the driver's end of the line before the next request.
    // Otherwise it might arrive later, and the test would depend on timing.
    if (!rest.isEmpty())
        QVERIFY(m_pty->waitForSlaveInput(rest.size(), TestSupport::untilTheTestTimesOut));

    KIT::KKTStatusRule status;
    QVERIFY(m_device->execCommand(status));
    compareWithRegister(status);
    // Now the split frame is logged as well, while in the other rows the line from before is still
    // the only one: nothing is judged twice.
    QCOMPARE(m_log.filter(QStringLiteral("Dropped")), QStringList{logged});
    QVERIFY(errorLines().isEmpty());
}

void FaRegisterTest::refusalRepeatedIsNoAnswer_data()
{
    // The repeat comes with the counter's own answer, or alone before it.
    QTest::addColumn<bool>("alone");
    QTest::newRow("with the counter's answer") << false;
    QTest::newRow("alone") << true;
}

// A register that says its refusal of a close twice: the repeat goes to no
// request where the counter's own answer comes with it, and is taken in
// doubt where it comes alone.
void FaRegisterTest::refusalRepeatedIsNoAnswer()
{
    QFETCH(bool, alone);
    enableRegister();
    // Opens a receipt and fills the register, though the scripted refusal below decides how the
    // close ends.
    setRegisterFor(CloseCheck);
    m_register->script(CloseCheck, Reply::error(57));
    // The second copy of the refusal is sent at the first session info request after the close.
    m_register->repeatAnswer(CloseCheck, SessionInfo, 1);
    // The counter's own answer comes only with the next one's.
    if (alone)
        m_register->holdAnswer(SessionInfo, SessionInfo, 1);
    KIT::CloseCheckRule close(10, 1, QString());
    QVERIFY(!m_device->execCommand(close));
    QCOMPARE(close.errorCode(), 57);
    // Nothing went unanswered before the close, so its refusal is certainly its own.
    QVERIFY(!m_device->answerInDoubt());

    KIT::SessionInfoRule counter;
    // Alone, the repeat is all there is on the line, and the counter fails with the close's error.
    // With its own answer behind it, the repeat is passed over and the counter succeeds.
    QCOMPARE(m_device->execCommand(counter), !alone);
    QCOMPARE(m_device->answerInDoubt(), alone);
    const QString repeat = QStringLiteral("Dropped a repeated answer to Pay (0x24) [24]: ")
                           + KIT::hexForLog(SimulatedKitRegister::frame(1, hex("39")));
    // 57 is 0x39, the data byte of the repeated frame named in the log line.
    if (!alone) {
        QCOMPARE(counter.documentNumber, 12);
        QCOMPARE(m_log.filter(QStringLiteral("Dropped")), QStringList{repeat});
        return;
    }
    // The close's code, taken over by the counter together with the doubt.
    QCOMPARE(counter.errorCode(), 57);
    // Asked again, the counter gets the answers of both reads: the first
    // read, which took the refusal in doubt, still waited for its own, and
    // the second takes the one behind it.
    KIT::SessionInfoRule again;
    QVERIFY(m_device->execCommand(again));
    QCOMPARE(again.documentNumber, 12);
    // One more exchange brings out what still lay behind the answer taken. The two counter answers
    // have the same bytes, and the one left over is logged as a late answer, not as a repeat.
    KIT::KKTStatusRule status;
    QVERIFY(m_device->execCommand(status));
    QCOMPARE(m_log.filter(QStringLiteral("Dropped")),
             QStringList{QStringLiteral("Dropped a late answer to GetSessionInfo (0x20) [20]: ")
                         + KIT::hexForLog(SimulatedKitRegister::frame(0, hex("01 0700 0C00")))});
}

void FaRegisterTest::setRegisterFor(quint8 command)
{
    m_register->changeState([command](SimulatedKitRegister::State& s) {
        s.currentDocument = command == CloseCheck ? 4 : 0;
        s.cashHundredths = 123456;
        s.cutStatus = 3;
    });
}

// Picks the comparison by the rule's type; a rule of none of these types is compared with nothing.
// A failed QCOMPARE leaves this helper and marks the test as failed, but the calling test runs on.
void FaRegisterTest::compareWithRegister(const KIT::KitRule& rule)
{
    // Taken after the exchange, so the receipt and document numbers are those the register holds
    // once the command has had its effect.
    const SimulatedKitRegister::State state = m_register->state();
    if (auto* status = dynamic_cast<const KIT::KKTStatusRule*>(&rule)) {
        QCOMPARE(status->factoryNumber, QStringLiteral("0009876543"));
        QCOMPARE(status->printerStatus, 0);
    }
    if (auto* storage = dynamic_cast<const KIT::FiscalStatusRule*>(&rule)) {
        QCOMPARE(storage->currentDocument, 0);
        QCOMPARE(storage->sessionIsOpen, true);
    }
    if (auto* session = dynamic_cast<const KIT::SessionInfoRule*>(&rule)) {
        QCOMPARE(session->sessionNumber, 7);
        QCOMPARE(session->documentNumber, state.receiptNumber);
    }
    if (auto* document = dynamic_cast<const KIT::FiscalDocumentRule*>(&rule))
        QCOMPARE(document->documentNumber, state.documentNumber);
    if (auto* cut = dynamic_cast<const KIT::CutPaperRule*>(&rule))
        QCOMPARE(cut->printerStatus, 3);
    if (auto* summ = dynamic_cast<const KIT::GetTotalSummRule*>(&rule))
        QCOMPARE(summ->firstSumm, 1234.56);
}

// A wait on the line that ends early must not count as the whole time-out: the driver has to go on
// reading until the answer wait is really used up.
void FaRegisterTest::waitLastsWholeTimeOut()
{
    // Waits on the line that end a quarter of the way through, as a coarse
    // timer's may; the register answers in the third, inside the time-out.
    class ShortWaitPort : public RecordingSerialPort
    {
    public:
        ShortWaitPort(const QString& path, SimulatedKitRegister& kit)
            : RecordingSerialPort(QStringLiteral("ttyKIT"), path)
            , m_kit(kit)
        {
        }
        QByteArray readCommand(int msecs) override
        {
            // Counted before the read starts, so the answer is on its way when the chosen read
            // begins and that read gets it.
            if (++reads == answeredInRead)
                m_kit.answerHeldNow();
            // A read asked to wait 2000 ends after 500 at most. Two such reads use no more than
            // 1000 of the 2000, so the third still lies inside the time-out.
            return RecordingSerialPort::readCommand(msecs / 4);
        }
        int reads = 0;
        // The count starts at 1 with the first read, so -1 matches none and connecting runs
        // undisturbed.
        int answeredInRead = -1;

    private:
        SimulatedKitRegister& m_kit;
    };
    // The shared pointer owns the port; the plain one is kept to reach the counters.
    auto* line = new ShortWaitPort(m_pty->slavePath(), *m_register);
    QSharedPointer<PortSystem::AbstractPort> port(line);
    // Pacing and line settings belong to a port object, so this one needs them anew; what
    // openRegister() set is on the port it replaces.
    line->paceBy(*m_pty, [this](int msecs) { m_device->passTime(msecs); });
    line->setBaudRate(PortSystem::Baud115200);
    line->setDataBits(PortSystem::Data8);
    line->setParity(PortSystem::NoParity);
    line->setStopBits(PortSystem::OneStop);
    line->setFlowControl(PortSystem::NoFlowControl);
    m_device->setPort(port);
    enableRegister();
    m_device->setAnswerWait(2000);
    m_register->holdAnswer(SessionInfo);
    // Counted from the reads that connecting has used, so it means the third read of the next
    // command, however many came before.
    line->answeredInRead = line->reads + 3;
    const int waits = line->waitsRunOut;

    KIT::SessionInfoRule rule;
    QVERIFY(m_device->execCommand(rule));
    QCOMPARE(rule.sessionNumber, 7);
    // Two short waits ran out and the third brought the answer. A driver that gave up after the
    // first would have failed with an empty reply.
    QCOMPARE(line->waitsRunOut, waits + 2);
    QVERIFY(errorLines().isEmpty());
}

// The leftover is a well-formed refusal. Taken as the answer to GetModel, it would make enable()
// fail as it does for a register that refuses its name.
void FaRegisterTest::answerLeftFromLastRunDoesNotHideRegister()
{
    // A run ended while the register was still answering.
    m_register->writeNoise(SimulatedKitRegister::frame(1, hex("10")));
    QVERIFY(m_device->enable());
    QCOMPARE(m_device->deviceName(), QStringLiteral("TERMINAL-FA"));
}

void FaRegisterTest::executorFailures_data()
{
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("errorLine");
    QTest::addColumn<QByteArray>("response");

    // A sound session info answer, session 8 and document 42, from which the two broken replies
    // below are made.
    const QByteArray good = SimulatedKitRegister::frame(0, hex("01 0800 2A00"));
    QByteArray badCrc = good;
    // Turns one bit of the last CRC byte; the frame keeps its length and content, so the CRC alone
    // is wrong.
    badCrc[badCrc.size() - 1] = char(badCrc.at(badCrc.size() - 1) ^ 0x10);
    const QByteArray refused = SimulatedKitRegister::frame(1, hex("16"));

    // Codes from 256 up are the driver's own. A register's refusal carries its code in one byte,
    // so it stays below: 0x16 in the last row is 22.
    QTest::newRow("silence") << Reply::silence() << 257 << "Error exec CMD: \"EmptyReply\"" << QByteArray();
    QTest::newRow("bad CRC") << Reply::bytes(badCrc) << 256 << "Error exec CMD: \"WrongCRC\"" << badCrc;
    // Marker, length and two bytes more: a frame begun properly that never reaches the length it
    // announces.
    QTest::newRow("never whole") << Reply::bytes(good.left(6)) << 258 << "Error exec CMD: \"ParseReplyError\""
                                 << good.left(6);
    QTest::newRow("register refuses") << Reply::bytes(refused) << 22 << "Error exec CMD: \"Session24\"" << refused;
}

void FaRegisterTest::executorFailures()
{
    QFETCH(Reply, reply);
    QFETCH(int, code);
    QFETCH(QString, errorLine);
    QFETCH(QByteArray, response);
    enableRegister();
    // The silent row and the one that never becomes whole end only when the wait runs out.
    m_device->setAnswerWait(300);
    m_register->script(SessionInfo, reply);

    KIT::SessionInfoRule rule;
    QVERIFY(!m_device->execCommand(rule));
    QCOMPARE(rule.errorCode(), code);
    // The number a rule starts with, untouched by a failed exchange.
    QCOMPARE(rule.sessionNumber, -1);
    // Only a whole frame with a good CRC is an answer taken.
    const QStringList taken = code < 256 ? QStringList{"Took the answer: " + KIT::hexForLog(response)} : QStringList();
    // The request frame is the marker B6 29, the length 0001 for one byte, the command 20 and the
    // CRC. The CRC is taken over length and command, without the marker.
    const QStringList failure{errorLine, "Error request: B6 29 00 01 20 " + KIT::hexForLog(KIT::crc16(hex("000120"))),
                              "Error response: " + KIT::hexForLog(response)};
    // Compares the entire log, so the order counts too: command, answer if one was taken, error,
    // request, response.
    QCOMPARE(m_log, QStringList{"Exec CMD: GetSessionInfo (0x20) [20]"} + taken + failure);
    // Nothing is sent again.
    QCOMPARE(sent(), QList<quint8>{SessionInfo});
}

void FaRegisterTest::sameErrorLoggedOnce()
{
    enableRegister();
    // Scripted replies are used up in order, one for each request; the fourth request finds none
    // left and gets the register's normal answer.
    m_register->script(SessionInfo, Reply::error(2));
    m_register->script(SessionInfo, Reply::error(2));
    m_register->script(SessionInfo, Reply::error(91));
    KIT::SessionInfoRule first;
    KIT::SessionInfoRule second;
    KIT::SessionInfoRule third;
    KIT::SessionInfoRule fine;
    QVERIFY(!m_device->execCommand(first));
    QVERIFY(!m_device->execCommand(second));
    QVERIFY(!m_device->execCommand(third));
    QVERIFY(m_device->execCommand(fine));
    // Errors 2, 2 and 91 give two lines: the second 2 repeats the one before and is left out. The
    // request bytes are still logged for each of the three failures, as the next check shows.
    QCOMPARE(errorLines().filter(QStringLiteral("Error exec CMD")),
             (QStringList{"Error exec CMD: \"WrongState\"", "Error exec CMD: \"CheckIsClosed\""}));
    QCOMPARE(errorLines().filter(QStringLiteral("Error request")).size(), 3);
}

void FaRegisterTest::statusAskedOncePerSecond()
{
    enableRegister();
    const Printer::PrinterStates first = m_device->queryPrinterState();
    const Printer::PrinterStates second = m_device->queryPrinterState();
    QCOMPARE(int(first), int(second));
    // Both queries ask for the fiscal storage, but the second takes the status from the first.
    QCOMPARE(sent(), (QList<quint8>{GetStatus, FiscalStorage, FiscalStorage}));

    // Every register of the process shares the status.
    FaRegister other;
    // This object was never given a port, so the number can only come from the shared status. That
    // sharing is also why the fixture calls forgetKktStatus() for each new device.
    QCOMPARE(other.kktStatus().factoryNumber, QStringLiteral("0009876543"));
    QCOMPARE(sent().count(GetStatus), 1);

    // The second is the registers' own: a whole one after the query, the
    // register is asked again.
    m_device->passTime(999);
    m_device->queryPrinterState();
    QCOMPARE(sent().count(GetStatus), 1);
    // 999 and 1 make the full 1000: the status still holds one step before the second is over and
    // is asked anew exactly at it.
    m_device->passTime(1);
    m_device->queryPrinterState();
    QCOMPARE(sent().count(GetStatus), 2);
}

void FaRegisterTest::statusLogged()
{
    enableRegister();
    const FaRegister::KktStatus status = m_device->kktStatus();
    QCOMPARE(status.error, 0);
    QCOMPARE(status.dateTime, QDateTime(QDate(2024, 3, 15), QTime(10, 42)));
    QCOMPARE(m_log.last(), QStringLiteral("KKT state: error='NoError' factoryNumber=0009876543 "
                                          "date/time='2024-03-15 10:42:00' fatalErrors=no FNPresent=yes "
                                          "FNInFiscalMode=yes printerStatus='OK'"));

    // Without this the status just read would be handed out again and the scripted refusal never
    // met.
    m_device->forgetKktStatus();
    m_device->setAnswerWait(200);
    m_register->script(GetStatus, Reply::error(3));
    const FaRegister::KktStatus failed = m_device->kktStatus();
    QCOMPARE(failed.error, 3);
    // A failed query is read the cautious way: fatal errors, and printer status 1, logged as
    // "NoDevice".
    QCOMPARE(failed.fatalErrors, true);
    QCOMPARE(failed.printerStatus, 1);
    // What the register said before stays.
    QCOMPARE(failed.factoryNumber, QStringLiteral("0009876543"));
    QCOMPARE(m_log.last(), QStringLiteral("KKT state: error='FiscalStorageError' factoryNumber=0009876543 "
                                          "date/time='2024-03-15 10:42:00' fatalErrors=yes FNPresent=no "
                                          "FNInFiscalMode=no printerStatus='NoDevice'"));
}

void FaRegisterTest::printerState_data()
{
    QTest::addColumn<int>("printerStatus");
    QTest::addColumn<bool>("fatalErrors");
    QTest::addColumn<bool>("fiscalMode");
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<int>("currentDocument");
    QTest::addColumn<int>("state");

    // The last column is put together from parts. The first follows the printer status; 0x4000
    // stands in the rows with an open session and 0x8000 in the one without; 0x20000 goes with no
    // current document and 0x10000 with one open.
    QTest::newRow("ready") << 0 << false << true << true << 0 << (0x401 | 0x4000 | 0x20000);
    QTest::newRow("no printer") << 1 << false << true << true << 0 << (0x403 | 0x4000 | 0x20000);
    QTest::newRow("no paper") << 2 << false << true << true << 0 << (0x1001 | 0x4000 | 0x20000);
    QTest::newRow("jam") << 3 << false << true << true << 0 << (0x2401 | 0x4000 | 0x20000);
    // Status 4 gives the same state as 0.
    QTest::newRow("status 4") << 4 << false << true << true << 0 << (0x401 | 0x4000 | 0x20000);
    QTest::newRow("cover") << 5 << false << true << false << 0 << (0x405 | 0x8000 | 0x20000);
    QTest::newRow("cutter") << 6 << false << true << true << 4 << (0x411 | 0x4000 | 0x10000);
    QTest::newRow("mechanics") << 7 << false << true << true << 2 << (0x409 | 0x4000 | 0x10000);
    QTest::newRow("status FF") << 255 << false << true << true << 0 << (0x501 | 0x4000 | 0x20000);
    // With fatal errors, or outside fiscal mode, the state is 0x2 alone: the row below reports no
    // paper as well, and it does not show.
    QTest::newRow("fatal errors") << 0 << true << true << true << 0 << 0x2;
    QTest::newRow("not in fiscal mode") << 2 << false << false << true << 0 << 0x2;
}

void FaRegisterTest::printerState()
{
    QFETCH(int, printerStatus);
    QFETCH(bool, fatalErrors);
    QFETCH(bool, fiscalMode);
    QFETCH(bool, sessionOpen);
    QFETCH(int, currentDocument);
    QFETCH(int, state);
    enableRegister();
    m_register->changeState([=](SimulatedKitRegister::State& s) {
        s.printerStatus = printerStatus;
        s.fatalErrors = fatalErrors;
        s.fiscalMode = fiscalMode;
        s.sessionOpen = sessionOpen;
        s.currentDocument = currentDocument;
    });
    QCOMPARE(int(m_device->queryPrinterState()), state);
    // In these rows the status settles the matter, so the fiscal storage is not asked.
    if (state == 0x2)
        QCOMPARE(sent(), QList<quint8>{GetStatus});
}

// Silence gives the same 0x2 as fatal errors do, and the driver stops after the one status
// request.
void FaRegisterTest::registerOffHasNoConnection()
{
    enableRegister();
    m_device->setAnswerWait(200);
    m_register->script(GetStatus, Reply::silence());
    QCOMPARE(int(m_device->queryPrinterState()), 0x2);
    QCOMPARE(sent(), QList<quint8>{GetStatus});
    QVERIFY(errorLines().contains(QStringLiteral("Error exec CMD: \"EmptyReply\"")));
}

void FaRegisterTest::fiscalStorageAndSessionLogged()
{
    enableRegister();
    // Document 4 is the one the log calls "Receipt".
    m_register->changeState([](SimulatedKitRegister::State& s) { s.currentDocument = 4; });
    const FaRegister::FiscalStorageStatus storage = m_device->fiscalStorageStatus();
    QCOMPARE(storage.currentDocument, 4);
    QVERIFY(storage.sessionIsOpen);
    QCOMPARE(m_log.last(), QStringLiteral("Fiscal storage status: error='NoError' currentDocument='Receipt' "
                                          "sessionIsOpen=yes"));
    const FaRegister::SessionInfo open = m_device->sessionInfo();
    QCOMPARE(open.sessionNumber, 7);
    QCOMPARE(m_log.last(), QStringLiteral("Session info: Session is opened, current session number 7, "
                                          "last document number 12"));

    // The numbers stay 7 and 12, but the log words them differently for a closed session: the last
    // session, and a count of documents.
    m_register->changeState([](SimulatedKitRegister::State& s) { s.sessionOpen = false; });
    m_device->sessionInfo();
    QCOMPARE(m_log.last(), QStringLiteral("Session info: Session is closed, last session number 7, "
                                          "documents count 12"));

    m_device->setAnswerWait(200);
    m_register->script(FiscalStorage, Reply::silence());
    const FaRegister::FiscalStorageStatus unknown = m_device->fiscalStorageStatus();
    // Without an answer the document is 255, logged as unknown, and the session counts as closed,
    // though the call just before had found a receipt open.
    QCOMPARE(unknown.error, 257);
    QCOMPARE(unknown.currentDocument, 255);
    QCOMPARE(m_log.last(), QStringLiteral("Fiscal storage status: error='EmptyReply' "
                                          "currentDocument='Unknown document' sessionIsOpen=no"));
}

// Text is split at line feeds and a carriage return is left out. The four pieces here are "a", an
// empty one, "b" and the empty one after the last feed; an empty piece is sent as three spaces, so
// that it still takes up a line.
void FaRegisterTest::printStringBuffersLines()
{
    enableRegister();
    QVERIFY(m_device->printString(QStringLiteral("a\n\r\nb\n")));
    // The run's first slip empties the buffer first.
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, AddToBuffer, AddToBuffer,
                                    AddToBuffer, PrintBuffer}));
    QCOMPARE(m_register->bufferedLines(), (QList<QByteArray>{"a", "   ", "b", "   "}));

    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("Вода ") + QString(130, QLatin1Char('x'))));
    QCOMPARE(m_register->bufferedLines(), QList<QByteArray>{hex("82AEA4A020") + QByteArray(119, 'x')});
}

// While a receipt is open the lines are only added to the buffer: no PrintBuffer follows, and none
// of the commands that empty the buffer for a slip come before.
void FaRegisterTest::printStringWithReceiptOpenOnlyBuffers()
{
    enableRegister();
    QVERIFY(m_device->openCheck(true));
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("line 1\nline 2")));
    QCOMPARE(sent(), (QList<quint8>{AddToBuffer, AddToBuffer}));
}

// A slip is given up at the first refused line: "three" is not sent, and neither is the command to
// print.
void FaRegisterTest::printStringStopsAtFailedLine()
{
    enableRegister();
    // The first line goes through and the second is refused, which is why two AddToBuffer commands
    // are expected.
    m_register->script(AddToBuffer, SimulatedKitRegister::Reply::answer(0, QByteArray()));
    m_register->script(AddToBuffer, Reply::error(64));
    QVERIFY(!m_device->printString(QStringLiteral("one\ntwo\nthree")));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, AddToBuffer}));

    // The line the last one left goes before the next is taken, in a
    // session the register is seen to have open.
    m_register->clearLog();
    m_register->script(PrintBuffer, Reply::error(64));
    // Here the line itself is accepted and printing is refused, which fails the call just the
    // same.
    QVERIFY(!m_device->printString(QStringLiteral("one")));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, PrintBuffer}));
}

// A feed is a slip of one line of two spaces, sent with the same commands as a printed text.
void FaRegisterTest::feedPrintsTwoSpaces()
{
    enableRegister();
    QVERIFY(m_device->feed());
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, PrintBuffer}));
    QCOMPARE(m_register->bufferedLines(), QList<QByteArray>{"  "});
}

void FaRegisterTest::cutNeedsReadyPrinter()
{
    enableRegister();
    QVERIFY(m_device->cut());
    // A single cut command, with one data byte.
    QCOMPARE(m_register->dataOf(Cut), QList<QByteArray>{hex("00")});
    QCOMPARE(m_log.last(), QStringLiteral("Printer status changed. Current state: OK"));

    // The register still answers the cut, but reports printer status 2. cut() has to judge by that
    // status and not by the answer alone.
    m_register->changeState([](SimulatedKitRegister::State& s) { s.cutStatus = 2; });
    m_log.clear();
    QVERIFY(!m_device->cut());
    // The second failure finds the status as the first left it, so the change is logged once for
    // the two calls.
    QVERIFY(!m_device->cut());
    QCOMPARE(m_log.filter(QStringLiteral("Printer status")),
             QStringList{"Printer status changed. Current state: NoPaper"});

    // The other way to fail: the command itself is refused.
    m_register->script(Cut, Reply::error(64));
    QVERIFY(!m_device->cut());
}

// A refusal gives an empty string, not the version read before, and the two requests show that the
// version is asked for on each call.
void FaRegisterTest::firmwareVersion()
{
    enableRegister();
    QCOMPARE(m_device->firmwareVersion(), QStringLiteral("665"));
    m_register->script(RomVersion, Reply::error(38));
    QVERIFY(m_device->firmwareVersion().isEmpty());
    QCOMPARE(sent(), (QList<quint8>{RomVersion, RomVersion}));
}

// Starts the tests on a QCoreApplication, so no display is needed. The moc output is included
// below because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_GUILESS_MAIN(FaRegisterTest)
#include "tst_faregister.moc"
