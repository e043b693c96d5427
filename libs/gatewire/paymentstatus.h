#pragma once

#include <gatewire/abstractresponseresult.h>
#include <gatewire/gatewire_global.h>
#include <gatewire/paymentresult.h>
#include <gatewire/paymentstate.h>

#include <common/attribute.h>

#include <QDateTime>
#include <QString>

// The gateway's answer for one payment (check, cash-in, pay or status):
// the "payment" element. Also used as a value and copied into lists.
class GATEWIRE_EXPORT PaymentStatus : public AbstractResponseResult
{
public:
    PaymentStatus();

    // Needs only the "id" attribute; an incomplete "result" or "state"
    // child fails it and ends the reading there.
    bool init(const QDomNode& node) override;
    QString print(QString prefix) override;

    // The state text, a blank, then the result text or, when that is empty,
    // the display text of the result code. Defined here: the database
    // worker, which stores it, reads the reply types without loading this
    // library.
    QString getStateDescr() const
    {
        QString text;
        if (!state.description.isEmpty())
            text = state.description + QLatin1Char(' ');
        if (!result.description.isEmpty())
            text += result.description;
        else
            text += PaymentResultCode::getCodeDescription(result.code);
        return text;
    }

    PaymentResult result;
    qlonglong ptId;        // the workstation's number of the payment
    qlonglong serverPtId;  // the gateway's number; 0 when not sent
    QDateTime postDate;
    PaymentState state;
    AttributeList parameters;

private:
    // The element's reading; dated tells whether it gave a post date.
    bool read(const QDomNode& node, bool& dated);
};
