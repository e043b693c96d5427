/*
 * Supplies the shared edition window with what is particular to Velmont: its logo setting and
 * picture, and the two calls that read and update the provider list.
 */
#include "velmontmainform.h"

#include "velmontapplication.h"

namespace {

// The callbacks keep a bare pointer, so the application must outlive their last call.
EditionMainForm::Edition velmont(VelmontApplication* application)
{
    return {SettingKey::VelmontLogoFile, QStringLiteral(":/Velmont.png"),
            [application] { return application->providerList(); },
            [application] { application->updateProviderList(); }};
}

} // namespace

VelmontMainForm::VelmontMainForm(QSharedPointer<VelmontApplication> application,
                                 QSharedPointer<PaymentRepository> paymentRepository,
                                 QSharedPointer<PrintService> printService,
                                 QSharedPointer<PaymentService> paymentService, QWidget* parent)
    : EditionMainForm(staticMetaObject, application, velmont(application.data()), paymentRepository, printService,
                      paymentService, parent)
{
    // A changed list redraws the tiles; the connection ends with the window.
    connect(application.data(), &VelmontApplication::providerListChanged, this,
            &VelmontMainForm::updateProvidersWidget);
}

VelmontMainForm::~VelmontMainForm() = default;
