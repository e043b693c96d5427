/*
 * Brings a folder of PNG logos into line with the database's logo records, in up to two download
 * stages. startLoading() rebuilds the lookup m_idsByKey, deletes files it does not account for and
 * requests what is missing: archives if a provider logo is missing, otherwise single files.
 * parseAnswer() saves the replies and counts m_pendingReplies down; at zero, an archive stage is
 * followed by the same clean-up and check, then by single downloads. setup() must come before
 * startLoading(), and downloadComplete() can be emitted before startLoading() returns.
 */
#include "logodownloader.h"


#include "archive/ziper.h"
#include "defaultlog.h"

#include <common/abstractdb.h>
#include <common/abstracthttpclient.h>
#include <common/registry.h>
#include <common/utillity.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const char DefaultServiceAddress[] = "http://logos.tellary.net";
const QLatin1String PngSuffix(".png");

} // namespace

LogoDownloader::LogoDownloader(QObject* parent)
    : QObject(parent)
    , m_serviceUrl(defaultServiceUrl())
{
    setObjectName(QStringLiteral("LogoDownloader"));
}

LogoDownloader::~LogoDownloader() = default;

QUrl LogoDownloader::defaultServiceUrl()
{
    return QUrl(QLatin1String(DefaultServiceAddress));
}

// The folder must be kept for logos alone, because removeUnusedFiles() deletes files there that
// match no record.
void LogoDownloader::setup(int pointId, const QString& dir, const QString& type, int limit)
{
    m_logoDir = dir;
    // Paths are built by plain concatenation: without the slash, logo 12 in "logos" would become
    // "logos12.png" beside the folder.
    if (!m_logoDir.endsWith(QLatin1Char('/')))
        m_logoDir += QLatin1Char('/');
    Utillity::createDir(m_logoDir);
    m_limit = limit;
    m_logoType = type;
    m_pointId = pointId;
}

void LogoDownloader::setServiceUrl(const QUrl& url)
{
    m_serviceUrl = url;
}

void LogoDownloader::startLoading()
{
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Start loading"));
    // The order matters: the clean-up needs the fresh lookup, and a file with outdated content
    // must be gone before the check, which only looks at whether a file exists.
    readLogos();
    removeUnusedFiles();
    // With false, a picture shared by several providers is requested once; the check after the
    // archives copies it for the others.
    const QStringList missing = checkMissingFiles(false);
    if (missing.isEmpty()) {
        finishLoading();
        return;
    }

    // A run without a client still ends in downloadComplete(), so a caller waiting for that signal
    // is not left hanging.
    const QSharedPointer<AbstractHttpClient> http = Registry::httpClient();
    if (!http) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("No HTTP client"));
        finishLoading();
        return;
    }
    // The signature strings are matched at run time: a renamed slot or changed argument list still
    // compiles and fails only here.
    if (!connect(http.data(), SIGNAL(queryReplyRecived(Command&,QString,qlonglong,QString)), this,
                 SLOT(parseAnswer(Command&,QString,qlonglong,QString)), Qt::UniqueConnection)) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Cannot listen to the HTTP client"));
    }

    QStringList archiveIds;
    QStringList fileIds;
    for (const Logo& logo : qAsConst(m_logos)) {
        if (!missing.contains(logo.itemId))
            continue;
        QStringList& list = logo.isProvider ? archiveIds : fileIds;
        if (!list.contains(logo.itemId))
            list << logo.itemId;
    }

    if (!archiveIds.isEmpty()) {
        // The group logos are found missing again after the archives.
        m_archiveMode = true;
        downloadArchives(archiveIds);
    } else if (!fileIds.isEmpty()) {
        // With the flag off, the last reply ends the run instead of starting a second stage.
        m_archiveMode = false;
        downloadFiles(fileIds);
    } else {
        finishLoading();
    }
}

void LogoDownloader::readLogos()
{
    m_logos.clear();
    m_idsByKey.clear();
    const QSharedPointer<AbstractDb> db = Registry::database();
    const LogoList logos = db ? db->getProviderLogos(-1) : LogoList();
    for (const Logo& logo : logos) {
        // The id names a file in the logos folder.
        if (!Utillity::isSafeFileId(logo.itemId)) {
            defaultLog.warn(Q_FUNC_INFO, QStringLiteral("Refused logo of item id '%1'").arg(logo.itemId));
            continue;
        }
        m_logos.append(logo);
        // A provider logo is keyed by its content hash, which several ids may share; any other
        // logo by its file name, so id 7 gets the key "7.png".
        m_idsByKey.insert(logo.isProvider ? logo.hash : logo.itemId + PngSuffix, logo.itemId);
    }
}

void LogoDownloader::removeUnusedFiles()
{
    QStringList marked;
    const QFileInfoList files = QDir(m_logoDir).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files) {
        // The name is tried first, so a file found by name need not be read and hashed.
        QStringList ids = m_idsByKey.values(file.fileName());
        if (ids.isEmpty())
            ids = m_idsByKey.values(fileHash(file.absoluteFilePath()));
        bool used = false;
        for (const QString& id : qAsConst(ids))
            used = used || file.fileName() == id + PngSuffix;
        if (!used)
            marked << file.absoluteFilePath();
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("remove unused count %1").arg(marked.size()));
    for (const QString& path : qAsConst(marked)) {
        if (QFile::exists(path))
            QFile::remove(path);
    }
}

QStringList LogoDownloader::checkMissingFiles(bool all)
{
    QStringList missing;
    QStringList seenKeys;
    // Keys in the order of their first record, so that runs repeat.
    for (const Logo& logo : qAsConst(m_logos)) {
        const QString key = logo.isProvider ? logo.hash : logo.itemId + PngSuffix;
        if (seenKeys.contains(key))
            continue;
        seenKeys << key;

        QStringList ids = m_idsByKey.values(key);
        ids.removeDuplicates();
        QStringList existing;
        QStringList absent;
        for (const QString& id : qAsConst(ids))
            (QFileInfo::exists(m_logoDir + id + PngSuffix) ? existing : absent) << id;

        if (existing.isEmpty()) {
            if (all)
                missing << absent;
            else if (!absent.isEmpty())
                missing << absent.first();
            continue;
        }
        // Providers under one key share a content hash, so whichever file is present can serve as
        // the source.
        const QString source = m_logoDir + existing.first() + PngSuffix;
        for (const QString& id : qAsConst(absent)) {
            const QString path = m_logoDir + id + PngSuffix;
            defaultLog.info(Q_FUNC_INFO, QStringLiteral("restore file %1 with %2").arg(path, source));
            QFile::copy(source, path);
        }
    }
    return missing;
}

void LogoDownloader::downloadArchives(QStringList& ids)
{
    QString base = m_serviceUrl.toString();
    // The paths below start with a slash, so a base address ending in one would otherwise give a
    // double slash.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString type = QString::fromLatin1(QUrl::toPercentEncoding(m_logoType));

    // The point's whole set needs a point id above 0; without one, even a long list goes out in
    // batches.
    if (ids.size() > m_limit && m_pointId > 0) {
        // arg() is applied to the path alone, so percent signs in the base address are not taken
        // for place markers.
        queueRequest(base + QStringLiteral("/logos/point/%1?type=%2").arg(QString::number(m_pointId), type),
                     archiveTarget(), true);
    } else {
        QString batch;
        int count = 0;
        for (int i = 0; i < ids.size(); ++i) {
            batch += QStringLiteral("&p=") + QString::fromLatin1(QUrl::toPercentEncoding(ids.at(i)));
            ++count;
            // The count is tested after the id is added, so a batch holds up to m_limit + 1 ids:
            // with no point id and a limit of 2, five ids go out as three and two. The last id
            // sends whatever has been collected.
            if (count > m_limit || i == ids.size() - 1) {
                queueRequest(base + QStringLiteral("/logos/logo?type=") + type + batch, archiveTarget(), true);
                batch.clear();
                count = 0;
            }
        }
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Starting downloading logos archive"));
    if (const QSharedPointer<AbstractHttpClient> http = Registry::httpClient())
        http->sendQueued();
}

void LogoDownloader::downloadFiles(QStringList& ids)
{
    for (const QString& id : qAsConst(ids)) {
        const auto record = std::find_if(m_logos.cbegin(), m_logos.cend(),
                                         [&id](const Logo& logo) { return logo.itemId == id; });
        if (record == m_logos.cend())
            continue;
        if (!Utillity::isWebAddress(QUrl(record->url))) {
            defaultLog.warn(Q_FUNC_INFO, QStringLiteral("Refused logo address '%1' of item %2").arg(record->url, id));
            continue;
        }
        queueRequest(record->url, m_logoDir + id + PngSuffix, false);
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Starting downloading logos by url"));
    // The count is 0 on entry, both from startLoading() and after the archive stage, so 0 here
    // means that the loop queued nothing.
    if (m_pendingReplies == 0) {
        // Every address was refused: nothing will answer.
        finishLoading();
        return;
    }
    if (const QSharedPointer<AbstractHttpClient> http = Registry::httpClient())
        http->sendQueued();
}

void LogoDownloader::queueRequest(const QString& url, const QString& target, bool archive)
{
    const QSharedPointer<AbstractHttpClient> http = Registry::httpClient();
    if (!http)
        return;
    Command command = Utillity::comUpdLogos(objectName());
    command.params = target;
    // The entry and the count are in place before the request is handed over, so parseAnswer() can
    // recognise the reply however early it comes.
    m_requests.insert(command.id, Request{target, archive});
    ++m_pendingReplies;
    http->SendGetQuery(command, url);
}

// The name is taken before queueRequest() raises the count, so successive archives of a run become
// logos_0.zip, logos_1.zip and so on without overwriting each other.
QString LogoDownloader::archiveTarget() const
{
    return m_logoDir + QStringLiteral("logos_") + QString::number(m_pendingReplies) + QStringLiteral(".zip");
}

void LogoDownloader::parseAnswer(Command& command, QString reply, qlonglong requestId, QString error)
{
    if (command.type != CommandType::Logos || !m_requests.contains(command.id))
        return;
    // Taking the entry out makes a second reply to the same command count as foreign, so
    // m_pendingReplies drops once per request.
    Request request = m_requests.take(command.id);

    if (!error.isEmpty()) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("logo download error ") + error);
    } else {
        // Bodies that are not text come as one character per byte.
        QByteArray bytes = reply.toLatin1();
        if (bytes.isEmpty())
            defaultLog.error(Q_FUNC_INFO, QStringLiteral("For requestId=%1 server received 0 bytes").arg(requestId));
        else
            saveFile(request.target, bytes, request.archive);
    }

    // Failed and empty replies count as well; otherwise a single error would keep the run from
    // ever finishing.
    --m_pendingReplies;
    if (m_pendingReplies > 0)
        return;
    if (!m_archiveMode) {
        finishLoading();
        return;
    }

    // Cleared first, so that the single downloads queued below end the run when their count
    // reaches zero.
    m_archiveMode = false;
    // Unpacked pictures whose content does not match their record's hash are dropped here, and are
    // then fetched from the record's own address.
    removeUnusedFiles();
    const QFileInfoList files = QDir(m_logoDir).entryInfoList(QDir::Files);
    for (const QFileInfo& file : files)
        Utillity::shareFile(file.absoluteFilePath());
    // No later check will copy shared pictures, so every absent id is requested this time.
    QStringList missing = checkMissingFiles(true);
    if (missing.isEmpty())
        finishLoading();
    else
        downloadFiles(missing);
}

void LogoDownloader::saveFile(QString& path, QByteArray& data, bool archive)
{
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Creating file %1").arg(path));
    QFile file(path);
    // A file that cannot be written is only logged; after an archive stage its logos show up as
    // missing and are tried singly.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        defaultLog.error(Q_FUNC_INFO, QStringLiteral("Fail to write %1 to disk").arg(path));
        return;
    }
    file.write(data);
    // Closing flushes the buffered data, so that the archive is complete on disk before it is
    // opened for unpacking.
    file.close();

    if (archive) {
        defaultLog.info(Q_FUNC_INFO, QStringLiteral("Extracting from archive"));
        Ziper ziper(nullptr);
        ziper.unzip(path);
        QFile::remove(path);
    } else {
        Utillity::shareFile(path);
    }
}

void LogoDownloader::finishLoading()
{
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Finish loading"));
    // Later replies of the shared client no longer reach this object.
    if (const QSharedPointer<AbstractHttpClient> http = Registry::httpClient())
        disconnect(http.data(), nullptr, this, nullptr);
    m_requests.clear();
    // Emitted last, when the run's state is settled, because the receiver may dispose of this
    // object in response.
    emit downloadComplete();
}

// Returns the MD5 as lower-case hex digits, and the lookup is case-sensitive, so a record's hash
// must be written the same way to match. A file that cannot be opened gives a null string.
QString LogoDownloader::fileHash(const QString& path) const
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    QCryptographicHash hash(QCryptographicHash::Md5);
    hash.addData(&file);
    return QString::fromLatin1(hash.result().toHex());
}
