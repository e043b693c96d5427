#pragma once

#include <frontpanel/frontpanel_global.h>

#include <QString>

// Whether a typed text can serve as a network address of its kind. Texts are
// taken as they stand: spaces around them make them wrong.
namespace AddressCheck {

// A host name (labels of letters, digits and "-" between dots, an
// internationalized name as its ASCII form, the last label not all digits),
// an IPv4 address in four decimal parts or an IPv6 address.
FRONTPANEL_EXPORT bool isHost(const QString &text);
// An http or https address naming such a host.
FRONTPANEL_EXPORT bool isWebAddress(const QString &text);
// A web address that names a folder: it ends with "/" and has no query or
// fragment, so that file names can be appended to it.
FRONTPANEL_EXPORT bool isFolderAddress(const QString &text);
// A TCP port: decimal digits, 1 to 65535.
FRONTPANEL_EXPORT bool isPort(const QString &text);

} // namespace AddressCheck
