/*
 * Runs one sign-in from a bare settings folder to the open main window, with the gateway in the
 * same process. initTestCase must finish first: it makes the key, starts the gateway, writes its
 * addresses to the settings and only then builds the Starter. The test then fills in the form and
 * waits in the event loop, where a timer armed beforehand types the one-time code. Both halves
 * share m_starter, m_gateway and the login constant.
 */
#include "defaultmainform.h"
#include "operationflowmanager.h"
#include "signin/authorizationprocess.h"
#include "signin/loginwidget.h"
#include "startup/disposablecodewindow.h"
#include "startup/starter.h"

#include <support/eventwaits.h>
#include <support/fakegateway/fakegateway.h>
#include <support/filedialoganswer.h>
#include <support/operatorkey.h>

#include <settings/inisetting.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The whole start-up as an operator meets it: the program's own plug-ins
// from bin/plugins, its settings file, the fake gateway on loopback, and the
// real sign-in form filled in and sent. The gateway asks for a one-time code
// on the way.
class TestStartupSmoke : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void registersSignsInAndReachesTheHandOver();

private:
    // Declared outside the slots section because QtTest runs private slots as tests.
    void answerTheCodeWindow();

    QTemporaryDir m_home;
    QTemporaryDir m_files;
    QString m_keyFile;
    TestSupport::FakeGateway m_gateway;
    // Made in initTestCase and owned by qApp, so it is not deleted with this object.
    Starter* m_starter = nullptr;
};

namespace {

const QString login = QStringLiteral("smoke");

} // namespace

void TestStartupSmoke::initTestCase()
{
    const QString plugins = qEnvironmentVariable("TELLARY_BUILD_DIR") + QStringLiteral("/bin/plugins");
    for (const QString& library : {QStringLiteral("libdbworker.so"), QStringLiteral("libhttpclient.so"),
                                   QStringLiteral("libpelmorahandler.so")}) {
        // A skip inside initTestCase skips the test below as well, so a partial build does not
        // count as a failure.
        if (!QFileInfo::exists(plugins + QLatin1Char('/') + library))
            QSKIP(qPrintable(QStringLiteral("%1 is not built").arg(library)));
    }
    // Set before the settings block and the Starter, as only code that reads the variable
    // afterwards sees the temporary folder.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());

    // The operator's key, and the gateway knowing its public part by login.
    TestSupport::makeOperatorKey(m_gateway, m_files, login, &m_keyFile);
    QVERIFY(!m_keyFile.isEmpty());
    m_gateway.requireOneTimeCode(login);
    TestSupport::serveUpdateFiles(m_gateway);
    QVERIFY(m_gateway.start());

    {
        // The inner scope destroys this object before the Starter is created.
        IniSetting settings;
        QVERIFY(settings.storeValue(SettingKey::GatewayUrl, m_gateway.url().toString()));
        QVERIFY(settings.storeValue(SettingKey::UpdateUrl, m_gateway.baseUrl().toString() + QLatin1Char('/')));
        QVERIFY(settings.storeValue(SettingKey::MainTimerInterval, QStringLiteral("200")));
        QVERIFY(settings.storeValue(SettingKey::UpdateProvidersAtStart, QStringLiteral("0")));
    }

    m_starter = new Starter(qApp);
    m_starter->setPluginFolder(plugins);
    QVERIFY(m_starter->start());
    QVERIFY2(m_starter->startFailure().isEmpty(), qPrintable(m_starter->startFailure()));
}

void TestStartupSmoke::answerTheCodeWindow()
{
    // Returns at once; the polling happens whenever an event loop runs, a nested one included.
    auto* poll = new QTimer(this);
    connect(poll, &QTimer::timeout, [this, poll] {
        DisposableCodeWindow* window = nullptr;
        for (QWidget* widget : QApplication::allWidgets()) {
            auto* candidate = qobject_cast<DisposableCodeWindow*>(widget);
            if (candidate && candidate->isRunning())
                window = candidate;
        }
        // Needs both the running window and an issued code; otherwise the next tick, 20 ms later,
        // tries again.
        if (!window || m_gateway.issuedCodes().isEmpty())
            return;
        // Deletion is deferred because this lambda belongs to the timer's own connection and is
        // still running. Stopping it keeps a later tick from typing the code twice.
        poll->deleteLater();
        poll->stop();
        QTest::keyClicks(window->findChild<QLineEdit*>(), m_gateway.issuedCodes().constLast().second);
        window->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();
    });
    poll->start(20);
}

void TestStartupSmoke::registersSignsInAndReachesTheHandOver()
{
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    QVERIFY(process);
    LoginWidget* form = process->loginWidget();
    QVERIFY(form && form->isVisible());
    // No account at this point yet: the form opens for registration.
    QVERIFY(form->isRegisterMode());

    // The fields are told apart only by their order in the form; the echo mode check below
    // confirms that the third is the password.
    const QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
    QVERIFY(fields.size() >= 3);
    QTest::keyClicks(fields.at(0), QStringLiteral("7"));
    QTest::keyClicks(fields.at(1), login);
    QTest::keyClicks(fields.at(2), QStringLiteral("demo-pass"));
    QCOMPARE(fields.at(2)->echoMode(), QLineEdit::Password);

    auto* keys = form->findChild<QComboBox*>();
    QVERIFY(keys);
    // Armed before the signal, because the key path is checked straight after the emit returns.
    answerNextFileDialog(m_keyFile);
    // Emitted by hand, since setting a combo box's index from code does not emit activated.
    emit keys->activated(0);
    QCOMPARE(form->keyPath(), m_keyFile);
    QVERIFY(form->isButtonEnable());

    answerTheCodeWindow();
    form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();

    QTRY_VERIFY_WITH_TIMEOUT(m_starter->mainWindow(), TestSupport::untilTheTestTimesOut);
    auto* window = qobject_cast<DefaultMainForm*>(m_starter->mainWindow());
    QVERIFY(window);
    QVERIFY(window->isVisible());
    QVERIFY(window->windowTitle().contains(QStringLiteral("Operator: %1 (%2)")
                                               .arg(m_starter->activeUser()->userName)
                                               .arg(m_starter->activeUser()->userId)));
    QCOMPARE(m_starter->activeUser()->login, login);
    // Shows that the sign-in really went through the one-time code.
    QVERIFY(!m_gateway.issuedCodes().isEmpty());
    QVERIFY(m_starter->balanceTimer().isActive());
}

QTEST_MAIN(TestStartupSmoke)
#include "tst_startupsmoke.moc"
