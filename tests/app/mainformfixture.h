#pragma once

#include "defaultapplication.h"
#include "defaultmainform.h"
#include "dravikapplication.h"
#include "dravikmainform.h"
#include "mainformbase.h"
#include "operationflowmanager.h"
#include "paymentrepository.h"
#include "paymentservice.h"
#include "printservice.h"
#include "providerrepository.h"
#include "servicesetup.h"
#include "velmontapplication.h"
#include "velmontmainform.h"

#include <common/paymentresultcode.h>
#include <common/paymentstatecode.h>
#include <forms/basewidget.h>
#include <forms/dialogwidget.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <operationflow/abstractpaymentprocess.h>
#include <settings/inisetting.h>

#include <QPushButton>
#include <QSharedPointer>
#include <QTest>
#include <QTranslator>

#include <functional>

// What the main window tests share: the program's database worker on
// temporary files with an operator signed in, the settings file of the
// writable folder registered as "settings", the test payment schemes, the
// services the start-up builds for a window, and ways to press the forms'
// buttons.
namespace MainFormFixture {

// The services of one window, as the start-up makes them. A provider update
// asked for by the repository is counted and its callback kept.
struct Services
{
    QSharedPointer<OperationFlowManager> manager;
    QSharedPointer<ProviderRepository> repository;
    QSharedPointer<PrintService> printService;
    QSharedPointer<PaymentService> paymentService;
    QSharedPointer<PaymentRepository> paymentRepository;
    int updateRequests = 0;
    std::function<void(bool)> updateCallback;

    void make(AbstractDb* db)
    {
        manager.reset(new OperationFlowManager(db));
        repository.reset(new ProviderRepository(db));
        QObject::connect(repository.data(), &ProviderRepository::dateSourceUpdateRequested, repository.data(),
                         [this](std::function<void(bool)> callback) {
                             ++updateRequests;
                             updateCallback = callback;
                         },
                         Qt::DirectConnection);
        printService.reset(new PrintService);
        paymentService.reset(new PaymentService(db, printService, repository, manager));
        paymentRepository.reset(
            new PaymentRepository(db, printService->fiscalChecks(), printService->printing()));
    }
};

// The main window of an edition ("default", "velmont" or "dravik") and its
// application object, as the start-up builds them for the operator, with
// the window made the view manager of the services' process manager.
inline MainFormBase* createWindow(const QString& edition, UserInfo* user, const Services& services,
                                  QSharedPointer<BaseApplication>& application)
{
    MainFormBase* window = nullptr;
    if (edition == QLatin1String("velmont")) {
        QSharedPointer<VelmontApplication> velmont(
            new VelmontApplication(user, services.repository, services.paymentService, services.manager));
        application = velmont;
        window = new VelmontMainForm(velmont, services.paymentRepository, services.printService,
                                     services.paymentService);
    } else if (edition == QLatin1String("dravik")) {
        QSharedPointer<DravikApplication> dravik(
            new DravikApplication(user, services.repository, services.paymentService, services.manager));
        application = dravik;
        window = new DravikMainForm(dravik, services.paymentRepository, services.printService,
                                    services.paymentService);
    } else {
        QSharedPointer<DefaultApplication> standard(
            new DefaultApplication(user, services.repository, services.paymentService, services.manager));
        application = standard;
        window = new DefaultMainForm(standard, services.paymentRepository, services.printService,
                                     services.paymentService);
    }
    services.manager->setViewManager(window);
    return window;
}

inline QSharedPointer<IniSetting> registerSettings()
{
    QSharedPointer<IniSetting> settings(new IniSetting);
    InstanceHolder::instance()->put(QStringLiteral("settings"), settings);
    return settings;
}

inline QSharedPointer<AbstractPaymentProcess> scheme(const QString& name)
{
    return PluginsSystem::PluginsManager::instance()->plugin(name).objectCast<AbstractPaymentProcess>();
}

inline QStringList calls(const QString& name)
{
    const QSharedPointer<AbstractPaymentProcess> process = scheme(name);
    return process ? process->property("calls").toStringList() : QStringList{QStringLiteral("<not installed>")};
}

// Forgets the recorded calls and scripted answers of every installed scheme.
inline void resetSchemes()
{
    for (const QString& name : PluginsSystem::PluginsManager::instance()->findWithType(QStringLiteral("payscheme"))) {
        if (const QSharedPointer<AbstractPaymentProcess> process = scheme(name)) {
            for (const char* property :
                 {"calls", "startResult", "stopResult", "repeatResult", "duplicateResult", "copyResult"})
                process->setProperty(property, QVariant());
        }
    }
}

inline qlonglong storePayment(AbstractDb* db, const QString& providerId, PaymentStateCode::CodeId state,
                              qint32 userId)
{
    const Provider stored = db->getProvider(providerId, userId);
    return db->addPayment(stored, FieldShortInfoList(), 100, 1, userId, false, state, PaymentResultCode::Success,
                          false, QString(), 0, 0);
}

// A payment paid, of the catalogue's provider, whose receipt is due.
inline qlonglong storePaidReceiptDue(AbstractDb* db, const QString& providerId, qint32 userId, double amount)
{
    Payment paid;
    paid.userId = userId;
    paid.provider = db->getProvider(providerId, userId);
    paid.amount = amount;
    paid.stateId = PaymentStateCode::PsComplete;
    paid.receiptDue = true;
    return db->addPayment(paid);
}

// The top form of the window's view stack as T; null when it is another.
template <class T>
T* top(MainFormBase& window)
{
    const QList<QWidget*> views = window.views();
    return views.isEmpty() ? nullptr : qobject_cast<T*>(views.last());
}

// Presses one of a form's buttons with the mouse: "pushButtonMain",
// "pushButtonSecond", "pushButtonClose" or a button of the form's content.
inline bool press(QWidget* form, const QString& button)
{
    auto* pushButton = form ? form->findChild<QPushButton*>(button) : nullptr;
    if (!pushButton || !pushButton->isVisible() || !pushButton->isEnabled())
        return false;
    QTest::mouseClick(pushButton, Qt::LeftButton);
    return true;
}

// The lines written to "DefaultLogger" while it lives.
class DefaultLog
{
public:
    DefaultLog()
        : m_appender(new Log4Qt::MemoryAppender)
    {
        Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_appender);
    }
    ~DefaultLog() { Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(m_appender); }

    QStringList errors() const { return m_appender->messages(Log4Qt::Level::ERROR_INT); }

private:
    QSharedPointer<Log4Qt::MemoryAppender> m_appender;
};

// A language whose only words are the given ones, in one context.
class TestLanguage : public QTranslator
{
public:
    TestLanguage(const QByteArray& context, const QHash<QByteArray, QString>& words)
        : m_context(context)
        , m_words(words)
    {
    }

    QString translate(const char* context, const char* sourceText, const char* = nullptr, int = -1) const override
    {
        return context == m_context ? m_words.value(sourceText) : QString();
    }
    bool isEmpty() const override { return false; }

private:
    QByteArray m_context;
    QHash<QByteArray, QString> m_words;
};

} // namespace MainFormFixture
