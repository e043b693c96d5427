#include "settingsfield.h"

#include <QPrinterInfo>

namespace {

SettingsField field(SettingKey::Id id, SettingsField::Kind kind, SettingsField::Page page, bool inShortForm,
                    const QString &caption)
{
    SettingsField entry;
    entry.id = id;
    entry.kind = SettingKey::isSecret(id) ? SettingsField::Secret : kind;
    entry.page = page;
    entry.inShortForm = inShortForm;
    entry.caption = caption;
    return entry;
}

SettingsField number(SettingKey::Id id, SettingsField::Page page, bool inShortForm, const QString &caption,
                     int minimum, int maximum)
{
    SettingsField entry = field(id, SettingsField::Number, page, inShortForm, caption);
    entry.minimum = minimum;
    entry.maximum = maximum;
    return entry;
}

SettingsField choice(SettingKey::Id id, SettingsField::Kind kind, SettingsField::Page page, bool inShortForm,
                     const QString &caption, const QList<QPair<QString, QString>> &choices)
{
    SettingsField entry = field(id, kind, page, inShortForm, caption);
    entry.choices = choices;
    return entry;
}

QList<QPair<QString, QString>> sameTexts(const QStringList &values)
{
    QList<QPair<QString, QString>> choices;
    for (const QString &value : values)
        choices << qMakePair(value, value);
    return choices;
}

} // namespace

QList<SettingsField> SettingsField::catalogue()
{
    using K = SettingKey;
    const QList<QPair<QString, QString>> printers = sameTexts(QStringList(QString()) + QPrinterInfo::availablePrinterNames());
    return {
        field(K::GatewayUrl, Text, Connection, true, tr("Gateway address")),
        number(K::HttpTransferTimeout, Connection, true, tr("Answer waiting time, s"), 5, 600),
        field(K::ProxyEnabled, Flag, Connection, true, tr("Use a proxy server")),
        field(K::ProxyHost, Text, Connection, true, tr("Proxy host")),
        number(K::ProxyPort, Connection, true, tr("Proxy port"), 0, 65535),
        field(K::ProxyUser, Text, Connection, true, tr("Proxy user")),
        field(K::ProxyPassword, Secret, Connection, true, tr("Proxy password")),
        field(K::UpdateUrl, Text, Connection, true, tr("Update address")),
        field(K::OfferOptionalUpdates, Flag, Connection, true, tr("Offer optional updates")),
        number(K::MainTimerInterval, Connection, false, tr("Exchange interval, ms"), 1000, 600000),

        field(K::DealerName, Text, Point, false, tr("Dealer")),
        field(K::DealerInn, Text, Point, false, tr("Dealer INN")),
        field(K::DealerOkpo, Text, Point, false, tr("Dealer OKPO")),
        field(K::OfficeAddress, Text, Point, false, tr("Office address")),
        field(K::PointAddress, Text, Point, false, tr("Point address")),
        field(K::SupportEmail, Text, Point, false, tr("Support e-mail")),
        field(K::SupportPhone, Text, Point, false, tr("Support phone")),
        field(K::DirectorPosition, Text, Point, false, tr("Director's position")),
        field(K::DirectorName, Text, Point, false, tr("Director")),
        field(K::AccountantName, Text, Point, false, tr("Accountant")),

        choice(K::SystemPrinter, OpenChoice, Printing, false, tr("System printer"), printers),
        field(K::PrintPrecheck, Flag, Printing, false, tr("Print a pre-check")),
        field(K::PrintWithoutReceiptPrinter, Flag, Printing, false,
              tr("Print on the system printer without a receipt printer")),
        field(K::UseFiscalAccessPassword, Flag, Printing, false, tr("Use the fiscal access password")),
        field(K::FiscalAccessPassword, Secret, Printing, false, tr("Fiscal access password")),
        field(K::ShtrihAccessPassword, Secret, Printing, false, tr("Shtrih-M register password")),
        field(K::AtolRegisterPassword, Secret, Printing, false, tr("ATOL register password")),
        field(K::AtolReportPassword, Secret, Printing, false, tr("ATOL report password")),
        choice(K::ScannerDriver, OpenChoice, Printing, false, tr("Scanner driver"),
               sameTexts({QString(), QStringLiteral("twainimager"), QStringLiteral("wiaimager")})),

        field(K::UpdateProvidersAtStart, Flag, Payments, false, tr("Update providers at the next start")),
        field(K::DisableNoRateProviders, Flag, Payments, false, tr("Hide providers without a currency rate")),
        field(K::PaymentExportDir, Text, Payments, false, tr("Payment export folder")),

        field(K::AgentPhone, Text, Transfers, false, tr("Agent phone")),
        field(K::AgentOperation, Text, Transfers, false, tr("Agent operation")),
        field(K::AcceptorPhone, Text, Transfers, false, tr("Acceptor phone")),
        field(K::TransferOperatorName, Text, Transfers, false, tr("Transfer operator")),
        field(K::TransferOperatorInn, Text, Transfers, false, tr("Transfer operator INN")),
        field(K::TransferOperatorAddress, Text, Transfers, false, tr("Transfer operator address")),
        field(K::TransferOperatorPhone, Text, Transfers, false, tr("Transfer operator phone")),
        field(K::SupplierPhone, Text, Transfers, false, tr("Supplier phone")),

        field(K::CounterpartyServiceUrl, Text, Services, false, tr("Check service address")),
        field(K::CounterpartyServiceKey, Secret, Services, false, tr("Check service key")),

        choice(K::InterfaceLanguage, Choice, Interface, true, tr("Language"),
               {qMakePair(QStringLiteral("Русский"), QStringLiteral("ru")),
                qMakePair(QStringLiteral("English"), QStringLiteral("en"))}),
        // The built-in skins by name; the file of another one may be typed.
        choice(K::Skin, OpenChoice, Interface, true, tr("Style sheet"),
               {qMakePair(tr("Light"), QStringLiteral(":/skins/new.qs")),
                qMakePair(tr("Dark"), QStringLiteral(":/skins/dark.qs")),
                qMakePair(tr("Flat"), QStringLiteral(":/skins/win8.qs"))}),
        field(K::VelmontDealerMarker, Text, Interface, false, tr("Velmont dealer marker")),
        field(K::VelmontLogoFile, Text, Interface, false, tr("Velmont logo file")),
        field(K::DravikDealerMarker, Text, Interface, false, tr("Dravik dealer marker")),
        field(K::DravikLogoFile, Text, Interface, false, tr("Dravik logo file")),
    };
}

QString SettingsField::pageTitle(Page page)
{
    switch (page) {
    case Connection:
        return tr("Connection");
    case Point:
        return tr("Point");
    case Printing:
        return tr("Printing");
    case Payments:
        return tr("Payments");
    case Transfers:
        return tr("Transfers");
    case Services:
        return tr("Services");
    case Interface:
        return tr("Interface");
    }
    return QString();
}
