#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

#include <common/disposablecoderesultcode.h>

// The gateway's answer to a one-time code request.
class GATEWIRE_EXPORT DisposableCodeResult : public AbstractResponseResult
{
public:
    DisposableCodeResult();

    // An absent or unknown "code" reads as the enumeration's last value.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    DisposableCodeResultCode::CodeId code;
};
