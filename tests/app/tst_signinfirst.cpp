#include "starterplugins.h"

#include "archive/archlogs.h"
#include "operationflowmanager.h"
#include "signin/authorizationprocess.h"
#include "signin/loginwidget.h"
#include "startup/starter.h"

#include <support/eventwaits.h>
#include <support/fakehandler/fakehandler.h>

#include <common/abstractdb.h>
#include <common/command.h>
#include <common/registry.h>
#include <common/utillity.h>

#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

#include <memory>

// The sign-in window comes first: the start-up object brings up before it
// only what the window needs. The gateway handler and its timers, the
// closing of the commands an earlier run left, the devices' settings and log
// archiving come once the window is drawn, or sooner when the operator's
// first act needs them. The start-up object in this process on a folder of
// the test, with the program's database and HTTP plug-ins and a stand-in
// handler.
class TestSignInFirst : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void theRestComesOnceTheSignInWindowIsDrawn();
    // A registration sent before the window was drawn: its command goes to a
    // handler set up, after the earlier run's commands were closed.
    void theOperatorsFirstActComesAfterTheRest();

private:
    // A started Starter on a folder of its own, its sign-in form asked for.
    LoginWidget* signInOnAFreshFolder();
    // The id of a command to the handler that an earlier run left waiting.
    static QString leftByAnEarlierRun();
    // The rest of the start is done: the timers, the handler and archiving.
    bool restIsDone() const;

    QTemporaryDir m_plugins;
    std::unique_ptr<QTemporaryDir> m_home;
    TestSupport::FakeHandler* m_handler = nullptr;
    Starter* m_starter = nullptr;
};

void TestSignInFirst::initTestCase()
{
    QVERIFY(m_plugins.isValid());
    QString failure;
    m_handler = StarterPlugins::prepare(m_plugins.path(), failure);
    QVERIFY2(m_handler, qPrintable(failure));
}

void TestSignInFirst::cleanup()
{
    if (m_starter && m_starter->processManager())
        m_starter->processManager()->stopCurrentProcess();
    // As the program ends: the next start opens the databases of its own folder.
    if (const QSharedPointer<AbstractDb> db = Registry::database())
        db->disconnectDB();
    delete m_starter;
    m_starter = nullptr;
}

LoginWidget* TestSignInFirst::signInOnAFreshFolder()
{
    m_home.reset(new QTemporaryDir);
    if (!m_home->isValid())
        return nullptr;
    qputenv("TELLARY_HOME", m_home->path().toUtf8());
    m_starter = new Starter(qApp);
    m_starter->setPluginFolder(m_plugins.path());
    if (!m_starter->start() || !m_starter->startFailure().isEmpty())
        return nullptr;
    m_starter->showLoginForm();
    const auto process = m_starter->processManager()->currentProcess().dynamicCast<AuthorizationProcess>();
    return process ? process->loginWidget() : nullptr;
}

QString TestSignInFirst::leftByAnEarlierRun()
{
    Command init = Utillity::comUpdInit(QStringLiteral("AuthorizationProcess"));
    return Registry::database()->addCommand(init) ? init.id : QString();
}

bool TestSignInFirst::restIsDone() const
{
    const ArchLogs* archiving = m_starter->findChild<ArchLogs*>();
    return m_starter->mainTimer().isActive() && m_handler->bindCount() > 0 && archiving && archiving->isRunning();
}

void TestSignInFirst::theRestComesOnceTheSignInWindowIsDrawn()
{
    LoginWidget* form = signInOnAFreshFolder();
    QVERIFY(form);
    const QString earlier = leftByAnEarlierRun();
    QVERIFY(!earlier.isEmpty());
    const QSharedPointer<AbstractDb> db = Registry::database();

    // Shown and not yet drawn: nothing of the rest, and of the core plug-ins
    // only the database (this process's first start).
    QVERIFY(form->isVisible());
    QVERIFY(!Registry::httpClient());
    QVERIFY(!m_starter->mainTimer().isActive());
    QVERIFY(!m_starter->findChild<ArchLogs*>());
    QCOMPARE(db->getCommandStateById(earlier), CommandState::Waiting);

    QVERIFY(QTest::qWaitForWindowExposed(form->window(), TestSupport::untilTheTestTimesOut));
    QVERIFY(TestSupport::fireTimersDueWithin(0));
    QVERIFY(restIsDone());
    QVERIFY(Registry::httpClient());
    QCOMPARE(m_starter->mainTimer().interval(), 5000);
    QVERIFY(!m_handler->boundUser());
    QCOMPARE(db->getCommandStateById(earlier), CommandState::Error);
}

void TestSignInFirst::theOperatorsFirstActComesAfterTheRest()
{
    LoginWidget* form = signInOnAFreshFolder();
    QVERIFY(form);
    QVERIFY(form->isRegisterMode());
    const QString earlier = leftByAnEarlierRun();
    QVERIFY(!earlier.isEmpty());
    const QString key = m_home->filePath(QStringLiteral("anna_private.pem"));
    QFile file(key);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.close();

    // Typed and sent before the window was drawn.
    const QList<QLineEdit*> fields = form->findChildren<QLineEdit*>();
    QVERIFY(fields.size() >= 3);
    QTest::keyClicks(fields.at(0), QStringLiteral("7"));
    QTest::keyClicks(fields.at(1), QStringLiteral("anna"));
    QTest::keyClicks(fields.at(2), QStringLiteral("secret"));
    form->addKeyPaths({key});
    form->setKeyPath(key);
    QVERIFY(!m_starter->mainTimer().isActive());
    form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();

    QVERIFY(restIsDone());
    QVERIFY(m_handler->boundUser());
    QCOMPARE(m_handler->boundUser()->login, QStringLiteral("anna"));
    const QSharedPointer<AbstractDb> db = Registry::database();
    QCOMPARE(db->getCommandStateById(earlier), CommandState::Error);
    // The registration's own command waits for the handler.
    Command next;
    next.whom = QLatin1String(Command::handlerName);
    QVERIFY(db->getCommand(next));
    QVERIFY(next.id != earlier);
    QCOMPARE(next.type, CommandType::Init);
    QCOMPARE(db->getCommandStateById(next.id), CommandState::Waiting);
}

QTEST_MAIN(TestSignInFirst)
#include "tst_signinfirst.moc"
