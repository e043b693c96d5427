#pragma once

#include <common/findedpayment.h>

#include <QList>
#include <QPair>
#include <QString>

// The PIN vouchers of a sale as its details show them: face value and
// serial, the PIN masked as the logs mask it, never the gateway's raw text.
namespace VoucherDetails {

// Whether the attribute is a voucher the gateway sold ("voucher", any case).
bool isVoucher(const Attribute& attribute);

// Caption and text of the rows the sale's vouchers add to its details.
QList<QPair<QString, QString>> rows(const FindedPayment& payment);

} // namespace VoucherDetails
