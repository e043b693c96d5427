/*
 * Fits the general firm workspace to the Dravik application by handing it a logo setting, a
 * built-in picture and two callbacks for the provider list, and redraws the providers whenever the
 * application reports a changed list.
 */
#include "dravikmainform.h"

#include "dravikapplication.h"

namespace {

EditionMainForm::Edition dravik(DravikApplication* application)
{
    // The callbacks hold a plain pointer; the base window keeps the shared one, so the application
    // outlives them.
    return {SettingKey::DravikLogoFile, QStringLiteral(":/dravik.png"),
            [application] { return application->providerList(); },
            [application] { application->updateProviderList(); }};
}

} // namespace

DravikMainForm::DravikMainForm(QSharedPointer<DravikApplication> application,
                               QSharedPointer<PaymentRepository> paymentRepository,
                               QSharedPointer<PrintService> printService,
                               QSharedPointer<PaymentService> paymentService, QWidget* parent)
    : EditionMainForm(staticMetaObject, application, dravik(application.data()), paymentRepository, printService,
                      paymentService, parent)
{
    connect(application.data(), &DravikApplication::providerListChanged, this, &DravikMainForm::updateProvidersWidget);
}

DravikMainForm::~DravikMainForm() = default;
