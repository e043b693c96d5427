/*
 * Turns device bytes into hexadecimal text in two passes: the first sets a flag for each byte that
 * belongs to a customer's value, the second prints the bytes and puts stars where a flag is set.
 * Flags are only ever set, so a byte hidden under one code page stays hidden whatever the other
 * reads.
 */
#include "devicebytes.h"

#include "personaldata.h"

#include <QTextCodec>

#include <vector>

namespace Log4Qt {

namespace {

const QByteArray hiddenByte("**");

// Marks the bytes of the text that belong to a customer's value, read in
// each code page the devices write in.
void markCustomersBytes(const QByteArray &bytes, const DeviceBytes::Text &text, std::vector<bool> &hidden)
{
    static QTextCodec *const codePages[] = {QTextCodec::codecForName("IBM 866"),
                                            QTextCodec::codecForName("Windows-1251")};
    const QByteArray field = bytes.mid(text.start, text.length);
    for (QTextCodec *codec : codePages) {
        const QString read = codec ? codec->toUnicode(field) : QString();
        // A character a byte: the masked text tells which bytes to hide.
        if (read.size() != field.size())
            continue;
        // The comparison goes by position, so it needs a masked text as long as the one read.
        const QString masked = PersonalData::mask(read);
        for (int i = 0; i < read.size(); ++i) {
            if (masked.at(i) != read.at(i))
                hidden[std::size_t(text.start + i)] = true;
        }
    }
}

} // namespace

QString DeviceBytes::hex(const QByteArray &bytes)
{
    return hex(bytes, {Text{0, bytes.size()}});
}

QString DeviceBytes::hex(const QByteArray &bytes, const Texts &texts)
{
    std::vector<bool> hidden(static_cast<std::size_t>(bytes.size()), false);
    for (const Text &text : texts) {
        // A text reaching outside the bytes is skipped whole, not cut: start 4 with length 3 needs
        // at least 7 bytes.
        if (text.start >= 0 && text.length > 0 && text.start + text.length <= bytes.size())
            markCustomersBytes(bytes, text, hidden);
    }
    QByteArray shown;
    shown.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            shown += ' ';
        shown += hidden[std::size_t(i)] ? hiddenByte : bytes.mid(i, 1).toHex().toUpper();
    }
    return QString::fromLatin1(shown);
}

QString DeviceBytes::summary(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("0 bytes");
    // The whole is masked before the cut, so a first byte inside a value shows as "**".
    return QStringLiteral("%1 bytes, code 0x%2").arg(bytes.size()).arg(hex(bytes).left(2));
}

} // namespace Log4Qt
