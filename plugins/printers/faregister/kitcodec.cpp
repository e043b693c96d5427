#include "kitcodec.h"

#include <common/utillity.h>
#include <logging/devicebytes.h>

#include <QTextCodec>

#include <cmath>

namespace KIT {

namespace {

constexpr char frameStart0 = char(0xB6);
constexpr char frameStart1 = char(0x29);
// Start bytes, length field and status, then two CRC bytes.
constexpr int frameOverhead = 6;
constexpr int minimumAnswerSize = 7;
constexpr int statusFailed = 1;
// Start bytes, length field and the command or status before a frame's data.
constexpr int frameHeaderSize = 5;
constexpr int crcSize = 2;
// A tag and the length of its value before each tagged value.
constexpr int tagHeaderSize = 4;

std::array<quint16, 256> makeCrcTable()
{
    std::array<quint16, 256> table{};
    for (int i = 0; i < 256; ++i) {
        quint16 crc = 0;
        quint16 value = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit) {
            if ((crc ^ value) & 0x8000)
                crc = quint16((crc << 1) ^ 0x1021);
            else
                crc = quint16(crc << 1);
            value = quint16(value << 1);
        }
        table[size_t(i)] = crc;
    }
    return table;
}

quint16 crcValue(const QByteArray& bytes)
{
    const std::array<quint16, 256>& table = crcTable();
    quint16 crc = 0xFFFF;
    for (const char byte : bytes)
        crc = quint16((crc << 8) ^ table[((crc >> 8) ^ quint8(byte)) & 0xFF]);
    return crc;
}

QByteArray littleEndian(quint64 value, int size)
{
    QByteArray bytes;
    for (int i = 0; i < size; ++i)
        bytes.append(char((value >> (8 * i)) & 0xFF));
    return bytes;
}

// The bytes of value, least significant first, until the rest is zero.
QByteArray significantBytes(quint64 value)
{
    QByteArray bytes;
    while (value != 0) {
        bytes.append(char(value & 0xFF));
        value >>= 8;
    }
    return bytes;
}

int nextFrameStart(const QByteArray& received, int from)
{
    return received.indexOf(QByteArray(1, frameStart0) + frameStart1, from);
}

// The frame that starts at a frame start: as long as its length field says,
// or as far as it came.
QByteArray frameAt(const QByteArray& received, int start)
{
    const QByteArray frame = received.mid(start);
    if (frame.size() < 4)
        return frame;
    const int length = (quint8(frame.at(2)) << 8) | quint8(frame.at(3));
    return frame.left(length + frameOverhead);
}

// A frame of its full length, with at least the status byte.
bool isWhole(const QByteArray& frame)
{
    if (frame.size() < minimumAnswerSize)
        return false;
    const int length = (quint8(frame.at(2)) << 8) | quint8(frame.at(3));
    return frame.size() == length + frameOverhead;
}

quint64 truncated(double value)
{
    return quint64(qint64(std::trunc(value)));
}

int littleEndian16(const QByteArray& bytes, int at)
{
    return quint8(bytes.at(at)) | (quint8(bytes.at(at + 1)) << 8);
}

// The fiscal data tags and the register's own.
bool isTag(int tag)
{
    return (tag >= 1000 && tag < 3000) || (tag >= 30000 && tag < 40000);
}

// The values of bytes[from, to) when they are tagged values and nothing
// else, a list of them within one (a receipt's item) read down to its
// values; false when they are not.
bool addTaggedValues(const QByteArray& bytes, int from, int to, Log4Qt::DeviceBytes::Texts& texts)
{
    Log4Qt::DeviceBytes::Texts values;
    for (int at = from; at < to;) {
        if (to - at < tagHeaderSize || !isTag(littleEndian16(bytes, at)))
            return false;
        const int start = at + tagHeaderSize;
        const int end = start + littleEndian16(bytes, at + 2);
        if (end > to)
            return false;
        if (!addTaggedValues(bytes, start, end, values))
            values.append({start, end - start});
        at = end;
    }
    texts << values;
    return from < to;
}

// The text fields of the bytes: of each frame, whole or as far as it came,
// its data; the bytes that are no frame are one text.
Log4Qt::DeviceBytes::Texts textFields(const QByteArray& bytes)
{
    Log4Qt::DeviceBytes::Texts texts;
    int at = 0;
    while (at < bytes.size()) {
        const int start = nextFrameStart(bytes, at);
        if (start != at) {
            const int end = start < 0 ? bytes.size() : start;
            texts.append({at, end - at});
            at = end;
            continue;
        }
        QByteArray frame = frameAt(bytes, at);
        const bool whole = isWhole(frame);
        // A frame cut short ends where the next one starts.
        const int next = nextFrameStart(bytes, at + 1);
        if (!whole && next >= 0 && next < at + frame.size())
            frame.truncate(next - at);
        const int dataStart = at + frameHeaderSize;
        const int dataEnd = at + frame.size() - (whole ? crcSize : 0);
        if (dataEnd > dataStart && !addTaggedValues(bytes, dataStart, dataEnd, texts))
            texts.append({dataStart, dataEnd - dataStart});
        at += frame.size();
    }
    return texts;
}

} // namespace

bool isRegisterRefusal(int error)
{
    return error > NoError && error < CrcMismatch;
}

QByteArray buildFrame(quint8 command, const QByteArray& data)
{
    const int length = 1 + data.size();
    QByteArray frame;
    frame.reserve(length + frameOverhead);
    frame.append(frameStart0);
    frame.append(frameStart1);
    frame.append(char((length >> 8) & 0xFF));
    frame.append(char(length & 0xFF));
    frame.append(char(command));
    frame.append(data);
    frame.append(crc16(frame.mid(2)));
    return frame;
}

int answerDataLength(const QByteArray& bytes)
{
    if (bytes.size() < minimumAnswerSize)
        return 0;
    const int length = (quint8(bytes.at(2)) << 8) | quint8(bytes.at(3));
    const bool wellFormed = bytes.size() == length + frameOverhead && bytes.at(0) == frameStart0
                            && bytes.at(1) == frameStart1;
    return wellFormed ? length : 0;
}

Answer parseAnswer(const QByteArray& bytes)
{
    Answer answer;
    if (bytes.isEmpty()) {
        answer.error = NoAnswer;
        return answer;
    }
    const int length = answerDataLength(bytes);
    if (length == 0) {
        answer.error = MalformedAnswer;
        return answer;
    }

    answer.data = bytes.mid(5, bytes.size() - minimumAnswerSize);
    if (quint8(bytes.at(4)) == statusFailed) {
        const int code = answer.data.isEmpty() ? NoError : quint8(answer.data.at(0));
        // A failure never reads as success, whatever its data lacks.
        answer.error = code == NoError ? MalformedAnswer : code;
    }
    if (crc16(bytes.mid(2, length + 2)) != bytes.right(2) && answer.error == NoError)
        answer.error = CrcMismatch;
    return answer;
}

FoundFrame findAnswerFrame(const QByteArray& received)
{
    for (int at = nextFrameStart(received, 0); at >= 0; at = nextFrameStart(received, at + 1)) {
        const QByteArray frame = frameAt(received, at);
        if (isWhole(frame) && crc16(frame.mid(2, frame.size() - 4)) == frame.right(2))
            return {frame, at + frame.size()};
    }
    return {};
}

QByteArray answerFrame(const QByteArray& received)
{
    const int first = nextFrameStart(received, 0);
    if (first < 0)
        return received;
    for (int at = first; at >= 0; at = nextFrameStart(received, at + 1)) {
        const QByteArray frame = frameAt(received, at);
        if (isWhole(frame))
            return frame;
    }
    return frameAt(received, first);
}

QByteArray crc16(const QByteArray& bytes)
{
    return littleEndian(crcValue(bytes), 2);
}

const std::array<quint16, 256>& crcTable()
{
    static const std::array<quint16, 256> table = makeCrcTable();
    return table;
}

QByteArray encodeVln(double value)
{
    const quint64 integer = truncated(value);
    return integer == 0 ? QByteArray(1, '\0') : significantBytes(integer);
}

QByteArray encodeUInt40(double value)
{
    return littleEndian(truncated(value), 5);
}

QByteArray encodeFvln(double value)
{
    QString text = QString::number(value, 'f', 6);
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    const int point = text.indexOf(QLatin1Char('.'));
    const int decimals = point < 0 ? 0 : text.size() - point - 1;
    if (point >= 0)
        text.remove(point, 1);
    QByteArray bytes(1, char(decimals));
    bytes.append(significantBytes(quint64(text.toLongLong())));
    return bytes;
}

quint64 decodeLittleEndian(const QByteArray& bytes)
{
    quint64 value = 0;
    const int size = qMin(bytes.size(), 8);
    for (int i = 0; i < size; ++i)
        value |= quint64(quint8(bytes.at(i))) << (8 * i);
    return value;
}

QByteArray encodeTlv(const Tlv& tlv)
{
    QByteArray bytes = littleEndian(tlv.tag, 2);
    bytes.append(littleEndian(quint64(tlv.value.size()), 2));
    bytes.append(tlv.value);
    return bytes;
}

QByteArray encodeStlv(const Stlv& stlv)
{
    QByteArray items;
    for (const Tlv& item : stlv.items)
        items.append(encodeTlv(item));
    QByteArray bytes = littleEndian(stlv.tag, 2);
    bytes.append(littleEndian(quint64(items.size()), 2));
    bytes.append(items);
    return bytes;
}

QString hexForLog(const QByteArray& bytes)
{
    return Log4Qt::DeviceBytes::hex(bytes, textFields(bytes));
}

QByteArray encodeText(const QString& text, int limit)
{
    static QTextCodec* const codec = QTextCodec::codecForName("IBM 866");
    return codec->fromUnicode(limit >= 0 ? text.left(limit) : text);
}

QString decodeText(const QByteArray& field)
{
    const int end = field.indexOf('\0');
    return QString::fromLatin1(end < 0 ? field : field.left(end));
}

qint64 toHundredths(double amount)
{
    return Utillity::toCents(amount);
}

} // namespace KIT
