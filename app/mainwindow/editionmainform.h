#pragma once

#include "mainformbase.h"

#include <common/provider.h>
#include <common/settingkey.h>

#include <QString>

#include <functional>
#include <memory>

class ProvidersWidget;
struct EditionMainFormUi;

// The firm editions' workspace: one main page with the balance strip (the
// report buttons and the provider update button) and the firm's logo beside
// the whole provider list, the payment status column and the reports page.
// No service buttons, groups, search, favourites or keys of its own.
class EditionMainForm : public MainFormBase
{
    Q_OBJECT

public:
    // What one firm edition brings.
    struct Edition
    {
        // The logo's file under the writable folder, and the picture shown
        // when that file does not exist.
        SettingKey::Id logoSetting;
        QString builtInLogo;
        std::function<ProviderList()> providerList;
        std::function<void()> updateProviderList;
    };

    ~EditionMainForm() override;

protected:
    // window: the edition's window class.
    EditionMainForm(const QMetaObject& window, QSharedPointer<BaseApplication> application, Edition edition,
                    QSharedPointer<PaymentRepository> paymentRepository, QSharedPointer<PrintService> printService,
                    QSharedPointer<PaymentService> paymentService, QWidget* parent);

    void startProviderListUpdate() override;
    void retranslate() override;

    void resizeEvent(QResizeEvent* event) override;

protected slots:
    void updateProvidersWidget();

private:
    // The logo read once: the setting names a file under the writable
    // folder; without such a file the built-in picture.
    void loadLogo();

    std::unique_ptr<EditionMainFormUi> m_ui;
    Edition m_edition;
    ProvidersWidget* m_providersWidget = nullptr;
};
