#pragma once

#include <app/recordingdevices.h>

#include "printservice.h"

#include <operationflow/abstractpaymentprocess.h>

#include <QSharedPointer>
#include <QStringList>

// The receipts of a process as the operator gets them: its printReceipt goes
// to the program's print service, whose default printer is a recording
// fiscal register. Made after the process, dropped before it.
class PrintedReceipts
{
public:
    explicit PrintedReceipts(AbstractPaymentProcess* process)
        : fiscal(installDefaultPrinter<RecordingFiscal>(QStringLiteral("Register")))
    {
        connected = bool(QObject::connect(process, &AbstractPaymentProcess::printReceipt, &service,
                                          &PrintService::printReceipt));
    }
    ~PrintedReceipts()
    {
        DeviceCore::DevicesManager::instance()->setDefaultPrinter(QSharedPointer<DeviceCore::PrinterDevice>());
    }

    PrintedReceipts(const PrintedReceipts&) = delete;
    PrintedReceipts& operator=(const PrintedReceipts&) = delete;

    // The texts printed inside fiscal checks, in order.
    QStringList fiscalTexts() const { return texts(true); }
    // The texts printed outside any check (prechecks, copies), in order.
    QStringList plainTexts() const { return texts(false); }
    // The amounts registered with the fiscal checks, in order.
    QStringList registeredAmounts() const
    {
        QStringList amounts;
        for (const QString& call : fiscal->calls) {
            if (call.startsWith(QLatin1String("registration ")))
                amounts << call.section(QLatin1Char(' '), -2, -2);
        }
        return amounts;
    }

    QSharedPointer<RecordingFiscal> fiscal;
    PrintService service;
    bool connected = false;

private:
    QStringList texts(bool inCheck) const
    {
        QStringList result;
        bool open = false;
        for (const QString& call : fiscal->calls) {
            if (call.startsWith(QLatin1String("openCheck ")))
                open = true;
            else if (call == QLatin1String("closeCheck"))
                open = false;
            else if (call.startsWith(QLatin1String("printString ")) && open == inCheck)
                result << call.mid(int(qstrlen("printString ")));
        }
        return result;
    }
};
