/*
 * Downloads a version list over HTTP, compares its entries with the program's own version and
 * shows the outcome in one dialog form. start() shows the form and sends the request; parseReply()
 * sorts the entries and leads to an offer, an error or a silent finish. m_commandId ties a reply
 * to the current run and is cleared as soon as the run stops listening. The run ends in onClose()
 * or finishProcess(), which emit processFinished with false or true; an error only changes the
 * form, which then waits for the operator.
 */
#include "checkversionprocess.h"

#include "defaultlog.h"

#include <common/abstracthttpclient.h>
#include <common/abstractsetting.h>
#include <common/registry.h>
#include <common/utillity.h>
#include <forms/dialogwidget.h>

#include <QDomDocument>
#include <QLabel>
#include <QUrl>
#include <QUuid>

#include <algorithm>

namespace {

constexpr int FormWidth = 800;
constexpr int UpdateHelpId = 240;

// An anchor whose target and text are both the address, escaped; only web
// addresses open, any other link stays text.
QString anchor(const QString& address)
{
    // Escaping turns a quote into an entity, so the address cannot end the href attribute early.
    // The check below reads the raw address.
    const QString escaped = address.toHtmlEscaped();
    if (!Utillity::isWebAddress(QUrl(address)))
        return escaped;
    return QStringLiteral("<a href=\"%1\">%1</a>").arg(escaped);
}

} // namespace

CheckVersionProcess::CheckVersionProcess(QObject* parent)
    : OperationFlow(parent)
{
    setObjectName(QStringLiteral("CheckVersionProcess"));
}

CheckVersionProcess::~CheckVersionProcess() = default;

void CheckVersionProcess::setTimeoutSeconds(int seconds)
{
    // Read when showInitForm() starts the wait, so a change counts from the next start().
    m_timeoutSeconds = seconds;
}

DialogWidget* CheckVersionProcess::form() const
{
    return m_form;
}

QList<ClientVersionInfo> CheckVersionProcess::versionList() const
{
    return m_versionList;
}

bool CheckVersionProcess::start()
{
    // Set first: onClose() and finishProcess() do nothing while the process is inactive, and
    // loadVersionsFile() may already end in an error the operator closes.
    setActive(true);
    showInitForm();
    loadVersionsFile();
    return true;
}

bool CheckVersionProcess::stop()
{
    disconnectHttpClient();
    setActive(false);
    return true;
}

void CheckVersionProcess::showInitForm()
{
    defaultLog.info(Q_FUNC_INFO);
    m_form = new DialogWidget(nullptr);
    m_form->setTitle(tr("Program update"));
    m_form->setFixedWidth(FormWidth);
    m_form->setLeftButtonVisible(false);
    m_form->setRightButtonVisible(false);
    m_form->setCloseButtonVisible(true);
    m_form->setButtonText(tr("Close"));
    m_form->setIcon(QPixmap(QStringLiteral(":/wait.png")));
    m_form->setText(tr("Checking for new version"));
    // Connected from the beginning, so the operator can leave during the download. The form's
    // other button gets its slot only once the outcome is known.
    connect(m_form.data(), &BaseWidget::closeButtonClicked, this, &CheckVersionProcess::onClose);
    connect(m_form.data(), &BaseWidget::waitTimeout, this, &CheckVersionProcess::onWaitTimeout);
    m_form->setWaitState(true, m_timeoutSeconds);
    showWidget(m_form);
}

void CheckVersionProcess::loadVersionsFile()
{
    defaultLog.info(Q_FUNC_INFO);
    const QString updateUrl = Registry::setting(SettingKey::UpdateUrl);
    if (updateUrl.trimmed().isEmpty()) {
        // No server is named: none is asked.
        showError(tr("The update address is not set in the settings"));
        return;
    }
    Command command;
    command.id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    command.type = CommandType::VersionFile;
    command.runOrder = 1;
    command.who = QStringLiteral("CheckVersionProcess");
    command.whom = QStringLiteral("downloadUrl");

    // The file name is appended as is, so the stored address has to end with a slash.
    const QString address = updateUrl + QStringLiteral("versions.xml");
    if (!Utillity::isWebAddress(QUrl(address))) {
        // Neither a local file nor another protocol's server is asked.
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("The update address is not a web address (scheme \"%1\")")
                                          .arg(QUrl(address).scheme()));
        showError(tr("The server's address is not a web address"));
        return;
    }
    // Set before the request goes out, so that even an immediate reply is recognised by
    // parseReply().
    m_commandId = command.id;

    const QSharedPointer<AbstractHttpClient> http = Registry::httpClient();
    if (!http) {
        // Nothing will answer: the form's time-out ends the check.
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("No HTTP client"));
        return;
    }
    if (!connect(http.data(), SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), this,
                 SLOT(parseReply(Command&,QString,qlonglong,QString)))) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Cannot listen to the HTTP client"));
        return;
    }
    http->SendGetQuery(command, address);
    http->sendQueued();
}

void CheckVersionProcess::parseReply(Command& aCommand, QString aReply, qlonglong requestId,
                                     QString networkErrorMessage)
{
    Q_UNUSED(requestId)
    if (aCommand.type != CommandType::VersionFile || m_commandId.isEmpty() || aCommand.id != m_commandId)
        return;
    // One reply ends the listening: a repeated one finds the id cleared and is dropped.
    disconnectHttpClient();

    if (!networkErrorMessage.isEmpty()) {
        showError(tr("Download error") + QStringLiteral("\n(") + networkErrorMessage + QLatin1Char(')'));
        return;
    }

    QDomDocument document;
    document.setContent(aReply);
    // An empty reply leaves no root element, so it is reported as an invalid format too.
    const QDomElement root = document.documentElement();
    if (root.isNull() || root.tagName().toLower() != QLatin1String("versions")) {
        showError(tr("Invalid versions format"));
        return;
    }

    m_versionList.clear();
    for (QDomNode node = root.firstChild(); !node.isNull(); node = node.nextSibling()) {
        ClientVersionInfo entry;
        if (entry.parse(node.toElement()))
            m_versionList.append(entry);
    }
    // compareWithCurrentVersion() treats the last entry as the newest, so the order matters. The
    // sort is stable: of two entries with the same version the one later in the file stays last.
    std::stable_sort(m_versionList.begin(), m_versionList.end());
    compareWithCurrentVersion();
}

// Walks the entries from oldest to newest and offers only the last one; a required entry passed on
// the way makes that offer mandatory. With 3.6.3 running, a required 3.6.4 sets requiredSeen and
// an optional 3.7.0 after it is then shown as mandatory. Without the 3.6.4, 3.7.0 is offered as
// optional, or the check finishes at once when optional updates are switched off.
void CheckVersionProcess::compareWithCurrentVersion()
{
    defaultLog.info(Q_FUNC_INFO);
    const bool offerOptional = Registry::setting(SettingKey::OfferOptionalUpdates).toInt() != 0;
    bool requiredSeen = false;
    const QString current = QLatin1String(CurrentVersion);

    for (int i = 0; i < m_versionList.size(); ++i) {
        const ClientVersionInfo& entry = m_versionList.at(i);
        // Done before the version check, so an entry that is not newer can move the update address
        // too. With several acceptable addresses, the newest entry's is stored last.
        if (!entry.updateUrl.isEmpty())
            takeUpdateUrl(entry.updateUrl);
        if (ClientVersionInfo::compareVersions(current, entry.version) >= 0)
            continue;
        const bool last = i == m_versionList.size() - 1;
        if (entry.required) {
            if (last) {
                showAvailableVersion(entry, true);
                return;
            }
            requiredSeen = true;
        } else if (last && (offerOptional || requiredSeen)) {
            showAvailableVersion(entry, requiredSeen);
            return;
        }
    }
    // Reached when nothing is newer, or when only optional entries are and they are not to be
    // offered.
    finishProcess();
}

void CheckVersionProcess::takeUpdateUrl(const QString& url)
{
    const QSharedPointer<AbstractSetting> setting = Registry::settings();
    if (!setting)
        return;
    const QString current = setting->getValue(SettingKey::UpdateUrl);
    if (url == current)
        return;

    const QUrl next(url);
    const QUrl now(current);
    const bool secure = next.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    const bool sameHost = next.host().compare(now.host(), Qt::CaseInsensitive) == 0;
    if (Utillity::isWebAddress(next) && (secure || sameHost)) {
        setting->storeValue(SettingKey::UpdateUrl, url);
        defaultLog.info(Q_FUNC_INFO, QStringLiteral("Update address changed from %1 to %2").arg(current, url));
    } else {
        defaultLog.warn(Q_FUNC_INFO, QStringLiteral("Update address %1 refused").arg(url));
    }
}

void CheckVersionProcess::showAvailableVersion(ClientVersionInfo version, bool needUpdate)
{
    if (!m_form)
        return;
    QString message;
    if (needUpdate) {
        message = tr("To proceed working with program<br>you need to download new version %1<br>%2<br>change log %3");
        m_form->setButtonText(tr("Close"));
        connect(m_form.data(), &BaseWidget::buttonClicked, this, &CheckVersionProcess::onClose,
                Qt::UniqueConnection);
    } else {
        message = tr("New version %1 of program is available<br>%2<br>change log %3");
        m_form->setButtonText(tr("Proceed"));
        connect(m_form.data(), &BaseWidget::buttonClicked, this, &CheckVersionProcess::finishProcess,
                Qt::UniqueConnection);
    }

    // Read from the settings again, as takeUpdateUrl() may have stored a new address during this
    // run; the change log is then looked for there.
    const QString changeLog = Registry::setting(SettingKey::UpdateUrl) + QStringLiteral("changelog.txt");
    QString linksText;
    for (const QString& link : qAsConst(version.links))
        linksText += anchor(link) + QStringLiteral("<br>");

    // One pass: text put in is never read again for placeholders.
    message = message.arg(version.version.toHtmlEscaped(), linksText, anchor(changeLog));

    QLabel* label = m_form->getTextLabel();
    label->setFocusPolicy(Qt::ClickFocus);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::LinksAccessibleByMouse
                                   | Qt::LinksAccessibleByKeyboard);
    label->setOpenExternalLinks(true);
    m_form->setText(message);
    m_form->setHelpId(UpdateHelpId);
    m_form->setWaitState(false, 0);
}

void CheckVersionProcess::showError(QString errorMsg)
{
    defaultLog.info(Q_FUNC_INFO, errorMsg);
    if (!m_form)
        return;
    // An error text may carry what a server sent: never read it as markup.
    m_form->getTextLabel()->setTextFormat(Qt::PlainText);
    m_form->setText(errorMsg);
    m_form->setButtonText(tr("Close"));
    m_form->setWaitState(false, 0);
    // Errors can follow one another on the same form; a unique connection keeps one click from
    // calling onClose() more than once.
    connect(m_form.data(), &BaseWidget::buttonClicked, this, &CheckVersionProcess::onClose, Qt::UniqueConnection);
}

void CheckVersionProcess::onWaitTimeout()
{
    // Forgets the request first, so a reply that comes late cannot replace the time-out message.
    disconnectHttpClient();
    showError(tr("Operation timeout error"));
}

void CheckVersionProcess::onClose()
{
    // stop() clears the active state before the signal goes out, so a second click, or one after
    // finishProcess(), reports nothing again.
    if (!isActive())
        return;
    defaultLog.info(Q_FUNC_INFO);
    stop();
    emit processFinished(false);
}

void CheckVersionProcess::finishProcess()
{
    if (!isActive())
        return;
    defaultLog.info(Q_FUNC_INFO);
    stop();
    emit processFinished(true);
}

void CheckVersionProcess::disconnectHttpClient()
{
    m_commandId.clear();
    if (const QSharedPointer<AbstractHttpClient> http = Registry::httpClient())
        disconnect(http.data(), nullptr, this, nullptr);
}
