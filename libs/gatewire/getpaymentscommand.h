#pragma once

#include <gatewire/abstractcommand.h>
#include <gatewire/gatewire_global.h>

#include <QDate>
#include <QString>

// A list of the point's payments. A from or limit of -1, and a date of
// 1000-01-01 (or none), are not sent.
class GATEWIRE_EXPORT GetPaymentsCommand : public AbstractCommand
{
public:
    QDomElement getXML(QDomDocument& doc) override;
    QString getSign() override;

    QString field;
    QDate date;
    int from = 0;
    int limit = 0;

private:
    QString dateText() const;
};
