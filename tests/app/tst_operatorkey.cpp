/*
 * Checks that operator keys are read through a plug-in which is loaded on first use, and what
 * happens when it cannot be loaded. A key pair of files, PEM and DER, is made once with the
 * openssl command, and the DER bytes are the expected result of reading the PEM. The first two
 * tests give OperatorKey a plug-in manager of their own; the last goes through the sign-in form.
 * All of them read the same log appender, which is cleared before each test.
 */
#include "signin/authorizationprocess.h"
#include "signin/loginwidget.h"
#include "signin/operatorkey.h"

#include <gatewire/opensslcli.h>
#include <support/builtplugins.h>

#include <common/commonmetatypes.h>
#include <logging/logger.h>
#include <logging/memoryappender.h>
#include <plugincore/pluginsmanager.h>

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A file that cannot be opened reads like an empty one. initTestCase() therefore checks the
// command that writes the DER file before a test compares with its content.
QByteArray contentOf(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

const QString notLoaded = QStringLiteral("The key plug-in \"operatorkey\" is not loaded: key files cannot be read");

} // namespace

// Key files read by the "operatorkey" plug-in, which the program loads, with
// the cryptography library, only when a key is first read; a plug-in that
// cannot be loaded is told in the log, and sign-in refuses rather than
// register an account without its key. Managers of the test's own stand for
// the program's: one that finds the build's plug-ins, one that finds none
// (the program's own manager here finds none either).
class TestOperatorKey : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void readsTheKeyWhenFirstAsked();
    void missingPluginIsTold();
    void signInWithoutThePluginIsRefused();

private:
    QTemporaryDir m_keys;
    // The same key twice: m_pem is what the code under test reads, m_der holds the bytes it should
    // return.
    QString m_pem;
    QString m_der;
    // Stays empty, so a plug-in manager pointed at it finds nothing.
    QTemporaryDir m_emptyFolder;
    QSharedPointer<Log4Qt::MemoryAppender> m_log;
};

void TestOperatorKey::initTestCase()
{
    registerCommonMetaTypes();
    // Creating a temporary folder can fail, and the paths built from it below would then be
    // useless.
    QVERIFY(m_keys.isValid() && m_emptyFolder.isValid());
    m_pem = m_keys.filePath(QStringLiteral("operator_private.pem"));
    m_der = m_keys.filePath(QStringLiteral("operator_private.der"));
    QVERIFY(OpensslCli::makeKey(m_pem, 1024));
    // With -traditional, openssl writes the plain RSA structure instead of wrapping it as PKCS#8.
    // The comparison is byte for byte, so the form matters.
    QVERIFY(OpensslCli::run({"rsa", "-in", m_pem, "-outform", "DER", "-traditional", "-out", m_der}));
    m_log.reset(new Log4Qt::MemoryAppender);
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->addAppender(m_log);
}

void TestOperatorKey::cleanupTestCase()
{
    // The logger outlives this object, so the appender is taken off before the test object goes.
    Log4Qt::Logger::logger(QStringLiteral("DefaultLogger"))->removeAppender(m_log);
}

void TestOperatorKey::init()
{
    m_log->clear();
}

void TestOperatorKey::readsTheKeyWhenFirstAsked()
{
    PluginsSystem::PluginsManager plugins;
    plugins.setSearchDeep(1);
    // Folder and search depth have to be set before loadPlugins(), which uses them.
    plugins.setPluginPath(TestSupport::builtPluginFolder());
    plugins.loadPlugins();
    const OperatorKey key(&plugins);
    const QString library = TestSupport::builtPluginPath(QStringLiteral("liboperatorkey.so"));
    // Neither loadPlugins() nor creating the OperatorKey may bring the library into memory. This
    // has to be checked before the first read.
    QVERIFY(!TestSupport::isMapped(library));

    QCOMPARE(key.privateKeyData(m_pem), contentOf(m_der));
    QVERIFY(TestSupport::isMapped(library));
    // Asked after the check above, so that the read, and not this call, is shown to have loaded
    // the library.
    QVERIFY(key.readable());
    // A missing key file gives an empty result without an error in the log. The log entry is kept
    // for a missing plug-in.
    QCOMPARE(key.privateKeyData(m_keys.filePath(QStringLiteral("missing_private.pem"))), QByteArray());
    QVERIFY(m_log->lines().isEmpty());
}

void TestOperatorKey::missingPluginIsTold()
{
    PluginsSystem::PluginsManager plugins;
    plugins.setSearchDeep(1);
    plugins.setPluginPath(m_emptyFolder.path());
    plugins.loadPlugins();
    const OperatorKey key(&plugins);

    QVERIFY(!key.readable());
    QCOMPARE(key.privateKeyData(m_pem), QByteArray());
    const QStringList errors = m_log->messages(Log4Qt::Level::ERROR_INT);
    // Two calls were made and two errors are logged: the failure is told again each time, not just
    // once.
    QCOMPARE(errors.size(), 2);
    for (const QString& error : errors)
        QVERIFY2(error.endsWith(notLoaded), qPrintable(error));
}

void TestOperatorKey::signInWithoutThePluginIsRefused()
{
    AuthorizationProcess process;
    QVERIFY(process.start());
    LoginWidget* form = process.loginWidget();
    // The key matters when registering, so the test means something only if the form opens in that
    // mode.
    QVERIFY(form->isRegisterMode());
    form->setPointNumber(QStringLiteral("12"));
    form->setLogin(QStringLiteral("anna"));
    form->setPassword(QStringLiteral("secret"));
    // The path is offered to the form first and then chosen from what it offers.
    form->addKeyPaths({m_pem});
    form->setKeyPath(m_pem);
    // Both spies have to exist before the click, because the refusal is signalled while the click
    // is being handled.
    QSignalSpy errors(&process, &AuthorizationProcess::authError);
    QSignalSpy finished(&process, &OperationFlow::processFinished);
    form->findChild<QPushButton*>(QStringLiteral("pushButtonMain"))->click();

    QCOMPARE(errors.count(), 1);
    QCOMPARE(errors.first(),
             (QVariantList{QStringLiteral("The key file cannot be read: the program component \"operatorkey\" "
                                          "could not be loaded"),
                           QStringLiteral("Sing in error")}));
    // The refusal leaves the process running and unfinished, so the operator can try again in the
    // same form.
    QVERIFY(process.isActive());
    QCOMPARE(finished.count(), 0);
    // The password is cleared after the refusal and has to be typed again.
    QCOMPARE(form->password(), QString());
    QVERIFY(m_log->lines().last().endsWith(notLoaded));
}

QTEST_MAIN(TestOperatorKey)
#include "tst_operatorkey.moc"
