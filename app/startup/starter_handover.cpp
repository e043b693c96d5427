// The hand-over at the end of the start-up chain.

#include "starter.h"

#include "editionchoice.h"

#include "defaultapplication.h"
#include "defaultlog.h"
#include "defaultmainform.h"
#include "dravikapplication.h"
#include "dravikmainform.h"
#include "operationflowmanager.h"
#include "paymentrepository.h"
#include "paymentservice.h"
#include "printservice.h"
#include "providerrepository.h"
#include "velmontapplication.h"
#include "velmontmainform.h"

#include <common/abstractdb.h>
#include <common/registry.h>

#include <QGuiApplication>
#include <QScreen>

namespace {

// The edition's application object and its main window, which keeps it.
MainFormBase* createMainWindow(Edition edition, UserInfo* user, QSharedPointer<ProviderRepository> providerRepository,
                               QSharedPointer<PaymentRepository> paymentRepository,
                               QSharedPointer<PrintService> printService,
                               QSharedPointer<PaymentService> paymentService,
                               QSharedPointer<OperationFlowManager> processManager)
{
    switch (edition) {
    case Edition::Velmont:
        return new VelmontMainForm(QSharedPointer<VelmontApplication>(new VelmontApplication(
                                       user, providerRepository, paymentService, processManager)),
                                   paymentRepository, printService, paymentService);
    case Edition::Dravik:
        return new DravikMainForm(QSharedPointer<DravikApplication>(new DravikApplication(
                                      user, providerRepository, paymentService, processManager)),
                                  paymentRepository, printService, paymentService);
    // Leaves the switch for the return below, which thus also serves a value outside the listed
    // editions.
    case Edition::Default:
        break;
    }
    return new DefaultMainForm(QSharedPointer<DefaultApplication>(new DefaultApplication(
                                   user, providerRepository, paymentService, processManager)),
                               paymentRepository, printService, paymentService);
}

} // namespace

// Builds the shared services from the bottom up, then the main window of the operator's edition,
// and joins that window to the gate and the process manager before showing it. The objects are
// tied together through their constructors, so the order of creation follows what each one takes.
void Starter::runAll()
{
    // Everything below reads m_activeUser, so without a signed-in operator the program ends before
    // any service is made.
    if (!m_activeUser) {
        quit();
        return;
    }
    defaultLog.info(Q_FUNC_INFO, QStringLiteral("Set active user %1(%2) login=%3")
                                     .arg(m_activeUser->userName, QString::number(m_activeUser->userId),
                                          m_activeUser->login));

    // The repositories and the payment service get a bare pointer that does not keep the database
    // alive; the registry has to hold it for as long as they are used.
    AbstractDb* db = Registry::database().data();
    QSharedPointer<ProviderRepository> providerRepository(new ProviderRepository(db));
    // Made before the payment repository, whose constructor takes the fiscal checks and the
    // printing from it.
    QSharedPointer<PrintService> printService(new PrintService);
    QSharedPointer<PaymentRepository> paymentRepository(
        new PaymentRepository(db, printService->fiscalChecks(), printService->printing()));
    QSharedPointer<PaymentService> paymentService(
        new PaymentService(db, printService, providerRepository, m_processManager));
    // A direct connection runs the lambda inside the emit, so requestProviderUpdate() has the
    // callback before the emitting call returns.
    connect(providerRepository.data(), &ProviderRepository::dateSourceUpdateRequested, this,
            [this](std::function<void(bool)> callback) { requestProviderUpdate(std::move(callback)); },
            Qt::DirectConnection);

    const Edition edition = EditionChoice::choose(m_activeUser->dealerName,
                                                  Registry::setting(SettingKey::VelmontDealerMarker),
                                                  Registry::setting(SettingKey::DravikDealerMarker));
    MainFormBase* window = createMainWindow(edition, m_activeUser.get(), providerRepository, paymentRepository,
                                            printService, paymentService, m_processManager);
    // Once this is set, onRequestResultError() tells of a refused operator through the gate; while
    // it is null, the same refusal opens the blocking window that ends the program.
    m_mainWindow = window;
    connect(window, &MainFormBase::closeWindow, this, &Starter::quit);
    // What the program raises on its own from now on waits for the operator.
    m_windowGate.watch(window);
    m_processManager->setViewManager(window);
    showMainWindow(window);
    // A check the register left unknown before a restart is settled now,
    // with the window there to tell the operator.
    printService->settleFiscalChecks();
}

void Starter::showMainWindow(QWidget* window)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    // Without a screen the rectangle is null and therefore not valid, so the window keeps its own
    // size and position.
    const QRect area = screen ? screen->availableGeometry() : QRect();
    // Shrinks only the side that is too long: a 1400x900 window on a 1280x1000 area becomes
    // 1280x900.
    if (area.isValid())
        window->resize(window->size().boundedTo(area.size()));
    window->show();
    // Centred after show(), because the frame's title bar and borders are not reliably known
    // earlier. On an area of 1920x1040 at 0,0 a frame of 1000x700 goes to 460,170.
    if (area.isValid()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(area.center());
        window->move(frame.topLeft());
    }
    window->activateWindow();
}
