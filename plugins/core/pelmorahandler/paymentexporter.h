#pragma once

#include <common/findedpayment.h>

#include <QList>
#include <QString>

class PaymentStatus;

// Writes one text file per payment that a gateway reply registers, from the
// template "../templates/ru/predprocessing.tmp", into the folder of the
// setting PaymentExportDir, in Windows-1251. Switched on by the presence of
// both; the setting and the template are read once, at construction.
class PaymentExporter
{
public:
    PaymentExporter();

    // Both the folder setting and the template text are there.
    bool isValid() const;
    // One file per payment of the statuses that the database still counts
    // as unregistered. A payment is named by its gateway id ("<id>.txt");
    // one without a gateway id by its operator and number
    // ("0_<operator>_<number>.txt"), so that it cannot replace another's file.
    void exportPayments(QList<PaymentStatus> statuses, qint32 userId);

    static QString templatePath();

private:
    QString fileName(const FindedPayment &payment) const;
    QString fill(const FindedPayment &payment) const;

    QString exportDir;
    QString templateText;
};
