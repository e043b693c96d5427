/*
 * Finds help pages by id in a Qt help collection and shows them in a window it follows but does
 * not own. Creating a window or looking up a page opens the collection, once.
 */
#include "helpviewer.h"

#include "helpwindow.h"

#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>

// Made absolute at once, so a later change of the working directory does not matter.
HelpViewer::HelpViewer(QString collectionFile)
    : m_collectionFile(QFileInfo(collectionFile).absoluteFilePath())
{
}

HelpViewer::~HelpViewer() = default;

QHelpEngineCore* HelpViewer::engine() const
{
    if (m_engineOpened)
        return m_engine.get();
    // Set before the attempt, so a failure is remembered as a null engine and not tried again.
    m_engineOpened = true;
    // The engine would create a missing collection file: open only one that is there.
    if (!QFileInfo(m_collectionFile).isFile())
        return nullptr;
    m_engine = std::make_unique<QHelpEngineCore>(m_collectionFile);
    if (!m_engine->setupData())
        m_engine.reset();
    return m_engine.get();
}

bool HelpViewer::haveWindow() const
{
    return !m_window.isNull();
}

QWidget* HelpViewer::createWindow()
{
    auto* window = new HelpWindow(engine());
    window->setObjectName(QStringLiteral("HelpViewerWindow"));
    m_window = window;
    return window;
}

void HelpViewer::openHelpPage(int helpId)
{
    if (!m_window)
        return;
    m_window->showPage(pageUrl(helpId));
    // A hidden window is left alone; it comes to the front by itself when shown.
    if (m_window->isVisible())
        m_window->bringToFront();
}

QUrl HelpViewer::pageUrl(int helpId) const
{
    // A negative id has no page and does not even open the collection.
    QHelpEngineCore* help = helpId < 0 ? nullptr : engine();
    if (!help)
        return QUrl();
    const QList<QHelpLink> pages = help->documentsForIdentifier(QString::number(helpId));
    return pages.isEmpty() ? QUrl() : pages.first().url;
}
