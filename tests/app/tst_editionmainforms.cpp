/*
 * Puts the two edition windows through checks of their tree, logo, provider list, payments,
 * dialogs and reports. Database, settings and catalogue are made once and shared by the whole run,
 * so stored payments and changed settings stay for later tests; window, application object and
 * services are new for each test, made by makeWindow() and dropped by cleanup(). A test stores the
 * settings or payments it needs first, then makes the window, works its widgets and reads back the
 * recorded scheme calls, the service counters and the view on top.
 */
#include "dravikapplication.h"
#include "dravikmainform.h"
#include "mainformfixture.h"
#include "velmontapplication.h"
#include "velmontmainform.h"

#include <support/eventwaits.h>

#include <common/utillity.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/cashboxoperations.h>
#include <frontpanel/paymentstatuseswidget.h>
#include <frontpanel/paymentstatusrow.h>
#include <frontpanel/paymenttooltip.h>
#include <frontpanel/providerswidget.h>
#include <frontpanel/providertile.h>
#include <frontpanel/reportwidget.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QLabel>
#include <QRegularExpression>
#include <QShortcut>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;

namespace {

const int operatorId = 8;

using ServiceSetup::provider;

// The windows list three of these five: providersListedOnce() expects water, gas and mobile, but
// not deal and bank1. The tile that comes first must use the default scheme, as
// providerTileStartsPayment() clicks it and looks for the start there.
ProviderList catalogue()
{
    return {provider(QStringLiteral("water"), {QStringLiteral("default")}, {10}),
            provider(QStringLiteral("gas"), {QStringLiteral("default")}, {20}),
            provider(QStringLiteral("mobile"), {QStringLiteral("mts")}, {20}),
            provider(QStringLiteral("deal"), {QStringLiteral("dravik")}, {20}),
            provider(QStringLiteral("bank1"), {QStringLiteral("banktransfer")}, {30})};
}

QStringList ids(const ProviderList& providers)
{
    QStringList result;
    for (const Provider& p : providers)
        result << p.providerId;
    return result;
}

// A null image stands for a label without a picture. The fixed pixel format lets two logos be
// compared by their pixels, whatever format they were held in. The label itself has to exist.
QImage logoOf(QWidget& window)
{
    const QPixmap logo = window.findChild<QLabel*>(QStringLiteral("velmontLogo"))->pixmap(Qt::ReturnByValue);
    return logo.isNull() ? QImage() : logo.toImage().convertToFormat(QImage::Format_ARGB32);
}

// Repeats the scaling that the window is expected to do, box, aspect ratio and smoothing included;
// any difference there changes pixels and fails the comparison in logo().
QImage builtIn(const QString& resource)
{
    return QPixmap(resource)
        .scaled(200, 200, Qt::KeepAspectRatio, Qt::SmoothTransformation)
        .toImage()
        .convertToFormat(QImage::Format_ARGB32);
}

} // namespace

// The Velmont and Dravik main windows with their real application objects,
// services and database worker, and the test payment schemes; offscreen.
class TestEditionMainForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    // QtTest runs init() and cleanup() around each row of a table, not just around each test.
    void init();
    void cleanup();

    void treeAndSizes_data();
    void treeAndSizes();
    void logo_data();
    void logo();
    void providersListedOnce_data();
    void providersListedOnce();
    void providerTileStartsPayment();
    void noKeysOfItsOwn();
    void historyActions();
    void providerUpdateConfirmation_data();
    void providerUpdateConfirmation();
    void errorWindowNamesTheEdition_data();
    void errorWindowNamesTheEdition();
    void logoutAndClose();
    void cashBoxAndReports();
    void statusColumnWidth();
    void languageChangeKeepsLogo();

private:
    // edition: "velmont" or "dravik".
    void makeWindow(const QString& edition);
    QString edition() const;

    // Members are destroyed from the last to the first, so the window goes before the application
    // object, the services, the database and its files. Keep a new member after those it uses.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    UserInfo m_user;
    Services m_services;
    QSharedPointer<BaseApplication> m_application;
    std::unique_ptr<EditionMainForm> m_window;
};

void TestEditionMainForms::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    QVERIFY(m_db->getUserInfo(operatorId, m_user));
    QVERIFY(m_db->updateBalance(643, 0, 500, operatorId));
    QVERIFY(ServiceSetup::storeCatalogue(m_db.data(), catalogue()));
    m_settings = registerSettings();
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
}

void TestEditionMainForms::init()
{
    resetSchemes();
    // The settings outlive a test, so a logo file stored by logo() would show up in the next
    // windows. An empty value brings back the built-in picture.
    QVERIFY(m_settings->storeValue(SettingKey::VelmontLogoFile, QString()));
    QVERIFY(m_settings->storeValue(SettingKey::DravikLogoFile, QString()));
}

void TestEditionMainForms::cleanup()
{
    // The window goes first because it was made with the application object and the services and
    // may still use them while it is destroyed.
    m_window.reset();
    m_application.reset();
    m_services = Services();
}

void TestEditionMainForms::makeWindow(const QString& edition)
{
    m_services.make(m_db.data());
    // createWindow() also fills m_application. The cast is unchecked: only a name whose window
    // derives from EditionMainForm may come in here.
    m_window.reset(static_cast<EditionMainForm*>(createWindow(edition, &m_user, m_services, m_application)));
    m_window->show();
    // Keys and shortcuts depend on the active window, so a test goes on only when this one has
    // become it or the wait has failed.
    QApplication::setActiveWindow(m_window.get());
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestSupport::untilTheTestTimesOut));
}

// "velmont, missing file" gives "velmont". A test without a table has no row name and would get an
// empty text, so those tests pass the edition to makeWindow() themselves.
QString TestEditionMainForms::edition() const
{
    // The first word of the row's name, also when a comma ends it.
    return QString::fromLatin1(QTest::currentDataTag()).section(QRegularExpression(QStringLiteral("[ ,]")), 0, 0);
}

void TestEditionMainForms::treeAndSizes_data()
{
    QTest::addColumn<QString>("formName");
    QTest::newRow("velmont") << "VelmontMainForm";
    QTest::newRow("dravik") << "DravikMainForm";
}

void TestEditionMainForms::treeAndSizes()
{
    QFETCH(QString, formName);
    makeWindow(edition());
    QWidget* content = m_window->findChild<QWidget*>(formName);
    QVERIFY(content);
    QCOMPARE(m_window->minimumSize(), QSize(1000, 520));
    QCOMPARE(content->size(), m_window->size());
    QCOMPARE(m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->count(), 1);
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("velmontLogo"))->width(), 200);

    // The update button sits in the balance strip, flat; none of the default window's parts.
    auto* refresh = m_window->findChild<QPushButton*>(QStringLiteral("refreshButton"));
    QVERIFY(refresh->isFlat());
    QCOMPARE(refresh->parentWidget()->objectName(), QStringLiteral("widgetBalance"));
    QCOMPARE(refresh->toolTip(), QStringLiteral("Update providers information"));
    QVERIFY(m_window->findChildren<QToolButton*>(QStringLiteral("bBack")).isEmpty());
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("GroupsWidget")));
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("SeachWidget")));
    QVERIFY(!m_window->findChild<QWidget*>(QStringLiteral("widgetFavoriteProviders")));
    // Keys belong to the providers widget only.
    auto* providers = m_window->findChild<ProvidersWidget*>();
    // isAncestorOf() does not count the widget itself, hence the separate comparison for a
    // shortcut set directly on it.
    for (QShortcut* shortcut : m_window->findChildren<QShortcut*>())
        QVERIFY(shortcut->parent() == providers || providers->isAncestorOf(shortcut->parentWidget()));

    const QString expected =
        QStringLiteral("\"Brivane\" client version 3.6.3 - Operator: Operator 8 (8)  / Available: %1 / In cashbox: %2 /")
            .arg(Utillity::currencyToString(643, 500, true, false),
                 Utillity::currencyToString(643, m_db->getAmountInCashBox(), true, false));
    QCOMPARE(m_window->windowTitle(), expected);
}

void TestEditionMainForms::logo_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("content");
    QTest::addColumn<QSize>("stored");
    QTest::addColumn<QSize>("shown");

    // The logo is fitted into 200 x 200 with its ratio kept: 400 x 100 shrinks by half to 200 x
    // 50, and 40 x 80 grows 2.5 times to 100 x 200, as the height reaches 200 first. A missing
    // file and an empty setting both give the built-in picture, while a file that exists but is no
    // picture leaves the label empty.
    for (const char* edition : {"velmont", "dravik"}) {
        QTest::addRow("%s, picture scaled down", edition)
            << "logos/firm.png" << "picture" << QSize(400, 100) << QSize(200, 50);
        QTest::addRow("%s, small picture scaled up", edition)
            << "firm.png" << "picture" << QSize(40, 80) << QSize(100, 200);
        QTest::addRow("%s, missing file", edition) << "logos/none.png" << "none" << QSize() << QSize();
        QTest::addRow("%s, empty setting", edition) << "" << "none" << QSize() << QSize();
        QTest::addRow("%s, not a picture", edition) << "logos/broken.png" << "text" << QSize() << QSize(0, 0);
    }
}

void TestEditionMainForms::logo()
{
    QFETCH(QString, file);
    QFETCH(QString, content);
    QFETCH(QSize, stored);
    QFETCH(QSize, shown);

    const bool velmont = edition() == QLatin1String("velmont");
    // The setting holds a path relative to the writable folder. With the empty setting this is the
    // folder itself, and nothing is written.
    const QString path = Utillity::getWritablePath() + file;
    QVERIFY(QDir().mkpath(QFileInfo(path).path()));
    if (content == QLatin1String("picture")) {
        QImage picture(stored, QImage::Format_RGB32);
        picture.fill(Qt::darkGreen);
        QVERIFY(picture.save(path));
    } else if (content == QLatin1String("text")) {
        QFile broken(path);
        QVERIFY(broken.open(QIODevice::WriteOnly));
        broken.write("no picture");
    }
    // Only this edition's setting counts.
    QVERIFY(m_settings->storeValue(velmont ? SettingKey::VelmontLogoFile : SettingKey::DravikLogoFile, file));
    // The other edition gets a name that is never written, so a window reading the wrong setting
    // would show its built-in picture and fail the picture rows.
    QVERIFY(m_settings->storeValue(velmont ? SettingKey::DravikLogoFile : SettingKey::VelmontLogoFile,
                                   QStringLiteral("elsewhere.png")));
    makeWindow(edition());

    const QImage logo = logoOf(*m_window);
    // The order matters: the built-in rows also carry an empty size and must be caught before the
    // isEmpty() branch, which is for the broken file with its size of 0 x 0.
    if (content == QLatin1String("none"))
        QCOMPARE(logo, builtIn(velmont ? QStringLiteral(":/Velmont.png") : QStringLiteral(":/dravik.png")));
    else if (shown.isEmpty())
        QVERIFY(logo.isNull());
    else
        QCOMPARE(logo.size(), shown);
    if (content != QLatin1String("none"))
        QVERIFY(QFile::remove(path));
}

void TestEditionMainForms::providersListedOnce_data()
{
    QTest::addColumn<QString>("edition");
    QTest::newRow("velmont") << "velmont";
    QTest::newRow("dravik") << "dravik";
}

void TestEditionMainForms::providersListedOnce()
{
    makeWindow(edition());
    auto* providers = m_window->findChild<ProvidersWidget*>();
    QStringList listed = ids(providers->shownProviders());
    // Sorted in a copy, since the display order is free here; the later checks use the unsorted
    // list and so demand that a refresh keeps the order.
    QStringList sorted = listed;
    sorted.sort();
    QCOMPARE(sorted, (QStringList{QStringLiteral("gas"), QStringLiteral("mobile"), QStringLiteral("water")}));

    // Every catalogue refresh announces the list again, whatever its result.
    QVERIFY(QMetaObject::invokeMethod(m_application.data(), "updateProviderList"));
    QCOMPARE(m_services.updateRequests, 1);
    m_services.updateCallback(false);
    QVERIFY(QMetaObject::invokeMethod(m_application.data(), "updateProviderList"));
    m_services.updateCallback(true);
    QCOMPARE(ids(providers->shownProviders()), listed);
    // The announcement reaches the window through the edition's own signal.
    QVERIFY(QMetaObject::invokeMethod(m_application.data(), "providerListChanged"));
    QCOMPARE(ids(providers->shownProviders()), listed);
}

void TestEditionMainForms::providerTileStartsPayment()
{
    makeWindow(QStringLiteral("velmont"));
    auto* providers = m_window->findChild<ProvidersWidget*>();
    QVERIFY(!providers->tiles().isEmpty());
    QTest::mouseClick(providers->tiles().first(), Qt::LeftButton);
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("start")});
    // Otherwise the started payment would still be running when cleanup() takes the window and the
    // services away.
    m_services.manager->stopCurrentProcess();
}

void TestEditionMainForms::noKeysOfItsOwn()
{
    makeWindow(QStringLiteral("dravik"));
    auto* stacked = m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"));
    auto* pages = m_window->findChild<QStackedWidget*>(QStringLiteral("pages"));
    for (int key = Qt::Key_1; key <= Qt::Key_6; ++key)
        QTest::keyClick(m_window.get(), Qt::Key(key), Qt::ControlModifier);
    QTest::keyClick(m_window.get(), Qt::Key_Backspace);
    // Lets an action put off by a short timer happen, so it cannot slip past the checks below.
    QVERIFY(TestSupport::fireTimersDueWithin(300));
    QCOMPARE(stacked->currentIndex(), 0);
    QCOMPARE(pages->currentIndex(), 0);
    QVERIFY(!m_services.manager->currentProcess());
    QVERIFY(m_window->views().isEmpty());
}

void TestEditionMainForms::historyActions()
{
    const qlonglong failed = storePayment(m_db.data(), QStringLiteral("water"), PaymentStateCode::PsPayError, operatorId);
    const qlonglong paid = storePayment(m_db.data(), QStringLiteral("gas"), PaymentStateCode::PsComplete, operatorId);
    makeWindow(QStringLiteral("velmont"));
    // Clicks the history row of one payment and returns the details that open on top. They are
    // opened anew before each press, and the end of the test expects that no view is left.
    auto details = [this](qlonglong paymentId) {
        for (PaymentStatusRow* row : m_window->findChild<PaymentStatusesWidget*>()->rows()) {
            if (row->paymentId() == paymentId)
                QTest::mouseClick(row, Qt::LeftButton);
        }
        return top<PaymentTooltip>(*m_window);
    };

    QVERIFY(press(details(failed), QStringLiteral("retryButton")));
    QCOMPARE(calls(QStringLiteral("default")), QStringList{QStringLiteral("repeatPayment %1").arg(failed)});
    // The cash of the failed payment goes back; a paid one is the provider's.
    QVERIFY(press(details(failed), QStringLiteral("returnButton")));
    QCOMPARE(calls(QStringLiteral("refund")), QStringList{QStringLiteral("repeatPayment %1").arg(failed)});
    m_services.manager->stopCurrentProcess();
    QVERIFY(press(details(paid), QStringLiteral("copyButton")));
    // Looked up in the list and not compared whole, because the retry above was recorded under the
    // same scheme.
    QVERIFY(calls(QStringLiteral("default")).contains(QStringLiteral("copyRecipe %1 nonfiscal").arg(paid)));
    QVERIFY(m_window->views().isEmpty());
}

void TestEditionMainForms::providerUpdateConfirmation_data()
{
    QTest::addColumn<QString>("edition");
    QTest::newRow("velmont") << "velmont";
    QTest::newRow("dravik") << "dravik";
}

void TestEditionMainForms::providerUpdateConfirmation()
{
    // The settings are shared, so the dravik row would find the 1 left by the velmont row; with 0
    // stored first, the 1 below can only come from the confirmation.
    QVERIFY(m_settings->storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0")));
    makeWindow(edition());
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonSecond")));
    QCOMPARE(m_services.updateRequests, 0);
    QVERIFY(m_window->views().isEmpty());

    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("refreshButton")), Qt::LeftButton);
    QCOMPARE(top<DialogWidget>(*m_window)->title(), QStringLiteral("Update providers"));
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    QCOMPARE(m_settings->getValue(SettingKey::UpdateProvidersAtStart), QStringLiteral("1"));
    QCOMPARE(m_services.updateRequests, 1);
    QVERIFY(m_window->views().isEmpty());
}

void TestEditionMainForms::errorWindowNamesTheEdition_data()
{
    QTest::addColumn<QString>("signature");
    QTest::newRow("velmont") << "void VelmontMainForm::showErrorMessage(const QString&)";
    QTest::newRow("dravik") << "void DravikMainForm::showErrorMessage(const QString&)";
}

void TestEditionMainForms::errorWindowNamesTheEdition()
{
    QFETCH(QString, signature);
    // Made before the window and compared as a whole list: an error logged while the window starts
    // would fail the test as well.
    DefaultLog log;
    makeWindow(edition());
    Provider unknown;
    // No provider of the catalogue has this id, so startPayment() ends in the error window.
    unknown.providerId = QStringLiteral("nowhere");
    QVERIFY(QMetaObject::invokeMethod(m_window.get(), "startPayment", Q_ARG(Provider, unknown)));
    QCOMPARE(top<DialogWidget>(*m_window)->text(), QStringLiteral("Provider not active for current user"));
    QCOMPARE(log.errors(), QStringList{QStringLiteral("[%1]\nProvider not active for current user").arg(signature)});
}

void TestEditionMainForms::logoutAndClose()
{
    makeWindow(QStringLiteral("dravik"));
    QSignalSpy closeWindow(m_window.get(), &MainFormBase::closeWindow);
    // close() returns false both times, because the window asks instead of closing, and even a yes
    // shows up here only as the closeWindow signal. The count of 1 also proves that the first
    // answer, no, emitted nothing.
    QVERIFY(!m_window->close());
    QCOMPARE(top<DialogWidget>(*m_window)->text(), QStringLiteral("Do you really want to quit?"));
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonSecond")));
    QVERIFY(m_window->views().isEmpty());
    QVERIFY(!m_window->close());
    QVERIFY(press(top<DialogWidget>(*m_window), QStringLiteral("pushButtonMain")));
    QCOMPARE(closeWindow.count(), 1);
}

void TestEditionMainForms::cashBoxAndReports()
{
    makeWindow(QStringLiteral("velmont"));
    auto* pages = m_window->findChild<QStackedWidget*>(QStringLiteral("pages"));
    QTest::mouseClick(m_window->findChild<BalanceWidget*>()->findChild<QFrame*>(QStringLiteral("balanceAmounts")),
                      Qt::LeftButton);
    auto* form = top<CashBoxOperations>(*m_window);
    QVERIFY(form);
    // Emitted from the test in place of a click in the form. The views are gone afterwards, so
    // form must not be used below this line.
    emit form->showCashReport();
    QVERIFY(m_window->views().isEmpty());
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(m_window->findChild<ReportWidget*>()->mode(), ReportWidget::CashReport);
    emit m_window->findChild<ReportWidget*>()->closeReport();
    QCOMPARE(pages->currentIndex(), 0);
    QTest::mouseClick(m_window->findChild<QPushButton*>(QStringLiteral("paymentReport")), Qt::LeftButton);
    QCOMPARE(pages->currentIndex(), 1);
    QCOMPARE(m_window->findChild<ReportWidget*>()->mode(), ReportWidget::PaymentsReport);
}

void TestEditionMainForms::statusColumnWidth()
{
    makeWindow(QStringLiteral("velmont"));
    m_window->resize(1200, 800);
    // The layout settles in the event loop after resize(), so the width is polled; the logo is
    // read after that, when the new sizes are in place.
    QTRY_COMPARE_WITH_TIMEOUT(m_window->findChild<QWidget*>(QStringLiteral("statusesPlace"))->width(), 300,
                              TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_window->findChild<QLabel*>(QStringLiteral("velmontLogo"))->width(), 200);
}

void TestEditionMainForms::languageChangeKeepsLogo()
{
    makeWindow(QStringLiteral("velmont"));
    // init() has emptied the logo settings, so this is the built-in picture; the new texts must
    // not replace it.
    const QImage before = logoOf(*m_window);
    QVERIFY(!before.isNull());
    TestLanguage language("VelmontMainForm", {{"Available", QStringLiteral("Доступно")},
                                              {"Cash flow report", QStringLiteral("Движение наличных")}});
    // Installing a translator only posts the language change to the window, so the title is
    // polled. Once it has changed, the tooltip is read without further waiting.
    QCoreApplication::installTranslator(&language);
    QTRY_VERIFY_WITH_TIMEOUT(m_window->windowTitle().contains(QStringLiteral("Доступно: ")),
                             TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_window->findChild<QPushButton*>(QStringLiteral("cashReport"))->toolTip(),
             QStringLiteral("Движение наличных"));
    QCOMPARE(logoOf(*m_window), before);
    QCoreApplication::removeTranslator(&language);
}

QTEST_MAIN(TestEditionMainForms)
#include "tst_editionmainforms.moc"
