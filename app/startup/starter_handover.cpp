// The hand-over at the end of the start-up chain.

#include "starter.h"

#include "editionchoice.h"
#include "standinmainwindow.h"
#include "startuplog.h"

#include "operationflowmanager.h"

#include <QGuiApplication>
#include <QScreen>

void Starter::runAll()
{
    if (!m_activeUser) {
        quit();
        return;
    }
    StartupLog::info(Q_FUNC_INFO, QStringLiteral("Set active user %1(%2) login=%3")
                                      .arg(m_activeUser->userName, QString::number(m_activeUser->userId),
                                           m_activeUser->login));

    const Edition edition = EditionChoice::choose(m_activeUser->dealerName,
                                                  setting(SettingKey::VelmontDealerMarker),
                                                  setting(SettingKey::DravikDealerMarker));
    // The edition's application object and main window belong here, made
    // with the provider and payment repositories and the print and payment
    // services; until they exist a stand-in window says who signed in.
    auto* window = new StandInMainWindow(edition, *m_activeUser);
    m_mainWindow = window;
    connect(window, &StandInMainWindow::closeWindow, this, &Starter::quit);
    m_processManager->setViewManager(window);
    showMainWindow(window);
}

void Starter::showMainWindow(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect();
    if (area.isValid())
        window->resize(window->size().boundedTo(area.size()));
    window->show();
    if (area.isValid()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    }
    window->activateWindow();
}
