#include "helpviewer.h"

#include "helpwindow.h"

#include <QFileInfo>
#include <QHelpEngineCore>
#include <QHelpLink>

HelpViewer::HelpViewer(QString collectionFile)
    : m_collectionFile(QFileInfo(collectionFile).absoluteFilePath())
{
    // The engine would create a missing collection file: open only one that is there.
    if (!QFileInfo(m_collectionFile).isFile())
        return;
    m_engine = std::make_unique<QHelpEngineCore>(m_collectionFile);
    if (!m_engine->setupData())
        m_engine.reset();
}

HelpViewer::~HelpViewer() = default;

bool HelpViewer::haveWindow() const
{
    return !m_window.isNull();
}

QWidget* HelpViewer::createWindow()
{
    auto* window = new HelpWindow(m_engine.get());
    window->setObjectName(QStringLiteral("HelpViewerWindow"));
    m_window = window;
    return window;
}

void HelpViewer::openHelpPage(int helpId)
{
    if (!m_window)
        return;
    m_window->showPage(pageUrl(helpId));
    if (m_window->isVisible())
        m_window->bringToFront();
}

QUrl HelpViewer::pageUrl(int helpId) const
{
    if (!m_engine || helpId < 0)
        return QUrl();
    const QList<QHelpLink> pages = m_engine->documentsForIdentifier(QString::number(helpId));
    return pages.isEmpty() ? QUrl() : pages.first().url;
}
