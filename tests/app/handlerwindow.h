#pragma once

#include "defaultapplication.h"
#include "defaultmainform.h"
#include "mainformfixture.h"

#include <support/eventwaits.h>

#include <pelmorahandler/pelmorahandler.h>

#include <common/instanceholder.h>

#include <QLabel>
#include <QSharedPointer>
#include <QStringList>
#include <QTest>

#include <memory>

// The main window over the handler fixture's real gateway handler, as the
// start-up shows it to the signed-in operator.
namespace HandlerWindow {

// The fixture's handler, registered under "handler" as the start-up does,
// for as long as the object lives; the fixture keeps owning it.
class RegisteredHandler
{
public:
    explicit RegisteredHandler(PelmoraHandler* handler)
    {
        InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>(handler, [](QObject*) {}));
    }
    ~RegisteredHandler() { InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>()); }
};

// The main window of the signed-in operator, shown, with the services the
// start-up makes for it.
struct MainWindow
{
    MainFormFixture::Services services;
    QSharedPointer<DefaultApplication> application;
    std::unique_ptr<DefaultMainForm> window;

    bool open(AbstractDb* db, UserInfo* user)
    {
        services.make(db);
        application.reset(
            new DefaultApplication(user, services.repository, services.paymentService, services.manager));
        window.reset(new DefaultMainForm(application, services.paymentRepository, services.printService,
                                         services.paymentService));
        services.manager->setViewManager(window.get());
        window->show();
        return QTest::qWaitForWindowExposed(window.get(), TestSupport::untilTheTestTimesOut);
    }
    // The refresh that follows a payment taken.
    void refresh() { emit services.paymentService->paymentRegistered(Provider(), true); }
    const QLabel* notice(const char* name) const { return window->findChild<QLabel*>(QLatin1String(name)); }
    const QLabel* heldNotice() const { return notice("heldNotice"); }
    // The held notices shown, one line per operator, top to bottom.
    QString heldText() const
    {
        QStringList lines;
        for (const QLabel* held : window->findChildren<QLabel*>(QStringLiteral("heldNotice"))) {
            if (held->isVisible())
                lines << held->text();
        }
        return lines.join(QLatin1Char('\n'));
    }
};

} // namespace HandlerWindow
