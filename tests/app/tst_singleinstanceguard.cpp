#include "startup/singleinstanceguard.h"

#include <QtTest>

class TestSingleInstanceGuard : public QObject
{
    Q_OBJECT

private slots:
    void secondGuardOnTheSameFolderIsRefused();
    void otherFoldersDoNotMeet();
    void aLockWithoutALivingOwnerIsTakenOver();
    void aKilledCopyReleasesItsLock();
    void qtLockFileUsersSeeTheOwnerUntilItGoes();
};

void TestSingleInstanceGuard::secondGuardOnTheSameFolderIsRefused()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    {
        SingleInstanceGuard first(writable);
        QVERIFY(first.tryAcquire());
        SingleInstanceGuard second(writable);
        QVERIFY(!second.tryAcquire());
    }
    SingleInstanceGuard third(writable);
    QVERIFY(third.tryAcquire());
}

void TestSingleInstanceGuard::otherFoldersDoNotMeet()
{
    QTemporaryDir one;
    QTemporaryDir two;
    SingleInstanceGuard first(one.path() + QLatin1Char('/'));
    SingleInstanceGuard second(two.path() + QLatin1Char('/'));
    QVERIFY(first.tryAcquire());
    QVERIFY(second.tryAcquire());
}

void TestSingleInstanceGuard::aLockWithoutALivingOwnerIsTakenOver()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    // What a killed copy leaves behind: a lock file naming a process that is gone.
    QProcess gone;
    gone.start(QStringLiteral("true"), QStringList());
    QVERIFY(gone.waitForStarted(-1));
    const qint64 deadPid = gone.processId();
    QVERIFY(gone.waitForFinished(-1));
    SingleInstanceGuard guard(writable);
    QFile stale(guard.lockFileName());
    QVERIFY(stale.open(QIODevice::WriteOnly));
    stale.write(QByteArray::number(deadPid) + "\ntellary\n" + QSysInfo::machineHostName().toUtf8() + '\n');
    stale.close();
    QVERIFY(guard.tryAcquire());
}

void TestSingleInstanceGuard::aKilledCopyReleasesItsLock()
{
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    SingleInstanceGuard guard(writable);
    // Another process holds the lock, as a running copy does, until it is killed.
    QProcess holder;
    holder.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                        QStringLiteral("exec 9>\"$0\" && flock --nonblock 9 && echo held && exec sleep 60"),
                                        guard.lockFileName()});
    QVERIFY(holder.waitForStarted(-1));
    QVERIFY(holder.waitForReadyRead(-1));
    QCOMPARE(holder.readAll(), QByteArray("held\n"));
    QVERIFY(!guard.tryAcquire());

    holder.kill();
    QVERIFY(holder.waitForFinished(-1));
    QVERIFY(guard.tryAcquire());
}

void TestSingleInstanceGuard::qtLockFileUsersSeeTheOwnerUntilItGoes()
{
    // Earlier versions of the program took the same file through QLockFile.
    QTemporaryDir home;
    const QString writable = home.path() + QLatin1Char('/');
    QString fileName;
    {
        SingleInstanceGuard guard(writable);
        QVERIFY(guard.tryAcquire());
        fileName = guard.lockFileName();
        QLockFile earlier(fileName);
        earlier.setStaleLockTime(0);
        QVERIFY(!earlier.tryLock(0));
        qint64 pid = 0;
        QString host;
        QString program;
        QVERIFY(earlier.getLockInfo(&pid, &host, &program));
        QCOMPARE(pid, QCoreApplication::applicationPid());
        QCOMPARE(host, QSysInfo::machineHostName());
    }
    QVERIFY(!QFile::exists(fileName));
    QLockFile earlier(fileName);
    earlier.setStaleLockTime(0);
    QVERIFY(earlier.tryLock(0));
}

QTEST_GUILESS_MAIN(TestSingleInstanceGuard)
#include "tst_singleinstanceguard.moc"
