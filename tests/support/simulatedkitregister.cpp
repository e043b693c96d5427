/*
 * Plays a fiscal register at the far end of a pty pair. Its thread cuts the incoming bytes into
 * frames, checks each CRC, works out a reply from the register's state or from a script, and
 * writes it back. Tests steer it from their own thread through queues kept for each command:
 * scripted replies, faults, held answers and repeated answers. One mutex guards the state, the
 * queues and the logs; it is released before a reply is written, so pauses on the line do not
 * block the test.
 */
#include <support/simulatedkitregister.h>

#include <support/ptypair.h>

#include <QElapsedTimer>
#include <QThread>


namespace {

// A code outside this list is answered with UnknownCommand, unless a reply was scripted for it.
enum Command : quint8 {
    GetStatus = 0x01,
    RomVersion = 0x03,
    GetModel = 0x04,
    FiscalStorageStatus = 0x08,
    ConfigVersion = 0x0B,
    DocumentCancel = 0x10,
    SessionInfo = 0x20,
    BeginOpenSession = 0x21,
    OpenSession = 0x22,
    BeginCheck = 0x23,
    CloseCheck = 0x24,
    BeginCloseSession = 0x29,
    CloseSession = 0x2A,
    CheckPosition = 0x2B,
    AgentData = 0x2C,
    PaymentData = 0x2D,
    UnsentDocuments = 0x32,
    Cut = 0x62,
    AddToBuffer = 0x64,
    PrintBuffer = 0x65,
    PrinterSettings = 0x78,
    TotalSumm = 0xB0,
    SessionReport = 0xB2
};

// Sent as the only data byte of an answer whose status is 1.
enum RegisterError {
    WrongState = 2,
    SessionOver24Hours = 22,
    UnknownCommand = 38,
    PrinterNotReady = 64,
    CheckIsClosed = 91
};

constexpr int receiptDocument = 4;
constexpr int printerOutOfPaper = 2;
constexpr int saleOperation = 1;
constexpr int piecePauseMsecs = 30;
constexpr int lineWaitMsecs = 5000;
// A held answer that no request releases.
constexpr int releasedByTest = -2;

// The lowest byte goes first: 643 (0x0283) in two bytes is 83 02. Bytes that do not fit the size
// are cut off; number() reads the value back.
QByteArray littleEndian(quint64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

QByteArray byte(int value)
{
    return QByteArray(1, char(value));
}

} // namespace

// A reply without bursts puts no bytes on the line.
SimulatedKitRegister::Reply SimulatedKitRegister::Reply::silence()
{
    return Reply();
}

SimulatedKitRegister::Reply SimulatedKitRegister::Reply::bytes(const QByteArray& bytes)
{
    Reply reply;
    reply.bursts.append({0, bytes});
    return reply;
}

SimulatedKitRegister::Reply SimulatedKitRegister::Reply::answer(quint8 status, const QByteArray& data)
{
    return bytes(frame(status, data));
}

SimulatedKitRegister::Reply SimulatedKitRegister::Reply::error(int code)
{
    return answer(1, byte(code));
}

// The thread starts at once, so every member run() uses has to be initialised before m_thread.
SimulatedKitRegister::SimulatedKitRegister(PtyPair& pty)
    : m_pty(pty)
    , m_thread(&SimulatedKitRegister::run, this)
{
}

SimulatedKitRegister::~SimulatedKitRegister()
{
    m_stop = true;
    m_thread.join();
}

SimulatedKitRegister::State SimulatedKitRegister::state() const
{
    QMutexLocker locker(&m_mutex);
    return m_state;
}

// The lock is held while change runs, so no request is answered from a half-changed state.
void SimulatedKitRegister::changeState(const std::function<void(State&)>& change)
{
    QMutexLocker locker(&m_mutex);
    change(m_state);
}

// Swaps state and print buffer in one step and drops answers the old register still held. Scripts,
// faults, holds not yet used and the logs stay.
void SimulatedKitRegister::exchangeRegister(const State& state, const QList<QByteArray>& bufferLines)
{
    QMutexLocker locker(&m_mutex);
    m_state = state;
    m_printBuffer = bufferLines;
    m_heldAnswers.clear();
}

// Replies queue up for each command and serve one request each. A scripted reply stands in for the
// register's work, so the state does not change with it.
void SimulatedKitRegister::script(quint8 command, const Reply& reply)
{
    QMutexLocker locker(&m_mutex);
    m_script[command].enqueue(reply);
}

void SimulatedKitRegister::injectFault(quint8 command, Fault fault)
{
    QMutexLocker locker(&m_mutex);
    m_faults[command].enqueue(fault);
}

// The answer to the next request of this command is kept back and goes out just before the reply
// to the count-th later releasedBy request. With count 2, the first such request passes and the
// second brings it.
void SimulatedKitRegister::holdAnswer(quint8 command, quint8 releasedBy, int count)
{
    QMutexLocker locker(&m_mutex);
    m_holds[command].enqueue({QByteArray(), releasedBy, count});
}

// The release code matches no command and is not the "any request" code -1, so requests never
// count this answer down; answerHeldNow() sends it.
void SimulatedKitRegister::holdAnswer(quint8 command)
{
    QMutexLocker locker(&m_mutex);
    m_holds[command].enqueue({QByteArray(), releasedByTest, 1});
}

// Collects the bytes under the lock but writes them after it: the wait for the line can be long,
// and the register's thread needs the lock to answer. Holds whose request has not come yet are
// left alone.
void SimulatedKitRegister::answerHeldNow()
{
    QByteArray bytes;
    {
        QMutexLocker locker(&m_mutex);
        for (auto held = m_heldAnswers.begin(); held != m_heldAnswers.end();) {
            if (held->releasedBy != releasedByTest) {
                ++held;
                continue;
            }
            bytes += held->bytes;
            held = m_heldAnswers.erase(held);
        }
    }
    writeAndWait(bytes);
}

// Unlike a hold, the answer goes out as usual; a copy follows ahead of the reply to the count-th
// later repeatedBefore request.
void SimulatedKitRegister::repeatAnswer(quint8 command, quint8 repeatedBefore, int count)
{
    QMutexLocker locker(&m_mutex);
    m_repeats[command].enqueue({QByteArray(), repeatedBefore, count});
}

void SimulatedKitRegister::writeNoise(const QByteArray& bytes)
{
    writeAndWait(bytes);
}

// While silent, requests are still logged, but they use up no script, fault or hold and do not
// change the state.
void SimulatedKitRegister::setSilent(bool silent)
{
    QMutexLocker locker(&m_mutex);
    m_silent = silent;
}

void SimulatedKitRegister::writeAndWait(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    m_pty.writeToDevice(bytes);
    m_pty.waitForSlaveInput(bytes.size(), lineWaitMsecs);
}

QList<SimulatedKitRegister::Request> SimulatedKitRegister::requests() const
{
    QMutexLocker locker(&m_mutex);
    return m_requests;
}

// Works on the copy requests() returns, so the lock is not held during the loop.
QList<quint8> SimulatedKitRegister::commands() const
{
    QList<quint8> codes;
    for (const Request& request : requests())
        codes.append(request.command);
    return codes;
}

QList<QByteArray> SimulatedKitRegister::dataOf(quint8 command) const
{
    QList<QByteArray> data;
    for (const Request& request : requests()) {
        if (request.command == command)
            data.append(request.data);
    }
    return data;
}

QList<QByteArray> SimulatedKitRegister::bufferedLines() const
{
    QMutexLocker locker(&m_mutex);
    return m_bufferedLines;
}

QList<QList<QByteArray>> SimulatedKitRegister::receipts() const
{
    QMutexLocker locker(&m_mutex);
    return m_receipts;
}

QList<QList<QByteArray>> SimulatedKitRegister::printouts() const
{
    QMutexLocker locker(&m_mutex);
    return m_printouts;
}

int SimulatedKitRegister::badFrames() const
{
    QMutexLocker locker(&m_mutex);
    return m_badFrames;
}

// Counts answers kept back now, copies waiting to be repeated and holds still waiting for their
// request. A repeat whose request has not come is not counted.
int SimulatedKitRegister::answersHeldBack() const
{
    QMutexLocker locker(&m_mutex);
    int held = m_heldAnswers.size();
    for (const QQueue<HeldAnswer>& holds : m_holds)
        held += holds.size();
    return held;
}

// Only the logs are emptied; the count of bad frames, the state and the queues stay.
void SimulatedKitRegister::clearLog()
{
    QMutexLocker locker(&m_mutex);
    m_requests.clear();
    m_bufferedLines.clear();
    m_receipts.clear();
    m_printouts.clear();
}

// count is the total in the log since it was last cleared, not the number of new requests. A
// request is logged before it is answered, so its reply may still be on the way when this returns.
bool SimulatedKitRegister::waitForRequests(int count, int msecs) const
{
    QElapsedTimer timer;
    timer.start();
    while (requests().size() < count) {
        if (timer.elapsed() > msecs)
            return false;
        QThread::msleep(5);
    }
    return true;
}

// The marker, the length with its high byte first, status, data and the CRC. The length counts
// status and data: an answer without data has length 1 and takes 7 bytes. The CRC covers all but
// the marker.
QByteArray SimulatedKitRegister::frame(quint8 status, const QByteArray& data)
{
    const int length = data.size() + 1;
    QByteArray body;
    body.append(char(length >> 8));
    body.append(char(length & 0xFF));
    body.append(char(status));
    body.append(data);
    return QByteArray("\xB6\x29") + body + crc(body);
}

// Gives 0 unless a whole frame stands at the start; bytes behind it do no harm. The 6 added are
// marker, length and CRC. The CRC is not checked here.
int SimulatedKitRegister::frameSize(const QByteArray& bytes)
{
    if (!bytes.startsWith("\xB6\x29") || bytes.size() < 4)
        return 0;
    const int size = ((quint8(bytes.at(2)) << 8) | quint8(bytes.at(3))) + 6;
    return size <= bytes.size() ? size : 0;
}

// The command follows the two marker and two length bytes; 0 means the request is too short to
// have one.
quint8 SimulatedKitRegister::commandOf(const QByteArray& request)
{
    return request.size() > 4 ? quint8(request.at(4)) : 0;
}

// CRC-16 with polynomial 0x1021, starting from 0xFFFF, highest bit first. The result goes out low
// byte first, unlike the length: "123456789" gives 0x29B1, sent as B1 29.
QByteArray SimulatedKitRegister::crc(const QByteArray& bytes)
{
    quint16 value = 0xFFFF;
    for (const char c : bytes) {
        value ^= quint16(quint8(c) << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = (value & 0x8000) ? quint16((value << 1) ^ 0x1021) : quint16(value << 1);
    }
    return littleEndian(value, 2);
}

// Reads records of a two-byte tag, a two-byte length and the value, both numbers low byte first. A
// tag that comes again replaces the earlier value, and fewer than four bytes left over are
// ignored.
QHash<quint16, QByteArray> SimulatedKitRegister::tagged(const QByteArray& data)
{
    QHash<quint16, QByteArray> values;
    for (int at = 0; at + 4 <= data.size();) {
        const quint16 tag = quint16(number(data.mid(at, 2)));
        const int size = int(number(data.mid(at + 2, 2)));
        const QByteArray value = data.mid(at + 4, size);
        values.insert(tag, value);
        // This tag holds records of its own, which join the same flat table: a later 1059
        // overwrites the tags it shares with an earlier one.
        if (tag == 1059)
            values.insert(tagged(value));
        at += 4 + size;
    }
    return values;
}

// Starts at the last byte, the highest: 83 02 gives 0x02, then 0x0283, which is 643. Empty input
// gives 0.
quint64 SimulatedKitRegister::number(const QByteArray& littleEndian)
{
    quint64 value = 0;
    for (int i = littleEndian.size() - 1; i >= 0; --i)
        value = (value << 8) | quint8(littleEndian.at(i));
    return value;
}

void SimulatedKitRegister::run()
{
    QByteArray pending;
    while (!m_stop) {
        // What is left of an unfinished frame stays in pending and is completed by later reads.
        pending += m_pty.readFromDevice(1, 20);
        takeFrames(pending);
        m_pty.deviceHandledWhatItRead();
    }
}

void SimulatedKitRegister::takeFrames(QByteArray& pending)
{
    Request request;
    while (nextRequest(pending, request))
        writeReply(replyTo(request));
}

// Takes the next whole frame with a good CRC out of pending; false means more bytes are needed.
// Anything in front of a marker is thrown away.
bool SimulatedKitRegister::nextRequest(QByteArray& pending, Request& request)
{
    for (;;) {
        const int start = pending.indexOf("\xB6\x29");
        if (start < 0) {
            // A last 0xB6 may be the first half of a marker split between two reads, so it is
            // kept.
            pending = pending.endsWith('\xB6') ? QByteArray("\xB6") : QByteArray();
            return false;
        }
        pending.remove(0, start);
        if (pending.size() < 4)
            return false;
        const int length = (quint8(pending.at(2)) << 8) | quint8(pending.at(3));
        if (pending.size() < length + 6)
            return false;
        const QByteArray bytes = pending.left(length + 6);
        pending.remove(0, length + 6);

        // A damaged frame is counted and dropped without a reply, and the search goes on behind
        // it.
        if (crc(bytes.mid(2, length + 2)) != bytes.right(2)) {
            QMutexLocker locker(&m_mutex);
            ++m_badFrames;
            continue;
        }
        request = {quint8(bytes.at(4)), bytes.mid(5, length - 1)};
        return true;
    }
}

// Bursts without a pause are joined into one write; a pause first sends what has gathered so far.
void SimulatedKitRegister::writeReply(const Reply& reply)
{
    QByteArray bytes;
    for (const Burst& burst : reply.bursts) {
        if (burst.pauseMsecs > 0) {
            m_pty.writeToDevice(bytes);
            bytes.clear();
            QThread::msleep(burst.pauseMsecs);
        }
        bytes += burst.bytes;
    }
    m_pty.writeToDevice(bytes);
}

// The order of steps matters: log, silence, power loss, the command itself, released answers,
// fault, repeat, hold. The lock is kept throughout, so a test sees a request together with its
// effects.
SimulatedKitRegister::Reply SimulatedKitRegister::replyTo(const Request& request)
{
    QMutexLocker locker(&m_mutex);
    m_requests.append(request);
    if (m_silent)
        return Reply::silence();
    QQueue<Fault>& faults = m_faults[request.command];
    // Taken before the command is carried out: the request is lost with the power, and a scripted
    // reply stays queued.
    if (!faults.isEmpty() && faults.head() == Fault::PowerLost) {
        faults.dequeue();
        losePower();
        return Reply::silence();
    }
    QQueue<Reply>& scripted = m_script[request.command];
    Reply reply = scripted.isEmpty() ? answerAsRegister(request) : scripted.dequeue();
    // Done before this request can add a held answer of its own. Otherwise a late answer, due at
    // the next request of any kind, would be released by the request that caused it.
    const QByteArray released = takeReleasedAnswers(request.command);
    // The command has already taken effect here: a lost answer to CloseCheck still leaves the
    // receipt registered, as the driver has to find out.
    if (!faults.isEmpty())
        reply = spoiled(reply, faults.dequeue());
    QQueue<HeldAnswer>& repeats = m_repeats[request.command];
    if (!repeats.isEmpty()) {
        // The copy is taken after the fault, so a damaged answer is repeated damaged. Its pauses
        // are lost.
        HeldAnswer repeat = repeats.dequeue();
        for (const Burst& burst : reply.bursts)
            repeat.bytes += burst.bytes;
        m_heldAnswers.append(repeat);
    }
    QQueue<HeldAnswer>& holds = m_holds[request.command];
    if (!holds.isEmpty()) {
        HeldAnswer held = holds.dequeue();
        for (const Burst& burst : reply.bursts)
            held.bytes += burst.bytes;
        m_heldAnswers.append(held);
        reply = Reply::silence();
    }
    // The older answer goes first, so the driver meets it while waiting for the reply to its
    // current request.
    if (!released.isEmpty())
        reply.bursts.prepend({0, released});
    return reply;
}

// Called with the lock held.
QByteArray SimulatedKitRegister::takeReleasedAnswers(quint8 command)
{
    QByteArray released;
    for (auto held = m_heldAnswers.begin(); held != m_heldAnswers.end();) {
        // -1 counts requests of every command. With two left, the first match leaves one and the
        // second releases the answer.
        if (held->releasedBy == -1 || held->releasedBy == command)
            --held->requestsLeft;
        if (held->requestsLeft > 0) {
            ++held;
            continue;
        }
        released += held->bytes;
        held = m_heldAnswers.erase(held);
    }
    return released;
}

// Called with the lock held.
void SimulatedKitRegister::losePower()
{
    // Only the open document, the buffered lines and the held answers go; session, counters and
    // cash outlast the power loss.
    m_state.currentDocument = 0;
    m_printBuffer.clear();
    m_heldAnswers.clear();
}

// Called with the lock held.
SimulatedKitRegister::Reply SimulatedKitRegister::spoiled(const Reply& reply, Fault fault)
{
    QByteArray bytes;
    for (const Burst& burst : reply.bursts)
        bytes += burst.bytes;
    switch (fault) {
    case Fault::None:
        return reply;
    case Fault::LateAnswer:
        // Due at the next request of any command, ahead of that request's own reply.
        m_heldAnswers.append({bytes, -1, 1});
        return Reply::silence();
    case Fault::StrayByte:
        // The added byte equals the marker's first one, so the line carries B6 B6 29 and the real
        // marker begins at the second byte.
        return Reply::bytes(QByteArray("\xB6") + bytes);
    case Fault::MarkerInNoise:
        // The length field claims five bytes: with the answer behind it the
        // frame comes whole, and its CRC fails.
        return Reply::bytes(QByteArray::fromHex("13B6290005017F") + bytes);
    case Fault::PowerLost:
        return Reply::silence();
    case Fault::AnswerInPieces: {
        Reply pieces;
        // Rounded up, so there are at most three pieces: 7 bytes go as 3, 3 and 1.
        const int third = (bytes.size() + 2) / 3;
        for (int at = 0; at < bytes.size(); at += third)
            pieces.bursts.append({at == 0 ? 0 : piecePauseMsecs, bytes.mid(at, third)});
        return pieces;
    }
    case Fault::LostAnswer:
        return Reply::silence();
    case Fault::DamagedAnswer:
        // The last byte belongs to the CRC, so marker and length still read well and only the
        // check fails.
        if (!bytes.isEmpty())
            bytes[bytes.size() - 1] = char(bytes.at(bytes.size() - 1) ^ 0x5A);
        return Reply::bytes(bytes);
    case Fault::FailureStatus:
        // The data's first byte now reads as the register's error code.
        if (bytes.size() < 7)
            return reply;
        // Five bytes in front (marker, length, status) and two of CRC behind are stripped, and the
        // data is framed anew, so the CRC is right.
        return Reply::answer(1, bytes.mid(5, bytes.size() - 7));
    case Fault::LongerAnswer:
        if (bytes.size() < 7 || bytes.at(4) == char(1))
            return reply;
        // Length and CRC fit the two extra bytes: the frame is valid, only its data is longer than
        // usual. Error answers were let through unchanged above.
        return Reply::answer(quint8(bytes.at(4)), bytes.mid(5, bytes.size() - 7) + QByteArray::fromHex("A55A"));
    }
    return reply;
}

// Called with the lock held.
SimulatedKitRegister::Reply SimulatedKitRegister::answerAsRegister(const Request& request)
{
    State& s = m_state;
    const bool inReceipt = s.currentDocument == receiptDocument;
    // Whether the printer prints a printout now, the paper taking it.
    auto printed = [&s]() {
        // Running out shows only at the next attempt: with paperLeft 1, one printout succeeds and
        // leaves 0, the next sets the status and fails. The status then stays until a test changes
        // it; a negative paperLeft has no end.
        if (s.printerStatus == 0 && s.paperLeft == 0)
            s.printerStatus = printerOutOfPaper;
        if (s.printerStatus != 0)
            return false;
        if (s.paperLeft > 0)
            --s.paperLeft;
        return true;
    };
    auto documentRegistered = [&s]() {
        // Each registered document gets the next number, and the answer carries session number,
        // document number and fiscal sign in ten bytes.
        ++s.documentNumber;
        return Reply::answer(0, littleEndian(quint64(s.sessionNumber), 2) + littleEndian(quint64(s.documentNumber), 4)
                                    + littleEndian(s.fiscalSign, 4));
    };

    switch (request.command) {
    case GetStatus: {
        // Padded with zeros or cut to 12 bytes, so the fields behind it keep their places.
        QByteArray data = s.factoryNumber.leftJustified(12, '\0', true);
        const QDate date = s.clock.date();
        const QTime time = s.clock.time();
        // The year is sent as its distance from 2000: 2024 goes as 24.
        data += byte(date.year() - 2000) + byte(date.month()) + byte(date.day()) + byte(time.hour())
                + byte(time.minute());
        data += byte(s.fatalErrors ? 1 : 0) + byte(s.printerStatus) + byte(s.fiscalStoragePresent ? 1 : 0)
                + byte(s.fiscalMode ? 3 : 1);
        return Reply::answer(0, data);
    }
    case RomVersion:
        return Reply::answer(0, s.romVersion + '\0');
    case GetModel:
        return Reply::answer(0, s.modelName + '\0');
    case FiscalStorageStatus:
        return Reply::answer(0, byte(3) + byte(s.currentDocument) + byte(0) + byte(s.sessionOpen ? 1 : 0)
                                    + s.storageAnswerTail);
    case ConfigVersion:
        return Reply::answer(0, s.configVersion + '\0');
    case DocumentCancel:
        // The open document's lines go with it.
        if (s.currentDocument != 0)
            m_printBuffer.clear();
        // Cancelling succeeds with no document open too, and then leaves the buffered lines alone.
        s.currentDocument = 0;
        return Reply::answer(0, QByteArray());
    case SessionInfo:
        return Reply::answer(0, byte(s.sessionOpen ? 1 : 0) + littleEndian(quint64(s.sessionNumber), 2)
                                    + littleEndian(quint64(s.receiptNumber), 2));
    case BeginOpenSession:
        // This only checks; the session opens with OpenSession.
        return s.sessionOpen ? Reply::error(WrongState) : Reply::answer(0, QByteArray());
    case OpenSession:
        s.sessionOpen = true;
        s.sessionOver24Hours = false;
        ++s.sessionNumber;
        s.receiptNumber = 0;
        return documentRegistered();
    case BeginCheck:
        if (!s.sessionOpen || s.currentDocument != 0)
            return Reply::error(WrongState);
        if (s.sessionOver24Hours)
            return Reply::error(SessionOver24Hours);
        s.currentDocument = receiptDocument;
        return Reply::answer(0, QByteArray());
    case CloseCheck: {
        if (!inReceipt)
            return Reply::error(CheckIsClosed);
        // Refused before the receipt is touched, so it stays open with its lines and can be closed
        // again once the printer is ready.
        if (!printed())
            return Reply::error(PrinterNotReady);
        // Operation type, then the amount in hundredths: a sale brings cash
        // in, a return takes it out.
        const quint64 amount = number(request.data.mid(1, 5));
        // A return takes out no more than there is, as the unsigned sum would wrap round: 700 out
        // of 500 leaves 0.
        if (!request.data.isEmpty() && request.data.at(0) == char(saleOperation))
            s.cashHundredths += amount;
        else
            s.cashHundredths -= qMin(amount, s.cashHundredths);
        s.currentDocument = 0;
        ++s.receiptNumber;
        m_receipts.append(m_printBuffer);
        m_printBuffer.clear();
        return documentRegistered();
    }
    case BeginCloseSession:
        return s.sessionOpen && s.currentDocument == 0 ? Reply::answer(0, QByteArray()) : Reply::error(WrongState);
    case CloseSession:
        s.sessionOpen = false;
        s.sessionOver24Hours = false;
        return documentRegistered();
    case CheckPosition:
    case AgentData:
    case PaymentData:
        // Accepted only inside a receipt. The contents are not checked or kept in the state; tests
        // read them with dataOf().
        return inReceipt ? Reply::answer(0, QByteArray()) : Reply::error(CheckIsClosed);
    case UnsentDocuments:
        return Reply::answer(0, littleEndian(quint64(s.unsentDocuments), 2));
    case Cut:
        return Reply::answer(0, byte(s.cutStatus));
    case AddToBuffer:
        // TLV 39999: tag, length, two attribute bytes, the text.
        if (s.bufferRoom == 0)
            return Reply::error(PrinterNotReady);
        // A negative room has no limit. Printing gives no room back; only a changed or exchanged
        // state does.
        if (s.bufferRoom > 0)
            --s.bufferRoom;
        m_bufferedLines.append(request.data.mid(6));
        // The first list is a log that lasts until clearLog(); this one is the paper's next
        // content and is emptied by printing, cancelling or a power loss.
        m_printBuffer.append(request.data.mid(6));
        return Reply::answer(0, QByteArray());
    case PrintBuffer:
        if (s.currentDocument != 0)
            return Reply::error(WrongState);
        // On failure the lines stay buffered, so a later PrintBuffer prints them.
        if (!printed())
            return Reply::error(PrinterNotReady);
        m_printouts.append(m_printBuffer);
        m_printBuffer.clear();
        return Reply::answer(0, QByteArray());
    case SessionReport:
        if (!s.sessionOpen || s.currentDocument != 0)
            return Reply::error(WrongState);
        return Reply::answer(0, QByteArray());
    case PrinterSettings:
        return Reply::answer(0, QByteArray());
    case TotalSumm:
        // Two five-byte sums, of which only the first is kept: 12000 hundredths go as E0 2E 00 00
        // 00, followed by five zeros.
        return Reply::answer(0, littleEndian(s.cashHundredths, 5) + littleEndian(0, 5));
    default:
        return Reply::error(UnknownCommand);
    }
}
