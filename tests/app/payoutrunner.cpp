// A workstation ended the hard way in the middle of a pay-out: the database
// worker on the files of a writable folder and the pay-out scheme, which
// hands out the cash of a pay-out the gateway has paid. As the cash-out order
// goes to the printer it says "printing" and waits there until it is killed.
// A form the scheme shows instead (an error) is said and ends it.
//
//   payoutrunner <writable folder> <program folder> <payment number> <operator id>
#include <dbworker/sqlitewrk.h>
#include <grantmoneytransfer/grantmoneytransfer.h>

#include <common/commonmetatypes.h>
#include <common/instanceholder.h>
#include <common/payment.h>

#include <QApplication>
#include <QDir>
#include <QTextStream>

#include <unistd.h>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QTextStream out(stdout);
    const QStringList args = app.arguments();
    if (args.size() != 5) {
        out << "usage: payoutrunner <writable folder> <program folder> <payment number> <operator id>" << Qt::endl;
        return 2;
    }
    qputenv("TELLARY_HOME", args.at(1).toUtf8());
    registerCommonMetaTypes();
    const qlonglong ptId = args.at(3).toLongLong();
    const int userId = args.at(4).toInt();

    QSharedPointer<SQLiteWrk> db(new SQLiteWrk);
    if (!db->connectDB(args.at(1) + QStringLiteral("/databases")) || !db->setActiveUser(userId)) {
        out << "no database" << Qt::endl;
        return 1;
    }
    InstanceHolder::instance()->put(QStringLiteral("database"), db);
    // The order's template is found from the program's folder.
    QDir::setCurrent(args.at(2));

    const Payment payment = db->getPaymentById(ptId, userId);
    GrantMoneyTransfer scheme;
    scheme.setUserId(userId);
    scheme.setUserCurrencyId(643);
    scheme.setProvider(payment.provider);
    QObject::connect(&scheme, &AbstractPaymentProcess::printReceipt, [&out] {
        out << "printing" << Qt::endl;
        for (;;)
            ::pause();
    });
    QObject::connect(&scheme, &OperationFlow::showProcessWidget, [&out] {
        out << "a form instead of the order" << Qt::endl;
        ::_exit(3);
    });
    scheme.handOutCash(payment);
    return app.exec();
}
