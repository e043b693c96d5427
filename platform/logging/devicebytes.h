#pragma once

#include <logging/logging_global.h>

#include <QByteArray>
#include <QString>
#include <QVector>

namespace Log4Qt {

// A device's bytes as a log may show them: every log line of a device
// plug-in or of the port layer that writes what went to a device or came
// from it takes them from here. A customer's value among them (a receipt's
// line with the payer's name, the buyer's phone sent to a register) is
// masked as PersonalData masks a text, read in each code page the devices
// write text in (IBM 866, that of the register and the receipt printer, and
// Windows-1251; ASCII in both): each of its bytes shows as "**". What
// support needs stays readable: a frame's start and length, its command,
// tags, error code and check bytes.
class LOGGING_EXPORT DeviceBytes
{
public:
    // Where a text stands among the bytes: its first byte and how many.
    struct Text
    {
        int start = 0;
        int length = 0;
    };
    using Texts = QVector<Text>;

    // Each byte as two hexadecimal digits: "B6 29 00 21 64 2A 00 1D 00 00 00
    // ** ** **". Bytes whose layout is not known are read as one text.
    static QString hex(const QByteArray &bytes);
    // The same of bytes whose texts the caller knows (the text fields of a
    // frame): each text is read alone, and the bytes outside them (a frame's
    // header, tags, lengths and check bytes) are never read as text, so what
    // stands beside a value never decides whether it is masked.
    static QString hex(const QByteArray &bytes, const Texts &texts);
    // How many there are and the first, as hex() shows it: "17 bytes, code
    // 0x50", "0 bytes".
    static QString summary(const QByteArray &bytes);
};

} // namespace Log4Qt
