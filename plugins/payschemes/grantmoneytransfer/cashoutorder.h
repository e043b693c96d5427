#pragma once

#include "moneytransferinfo.h"

#include <QDate>
#include <QString>

// The cash-out order of a paid-out transfer: an HTML template with
// "%%name%%" placeholders (letter case ignored) filled in one pass. Every
// value is HTML-escaped, and text a value brings in is never taken for a
// placeholder, so what the gateway says of the recipient shows as written.
namespace CashOutOrder {

// The point's requisites from the settings.
struct Requisites
{
    QString dealerName;
    QString okpo;
    QString directorFunction;
    QString directorName;
    QString accountantName;
};

// The template filled for the transfer paid out on postDate; description is
// the order's purpose as the operator reads it.
QString fill(const QString& templateText, const MoneyTransferInfo& transfer, const QDate& postDate,
             const QString& description, const Requisites& requisites);

} // namespace CashOutOrder
