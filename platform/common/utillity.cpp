/*
 * Gathers helpers for files, machine identity, money, masking and payment hashes. Amount texts are
 * all built from whole cents: toCents() rounds, toPlainAmountText() writes the digits,
 * toAmountText() adds the group spaces and currencyToString() the sign or code. The hash overloads
 * all end in PaymentHash::make(), and the checks recompute the hash and compare it with the one
 * stored in the payment. Masking changes the payment it is given, which matters to anyone who
 * checks the hash afterwards.
 */
#include <common/utillity.h>

#include "numberwords.h"
#include "paymenthash.h"

#include <common/clock.h>
#include <common/typedamount.h>

#include <logging/logger.h>
#include <logging/logmessage.h>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>

#include <cmath>

namespace {

// Parts the thousands of a shown amount, never breaking a line.
const QChar noBreakSpace(0x00a0);

// QT_TRANSLATE_NOOP only marks the code for lupdate; the translation itself takes place in
// currencyToString(), so it follows the current language.
struct Currency {
    int id;
    const char *code;
    const char *symbol;   // UTF-8; empty when the currency has none of its own
};

// The code is shown in the operator's language ("руб." for RUB).
const Currency currencies[] = {
    {643, QT_TRANSLATE_NOOP("Utillity", "RUB"), "₽"}, {810, QT_TRANSLATE_NOOP("Utillity", "RUR"), "₽"},
    {840, QT_TRANSLATE_NOOP("Utillity", "USD"), "$"}, {978, QT_TRANSLATE_NOOP("Utillity", "EUR"), "€"},
    {972, QT_TRANSLATE_NOOP("Utillity", "TJS"), ""}, {860, QT_TRANSLATE_NOOP("Utillity", "UZS"), ""},
    {398, QT_TRANSLATE_NOOP("Utillity", "KZT"), "₸"}, {417, QT_TRANSLATE_NOOP("Utillity", "KGS"), ""},
    {933, QT_TRANSLATE_NOOP("Utillity", "BYN"), ""}, {980, QT_TRANSLATE_NOOP("Utillity", "UAH"), "₴"},
    {51, QT_TRANSLATE_NOOP("Utillity", "AMD"), "֏"}, {944, QT_TRANSLATE_NOOP("Utillity", "AZN"), "₼"},
    {981, QT_TRANSLATE_NOOP("Utillity", "GEL"), "₾"}, {498, QT_TRANSLATE_NOOP("Utillity", "MDL"), ""},
    {156, QT_TRANSLATE_NOOP("Utillity", "CNY"), "¥"}, {949, QT_TRANSLATE_NOOP("Utillity", "TRY"), "₺"},
    {826, QT_TRANSLATE_NOOP("Utillity", "GBP"), "£"},
};

// Points into the constant table, so the caller does not own it; null for an unknown number.
const Currency *findCurrency(int id)
{
    for (const Currency &currency : currencies) {
        if (currency.id == id)
            return &currency;
    }
    return nullptr;
}

// This overload and the next reduce both field types to the same parts, in list order, so that a
// payment and its found form can give the same hash.
QList<PaymentHash::FieldPart> fieldParts(const FieldList &fields)
{
    QList<PaymentHash::FieldPart> parts;
    for (const Field &field : fields)
        parts.append({field.name, field.type, field.value});
    return parts;
}

QList<PaymentHash::FieldPart> fieldParts(const FieldShortInfoList &fields)
{
    QList<PaymentHash::FieldPart> parts;
    for (const FieldShortInfo &field : fields)
        parts.append({field.name, field.type, field.value});
    return parts;
}

} // namespace

QString Utillity::getWritablePath()
{
    const QString home = qEnvironmentVariable("TELLARY_HOME");
    QString path = home.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::AppDataLocation)
                                  : QDir(home).absolutePath();
    // cleanPath() drops a trailing slash except on the root, so the slash is added back only where
    // missing: "/srv/data/" becomes "/srv/data" and then "/srv/data/" again. Callers append folder
    // names directly and rely on it.
    path = QDir::cleanPath(path);
    if (!path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

bool Utillity::createDir(const QString &path)
{
    return QDir().mkpath(path);
}

bool Utillity::removeDirRecursively(const QString &path)
{
    QDir dir(path);
    // A folder that is already gone counts as removed.
    if (!dir.exists())
        return true;
    return dir.removeRecursively();
}

void Utillity::shareFile(const QString &)
{
    // Deliberately nothing: the files stay readable by their owner only.
}

QString Utillity::getBase64FromFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromLatin1(file.readAll().toBase64());
}

QString Utillity::getProviderIcon(const QString &providerId)
{
    // The id becomes part of a path, so it is checked before any lookup. An empty id is an
    // ordinary case and is not logged.
    if (!isSafeFileId(providerId)) {
        if (!providerId.isEmpty()) {
            Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))
                ->warn(Log4Qt::logMessage(Q_FUNC_INFO, QStringLiteral("Refused logo of provider id '%1'").arg(providerId)));
        }
        return QString();
    }
    const QDir logos(getWritablePath() + QStringLiteral("logos"));
    const QString png = logos.filePath(providerId + QStringLiteral(".png"));
    if (QFileInfo::exists(png))
        return png;
    // Without a PNG, the first match by name is taken, which keeps the choice the same between
    // calls. The id check admits no wildcard characters, so the id stands for itself in this
    // filter.
    const QStringList others = logos.entryList({providerId + QStringLiteral(".*")}, QDir::Files, QDir::Name);
    return others.isEmpty() ? QString() : logos.filePath(others.first());
}

bool Utillity::isSafeFileId(const QString &id)
{
    static const QRegularExpression safe(QStringLiteral("^[A-Za-z0-9_.-]+$"));
    // The pattern allows dots, so the two names that mean folders are excluded separately.
    return id != QLatin1String(".") && id != QLatin1String("..") && safe.match(id).hasMatch();
}

bool Utillity::isWebAddress(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty()
        && (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

bool Utillity::convertImagesToPDF(const QStringList &images, const QString &pdfPath)
{
    // Images are loaded before the writer exists, so a list with no readable image leaves no PDF
    // behind. All pages are held in memory until the end.
    QList<QImage> pages;
    for (const QString &path : images) {
        QImage image(path);
        if (!image.isNull())
            pages.append(image);
    }
    if (pages.isEmpty())
        return false;

    QPdfWriter writer(pdfPath);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setResolution(150);
    writer.setPageMargins(QMarginsF(10, 10, 10, 10), QPageLayout::Millimeter);
    QPainter painter;
    if (!painter.begin(&writer))
        return false;
    for (int i = 0; i < pages.size(); ++i) {
        // The writer starts on its first page; calling newPage() for it too would leave a blank
        // page in front.
        if (i > 0)
            writer.newPage();
        const QRect area = painter.viewport();
        // Fits the image to the printable area in its own proportions, enlarging small ones as
        // well: 1000 x 500 in an area 1100 wide and higher than 550 becomes 1100 x 550.
        const QSize size = pages.at(i).size().scaled(area.size(), Qt::KeepAspectRatio);
        painter.drawImage(QRect(area.topLeft(), size), pages.at(i));
    }
    return painter.end();
}

QString Utillity::getMachineKey()
{
    QByteArray id = QSysInfo::machineUniqueId();
    // Some systems report no machine id. The key then comes from the host name and changes when
    // the machine is renamed.
    if (id.isEmpty())
        id = QSysInfo::machineHostName().toUtf8();
    return QString::fromLatin1(QCryptographicHash::hash(id, QCryptographicHash::Sha256).toHex().left(32));
}

QString Utillity::getTimeZone()
{
    const int offset = Clock::now().offsetFromUtc();
    // The sign is written separately, so hours and minutes are taken from the absolute value:
    // -12600 seconds is 210 minutes, giving "-03:30".
    const int minutes = std::abs(offset) / 60;
    return QStringLiteral("%1%2:%3")
        .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
        .arg(minutes / 60, 2, 10, QLatin1Char('0'))
        .arg(minutes % 60, 2, 10, QLatin1Char('0'));
}

double Utillity::roundOur(double value, int digits)
{
    const double scale = std::pow(10.0, digits);
    // Round the decimal the value reads as (15 significant digits), not its
    // binary neighbour: 19.99 * 100 is 1998.9999999999998 in binary.
    const double scaled = QString::number(value * scale, 'g', 15).toDouble();
    // std::round takes halves away from zero: 1.005 at two digits scales to just under 100.5,
    // reads as 100.5, rounds to 101 and returns 1.01.
    return std::round(scaled) / scale;
}

qint64 Utillity::toCents(double amount)
{
    // Uses the same 15-digit reading as roundOur(), so 19.99 gives 1999 where a plain cast would
    // give 1998. Fifteen digits also cover the largest amount TypedAmount reads.
    return qint64(std::llround(QString::number(amount * 100.0, 'g', 15).toDouble()));
}

double Utillity::fromCents(qint64 cents)
{
    return double(cents) / 100.0;
}

QString Utillity::toAmountText(double amount)
{
    QString text = toPlainAmountText(amount);
    const int firstDigit = text.startsWith(QLatin1Char('-')) ? 1 : 0;
    // Works from the point leftwards, so an insertion never shifts a position still to come. In
    // "15000.00" the point is at 5 and a space goes in at 2. In "-150000.00" one goes in at 4, and
    // the next position, 1, is the first digit, so no space follows the minus.
    for (int at = text.indexOf(QLatin1Char('.')) - 3; at > firstDigit; at -= 3)
        text.insert(at, noBreakSpace);
    return text;
}

QString Utillity::toPlainAmountText(double amount)
{
    const qint64 cents = toCents(amount);
    const qint64 magnitude = cents < 0 ? -cents : cents;
    // The sign comes from the cents because the whole part can be zero: -0.50 is -50 cents, and
    // -50 / 100 alone would lose the minus. An amount that rounds to 0 cents shows as "0.00",
    // without a sign.
    return QStringLiteral("%1%2.%3")
        .arg(cents < 0 ? QStringLiteral("-") : QString())
        .arg(magnitude / 100)
        .arg(magnitude % 100, 2, 10, QLatin1Char('0'));
}

double Utillity::readTypedAmount(const QString &text, bool *ok)
{
    const TypedAmount typed = TypedAmount::read(text);
    // ok may be null, but then a faulty text cannot be told from a typed 0.
    if (ok)
        *ok = typed.isAmount();
    return typed.amount();
}

QString Utillity::currencyToString(int currencyId, double amount, bool withSymbol, bool withCode)
{
    QString text = toAmountText(amount);
    const Currency *currency = findCurrency(currencyId);
    // An empty symbol adds neither a sign nor the space before it.
    if (withSymbol && currency && *currency->symbol)
        text += QLatin1Char(' ') + QString::fromUtf8(currency->symbol);
    if (withCode)
        text += QLatin1Char(' ')
            + (currency ? QCoreApplication::translate("Utillity", currency->code) : QString::number(currencyId));
    return text;
}

QString Utillity::intToWords(qint64 number)
{
    return NumberWords::number(number);
}

QString Utillity::monthToWords(int month)
{
    return NumberWords::monthGenitive(month);
}

QString Utillity::getMaskedCardNumber(const QString &number)
{
    QString digits;
    for (const QChar c : number) {
        if (c.isDigit())
            digits += c;
    }
    if (digits.isEmpty())
        return QString();
    // The first six digits show only from 13 digits up; shorter numbers keep just their tail. With
    // 13 digits, 6 + 4 are shown and 3 starred, so the star count cannot fall below zero there.
    const int shown = digits.size() >= 13 ? 6 : 0;
    const int tail = qMin(4, digits.size());
    QString masked = digits.left(shown);
    masked += QString(digits.size() - shown - tail, QLatin1Char('*'));
    masked += digits.right(tail);
    return masked;
}

QString Utillity::maskedIfCardNumber(const QString &value)
{
    // 13 to 19 digits, whatever the check digit: a card typed wrong is shown
    // no more than one typed right.
    static const QRegularExpression card(QStringLiteral("^\\s*(?:\\d[ -]*){12,18}\\d\\s*$"));
    // The whole value must match: 12 to 18 digits, each with optional blanks or dashes after it,
    // and a last digit. "1234 5678 9012 3456" becomes "123456******3456", its separators dropped,
    // while an 11-digit phone number stays as it is.
    return card.match(value).hasMatch() ? getMaskedCardNumber(value) : value;
}

bool Utillity::hidesCardNumbers(const QStringList &paySchemas)
{
    return paySchemas.contains(QStringLiteral("cardtransfer"), Qt::CaseInsensitive);
}

// Overwrites the values in place. The payment hash covers the values in fields, so
// paymentHashIsTrue() has to run before this; after a field is masked, the hash no longer matches.
void Utillity::maskCardNumberForPayment(FindedPayment &payment, const QStringList &paySchemas)
{
    if (!hidesCardNumbers(paySchemas))
        return;
    for (FieldShortInfo &field : payment.fields)
        field.value = maskedIfCardNumber(field.value);
    for (FieldShortInfo &field : payment.serviceFields)
        field.value = maskedIfCardNumber(field.value);
    for (Attribute &attribute : payment.attributes)
        attribute.value = maskedIfCardNumber(attribute.value);
}

void Utillity::maskPayOutCode(FindedPayment &payment, const QStringList &paySchemas)
{
    if (!paySchemas.contains(QStringLiteral("grantmoneytransfer"), Qt::CaseInsensitive))
        return;
    for (FieldShortInfo &field : payment.fields) {
        // A fixed number of stars does not tell the length of the code, and an empty code stays
        // visibly empty. As with card numbers, check the hash before masking.
        if (field.name == QLatin1String("code") && !field.value.isEmpty())
            field.value = QStringLiteral("*****");
    }
}

QString Utillity::getPhoneDescription()
{
    return QCoreApplication::translate("Utillity", "Phone number with the country code, digits only");
}

QString Utillity::getPhoneTooltip()
{
    return QCoreApplication::translate("Utillity", "For example: 79001234567");
}

QString Utillity::getPaymentHash(qint64 ptId, const Provider &provider, double amount, double commission,
                                 qint32 userId, const QDateTime &time)
{
    // The order of the arguments differs from this function's own: the operator comes second,
    // before the provider.
    return PaymentHash::make(ptId, userId, provider.providerId, fieldParts(provider.fields), amount, commission, time);
}

QString Utillity::getPaymentHash(const Payment &payment, const QDateTime &postDate)
{
    return getPaymentHash(payment.ptId, payment.provider, payment.amount, payment.commission, payment.userId, postDate);
}

QString Utillity::getPaymentHash(const FindedPayment &payment)
{
    // The amount is hashed with the commission included, so it is added back to toPay here: 980 to
    // pay with a commission of 20 is hashed as 1000. Changing the sum on one side only would make
    // stored hashes fail.
    return PaymentHash::make(payment.ptId, payment.userId, payment.providerId, fieldParts(payment.fields),
                             payment.toPay + payment.commission, payment.commission, payment.postDate);
}

bool Utillity::paymentHashIsTrue(const Payment &payment, const QDateTime &postDate)
{
    // postDate must be the time the stored hash was made with, to the second; a different one
    // fails the check even if the payment is unchanged.
    return PaymentHash::matches(payment.hash, getPaymentHash(payment, postDate));
}

bool Utillity::paymentHashIsTrue(const FindedPayment &payment)
{
    return PaymentHash::matches(payment.hash, getPaymentHash(payment));
}
