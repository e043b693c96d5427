/*
 * Runs UpdateProviderProcess from start to end against a database, a handler and an HTTP client
 * that the tests control. start() stores a command in the database, the handler's answer completes
 * it and lets the next one be stored, and after the third a short timer opens the logo stage,
 * which fetches an archive and leaves pictures in the logo folder. The outcome comes out through
 * processFinished. init() puts the three objects into InstanceHolder under fixed names before a
 * test starts the process, and the last test replaces two of them to run on the database plug-in.
 */
#include "databaseplugin.h"
#include "queuedatabase.h"
#include "queuehandler.h"
#include "replayhttpclient.h"
#include "ziptools.h"

#include "update/updateproviderprocess.h"

#include <support/eventwaits.h>
#include <support/sqlitecli.h>

#include <common/abstracthandler.h>
#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <dbmigrate/databaseupdater.h>
#include <forms/dialogwidget.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QPixmap>
#include <QtTest>

using namespace ZipTools;
using TestSupport::SqliteCli;

namespace {

const QString Service = QStringLiteral("http://logos.test");

// The bytes only have to differ by id, as they are hashed and compared but not decoded here: id 7
// gives "PNG picture of 7".
QByteArray picture(const QString& id)
{
    return QByteArray("PNG picture of ") + id.toLatin1();
}

} // namespace

// The objects are new for each test, but the home folder is shared by all of them, so a test must
// not rely on it being empty beyond what init() clears.
class TestUpdateProviderProcess : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void commandsOneAfterAnotherThenLogos();
    void failedCommandEndsTheRun_data();
    void failedCommandEndsTheRun();
    void otherCommandIdsChangeNothing();
    void secondStartWhileActiveIsRefused();
    void timeoutEndsTheRunAndLateAnswersAreIgnored();
    void closeButtonEndsTheRun();
    void handlerWithoutTheSignalIsReported();
    void stopBeforeTheLogoStageSkipsIt();
    void stopDuringTheLogoStageIgnoresItsEnd();
    void queueOfTheDatabasePlugin();

private:
    void answerAll();
    QString logoDir() const { return m_home.filePath(QStringLiteral("logos")); }

    QTemporaryDir m_home;
    // The handler is given a plain pointer to this object, so init() replaces the two together.
    QSharedPointer<QueueDatabase> m_db;
    QSharedPointer<QueueHandler> m_handler;
    QSharedPointer<ReplayHttpClient> m_http;
    QSharedPointer<UpdateProviderProcess> m_process;
    // Its count is the number of ends reported by the process, and the first argument of an entry
    // tells whether that run succeeded.
    QScopedPointer<QSignalSpy> m_finished;
};

void TestUpdateProviderProcess::initTestCase()
{
    registerCommonMetaTypes();
    QVERIFY(m_home.isValid());
    // Set before any process exists, because the tests expect the logos below this folder.
    qputenv("TELLARY_HOME", m_home.path().toUtf8());
}

void TestUpdateProviderProcess::init()
{
    m_db.reset(new QueueDatabase);
    m_handler.reset(new QueueHandler(m_db.data()));
    m_http.reset(new ReplayHttpClient);
    InstanceHolder::instance()->put(QStringLiteral("database"), m_db);
    InstanceHolder::instance()->put(QStringLiteral("handler"), m_handler);
    InstanceHolder::instance()->put(QStringLiteral("httpclient"), m_http);
    m_process.reset(new UpdateProviderProcess);
    m_process->setLogoServiceUrl(QUrl(Service));
    m_finished.reset(new QSignalSpy(m_process.data(), &OperationFlow::processFinished));
    // Pictures left by an earlier test would otherwise be found in the shared home folder.
    QDir(logoDir()).removeRecursively();
}

void TestUpdateProviderProcess::cleanup()
{
    // The form is reached through the process, so it has to be deleted while the process still
    // exists.
    if (m_process)
        delete m_process->dialogWidget();
    m_finished.reset();
    m_process.reset();
    // The length of a second is shared by all widgets. The timeout tests shorten it, and without
    // this later tests would run out of time early.
    BaseWidget::setWaitSecondLength(1000);
}

void TestUpdateProviderProcess::answerAll()
{
    // One round for each command of a run. A failed check here leaves only this helper, and the
    // calling test goes on to its next line.
    for (int i = 0; i < 3; ++i)
        QVERIFY(!m_handler->answer(CommandState::Done).isEmpty());
}

void TestUpdateProviderProcess::commandsOneAfterAnotherThenLogos()
{
    QStringList ids;
    for (int i = 1; i <= 101; ++i) {
        ids << QString::number(i);
        Logo logo;
        logo.itemId = ids.last();
        logo.isProvider = true;
        // The database gives the MD5 of the picture in hex, matching the bytes that the archive
        // below delivers.
        logo.hash = QString::fromLatin1(QCryptographicHash::hash(picture(ids.last()), QCryptographicHash::Md5).toHex());
        m_db->logos << logo;
    }
    const QString stage = m_home.filePath(QStringLiteral("stage"));
    QDir().mkpath(stage);
    for (const QString& id : qAsConst(ids))
        writeFile(stage + QLatin1Char('/') + id + QStringLiteral(".png"), picture(id));
    // zip runs inside the stage folder on ".", so the pictures lie at the root of the archive, as
    // "1.png" and not "stage/1.png".
    QCOMPARE(run(QStringLiteral("zip"), {QStringLiteral("-q"), QStringLiteral("-r"), QStringLiteral("point.zip"),
                                         QStringLiteral(".")}, stage).exitCode, 0);
    m_http->answers.insert(Service + QStringLiteral("/logos/point/7?type=big"),
                           {readFile(stage + QStringLiteral("/point.zip")), QString()});

    QVERIFY(m_process->start());
    QVERIFY(m_process->isActive());
    DialogWidget* form = m_process->dialogWidget();
    QVERIFY(form);
    QCOMPARE(m_process->currentWidget(), form);
    QCOMPARE(form->title(), QStringLiteral("Updating a provider list"));
    QCOMPARE(form->text(), QStringLiteral("Please wait. Updating a provider list."));
    // A wait shows the wait icon, not the error one.
    QCOMPARE(form->icon().toImage(), QPixmap(QStringLiteral(":/wait.png")).toImage());
    // The form offers no closing during the wait, so the pending timeout is what frees the
    // operator when no answer comes.
    QVERIFY(!form->isCloseEnabled());
    QVERIFY(form->isWaitTimeoutPending());
    // The process listens to the handler only during a run; the count is back at 0 once the run
    // has ended.
    QCOMPARE(m_handler->listeners(), 1);

    // One command at a time: the next one is stored only once the last one completed.
    QCOMPARE(m_db->added.size(), 1);
    QCOMPARE(m_db->added.at(0).type, CommandType::ProviderList);
    QCOMPARE(m_db->added.at(0).runOrder, 1);
    QCOMPARE(m_db->added.at(0).params, QStringLiteral("big"));
    QCOMPARE(m_db->added.at(0).who, QStringLiteral("UpdateProviderProcess"));
    QVERIFY(!m_handler->answer(CommandState::Done).isEmpty());
    QCOMPARE(m_db->added.size(), 2);
    QCOMPARE(m_db->added.at(1).type, CommandType::Commissions);
    QCOMPARE(m_db->added.at(1).runOrder, 2);
    QVERIFY(!m_handler->answer(CommandState::Done).isEmpty());
    QCOMPARE(m_db->added.size(), 3);
    QCOMPARE(m_db->added.at(2).type, CommandType::Rates);
    QCOMPARE(m_db->added.at(2).runOrder, 4);
    QVERIFY(!m_handler->answer(CommandState::Done).isEmpty());

    // The logo stage begins from the event loop, a moment later.
    QVERIFY(m_http->requests.isEmpty());
    QVERIFY(m_finished->isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_finished->first().first().toBool(), true);
    // One archive serves all 101 logos, and its params carry the path the download is saved to.
    QCOMPARE(m_http->requests.size(), 1);
    QCOMPARE(m_http->requests.first().command.params, logoDir() + QStringLiteral("/logos_0.zip"));
    for (const QString& id : qAsConst(ids))
        QCOMPARE(readFile(logoDir() + QLatin1Char('/') + id + QStringLiteral(".png")), picture(id));
    QVERIFY(!m_process->isActive());
    QVERIFY(!form->isWaitState());
    QCOMPARE(m_handler->listeners(), 0);
    // Logos are fetched over HTTP directly, so that stage adds nothing to the command queue.
    QCOMPARE(m_db->added.size(), 3);

    // The next run queues fresh commands.
    QVERIFY(m_process->start());
    QCOMPARE(m_db->added.size(), 4);
    QCOMPARE(m_db->added.at(3).type, CommandType::ProviderList);
    delete form;
}

void TestUpdateProviderProcess::failedCommandEndsTheRun_data()
{
    QTest::addColumn<int>("failing");
    // The number is how many commands succeed before the error. With 1, the provider list is done,
    // the commissions fail, and two commands have been stored: failing + 1.
    QTest::newRow("provider list") << 0;
    QTest::newRow("commissions") << 1;
    QTest::newRow("rates") << 2;
}

void TestUpdateProviderProcess::failedCommandEndsTheRun()
{
    QFETCH(int, failing);
    QVERIFY(m_process->start());
    for (int i = 0; i < failing; ++i)
        m_handler->answer(CommandState::Done);
    m_handler->answer(CommandState::Error);

    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
    QCOMPARE(m_db->added.size(), failing + 1);
    QVERIFY(!m_process->isActive());
    // The logo stage would start on a timer due well within this.
    QVERIFY(TestSupport::fireTimersDueWithin(2 * UpdateProviderProcess::LogoStageDelay));
    QVERIFY(m_http->requests.isEmpty());
    QCOMPARE(m_finished->count(), 1);
}

void TestUpdateProviderProcess::otherCommandIdsChangeNothing()
{
    QVERIFY(m_process->start());
    // Neither id belongs to the stored command. The empty one matters too, as it must not be taken
    // for a match.
    emit m_handler->getResponse(QStringLiteral("payment-status-42"), nullptr);
    emit m_handler->getResponse(QString(), nullptr);
    QCOMPARE(m_db->added.size(), 1);
    QVERIFY(m_finished->isEmpty());
    QVERIFY(m_process->isActive());
}

void TestUpdateProviderProcess::secondStartWhileActiveIsRefused()
{
    QVERIFY(m_process->start());
    DialogWidget* first = m_process->dialogWidget();
    // The refused call must leave the running one as it was, with the same form and no second
    // command.
    QVERIFY(!m_process->start());
    QCOMPARE(m_process->dialogWidget(), first);
    QCOMPARE(m_db->added.size(), 1);
}

void TestUpdateProviderProcess::timeoutEndsTheRunAndLateAnswersAreIgnored()
{
    // Short seconds: nothing answers.
    BaseWidget::setWaitSecondLength(20);
    // Three seconds of 20 ms each end the wait after about 60 ms.
    m_process->setTimeoutSeconds(3);
    QVERIFY(m_process->start());
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_finished->first().first().toBool(), false);
    QCOMPARE(m_handler->listeners(), 0);

    // The handler answers the command at last: nothing follows.
    const QString late = m_db->added.first().id;
    // The command is marked done first, so that only the ended run, and not an unfinished command,
    // can be the reason why nothing follows.
    m_db->changeCommandState(late, CommandState::Done, RequestResultCode::Success, QString());
    // The process no longer listens to the handler, so a signal would not reach the slot; it is
    // called by name instead.
    QMetaObject::invokeMethod(m_process.data(), "checkCommandResponse", Q_ARG(QString, late),
                              Q_ARG(Response*, nullptr));
    QCOMPARE(m_db->added.size(), 1);
    QVERIFY(TestSupport::fireTimersDueWithin(2 * UpdateProviderProcess::LogoStageDelay));
    QCOMPARE(m_finished->count(), 1);
}

void TestUpdateProviderProcess::closeButtonEndsTheRun()
{
    QVERIFY(m_process->start());
    // The signal is emitted directly, because the form keeps its closing disabled during the wait.
    emit m_process->dialogWidget()->closeButtonClicked();
    QCOMPARE(m_finished->count(), 1);
    QCOMPARE(m_finished->first().first().toBool(), false);
    // A second click on a run that has ended must not report another end.
    emit m_process->dialogWidget()->closeButtonClicked();
    QCOMPARE(m_finished->count(), 1);
}

void TestUpdateProviderProcess::handlerWithoutTheSignalIsReported()
{
    // The answer's signal is reached by its signature text: an object
    // without it is reported, and the wait ends the run.
    QSharedPointer<Log4Qt::MemoryAppender> log(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(log);
    // A plain QObject has no getResponse signal. Replacing the handler after init() still takes
    // effect, since the process deals with it in start().
    InstanceHolder::instance()->put(QStringLiteral("handler"), QSharedPointer<QObject>(new QObject));
    BaseWidget::setWaitSecondLength(20);
    m_process->setTimeoutSeconds(2);
    QVERIFY(m_process->start());
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, TestSupport::untilTheTestTimesOut);
    // The logger is shared by the whole process, so the appender is taken off before the checks
    // that follow can leave the test.
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(log);
    QCOMPARE(m_finished->first().first().toBool(), false);
    // The expected text contains the signature of start(), so a change to that signature has to be
    // repeated here.
    QVERIFY(log->messages(Log4Qt::Level::ERROR_INT)
                .contains(QStringLiteral("[virtual bool UpdateProviderProcess::start()]\nNo handler")));
}

void TestUpdateProviderProcess::stopBeforeTheLogoStageSkipsIt()
{
    Logo logo;
    logo.itemId = QStringLiteral("1");
    logo.isProvider = true;
    logo.hash = QStringLiteral("0123");
    // The folder has no picture for this logo, so the stage would have something to fetch. Without
    // it, an empty request list would prove nothing.
    m_db->logos << logo;
    QVERIFY(m_process->start());
    answerAll();
    // The stop falls between the last answer and the timer that opens the logo stage.
    QVERIFY(m_process->stop());
    QVERIFY(TestSupport::fireTimersDueWithin(3 * UpdateProviderProcess::LogoStageDelay));
    QVERIFY(m_http->requests.isEmpty());
    // A stopped run reports no end at all, neither success nor failure.
    QVERIFY(m_finished->isEmpty());
}

void TestUpdateProviderProcess::stopDuringTheLogoStageIgnoresItsEnd()
{
    Logo logo;
    logo.itemId = QStringLiteral("1");
    logo.isProvider = true;
    logo.hash = QStringLiteral("0123");
    m_db->logos << logo;
    // The request is recorded but left unanswered, which holds the process in the middle of the
    // download.
    m_http->answering = false;
    QVERIFY(m_process->start());
    answerAll();
    QTRY_COMPARE_WITH_TIMEOUT(m_http->requests.size(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_http->listeners(), 1);

    QVERIFY(m_process->stop());
    // The listener may go only once the event loop runs, so the late reply is sent after it has
    // gone.
    QTRY_COMPARE_WITH_TIMEOUT(m_http->listeners(), 0, TestSupport::untilTheTestTimesOut);
    m_http->reply(m_http->requests.first().command, "late archive");
    QVERIFY(TestSupport::fireTimersDueWithin(UpdateProviderProcess::LogoStageDelay));
    QVERIFY(m_finished->isEmpty());
}

void TestUpdateProviderProcess::queueOfTheDatabasePlugin()
{
    const QString databases = m_home.filePath(QStringLiteral("databases"));
    DatabaseTools::DatabaseUpdater updater;
    // The updater creates the database files from the embedded descriptions, so it has to run
    // before the plug-in connects to them.
    QVERIFY2(updater.initialize(databases, QStringLiteral(":/xml"), m_home.filePath(QStringLiteral("backup"))),
             qPrintable(updater.lastTextError()));
    const QSharedPointer<QObject> database = DatabasePlugin::load();
    auto* db = qobject_cast<AbstractDb*>(database.data());
    QVERIFY(db);
    QVERIFY(db->connectDB(databases));
    InstanceHolder::instance()->put(QStringLiteral("database"), database);
    // The handler works on the same database object as the process, so the state it writes is the
    // one the process reads back.
    QSharedPointer<QueueHandler> handler(new QueueHandler(db));
    InstanceHolder::instance()->put(QStringLiteral("handler"), handler);

    const QString file = databases + QStringLiteral("/command.dat");
    // Reading the file from outside shows what was really stored, and rowid keeps the rows in the
    // order of their insertion.
    const QString rows = QStringLiteral("SELECT type, runOrder, status, who, whom FROM commandQueue ORDER BY rowid");
    QVERIFY(m_process->start());
    // The third field is the status: 1 for a command just stored, 3 once it has been answered with
    // Done.
    QCOMPARE(SqliteCli::run(file, rows),
             QStringList{QStringLiteral("ProviderList|1|1|UpdateProviderProcess|vazoridivo")});
    QVERIFY(!handler->answer(CommandState::Done).isEmpty());
    QCOMPARE(SqliteCli::run(file, rows),
             (QStringList{QStringLiteral("ProviderList|1|3|UpdateProviderProcess|vazoridivo"),
                          QStringLiteral("Commissions|2|1|UpdateProviderProcess|vazoridivo")}));
    QVERIFY(!handler->answer(CommandState::Done).isEmpty());
    QVERIFY(!handler->answer(CommandState::Done).isEmpty());
    QCOMPARE(SqliteCli::run(file, rows),
             (QStringList{QStringLiteral("ProviderList|1|3|UpdateProviderProcess|vazoridivo"),
                          QStringLiteral("Commissions|2|3|UpdateProviderProcess|vazoridivo"),
                          QStringLiteral("Rates|4|3|UpdateProviderProcess|vazoridivo")}));
    QTRY_COMPARE_WITH_TIMEOUT(m_finished->count(), 1, TestSupport::untilTheTestTimesOut);
    QCOMPARE(m_finished->first().first().toBool(), true);
    db->disconnectDB();
}

QTEST_MAIN(TestUpdateProviderProcess)
#include "tst_updateproviderprocess.moc"
