#include "devicebytes.h"

#include "personaldata.h"

#include <QTextCodec>

#include <vector>

namespace Log4Qt {

namespace {

const QByteArray hiddenByte("**");

// Which of the bytes belong to a customer's value, read as a text in each
// code page the devices write in.
std::vector<bool> customersBytes(const QByteArray &bytes)
{
    static QTextCodec *const codePages[] = {QTextCodec::codecForName("IBM 866"),
                                            QTextCodec::codecForName("Windows-1251")};
    std::vector<bool> hidden(static_cast<std::size_t>(bytes.size()), false);
    for (QTextCodec *codec : codePages) {
        const QString text = codec ? codec->toUnicode(bytes) : QString();
        // A character a byte: the masked text tells which bytes to hide.
        if (text.size() != bytes.size())
            continue;
        const QString masked = PersonalData::mask(text);
        for (int i = 0; i < text.size(); ++i) {
            if (masked.at(i) != text.at(i))
                hidden[std::size_t(i)] = true;
        }
    }
    return hidden;
}

} // namespace

QString DeviceBytes::hex(const QByteArray &bytes)
{
    const std::vector<bool> hidden = customersBytes(bytes);
    QByteArray text;
    text.reserve(bytes.size() * 3);
    for (int i = 0; i < bytes.size(); ++i) {
        if (i > 0)
            text += ' ';
        text += hidden[std::size_t(i)] ? hiddenByte : bytes.mid(i, 1).toHex().toUpper();
    }
    return QString::fromLatin1(text);
}

QString DeviceBytes::summary(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return QStringLiteral("0 bytes");
    return QStringLiteral("%1 bytes, code 0x%2").arg(bytes.size()).arg(hex(bytes).left(2));
}

} // namespace Log4Qt
