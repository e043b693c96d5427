/*
 * Keeps program settings as text in one INI file and answers with built-in defaults where the file
 * gives none. The constructor first inspects the file, then tightens or creates it, and only then
 * opens the QSettings that later reads and writes go through. The state found there steers the
 * rest: unless it is Usable, reads fall back to defaults and stores are refused. The device and
 * port stores are made on first request over that same QSettings, so they share its view of the
 * file.
 */
#include <settings/inisetting.h>

#include <common/utillity.h>
#include <devicecore/standardmanagerdevicesettings.h>
#include <logging/signedlog.h>
#include <portcore/standardmanagerportsettings.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaEnum>
#include <QSettings>
#include <QTextCodec>

namespace {

const QFileDevice::Permissions ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;

const Log4Qt::SignedLog settingsLog{QStringLiteral("DefaultLogger")};

} // namespace

IniSetting::IniSetting(QObject *parent)
    : AbstractSetting(parent)
    , m_fileState(inspectFile(fileName()))
{
    // Has to run before the QSettings below is opened, so that a new file already holds its
    // defaults and its permissions when it is first read.
    if (m_fileState == Usable)
        prepareFile();
    m_settings = new QSettings(fileName(), QSettings::IniFormat);
    m_settings->setIniCodec("UTF-8");
    // inspectFile checks only the encoding; text that is good UTF-8 but that QSettings cannot
    // parse is caught here.
    if (m_fileState == Usable && m_settings->status() != QSettings::NoError)
        m_fileState = NotSettings;
    if (m_fileState != Usable)
        settingsLog.error(Q_FUNC_INFO, QStringLiteral("Settings file %1 cannot be used (%2)")
                                           .arg(fileName(), QString::fromLatin1(QMetaEnum::fromType<FileState>().valueToKey(m_fileState))));
}

IniSetting::~IniSetting()
{
    // The device and port stores are children of this object and go later, in the QObject
    // destructor, so their destructors must not reach these settings.
    delete m_settings;
}

IniSetting::FileState IniSetting::fileState() const
{
    return m_fileState;
}

QString IniSetting::fileName()
{
    return Utillity::getWritablePath() + QStringLiteral("settings.ini");
}

QString IniSetting::defaultValue(SettingKey::Id id)
{
    switch (id) {
    case SettingKey::UseFiscalAccessPassword:
    case SettingKey::PrintPrecheck:
    case SettingKey::DisableNoRateProviders:
    case SettingKey::OfferOptionalUpdates:
    case SettingKey::ProxyEnabled:
    case SettingKey::ProxyPort:
    case SettingKey::PrintWithoutReceiptPrinter:
        return QStringLiteral("0");
    case SettingKey::UpdateProvidersAtStart:
        return QStringLiteral("1");
    case SettingKey::InterfaceLanguage:
        return QStringLiteral("ru");
    case SettingKey::Skin:
        return QStringLiteral(":/skins/new.qs");
    case SettingKey::VelmontDealerMarker:
        return QStringLiteral("Velmont");
    case SettingKey::DravikDealerMarker:
        return QStringLiteral("Dravik");
    case SettingKey::MainTimerInterval:
        return QStringLiteral("5000");
    case SettingKey::HttpTransferTimeout:
        return QStringLiteral("60");
    case SettingKey::ShtrihAccessPassword:
        return QStringLiteral("47");
    case SettingKey::AtolRegisterPassword:
        return QStringLiteral("52816394");
    case SettingKey::AtolReportPassword:
        return QStringLiteral("71943258");
    default:
        // A setting without a case above has a null string for its default; prepareFile still
        // lists its key, with an empty value.
        return QString();
    }
}

QString IniSetting::getValue(SettingKey::Id id) const
{
    const QString key = SettingKey::name(id);
    if (key.isEmpty())
        return QString();
    if (m_fileState != Usable)
        return defaultValue(id);
    // The default serves only a key absent from the file: one that is present but empty reads as
    // empty.
    const QVariant value = m_settings->value(key, defaultValue(id));
    // A hand-written value with unquoted commas reads as a list: keep it whole.
    if (value.type() == QVariant::StringList)
        return value.toStringList().join(QStringLiteral(", "));
    return value.toString();
}

bool IniSetting::isStored(SettingKey::Id id) const
{
    const QString key = SettingKey::name(id);
    if (key.isEmpty() || m_fileState != Usable)
        return false;
    // Read without a default, so that a built-in value is not taken for a stored one; a key with
    // an empty value counts as not stored.
    const QVariant value = m_settings->value(key);
    if (value.type() == QVariant::StringList)
        return !value.toStringList().isEmpty();
    return !value.toString().isEmpty();
}

bool IniSetting::storeValue(SettingKey::Id id, const QString &value)
{
    const QString key = SettingKey::name(id);
    if (key.isEmpty())
        return false;
    if (m_fileState != Usable) {
        settingsLog.error(Q_FUNC_INFO, QStringLiteral("Setting %1 not stored: %2 cannot be used").arg(key, fileName()));
        return false;
    }
    // Taken before the write, since getValue would answer with the new value afterwards. With no
    // language in the file it is the default, so storing "ru" then signals no change.
    const QString previous = getValue(id);
    m_settings->setValue(key, value);
    // Writes the file at once, so that the status below tells how this store went; the permissions
    // are set again after the write.
    m_settings->sync();
    QFile::setPermissions(fileName(), ownerOnly);
    if (m_settings->status() != QSettings::NoError) {
        settingsLog.error(Q_FUNC_INFO, QStringLiteral("Can't write setting %1 to %2").arg(key, fileName()));
        return false;
    }
    // The value of a secret setting stays out of the log; only its key is shown.
    const QString shown = SettingKey::isSecret(id) ? QStringLiteral("******") : value;
    settingsLog.info(Q_FUNC_INFO, QStringLiteral("Setting %1 = '%2'").arg(key, shown));
    // Reached only after a successful write, so listeners are not told of a language that failed
    // to be stored.
    if (id == SettingKey::InterfaceLanguage && value != previous)
        emit changeLanguage(value);
    return true;
}

DeviceCore::AbstractManagerDeviceSettings *IniSetting::getDeviceSettings()
{
    if (!m_deviceSettings)
        m_deviceSettings = new DeviceCore::StandardManagerDeviceSettings(m_settings, this);
    return m_deviceSettings;
}

PortSystem::AbstractManagerPortSettings *IniSetting::getPortSettings()
{
    if (!m_portSettings)
        m_portSettings = new PortSystem::StandardManagerPortSettings(m_settings, this);
    return m_portSettings;
}

// Sorts a path into a state without changing anything on disk. The checks go from cheap to costly:
// kind of file, opening, reading, then the encoding of the whole content. An empty file passes
// them all and is Usable.
IniSetting::FileState IniSetting::inspectFile(const QString &path)
{
    const QFileInfo info(path);
    // A missing file is Usable because prepareFile will create it. A symbolic link whose target is
    // missing does not count as existing either, but is kept out here and ends as NotAFile below.
    if (!info.exists() && !info.isSymLink())
        return Usable;
    if (!info.isFile())
        return NotAFile;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Unreadable;
    const QByteArray content = file.readAll();
    // Opening can succeed and reading still fail; without this check a partly read file would be
    // judged by its first bytes.
    if (file.error() != QFileDevice::NoError)
        return Unreadable;
    // Settings are UTF-8 text: anything else is a damaged file, not settings
    // that happen to be empty.
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(content.constData(), content.size(), &state);
    // remainingChars catches a character cut off at the end: a file ending in the lone byte 0xD0
    // has no invalid character but one left over. A zero byte is valid UTF-8, so it needs its own
    // test.
    if (state.invalidChars > 0 || state.remainingChars > 0 || content.contains('\0'))
        return NotSettings;
    return Usable;
}

void IniSetting::prepareFile()
{
    const QString path = fileName();
    QDir().mkpath(QFileInfo(path).absolutePath());
    if (QFileInfo::exists(path)) {
        // Never leave the file readable by others, whoever made it.
        if ((QFile::permissions(path) & ~ownerOnly) != 0)
            QFile::setPermissions(path, ownerOnly);
        return;
    }

    // A new file lists every setting with its default, so that it can be
    // edited by hand; it is owner-only before anything is written into it.
    QFile file(path);
    // NewOnly makes the open fail if the file has appeared since the check above, so content
    // written meanwhile is not truncated.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        settingsLog.error(Q_FUNC_INFO, QStringLiteral("Can't create settings file %1").arg(path));
        return;
    }
    file.setPermissions(ownerOnly);
    file.close();

    // A separate QSettings, written out and gone before the constructor opens its own. The
    // enumerator names serve as keys, giving lines such as MainTimerInterval=5000.
    QSettings settings(path, QSettings::IniFormat);
    settings.setIniCodec("UTF-8");
    const QMetaEnum ids = QMetaEnum::fromType<SettingKey::Id>();
    for (int i = 0; i < ids.keyCount(); ++i)
        settings.setValue(QString::fromLatin1(ids.key(i)), defaultValue(SettingKey::Id(ids.value(i))));
    settings.sync();
    QFile::setPermissions(path, ownerOnly);
}
