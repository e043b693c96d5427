#pragma once

#include <common/command.h>
#include <common/logo.h>

#include <QByteArray>
#include <QHash>
#include <QMultiHash>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

// Keeps the logos folder in step with the logo records of the catalogue:
// deletes files no record accounts for, copies a picture that several
// providers share, fetches missing provider logos as zip archives from the
// logo service (the point's whole set when more than the limit are missing,
// else batches of ids) and then what is still missing one by one from the
// records' own addresses. Emits downloadComplete() once every request has
// been answered; failures are logged and never end a run early. One object
// serves one run.
//
// Item ids and addresses come from the gateway: an id that is no safe file
// name is refused and logged, and only http and https addresses are fetched.
class LogoDownloader : public QObject
{
    Q_OBJECT

public:
    explicit LogoDownloader(QObject* parent = nullptr);
    ~LogoDownloader() override;

    // The logo service of the build.
    static QUrl defaultServiceUrl();

    // dir gets a trailing "/" and is created; limit is the number of
    // missing provider logos above which the point's archive is asked for.
    void setup(int pointId, const QString& dir, const QString& type, int limit);
    // Base address of the logo service, before "/logos/".
    void setServiceUrl(const QUrl& url);
    void startLoading();

signals:
    void downloadComplete();

public slots:
    // Takes the replies to this run's own requests, recognised by their
    // command ids; every other reply of the HTTP client is ignored.
    void parseAnswer(Command& command, QString reply, qlonglong requestId, QString error);

private:
    void readLogos();
    void removeUnusedFiles();
    QStringList checkMissingFiles(bool all);
    void downloadArchives(QStringList& ids);
    void downloadFiles(QStringList& ids);
    void saveFile(QString& path, QByteArray& data, bool archive);
    void finishLoading();
    // Queues a GET whose reply is saved at target (and unpacked there when
    // it is an archive).
    void queueRequest(const QString& url, const QString& target, bool archive);
    QString archiveTarget() const;
    QString fileHash(const QString& path) const;

    QString m_logoDir;
    int m_pendingReplies = 0;
    bool m_archiveMode = true;
    int m_limit = 0;
    int m_pointId = 0;
    QString m_logoType;
    LogoList m_logos;
    QMultiHash<QString, QString> m_idsByKey;
    QUrl m_serviceUrl;
    struct Request
    {
        QString target;
        bool archive = false;
    };

    // Every request not yet answered, by command id.
    QHash<QString, Request> m_requests;
};
