#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>

// The highest payment number the gateway knows for the operator.
class GATEWIRE_EXPORT MaxIdResult : public AbstractResponseResult
{
public:
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    qlonglong maxId = 0;
};
