#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMetaType>
#include <QMutex>
#include <QQueue>

#include <atomic>
#include <functional>
#include <thread>

class PtyPair;

// A Terminal-FA register on the master side of a pty pair, built from the
// protocol as the register speaks it (its own frame and CRC code, so that it
// checks the driver rather than repeats it). It reads KIT request frames,
// checks their CRC and answers each one, in order, as a serial register does:
// by the next scripted reply of that command when there is one, else as a
// register in the state below would. An injected fault then spoils that
// answer on its way back. Frames with a bad CRC are counted and not answered.
// Lines taken into the print buffer stay there until a printout takes them
// (a print of the buffer, or a closed receipt) or a cancel discards the open
// document that holds them; a cancel while no document is open leaves them.
// An open document stays open whatever becomes of the answers on the
// line, until it is closed or cancelled or the power goes: while it is open,
// lines taken go into its buffer, and a print of the buffer, a session report
// and a session's close are refused as the wrong state. The register counts
// the receipts of its session (what the session info tells) apart from its
// fiscal documents (what the answer of a command that registers a document
// tells): a session's opening and closing are documents, not receipts. A
// receipt opened while the print buffer holds lines takes them in: they come
// out with its close, or go with its cancel. The cash it holds grows by each
// sale closed and shrinks by each return. What it writes back in one go
// (an answer held back and the answer it came with, an answer and its
// repeat) reaches the line in one write. It tells the pty pair when it has
// handled what it read, so that a port paced by it (RecordingSerialPort::
// paceBy()) knows when nothing more comes: a lost answer, or a late one,
// then runs the driver's wait out however busy the machine.
class SimulatedKitRegister
{
public:
    // What happens on the line to the answer of one request; the request
    // itself is carried out.
    enum class Fault {
        // The answer goes back as it is: stands for the requests a later
        // fault of the same command waits behind.
        None,
        // Comes only once the driver's wait for it ran out: held back until
        // the next request of any command comes, and written just before
        // that request's answer, as a late answer reaches the request after
        // the one it belongs to.
        LateAnswer,
        // A stray byte (0xB6, a frame's first byte) just before the answer.
        StrayByte,
        // Noise holding a frame start whose frame never comes whole or right
        // just before the answer.
        MarkerInNoise,
        // The register loses power as the request comes: the request is not
        // carried out, nothing answers, and the register comes back without
        // its open document and its print buffer.
        PowerLost,
        // The answer in three pieces with short pauses between.
        AnswerInPieces,
        // No answer comes back.
        LostAnswer,
        // The answer comes back with a damaged CRC.
        DamagedAnswer,
        // The register carries the request out and still answers with the
        // failure status, over the data of its answer.
        FailureStatus,
        // A success answer carries two bytes more than the layout the driver
        // reads, as a register of another firmware may.
        LongerAnswer
    };

    struct Request
    {
        quint8 command = 0;
        QByteArray data;
    };

    struct Burst
    {
        int pauseMsecs = 0;
        QByteArray bytes;
    };

    // Bytes written back for one request; no bursts is silence.
    struct Reply
    {
        QList<Burst> bursts;

        static Reply silence();
        static Reply bytes(const QByteArray& bytes);
        static Reply answer(quint8 status, const QByteArray& data);
        // Status 1 with the register's error code.
        static Reply error(int code);
    };

    // What the register reports; its commands change it as a register's do.
    struct State
    {
        QByteArray modelName = "TERMINAL-FA";
        QByteArray romVersion = "665";
        QByteArray configVersion = "1.2.0";
        QByteArray factoryNumber = "0009876543";
        QDateTime clock = QDateTime(QDate(2024, 3, 15), QTime(10, 42));
        bool fatalErrors = false;
        bool fiscalStoragePresent = true;
        bool fiscalMode = true;
        // 2: out of paper (the printer statuses of the status answer).
        int printerStatus = 0;
        // Printouts the paper still gives (a receipt closed, a print of the
        // buffer); -1: no end. The printout tried at 0 finds the paper out:
        // the printer then reports it, and refuses to print (64).
        int paperLeft = -1;
        int cutStatus = 0;
        bool sessionOpen = true;
        // The open session is over 24 hours old: it takes no receipt (error
        // 22) until a Z report closes it.
        bool sessionOver24Hours = false;
        int sessionNumber = 7;
        // Receipts (sales and returns) closed in the session.
        int receiptNumber = 12;
        // The last fiscal document, of any kind.
        int documentNumber = 41;
        quint32 fiscalSign = 3141592653u;
        // 0 none, 4 receipt (the fiscal storage's document types).
        int currentDocument = 0;
        // Cash the register holds: a closed sale adds its amount, a closed
        // return takes it (what the total sums tell first).
        quint64 cashHundredths = 0;
        // Lines the print buffer still takes; -1: no limit.
        int bufferRoom = -1;
        int unsentDocuments = 0;
        // Bytes the fiscal storage status answer carries after the four the
        // driver reads.
        QByteArray storageAnswerTail;
    };

    explicit SimulatedKitRegister(PtyPair& pty);
    ~SimulatedKitRegister();

    State state() const;
    void changeState(const std::function<void(State&)>& change);
    // Another register takes the line in this one's place: with its own
    // state and print buffer, and without the answers this one held back.
    void exchangeRegister(const State& state, const QList<QByteArray>& bufferLines = {});
    // The next request of that command gets this reply; later ones the next.
    void script(quint8 command, const Reply& reply);
    // The answer to the next request of that command meets the fault; later
    // ones the next.
    void injectFault(quint8 command, Fault fault);
    // The answer to the next request of that command, whatever became of it
    // on the line, is held back while the register answers the requests
    // after it, and written just before the answer to the count-th of them
    // of command releasedBy: a late answer that comes after the answers of
    // later requests.
    void holdAnswer(quint8 command, quint8 releasedBy, int count);
    // The answer to the next request of that command is held back until
    // answerHeldNow() writes it.
    void holdAnswer(quint8 command);
    // Writes the answers held back for it now, while the driver waits for
    // none: late answers that come between requests. Returns once they wait
    // on the driver's side.
    void answerHeldNow();
    // The answer to the next request of that command goes back as it is,
    // and once more just before the answer to the count-th request after it
    // of command repeatedBefore: a register that answers twice.
    void repeatAnswer(quint8 command, quint8 repeatedBefore, int count);
    // Bytes on the line now, as noise; returns once they wait on the
    // driver's side.
    void writeNoise(const QByteArray& bytes);
    // A silent register is off line: it logs requests, carries none out and
    // never answers.
    void setSilent(bool silent);

    QList<Request> requests() const;
    QList<quint8> commands() const;
    // The requests of that command, in order.
    QList<QByteArray> dataOf(quint8 command) const;
    // Every line taken into the print buffer, without its attribute bytes.
    QList<QByteArray> bufferedLines() const;
    // The lines each closed receipt printed, in order.
    QList<QList<QByteArray>> receipts() const;
    // The lines each print of the buffer put on paper, in order; an empty
    // list is a blank slip.
    QList<QList<QByteArray>> printouts() const;
    int badFrames() const;
    // Answers held back and not written yet, and holds for requests still
    // to come.
    int answersHeldBack() const;
    // Forgets the requests, lines, receipts and printouts so far.
    void clearLog();
    // Waits until that many requests came (or msecs passed).
    bool waitForRequests(int count, int msecs) const;

    // A frame as the register writes it: B6 29, length, status, data, CRC.
    static QByteArray frame(quint8 status, const QByteArray& data);
    // The size of the whole frame the bytes begin with; 0 when they begin
    // with none.
    static int frameSize(const QByteArray& bytes);
    // The command of a request frame.
    static quint8 commandOf(const QByteArray& request);
    // CRC-16/CCITT-FALSE, computed bit by bit, low byte first.
    static QByteArray crc(const QByteArray& bytes);
    // The tagged values of request data by tag, those inside an item (tag
    // 1059) included.
    static QHash<quint16, QByteArray> tagged(const QByteArray& data);
    // A number written least significant byte first.
    static quint64 number(const QByteArray& littleEndian);

private:
    void run();
    void takeFrames(QByteArray& pending);
    // Takes the next whole request with a good CRC out of pending; false
    // when none came whole yet.
    bool nextRequest(QByteArray& pending, Request& request);
    // Writes a reply as the register does: the bytes between pauses in one
    // go.
    void writeReply(const Reply& reply);
    Reply replyTo(const Request& request);
    Reply answerAsRegister(const Request& request);
    Reply spoiled(const Reply& reply, Fault fault);
    // The answers held back that a request of that command releases, in the
    // order they were held.
    QByteArray takeReleasedAnswers(quint8 command);
    void losePower();
    void writeAndWait(const QByteArray& bytes);

    PtyPair& m_pty;
    mutable QMutex m_mutex;
    State m_state;
    QHash<quint8, QQueue<Reply>> m_script;
    QHash<quint8, QQueue<Fault>> m_faults;
    bool m_silent = false;
    QList<Request> m_requests;
    QList<QByteArray> m_bufferedLines;
    // Lines in the print buffer now.
    QList<QByteArray> m_printBuffer;
    QList<QList<QByteArray>> m_receipts;
    QList<QList<QByteArray>> m_printouts;
    // An answer held back until a later request comes.
    struct HeldAnswer
    {
        QByteArray bytes;
        // The command whose requests release it; -1: any; -2: none, only
        // answerHeldNow().
        int releasedBy = -1;
        // Requests of that command still to come before it is written.
        int requestsLeft = 1;
    };
    QList<HeldAnswer> m_heldAnswers;
    // The holds of the next requests of a command, their bytes still empty.
    QHash<quint8, QQueue<HeldAnswer>> m_holds;
    // The repeats of the answers to the next requests of a command, their
    // bytes still empty.
    QHash<quint8, QQueue<HeldAnswer>> m_repeats;
    int m_badFrames = 0;
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

Q_DECLARE_METATYPE(SimulatedKitRegister::Reply)
Q_DECLARE_METATYPE(SimulatedKitRegister::Fault)
