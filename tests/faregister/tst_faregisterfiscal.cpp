#include "registerfixture.h"

#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <logging/personaldata.h>

using Reply = SimulatedKitRegister::Reply;
using Printer = DeviceCore::PrinterDevice;
using Kit = SimulatedKitRegister;
using Outcome = DeviceCore::FiscalPrinterDevice::CheckOutcome;
using Counter = DeviceCore::FiscalPrinterDevice::ReceiptCounter;
using SentCheck = DeviceCore::FiscalPrinterDevice::SentCheck;

namespace {

// The answer data of a register's total sums: the cash, then the second sum,
// five bytes each in hundredths.
QByteArray totals(quint64 cash)
{
    QByteArray data;
    for (int i = 0; i < 5; ++i)
        data.append(char((cash >> (8 * i)) & 0xFF));
    return data + QByteArray(5, '\0');
}

// A close's answer as the register writes it, as if it came late: of the
// same size as the total sums.
SimulatedKitRegister::Reply lateCloseAnswer()
{
    return SimulatedKitRegister::Reply::answer(0, QByteArray::fromHex("0700 2a000000 4d4f4e59"));
}

// The reads of the receipt counter on one occasion, at most.
constexpr int counterReads = 3;

template <class T>
QList<T> times(int count, T value)
{
    QList<T> list;
    for (int i = 0; i < count; ++i)
        list.append(value);
    return list;
}

// How a receipt is left unfinished: the step whose answer goes astray, and
// what becomes of it.
struct LostStep
{
    quint8 command;
    SimulatedKitRegister::Fault fault;
};

} // namespace

Q_DECLARE_METATYPE(LostStep)
Q_DECLARE_METATYPE(Outcome)
Q_DECLARE_METATYPE(QList<SimulatedKitRegister::Reply>)

// The register's fiscal operations: sessions, receipts, returns and reports,
// against a simulated register on a pseudo-terminal.
class FaRegisterFiscalTest : public RegisterFixture
{
    Q_OBJECT

private:
    // A receipt with its text, item and payment sent, ready to close.
    void sellUpToTheClose();
    // Such a receipt closed as close says ("carried out" with its answer
    // lost, "never taken", "power lost") and its counter damaged every time
    // after it: its close is not proved. check gets it as the print service
    // keeps it. The register is given 400 ms an answer.
    void leaveCloseUnproved(const QString& close, SentCheck& check);
    // A sale on a register that works: issued with the next receipt number
    // and printed with its own line only.
    void cleanSaleFollows();

private slots:
    void init();
    void cleanup();

    void openSession_data();
    void openSession();
    void openCheckErrors_data();
    void openCheckErrors();
    void failedOpeningLeavesPlainPrintsPrinting();
    void tryOpenCheckRepairsClosedSession();
    void tryOpenCheckGivesUpOnSilentRegister();
    void silentRegisterLogsNoCustomersValue();
    void saleSendsItemAgentDataAndPayment();
    void agentDataFromSettingsFile();
    void contactGoesWithPaymentAfterLastItem();
    void moneyInCents_data();
    void moneyInCents();
    void amountThatIsNoNumberRefused_data();
    void amountThatIsNoNumberRefused();
    void refusedStepCancelsReceipt_data();
    void refusedStepCancelsReceipt();
    void closeAnswerAstrayStillCloses_data();
    void closeAnswerAstrayStillCloses();
    void confirmedCloseProvedByCounter_data();
    void confirmedCloseProvedByCounter();
    void counterAskedAgainWhileAnswersComeDamaged_data();
    void counterAskedAgainWhileAnswersComeDamaged();
    void noCloseWithoutCounter();
    void unprovedCloseIsLeftToNextOpening_data();
    void unprovedCloseIsLeftToNextOpening();
    void stepWithoutAnswerEndsReceipt_data();
    void stepWithoutAnswerEndsReceipt();
    void unprovedCloseSettledByCounter_data();
    void unprovedCloseSettledByCounter();
    void nothingPrintedIntoLeftDocument_data();
    void nothingPrintedIntoLeftDocument();
    void printRefusedForOpenDocumentSaysSo_data();
    void printRefusedForOpenDocumentSaysSo();
    void documentLeftByEarlierRunCancelledFirst_data();
    void documentLeftByEarlierRunCancelledFirst();
    void registerLookedAtOnceARun();
    void linesLeftInBufferNeverPrinted_data();
    void linesLeftInBufferNeverPrinted();
    void closeRegisterNeverTookIsCancelled();
    void cancelPrintsNoticeAfterPrintedText();
    void noNoticeWithoutReceiptItCancelled();
    void secondCloseSendsZero();
    void returnClosesWithOperationTypeTwo_data();
    void returnClosesWithOperationTypeTwo();
    void getCheckInfo();
    void reports_data();
    void reports();
    void zReportCancelsOpenDocumentFirst();
    void closeProvedByCounterAndCash_data();
    void closeProvedByCounterAndCash();
    void unprovedCloseSettledByCash_data();
    void unprovedCloseSettledByCash();
    void reportSettlesOpenReceiptFirst_data();
    void reportSettlesOpenReceiptFirst();
    void failedZReportMovesNothing_data();
    void failedZReportMovesNothing();
    void registerTellsWhichItIs();
    void registerExchangedWithinRun();
    void slipPrintsWhateverTheSession_data();
    void slipPrintsWhateverTheSession();
    void emptyingCancelRefused_data();
    void emptyingCancelRefused();
    void longerStorageAnswerReadByItsLayout();
    void closeAnsweredLateToEarlierRun_data();
    void closeAnsweredLateToEarlierRun();
    void refusedCloseSaidTwiceIsCancelled_data();
    void refusedCloseSaidTwiceIsCancelled();
    void sameRefusalOfNextCloseIsItsOwn();
    void zReportAnsweredByAnotherProvesNothing();
    void cashAmountKeepsKopecks();
    void unsentDocumentCount();
};

void FaRegisterFiscalTest::init()
{
    openRegister();
    enableRegister();
}

void FaRegisterFiscalTest::cleanup()
{
    closeRegister();
}

void FaRegisterFiscalTest::openSession_data()
{
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<Reply>("sessionInfo");
    QTest::addColumn<bool>("opened");
    QTest::addColumn<QList<quint8>>("commands");

    QTest::newRow("already open") << true << Reply() << true << QList<quint8>{SessionInfo};
    QTest::newRow("closed") << false << Reply() << true
                            << QList<quint8>{SessionInfo, BeginOpenSession, OpenSession};
    QTest::newRow("state unknown") << false << Reply::error(3) << false << QList<quint8>{SessionInfo};
}

void FaRegisterFiscalTest::openSession()
{
    QFETCH(bool, sessionOpen);
    QFETCH(Reply, sessionInfo);
    QFETCH(bool, opened);
    QFETCH(QList<quint8>, commands);
    m_register->changeState([=](SimulatedKitRegister::State& s) { s.sessionOpen = sessionOpen; });
    if (!sessionInfo.bursts.isEmpty())
        m_register->script(SessionInfo, sessionInfo);

    QCOMPARE(m_device->openSession(), opened);
    QCOMPARE(sent(), commands);
    if (commands.contains(BeginOpenSession)) {
        QCOMPARE(m_register->dataOf(BeginOpenSession), QList<QByteArray>{hex("01")});
        QCOMPARE(m_log.last(), QStringLiteral("Registration data: Serial number 8, document number 42, "
                                              "fiscal sign 3141592653"));
    }
}

void FaRegisterFiscalTest::openCheckErrors_data()
{
    QTest::addColumn<int>("currentDocument");
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<Reply>("storageReply");
    QTest::addColumn<Reply>("openReply");
    QTest::addColumn<Reply>("cancelReply");
    QTest::addColumn<int>("printerError");
    QTest::addColumn<QList<quint8>>("commands");

    // A document open as the run begins is cancelled, when the register
    // lets it go.
    QTest::newRow("document open, its cancel refused")
        << 4 << true << Reply() << Reply() << Reply::error(2) << 3 << QList<quint8>{FiscalStorage, Cancel};
    QTest::newRow("document open, its cancel unanswered")
        << 4 << true << Reply() << Reply() << Reply::silence() << 1 << QList<quint8>{FiscalStorage, Cancel};
    QTest::newRow("storage not read") << 0 << true << Reply::error(48) << Reply() << Reply() << 3
                                      << QList<quint8>{FiscalStorage};
    QTest::newRow("session closed") << 0 << false << Reply() << Reply() << Reply() << 7
                                    << QList<quint8>{FiscalStorage};
    QTest::newRow("session over 24 hours") << 0 << true << Reply() << Reply::error(22) << Reply() << 5
                                           << QList<quint8>{FiscalStorage, BeginCheck};
    QTest::newRow("other refusal") << 0 << true << Reply() << Reply::error(2) << Reply() << 0
                                   << QList<quint8>{FiscalStorage, BeginCheck};
}

void FaRegisterFiscalTest::openCheckErrors()
{
    QFETCH(int, currentDocument);
    QFETCH(bool, sessionOpen);
    QFETCH(Reply, storageReply);
    QFETCH(Reply, openReply);
    QFETCH(Reply, cancelReply);
    QFETCH(int, printerError);
    QFETCH(QList<quint8>, commands);
    m_device->setAnswerWait(300);
    m_register->changeState([=](SimulatedKitRegister::State& s) {
        s.currentDocument = currentDocument;
        s.sessionOpen = sessionOpen;
    });
    if (!storageReply.bursts.isEmpty())
        m_register->script(FiscalStorage, storageReply);
    if (!openReply.bursts.isEmpty())
        m_register->script(BeginCheck, openReply);
    if (currentDocument != 0)
        m_register->script(Cancel, cancelReply);

    QVERIFY(!m_device->openCheck(true));
    QCOMPARE(int(m_device->lastPrinterError()), printerError);
    QCOMPARE(sent(), commands);
}

void FaRegisterFiscalTest::failedOpeningLeavesPlainPrintsPrinting()
{
    m_register->script(BeginCheck, Reply::error(2));
    QVERIFY(!m_device->openCheck(true));
    m_register->clearLog();
    // Printed at once, on a buffer emptied first in the session the
    // register is seen to have open: the run's first document.
    QVERIFY(m_device->printString(QStringLiteral("copy of a receipt")));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, PrintBuffer}));
}

void FaRegisterFiscalTest::tryOpenCheckRepairsClosedSession()
{
    m_register->changeState([](SimulatedKitRegister::State& s) { s.sessionOpen = false; });
    QVERIFY(m_device->tryOpenCheck(true));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, SessionInfo, BeginOpenSession, OpenSession, FiscalStorage,
                                    BeginCheck, Cancel, BeginCheck}));
}

void FaRegisterFiscalTest::tryOpenCheckGivesUpOnSilentRegister()
{
    m_device->setAnswerWait(300);
    m_register->setSilent(true);
    QVERIFY(!m_device->tryOpenCheck(true));
    QCOMPARE(int(m_device->lastPrinterError()), int(Printer::ConnectionError));
    // One time-out: no repair is tried on a register that does not answer.
    QCOMPARE(sent(), QList<quint8>{FiscalStorage});
    m_register->setSilent(false);
}

// The register falls silent inside a receipt whose line holds the payer's
// name and phone: the device log names the command that got no answer and
// the error, and shows the line's bytes with the provider's name readable
// and neither the name nor the phone, in hex or as text.
void FaRegisterFiscalTest::silentRegisterLogsNoCustomersValue()
{
    const QString name = QStringLiteral("Соколов Игнат Петрович");
    const QString phone = QStringLiteral("9161234567");
    Log4Qt::PersonalData::remember(QStringList{name, phone});
    // As the devices' manager writes a device's lines.
    Log4Qt::Logger* deviceLog = Log4Qt::Logger::logger(QStringLiteral("DeviceCore"));
    const auto logged = QSharedPointer<Log4Qt::MemoryAppender>::create();
    deviceLog->addAppender(logged);
    connect(m_device.data(), &FaRegister::logMessage, this, [deviceLog](QString line) { deviceLog->warn(line); });

    QVERIFY(m_device->openCheck(true));
    m_device->setAnswerWait(300);
    m_register->setSilent(true);
    QVERIFY(!m_device->printString(QStringLiteral("Водоканал: плательщик %1, тел. %2").arg(name, phone)));
    m_register->setSilent(false);
    deviceLog->removeAppender(logged);

    const QString lines = logged->lines().join(QLatin1Char('\n'));
    const auto hexOf = [](const QString& text) { return QString::fromLatin1(KIT::encodeText(text).toHex(' ').toUpper()); };
    for (const QString& value : {QStringLiteral("Соколов"), QStringLiteral("Игнат"), QStringLiteral("Петрович"), phone}) {
        QVERIFY2(!lines.contains(value, Qt::CaseInsensitive), qPrintable(value + QStringLiteral(" in:\n") + lines));
        QVERIFY2(!lines.contains(hexOf(value)), qPrintable(value + QStringLiteral(" in:\n") + lines));
    }
    QVERIFY2(lines.contains(QStringLiteral("Exec CMD: Add string to buffer (0x64)")), qPrintable(lines));
    QVERIFY2(lines.contains(QStringLiteral("Error exec CMD: \"EmptyReply\"")), qPrintable(lines));
    const QStringList request = logged->lines().filter(QStringLiteral("Error request: "));
    QCOMPARE(request.size(), 1);
    const QByteArray sentFrame = KIT::buildFrame(AddToBuffer, m_register->dataOf(AddToBuffer).constLast());
    QVERIFY2(request.first().startsWith(QStringLiteral("Error request: ") + KIT::hexForLog(sentFrame.left(11))
                                        + QLatin1Char(' ') + hexOf(QStringLiteral("Водоканал: плательщик "))),
             qPrintable(request.first()));
    QCOMPARE(request.first().size(), QStringLiteral("Error request: ").size() + sentFrame.size() * 3 - 1);
}

void FaRegisterFiscalTest::saleSendsItemAgentDataAndPayment()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->registration(QStringLiteral("Вода"), QStringLiteral("150.00"), 1));
    QVERIFY(m_device->payment(QStringLiteral("150.00")));
    QVERIFY(m_device->closeCheck());
    // The run's first receipt opens on an emptied buffer; the close is kept
    // back until the counter and the cash are read, twice alike, and proved
    // by the counter after it.
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, BeginCheck, CheckPosition, AgentData,
                                    PaymentData, SessionInfo, SessionInfo, TotalSumm, TotalSumm, CloseCheck,
                                    SessionInfo}));

    const QByteArray position = m_register->dataOf(CheckPosition).first();
    QCOMPARE(position.left(2), hex("2304"));
    QCOMPARE(int(Kit::number(position.mid(2, 2))), position.size() - 4);
    const QHash<quint16, QByteArray> item = Kit::tagged(position);
    QCOMPARE(item.value(1030), hex("82AEA4A0"));
    QCOMPARE(Kit::number(item.value(1079)), quint64(15000));
    QCOMPARE(item.value(1023), hex("0001"));
    QCOMPARE(item.value(1199), hex("06"));
    QCOMPARE(item.value(1214), hex("04"));

    const QHash<quint16, QByteArray> agent = Kit::tagged(m_register->dataOf(AgentData).first());
    QCOMPARE(agent.value(1057), hex("80"));
    QCOMPARE(agent.size(), 9);

    const QHash<quint16, QByteArray> payment = Kit::tagged(m_register->dataOf(PaymentData).first());
    QCOMPARE(payment.value(1055), hex("40"));
    QCOMPARE(Kit::number(payment.value(1031)), quint64(15000));
    for (const quint16 tag : {1081, 1215, 1216, 1217})
        QCOMPARE(payment.value(tag), hex("00"));
    QVERIFY(payment.contains(1008));
    QVERIFY(payment.value(1008).isEmpty());

    QCOMPARE(m_register->dataOf(CloseCheck).first(), hex("01 983A000000"));
    QVERIFY(m_log.contains(QStringLiteral("Registration data: Serial number 7, document number 42, "
                                          "fiscal sign 3141592653")));
    QCOMPARE(m_log.last(), QStringLiteral("Session info: Session is opened, current session number 7, last document "
                                          "number 13"));
    // The receipt's number is its place in the session, not the fiscal
    // document number of the close's answer.
    m_register->clearLog();
    int session = 0;
    int document = 0;
    QVERIFY(m_device->getCheckInfo(session, document));
    QCOMPARE(session, 7);
    QCOMPARE(document, 13);
    QVERIFY(sent().isEmpty());
    // The receipt is closed: text prints at once again.
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("after")));
    QCOMPARE(sent().last(), PrintBuffer);
}

void FaRegisterFiscalTest::agentDataFromSettingsFile()
{
    const QStringList values = {"+74950000001", "Payment acceptance", "+74950000003",
                                QStringLiteral("ООО Перевод"), "7701234567", "Москва, ул. Тверская, 1",
                                "+74950000007", "+74950000008"};
    const SettingKey::Id ids[] = {SettingKey::AgentPhone, SettingKey::AgentOperation, SettingKey::AcceptorPhone,
                                  SettingKey::TransferOperatorName, SettingKey::TransferOperatorInn,
                                  SettingKey::TransferOperatorAddress, SettingKey::TransferOperatorPhone,
                                  SettingKey::SupplierPhone};
    for (int i = 0; i < values.size(); ++i)
        storeSetting(ids[i], values.at(i));
    // The settings are read when the register connects.
    m_device->disable();
    enableRegister();

    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("1"), 1));
    const QHash<quint16, QByteArray> agent = Kit::tagged(m_register->dataOf(AgentData).first());
    const quint16 tags[] = {1073, 1044, 1074, 1026, 1016, 1005, 1075, 1171};
    for (int i = 0; i < values.size(); ++i)
        QCOMPARE(agent.value(tags[i]), KIT::encodeText(values.at(i)));
}

void FaRegisterFiscalTest::contactGoesWithPaymentAfterLastItem()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->setCustomerEmailOrPhone(QStringLiteral("before@example.com")));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("100.50"), 1));
    QVERIFY(m_device->setCustomerEmailOrPhone(QStringLiteral("+79161234567")));
    QVERIFY(m_device->payment(QStringLiteral("100.50")));
    const QHash<quint16, QByteArray> payment = Kit::tagged(m_register->dataOf(PaymentData).first());
    QCOMPARE(payment.value(1031), hex("4227"));
    QCOMPARE(payment.value(1008), QByteArray("+79161234567"));
}

void FaRegisterFiscalTest::moneyInCents_data()
{
    QTest::addColumn<QString>("amount");
    QTest::addColumn<quint64>("cents");
    QTest::newRow("19.99") << "19.99" << quint64(1999);
    QTest::newRow("4.35") << "4.35" << quint64(435);
    QTest::newRow("8.20") << "8.20" << quint64(820);
}

void FaRegisterFiscalTest::moneyInCents()
{
    QFETCH(QString, amount);
    QFETCH(quint64, cents);
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->registration(QStringLiteral("Water"), amount, 1));
    QVERIFY(m_device->payment(amount));
    QVERIFY(m_device->closeCheck());
    QCOMPARE(Kit::number(Kit::tagged(m_register->dataOf(CheckPosition).first()).value(1079)), cents);
    QCOMPARE(Kit::number(Kit::tagged(m_register->dataOf(PaymentData).first()).value(1031)), cents);
    QCOMPARE(Kit::number(m_register->dataOf(CloseCheck).first().mid(1, 5)), cents);
}

void FaRegisterFiscalTest::amountThatIsNoNumberRefused_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("paid");
    QTest::addColumn<QList<quint8>>("commands");
    QTest::newRow("price with a comma") << "12,50" << "12.50" << QList<quint8>{Cancel};
    QTest::newRow("payment in words") << "12.50" << "twelve"
                                      << QList<quint8>{CheckPosition, AgentData, Cancel};
}

void FaRegisterFiscalTest::amountThatIsNoNumberRefused()
{
    QFETCH(QString, price);
    QFETCH(QString, paid);
    QFETCH(QList<quint8>, commands);
    QVERIFY(m_device->openCheck(true));
    m_register->clearLog();

    const bool done = m_device->registration(QStringLiteral("Water"), price, 1) && m_device->payment(paid);
    QVERIFY(!done);
    QCOMPARE(int(m_device->lastPrinterError()), int(Printer::UnknowError));
    QCOMPARE(sent(), commands);
    QCOMPARE(m_register->state().currentDocument, 0);
}

void FaRegisterFiscalTest::refusedStepCancelsReceipt_data()
{
    QTest::addColumn<quint8>("refused");
    QTest::addColumn<QList<quint8>>("commands");
    QTest::newRow("item") << CheckPosition << QList<quint8>{CheckPosition, Cancel};
    QTest::newRow("agent data") << AgentData << QList<quint8>{CheckPosition, AgentData, Cancel};
    QTest::newRow("payment") << PaymentData << QList<quint8>{CheckPosition, AgentData, PaymentData, Cancel};
    // Only the counter, read twice alike, tells that the register did not
    // close it all the same.
    QTest::newRow("close") << CloseCheck
                           << QList<quint8>{CheckPosition, AgentData,   PaymentData, SessionInfo,
                                            SessionInfo,   TotalSumm,   TotalSumm,   CloseCheck,
                                            SessionInfo,   SessionInfo, Cancel};
}

void FaRegisterFiscalTest::refusedStepCancelsReceipt()
{
    QFETCH(quint8, refused);
    QFETCH(QList<quint8>, commands);
    QVERIFY(m_device->openCheck(true));
    m_register->clearLog();
    m_register->script(refused, Reply::error(57));

    const bool done = m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1)
                      && m_device->payment(QStringLiteral("10")) && m_device->closeCheck();
    QVERIFY(!done);
    QCOMPARE(sent(), commands);
    // Cancelled once: the caller's own cancel sends nothing more.
    QVERIFY(m_device->cancelCheck());
    QCOMPARE(sent(), commands);
    // No text was printed since connecting: no notice.
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("plain")));
    QCOMPARE(sent(), (QList<quint8>{AddToBuffer, PrintBuffer}));
}

void FaRegisterFiscalTest::closeAnswerAstrayStillCloses_data()
{
    QTest::addColumn<Kit::Fault>("fault");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QList<quint8>>("commands");
    const QList<quint8> close{SessionInfo, SessionInfo, TotalSumm, TotalSumm, CloseCheck};
    // The counter one above, and the cash grown by the receipt's amount.
    const QList<quint8> checked = close + QList<quint8>{SessionInfo, TotalSumm, TotalSumm};
    QTest::newRow("lost") << Kit::Fault::LostAnswer << true << checked;
    QTest::newRow("damaged") << Kit::Fault::DamagedAnswer << true << checked;
    QTest::newRow("late") << Kit::Fault::LateAnswer << true << checked;
    QTest::newRow("a frame start in noise") << Kit::Fault::MarkerInNoise << true
                                            << close + QList<quint8>{SessionInfo};
    // The register carried the close out and answered with a failure.
    QTest::newRow("refused though carried out") << Kit::Fault::FailureStatus << true << checked;
    // The register comes back without the receipt: no open document, and
    // no document issued either (the counter did not move). The receipt's
    // text was printed: a notice tells the customer.
    QTest::newRow("power lost") << Kit::Fault::PowerLost << false
                                << close
                                       + QList<quint8>{SessionInfo, SessionInfo, Cancel, AddToBuffer, AddToBuffer,
                                                       AddToBuffer, AddToBuffer, PrintBuffer, Cut};
}

void FaRegisterFiscalTest::closeAnswerAstrayStillCloses()
{
    QFETCH(Kit::Fault, fault);
    QFETCH(bool, closed);
    QFETCH(QList<quint8>, commands);
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    m_register->clearLog();
    m_device->setAnswerWait(600);
    m_register->injectFault(CloseCheck, fault);

    QCOMPARE(m_device->closeCheck(), closed);
    QCOMPARE(sent(), commands);
    QVERIFY(!m_device->checkMayBeIssued());
    QCOMPARE(m_register->state().receiptNumber, closed ? 13 : 12);
    QCOMPARE(m_register->state().currentDocument, 0);
    if (closed) {
        // A valid receipt gets no error notice after it, and its numbers
        // are those it got.
        QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{{"receipt text"}});
        m_register->clearLog();
        int session = 0;
        int document = 0;
        QVERIFY(m_device->getCheckInfo(session, document));
        QCOMPARE(session, 7);
        QCOMPARE(document, 13);
        QVERIFY(sent().isEmpty());
    }
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("after")));
    QCOMPARE(sent(), (QList<quint8>{AddToBuffer, PrintBuffer}));
}

void FaRegisterFiscalTest::confirmedCloseProvedByCounter_data()
{
    // What the counter shows, read twice alike after a close confirmed by an
    // answer that was not the register's close: nothing when it stands as
    // before.
    QTest::addColumn<QList<Reply>>("counterAfter");
    QTest::addColumn<bool>("mayBeIssued");
    QTest::addColumn<QList<quint8>>("after");
    const QList<quint8> readTwice{SessionInfo, SessionInfo};
    // The close was not made: the receipt still open is cancelled, and a
    // notice printed under its text.
    QTest::newRow("not moved") << QList<Reply>() << false
                               << readTwice
                                      + QList<quint8>{Cancel, AddToBuffer, AddToBuffer, AddToBuffer, AddToBuffer,
                                                      PrintBuffer, Cut};
    const Reply jumped = Reply::answer(0, hex("01 0700 0F00"));
    QTest::newRow("moved by three") << QList<Reply>{jumped, jumped} << true << readTwice;
    const Reply otherSession = Reply::answer(0, hex("01 0800 0100"));
    QTest::newRow("in another session") << QList<Reply>{otherSession, otherSession} << true << readTwice;
}

// The close's answer confirms it, but only the counter read after it proves
// the receipt this check's: where it did not move the close was not made,
// and where it moved otherwise than by one the receipt may have been issued.
void FaRegisterFiscalTest::confirmedCloseProvedByCounter()
{
    QFETCH(QList<Reply>, counterAfter);
    QFETCH(bool, mayBeIssued);
    QFETCH(QList<quint8>, after);
    sellUpToTheClose();
    QVERIFY(m_device->counterBeforeClose().isKnown());
    m_register->clearLog();
    // A success the register's close did not give: the receipt stays open.
    m_register->script(CloseCheck, Reply::answer(0, hex("0700 2A000000 4D4F4E59")));
    for (const Reply& reply : counterAfter)
        m_register->script(SessionInfo, reply);

    QVERIFY(!m_device->closeCheck());
    QCOMPARE(m_device->checkMayBeIssued(), mayBeIssued);
    QCOMPARE(sent(), QList<quint8>{CloseCheck} + after);
    QCOMPARE(m_register->state().receiptNumber, 12);
    QCOMPARE(m_register->state().currentDocument, mayBeIssued ? 4 : 0);
    QVERIFY(m_register->receipts().isEmpty());
    // No numbers that nothing proved.
    if (mayBeIssued) {
        int session = 0;
        int document = 0;
        QVERIFY(!m_device->getCheckInfo(session, document));
    }
}

void FaRegisterFiscalTest::counterAskedAgainWhileAnswersComeDamaged_data()
{
    QTest::addColumn<QList<Kit::Fault>>("faults");
    QTest::addColumn<Reply>("reply");
    QTest::addColumn<bool>("read");
    QTest::addColumn<int>("requests");
    // Nothing is known of it on a new connection: it is read twice alike,
    // in three reads at most.
    QTest::newRow("damaged once") << QList<Kit::Fault>{Kit::Fault::DamagedAnswer} << Reply() << true << 3;
    QTest::newRow("damaged twice") << QList<Kit::Fault>{Kit::Fault::DamagedAnswer, Kit::Fault::DamagedAnswer}
                                   << Reply() << false << 3;
    QTest::newRow("damaged three times") << times(3, Kit::Fault::DamagedAnswer) << Reply() << false << 3;
    // The whole wait went by already.
    QTest::newRow("no answer") << QList<Kit::Fault>{Kit::Fault::LostAnswer} << Reply() << false << 1;
    QTest::newRow("refused") << QList<Kit::Fault>() << Reply::error(2) << false << 1;
}

void FaRegisterFiscalTest::counterAskedAgainWhileAnswersComeDamaged()
{
    QFETCH(QList<Kit::Fault>, faults);
    QFETCH(Reply, reply);
    QFETCH(bool, read);
    QFETCH(int, requests);
    m_device->setAnswerWait(600);
    for (const Kit::Fault fault : faults)
        m_register->injectFault(SessionInfo, fault);
    if (!reply.bursts.isEmpty())
        m_register->script(SessionInfo, reply);

    int session = -5;
    int document = -5;
    QCOMPARE(m_device->getCheckInfo(session, document), read);
    QCOMPARE(sent(), times(requests, SessionInfo));
    QCOMPARE(session, read ? 7 : -5);
    QCOMPARE(document, read ? 13 : -5);
}

void FaRegisterFiscalTest::noCloseWithoutCounter()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    m_register->clearLog();
    m_device->setAnswerWait(600);
    for (int i = 0; i < counterReads; ++i)
        m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);

    // A close whose answer then went astray could not be proved: it is not
    // sent, and the receipt is cancelled.
    QVERIFY(!m_device->closeCheck());
    QCOMPARE(sent(), times(counterReads, SessionInfo) + QList<quint8>{Cancel});
    QVERIFY(!m_device->checkMayBeIssued());
    QCOMPARE(m_register->state().receiptNumber, 12);
    QCOMPARE(m_register->state().currentDocument, 0);
}

void FaRegisterFiscalTest::unprovedCloseIsLeftToNextOpening_data()
{
    QTest::addColumn<bool>("closeTaken");
    QTest::addColumn<Kit::Fault>("closeFault");
    // What the session info after the close meets.
    QTest::addColumn<QList<Kit::Fault>>("counterFaults");
    QTest::addColumn<bool>("issued");
    QTest::addColumn<QList<quint8>>("opening");

    const QList<Kit::Fault> damaged = times(counterReads, Kit::Fault::DamagedAnswer);
    const QList<quint8> opens{FiscalStorage, BeginCheck};
    QTest::newRow("issued, its counter damaged")
        << true << Kit::Fault::LostAnswer << damaged << true << opens;
    QTest::newRow("issued, its counter lost")
        << true << Kit::Fault::LostAnswer << QList<Kit::Fault>{Kit::Fault::LostAnswer} << true << opens;
    QTest::newRow("power lost at the close, its counter damaged")
        << true << Kit::Fault::PowerLost << damaged << false << opens;
    // The close never reached the register: the receipt waits there open.
    QTest::newRow("close never taken, its counter damaged")
        << false << Kit::Fault::None << damaged << false
        << QList<quint8>{FiscalStorage, Cancel, FiscalStorage, BeginCheck};
}

void FaRegisterFiscalTest::unprovedCloseIsLeftToNextOpening()
{
    QFETCH(bool, closeTaken);
    QFETCH(Kit::Fault, closeFault);
    QFETCH(QList<Kit::Fault>, counterFaults);
    QFETCH(bool, issued);
    QFETCH(QList<quint8>, opening);
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    m_register->clearLog();
    m_device->setAnswerWait(600);
    if (closeTaken)
        m_register->injectFault(CloseCheck, closeFault);
    else
        m_register->script(CloseCheck, Reply::silence());
    // Read before the close as it stands.
    QVERIFY(m_device->counterBeforeClose().isKnown());
    for (const Kit::Fault fault : counterFaults)
        m_register->injectFault(SessionInfo, fault);

    QVERIFY(!m_device->closeCheck());
    QVERIFY(m_device->checkMayBeIssued());
    QCOMPARE(sent(), (QList<quint8>{SessionInfo, SessionInfo, TotalSumm, TotalSumm, CloseCheck}
                      + times(counterFaults.size(), SessionInfo)));
    QCOMPARE(m_register->state().receiptNumber, issued ? 13 : 12);
    QCOMPARE(m_register->receipts(), issued ? QList<QList<QByteArray>>{{"receipt text"}} : QList<QList<QByteArray>>());
    // Nothing goes to a receipt that may be valid: no cancel, no notice, and
    // no numbers that nothing proved.
    m_register->clearLog();
    int session = 0;
    int document = 0;
    QVERIFY(!m_device->getCheckInfo(session, document));
    QVERIFY(m_device->cancelCheck());
    QVERIFY(!m_device->closeCheck());
    QVERIFY(sent().isEmpty());

    // The next opening cancels what the register kept, prints nothing of it,
    // and the receipt after it gets the next number.
    QVERIFY(m_device->tryOpenCheck(true));
    QVERIFY(!m_device->checkMayBeIssued());
    QCOMPARE(sent(), opening);
    QVERIFY(m_register->printouts().isEmpty());
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    QVERIFY(m_device->getCheckInfo(session, document));
    QCOMPARE(document, issued ? 14 : 13);
    QVERIFY(m_device->closeCheck());
    QCOMPARE(m_register->state().receiptNumber, issued ? 14 : 13);
}

void FaRegisterFiscalTest::stepWithoutAnswerEndsReceipt_data()
{
    QTest::addColumn<quint8>("step");
    QTest::addColumn<Kit::Fault>("fault");
    for (const quint8 step : {CheckPosition, AgentData, PaymentData, SessionInfo}) {
        const QByteArray name = QByteArray::number(step, 16);
        QTest::newRow((name + ", late").constData()) << step << Kit::Fault::LateAnswer;
        QTest::newRow((name + ", power lost").constData()) << step << Kit::Fault::PowerLost;
    }
}

void FaRegisterFiscalTest::stepWithoutAnswerEndsReceipt()
{
    QFETCH(quint8, step);
    QFETCH(Kit::Fault, fault);
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    m_register->clearLog();
    m_device->setAnswerWait(600);
    m_register->injectFault(step, fault);

    int session = 0;
    int document = 0;
    const bool done = m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1)
                      && m_device->payment(QStringLiteral("10")) && m_device->getCheckInfo(session, document);
    QVERIFY(!done);
    QCOMPARE(int(m_device->lastPrinterError()), int(Printer::ConnectionError));
    // Nothing after the exchange that got no answer: no step, no cancel.
    QCOMPARE(sent().last(), step);
    const int exchanges = sent().size();
    QVERIFY(!m_device->closeCheck());
    QVERIFY(m_device->cancelCheck());
    QCOMPARE(sent().size(), exchanges);
    QCOMPARE(m_register->state().receiptNumber, 12);

    // The next receipt cancels what the register kept and opens, with no
    // slip of the lost receipt's buffer before it.
    m_register->clearLog();
    QVERIFY(m_device->tryOpenCheck(true));
    QCOMPARE(sent().last(), BeginCheck);
    QVERIFY(!sent().contains(PrintBuffer));
    QVERIFY(m_register->printouts().isEmpty());
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    QVERIFY(m_device->getCheckInfo(session, document));
    QCOMPARE(document, 13);
    QVERIFY(m_device->closeCheck());
    QCOMPARE(m_register->state().receiptNumber, 13);
    QCOMPARE(m_register->state().documentNumber, 42);
}

void FaRegisterFiscalTest::sellUpToTheClose()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
}

void FaRegisterFiscalTest::leaveCloseUnproved(const QString& close, SentCheck& check)
{
    sellUpToTheClose();
    m_device->setAnswerWait(400);
    if (close == QLatin1String("never taken"))
        m_register->script(CloseCheck, Reply::silence());
    else
        m_register->injectFault(CloseCheck, close == QLatin1String("power lost") ? Kit::Fault::PowerLost
                                                                                  : Kit::Fault::LostAnswer);
    // Read before the close as it stands, then damaged every time after it.
    QVERIFY(m_device->counterBeforeClose().isKnown());
    for (int i = 0; i < counterReads; ++i)
        m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);
    QVERIFY(!m_device->closeCheck());
    QVERIFY(m_device->checkMayBeIssued());
    check.before = m_device->counterBeforeClose();
    check.isSale = true;
    check.amountCents = 1000;
}

void FaRegisterFiscalTest::cleanSaleFollows()
{
    const QList<QList<QByteArray>> printouts = m_register->printouts();
    const QList<QList<QByteArray>> receipts = m_register->receipts();
    QVERIFY(m_device->tryOpenCheck(true));
    // The opening may have opened a session.
    const int issued = m_register->state().receiptNumber + 1;
    QVERIFY(m_device->printString(QStringLiteral("next sale")));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    int session = 0;
    int document = 0;
    QVERIFY(m_device->getCheckInfo(session, document));
    QCOMPARE(document, issued);
    QVERIFY(m_device->closeCheck());
    QCOMPARE(m_register->receipts(), receipts + QList<QList<QByteArray>>{{"next sale"}});
    // No blank slip of a buffer the register dropped.
    QCOMPARE(m_register->printouts(), printouts);
    QCOMPARE(m_register->state().receiptNumber, issued);
}

void FaRegisterFiscalTest::unprovedCloseSettledByCounter_data()
{
    // How the close went: carried out, never taken, or the power lost.
    QTest::addColumn<QString>("close");
    // What the register did before it was asked again.
    QTest::addColumn<int>("receiptsBetween");
    QTest::addColumn<bool>("newSession");
    // The register is off line the first time it is asked.
    QTest::addColumn<bool>("silentFirst");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<int>("session");
    QTest::addColumn<int>("counter");
    QTest::addColumn<QList<quint8>>("commands");

    // Anywhere but one above, the counter is read twice alike.
    const QList<quint8> asked{FiscalStorage, SessionInfo, SessionInfo};
    // One above: the cash, read twice alike, shows the receipt is this one.
    const QList<quint8> cashAsked{FiscalStorage, SessionInfo, TotalSumm, TotalSumm};
    QTest::newRow("issued") << "carried out" << 0 << false << false << Outcome::Issued << 7 << 13 << cashAsked;
    QTest::newRow("issued, the register off line first")
        << "carried out" << 0 << false << true << Outcome::Issued << 7 << 13 << cashAsked;
    QTest::newRow("never taken: still open") << "never taken" << 0 << false << false << Outcome::NotIssued << 7 << 12
                                             << QList<quint8>{FiscalStorage, Cancel, SessionInfo, SessionInfo};
    QTest::newRow("power lost") << "power lost" << 0 << false << false << Outcome::NotIssued << 7 << 12 << asked;
    QTest::newRow("issued, another receipt after it")
        << "carried out" << 1 << false << false << Outcome::Unsettled << 7 << 14 << asked;
    QTest::newRow("power lost, two receipts after it")
        << "power lost" << 2 << false << false << Outcome::Unsettled << 7 << 14 << asked;
    QTest::newRow("issued, a new session since")
        << "carried out" << 0 << true << false << Outcome::Unsettled << 8 << 0 << asked;
}

void FaRegisterFiscalTest::unprovedCloseSettledByCounter()
{
    QFETCH(QString, close);
    QFETCH(int, receiptsBetween);
    QFETCH(bool, newSession);
    QFETCH(bool, silentFirst);
    QFETCH(Outcome, outcome);
    QFETCH(int, session);
    QFETCH(int, counter);
    QFETCH(QList<quint8>, commands);
    SentCheck check;
    leaveCloseUnproved(close, check);
    QCOMPARE(check.before.session, 7);
    QCOMPARE(check.before.lastReceipt, 12);

    m_register->changeState([=](SimulatedKitRegister::State& s) {
        s.receiptNumber += receiptsBetween;
        if (newSession) {
            ++s.sessionNumber;
            s.receiptNumber = 0;
        }
    });
    Counter now;
    if (silentFirst) {
        m_register->setSilent(true);
        QCOMPARE(m_device->settleCheck(check, now), Outcome::NotTold);
        QCOMPARE(int(m_device->lastPrinterError()), int(Printer::ConnectionError));
        QVERIFY(!now.isKnown());
        m_register->setSilent(false);
    }
    m_register->clearLog();
    QCOMPARE(m_device->settleCheck(check, now), outcome);
    QCOMPARE(now.session, session);
    QCOMPARE(now.lastReceipt, counter);
    QCOMPARE(sent(), commands);
    QCOMPARE(m_register->state().currentDocument, 0);
    // Settled, the receipt is the driver's no more.
    QVERIFY(!m_device->checkMayBeIssued());
    QVERIFY(!m_device->counterBeforeClose().isKnown());

    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::nothingPrintedIntoLeftDocument_data()
{
    QTest::addColumn<LostStep>("lost");
    // What is printed before the next sale: a slip, a session report, or a
    // slip and then the session's close.
    QTest::addColumn<QString>("next");

    const QList<QPair<quint8, const char*>> steps{
        {CheckPosition, "item"}, {AgentData, "agent data"}, {PaymentData, "payment"}, {SessionInfo, "numbers"}};
    for (const char* next : {"slip", "X report", "slip, Z report"}) {
        for (const auto& step : steps) {
            QTest::addRow("%s late, %s", step.second, next)
                << LostStep{step.first, Kit::Fault::LateAnswer} << QString::fromLatin1(next);
            QTest::addRow("%s lost, %s", step.second, next)
                << LostStep{step.first, Kit::Fault::LostAnswer} << QString::fromLatin1(next);
        }
        // The close never reached the register and its counter could not
        // be read: whether the receipt was issued is not known.
        QTest::addRow("close never taken, %s", next)
            << LostStep{CloseCheck, Kit::Fault::None} << QString::fromLatin1(next);
    }
}

void FaRegisterFiscalTest::nothingPrintedIntoLeftDocument()
{
    QFETCH(LostStep, lost);
    QFETCH(QString, next);
    m_device->setAnswerWait(300);
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    if (lost.command == CloseCheck)
        m_register->script(CloseCheck, Reply::silence());
    else
        m_register->injectFault(lost.command, lost.fault);
    int session = 0;
    int document = 0;
    bool closed = m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1)
                  && m_device->payment(QStringLiteral("10")) && m_device->getCheckInfo(session, document);
    // Read before the close, its counter comes damaged every time after it.
    if (closed && lost.command == CloseCheck) {
        for (int i = 0; i < counterReads; ++i)
            m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);
    }
    closed = closed && m_device->closeCheck();
    QVERIFY(!closed);
    QCOMPARE(m_device->checkMayBeIssued(), lost.command == CloseCheck);
    // The register still holds the receipt open.
    QCOMPARE(m_register->state().currentDocument, 4);

    if (next.startsWith(QLatin1String("slip"))) {
        QVERIFY(m_device->printString(QStringLiteral("slip line")));
        QCOMPARE(m_register->printouts(), QList<QList<QByteArray>>{{"slip line"}});
    }
    if (next.contains(QLatin1String("X report")))
        QVERIFY(m_device->xReport());
    if (next.contains(QLatin1String("Z report"))) {
        QVERIFY(m_device->zReport());
        QVERIFY(!m_register->state().sessionOpen);
    }
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_register->receipts().isEmpty());
    QCOMPARE(m_register->state().receiptNumber, 12);

    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::printRefusedForOpenDocumentSaysSo_data()
{
    QTest::addColumn<bool>("seenFirst");
    QTest::addColumn<QList<quint8>>("commands");
    // An earlier run's receipt that the register does not let go of.
    QTest::newRow("left before the run, its cancel refused") << false << QList<quint8>{FiscalStorage, Cancel};
    // Opened where this run did not see it: the refusal of the print tells.
    QTest::newRow("opened after the run looked")
        << true << QList<quint8>{AddToBuffer, PrintBuffer, FiscalStorage};
}

void FaRegisterFiscalTest::printRefusedForOpenDocumentSaysSo()
{
    QFETCH(bool, seenFirst);
    QFETCH(QList<quint8>, commands);
    if (seenFirst) {
        QVERIFY(m_device->printString(QStringLiteral("first slip")));
        m_register->clearLog();
    } else {
        m_register->script(Cancel, Reply::error(2));
    }
    m_register->changeState([](SimulatedKitRegister::State& s) { s.currentDocument = 4; });
    QVERIFY(!m_device->printString(QStringLiteral("slip line")));
    QCOMPARE(int(m_device->lastPrinterError()), int(Printer::CheckOpenedError));
    QCOMPARE(sent(), commands);
    QVERIFY(m_register->printouts().isEmpty());

    // The sale cancels the receipt and the slip's lines with it.
    m_register->clearLog();
    cleanSaleFollows();
    QVERIFY(m_register->printouts().isEmpty());
}

void FaRegisterFiscalTest::documentLeftByEarlierRunCancelledFirst_data()
{
    QTest::addColumn<QString>("next");
    QTest::addColumn<QList<quint8>>("commands");
    QTest::newRow("slip") << "slip" << QList<quint8>{FiscalStorage, Cancel, AddToBuffer, PrintBuffer};
    // The counter a new run knows nothing of is read twice alike.
    QTest::newRow("X report") << "X report"
                              << QList<quint8>{SessionInfo, SessionInfo, FiscalStorage, Cancel, SessionReport};
    QTest::newRow("Z report") << "Z report"
                              << QList<quint8>{SessionInfo, SessionInfo,       FiscalStorage,
                                               Cancel,      BeginCloseSession, CloseSession};
    QTest::newRow("sale") << "sale" << QList<quint8>{FiscalStorage, Cancel, BeginCheck};
}

void FaRegisterFiscalTest::documentLeftByEarlierRunCancelledFirst()
{
    QFETCH(QString, next);
    QFETCH(QList<quint8>, commands);
    // The item's answer is lost: the receipt ends there, no cancel goes out,
    // and the register keeps it open with its text.
    m_device->setAnswerWait(300);
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    m_register->injectFault(CheckPosition, Kit::Fault::LostAnswer);
    QVERIFY(!m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->cancelCheck());
    QVERIFY(!sent().mid(sent().indexOf(CheckPosition)).contains(Cancel));
    QCOMPARE(m_register->state().currentDocument, 4);

    newDevice();
    QVERIFY(m_device->enable());
    m_register->clearLog();

    if (next == QLatin1String("sale")) {
        // Opened at once, with the receipt's own number.
        cleanSaleFollows();
        QCOMPARE(sent().mid(0, 3), commands);
        QVERIFY(m_register->printouts().isEmpty());
        return;
    }
    if (next == QLatin1String("slip")) {
        QVERIFY(m_device->printString(QStringLiteral("slip line")));
        QCOMPARE(m_register->printouts(), QList<QList<QByteArray>>{{"slip line"}});
    } else if (next == QLatin1String("X report")) {
        QVERIFY(m_device->xReport());
        QVERIFY(m_register->printouts().isEmpty());
    } else {
        QVERIFY(m_device->zReport());
        QVERIFY(!m_register->state().sessionOpen);
    }
    QCOMPARE(sent(), commands);
    QCOMPARE(m_register->state().currentDocument, 0);
    QVERIFY(m_register->receipts().isEmpty());
    QCOMPARE(m_register->state().receiptNumber, 12);

    // Looked at once: the next sale asks nothing more of it.
    m_register->clearLog();
    cleanSaleFollows();
    QVERIFY(!sent().contains(Cancel));
}

void FaRegisterFiscalTest::registerLookedAtOnceARun()
{
    // Looked at for a document left open, and its buffer emptied, once.
    QVERIFY(m_device->printString(QStringLiteral("first slip")));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, PrintBuffer}));
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("second slip")));
    QCOMPARE(sent(), (QList<quint8>{AddToBuffer, PrintBuffer}));

    // The register enabled again is a new run: it may have been used since.
    m_device->disable();
    QVERIFY(m_device->enable());
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("third slip")));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, PrintBuffer}));
    QCOMPARE(m_register->printouts(), QList<QList<QByteArray>>{{"third slip"}});
}

void FaRegisterFiscalTest::linesLeftInBufferNeverPrinted_data()
{
    // How a slip left its lines in the register's print buffer.
    QTest::addColumn<QString>("left");
    // What comes next, in this run or in a new one: a sale or another slip.
    QTest::addColumn<bool>("newRun");
    QTest::addColumn<bool>("slip");
    for (const char* left : {"a line refused", "its print refused", "its print not taken", "a line's answer damaged"}) {
        for (const bool newRun : {false, true}) {
            QTest::addRow("%s, %s a sale", left, newRun ? "a new run," : "") << left << newRun << false;
            QTest::addRow("%s, %s a slip", left, newRun ? "a new run," : "") << left << newRun << true;
        }
    }
}

void FaRegisterFiscalTest::linesLeftInBufferNeverPrinted()
{
    QFETCH(QString, left);
    QFETCH(bool, newRun);
    QFETCH(bool, slip);
    m_device->setAnswerWait(300);
    if (left == QLatin1String("a line refused"))
        m_register->changeState([](SimulatedKitRegister::State& s) { s.bufferRoom = 3; });
    else if (left == QLatin1String("its print refused"))
        m_register->script(PrintBuffer, Reply::error(64));
    else if (left == QLatin1String("its print not taken"))
        m_register->script(PrintBuffer, Reply::silence());
    else
        m_register->injectFault(AddToBuffer, Kit::Fault::None);
    // The second line's answer comes damaged: the slip stops there.
    if (left == QLatin1String("a line's answer damaged"))
        m_register->injectFault(AddToBuffer, Kit::Fault::DamagedAnswer);
    QVERIFY(!m_device->printString(QStringLiteral("Payment 1\nAccepted: 4.35\nThank you\nGood bye")));
    m_register->changeState([](SimulatedKitRegister::State& s) { s.bufferRoom = -1; });
    QVERIFY(m_register->printouts().isEmpty());
    m_device->setAnswerWait(20000);
    if (newRun) {
        newDevice();
        QVERIFY(m_device->enable());
    }
    m_register->clearLog();

    // The lines left go with a receipt cancelled at once: none of them ever
    // reaches paper, in the next slip or the next receipt.
    if (slip) {
        QVERIFY(m_device->printString(QStringLiteral("Payment 2")));
        QCOMPARE(m_register->printouts(), QList<QList<QByteArray>>{{"Payment 2"}});
        QCOMPARE(sent().mid(sent().indexOf(BeginCheck)), (QList<quint8>{BeginCheck, Cancel, AddToBuffer, PrintBuffer}));
    }
    cleanSaleFollows();
    QCOMPARE(sent().count(Cancel), 1);
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{{"next sale"}});
}

void FaRegisterFiscalTest::closeRegisterNeverTookIsCancelled()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QVERIFY(m_device->payment(QStringLiteral("10")));
    m_register->clearLog();
    m_device->setAnswerWait(300);
    // The close never reached the register: the receipt is still open there.
    m_register->script(CloseCheck, Reply::silence());

    QVERIFY(!m_device->closeCheck());
    QCOMPARE(sent(), (QList<quint8>{SessionInfo, SessionInfo, TotalSumm, TotalSumm, CloseCheck, SessionInfo,
                                    SessionInfo, Cancel}));
    QCOMPARE(m_register->state().documentNumber, 41);
    QCOMPARE(m_register->state().currentDocument, 0);
}

void FaRegisterFiscalTest::cancelPrintsNoticeAfterPrintedText()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    m_register->clearLog();
    m_register->script(CheckPosition, Reply::error(57));

    QVERIFY(!m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
    QCOMPARE(sent(), (QList<quint8>{CheckPosition, Cancel, AddToBuffer, AddToBuffer, AddToBuffer, AddToBuffer,
                                    PrintBuffer, Cut}));
    QCOMPARE(m_register->bufferedLines(),
             (QList<QByteArray>{"----------------", "Error create KKT receipt:", "\"WrongSum\"", "----------------"}));

    // The receipt is cancelled already: a second cancel sends nothing.
    m_register->clearLog();
    QVERIFY(m_device->cancelCheck());
    QVERIFY(sent().isEmpty());
}

void FaRegisterFiscalTest::noNoticeWithoutReceiptItCancelled()
{
    QVERIFY(m_device->printString(QStringLiteral("plain text")));
    m_register->clearLog();
    // No document is open: a cancel has nothing to take.
    QVERIFY(m_device->cancelCheck());
    QVERIFY(sent().isEmpty());

    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    m_register->clearLog();
    // The register did not take the cancel: no lines for its buffer.
    m_register->script(Cancel, Reply::error(2));
    QVERIFY(m_device->cancelCheck());
    QCOMPARE(sent(), QList<quint8>{Cancel});
}

void FaRegisterFiscalTest::secondCloseSendsZero()
{
    QVERIFY(m_device->openCheck(true));
    QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("5"), 1));
    QVERIFY(m_device->payment(QStringLiteral("5")));
    QVERIFY(m_device->closeCheck());
    QVERIFY(!m_device->closeCheck());
    QCOMPARE(m_register->dataOf(CloseCheck),
             (QList<QByteArray>{hex("01 F401000000"), hex("01 0000000000")}));
}

void FaRegisterFiscalTest::returnClosesWithOperationTypeTwo_data()
{
    QTest::addColumn<QString>("price");
    QTest::addColumn<int>("quantity");
    QTest::addColumn<quint64>("itemCents");
    QTest::addColumn<quint64>("totalCents");
    QTest::newRow("10 x 3") << "10" << 3 << quint64(1000) << quint64(3000);
    QTest::newRow("333333.33 x 3") << "333333.33" << 3 << quint64(33333333) << quint64(99999999);
    QTest::newRow("12345.67") << "12345.67" << 1 << quint64(1234567) << quint64(1234567);
}

void FaRegisterFiscalTest::returnClosesWithOperationTypeTwo()
{
    QFETCH(QString, price);
    QFETCH(int, quantity);
    QFETCH(quint64, itemCents);
    QFETCH(quint64, totalCents);
    QVERIFY(m_device->openCheck(false));
    QVERIFY(m_device->returnAmount(QStringLiteral("Water"), price, quantity));
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, BeginCheck, Cancel, BeginCheck, CheckPosition, AgentData,
                                    PaymentData, SessionInfo, SessionInfo, TotalSumm, TotalSumm, CloseCheck,
                                    SessionInfo}));
    const QHash<quint16, QByteArray> item = Kit::tagged(m_register->dataOf(CheckPosition).first());
    QCOMPARE(Kit::number(item.value(1079)), itemCents);
    QCOMPARE(item.value(1023), KIT::encodeFvln(quantity));
    QCOMPARE(Kit::number(Kit::tagged(m_register->dataOf(PaymentData).first()).value(1031)), totalCents);
    const QByteArray close = m_register->dataOf(CloseCheck).first();
    QCOMPARE(int(close.at(0)), 2);
    QCOMPARE(Kit::number(close.mid(1, 5)), totalCents);

    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("after the return")));
    QCOMPARE(sent(), (QList<quint8>{AddToBuffer, PrintBuffer}));
}

void FaRegisterFiscalTest::getCheckInfo()
{
    m_register->changeState([](SimulatedKitRegister::State& s) {
        s.sessionNumber = 12;
        s.receiptNumber = 5;
    });
    int session = -5;
    int document = -5;
    QVERIFY(m_device->getCheckInfo(session, document));
    QCOMPARE(session, 12);
    QCOMPARE(document, 6);

    m_register->script(SessionInfo, Reply::error(3));
    session = document = -5;
    QVERIFY(!m_device->getCheckInfo(session, document));
    QCOMPARE(session, -5);
    QCOMPARE(document, -5);
}

void FaRegisterFiscalTest::reports_data()
{
    QTest::addColumn<bool>("zReport");
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<bool>("done");
    QTest::addColumn<QList<quint8>>("commands");
    // A report looks for a document left open, whenever in the run it comes.
    // The counter is read twice alike: the run knows nothing of it yet.
    QTest::newRow("X, session open") << false << true << true
                                     << QList<quint8>{SessionInfo, SessionInfo, FiscalStorage, SessionReport};
    QTest::newRow("X, session closed") << false << false << false << QList<quint8>{SessionInfo, SessionInfo};
    QTest::newRow("Z, session open")
        << true << true << true
        << QList<quint8>{SessionInfo, SessionInfo, FiscalStorage, BeginCloseSession, CloseSession};
    QTest::newRow("Z, session closed") << true << false << false << QList<quint8>{SessionInfo, SessionInfo};
}

void FaRegisterFiscalTest::reports()
{
    QFETCH(bool, zReport);
    QFETCH(bool, sessionOpen);
    QFETCH(bool, done);
    QFETCH(QList<quint8>, commands);
    m_register->changeState([=](SimulatedKitRegister::State& s) { s.sessionOpen = sessionOpen; });
    QCOMPARE(zReport ? m_device->zReport() : m_device->xReport(), done);
    QCOMPARE(sent(), commands);
    if (!sessionOpen)
        QCOMPARE(m_log.last(), QStringLiteral("Error close session. Session already is closed"));
    if (zReport && sessionOpen) {
        QCOMPARE(m_register->dataOf(BeginCloseSession), QList<QByteArray>{hex("00")});
        QVERIFY(!m_register->state().sessionOpen);
    }
}

void FaRegisterFiscalTest::zReportCancelsOpenDocumentFirst()
{
    m_register->changeState([](SimulatedKitRegister::State& s) { s.currentDocument = 4; });
    QVERIFY(m_device->zReport());
    QCOMPARE(sent(), (QList<quint8>{SessionInfo, SessionInfo, FiscalStorage, Cancel, BeginCloseSession,
                                    CloseSession}));

    m_register->clearLog();
    m_register->changeState([](SimulatedKitRegister::State& s) { s.sessionOpen = true; });
    m_register->script(FiscalStorage, Reply::error(48));
    QVERIFY(!m_device->zReport());
    QCOMPARE(sent(), (QList<quint8>{SessionInfo, FiscalStorage}));
}

void FaRegisterFiscalTest::cashAmountKeepsKopecks()
{
    m_register->changeState([](SimulatedKitRegister::State& s) { s.cashHundredths = 123456; });
    QCOMPARE(m_device->cashAmount(), QStringLiteral("1234.56"));
    m_register->changeState([](SimulatedKitRegister::State& s) { s.cashHundredths = 123456700; });
    QCOMPARE(m_device->cashAmount(), QStringLiteral("1234567.00"));
    // A close's answer, of the cash's size, passes for one read, never for
    // two alike.
    m_register->script(TotalSumm, lateCloseAnswer());
    QCOMPARE(m_device->cashAmount(), QStringLiteral("1234567.00"));
    m_register->script(TotalSumm, Reply::error(1));
    QCOMPARE(m_device->cashAmount(), QStringLiteral("-1"));
}

void FaRegisterFiscalTest::unsentDocumentCount()
{
    m_register->changeState([](SimulatedKitRegister::State& s) { s.unsentDocuments = 4; });
    QCOMPARE(m_device->countUnsynchronizedWithOFDPayments(), 4);
    m_device->setAnswerWait(200);
    m_register->script(UnsentCount, Reply::silence());
    QCOMPARE(m_device->countUnsynchronizedWithOFDPayments(), -1);
}

void FaRegisterFiscalTest::closeProvedByCounterAndCash_data()
{
    // What the register's cash shows after a close whose answer was lost; the
    // register holds 500.00 before it and the receipt is 10.00.
    QTest::addColumn<QList<Reply>>("cashAfter");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("cashReads");
    QTest::newRow("grown by the receipt") << QList<Reply>() << true << 2;
    QTest::newRow("grown by another amount")
        << QList<Reply>{Reply::answer(0, totals(50500)), Reply::answer(0, totals(50500))} << false << 2;
    QTest::newRow("not told") << QList<Reply>{Reply::error(38)} << false << 1;
    QTest::newRow("a late close answer first")
        << QList<Reply>{lateCloseAnswer(), Reply::answer(0, totals(51000)), Reply::answer(0, totals(51000))} << true
        << 3;
    QTest::newRow("never twice alike")
        << QList<Reply>{Reply::answer(0, totals(51000)), lateCloseAnswer(), Reply::answer(0, totals(51000)),
                        lateCloseAnswer()}
        << false << 4;
}

void FaRegisterFiscalTest::closeProvedByCounterAndCash()
{
    QFETCH(QList<Reply>, cashAfter);
    QFETCH(bool, closed);
    QFETCH(int, cashReads);
    m_register->changeState([](SimulatedKitRegister::State& s) { s.cashHundredths = 50000; });
    sellUpToTheClose();
    QCOMPARE(m_device->counterBeforeClose().cashCents, 50000);
    m_register->clearLog();
    m_device->setAnswerWait(600);
    m_register->injectFault(CloseCheck, Kit::Fault::LostAnswer);
    for (const Reply& reply : cashAfter)
        m_register->script(TotalSumm, reply);

    // The counter one above is this receipt only with its cash.
    QCOMPARE(m_device->closeCheck(), closed);
    QCOMPARE(sent(), (QList<quint8>{CloseCheck, SessionInfo} + times(cashReads, TotalSumm)));
    QCOMPARE(m_device->checkMayBeIssued(), !closed);
    QVERIFY(!sent().contains(Cancel));
    QCOMPARE(m_register->state().receiptNumber, 13);
    if (!closed) {
        QCOMPARE(m_device->counterBeforeClose().lastReceipt, 12);
        QCOMPARE(m_device->counterBeforeClose().cashCents, 50000);
    }
    m_device->setAnswerWait(20000);
    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::unprovedCloseSettledByCash_data()
{
    // Between the lost close and the register's next answer: "nothing", or
    // another program on the register cancelled the receipt left open and
    // sold one of its own, "of another amount" or "of the same amount".
    QTest::addColumn<QString>("between");
    QTest::addColumn<QString>("close");
    QTest::addColumn<QList<Reply>>("cash");
    QTest::addColumn<int>("cashReads");
    QTest::addColumn<Outcome>("outcome");
    QTest::addColumn<qint64>("seenCash");
    QTest::newRow("issued") << "nothing" << "carried out" << QList<Reply>() << 2 << Outcome::Issued << qint64(51000);
    QTest::newRow("issued, a late close answer at the cash")
        << "nothing" << "carried out" << QList<Reply>{lateCloseAnswer()} << 3 << Outcome::Issued << qint64(51000);
    QTest::newRow("issued, the cash not told")
        << "nothing" << "carried out" << QList<Reply>{Reply::error(38)} << 1 << Outcome::Unsettled << qint64(-1);
    QTest::newRow("never taken, another sale in its place")
        << "another sale" << "never taken" << QList<Reply>() << 2 << Outcome::Unsettled << qint64(50450);
}

void FaRegisterFiscalTest::unprovedCloseSettledByCash()
{
    QFETCH(QString, between);
    QFETCH(QString, close);
    QFETCH(QList<Reply>, cash);
    QFETCH(int, cashReads);
    QFETCH(Outcome, outcome);
    QFETCH(qint64, seenCash);
    m_register->changeState([](SimulatedKitRegister::State& s) { s.cashHundredths = 50000; });
    SentCheck check;
    leaveCloseUnproved(close, check);
    QCOMPARE(check.before.cashCents, 50000);

    if (between == QLatin1String("another sale")) {
        m_register->changeState([](SimulatedKitRegister::State& s) {
            s.currentDocument = 0;
            ++s.receiptNumber;
            s.cashHundredths += 450;
        });
    }
    // The program starts again.
    newDevice();
    QVERIFY(m_device->enable());
    m_register->clearLog();
    for (const Reply& reply : cash)
        m_register->script(TotalSumm, reply);
    Counter now;
    QCOMPARE(m_device->settleCheck(check, now), outcome);
    QCOMPARE(now.session, 7);
    QCOMPARE(now.lastReceipt, 13);
    QCOMPARE(now.cashCents, seenCash);
    QCOMPARE(sent().mid(0, 2), (QList<quint8>{FiscalStorage, SessionInfo}));
    QCOMPARE(sent().count(TotalSumm), cashReads);

    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::reportSettlesOpenReceiptFirst_data()
{
    // The receipt the register holds open: one whose close never reached it,
    // one in hand, or one another program opened.
    QTest::addColumn<QString>("open");
    QTest::addColumn<bool>("zReport");
    for (const bool zReport : {false, true}) {
        const char* report = zReport ? "Z" : "X";
        QTest::addRow("close never taken, %s report", report) << "never taken" << zReport;
        QTest::addRow("in hand, %s report", report) << "in hand" << zReport;
        QTest::addRow("another program's, %s report", report) << "another program" << zReport;
    }
}

void FaRegisterFiscalTest::reportSettlesOpenReceiptFirst()
{
    QFETCH(QString, open);
    QFETCH(bool, zReport);
    // A first sale: the report comes later in the run.
    sellUpToTheClose();
    QVERIFY(m_device->closeCheck());
    SentCheck check;
    if (open == QLatin1String("another program")) {
        m_register->changeState([](SimulatedKitRegister::State& s) { s.currentDocument = 4; });
    } else if (open == QLatin1String("never taken")) {
        leaveCloseUnproved(open, check);
        m_device->setAnswerWait(20000);
        // Its close's answer, which may still come for a while, would be
        // told from the Z report's own only by the end of its wait.
        lateAnswersOver();
    } else {
        sellUpToTheClose();
    }
    m_register->clearLog();

    // Neither sent into the open receipt nor refused: the receipt goes first.
    QVERIFY(zReport ? m_device->zReport() : m_device->xReport());
    const QList<quint8> report = zReport ? QList<quint8>{BeginCloseSession, CloseSession} : QList<quint8>{SessionReport};
    QCOMPARE(sent().mid(0, 3), (QList<quint8>{SessionInfo, FiscalStorage, Cancel}));
    QCOMPARE(sent().mid(sent().size() - report.size()), report);
    QCOMPARE(m_register->state().currentDocument, 0);
    QCOMPARE(m_register->state().receiptNumber, 13);
    QCOMPARE(m_register->receipts().size(), 0);
    // The program chose the cancel: no error notice goes on the paper.
    QVERIFY(m_register->printouts().isEmpty());

    // A check whose receipt the Z report cancelled was not issued, also once
    // a new session is open.
    if (open == QLatin1String("never taken")) {
        if (zReport)
            QVERIFY(m_device->openSession());
        Counter now;
        QCOMPARE(m_device->settleCheck(check, now), Outcome::NotIssued);
        QCOMPARE(now.session, zReport ? 8 : 7);
    }
    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::failedZReportMovesNothing_data()
{
    // The step of the Z report the register refuses, and its error.
    QTest::addColumn<quint8>("refused");
    QTest::addColumn<int>("error");
    // The next sale's close answer is lost: the close is proved at once by
    // the counter and the cash, or left unproved and settled later.
    QTest::addColumn<bool>("settledLater");
    for (const bool later : {false, true}) {
        const char* road = later ? "settled later" : "proved at once";
        QTest::addRow("its beginning refused, %s", road) << BeginCloseSession << 2 << later;
        QTest::addRow("its close refused, %s", road) << CloseSession << 64 << later;
    }
}

void FaRegisterFiscalTest::failedZReportMovesNothing()
{
    QFETCH(quint8, refused);
    QFETCH(int, error);
    QFETCH(bool, settledLater);
    m_register->script(refused, Reply::error(error));
    QVERIFY(!m_device->zReport());
    QVERIFY(m_register->state().sessionOpen);

    // The register prints receipt 13 of session 7 and takes its 10.00; the
    // close's answer is lost.
    if (settledLater) {
        SentCheck check;
        leaveCloseUnproved(QStringLiteral("carried out"), check);
        Counter now;
        QCOMPARE(m_device->settleCheck(check, now), Outcome::Issued);
        QCOMPARE(now.lastReceipt, 13);
        QCOMPARE(now.cashCents, 1000);
    } else {
        sellUpToTheClose();
        m_device->setAnswerWait(400);
        m_register->injectFault(CloseCheck, Kit::Fault::LostAnswer);
        QVERIFY(m_device->closeCheck());
        int session = 0;
        int document = 0;
        QVERIFY(m_device->getCheckInfo(session, document));
        QCOMPARE(session, 7);
        QCOMPARE(document, 13);
    }
    QCOMPARE(m_register->state().receiptNumber, 13);
    QVERIFY(!sent().mid(sent().indexOf(CloseCheck)).contains(Cancel));
    QCOMPARE(m_register->receipts(), QList<QList<QByteArray>>{{"receipt text"}});

    m_device->setAnswerWait(20000);
    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::registerTellsWhichItIs()
{
    // Told as it connects.
    QString number;
    QVERIFY(m_device->readRegisterNumber(number));
    QCOMPARE(number, QStringLiteral("0009876543"));
    QVERIFY(sent().isEmpty());

    // Not told then, it is asked at the first need; one that does not
    // answer cannot say which it is.
    m_device->disable();
    m_device->setAnswerWait(300);
    m_register->script(GetStatus, Reply::silence());
    m_register->changeState([](SimulatedKitRegister::State& s) { s.factoryNumber = "0001111111"; });
    enableRegister();
    m_register->script(GetStatus, Reply::silence());
    QVERIFY(!m_device->readRegisterNumber(number));
    QVERIFY(number.isEmpty());
    QCOMPARE(int(m_device->lastPrinterError()), int(Printer::ConnectionError));
    // A second later.
    m_device->forgetKktStatus();
    QVERIFY(m_device->readRegisterNumber(number));
    QCOMPARE(number, QStringLiteral("0001111111"));
    QCOMPARE(sent(), (QList<quint8>{GetStatus, GetStatus}));
}

void FaRegisterFiscalTest::registerExchangedWithinRun()
{
    // Register A leaves a check unproved, which it issued.
    SentCheck check;
    leaveCloseUnproved(QStringLiteral("carried out"), check);
    m_device->setAnswerWait(20000);
    const SimulatedKitRegister::State registerA = m_register->state();

    // Register B takes the port, a receipt of its own open with a line.
    SimulatedKitRegister::State registerB;
    registerB.factoryNumber = "0001111111";
    registerB.sessionNumber = 2;
    registerB.receiptNumber = 3;
    registerB.currentDocument = 4;
    m_register->exchangeRegister(registerB, {"a line of register B"});
    m_register->clearLog();
    // The status read before the next document tells.
    m_device->forgetKktStatus();
    m_device->queryPrinterState();
    QVERIFY(m_log.contains(QStringLiteral("Another register answers on the port: No. 0001111111 in place of No. "
                                          "0009876543")));
    QString number;
    QVERIFY(m_device->readRegisterNumber(number));
    QCOMPARE(number, QStringLiteral("0001111111"));
    // What the driver knew of A is not B's.
    QVERIFY(!m_device->checkMayBeIssued());
    QVERIFY(!m_device->counterBeforeClose().isKnown());
    // B's open receipt goes before its first slip, and its line with it.
    m_register->clearLog();
    QVERIFY(m_device->printString(QStringLiteral("slip on B")));
    QCOMPARE(m_register->printouts(), QList<QList<QByteArray>>{{"slip on B"}});
    QCOMPARE(sent(), (QList<quint8>{FiscalStorage, Cancel, AddToBuffer, PrintBuffer}));
    m_register->clearLog();
    cleanSaleFollows();
    QCOMPARE(m_register->state().receiptNumber, 4);

    // A back on the port is told again, and settles its own check.
    m_register->exchangeRegister(registerA);
    m_device->forgetKktStatus();
    m_device->queryPrinterState();
    QVERIFY(m_device->readRegisterNumber(number));
    QCOMPARE(number, QStringLiteral("0009876543"));
    Counter now;
    QCOMPARE(m_device->settleCheck(check, now), Outcome::Issued);
    QCOMPARE(now.session, 7);
    QCOMPARE(now.lastReceipt, 13);
    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::slipPrintsWhateverTheSession_data()
{
    QTest::addColumn<bool>("sessionOpen");
    QTest::addColumn<bool>("over24Hours");
    QTest::addColumn<QList<quint8>>("commands");
    // Why the buffer was not emptied; empty when it was.
    QTest::addColumn<QString>("why");
    QTest::newRow("session open") << true << false
                                  << QList<quint8>{FiscalStorage, BeginCheck, Cancel, AddToBuffer, PrintBuffer}
                                  << QString();
    QTest::newRow("session over 24 hours")
        << true << true << QList<quint8>{FiscalStorage, BeginCheck, AddToBuffer, PrintBuffer}
        << "The print buffer is not emptied before the slip: the register refuses a receipt now (\"Session24\"). "
           "Lines an earlier print or run may have left there print with it";
    // A cash-in slip after the night's Z report opens no shift.
    QTest::newRow("session closed")
        << false << false << QList<quint8>{FiscalStorage, AddToBuffer, PrintBuffer}
        << "The print buffer is not emptied before the slip: the session is closed, and a receipt to empty it with "
           "would open one. Lines an earlier print or run may have left there print with it";
}

void FaRegisterFiscalTest::slipPrintsWhateverTheSession()
{
    QFETCH(bool, sessionOpen);
    QFETCH(bool, over24Hours);
    QFETCH(QList<quint8>, commands);
    QFETCH(QString, why);
    m_register->changeState([=](SimulatedKitRegister::State& s) {
        s.sessionOpen = sessionOpen;
        s.sessionOver24Hours = over24Hours;
    });

    QVERIFY(m_device->printString(QStringLiteral("slip line")));
    QCOMPARE(sent(), commands);
    QCOMPARE(m_register->printouts(), QList<QList<QByteArray>>{{"slip line"}});
    QCOMPARE(m_register->state().sessionOpen, sessionOpen);
    QCOMPARE(m_register->state().sessionNumber, 7);
    QCOMPARE(m_log.filter(QStringLiteral("is not emptied")), why.isEmpty() ? QStringList() : QStringList{why});

    // The next sale closes a session over 24 hours and opens one, as it
    // always did.
    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::emptyingCancelRefused_data()
{
    // The run's first document: a slip or a sale.
    QTest::addColumn<bool>("slip");
    // What the emptying receipt's cancels meet, in turn.
    QTest::addColumn<QList<Reply>>("cancels");
    QTest::addColumn<bool>("done");
    QTest::addColumn<int>("printerError");
    QTest::addColumn<QList<quint8>>("commands");

    const QList<quint8> emptying{FiscalStorage, BeginCheck, Cancel};
    const QList<Reply> refused{Reply::error(2)};
    const QList<Reply> unanswered{Reply::silence()};
    // The slip cannot print into the receipt the register keeps open.
    QTest::newRow("slip, refused") << true << refused << false << int(Printer::CheckOpenedError) << emptying;
    QTest::newRow("slip, unanswered") << true << unanswered << false << int(Printer::ConnectionError) << emptying;
    // The opening's own repair cancels it again.
    QTest::newRow("sale, refused once") << false << refused << true << int(Printer::NoneError)
                                        << emptying + QList<quint8>{Cancel, FiscalStorage, BeginCheck};
    QTest::newRow("sale, refused twice") << false << QList<Reply>{Reply::error(2), Reply::error(2)} << false
                                         << int(Printer::CheckOpenedError)
                                         << emptying + QList<quint8>{Cancel, FiscalStorage};
    QTest::newRow("sale, unanswered") << false << unanswered << false << int(Printer::ConnectionError) << emptying;
}

void FaRegisterFiscalTest::emptyingCancelRefused()
{
    QFETCH(bool, slip);
    QFETCH(QList<Reply>, cancels);
    QFETCH(bool, done);
    QFETCH(int, printerError);
    QFETCH(QList<quint8>, commands);
    m_device->setAnswerWait(300);
    for (const Reply& reply : cancels)
        m_register->script(Cancel, reply);

    QCOMPARE(slip ? m_device->printString(QStringLiteral("slip line")) : m_device->tryOpenCheck(true), done);
    QCOMPARE(int(m_device->lastPrinterError()), printerError);
    QCOMPARE(sent(), commands);
    QVERIFY(m_register->printouts().isEmpty());
    if (done) {
        QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
        QVERIFY(m_device->payment(QStringLiteral("10")));
        QVERIFY(m_device->closeCheck());
        QCOMPARE(m_register->state().receiptNumber, 13);
        return;
    }
    // The register keeps the emptying receipt open: the next document
    // cancels it first.
    QCOMPARE(m_register->state().currentDocument, 4);
    m_register->clearLog();
    cleanSaleFollows();
}

void FaRegisterFiscalTest::longerStorageAnswerReadByItsLayout()
{
    // A register that says two bytes more than the driver reads, asked with
    // a wait that would show.
    m_register->changeState([](SimulatedKitRegister::State& s) { s.storageAnswerTail = QByteArray::fromHex("0102"); });
    m_device->setAnswerWait(2000);
    QCOMPARE(int(m_device->queryPrinterState()), 0x401 | 0x4000 | 0x20000);
    QVERIFY(m_device->printString(QStringLiteral("slip line")));
    cleanSaleFollows();
    QVERIFY(m_device->xReport());
    QVERIFY(m_log.filter(QStringLiteral("Dropped")).isEmpty());
    QVERIFY(errorLines().isEmpty());
}

void FaRegisterFiscalTest::closeAnsweredLateToEarlierRun_data()
{
    // The close's outcome in the run that sent it: proved by the counter
    // and the cash, or not proved, its counter damaged every time after it.
    QTest::addColumn<bool>("proved");
    // The reads of the counter in a row in the new run: the answer, then
    // two alike where nothing is expected, or one where it stands one above
    // the check's counter.
    QTest::addColumn<int>("reads");
    QTest::newRow("the next sale") << true << 3;
    QTest::newRow("the settlement") << false << 2;
}

// A run knows nothing of the requests of the run before: a close's answer
// that comes as the new run reads the counter for the first time, longer
// than the counter's layout, is taken for one read, and never for the
// counter the next receipt is numbered by or the check settled by.
void FaRegisterFiscalTest::closeAnsweredLateToEarlierRun()
{
    QFETCH(bool, proved);
    QFETCH(int, reads);
    sellUpToTheClose();
    m_device->setAnswerWait(400);
    QVERIFY(m_device->counterBeforeClose().isKnown());
    m_register->holdAnswer(CloseCheck, SessionInfo, proved ? 2 : counterReads + 1);
    if (!proved) {
        for (int i = 0; i < counterReads; ++i)
            m_register->injectFault(SessionInfo, Kit::Fault::DamagedAnswer);
    }
    QCOMPARE(m_device->closeCheck(), proved);
    const SentCheck check{m_device->counterBeforeClose(), true, 1000};
    QCOMPARE(m_register->state().receiptNumber, 13);
    // Read as session info, the close's answer tells the low byte of its
    // document number as the high byte of the session's.
    const QString strayed = QStringLiteral("session number %1,").arg((m_register->state().documentNumber & 0xFF) << 8);

    newDevice();
    QVERIFY(m_device->enable());
    m_register->clearLog();
    if (proved) {
        cleanSaleFollows();
        int session = 0;
        int document = 0;
        QVERIFY(m_device->getCheckInfo(session, document));
        QCOMPARE(session, 7);
        QCOMPARE(document, 14);
    } else {
        Counter now;
        QCOMPARE(m_device->settleCheck(check, now), Outcome::Issued);
        QCOMPARE(now.session, 7);
        QCOMPARE(now.lastReceipt, 13);
    }
    // Taken for one read, then read again.
    QCOMPARE(m_log.filter(strayed).size(), 1);
    const QList<quint8> commands = sent();
    QCOMPARE(commands.mid(commands.indexOf(SessionInfo), reads + 1),
             times<quint8>(reads, SessionInfo) + QList<quint8>{TotalSumm});
}

void FaRegisterFiscalTest::refusedCloseSaidTwiceIsCancelled_data()
{
    QTest::addColumn<bool>("sale");
    // The register's refusal: its paper runs out at the close (64), or the
    // sum is wrong (57).
    QTest::addColumn<int>("refusal");
    // The repeat comes alone as the counter read after the close waits;
    // else together with that read's own answer.
    QTest::addColumn<bool>("alone");
    for (const bool alone : {false, true}) {
        const char* comes = alone ? "alone" : "with the counter";
        for (const bool sale : {true, false}) {
            const char* check = sale ? "sale" : "return";
            QTest::addRow("%s, paper out, its repeat %s", check, comes) << sale << 64 << alone;
            QTest::addRow("%s, a wrong sum, its repeat %s", check, comes) << sale << 57 << alone;
        }
    }
}

// A refusal the register says twice is one refusal: the counter read after
// the close is asked again where the repeat took its place, shows the
// close not made, and the receipt is cancelled; the refusal is kept in the
// register's words, paper out named.
void FaRegisterFiscalTest::refusedCloseSaidTwiceIsCancelled()
{
    QFETCH(bool, sale);
    QFETCH(int, refusal);
    QFETCH(bool, alone);
    QVERIFY(m_device->openCheck(sale));
    QVERIFY(m_device->printString(QStringLiteral("receipt text")));
    QVERIFY(m_device->counterBeforeClose().isKnown());
    if (refusal == 64)
        m_register->changeState([](SimulatedKitRegister::State& s) { s.paperLeft = 0; });
    else
        m_register->script(CloseCheck, Reply::error(refusal));
    m_register->repeatAnswer(CloseCheck, SessionInfo, 1);
    // The counter's own answer comes only with the next read's.
    if (alone)
        m_register->holdAnswer(SessionInfo, SessionInfo, 1);
    m_register->clearLog();

    const bool closed = sale ? m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1)
                                   && m_device->payment(QStringLiteral("10")) && m_device->closeCheck()
                             : m_device->returnAmount(QStringLiteral("Water"), QStringLiteral("10"), 1);
    QVERIFY(!closed);
    QVERIFY(!m_device->checkMayBeIssued());
    QCOMPARE(m_device->closeRefusal(), refusal == 64 ? QStringLiteral("WrongStatePrinter") : QStringLiteral("WrongSum"));
    QCOMPARE(int(m_device->lastPrinterError()), int(refusal == 64 ? Printer::NoPaperError : Printer::UnknowError));
    const QList<quint8> commands = sent();
    QCOMPARE(commands.mid(commands.indexOf(CloseCheck), alone ? 5 : 4),
             (alone ? QList<quint8>{CloseCheck, SessionInfo, SessionInfo, SessionInfo, Cancel}
                    : QList<quint8>{CloseCheck, SessionInfo, SessionInfo, Cancel}));
    QCOMPARE(m_register->state().currentDocument, 0);
    QCOMPARE(m_register->state().receiptNumber, 12);
    QVERIFY(m_register->receipts().isEmpty());
    QCOMPARE(m_log.filter(QStringLiteral("Dropped a repeated answer to Pay (0x24) [24]")).size(), alone ? 0 : 1);

    m_register->changeState([](SimulatedKitRegister::State& s) {
        s.printerStatus = 0;
        s.paperLeft = -1;
    });
    m_device->forgetKktStatus();
    m_register->clearLog();
    cleanSaleFollows();
    QVERIFY(m_device->closeRefusal().isEmpty());
}

// The next close refused alike, after other answers, is refused in its own
// right: no repeat of the refusal before.
void FaRegisterFiscalTest::sameRefusalOfNextCloseIsItsOwn()
{
    for (int sale = 1; sale <= 2; ++sale) {
        m_register->script(CloseCheck, Reply::error(57));
        QVERIFY(m_device->tryOpenCheck(true));
        QVERIFY(m_device->registration(QStringLiteral("Water"), QStringLiteral("10"), 1));
        QVERIFY(m_device->payment(QStringLiteral("10")));
        m_register->clearLog();
        QVERIFY(!m_device->closeCheck());
        QVERIFY(!m_device->checkMayBeIssued());
        QCOMPARE(m_device->closeRefusal(), QStringLiteral("WrongSum"));
        QCOMPARE(sent().mid(sent().indexOf(CloseCheck)), (QList<quint8>{CloseCheck, SessionInfo, SessionInfo, Cancel}));
        QCOMPARE(m_register->state().currentDocument, 0);
    }
    QCOMPARE(m_register->state().receiptNumber, 12);
}

// A Z report whose answer was another's, the register having refused it:
// the session goes on, and the counter the report found proves nothing of
// the checks kept at it once a read shows the session still open.
void FaRegisterFiscalTest::zReportAnsweredByAnotherProvesNothing()
{
    m_register->script(CloseSession, lateCloseAnswer());
    QVERIFY(m_device->zReport());
    QVERIFY(m_register->state().sessionOpen);

    // A sale of the same session at the same counter, issued, its close not
    // proved.
    SentCheck check;
    leaveCloseUnproved(QStringLiteral("carried out"), check);
    QCOMPARE(check.before.session, 7);
    QCOMPARE(check.before.lastReceipt, 12);
    QCOMPARE(m_register->state().receiptNumber, 13);
    QCOMPARE(m_log.filter(QStringLiteral("Session 7 is still open: the Z report taken as closing it at receipt "
                                         "counter 12 did not"))
                 .size(),
             1);

    // The register closes the session itself and opens the next.
    m_register->changeState([](SimulatedKitRegister::State& s) {
        ++s.sessionNumber;
        s.receiptNumber = 0;
    });
    Counter now;
    QCOMPARE(m_device->settleCheck(check, now), Outcome::Unsettled);
    QCOMPARE(now.session, 8);
    QCOMPARE(now.lastReceipt, 0);
}

QTEST_GUILESS_MAIN(FaRegisterFiscalTest)
#include "tst_faregisterfiscal.moc"
