/*
 * Keeps one file open from activation to destruction and writes events to it as UTF-8. Activating
 * again closes the file and opens it in the constructor's mode; reopenForAppend() ignores that
 * mode, so what the file holds is kept.
 */
#include "fileappender.h"

namespace Log4Qt {

FileAppender::FileAppender(const QSharedPointer<Layout> &layout, const QString &fileName, bool append)
    : Appender(layout)
    , m_fileName(fileName)
    , m_append(append)
    , m_file(fileName)
{
}

FileAppender::~FileAppender()
{
    closeFile();
}

void FileAppender::activate()
{
    closeFile();
    // A file appender writes lines only: without a layout it stays closed.
    if (hasLayout())
        openFile(m_append);
}

void FileAppender::append(const LoggingEvent &event)
{
    if (!m_file.isOpen())
        return;
    m_file.write(format(event).toUtf8());
    m_file.flush();
}

void FileAppender::closeFile()
{
    if (m_file.isOpen())
        m_file.close();
}

void FileAppender::reopenForAppend()
{
    closeFile();
    openFile(true);
}

void FileAppender::openFile(bool append)
{
    // Without a name the file stays closed and append() drops its events.
    if (m_fileName.isEmpty())
        return;
    m_file.open(QIODevice::WriteOnly | (append ? QIODevice::Append : QIODevice::Truncate));
}

} // namespace Log4Qt
