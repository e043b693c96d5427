#pragma once

#include "dbfixture.h"

#include <common/userinfo.h>

#include <QList>
#include <QScopedPointer>
#include <QtTest>

// What each worker test function starts from and ends with. A failed step is
// recorded as the test's failure and leaves the rest undone.
namespace WorkerFixture {

// Fresh database files and a new worker connected to them, the operators
// added, `activeUser` made the active one and the log cleared.
template <typename Worker>
void open(QScopedPointer<DbFixture> &db, QScopedPointer<Worker> &wrk, qint32 activeUser,
          const QList<UserInfo> &users = QList<UserInfo>())
{
    db.reset(new DbFixture);
    QVERIFY2(db->isValid(), qPrintable(db->error()));
    wrk.reset(new Worker);
    QVERIFY(wrk->connectDB(db->databases()));
    for (const UserInfo &user : users)
        QVERIFY(wrk->addNewUser(user));
    QVERIFY(wrk->setActiveUser(activeUser));
    db->clearLog();
}

template <typename Worker>
void close(QScopedPointer<DbFixture> &db, QScopedPointer<Worker> &wrk)
{
    if (wrk)
        wrk->disconnectDB();
    wrk.reset();
    db.reset();
}

} // namespace WorkerFixture
