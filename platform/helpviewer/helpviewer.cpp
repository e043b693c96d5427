#include "helpviewer.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextBrowser>
#include <QUrl>

HelpViewer::HelpViewer(QString collectionFile)
    : m_collectionFile(std::move(collectionFile))
{
}

HelpViewer::~HelpViewer() = default;

bool HelpViewer::haveWindow() const
{
    return !m_window.isNull();
}

QWidget* HelpViewer::createWindow()
{
    auto* window = new QTextBrowser;
    window->setObjectName(QStringLiteral("HelpViewerWindow"));
    window->setWindowTitle(QCoreApplication::translate("HelpViewer", "Help"));
    window->setMinimumSize(700, 500);
    // Pages link to each other inside their folder; nothing is opened outside.
    window->setOpenExternalLinks(false);
    window->setSearchPaths({pagesFolder()});
    m_window = window;
    return window;
}

void HelpViewer::openHelpPage(int helpId)
{
    if (!m_window)
        return;
    const QString file = pageFile(helpId);
    if (QFileInfo(file).isFile()) {
        m_window->setSource(QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()));
        return;
    }
    m_window->clear();
    m_window->setPlainText(QCoreApplication::translate("HelpViewer", "There is no help for this page yet."));
}

QString HelpViewer::pagesFolder() const
{
    const QFileInfo collection(m_collectionFile);
    return collection.absolutePath() + QLatin1Char('/') + collection.completeBaseName();
}

QString HelpViewer::pageFile(int helpId) const
{
    return pagesFolder() + QLatin1Char('/') + QString::number(helpId) + QStringLiteral(".html");
}
