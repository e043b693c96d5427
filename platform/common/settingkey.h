#pragma once

#include <common/common_global.h>

#include <QObject>
#include <QString>

// Identifiers of the program settings. The key names are the names the
// settings file stores them under; the numbers are fixed.
class COMMON_EXPORT SettingKey
{
    Q_GADGET
public:
    enum Id {
        DealerName = 0,
        DealerInn = 1,
        OfficeAddress = 2,
        PointAddress = 3,
        SupportEmail = 4,
        SupportPhone = 5,
        DealerOkpo = 6,
        DirectorPosition = 7,
        DirectorName = 8,
        AccountantName = 9,
        SystemPrinter = 10,
        UseFiscalAccessPassword = 11,
        FiscalAccessPassword = 12,        // secret
        GatewayUrl = 13,
        PrintPrecheck = 14,
        ScannerDriver = 15,
        PaymentExportDir = 16,
        DisableNoRateProviders = 17,
        UpdateUrl = 18,
        CounterpartyServiceKey = 19,      // secret
        CounterpartyServiceUrl = 20,
        InterfaceLanguage = 21,
        Skin = 22,
        OfferOptionalUpdates = 23,
        VelmontDealerMarker = 24,
        VelmontLogoFile = 25,
        DravikDealerMarker = 26,
        DravikLogoFile = 27,
        ProxyEnabled = 28,
        ProxyHost = 29,
        ProxyUser = 30,
        ProxyPassword = 31,               // secret
        ProxyPort = 32,
        MainTimerInterval = 33,           // milliseconds
        UpdateProvidersAtStart = 34,
        PrintWithoutReceiptPrinter = 35,
        AgentPhone = 36,
        AgentOperation = 37,
        AcceptorPhone = 38,
        TransferOperatorName = 39,
        TransferOperatorInn = 40,
        TransferOperatorAddress = 41,
        TransferOperatorPhone = 42,
        SupplierPhone = 43,
        HttpTransferTimeout = 44,         // seconds
        ShtrihAccessPassword = 45,        // secret
        AtolRegisterPassword = 46,        // secret
        AtolReportPassword = 47           // secret
    };
    Q_ENUM(Id)

    // The key name, empty for a number that names no setting.
    static QString name(Id id);
    // The setting of that key name; ok tells whether there is one.
    static Id fromName(const QString &name, bool *ok = nullptr);
    static bool isKnown(int id);
    // Secrets are never logged nor shown; they may only be replaced.
    static bool isSecret(Id id);
};
