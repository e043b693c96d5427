/*
 * Checks that a half-typed amount keeps its text and the keyboard while the main window beneath
 * the form is resized, maximised or moved, in each of three editions. The database worker, the
 * user and the schemes are set up once; each data row then gets its own services, application and
 * window from makeWindow(), which cleanup() takes down again. The test types part of an amount in
 * the cash-box form, changes the window, waits for the change to arrive and types on.
 */
#include "mainformfixture.h"
#include "windowactivations.h"

#include <support/eventwaits.h>

#include <forms/transparentwidget.h>
#include <frontpanel/balancewidget.h>
#include <frontpanel/cashboxoperations.h>

#include <QApplication>
#include <QDoubleSpinBox>
#include <QFrame>
#include <QLineEdit>
#include <QStackedWidget>
#include <QtTest>

#include <memory>

using namespace MainFormFixture;

namespace {

const int operatorId = 11;

} // namespace

// What the main windows of the three editions share, tried on each with its
// real application object, services and database worker.
class TestMainFormBase : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();

    void keyboardStaysThroughAChangeOfTheWindow_data();
    void keyboardStaysThroughAChangeOfTheWindow();

private:
    // edition: "default", "velmont" or "dravik".
    void makeWindow(const QString& edition);

    // Members are destroyed from the last to the first, so the window goes before the application,
    // services, user and database it was built on. Keep that order when adding members.
    DbFixture m_files;
    QSharedPointer<SQLiteWrk> m_db;
    QSharedPointer<IniSetting> m_settings;
    UserInfo m_user;
    Services m_services;
    QSharedPointer<BaseApplication> m_application;
    std::unique_ptr<MainFormBase> m_window;
};

void TestMainFormBase::initTestCase()
{
    QVERIFY2(m_files.isValid(), qPrintable(m_files.error()));
    m_db = ServiceSetup::openDatabase(m_files, operatorId);
    QVERIFY(m_db);
    // Filled once and handed to each window by address, so it has to outlive them all.
    QVERIFY(m_db->getUserInfo(operatorId, m_user));
    QVERIFY(m_db->updateBalance(643, 0, 500, operatorId));
    m_settings = registerSettings();
    ServiceSetup::loadSchemes(QStringLiteral(APP_SCHEMES));
}

void TestMainFormBase::cleanup()
{
    // The window goes first, as it was created with the application and the services released
    // after it.
    m_window.reset();
    m_application.reset();
    m_services = Services();
}

void TestMainFormBase::makeWindow(const QString& edition)
{
    // The services must exist before the window that receives them. createWindow() also takes
    // m_application, which is examined further down.
    m_services.make(m_db.data());
    m_window.reset(createWindow(edition, &m_user, m_services, m_application));
    m_window->show();
    m_window->activateWindow();
    // Keys and focus depend on the active window, so nothing may be clicked or typed before the
    // window system has activated this one.
    QVERIFY(QTest::qWaitForWindowActive(m_window.get(), TestSupport::untilTheTestTimesOut));
    // Without transfers the default window moves on to the providers a
    // moment after it opens: let it settle first.
    auto* defaultApplication = qobject_cast<DefaultApplication*>(m_application.data());
    // The cast is null for an application that is no DefaultApplication, and then nothing is
    // waited for.
    if (defaultApplication && !defaultApplication->identificationEnable() && !defaultApplication->cardTransferEnable())
        QTRY_COMPARE_WITH_TIMEOUT(m_window->findChild<QStackedWidget*>(QStringLiteral("stackedWidget"))->currentIndex(),
                                  1, TestSupport::untilTheTestTimesOut);
}

void TestMainFormBase::keyboardStaysThroughAChangeOfTheWindow_data()
{
    QTest::addColumn<QString>("edition");
    QTest::addColumn<QString>("change");
    // Three editions by three changes make nine rows, with names such as "velmont move".
    for (const char* edition : {"default", "velmont", "dravik"}) {
        for (const char* change : {"resize", "maximise", "move"})
            QTest::addRow("%s %s", edition, change) << edition << change;
    }
}

void TestMainFormBase::keyboardStaysThroughAChangeOfTheWindow()
{
    QFETCH(QString, edition);
    QFETCH(QString, change);
    makeWindow(edition);

    // The cash-box form over the window, its cash-in amount half typed.
    QTest::mouseClick(m_window->findChild<BalanceWidget*>()->findChild<QFrame*>(QStringLiteral("balanceAmounts")),
                      Qt::LeftButton);
    auto* form = top<CashBoxOperations>(*m_window);
    QVERIFY(form);
    auto* amount = form->findChild<QDoubleSpinBox*>(QStringLiteral("cashInAmount"));
    QTest::mouseClick(amount, Qt::LeftButton);
    QVERIFY(hasTheKeyboard(amount));
    QCOMPARE(QApplication::focusWidget(), amount);
    // Typed into whatever has the focus and not into the field directly, so a lost focus would
    // show as missing text.
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("25"));

    auto* overlay = m_window->findChild<TransparentWidget*>();
    QVERIFY(overlay && overlay->isVisible());
    const QRect before = m_window->geometry();
    if (change == QLatin1String("resize")) {
        // Wider by 60 and lower by 40, so both dimensions change. The window system may apply this
        // later, hence the wait.
        m_window->resize(before.width() + 60, before.height() - 40);
        QTRY_COMPARE_WITH_TIMEOUT(m_window->size(), QSize(before.width() + 60, before.height() - 40),
                                  TestSupport::untilTheTestTimesOut);
    } else if (change == QLatin1String("maximise")) {
        m_window->showMaximized();
        QTRY_VERIFY_WITH_TIMEOUT(m_window->isMaximized(), TestSupport::untilTheTestTimesOut);
        // The maximised state can be reported before the new size has arrived, so both are waited
        // for.
        QTRY_VERIFY_WITH_TIMEOUT(m_window->geometry() != before, TestSupport::untilTheTestTimesOut);
    } else {
        m_window->move(before.topLeft() + QPoint(40, 30));
        QTRY_COMPARE_WITH_TIMEOUT(m_window->pos(), before.topLeft() + QPoint(40, 30),
                                  TestSupport::untilTheTestTimesOut);
    }
    // The picture under the form follows the window.
    QTRY_COMPARE_WITH_TIMEOUT(overlay->size(), m_window->size(), TestSupport::untilTheTestTimesOut);

    // The field still has the keyboard and what was typed, and what is
    // typed next goes on where the operator stopped.
    QTRY_COMPARE_WITH_TIMEOUT(QApplication::activeWindow(), static_cast<QWidget*>(m_window.get()),
                              TestSupport::untilTheTestTimesOut);
    QCOMPARE(QApplication::focusWidget(), amount);
    QCOMPARE(amount->text(), QStringLiteral("25"));
    // "25" followed by "0,50" must read "250,50". Had the field regained the focus with its text
    // selected, the new keys would have replaced it and left "0,50".
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0,50"));
    QCOMPARE(amount->text(), QStringLiteral("250,50"));
    // The same form object is still on top: it was neither closed nor built anew.
    QCOMPARE(top<CashBoxOperations>(*m_window), form);
}

QTEST_MAIN(TestMainFormBase)
#include "tst_mainformbase.moc"
