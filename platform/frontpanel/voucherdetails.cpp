/*
 * Turns the voucher attributes of a payment into caption and text rows. Each voucher's JSON is
 * parsed and its known members are joined into one line, with missing ones left out; rows() keeps
 * the order of the attributes.
 */
#include "voucherdetails.h"

#include <QCoreApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace VoucherDetails {

namespace {

// Fixed in length, so the row does not tell how long the PIN is.
const QString maskedPin = QStringLiteral("*****");

// The member of that name in any letter case, as text.
QString member(const QJsonObject& voucher, const char* name)
{
    // Takes the first key that matches. A value that is not a string goes through QVariant, so the
    // number 100 becomes "100"; no match gives an empty string.
    for (auto it = voucher.constBegin(); it != voucher.constEnd(); ++it) {
        if (it.key().compare(QLatin1String(name), Qt::CaseInsensitive) == 0)
            return it.value().isString() ? it.value().toString() : it.value().toVariant().toString();
    }
    return QString();
}

QString shownText(const QString& json)
{
    const QJsonObject voucher = QJsonDocument::fromJson(json.toUtf8()).object();
    // Broken JSON, a JSON array and an empty object all end up as an empty object here.
    if (voucher.isEmpty())
        return QCoreApplication::translate("VoucherDetails", "The voucher cannot be read");
    QStringList parts;
    const QString face = member(voucher, "face");
    if (!face.isEmpty())
        parts << QCoreApplication::translate("VoucherDetails", "face value %1").arg(face);
    const QString serial = member(voucher, "serial");
    if (!serial.isEmpty())
        parts << QCoreApplication::translate("VoucherDetails", "serial %1").arg(serial);
    // The PIN is read only to see whether there is one; its value never enters the text.
    if (!member(voucher, "pin").isEmpty())
        parts << QCoreApplication::translate("VoucherDetails", "PIN %1").arg(maskedPin);
    return parts.join(QStringLiteral(", "));
}

} // namespace

bool isVoucher(const Attribute& attribute)
{
    return attribute.name.compare(QLatin1String("voucher"), Qt::CaseInsensitive) == 0;
}

QList<QPair<QString, QString>> rows(const FindedPayment& payment)
{
    QList<QPair<QString, QString>> shown;
    for (const Attribute& attribute : payment.attributes) {
        if (isVoucher(attribute))
            shown << qMakePair(QCoreApplication::translate("VoucherDetails", "Voucher"), shownText(attribute.value));
    }
    return shown;
}

} // namespace VoucherDetails
