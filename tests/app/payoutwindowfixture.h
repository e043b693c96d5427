#pragma once

#include "servicesetup.h"

#include <common/abstractdb.h>
#include <common/fieldshortinfo.h>
#include <common/provider.h>

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QString>
#include <QStringList>
#include <QWidget>

// What the window tests of pay-outs share: a catalogue with the pay-out
// provider "grant" and the plain provider "water", stored pay-outs, and the
// texts a form shows.
namespace PayOutWindowFixture {

inline const QString transferNumber = QStringLiteral("771240001");

inline ProviderList catalogue()
{
    Provider grant = ServiceSetup::provider(QStringLiteral("grant"), {QStringLiteral("grantmoneytransfer")}, {30});
    for (const char* name : {"number", "code"}) {
        Field field;
        field.name = QLatin1String(name);
        field.caption = QLatin1String(name);
        field.type = QStringLiteral("text");
        grant.appendField(field);
    }
    return {grant, ServiceSetup::provider(QStringLiteral("water"), {QStringLiteral("default")}, {10})};
}

// A pay-out of the amount for transfer 771240001 to Petrov Ivan Sergeevich,
// by that pay-out provider, checked and sent to the gateway, then in that
// state with that error; its number, -1 when it was not stored.
inline qlonglong storePayOut(AbstractDb* db, qint32 userId, const QString& amount, PaymentStateCode::CodeId state,
                             const QString& error = QString(), const QString& providerId = QStringLiteral("grant"))
{
    Provider provider = db->getProvider(providerId, userId);
    provider.setFieldValue(QStringLiteral("number"), transferNumber);
    provider.setFieldValue(QStringLiteral("code"), QStringLiteral("482913"));
    // What the pay-out keeps of the transfer for its order.
    FieldShortInfoList kept;
    const QList<QPair<QString, QString>> values{{QStringLiteral("amount"), amount},
                                                {QStringLiteral("recipientLname"), QStringLiteral("Petrov")},
                                                {QStringLiteral("recipientFname"), QStringLiteral("Ivan")},
                                                {QStringLiteral("recipientMname"), QStringLiteral("Sergeevich")},
                                                {QStringLiteral("recipientDocumentType"), QStringLiteral("Passport")},
                                                {QStringLiteral("recipientDocumentNumber"), QStringLiteral("4510 123456")}};
    for (const auto& value : values) {
        FieldShortInfo field;
        field.name = value.first;
        field.value = value.second;
        field.type = QStringLiteral("text");
        kept << field;
    }
    kept.first().caption = QStringLiteral("Transfer amount");
    const qlonglong ptId = db->addPayment(provider, kept, 0, 0, userId, false, PaymentStateCode::PsPrepared,
                                          PaymentResultCode::Success, true, QString(), 0, 0);
    const PaymentResultCode::CodeId result =
        error.isEmpty() ? PaymentResultCode::Success : PaymentResultCode::RequestFailed;
    if (ptId <= 0 || !db->resetOnlyCheck(ptId, userId, false) || !db->changePaymentState(ptId, state, result, error, userId))
        return -1;
    return ptId;
}

// The program's folder "app" under the writable folder, and the cash-out
// order's template where the scheme finds it from there.
inline bool installOrderTemplate(const QString& home)
{
    QDir folder(home);
    return folder.mkpath(QStringLiteral("app")) && folder.mkpath(QStringLiteral("templates/ru"))
           && QFile::copy(QStringLiteral(TELLARY_TEMPLATES "/ru/rko_template.html"),
                          folder.filePath(QStringLiteral("templates/ru/rko_template.html")));
}

inline QStringList labelTexts(const QWidget* widget)
{
    QStringList texts;
    for (const QLabel* label : widget->findChildren<QLabel*>())
        texts << label->text();
    return texts;
}

} // namespace PayOutWindowFixture
