#pragma once

#include <logging/appender.h>
#include <logging/logging_global.h>

#include <QFile>
#include <QString>

namespace Log4Qt {

// Writes each formatted event to a file, flushed at once so that a crash
// loses nothing. The file opens in activateOptions(); until then, and when it
// cannot be opened, events are dropped without a word.
class LOGGING_EXPORT FileAppender : public Appender
{
public:
    // append: continue an existing file; false empties it on activation.
    FileAppender(const QSharedPointer<Layout> &layout, const QString &fileName, bool append);
    ~FileAppender() override;

    QString fileName() const { return m_fileName; }
    bool appendFile() const { return m_append; }

protected:
    void activate() override;
    void append(const LoggingEvent &event) override;

    bool isFileOpen() const { return m_file.isOpen(); }
    void closeFile();
    // Opens the file for appending (the roll-over of a subclass reopens it so).
    void reopenForAppend();

private:
    void openFile(bool append);

    const QString m_fileName;
    const bool m_append;
    QFile m_file;
};

} // namespace Log4Qt
