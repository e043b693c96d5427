#pragma once

#include <common/common_global.h>

#include <QString>
#include <QUrl>

// Addresses as logs and operator messages may show them: without their
// query, which can carry access keys and a client's personal data.
namespace LoggedAddress {

// The address as text without its query.
COMMON_EXPORT QString of(const QUrl &address);

// The text with the query of the address taken out, in each spelling the
// network layer or a server may use (encoded, decoded, bare or after "?"),
// and the query of any other absolute address in it too.
COMMON_EXPORT QString scrub(const QString &text, const QUrl &address = QUrl());

} // namespace LoggedAddress
