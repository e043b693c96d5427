#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QThread>

// Tidies the writable folders once per program start: packs old plain-text
// log files into zip archives, removes month folders of logs older than two
// months and old documents. Three steps, a step interval apart, the first one
// interval after start(); the thread then ends. The steps are slots of this
// object, which lives on the starting (GUI) thread, so they run there; the
// thread itself only carries the first timer.
class ArchLogs : public QThread
{
    Q_OBJECT

public:
    static constexpr int DefaultStepInterval = 5000;

    ArchLogs(QString logsDir, QString docsDir, QObject* parent);

    // Call before start(). The date the steps count from (the current date
    // when null) and the milliseconds between the steps.
    void setToday(const QDate& today);
    void setStepInterval(int milliseconds);

signals:
    // Packing is over.
    void done();

public slots:
    void zipIt();
    void removeOldLogs();
    void removeOldDocs();

protected:
    void run() override;

private:
    void packFile(const QString& path);
    void packFolder(const QString& dir);
    QStringList collectFiles(const QString& dir, bool descend);
    void removeEmptyFolders(const QString& dir);
    bool pruneEmptyFolder(const QString& dir);
    QDate today() const;

    QString m_logsDir;
    QString m_docsDir;
    QDate m_today;
    int m_stepInterval = DefaultStepInterval;
};
