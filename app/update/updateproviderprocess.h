#pragma once

#include <common/abstracthandler.h>
#include <common/command.h>
#include <operationflow/operationflow.h>

#include <QList>
#include <QPointer>
#include <QString>
#include <QUrl>

class DialogWidget;
class LogoDownloader;

// Refreshes the provider catalogue and then the logos. Queues the provider
// list, commissions and rates commands for the handler strictly one after
// another, each only once the one before has completed, and then runs the
// logo downloader. Finishes with failure when a command fails, on the wait
// time-out or the close button; with success once the logos are done.
// A stopped run ignores whatever arrives for it afterwards. Registry name
// "UpdateProvider".
class UpdateProviderProcess : public OperationFlow
{
    Q_OBJECT

public:
    static constexpr int DefaultTimeoutSeconds = 600;
    static constexpr int LogoStageDelay = 100;

    explicit UpdateProviderProcess(QObject* parent = nullptr);
    ~UpdateProviderProcess() override;

    // false while a run is active.
    bool start() override;
    // Ends the run: drops the commands not yet queued, stops listening to the
    // handler and abandons a running logo download; always true.
    bool stop() override;

    // How long a run may take, commands and logos together.
    void setTimeoutSeconds(int seconds);
    // Base address of the logo service handed to the logo downloader.
    void setLogoServiceUrl(const QUrl& url);
    // The wait form of the current run; null before the first run or once
    // the view manager has deleted it.
    DialogWidget* dialogWidget() const;

public slots:
    void onUpdateTimerTimeout();
    void onDialogWidgetCloseButtonClicked();
    void onLogosDownloaded();
    void startLogoDownloader();
    // The handler's report on a finished command; the response is neither
    // read nor deleted (the handler passes none for these commands).
    void checkCommandResponse(QString commandId, Response* response);

private:
    // Queues the next command; false when none was left.
    bool sendNextCommand();
    void abandonLogoDownloader();

    QPointer<DialogWidget> m_dialogWidget;
    QPointer<LogoDownloader> m_logoDownloader;
    QString m_currentCommandId;
    QList<Command> m_commands;
    int m_timeoutSeconds = DefaultTimeoutSeconds;
    QUrl m_logoServiceUrl;
};
