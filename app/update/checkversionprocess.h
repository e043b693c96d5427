#pragma once

#include "clientversioninfo.h"

#include <common/command.h>
#include <operationflow/operationflow.h>

#include <QList>
#include <QPointer>
#include <QString>

class DialogWidget;

// The second step of the start-up chain: fetches "versions.xml" from the
// update address of the settings and tells whether a newer program version
// must or may be installed. Finishes with success when the operator may go
// on, with failure on a mandatory update, an error or the form's close
// button. With no update address set, or one that is no web address (http
// or https), no server is asked: the form says so. Registry name
// "CheckVersion".
//
// The version file is outside input: its texts and links are escaped before
// they are shown, and a new update address it announces is taken only when
// it uses https or stays on the current host.
class CheckVersionProcess : public OperationFlow
{
    Q_OBJECT

public:
    // The program's own version, against which the file's entries count.
    static constexpr const char* CurrentVersion = "3.6.3";
    static constexpr int DefaultTimeoutSeconds = 60;

    explicit CheckVersionProcess(QObject* parent = nullptr);
    ~CheckVersionProcess() override;

    // Shows the waiting form and requests the version file; always true.
    bool start() override;
    // Stops listening to the HTTP client; always true.
    bool stop() override;

    // How long the form waits for the version file.
    void setTimeoutSeconds(int seconds);
    // The form of the current run; null before the first run or once the
    // view manager has deleted it.
    DialogWidget* form() const;
    // The usable entries of the last version file, oldest first.
    QList<ClientVersionInfo> versionList() const;

public slots:
    void showInitForm();
    void showError(QString errorMsg);
    void showAvailableVersion(ClientVersionInfo version, bool needUpdate);
    void onWaitTimeout();
    void onClose();
    void finishProcess();
    // Takes the reply to the request of this run only, recognised by its
    // command id; every other reply of the HTTP client is ignored.
    void parseReply(Command& aCommand, QString aReply, qlonglong requestId, QString networkErrorMessage);

private:
    void loadVersionsFile();
    void compareWithCurrentVersion();
    // Stores an entry's update address when it is acceptable.
    void takeUpdateUrl(const QString& url);
    void disconnectHttpClient();

    QPointer<DialogWidget> m_form;
    QList<ClientVersionInfo> m_versionList;
    QString m_commandId;
    int m_timeoutSeconds = DefaultTimeoutSeconds;
};
