#pragma once

#include <common/common_global.h>

// Registers the library's records and enumerations with Qt's meta-type
// system under their names ("Payment", "AttributeList",
// "PaymentResultCode::CodeId"...), so that they travel through queued and
// signature-string connections. Safe to call more than once.
COMMON_EXPORT void registerCommonMetaTypes();
