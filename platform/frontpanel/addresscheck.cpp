/*
 * Decides whether typed text is a host, a web address, a folder address or a port, without any
 * network lookup. The checks build on each other: isFolderAddress() needs isWebAddress(), which
 * cuts host and port out of the text and hands them to the host checks and isPort().
 */
#include "addresscheck.h"

#include <QRegularExpression>
#include <QUrl>

namespace AddressCheck {

namespace {

bool isIpv4Address(const QString &text)
{
    static const QRegularExpression quad(
        QStringLiteral("^([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})\\.([0-9]{1,3})$"));
    const QRegularExpressionMatch match = quad.match(text);
    if (!match.hasMatch())
        return false;
    for (int part = 1; part <= 4; ++part) {
        if (match.captured(part).toInt() > 255)
            return false;
    }
    return true;
}

bool isIpv6Address(const QString &text)
{
    // Brackets belong to the web address form; isWebAddress() strips them before it calls this.
    if (!text.contains(QLatin1Char(':')) || text.contains(QLatin1Char('[')))
        return false;
    // QUrl reads a host with ":" as an IPv6 address and refuses a malformed one.
    QUrl url;
    url.setHost(text, QUrl::StrictMode);
    return url.isValid() && !url.host().isEmpty();
}

bool isHostName(const QString &text)
{
    static const QRegularExpression label(QStringLiteral("^[A-Za-z0-9](?:[A-Za-z0-9-]{0,61}[A-Za-z0-9])?$"));
    static const QRegularExpression digits(QStringLiteral("^[0-9]+$"));
    if (text.isEmpty())
        return false;
    const QString ascii = QString::fromLatin1(QUrl::toAce(text));
    // Both the total length and the labels are checked on the ASCII form, which is empty when the
    // name cannot be converted.
    if (ascii.isEmpty() || ascii.size() > 253)
        return false;
    const QStringList labels = ascii.split(QLatin1Char('.'));
    for (const QString &part : labels) {
        if (!label.match(part).hasMatch())
            return false;
    }
    // "10.0.1" is a short IPv4 form to some programs and a name to others.
    return !digits.match(labels.last()).hasMatch();
}

bool hasSpace(const QString &text)
{
    for (const QChar c : text) {
        if (c.isSpace())
            return true;
    }
    return false;
}

} // namespace

bool isHost(const QString &text)
{
    return isIpv4Address(text) || isIpv6Address(text) || isHostName(text);
}

bool isWebAddress(const QString &text)
{
    // The host as typed: QUrl would read "10.0.1" as 10.0.0.1.
    static const QRegularExpression start(
        QStringLiteral("^https?://(?:[^/?#@]*@)?(?:\\[([^\\]]*)\\]|([^/?#:\\[\\]]*))(?::([0-9]*))?(?:[/?#]|$)"),
        QRegularExpression::CaseInsensitiveOption);
    if (hasSpace(text) || !QUrl(text, QUrl::StrictMode).isValid())
        return false;
    const QRegularExpressionMatch match = start.match(text);
    if (!match.hasMatch())
        return false;
    if (match.capturedStart(3) >= 0 && !isPort(match.captured(3)))
        return false;
    return match.capturedLength(1) > 0 ? isIpv6Address(match.captured(1)) : isHost(match.captured(2));
}

bool isFolderAddress(const QString &text)
{
    if (!isWebAddress(text) || !text.endsWith(QLatin1Char('/')))
        return false;
    const QUrl url(text, QUrl::StrictMode);
    return !url.hasQuery() && !url.hasFragment();
}

bool isPort(const QString &text)
{
    static const QRegularExpression digits(QStringLiteral("^[0-9]{1,5}$"));
    // At most five digits reach toInt(), so it cannot overflow; 0 and 70000 fail the range.
    return digits.match(text).hasMatch() && text.toInt() >= 1 && text.toInt() <= 65535;
}

} // namespace AddressCheck
