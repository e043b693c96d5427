#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <array>

// The byte level of the KIT protocol of the Terminal-FA register: frames,
// their CRC, the answer check and the encoders of request data. Pure
// functions, safe on any thread.
namespace KIT {

// Result codes of an exchange above the register's own 1 to 255.
enum ExchangeError {
    NoError = 0,
    CrcMismatch = 256,
    NoAnswer = 257,
    MalformedAnswer = 258
};

// Whether a result code is the register's own refusal (1 to 255), not the
// exchange's.
bool isRegisterRefusal(int error);

struct Answer
{
    // 0, the register's code (1 to 255) or an ExchangeError. A failure
    // status without an error code is a MalformedAnswer.
    int error = NoError;
    // The answer data; empty for NoAnswer and for bytes that are no frame.
    QByteArray data;
};

struct Tlv
{
    quint16 tag = 0;
    QByteArray value;
};

struct Stlv
{
    quint16 tag = 0;
    QList<Tlv> items;
};

// B6 29, big-endian length of command and data, command, data, CRC low byte first.
QByteArray buildFrame(quint8 command, const QByteArray& data);
// The length field when bytes are exactly one well-formed answer frame, else 0.
int answerDataLength(const QByteArray& bytes);
// A register error code wins over a CRC mismatch.
Answer parseAnswer(const QByteArray& bytes);
// An answer frame found in bytes received from the register.
struct FoundFrame
{
    // The whole frame with a good CRC; empty when none is there.
    QByteArray frame;
    // The count of received bytes up to the frame's end: what the frame and
    // the noise before it took.
    int end = 0;
};

// The first whole answer frame with a good CRC in bytes received: a start
// marker whose frame is incomplete or fails its CRC is line noise, and the
// search goes on from the next marker.
FoundFrame findAnswerFrame(const QByteArray& received);
// What tells best why received holds no good frame: the first frame that came
// whole (its CRC failed), else the first one as far as it came, else the bytes
// themselves (no frame start among them).
QByteArray answerFrame(const QByteArray& received);
// CRC-16/CCITT-FALSE of bytes, low byte first.
QByteArray crc16(const QByteArray& bytes);
const std::array<quint16, 256>& crcTable();

// The integer encoders cut the value toward zero first.
QByteArray encodeVln(double value);
QByteArray encodeUInt40(double value);
// A count of decimals (at most 6), then the digits as an integer, least
// significant byte first.
QByteArray encodeFvln(double value);
// Up to 8 bytes, least significant first; empty gives 0.
quint64 decodeLittleEndian(const QByteArray& bytes);

QByteArray encodeTlv(const Tlv& tlv);
QByteArray encodeStlv(const Stlv& stlv);

// Bytes exchanged with the register as its log lines write them: "B6 29 00
// 01 01 8C EF", a customer's value among them masked (Log4Qt::DeviceBytes)
// in the frames' text fields: a frame's data between its command or status
// byte and its CRC, each tagged value of it alone; never its start, length,
// command, status, tags or CRC. Bytes that are no frame are one text.
QString hexForLog(const QByteArray& bytes);

// Text for the register in code page 866, cut to limit characters when limit >= 0.
QByteArray encodeText(const QString& text, int limit = -1);
// Text from the register: Latin-1 up to the first zero byte.
QString decodeText(const QByteArray& field);

// A money amount in hundredths, rounded to the nearest cent.
qint64 toHundredths(double amount);

} // namespace KIT
