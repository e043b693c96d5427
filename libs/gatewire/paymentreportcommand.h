#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QDate>
#include <QString>

// The per-provider payment report of one day.
class GATEWIRE_EXPORT PaymentReportCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    QDate date;

private:
    QString dateText() const;
};
