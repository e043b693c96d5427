/*
 * Describes the settings a form edits and checks the addresses typed into it. The helpers in the
 * unnamed namespace each fill one SettingsField, all of them through field(), and catalogue()
 * lists the results page by page. For a typed value problem() is the way in: it asks fits()
 * whether the value suits the kind and answers with the text of goodValue() when it does not.
 * isChecked(), fits() and goodValue() name the same four kinds, so a new checked kind has to be
 * added to all three.
 */
#include "settingsfield.h"

#include "addresscheck.h"

#include <QPrinterInfo>

namespace {

// The other helpers go through here, so a setting that SettingKey::isSecret() names becomes Secret
// whatever kind was passed for it. Members not set here keep their defaults from the header: no
// choices, a range of 0 to 0 and an empty value allowed.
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

// The bounds only travel with the entry: fits() accepts any text for a Number, so keeping within
// them is left to the user of the entry. The exchange interval, for example, carries 1000 to
// 600000 ms, that is one second to ten minutes.
SettingsField number(SettingKey::Id id, SettingsField::Page page, bool inShortForm, const QString &caption,
                     int minimum, int maximum)
{
    SettingsField entry = field(id, SettingsField::Number, page, inShortForm, caption);
    entry.minimum = minimum;
    entry.maximum = maximum;
    return entry;
}

// Each pair in the choices holds the text shown first and the value stored second; swapping them
// would store the caption.
SettingsField choice(SettingKey::Id id, SettingsField::Kind kind, SettingsField::Page page, bool inShortForm,
                     const QString &caption, const QList<QPair<QString, QString>> &choices)
{
    SettingsField entry = field(id, kind, page, inShortForm, caption);
    entry.choices = choices;
    return entry;
}

// With needed left false an empty value passes, as for the update address; the gateway address
// passes true and may not be empty.
SettingsField address(SettingKey::Id id, SettingsField::Kind kind, SettingsField::Page page, bool inShortForm,
                      const QString &caption, bool needed = false)
{
    SettingsField entry = field(id, kind, page, inShortForm, caption);
    entry.needed = needed;
    return entry;
}

// A proxy's host and port are needed while the proxy is used.
SettingsField proxyAddress(SettingKey::Id id, SettingsField::Kind kind, const QString &caption)
{
    // The needed flag stays false, because whether the proxy is on can change while the form is
    // edited. The entry only names the setting to look at, and the caller of problem() turns its
    // state into the argument.
    SettingsField entry = field(id, kind, SettingsField::Connection, true, caption);
    entry.neededWhenOn = SettingKey::ProxyEnabled;
    return entry;
}

// For lists whose stored value is also what the user reads: "wiaimager" becomes the pair
// ("wiaimager", "wiaimager").
QList<QPair<QString, QString>> sameTexts(const QStringList &values)
{
    QList<QPair<QString, QString>> choices;
    for (const QString &value : values)
        choices << qMakePair(value, value);
    return choices;
}

} // namespace

// The list is built anew on each call, with the captions in the language installed at that moment
// and the printers present then. A list kept across a change of language keeps its old captions.
QList<SettingsField> SettingsField::catalogue()
{
    using K = SettingKey;
    // An empty entry is put first, so that the setting can be returned to no printer name; with
    // two printers installed the list has three entries.
    const QList<QPair<QString, QString>> printers = sameTexts(QStringList(QString()) + QPrinterInfo::availablePrinterNames());
    return {
        address(K::GatewayUrl, WebAddress, Connection, true, tr("Gateway address"), true),
        number(K::HttpTransferTimeout, Connection, true, tr("Answer waiting time, s"), 5, 600),
        field(K::ProxyEnabled, Flag, Connection, true, tr("Use a proxy server")),
        proxyAddress(K::ProxyHost, Host, tr("Proxy host")),
        proxyAddress(K::ProxyPort, Port, tr("Proxy port")),
        field(K::ProxyUser, Text, Connection, true, tr("Proxy user")),
        field(K::ProxyPassword, Secret, Connection, true, tr("Proxy password")),
        address(K::UpdateUrl, FolderAddress, Connection, true, tr("Update address")),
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

        address(K::CounterpartyServiceUrl, WebAddress, Services, false, tr("Check service address")),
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

// For the kinds not named here problem() returns an empty string whatever the value, even an empty
// one that is needed, since goodValue() has no text for them.
bool SettingsField::isChecked() const
{
    return kind == WebAddress || kind == FolderAddress || kind == Host || kind == Port;
}

// The parameter hides the member of the same name, and neither that member nor neededWhenOn is
// read here: the caller combines them with the current state of the flag setting first.
QString SettingsField::problem(const QString &value, bool needed) const
{
    // A port of "0" counts as left empty, so it passes while no port is needed and is refused when
    // one is, without reaching the port check.
    const bool empty = value.isEmpty() || (kind == Port && value == QLatin1String("0"));
    // An empty value is judged by needed alone, a filled one by fits() alone. An empty proxy host
    // passes while the proxy is off and is refused while it is on; a malformed one is refused in
    // both cases.
    if (empty ? needed : !fits(value))
        return goodValue();
    return QString();
}

// Called from problem() with filled values only, so the address checks get neither an empty text
// nor a port of "0".
bool SettingsField::fits(const QString &value) const
{
    switch (kind) {
    case WebAddress:
        return AddressCheck::isWebAddress(value);
    case FolderAddress:
        return AddressCheck::isFolderAddress(value);
    case Host:
        return AddressCheck::isHost(value);
    case Port:
        return AddressCheck::isPort(value);
    default:
        return true;
    }
}

// The same text serves a missing value and a wrong one, so it says what to type and not what was
// wrong. It must not be empty for a checked kind, because problem() uses an empty string to say
// that the value fits.
QString SettingsField::goodValue() const
{
    switch (kind) {
    case WebAddress:
        return tr("Type a web address that starts with http:// or https:// and names a server, like "
                  "https://gate.example.ru/pay");
    case FolderAddress:
        return tr("Type a web address that starts with http:// or https://, names a server and ends with \"/\", "
                  "like https://update.example.ru/tellary/");
    case Host:
        return tr("Type a server name or an IP address, like proxy.example.ru, 192.168.0.10 or fd00::10");
    case Port:
        return tr("Type a port number from 1 to 65535, like 3128");
    default:
        return QString();
    }
}

QString SettingsField::pageTitle(Page page)
{
    // Without a default branch a compiler can warn when a page is added to the enum but gets no
    // title here.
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
    // Reached only by a number cast to Page that matches none of its names.
    return QString();
}
