#pragma once

#include <QString>

// Names of the KIT codes for the log and the register's error notice,
// translated in the context "QObject" with the Russian description as the
// disambiguation.
namespace KIT {

// A result code of an exchange: the register's own or an ExchangeError.
QString errorText(int code);
// The printer status byte of the status and cut answers.
QString printerStatusText(int status);
// The fiscal storage's current document type.
QString documentTypeText(int type);

} // namespace KIT
