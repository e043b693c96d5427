#pragma once

#include <logging/signedlog.h>

#include <QString>

// The receipt printing's messages: logger "DeviceCore", each written under
// the signature of the call the receipt came in by, whichever class of the
// printing writes it.
namespace PrintLog {

inline const Log4Qt::SignedLog& log()
{
    static const Log4Qt::SignedLog printing{QStringLiteral("DeviceCore")};
    return printing;
}

inline constexpr char signature[] = "void PrintService::printReceipt(const PrintablePaymentReceipt&)";

inline void info(const QString& text)
{
    log().info(signature, text);
}

inline void warn(const QString& text)
{
    log().warn(signature, text);
}

inline void error(const QString& text)
{
    log().error(signature, text);
}

} // namespace PrintLog
